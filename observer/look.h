// The satellite at a moment, seen from the station: the one computation
// that the table and the station control's follow logic share.
#pragma once

#include <cstdio>
#include <ctime>

#include "model/keps.h"

struct sgp4_state;

// Propagates `set` (model units) to the clock reading `t` (UTC, to the
// nanosecond) through propagate_set, taking up and keeping SGP4's
// initialisation in `kept` (nullptr: none), and looks at it from the
// station of the file `qth` as earth() reads it (nullptr: the last good
// station).  Leaves day and year (the clock fields of the moment: the day
// of the year and the year less 1900), obs, q, range, el, az (0 to 360),
// satlat, satlon and rrate (km/s) in the orbital state, and returns 1; or
// returns 0, with orbit_error saying why, when the model gives no position
// (the look's values then unchanged).
int observe(const ElementSet &set, timespec t, FILE *qth, sgp4_state *kept);

void look_reset(void);   // back to the state at start, for tests
