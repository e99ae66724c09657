// Which satellite the station control follows: the one named with
// --follow, or else the passes as they come (the satellite up that rose
// first, kept until it sets; while none is up, the one that rises next),
// and what the control is told of it each frame: where it is, its pass and
// its frequencies.
#pragma once

#include <ctime>

// --follow NAME: kept until the catalogue is loaded.
int take_follow(const char *name);
// After loading: 1 when no name was given or the name is one of the
// catalogue's satellites, else 0.
int follow_known(void);
const char *follow_given(void);

// The catalogue was loaded again: indices and passes are looked up afresh;
// the satellite followed goes on being followed when it is still there.
void follow_forget(void);
// Once a frame, at the clock reading `now` (since 1970, UTC): chooses the
// satellite, computes it and steps the control.
void follow_step(timespec now);
