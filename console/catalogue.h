// The satellite catalogue: the listed satellites and their element sets.
#pragma once

#include <cstdint>
#include <cstdio>

#include "../model/constants.h"   // max_birds: entries of the list and the catalogue

constexpr int name_length = 11;    // display name, padded with blanks

struct bird_record {
    char name[name_length + 1];
    // The catalogue number while the satellite waits for its element set;
    // 0 once the set is loaded.  A listed number that no set can carry is
    // held as no_number.
    int32_t id;
};
constexpr int32_t no_number = -1;
constexpr int32_t max_number = 339999;   // "Z9999" in the Alpha-5 form

// Parallel tables: entry k of each belongs to the same satellite.  The
// element tables hold model units (radians, radians per minute...).
extern bird_record bird[max_birds];
extern double freq[max_birds];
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

// Reads the satellite list, scans the element file once for the sets of the
// listed satellites, converts them to model units (for the orbit model in
// use: SGP's short constants, or SGP4's full precision) and keeps the
// satellites that have one, in list order.  Starts the start-up report, printed on
// `report`: loading messages, entries left out and why, checksums.
void load_catalogue(FILE *sat_id, FILE *keps_data, FILE *report);
// Adds to the start-up report the sets older than 14 days, or dated more than
// a day ahead, at `now` (day count since 1950 Jan 0.0 UTC), each with its age
// in whole days; more than three old sets are summed up in one line.
void report_ages(double now);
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
