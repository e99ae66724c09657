// The satellite catalogue: the listed satellites and their element sets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <vector>

#include "model/constants.h"   // max_birds: entries of the list and the catalogue
#include "model/keps.h"
#include "console/inputs/satlist.h"   // bird_record, listed_entries

constexpr double ahead_days = 1;   // a set dated further ahead of the clock is a slip of its source

// Parallel tables: entry k of each belongs to the same satellite.  The
// element sets are held in model units (radians, radians per minute...).
// Each has room for every entry of the list (catalogue_room), made as the
// list is loaded; the table fills the first `birds`.
extern std::vector<bird_record> bird;
extern std::vector<double> freq;     // downlink, MHz; 0 when the list gives none
extern std::vector<double> uplink;   // uplink, MHz; 0 when the list gives none
extern std::vector<ElementSet> element_sets;
extern int birds;
// The satellites the table can hold: the list's entries with a catalogue
// number, as the last load read them.  The tables above that hold a value
// a satellite are sized for this once, after the load (table_fit).
int catalogue_room(void);
// Every table of an entry a satellite sized for `room` entries, empty: the
// load does it for the list it read (tests, for the entries they fill).
void catalogue_fit(int room);


// Reads the satellite list, scans each element file once for the sets of
// the listed satellites (the records of others looked at only for their
// catalogue number) (two-line sets, or OMM records in CSV, JSON or XML,
// told apart by the file's content), converts them to model units (for the
// orbit model in use: SGP's short constants, or SGP4's full precision) and
// keeps the satellites that have one, in list order, each with the newest
// of its sets (on equal epochs the first found; a set dated more than a day
// ahead of the clock only when it has no other).  A line 2 shorter than its
// 63 columns up to the mean motion is a set cut short, skipped.  Entries listing the same
// number share that set.  Starts the start-up report, printed on `report`:
// loading messages, entries left out and why, faults of the files, of their
// records and of the list.  `name` gives the files' names for the messages;
// a file that is nullptr cannot be read, for the reason `unread` gives
// (when it is not nullptr).
void load_catalogue_files(FILE *sat_id, int files, FILE *const *file, const char *const *name, FILE *report,
                          const char *const *unread = nullptr);
// The same from the files' texts as element_text read them (nullptr for a
// file that cannot be read); the readers may write into them.
void load_catalogue_texts(FILE *sat_id, int files, char *const *text, const size_t *size, const char *const *name,
                          FILE *report, const char *const *unread = nullptr);
// The whole of a stream in memory, with a NUL and the OMM readers' padding
// after it (`*size` bytes before them); nullptr when it cannot be read.  The
// caller frees it.
char *element_text(FILE *f, size_t *size);
// The same with the one file "keps.dat".
void load_catalogue(FILE *sat_id, FILE *keps_data, FILE *report);
// The moment against which an epoch counts as ahead of the clock at the
// next readings: the pass list's start, the moment of the tracking cycle's
// look; 0 (as at start) for the clock at each reading.
void judge_epochs_at(time_t t);
// Reads element files again while tracking: each listed satellite takes the
// newest of the set it has and the files' sets (by the same rule); one that
// had none and has one now joins the table in list order.  A set of the
// same epoch as the one held, read again from the file the held one came
// from (file_id gives each file's number, the same from one reading to the
// next and at start its place in the files loaded; nullptr for 0, 1, ...),
// replaces it when its fields differ: the whole of a set read cut before.
// Says nothing in the report.  Returns the number of satellites of the
// table whose set is new; -1 when a file cannot be read or holds no sets,
// and then nothing changes, `why` says which and why, and *bad_file is its
// index.
int reload_catalogue(int files, FILE *const *file, const char *const *name, char *why, int why_size, int *bad_file,
                     const char *const *unread = nullptr, const int *file_id = nullptr);
int reload_catalogue_texts(int files, char *const *text, const size_t *size, const char *const *name, char *why,
                           int why_size, int *bad_file, const char *const *unread = nullptr,
                           const int *file_id = nullptr);
// The first set the last reading skipped and why ("set for ISS skipped:
// line 2 cut short", and how many more), or "", in `out`.
const char *reload_remark(char *out, int size);
// The sets held for the list, as a reading leaves them, as bytes: what a
// reading done elsewhere (a helper process) hands back.  held_sets_take
// takes such a copy in, builds the table again and returns what
// reload_catalogue would have.
size_t held_sets_size(void);
void held_sets_copy(unsigned char *to);
int held_sets_take(const unsigned char *from);
// The element sets a text holds, of any satellite, in any of the formats
// (told apart by content, as the files are): those the catalogue would
// take, those it would skip (outside the model, another theory, a record
// or line that does not read, a set cut short), and the newest epoch of the
// good ones (a day count since 1950 Jan 0.0 UTC).  For a download checked
// before it replaces a file; the XML reader writes into `data`, which holds
// a NUL after its `size` bytes.
struct element_census {
    int good, bad;
    double newest;
};
element_census count_element_sets(char *data, size_t size);
// The list entry of row i of the table, and the row of list entry e (-1
// when it has none): to keep a satellite in view when rows join.
int catalogue_entry(int i);
int catalogue_row(int e);
// Copies the element set of entry i into the orbital state, in model units
// as the catalogue holds it: for the tests, the fuzzer and tests/look.cpp,
// which drive the model's functions themselves (the program goes through
// observe and the searches, which propagate a set in one step).
void use_set(int i);

void catalogue_reset(void);   // back to the state at start, for tests
