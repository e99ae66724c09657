// The terminal backend under the console operations: the only part of the
// program that knows the real terminal.
#pragma once

constexpr int term_codes = 2;   // most codes one key press gives

int term_open(void);            // 0 when the terminal is ready
void term_close(void);
void term_cursor(int shape);    // 0 hidden, 2 normal
// Sends the cells that changed since the last paint.
void term_paint(void);
constexpr int key_forever = -1;
// The codes of the next key press into `codes`, returning how many.  Waits
// up to `wait_ms` milliseconds for one (0: not at all; key_forever: until a
// key comes) and returns 0 when none came.  A signal that ends the program
// ends the wait at once, as a key.
int term_key(int wait_ms, int codes[term_codes]);
// The terminal's size in columns and rows, as it is now.
void term_size(int *cols, int *rows);
// The signal that asked the program to end, 0 when none did.
int term_signal(void);

// Descriptors other than the terminal's that every wait for a key watches in
// the same poll, so that their work is done within the frame's wait and never
// holds it up.  Before each poll `fill` writes up to `room` of them and
// returns how many; after it `serve` gets them back with their revents (also
// when none came).  nullptr for both: the terminal alone.
struct pollfd;
constexpr int watch_room = 4;
void term_watch(int (*fill)(struct pollfd *fds, int room), void (*serve)(const struct pollfd *fds, int count));
