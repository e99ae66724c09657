// What the table showed at its last computation, of each page row and of
// each satellite: the one record that the bell, the sky plot and the event
// searches read.
#pragma once

#include "console/table/screen.h"   // page_rows

struct row_state {
    int of;              // the catalogue entry computed there, -1 none yet
    signed char up;      // it was above the horizon
    double az, el;       // degrees, as the row showed them
    signed char placed;  // the model gave a position (else up is 0 and lat, lon are stale)
    double lat, lon;     // its subsatellite point (satlat, satlon), degrees
};

// The table computed catalogue entry i on page row k (0 to 11) and found it
// above the horizon (`up` non-zero) or not; its azimuth and elevation are
// taken from the row's values (az, el), its subsatellite point from satlat
// and satlon, and whether it has a position at all from orbit_error.  Returns 1 when the same satellite
// was down at the row's last computation and is up now: it has risen while
// the program watched.  A satellite up at its row's first computation, or
// brought onto the row by a scroll, has not.
int row_note(int k, int i, int up);
// Row k's last computation (k from 0 to page_rows - 1).
const row_state &row_last(int k);
// Whether catalogue entry i was above the horizon at its last computation,
// on whichever row (0 before its first): kept through scrolls, so that a
// satellite back on the page still wants the event it wanted.
int was_up(int i);
// Forgets what the rows showed, as at the start.
void rows_forget(void);

// Room for `room` satellites, after a load (table_fit).
void rows_fit(int room);

void rows_reset(void);   // back to the state at start, for tests
