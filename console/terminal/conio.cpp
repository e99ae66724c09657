/*
 * Drawing calls change only the grid, cursor, window and colours held in memory, so they work with
 * no terminal. The grid reaches the terminal when kbwait or getch is about to wait for a key, and
 * once more in console_close. Keys come back through a small buffer that kbhit, kbwait and getch
 * share. console_open or window must come before any text or clrscr, since the window's corners
 * start at zero and cells are addressed from 1.
 */
#include "console/terminal/conio.h"

#include <cstdarg>
#include <cstdio>

#include "console/terminal/backend.h"

constexpr int end_key = 27;

static cell screen[grid_rows][grid_cols];
static int cols_in_use = screen_cols, rows_in_use = screen_rows;
static int win_left, win_top, win_right, win_bottom;   // 1-based, inclusive
static int cur_x, cur_y;                               // 1-based, absolute
static signed char fg, bg;
static int opened;

// Codes of a key press that have not been taken yet.
static int pending[term_codes];
// Codes left to take, and the index of the next. The buffer is refilled only at a count of zero,
// so the scan code of a half-read extended key is not overwritten.
static int pending_count, pending_next;

static void reset(void)
{
    fg = bg = default_colour;
    win_left = win_top = 1;
    win_right = screen_cols;
    win_bottom = screen_rows;
    cur_x = cur_y = 1;
    for (auto &row : screen)
        for (auto &c : row)
            c = cell{' ', fg, bg};
    cols_in_use = screen_cols;
    rows_in_use = screen_rows;
    pending_count = pending_next = 0;
}

// Every cell outside the top left 80 by 25.
static void blank_outside(void)
{
    // Rows 0 to 24 start at column 80, to spare the table; rows from 25 on are blanked whole.
    for (int r = 0; r < grid_rows; r++)
        for (int c = r < screen_rows ? screen_cols : 0; c < grid_cols; c++)
            screen[r][c] = cell{' ', default_colour, default_colour};
}

int console_open(void)
{
    reset();
    if (term_open() != 0)
        return 1;
    opened = 1;
    return 0;
}

void console_close(void)
{
    if (!opened)
        return;
    // What stood beside the table goes with the program.
    blank_outside();
    term_paint(screen);
    term_close();
    opened = 0;
}

const cell *console_row(int row)
{
    return screen[row];
}

static int bounded(int n, int least, int most)
{
    return n < least ? least : n > most ? most : n;
}

void grid_size(int *cols, int *rows)
{
    int c = screen_cols, r = screen_rows;
    if (opened)
        term_size(&c, &r);
    c = bounded(c, 0, grid_cols);
    r = bounded(r, 0, grid_rows);
    // Compared after clamping: a terminal going from 400 to 350 columns stays at 320 here, and
    // nothing is blanked.
    if (c != cols_in_use || r != rows_in_use)
        blank_outside();
    cols_in_use = c;
    rows_in_use = r;
    *cols = c;
    *rows = r;
}

void put_cell(int col, int row, cell c)
{
    // The larger of the two sizes, so a 60 by 20 terminal still lets cells be set up to column 80,
    // row 25. grid_size caps the other size at the array's, which keeps the index within it.
    int cols = cols_in_use > screen_cols ? cols_in_use : screen_cols;
    int rows = rows_in_use > screen_rows ? rows_in_use : screen_rows;
    if (col >= 1 && col <= cols && row >= 1 && row <= rows)
        screen[row - 1][col - 1] = c;
}

int console_unicode(void)
{
    return opened && term_unicode();
}

void console_bell(void)
{
    if (opened)
        term_bell();
}

void window(int left, int top, int right, int bottom)
{
    if (left < 1 || left > right || right > screen_cols || top < 1 || top > bottom ||
        bottom > screen_rows)
        return;
    win_left = left;
    win_top = top;
    win_right = right;
    win_bottom = bottom;
    cur_x = left;
    cur_y = top;
}

void clrscr(void)
{
    for (int r = win_top; r <= win_bottom; r++)
        for (int c = win_left; c <= win_right; c++)
            screen[r - 1][c - 1] = cell{' ', fg, bg};
    cur_x = win_left;
    cur_y = win_top;
}

void cputs(const char *text)
{
    for (const char *s = text; *s && cur_y <= win_bottom; s++) {
        // Through unsigned char, byte 0xE9 is stored as 233; a signed char would turn it into a
        // huge code point.
        screen[cur_y - 1][cur_x - 1] = cell{(unsigned char)*s, fg, bg};
        // Filling the window's last cell leaves cur_y at win_bottom + 1, so later text is dropped
        // until window or clrscr moves the cursor back.
        if (++cur_x > win_right) {
            cur_x = win_left;
            cur_y++;
        }
    }
}

void cprintf(const char *format, ...)
{
    char text[screen_cols * screen_rows + 1];   // more than a screen never shows
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    cputs(text);
}

void textcolor(int colour)
{
    // The mask turns default_colour (-1) into 15, so only normvideo brings the default back.
    fg = (signed char)(colour & 15);
}

void textbackground(int colour)
{
    bg = (signed char)(colour & 7);
}

void normvideo(void)
{
    fg = bg = default_colour;
}

void console_size(int *cols, int *rows)
{
    *cols = screen_cols;
    *rows = screen_rows;
    if (!opened)
        return;
    int c, r;
    term_size(&c, &r);
    *cols = c < screen_cols ? c : screen_cols;
    *rows = r < screen_rows ? r : screen_rows;
}

void _setcursortype(int shape)
{
    if (opened)
        term_cursor(shape);
}

int kbhit(void)
{
    if (pending_count == 0 && opened) {
        pending_count = term_key(0, pending);
        pending_next = 0;
    }
    return pending_count > 0;
}

int kbwait(int ms)
{
    if (pending_count == 0 && opened) {
        // Painted before the wait, so the operator sees the current screen while deciding; skipped
        // when a code is already pending.
        term_paint(screen);
        pending_count = term_key(ms, pending);
        pending_next = 0;
    }
    return pending_count > 0;
}

int getch(void)
{
    while (pending_count == 0) {
        if (!opened)
            return end_key;   // no terminal to wait on: as if Escape were pressed
        term_paint(screen);
        pending_count = term_key(key_forever, pending);
        pending_next = 0;
    }
    pending_count--;
    // The Up key fills the buffer with 0 and 72: this call gives 0, the next 72, without painting
    // or waiting.
    return pending[pending_next++];
}

// Unlike reset, this leaves zeroed cells and colours, not blanks in the default colour. It does
// not touch the backend, so console_close must come first: afterwards it would do nothing.
void conio_reset(void)
{
    for (auto &row : screen)
        for (cell &c : row)
            c = {};
    cols_in_use = screen_cols;
    rows_in_use = screen_rows;
    win_left = win_top = win_right = win_bottom = 0;
    cur_x = cur_y = 0;
    fg = bg = 0;
    opened = 0;
    for (int &code : pending)
        code = 0;
    pending_count = pending_next = 0;
}
