// The terminal backend under the console operations: the only part of the
// program that knows the real terminal.
#pragma once

constexpr int term_codes = 2;   // most codes one key press gives

int term_open(void);            // 0 when the terminal is ready
void term_close(void);
void term_cursor(int shape);    // 0 hidden, 2 normal
// Sends the cells that changed since the last paint; without `force`, at most
// a few dozen times a second.
void term_paint(int force);
// The codes of the next key press into `codes`, returning how many: 0 when
// no key is waiting (without `wait`); with `wait`, blocks until a key.
int term_key(int wait, int codes[term_codes]);
// The signal that asked the program to end, 0 when none did.
int term_signal(void);
