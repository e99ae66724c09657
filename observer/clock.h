// The program's one clock, read by every module that needs the time.
//
// The wall time, UTC, is what the tracker takes as "now": the moment each
// row is computed for, the second the clock line shows, the start of the
// pass list and the ages of the sets.  The monotonic time paces the frames
// and times the waits and timeouts (the search budget, the links' retries
// and answers, the terminal's key waits), so that a wall clock set by hand
// or stepped by a time server moves no frame and no timeout.  A simulated
// clock plugs in here, and only here.
//
// All of them are async-signal-safe (clock_gettime is), the wall time as
// long as the source a test sets is.
#pragma once

#include <ctime>

// The wall time, UTC, to the nanosecond: seconds since 1970 and the
// nanoseconds of the second (0 to 999,999,999).
timespec wall_time(void);
// The same reading's whole seconds since 1970, UTC.
time_t wall_seconds(void);

// Where wall time readings come from: the system clock, CLOCK_REALTIME,
// unless a test sets another (nullptr sets the system clock again).
void set_clock(timespec (*read)(void));

// The monotonic time, CLOCK_MONOTONIC, from an arbitrary start: ns, and ms
// (the whole ms of the same count).
long monotonic_ns(void);
long monotonic_ms(void);

void clock_reset(void);   // back to the state at start, for tests
