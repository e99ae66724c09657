// The ncurses backend: paints the console's screen of cells and turns the
// terminal's keys into PC key codes.  The only file that includes ncurses.
#include "term.h"

#include <csignal>
#include <cstdio>
#include <ctime>

#include <unistd.h>

#include <ncurses.h>

#include "cells.h"

constexpr int min_cols = 43;             // the table needs 43 by 17
constexpr int min_rows = 17;
constexpr long paint_interval = 20000000;  // ns between unforced paints
constexpr int wait_ms = 250;             // signal check while blocked on a key
constexpr int end_code = 27;             // what a signal or unknown key reads as

static SCREEN *term;
static cell painted[screen_rows][screen_cols];   // what the terminal shows
static int too_small;
static timespec last_paint;
static volatile sig_atomic_t caught;

// PC palette order (blue before red) to the terminal's ANSI order.
static const short ansi_of_pc[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN, COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
// Colour pairs, made as each (foreground, background) is first used; index 0
// of each dimension is the default colour.
static short pair_of[17][9];
static short next_pair = 1;
static int own_defaults;   // the terminal lets its default colours be named

static const struct {
    int key;
    int scan;
} extended[] = {
    {KEY_UP, 72},    {KEY_PPAGE, 73}, {KEY_DOWN, 80},  {KEY_NPAGE, 81}, {KEY_HOME, 71},
    {KEY_END, 79},   {KEY_LEFT, 75},  {KEY_RIGHT, 77}, {KEY_IC, 82},    {KEY_DC, 83},
    {KEY_F(1), 59},  {KEY_F(2), 60},  {KEY_F(3), 61},  {KEY_F(4), 62},  {KEY_F(5), 63},
    {KEY_F(6), 64},  {KEY_F(7), 65},  {KEY_F(8), 66},  {KEY_F(9), 67},  {KEY_F(10), 68},
    {KEY_F(11), 133}, {KEY_F(12), 134},
};

static void on_signal(int sig)
{
    caught = sig;
}

static void invalidate(void)
{
    for (auto &row : painted)
        for (auto &c : row)
            c = cell{'\0', -2, -2};
    clearok(curscr, TRUE);
}

int term_open(void)
{
    fflush(stdout);
    // Keys come from the terminal even when the standard input was a pipe
    // that gave the station file's name.
    FILE *keys = isatty(STDIN_FILENO) ? stdin : fopen("/dev/tty", "r");
    term = newterm(nullptr, stdout, keys ? keys : stdin);
    if (!term)
        return 1;
    raw();   // Ctrl-C is a key like any other
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    set_escdelay(25);
    if (has_colors()) {
        start_color();
        own_defaults = use_default_colors() == OK;
    }
    struct sigaction sa = {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    invalidate();
    return 0;
}

void term_close(void)
{
    if (!term)
        return;
    curs_set(1);
    endwin();
    delscreen(term);
    term = nullptr;
}

void term_cursor(int shape)
{
    curs_set(shape == 0 ? 0 : 1);
}

static attr_t attributes(const cell &c)
{
    int fg = c.fg, bg = c.bg;
    if (!has_colors()) {
        attr_t a = fg >= 8 ? A_BOLD : A_NORMAL;
        return bg == 7 ? a | A_REVERSE : a;
    }
    attr_t a = A_NORMAL;
    short f = -1, b = -1;
    if (fg >= 0) {
        f = ansi_of_pc[fg & 7];
        if (fg >= 8) {
            if (COLORS >= 16)
                f = (short)(f + 8);
            else
                a |= A_BOLD;
        }
    }
    if (bg >= 0)
        b = ansi_of_pc[bg];
    if (!own_defaults) {   // then the usual light on dark stands in for them
        f = f < 0 ? COLOR_WHITE : f;
        b = b < 0 ? COLOR_BLACK : b;
    }
    short &pair = pair_of[fg + 1][bg + 1];
    if (pair == 0 && (f >= 0 || b >= 0) && next_pair < COLOR_PAIRS) {
        init_pair(next_pair, f, b);
        pair = next_pair++;
    }
    return a | COLOR_PAIR(pair);
}

static int same(const cell &a, const cell &b)
{
    return a.ch == b.ch && a.fg == b.fg && a.bg == b.bg;
}

void term_paint(int force)
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    long since = (now.tv_sec - last_paint.tv_sec) * 1000000000L + (now.tv_nsec - last_paint.tv_nsec);
    if (!force && since < paint_interval)
        return;
    last_paint = now;

    if (COLS < min_cols || LINES < min_rows) {
        if (!too_small) {
            erase();
            mvaddnstr(0, 0, "Terminal too small:", COLS);
            mvaddnstr(1, 0, "please make it 43 x 17", COLS);
            too_small = 1;
            invalidate();
            refresh();
        }
        return;
    }
    if (too_small) {
        too_small = 0;
        erase();
    }
    int rows = LINES < screen_rows ? LINES : screen_rows;
    int cols = COLS < screen_cols ? COLS : screen_cols;
    for (int r = 0; r < rows; r++) {
        const cell *row = console_row(r);
        for (int c = 0; c < cols; c++) {
            if (same(row[c], painted[r][c]))
                continue;
            unsigned char ch = (unsigned char)row[c].ch;
            if (ch < ' ' || ch > '~')
                ch = '?';
            mvaddch(r, c, ch | attributes(row[c]));
            painted[r][c] = row[c];
        }
    }
    refresh();
}

static int translate(int key, int codes[term_codes])
{
    if (key >= 0 && key < 256) {
        codes[0] = key;
        return 1;
    }
    for (const auto &e : extended)
        if (e.key == key) {
            codes[0] = 0;
            codes[1] = e.scan;
            return 2;
        }
    codes[0] = end_code;   // a key with no PC code still ends the program
    return 1;
}

int term_key(int wait, int codes[term_codes])
{
    for (;;) {
        if (caught) {
            codes[0] = end_code;
            return 1;
        }
        timeout(wait ? wait_ms : 0);
        int key = getch();
        if (key == KEY_RESIZE) {
            invalidate();
            term_paint(1);
            continue;
        }
        if (key != ERR)
            return translate(key, codes);
        if (!wait)
            return 0;
    }
}

int term_signal(void)
{
    return caught;
}
