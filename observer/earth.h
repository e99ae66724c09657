// Station position and look angles.
#pragma once

#include <cstdint>
#include <cstdio>

// year: calendar year less 1900; day: day of the year with fraction (1.0 =
// Jan 1 0h UTC); qth: the open station file, whose first three numbers are
// geodetic latitude (degrees, north positive), longitude (degrees, east
// positive) and height (km).  The file is read afresh and rewound on every
// call, so an edit takes effect at the next computation; a read that fails,
// or gives values no station can have, keeps the last good station (all zero
// before any).  With no file (nullptr) the last good station is used.
// Reads q (satellite position, km).  Leaves obs (station, km), q (range
// vector, km), range (km), el and az (degrees, az from north through east,
// -180 to 180), satlat and satlon (degrees, satlon from -180 to 180).
void earth(int16_t year, double day, FILE *qth);

// Reads the station record once and rewinds.  When the file begins with a
// latitude from -90 to 90 degrees, a longitude from -360 to 360 degrees and a
// height from -0.5 to 100 km, all finite, they become the last good station
// and the result is nullptr; otherwise the result says what is wrong.
const char *station_read(FILE *qth);
// The last good station: degrees north, degrees east, km.
void station_values(double *lat, double *lon, double *h);
