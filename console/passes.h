// The next rise or set of the satellites on the page, found with the same
// model, station and geometry as the table, a search at a time between
// frames so that the table is never held up.
#pragma once

#include <ctime>

constexpr int search_hours = 24;   // how far ahead an event is looked for

// Finds the next moment, after `from` (whole seconds since 1970, UTC), at
// which satellite i of the catalogue rises (`rising`: the first moment with
// an elevation above 0) or sets (the first with one of 0 or less), within 24
// hours, to the second, as seen from the last good station.  Returns 1 and
// leaves it in `when`, or 0 when there is none.  Leaves the shared orbital
// state's position and element set changed but no value that a row shows
// (az, el, range, rrate, satlat, satlon), and iflag set.
int find_event(int i, time_t from, int rising, time_t *when);

// Forgets every event found: all are searched again.
void forget_events(void);
// The page now starts at `offset`: the satellites that came onto it are
// searched again.
void page_moved(int offset, int old_offset);
// The table computed satellite i and found it above the horizon (`up`
// non-zero) or not: the event its row wants is a set, or a rise.
void note_up(int i, int up);
// Runs at most one search, for the first satellite of the page (from
// `offset`, `rows` of them) whose event is unknown, has passed, is not the
// one its elevation wants, or was not found an hour ago; all are searched
// again once the station has changed.  Returns 1 when it searched.
int search_one(int offset, int rows, time_t now);
// What the row of satellite i shows at `now`: 0 while its search is to run,
// else 1 with whether an event was found within 24 hours in `found`, and
// its time in `when`.
int known_event(int i, time_t now, int *found, time_t *when);
