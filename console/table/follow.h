// Which satellite the station control follows: the one named with
// --follow, or else the passes as they come (the satellite up that rose
// first, kept until it sets; while none is up, the one that rises next),
// and what the control is told of it each frame: where it is, its pass and
// its frequencies.
#pragma once

#include <ctime>

constexpr int follow_most = 32;   // names of a --follow list
// --follow NAME[,NAME]...: kept until the catalogue is loaded.
int take_follow(const char *names);
// After loading: 1 when no list was given or each of its names is one of
// the catalogue's satellites (without regard to case), else 0.
int follow_known(void);
// The list as given; after follow_known failed, its first name unknown.
const char *follow_given(void);

// What the choice of the satellite to follow looks at, for each of `count`
// satellites: up (1), down (0) or not yet looked at (-1); for one up, when
// its pass rose; for one down, whether its next rise is known (1; 2: none
// within a day) and when (seconds since 1970, UTC); each one's place in
// the --follow list (-1 not in it; nullptr: no list), and for one up
// whether it stays up all day (2; nullptr: none does).
struct follow_view {
    int count;
    const signed char *up;
    const time_t *rose_at;
    const signed char *rise_known;
    const time_t *next_rise;
    const int *rank;
    const signed char *stays_up;
};
// Without a list, the passes as they come: `keep` while it is up; else of
// those up the one that rose first (the first listed on a tie); while none
// is up, the one that rises next; -1 when there is none.  A satellite that
// stays up all day (a geostationary one) is never chosen.  With a list,
// only its satellites: `keep` while up, else the first of the list up,
// else the next to rise, a tie to the earlier in the list.
int choose_followed(const follow_view &view, int keep);

// The catalogue was loaded again: indices and passes are looked up afresh;
// the satellite followed goes on being followed when it is still there.
void follow_forget(void);
// Once a frame, at the clock reading `now` (since 1970, UTC): chooses the
// satellite, computes it and steps the control.
void follow_step(timespec now);

// Room for `room` satellites, after a load (table_fit); the --follow list
// looked up in the catalogue again.
void follow_fit(int room);

void follow_reset(void);   // back to the state at start, for tests
