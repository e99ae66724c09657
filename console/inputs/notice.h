// Row 3 of the screen: what the program has to say while it tracks (a
// station file gone bad, element files read again).  Each concern keeps one
// line of its own; the row shows the first that is set, in the order of the
// slots, so that a station warning stands first.
#pragma once

enum notice_slot { notice_station, notice_elements, notice_events, notice_slots };
constexpr int notice_size = 160;   // bytes kept of a line; the row cuts it to fit

// Sets the line of `slot` ("" clears it), cut to notice_size - 1 bytes.
void notice_set(int slot, const char *text);
// The line row 3 shows: the first slot that is set, "" when none is.
const char *notice_shown(void);
// Goes up by one whenever a line changes, so that the row is drawn again
// only then.
unsigned notice_version(void);

void notice_reset(void);   // back to the state at start, for tests
