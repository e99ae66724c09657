// The start-up report: what loading and the choice of the station have to
// say.  It is printed on the report stream as it happens, in the form of the
// loading messages (a loading line that the next one overwrites, and lines
// that stay), and kept, so that the screen can show it under the table.
#pragma once

#include <cstdio>

constexpr int report_width = 80;   // characters kept of a line
constexpr int report_kept = 64;    // lines kept; later ones are only counted

// Starts a new report printed on `out`.
void report_start(FILE *out);
// report_plain(1): the report's stream is no terminal but a file or a pipe,
// which takes it as plain text: each line that stays whole, with its line
// end, and no loading line (still kept for the screen).  Until it is called
// with 0, whatever report_start begins.
void report_plain(int plain);
// A loading line: " \r TEXT", written over by the next loading line (plain:
// not printed).
void report_progress(const char *format, ...) __attribute__((format(printf, 1, 2)));
// A line that stays: " \n TEXT" (plain: " TEXT\n").
void report_line(const char *format, ...) __attribute__((format(printf, 1, 2)));
// report_hush(1) hushes the report, report_hush(-1) ends that: while it is
// hushed, its lines are neither printed nor kept (a reading of the files
// while tracking, the list's entries past the last that fits, counted).
void report_hush(int more);
// Stops printing the report; the lines kept stay.
void report_stop(void);
// Ends the line the report left open, if any, so that what is printed next
// (a message on the standard error, the table) starts a line of its own.
void report_end_line(void);

// What the terminal shows of the report: the last loading line (empty when
// there was none), and the lines that stay, in the order printed, through
// printable.
const char *report_loading(void);
int report_count(void);           // lines that stay, kept or not
const char *report_row(int n);    // 0 to report_count() - 1; "" past those kept

// Copies `text` into `out` (of `size` bytes, cut to fit) with every
// character that is not printable ASCII replaced by one '?': a UTF-8
// character of several bytes counts as one, so the text keeps its width on
// the screen; any other byte that is not printable ASCII is one '?' of its
// own.  Returns `out`.
const char *printable(const char *text, char *out, int size);

void report_reset(void);   // back to the state at start, for tests
