// Station position and look angles.
#pragma once

#include <cstdint>
#include <cstdio>

// year: calendar year less 1900; day: day of the year with fraction (1.0 =
// Jan 1 0h UTC); qth: the open station file, whose first three numbers are
// geodetic latitude (degrees, north positive), longitude (degrees, east
// positive) and height (km).  The file is read afresh and rewound on every
// call, so an edit takes effect at the next computation; a read that fails
// keeps the station of the last good read (all zero before any).
// Reads q (satellite position, km).  Leaves obs (station, km), q (range
// vector, km), range (km), el and az (degrees, az from north through east,
// -180 to 180), satlat and satlon (degrees, satlon from -180 to 180).
void earth(int16_t year, double day, FILE *qth);

// Reads the station record once and rewinds; non-zero when the file begins
// with three readable numbers.
int station_readable(FILE *qth);
