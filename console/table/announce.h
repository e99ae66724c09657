// The events of every satellite's passes, PREAOS (--warn minutes before a
// rise), AOS (the rise), MAXEL (the culmination) and LOS (the set), found
// with the pass search and announced as the clock passes them: to the
// --on-event program (control/hooks) and the --udp-events listener
// (control/udp).  A pass under way when the events are first searched (at
// the start, after a step of the clock, new sets or another station) gives
// no PREAOS and no AOS, as it rings no bell.
#pragma once

#include <ctime>

enum event_kind { event_preaos, event_aos, event_maxel, event_los, event_kinds };

constexpr int default_warn_minutes = 5;
constexpr int most_warn_minutes = 1440;

// The taker of --warn: whole minutes from 1 to 1440.
int take_warn(const char *value);
// Whether anything takes the events: --on-event or --udp-events.
int announce_used(void);
// Forgets the passes found: all are searched again from the clock's next
// reading, as at the start.
void announce_forget(void);
// Between frames: looks after the programs running, searches the passes
// that are due within a budget, and announces, in order of time, each
// event up to `now` (the wall time) that no search still to run can come
// before.
void announce_step(timespec now);

// One event's facts as the program and the listener get them.
struct event_facts {
    int kind;                  // event_kind
    int satellite;             // the catalogue index
    time_t at;                 // seconds since 1970, UTC
    double az, el, max_el;     // degrees
};
// The event's environment ("NAME=value", `room` of event_vars) into `vars`,
// with its texts in `text` (text_room bytes): returns the count.
constexpr int event_vars = 9;
constexpr int event_text_room = 640;
int event_environment(const event_facts &e, char *text, const char **vars);
// The event as one line of JSON, with its line end, into `line` (of
// `size` bytes): returns its length.
int event_json(const event_facts &e, char *line, int size);

// Room for `room` satellites, after a load (table_fit).
void announce_fit(int room);

void announce_reset(void);   // back to the state at start, for tests
