// The tracking cycle: every satellite of the page computed in turn for the
// moment its turn comes, without pause, until a key other than a scroll key.
#pragma once

#include <cstdio>
#include <ctime>

// Runs the cycle on the catalogue with the open station file; returns when
// the operator ends it.  With an empty catalogue it waits for one key.
void track(FILE *qth);

// The pieces of the cycle, for tests and benchmarks.
// Resets the clock counters from a clock reading taken now.
void start_clock(void);
// Computes and shows catalogue entry i on page row k: elements copied in,
// clock read, sgp and earth, clock line and row drawn; returns the key polled.
int track_one(int i, int k, FILE *qth);
// Counts a clock reading `b` (whole seconds since 1970, UTC) and returns the
// day count since 1950 Jan 0.0 UTC, refined by the fraction of the second.
double day_count(time_t b);
// Makes the date text in `date` and sets `year` from a clock reading.
void make_date(time_t b);

// Where clock readings come from: time(NULL), unless a test sets another
// (nullptr sets time(NULL) again).
void set_clock(time_t (*read)(void));
