// The Doppler shift of a satellite's radio, both ways, from the range rate
// that range_rate leaves in rrate.  Pure functions: no shared state.
#pragma once

constexpr double light_speed = 299792.458;   // km/s, c

// Inputs: a frequency `f` (any unit: Hz, MHz) and the range rate `rrate`
// (km/s, positive while the distance grows).  Outputs, in the unit of `f`:
// the downlink `f` as received on the ground, f (1 - rrate / c); and what
// to send so that the satellite hears its uplink `f`, f / (1 - rrate / c).
double downlink_received(double f, double rrate);
double uplink_to_send(double f, double rrate);
// The same the other way, for a frequency read back from a radio's dial:
// the downlink at the satellite that is received as `f`, f / (1 - rrate /
// c); and the uplink the satellite hears when `f` is sent, f (1 - rrate / c).
double downlink_at_satellite(double f, double rrate);
double uplink_heard(double f, double rrate);
// The range rate `dt` seconds after a moment at which it was `rrate` and
// changed by `change` km/s per second: rrate + change dt.  The change itself
// varies slowly (for a low orbit by some mm/s per second squared at the
// closest approach), so that over a second this is within mm/s of the
// model's value: what makes a frequency the one of the moment it is sent.
double range_rate_after(double rrate, double change, double dt);
