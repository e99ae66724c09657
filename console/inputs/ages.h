// What the start-up report and row 3 say of the catalogue's sets.
#pragma once

// Adds to the start-up report the sets older than 14 days, or dated more than
// a day ahead, at `now` (day count since 1950 Jan 0.0 UTC), each with its age
// in whole days; more than three old sets are summed up in one line.
void report_ages(double now);
// The same in one line for row 3, behind a blank, in `out`: the oldest of
// the old sets (or the one furthest ahead) and how many are old.  0, and
// `out` untouched, when no set is old or ahead.
int age_notice(double now, char *out, int size);
// Adds to the start-up report the orbit model in use and, under SGP, how
// many deep-space sets (periods of 225 minutes or more) the catalogue holds.
void report_model(void);
