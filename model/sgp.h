// SGP propagator (Spacetrack Report No. 3).
#pragma once

// tsince: minutes since the element set's epoch (negative: before it).
// Reads the element set of the orbital state in model units (radians,
// radians per minute and its derivatives).  When iflag is non-zero it first
// initialises from that set (writing qo) and clears iflag.  Leaves the
// position in x, y, z and q (km) and the velocity in xdot, ydot, zdot (km/s),
// and orbit_error: 0, or why they are not to be used (constants.h): a set
// the model cannot take (eccentricity not from 0 to below 1, mean motion not
// above 0), a mean motion that drag has brought to 0 or below, a perturbed
// eccentricity of 1 or more, numbers that are not finite, or a radius below
// the earth's (decayed).
void sgp(double tsince);

// Non-zero when the position and velocity of the orbital state are finite
// numbers, and small enough that what is computed from them is too
// (a product of the lengths below 1.3e154 km^2/s).
int state_finite(void);

void sgp_reset(void);   // back to the state at start, for tests
