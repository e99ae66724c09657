// The satellite list, "sat-id.dat": one entry a satellite, its name, its
// catalogue number and, optionally, its downlink and uplink in MHz, words
// parted by blanks or line ends.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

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

// The list as read, kept for the whole run, so that a satellite whose set
// comes later can join the table: each entry's name and number as listed
// (no_number when the list gives none that a set can carry), frequencies
// (MHz, 0 for none).  Entry k of each table belongs to the same satellite;
// each holds list_entries entries, sized as the list is read.
extern std::vector<bird_record> list_bird;
extern std::vector<double> list_freq;
extern std::vector<double> list_uplink;
extern int list_entries;   // entries with a catalogue number
extern int list_given;     // entries the list gave, kept or not

// Reads the list into the tables above, up to max_birds entries with a
// catalogue number; says in the start-up report which names have no number,
// which frequencies are not numbers of MHz, and how many entries past the
// last that fits were not taken.
void read_list(FILE *sat_id);
// The first entry in list order listing catalogue number `number`, or -1:
// a search of the list's index by number, which read_list makes.
int list_entry_of(int32_t number);
// Entries the list gave, with or without a catalogue number, up to the last
// that fits (max_birds).
int listed_entries(void);

void satlist_reset(void);   // back to the state at start, for tests
