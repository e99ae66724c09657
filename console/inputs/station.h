// Choice of the station file.
#pragma once

#include <climits>
#include <cstdio>
#include <ctime>

// A name as long as the system's paths, its end included; row 1 shows what
// fits of it.
constexpr int station_size = PATH_MAX;

extern char station[station_size];
// The open station file; nullptr when it was one that cannot be read twice
// (a pipe), whose station was read once at start.
extern FILE *qth;

// With no argument and a locator given, takes the locator's station
// (its text the station's name; no file is read).  Else opens the station
// file named by the first argument, or else asked for on
// `ask` and read from `in`, each name looked for as find_file does, until one
// opens that begins with a station record that a station can have; says why
// each one that does not is refused.  Ends the program with status 1 when the
// input ends first.  A height above 9 km is taken, with a warning in the
// start-up report.
void select_station(int argc, char **argv, FILE *in, FILE *ask);

// The taker of --locator: a Maidenhead locator of 4, 6, 8 or 10
// characters (observer/locator.h), the station when no station file is
// named, at sea level; 0 for one that is not, with why in locator_fault
// (the position of the bad character, or the length).
int take_locator(const char *value);
const char *locator_fault(void);
// Non-zero once --locator gave a station.
int locator_given(void);

// The station `name` gives, for the pass list of several stations: the
// record of the station file of that name (looked for as find_file does),
// else the middle of the locator `name`, at sea level; degrees north,
// degrees east, km.  nullptr, or what is wrong, the name in it.
const char *station_named(const char *name, double *lat, double *lon, double *h);
// Whether `name` gives a file (looked for as find_file does).
int station_file_there(const char *name);

// At most once for every new value of `now` (seconds), looks whether the
// station file's name now refers to another file, as after an editor saved
// it by renaming a new file over it; if so, and it is a regular file that
// opens, the old stream is closed and the new one returned (and kept in
// qth).  Otherwise `current`.  Nothing but a regular file is ever opened, and
// never so that the open could wait (a FIFO).  While the name gives no
// regular file, or one whose record is not good, the station slot of row 3
// says so with the reason, and that the last good station is in use; it is
// cleared when a good record is read again.
FILE *follow_station(FILE *current, time_t now);

void station_reset(void);   // closes the station file, back to the state at start, for tests
