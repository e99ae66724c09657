// Text console operations over a grid of cells in memory, 80 by 25 or the
// terminal's size when it is larger (cells.h).  The terminal backend
// (backend.h) paints that grid, handed to it, and supplies the keys, so
// everything above this layer works without a terminal.
#pragma once

#include "console/terminal/cells.h"

// The terminal's size as the grid takes it: up to grid_cols by grid_rows
// (80 by 25 without a terminal).  When it changed since the last call,
// every cell outside the top left 80 by 25 is blanked first, for what is
// drawn there to be drawn again for the new size.
void grid_size(int *cols, int *rows);
// 1-based corners; a rectangle that is not on the top left 80 by 25 is
// ignored.
void window(int left, int top, int right, int bottom);
void clrscr(void);
// Prints at the cursor in the current colours, going on at the start of the
// window's next row at its right edge; text below the window is dropped.
void cprintf(const char *format, ...) __attribute__((format(printf, 1, 2)));
// The text as it stands, as cprintf("%s", text) writes it, without the
// formatting: for what every frame writes.
void cputs(const char *text);
void textcolor(int colour);
void textbackground(int colour);   // lowest three bits
void normvideo(void);              // the colours the terminal had at start
void _setcursortype(int shape);    // 0 hidden, 2 normal
// The part of the screen that the terminal shows: its size, at most the
// screen's 80 by 25 (the whole screen without a terminal).
void console_size(int *cols, int *rows);
// Sets one cell (1-based column and row) as it is, colours included; a cell
// outside both the top left 80 by 25 and the grid's last size is ignored.
void put_cell(int col, int row, cell c);
// Row 0 to grid_rows - 1 of the grid, grid_cols cells, as drawn so far.
const cell *console_row(int row);
// Whether the terminal shows code points beyond ASCII (backend.h's
// term_unicode); 0 without a terminal.
int console_unicode(void);
// Rings the terminal's bell.
void console_bell(void);
int kbhit(void);
// Shows the screen as it stands, then waits up to `ms` milliseconds for a
// key, returning at once when one comes; non-zero when a key is waiting.
int kbwait(int ms);
// Next key code, waiting for one; an extended key gives 0, then its scan code.
int getch(void);

// Starts the terminal with a blank screen in the default colours; non-zero
// when there is no usable terminal.  console_close blanks what stands
// outside the top left 80 by 25, sends the screen and gives the terminal
// back; it does nothing when none was started.
int console_open(void);
void console_close(void);

void conio_reset(void);   // back to the state at start, for tests
