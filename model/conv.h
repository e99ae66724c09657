// Decoding of one NORAD two-line element set.
#pragma once

#include <cstdio>

// Reads the next two lines of `keps` and decodes the fields the SGP model
// needs, by fixed position, into the element set of the orbital state in the
// units of the format: degrees, revolutions per day (and per day squared and
// cubed), the two-digit epoch year and the epoch day, and B* (1/earth radii)
// for SGP4.  Checks nothing; a line
// that is missing or ends early leaves its fields 0.
void convert(FILE *keps);
