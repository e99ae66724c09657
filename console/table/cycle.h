// The tracking cycle: every satellite of the page computed in turn for the
// moment its turn comes, read from the clock to the nanosecond, then a sleep
// until the next frame, until a key other than a scroll key.
#pragma once

#include <cstdio>
#include <ctime>

// Runs the cycle on the catalogue with the open station file; returns when
// the operator ends it.  With an empty catalogue it waits for one key.
void track(FILE *station_file);

// Sizes the table's memory of each satellite (rows, events, follow,
// announce) for the catalogue's room: once after a load, before the first
// frame (track does it; tests and benchmarks that drive the pieces after a
// load call it themselves), so that no frame allocates.
void table_fit(void);

// The pieces of the cycle, for tests and benchmarks.
// Forgets the date text, so that the next reading makes it.
void start_clock(void);
// Computes and shows catalogue entry i on page row k: elements copied in,
// clock read, the model and earth, clock line and row drawn, all for that
// one reading; returns the key polled.
int track_one(int i, int k, FILE *station_file);
// Makes the date text in `date` and sets `year` from a clock reading.
void make_date(time_t b);

void cycle_reset(void);   // back to the state at start, for tests
