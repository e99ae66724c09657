// SGP4 with its deep-space part (SDP4), as in "Revisiting Spacetrack Report
// #3" (Vallado, Crawford, Hujsak and Kelso, AIAA 2006-6753), in its improved
// mode, with the WGS-72 constants.
#pragma once

#include <cstdint>

#include "model/keps.h"

// tsince: minutes since the element set's epoch (negative: before it).
// Reads the element set of the orbital state in model units at full
// precision (xmo, xnodeo, omegao, xincl in radians, eo, xno in radians per
// minute), bstar (1/earth radii) and the epoch from kyear and kday.  While
// iflag is non-zero it first initialises from that set, then clears iflag;
// later calls reuse the initialisation.  Leaves the position in x, y, z and
// q (km) and the velocity in xdot, ydot, zdot (km/s), in the true-equator,
// mean-equinox frame of the set, and orbit_error: 0, or why the position is
// not to be used (the codes of constants.h).  A moment more than a century
// from the epoch of a deep-space set is not propagated (error_far).
void sgp4(double tsince);
// The orbital period from which SGP4 takes its deep-space part, minutes.
constexpr double deep_period = 225.0;

// What one initialisation leaves, with the state of the deep-space
// integrator, kept so that a set propagated now and again need not be
// initialised every time.
constexpr int sgp4_doubles = 88;
struct sgp4_state {
    double d[sgp4_doubles];
    int isimp, irez;
    char method;
    int16_t epoch_error;   // a set that fails at its epoch fails at every time
    ElementSet set;        // the element set it was made for
};
// Keeps the state of the set last propagated, whether that propagation gave
// a position or not: the initialisation is the set's either way.
void sgp4_keep(sgp4_state *kept);
// Takes up a kept state when it was made for the element set now in the
// orbital state: the next sgp4 then propagates without initialising (iflag
// is cleared) and the result is 1.  Otherwise 0, and nothing changes.
int sgp4_resume(const sgp4_state *kept);

// The orbit model in use (orbit_model): sgp or sgp4 at `tsince`; orbit_error
// tells whether the position may be used.
void propagate(double tsince);

void sgp4_reset(void);   // back to the state at start, for tests
