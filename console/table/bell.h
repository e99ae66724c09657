// The terminal's bell at each rise, for an operator who is not looking.
#pragma once

// Whether the bell rings (--bell); off by default.
extern int bell_on;

// The taker of --bell.
int take_bell(const char *value);
// The table computed catalogue entry i on page row k (0 to 11) and found it
// above the horizon (`up` non-zero) or not: notes the row (row_note, the
// one record of the rows) and, when the satellite rose while the program
// watched, with the bell on, rings the bell.  The table's one note of each
// row's computation.  Returns 1 when it rang.
int bell_note(int k, int i, int up);
// Forgets what the rows showed, as at the start.
void bell_forget(void);

void bell_reset(void);   // back to the state at start, for tests
