// The sun, from a low-precision formula, and the earth's shadow.
#pragma once

// Unit vector towards the sun in the model's inertial frame (the mean
// equator and equinox of the date), and its distance (km), at `days`: the
// day count since 1950 Jan 0.0 UTC.  The formula of the Astronomical
// Almanac's low-precision sun: about 0.01 degree from 1950 to 2050.
void sun_at(double days, double toward[3], double *distance);

// Whether a satellite at `r` (km, inertial frame) is sunlit with the sun
// at `toward` (unit vector) and `distance` (km): the sun is taken as a
// point, and the satellite is in shadow when the line from it to the sun
// passes through the earth, a sphere of the equatorial radius.
int sunlit(const double r[3], const double toward[3], double distance);
