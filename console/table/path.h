// The followed satellite's pass: its rise, set and sampled path, searched
// once and read by both the station control (the rotator's plan) and the
// sky plot, so that the antenna and the plot never disagree.
#pragma once

#include <ctime>

#include "control/control.h"   // pass_plan: the form the rotator takes it in

// Makes the path of satellite i's pass under way at `now` (seconds since
// 1970, UTC), or else of its next pass within 24 hours, unless the one held
// is still good: for satellite i, for the station in use, made at or before
// `now`, and not yet over (or, when no pass was found, made less than an
// hour ago).  A pass is over at its set, the first second with the
// satellite down.  A satellite up for a whole day gets a day of its path.
// At most one search; returns 1 when it searched.
int path_update(int i, time_t now);
// The path held when it is satellite i's and, at `now`, not of a pass that
// is over; else nullptr.
const pass_plan *path_of(int i, time_t now);
// Goes up by one with every path made, so that a reader knows a new one.
unsigned path_version(void);
// Forgets the path held: the next update searches again (new element sets,
// another satellite at an index).
void path_forget(void);

void path_reset(void);   // back to the state at start, for tests
