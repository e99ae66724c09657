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

// The simulated clock: from now on the wall time reads `at` (seconds since
// 1970, UTC) and runs at `speed` times real time (more than 0), on the
// monotonic clock, so that a wall clock stepped by hand moves it not.
void clock_simulate(time_t at, double speed);
// Non-zero while the clock is simulated; its speed (1 on the real clock).
int clock_simulated(void);
double clock_speed(void);
// Steps the simulated clock by `seconds` (back when below 0), or back to the
// real time at its speed; nothing on the real clock.
void clock_step(long seconds);
void clock_to_now(void);

// A UTC time written YYYY-MM-DD HH:MM:SS, or with a T between date and
// time, from 1970 to 2099, into *t: 0 when the text is none.
int utc_read(const char *text, time_t *t);
constexpr int utc_text_size = 21;   // "YYYY-MM-DDTHH:MM:SSZ" and its NUL
// `t` as YYYY-MM-DDTHH:MM:SSZ, into `text` (utc_text_size bytes); returns it.
const char *utc_text(time_t t, char *text);

void clock_reset(void);   // back to the state at start, for tests
