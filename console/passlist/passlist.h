// The pass list: every pass of every satellite of the catalogue over the
// station in the coming hours, in order of rise, one line a pass, printed
// instead of tracking (--passes).
#pragma once

#include <cstdio>
#include <ctime>

#include "observer/passes.h"

constexpr int default_list_hours = 24;
constexpr int most_list_hours = 240;

// Non-zero once --passes was given.
extern int list_passes;

// The options' takers: 0 for a value the option cannot take.
int take_passes(const char *value);   // no value
// --hours: a whole number of hours from 1 to 240.
int take_hours(const char *value);
// --min-elevation: degrees from 0 to 90; only passes whose highest
// elevation reaches it are listed.
int take_min_elevation(const char *value);
// --start: a UTC time written YYYY-MM-DD HH:MM:SS, or with a T between date
// and time, from 1970 to 2099.
int take_start(const char *value);

// Where the list starts: the --start time, else `now`.
time_t list_start(time_t now);
// Where the list that starts at `from` ends: --hours later.
time_t list_until(time_t from);
// The list's header line (no line end).
const char *list_header(void);
// The next pass of satellite i from `from` up to `until`, from the last good
// station, whose highest elevation reaches --min-elevation; 0 when none.
int next_pass(int i, time_t from, time_t until, pass_times *pass);
// Prints the header and the list from `from` on `out`, from the last good
// station; returns the number of passes printed.
long print_passes(FILE *out, time_t from);
// One pass's line (no line end) of satellite `name` into `line`.
void pass_line(char *line, int size, const char *name, const pass_times *pass, char seen);

void passlist_reset(void);   // back to the state at start, for tests
