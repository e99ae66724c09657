// The satellite catalogue: the listed satellites and their element sets.
#pragma once

#include <cstdint>
#include <cstdio>

#include "model/constants.h"   // max_birds: entries of the list and the catalogue

constexpr int name_length = 11;    // display name, padded with blanks

struct bird_record {
    char name[name_length + 1];
    // The catalogue number as listed while the list is read (no_number for
    // one that no set can carry); 0 in the table, where every satellite has
    // its set.
    int32_t id;
};
constexpr int32_t no_number = -1;
// Nine digits, as OMM records carry them; two-line sets carry up to 339999
// ("Z9999" in the Alpha-5 form).
constexpr int32_t max_number = 999999999;

// Parallel tables: entry k of each belongs to the same satellite.  The
// element tables hold model units (radians, radians per minute...).
extern bird_record bird[max_birds];
extern double freq[max_birds];     // downlink, MHz; 0 when the list gives none
extern double uplink[max_birds];   // uplink, MHz; 0 when the list gives none
extern int16_t kyears[max_birds];
extern double kdays[max_birds];
extern double xmos[max_birds];
extern double xnodeos[max_birds];
extern double omegaos[max_birds];
extern double eos[max_birds];
extern double xincls[max_birds];
extern double xnos[max_birds];
extern double xndt2os[max_birds];
extern double xndt6os[max_birds];
extern double bstars[max_birds];   // SGP4's drag term, 1/earth radii
extern int16_t birds;

// Reads the satellite list, scans each element file once for the sets of
// the listed satellites (two-line sets, or OMM records in CSV, JSON or XML,
// told apart by the file's content), converts them to model units (for the
// orbit model in use: SGP's short constants, or SGP4's full precision) and
// keeps the satellites that have one, in list order, each with the newest
// of its sets (on equal epochs the first found).  Entries listing the same
// number share that set.  Starts the start-up report, printed on `report`:
// loading messages, entries left out and why, faults of the files, of their
// records and of the list.  `name` gives the files' names for the messages;
// a file that is nullptr cannot be read, for the reason `unread` gives
// (when it is not nullptr).
void load_catalogue_files(FILE *sat_id, int files, FILE *const *file, const char *const *name, FILE *report,
                          const char *const *unread = nullptr);
// The same with the one file "keps.dat".
void load_catalogue(FILE *sat_id, FILE *keps_data, FILE *report);
// Reads element files again while tracking: each listed satellite takes the
// newest of the set it has and the files' sets; one that had none and has
// one now joins the table in list order.  Says nothing in the report.
// Returns the number of satellites of the table whose set is new; -1 when
// a file cannot be read or holds no sets, and then nothing changes, `why`
// says which and why, and *bad_file is its index.
int reload_catalogue(int files, FILE *const *file, const char *const *name, char *why, int why_size, int *bad_file,
                     const char *const *unread = nullptr);
// The list entry of row i of the table, and the row of list entry e (-1
// when it has none): to keep a satellite in view when rows join.
int catalogue_entry(int i);
int catalogue_row(int e);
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
// Copies the element set of entry i into the orbital state, in model units
// as the catalogue holds it.
void use_set(int i);
// Entries the list gave, with or without a catalogue number, up to the 250th.
int listed_entries(void);

// The catalogue number written in columns 3 to 7 of a first line: five
// digits, or the Alpha-5 form (a capital letter other than I and O for the
// first two digits, A = 10 to Z = 33, then four digits).  -1 for anything else.
int32_t line_number(const char *line);
// Non-zero when column 69 of an element line holds a digit that is not the
// line's checksum (its digits, and 1 for each minus sign, modulo 10).
int line_checksum_fails(const char *line);
// Non-zero when `second` is the second line of the set that `first` begins:
// it starts with "2 " and carries the same catalogue number in columns 3 to 7.
int lines_pair(const char *first, const char *second);

void catalogue_reset(void);   // back to the state at start, for tests
