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

// --format: text (the lines below), csv (a header line of the columns,
// then one record a line) or json (an array of objects).
enum list_format_id { format_text, format_csv, format_json, list_formats };
int take_format(const char *value);

// Where the list starts: the --start time, else `now`.
time_t list_start(time_t now);
// Where the list that starts at `from` ends: --hours later.
time_t list_until(time_t from);
// The list's header line (no line end).
const char *list_header(void);
// The next pass of satellite i from `from` up to `until`, from the last good
// station, whose highest elevation reaches --min-elevation; 0 when none.
int next_pass(int i, time_t from, time_t until, pass_times *pass);
// The same after `pass`, the last that next_pass or this gave for satellite
// i (the search goes on from its set, as next_pass from there would).
int pass_after(int i, time_t until, pass_times *pass);
// next_pass's, for the first pass of the list: where there is none because
// the model gives no position at `from`, that is said on the standard
// error.
int first_pass(int i, time_t from, time_t until, pass_times *pass);
// Prints the header and the list from `from` on `out`, from the last good
// station; returns the number of passes printed.
long print_passes(FILE *out, time_t from);
// One pass's line (no line end) of satellite `name` into `line`.
void pass_line(char *line, int size, const char *name, const pass_times *pass, char seen);

// A list's records in the chosen format: the text header line, and the
// columns' names (CSV's header, JSON's keys) with those whose values are
// texts (quoted in JSON).  Each list function takes `station_width`: above
// 0, every record is led by its station, in text padded to that width, in
// CSV and JSON as a first column "station"; at 0 there is no such column.
struct list_layout {
    const char *header;
    const char *const *names;
    const signed char *text;
    int columns;
};
// The pass list's: header's line, and the columns satellite, number, rise,
// rise_azimuth, max_time, max_elevation, max_azimuth, set, set_azimuth,
// duration_s, visibility.
extern const list_layout pass_list_layout;
// The list's start: the header line, the CSV header or JSON's '['.
void list_open(FILE *out, const list_layout *layout, int station_width);
// One record: in text the line `line` (no line end), else the `value` of
// each column; `first` for the list's first record.
void list_record(FILE *out, const list_layout *layout, int station_width, const char *station_name, const char *line,
                 const char *const *value, int first);
// The list's end (JSON's ']'), and the output flushed.
void list_close(FILE *out, long printed);
// A value in tenths as the text list rounds it ("%.1f" of its tenths); an
// azimuth of 360.0 is 0.0, as there.  Returns `text`.
const char *tenths_text(double v, int azimuth, char *text, int size);
// Satellite i's catalogue number as a record's text.  Returns `text`.
const char *number_text(int i, char *text, int size);

// Pass `pass` of satellite i (seen as `seen`) as one record of the chosen
// format on `out`, of `station_name` as list_record has it; `first` for the
// first record of the list.
void pass_record(FILE *out, int station_width, const char *station_name, int i, const pass_times *pass, char seen,
                 int first);
// pass_record's of the pass, its visibility judged, the `printed`'th of the
// list; where the model stopped within it, that is said on the standard
// error.
void list_pass(FILE *out, int station_width, const char *station_name, int i, const pass_times *pass, long printed);

void passlist_reset(void);   // back to the state at start, for tests
