// The element set of one satellite as one value, and the one step from an
// element set to a position: the only place that knows when the orbit model
// must initialise.
#pragma once

#include <cstdint>

struct sgp4_state;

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
// outside 0 to below 1, an epoch day outside 1 to 366.99999999), or nullptr
// when it does not.
const char *set_outside_model(const ElementSet &set);
// `set` converted from the units of the two-line format to model units, for
// the orbit model in use: SGP's stored short constants (de2ra, twopi) or
// SGP4's full precision.
ElementSet set_in_model_units(ElementSet set);
// The day count since 1950 Jan 0.0 UTC of the set's epoch (epoch_days, so
// ds50 holds it as well).
double set_epoch(const ElementSet &set);

// One propagation of `set` to `minutes` since its epoch with the model in
// use (propagate), leaving the position, velocity and orbit_error as it
// does.  The model initialises from the set, unless `kept` holds SGP4's
// initialisation of this very set, which it then takes up; under SGP4 the
// initialisation is kept in `kept` afterwards, whether the propagation gave
// a position or not (nullptr: none is taken up or kept).  The next
// propagation of any set initialises afresh (iflag is 1 after it).
void propagate_set(const ElementSet &set, double minutes, sgp4_state *kept);

// A run of propagations of one set, as a search makes them: run_begin takes
// the set (and SGP4's initialisation from `kept` when it was made for this
// set); every run_propagate after it uses the one initialisation, the first
// of the run making it when none was taken up, and keeping it in `kept`;
// run_end ends the run, so that the next propagation initialises afresh.
void run_begin(const ElementSet &set, sgp4_state *kept);
void run_propagate(double minutes);
void run_end(void);

void keps_reset(void);   // back to the state at start, for tests
