// The terminal backend under the console operations: the only part of the
// program that knows the real terminal.
#pragma once

#include <cstdio>

#include "console/terminal/cells.h"

constexpr int term_codes = 2;   // most codes one key press gives

// Finds the terminal to track on, the controlling terminal (/dev/tty),
// whatever the standard descriptors are, and checks that it can show the
// table, without a byte sent to it: nullptr when it can, else why not (a
// message after "birdwatch: ").  The one check for everything that tracks.
const char *term_find(void);
// Where to ask the operator for what the standard input gives: the
// terminal when the standard input is one and the standard output is not
// (the output goes to a file, the operator still reads there), else the
// standard output.  Needs term_find first for the terminal.
FILE *term_asking(void);
int term_open(void);            // 0 when the terminal is ready
void term_close(void);
void term_cursor(int shape);    // 0 hidden, 2 normal
// Sends the cells of `grid` that changed since the last paint; after the
// program was stopped and continued, all of them, on a cleared terminal.
// The grid must outlive the terminal: a resize or a continue paints it again.
void term_paint(const cell grid[grid_rows][grid_cols]);
void term_bell(void);           // rings the terminal's bell at once
constexpr int key_forever = -1;
// The codes of the next key press into `codes`, returning how many.  Waits
// up to `wait_ms` milliseconds for one (0: not at all; key_forever: until a
// key comes) and returns 0 when none came.  A signal that ends the program,
// and the end of the terminal's input (a hang-up), end the wait at once, as
// a key.  The terminal's suspend key (Ctrl-Z) is no key: it stops the
// program, as it stops any, and the wait goes on when it is continued.
int term_key(int wait_ms, int codes[term_codes]);
// The terminal's size in columns and rows, as it is now.
void term_size(int *cols, int *rows);
// The signal that asked the program to end, 0 when none did.
int term_signal(void);
// Whether the terminal takes UTF-8, as the locale's character set
// (LC_CTYPE, set from the environment at start) says: then cells beyond
// ASCII are painted as the code points they hold.
int term_unicode(void);

// Descriptors other than the terminal's that every wait for a key watches in
// the same poll, so that their work is done within the frame's wait and never
// holds it up.  Before each poll `fill` writes up to `room` of them and
// returns how many; after it `serve` gets them back with their revents (also
// when none came).  nullptr for both: the terminal alone.
struct pollfd;
constexpr int watch_room = 4;
void term_watch(int (*fill)(struct pollfd *fds, int room), void (*serve)(const struct pollfd *fds, int count));
