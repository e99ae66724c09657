// The pass list of several stations (--passes with two or more station
// files or locators): every pass of each, each line led by its station's
// name; or with --mutual the windows in which a satellite is above the
// horizons of all of them at once.  The first station's horizon mask
// (observer/horizon.h) is its alone.
#pragma once

#include <cstdio>
#include <ctime>

constexpr int most_list_stations = 8;

// Non-zero once --mutual was given.
extern int mutual_list;
int take_mutual(const char *value);   // no value

// Adds a station of the list, named `name` (its file's name or its
// locator), at `lat` (degrees north), `lon` (degrees east), `h` (km).
// Returns 0 when the list has most_list_stations already.
int list_station_add(const char *name, double lat, double lon, double h);
int list_stations(void);

// Prints the list of every station's passes from `from` on `out`, in order
// of rise, in the --format chosen: each record as print_passes has it, led
// by its station (the name padded to the longest in text, a first column
// "station" in CSV and JSON).  Returns the passes printed.
long print_station_passes(FILE *out, time_t from);
// Prints, from `from`, the windows in which a satellite is above the
// horizons of every station at once, in order of start: satellite, date,
// start, end, length, and the best moment (where the lowest of the
// stations' elevations is highest) with that elevation; in CSV and JSON
// the columns satellite, number, start, end, duration_s, best_time,
// best_elevation.  Returns the windows printed.
long print_mutual(FILE *out, time_t from);

void stations_reset(void);   // back to the state at start, for tests
