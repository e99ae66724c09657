// The element files: the ones --elements names (any number of times), else
// the data folder's keps.dat; read at start, and read again while tracking
// when one of them has been replaced or rewritten.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>

constexpr int max_element_files = 32;   // --elements given more often is a usage error

// The taker of --elements: 0 for a name that cannot be one (empty, too
// long) or one file more than max_element_files.
int take_elements(const char *value);
// Forgets the files --elements gave, for tests.
void forget_elements(void);

// Opens the element files (a name without a slash from the current folder,
// then from the data folder).  Returns 0, or 1 after saying on the standard
// error that no element file could be opened.
int open_elements(void);
// Loads the catalogue from the list `sat_id` and the files opened, and
// closes them, reporting on `report`.  A file that could not be opened is
// said so in the report, and the others are read.
void load_elements(FILE *sat_id, FILE *report);

// At most once for every new value of `now` (seconds since 1970, UTC),
// looks whether an element file changed (another file under its name, or a
// new size or modification time).  One that has changed and then stayed as
// it is for a second (ten when its last line has no end yet: a download
// still writing it) is read again with reload_catalogue: the table takes
// the newer sets, and satellites that now have a set join it; *offset, the
// page's first satellite, follows that satellite to its new row (the table
// keeps its page full and searches its events again).  Files of more than
// 256 KiB are read by a helper process while the frames go on: each call
// takes what it has answered so far without waiting, and the sets in use
// stay until its answer is whole; a newer change ends it and is read once
// it settles.  Row 3 says what happened (for a minute when it went well),
// and, then and once a day, how old the sets are when some are old.
// Returns 1 when the table changed.
int follow_elements(time_t now, int *offset);
// Ends a helper process still reading (and reaps it): at the end of
// tracking.
void elements_stop(void);
// The helper process reading, 0 when none: for tests.
int element_reader(void);

// A sum of a file's whole text (`n` bytes): what tells a file read before
// (or fetched before) from another.
uint64_t content_sum(const char *text, size_t n);

void elements_reset(void);   // closes the files left open, back to the state at start, for tests
