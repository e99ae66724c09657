// The tracking screen: layout, clock line, satellite rows, keyboard and exit.
#pragma once

#include <ctime>

constexpr int page_rows = 12;   // satellites shown at a time
constexpr int first_row = 5;    // screen row of the first satellite

// Hides the cursor, registers exit_function2 and draws the station file's
// name (centred over columns 1 to 40, cut at column 40), then what
// show_changes draws.  The console must be open.
void layout(const char *station);
// Draws again what has changed since it was drawn: for the terminal's
// width, the header of the fields that it shows whole; for its height, the
// start-up report in the rows from 18 that it shows; row 3, the run-time
// message that stands first (notice.h); and in columns 42 to 80 of row 1,
// the station in use.  Once a pass; cheap when nothing changed.
void show_changes(void);
// The clock line: `date` in white on black at column 6 of row 2.
void show_clock(void);
// Satellite i of the catalogue on page row k (0 to 11) at `now` (seconds
// since 1970): columns 1 to 41 from az, el, satlat and satlon, columns 42 to
// 80 from range, rrate, the satellite's frequency and its next rise or set,
// each of these fields only when the terminal shows it whole, stars across
// it when its value does not fit; in inverse video when el > 0.
void show_row(int i, int k, time_t now);
// Row 17: the station control's status line, drawn again when it changed.
void show_status(void);
// Why the table is empty, under its header: the list gave no entry, or
// `listed` entries were all left out.
void show_empty(int listed);
// 0 when no key is waiting, else the code read (0 for the first half of an
// extended key).
int poll_keyboard(void);
// Moves the page's first index `offset` so that the page of `count`
// satellites is full where the table has a page's worth, and starts at 0.
void keep_page_full(int *offset, int count);
// Moves the page of `count` satellites for a scroll key (72, 73, 80, 81,
// extended or not) and returns 0, or returns 1 for any other code: the end.
int handle_key(int keycode, int *offset, int count);

void exit_function1(void);   // clears the whole screen, gives the terminal back
void exit_function2(void);   // shows the normal cursor

void screen_reset(void);   // back to the state at start, for tests
