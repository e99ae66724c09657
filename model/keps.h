// The element set of one satellite as one value: its checks, its units and
// its epoch.
#pragma once

#include <cstdint>

// The mean elements, the epoch and SGP4's drag term of one satellite, in
// the units of the two-line format as the readers leave them (degrees,
// revolutions per day and its derivatives) or, once set_in_model_units has
// converted them, in model units (radians, radians per minute and its
// derivatives).  Copied whole, never field by field.
struct ElementSet {
    double xmo;      // mean anomaly at epoch
    double xnodeo;   // right ascension of the ascending node at epoch
    double omegao;   // argument of perigee at epoch
    double eo;       // eccentricity, no unit
    double xincl;    // inclination
    double xno;      // mean motion at epoch
    double xndt2o;   // first time derivative of the mean motion / 2
    double xndt6o;   // second time derivative of the mean motion / 6
    int16_t kyear;   // epoch year, last two digits as written
    double kday;     // epoch day of the year with fraction, 1.0 = Jan 1 0h UTC
    double bstar;    // SGP4's drag term B*, 1/earth radii
};

// The element set of the orbital state, as convert() and omm_convert()
// leave it there.
ElementSet set_in_state(void);
// Copies `set` into the element set of the orbital state.
void set_into_state(const ElementSet &set);
// Whether two sets are the same, field for field.
int same_set(const ElementSet &a, const ElementSet &b);

// Why `set`, in the units of the two-line format, lies outside the model's
// domain (a field not finite, a mean motion not above 0, an eccentricity
// outside 0 to below 1, an inclination outside 0 to 180 degrees, another
// angle outside -360 to 360 degrees, an epoch day outside 1 to
// 366.99999999), or nullptr when it does not.  The same for every format:
// a two-line set's columns hold "-51.6" or "1e308" as well as a record's.
const char *set_outside_model(const ElementSet &set);
// `set` converted from the units of the two-line format to model units, for
// the orbit model in use: SGP's stored short constants (de2ra, twopi) or
// SGP4's full precision.
ElementSet set_in_model_units(ElementSet set);
// The day count since 1950 Jan 0.0 UTC of the set's epoch (epoch_days, so
// ds50 holds it as well).
double set_epoch(const ElementSet &set);
