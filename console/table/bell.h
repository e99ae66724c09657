// The terminal's bell at each rise, for an operator who is not looking.
#pragma once

// Whether the bell rings (--bell); off by default.
extern int bell_on;

// The taker of --bell.
int take_bell(const char *value);
// The table computed catalogue entry i on page row k (0 to 11) and found it
// above the horizon (`up` non-zero) or not.  When the same satellite was
// down at the row's last computation and is up now, it has risen while the
// program watched: with the bell on, the bell rings.  A satellite up at its
// row's first computation, or brought onto the row by a scroll, has not.
// Returns 1 when it rang.
int bell_note(int k, int i, int up);
// Forgets what the rows showed, as at the start.
void bell_forget(void);

void bell_reset(void);   // back to the state at start, for tests
