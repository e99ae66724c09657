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

// What the choice of the satellite to follow looks at, for each of `count`
// satellites: up (1), down (0) or not yet looked at (-1); for one up, when
// its pass rose; for one down, whether its next rise is known (1; 2: none
// within a day) and when (seconds since 1970, UTC).
struct follow_view {
    int count;
    const signed char *up;
    const time_t *rose_at;
    const signed char *rise_known;
    const time_t *next_rise;
};
// The passes as they come: `keep` while it is up; else of those up the one
// that rose first (the first listed on a tie); while none is up, the one
// that rises next; -1 when there is none.
int choose_followed(const follow_view &view, int keep);

// The catalogue was loaded again: indices and passes are looked up afresh;
// the satellite followed goes on being followed when it is still there.
void follow_forget(void);
// Once a frame, at the clock reading `now` (since 1970, UTC): chooses the
// satellite, computes it and steps the control.
void follow_step(timespec now);

void follow_reset(void);   // back to the state at start, for tests
