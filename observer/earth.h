// Station position and look angles.
#pragma once

#include <cstdint>
#include <cstdio>

// jy: calendar year less 1900; d: day of the year with fraction (1.0 =
// Jan 1 0h UTC); qth: the open station file, whose first three numbers are
// geodetic latitude (degrees, north positive), longitude (degrees, east
// positive) and height (km).  The file is read afresh and rewound on every
// call, so an edit takes effect at the next computation; a read that fails,
// or gives values no station can have, keeps the last good station (all zero
// before any).  With no file (nullptr) the last good station is used.
// Reads q (satellite position, km).  Leaves obs (station, km), q (range
// vector, km), range (km), el and az (degrees, az from north through east,
// -180 to 180), satlat and satlon (degrees, satlon from -180 to 180).
void earth(int16_t jy, double d, FILE *qth);

// The range rate, km/s, positive while the distance grows, into rrate: from
// the range vector and the station that earth left in q and obs, and the
// satellite's velocity that sgp left in xdot, ydot, zdot, with the station's
// own velocity from the earth's rotation.
void range_rate(void);

// The station's geometry, the one earth uses: from the geodetic latitude
// `lat` (rad), the height `h` (km) and the local sidereal angle `lonp`
// (rad), the station's inertial position `obs_out` (km, geocentric latitude
// and distance on the ellipsoid) and the rows of `horizon`: the up, east and
// north unit vectors at the geodetic latitude.  Touches no shared state.
void station_frame(double lat, double h, double lonp, double obs_out[3], double horizon[3][3]);
// Elevation and azimuth (degrees, azimuth from north through east, -180 to
// 180) and distance (km) of a range vector (km) in that horizon.
void look_angles(const double range_vector[3], const double horizon[3][3], double *elevation, double *azimuth,
                 double *distance);

// Reads the station record once and rewinds.  When the file begins with a
// latitude from -90 to 90 degrees, a longitude from -360 to 360 degrees and a
// height from -0.5 to 100 km, all finite, they become the last good station
// and the result is nullptr; otherwise the result says what is wrong.  The
// three numbers stand apart by blanks, a comma or both; N or S may follow
// the latitude, E or W the longitude (S and W for south and west, without a
// sign), m (metres) or km the height.  Instead of latitude and longitude,
// the record may begin with a Maidenhead locator (observer/locator.h: two
// letters and a digit begin it), its square's middle, with a height after
// it on its line or else 0; a malformed one is named by its bad character's
// position.
// The record is looked for in the file's first station_record_bytes bytes
// only, so that a long file is not read through for every computation.
constexpr int station_record_bytes = 511;
const char *station_read(FILE *qth);
// Makes `lat`, `lon` and `h` (degrees north, degrees east, km) the last
// good station, as a good record does.
void station_set(double lat, double lon, double h);
// The last good station: degrees north, degrees east, km.
void station_values(double *lat, double *lon, double *h);
// Goes up by one whenever the last good station changes (0 before any), so
// that what was found for one station is known to be stale.
unsigned station_version(void);

void earth_reset(void);   // back to the state at start, for tests
