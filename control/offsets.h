// The operator's calibration offsets of the radio, per satellite and
// transponder: the downlink's and the uplink's, in Hz (a radio's frequency
// error, a satellite's drifting oscillator).  Kept in offsets.dat of the
// program's state folder, one line a transponder, "SATELLITE LABEL DOWN UP",
// read at the start and written whole, through a file renamed over it, each
// time an offset changes.  The one file of its own tracking writes
// (--update writes its fetched.dat beside it).
#pragma once

// Reads the file of the state folder `folder` (made when first written);
// a file that is not there holds no offsets.
void offsets_open(const char *folder);
// The offsets of a transponder: 0 0 when none are kept.
void offsets_of(const char *satellite, const char *label, double *down, double *up);
// Keeps a transponder's offsets and writes the file when they changed:
// "" when it is written (or nothing changed), else what went wrong.
const char *offsets_keep(const char *satellite, const char *label, double down, double up);

void offsets_reset(void);   // back to the state at start, for tests
