// The satellites' transponders: "transponders.dat" of the data folder, or
// the files --transponders names.  A hand-made file holds one entry a line,
// words parted by blanks, '#' starting a comment:
//     SATELLITE LABEL DOWN-LOW DOWN-HIGH UP-LOW UP-HIGH inv|norm MODE TONE
// the satellite a name of sat-id.dat or a catalogue number, the edges in
// MHz (the same value twice for one frequency, 0 0 for no uplink), the
// downlink's mode as hamlib names it (or -) and the uplink's CTCSS tone in
// Hz (or -).  A file that starts with '[' is the transmitter list as the
// SatNOGS database publishes it, a JSON array of objects.
#pragma once

#include <cstdio>

#include "control/control.h"   // transponder

constexpr int most_transponder_files = 4;
constexpr int most_transponders = 512;   // entries kept of every file

// The taker of --transponders: the files given, in order.
int take_transponders(const char *value);
// Reads the files --transponders named, else the data folder's
// transponders.dat when there is one; says in the start-up report which
// file cannot be read and which lines or records are bad.
void load_transponders(void);
// Reads one file's entries, told apart by content; `name` names it in the
// report.  Returns the entries kept.
int read_transponders(FILE *f, const char *name);
// The transponders of the satellite `padded` (its name as the catalogue
// pads and cuts it) of catalogue `number`: up to `room` into `out`, in the
// files' order; a satellite that a hand-made file gives any has only those.
int transponders_of(const char *padded, long number, transponder *out, int room);
// Every entry kept, in the files' order: for the fuzzer.
int transponders_kept(void);
const transponder &transponder_kept(int k);
// What a mode is as hamlib names it: "" when hamlib knows no such mode.
// FMN is taken as FM.
const char *hamlib_mode(const char *word);

void transponders_reset(void);   // back to the state at start, for tests
