// The orbit model's constants and the shared orbital state.
//
// Every module exchanges data through these variables rather than through
// arguments: the element set of the one satellite being computed, the clock
// fields of the current computation, the position and range vectors and the
// look-angle results.  This header declares them; constants.cpp defines them.
#pragma once

#include <cstdint>

// Entries a satellite list holds at most: the tables of one entry a
// satellite are sized once, as the list is loaded, for the entries it gives
// (a whole catalogue of some 30,000 objects, and room to grow).
constexpr int max_birds = 100000;

// Model constants, stored with exactly these values.  Note the short forms of
// twopi and de2ra: the results are meant to match what they give.
constexpr double de2ra = 0.0174532925;          // radians per degree
constexpr double e6a = 1.0E-6;                  // eccentricity floor, Kepler tolerance
constexpr double tothrd = 0.6666666666666666;   // the exponent 2/3
constexpr double twopi = 6.2831853;             // angle reduction and unit conversion
constexpr double xj2 = 1.082616E-3;             // second zonal harmonic
constexpr double xj3 = -2.53881E-6;             // third zonal harmonic
constexpr double xke = 0.0743669161;            // sqrt(GM), (earth radii)^1.5 per minute
constexpr double xkmper = 6378.135;             // kilometres per earth radius
constexpr double xmnpda = 1440.0;               // minutes per day
constexpr double ae = 1.0;                      // distance unit, earth radii

// Perigee distance of the current element set, earth radii.  Stored as 120.0;
// sgp's initialisation overwrites it before it is ever read.
extern double qo;

// Non-zero: the next call of sgp initialises from the element set first.
extern int16_t iflag;

// Element set of the satellite being computed.  convert() leaves it in the
// units of the two-line format (degrees, revolutions per day and its
// derivatives); the catalogue and the tracking cycle hold it in model units
// (radians, radians per minute and its derivatives).
extern double xmo;      // mean anomaly at epoch
extern double xnodeo;   // right ascension of the ascending node at epoch
extern double omegao;   // argument of perigee at epoch
extern double eo;       // eccentricity, no unit
extern double xincl;    // inclination
extern double xno;      // mean motion at epoch
extern double xndt2o;   // first time derivative of the mean motion / 2
extern double xndt6o;   // second time derivative of the mean motion / 6
extern int16_t kyear;   // epoch year, last two digits as written
extern double kday;     // epoch day of the year with fraction, 1.0 = Jan 1 0h UTC
extern double bstar;    // SGP4's drag term B*, 1/earth radii

// The orbit model in use, and what the model said of its last propagation:
// 0, or why the position is not to be used.  Codes 1 to 6 are the revised
// SGP4 report's; SGP gives those that apply to it too.
constexpr int16_t model_sgp = 0, model_sgp4 = 1;
extern int16_t orbit_model;
constexpr int16_t error_eccentricity = 1;   // eccentricity out of range
constexpr int16_t error_motion = 2;         // mean motion not above 0
constexpr int16_t error_perturbed = 3;      // perturbed eccentricity out of range
constexpr int16_t error_latus = 4;          // negative semi-latus rectum
constexpr int16_t error_suborbital = 5;     // sub-orbital at epoch
constexpr int16_t error_decayed = 6;        // below the earth's surface
constexpr int16_t error_not_finite = 7;     // a position or velocity that is no finite number
constexpr int16_t error_far = 8;            // too far from the epoch for the integrator
constexpr int16_t error_codes = 9;          // codes 0 to 8
extern int16_t orbit_error;

// Clock fields of the current computation.
constexpr int date_size = 60;
extern double ds50;     // day count since 1950 Jan 0.0 UTC of the last thetag call
extern double day;      // current day count, then current day of the year, days
extern int16_t year;    // current calendar year less 1900
extern char date[date_size];  // "Tue Oct 03 14:05:09 1995 UTC"

// Vectors and results, in the earth-centred inertial frame.
extern double x, y, z;           // satellite position, km
extern double xdot, ydot, zdot;  // satellite velocity, km/s
extern double q[3];              // position from sgp, then the range vector from earth, km
extern double obs[3];            // station position, km
extern double range;             // slant range, km
extern double rrate;             // range rate, km/s, positive while the distance grows
extern double el;                // elevation, degrees
extern double az;                // azimuth from north through east, degrees
extern double satlat;            // geocentric latitude of the subsatellite point, degrees
extern double satlon;            // longitude of the subsatellite point, degrees east

void constants_reset(void);   // back to the values at start, for tests
