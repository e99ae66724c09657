// The station's horizon mask: the lowest elevation seen at each azimuth,
// where trees, roofs and hills hide the sky below it.  Without a mask the
// horizon is the horizon plane, elevation 0.
#pragma once

constexpr int horizon_points_most = 720;   // points of a mask: one every half degree

// Takes `n` points (azimuth, degrees, any turn; elevation, degrees, 0 to
// 90) as the mask: joined by straight lines between them in order of
// azimuth, round through north; two points at one azimuth make a wall
// there, in the order given.  0 points: no mask.  Returns 0, when n is
// more than horizon_points_most or a value is out of range (the mask then
// unchanged), else 1.
int horizon_set(const double *azimuth, const double *elevation, int n);
// The points of the mask in use (0 without one).
int horizon_points(void);

// The one up test: whether a satellite at azimuth `az` and elevation `el`
// (degrees, azimuth any turn) is above the mask, or without one above the
// horizon plane (el > 0).
int horizon_clear(double az, double el);
// The mask's elevation at azimuth `az` (degrees, any turn); 0 without one.
double horizon_floor(double az);
// The mask's highest elevation, and its steepest slope (degrees of
// elevation a degree of azimuth; infinite at a wall); 0 without one.
double horizon_highest(void);
double horizon_steepest(void);
// Sets the mask aside (`off` non-zero: the horizon plane until it is
// taken up again), for a search from another station than the mask's.
void horizon_aside(int off);
// Goes up by one whenever the mask changes, for what is drawn from it.
unsigned horizon_version(void);

void horizon_reset(void);   // no mask, for tests
