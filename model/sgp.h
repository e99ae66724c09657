// SGP propagator (Spacetrack Report No. 3).
#pragma once

// tsince: minutes since the element set's epoch (negative: before it).
// Reads the element set of the orbital state in model units (radians,
// radians per minute and its derivatives).  When iflag is non-zero it first
// initialises from that set (writing qo) and clears iflag.  Leaves the
// position in x, y, z and q (km) and the velocity in xdot, ydot, zdot (km/s).
void sgp(double tsince);
