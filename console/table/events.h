// The table's next rise or set of each satellite of the page, searched a
// satellite at a time between frames so that the table is never held up.
#pragma once

#include <ctime>

// Forgets every event found: all are searched again (after new element
// sets, say).
void forget_events(void);
// The page now starts at `offset` and shows `rows` satellites: those that
// came onto it are searched again.
void page_moved(int offset, int old_offset, int rows);
// Runs at most one search, for the first satellite of the page (from
// `offset`, `rows` of them) whose event is unknown, has passed, is not the
// one its elevation wants (a set when it was up at its last computation,
// rows' was_up, else a rise), or was not found an hour ago; all are searched
// again once the station has changed, and once the clock reads a moment
// before the one an event was searched at (a clock set back).  Returns 1
// when it searched.
int search_one(int offset, int rows, time_t now);
// What the row of satellite i shows at `now`: 0 while its search is to run,
// else 1 with whether an event was found within 24 hours in `found`, and
// its time in `when`.
int known_event(int i, time_t now, int *found, time_t *when);

// Room for `room` satellites, after a load (table_fit).
void events_fit(int room);

void events_reset(void);   // back to the state at start, for tests
