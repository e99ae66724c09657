// The pointing and tuning choices of the station control: pure functions of
// their arguments, so that tables of cases can test them.  Angles in
// degrees, azimuth from north through east; frequencies in Hz.
#pragma once

#include <cstddef>

#include "control/control.h"   // pass_plan, transponder

// What a rotator can reach, as its daemon's \dump_state gives it.
struct rotator_limits {
    double min_az, max_az;   // an overlap rotator goes past 360 or below 0
    double min_el, max_el;   // max_el 180 or more: it can point over the top
};
constexpr rotator_limits plain_limits = {0, 360, 0, 90};   // until the daemon says

// Of az, az - 360 and az + 360 (az first taken into 0..360), the one within
// min_az..max_az nearest `last`, the antenna's last known azimuth; the first
// of them on a tie.  When none is within, the nearer end stop.
double azimuth_within(double az, const rotator_limits &limits, double last);
// An elevation below min_el as min_el, one above max_el as max_el.
double elevation_within(double el, const rotator_limits &limits);
// The same direction seen over the top: az + 180 (into 0..360), 180 - el.
void flip_point(double *az, double *el);
// Whether the antenna, following the samples az[0..n) (0..360) with
// azimuth_within from `last`, must swing round: a move between two samples
// that is not the short way from one to the other, as at an end stop.
int path_swings(const double az[], int n, const rotator_limits &limits, double last);
// Whether a pass is flipped as a whole: the rotator points over the top
// (max_el 180 or more), its path swings round and the flipped one does not.
int pass_flips(const double az[], int n, const rotator_limits &limits, double last);
// Where the antenna waits while the satellite is down, at `t` (seconds
// since 1970, UTC): 1 with the azimuth of the plan's rise when that rise is
// still ahead; 0 when the plan is of a pass that has begun (one that has
// just ended, its next not yet found) or there is none.
int waiting_point(const pass_plan &plan, double t, double *az);
// Whether a pointing is to be sent: it moved by more than `step` from the
// one sent last in azimuth or in elevation.
int pointing_moved(double az, double el, double sent_az, double sent_el, double step);

// The downlink `f` as received while the range changes by `rrate` km/s,
// downlink_received, in whole Hz.
long long received_hz(double f, double rrate);
// What to send so that the satellite hears its uplink `f`, uplink_to_send,
// in whole Hz.
long long uplink_hz(double f, double rrate);
// Whether a frequency is to be sent: none was yet, or it moved by `step` Hz
// or more from the one sent.
int frequency_moved(long long value, long long sent, int have_sent, long long step);
// The operator's own tuning: the frequency read back from the radio less
// the one sent last, when they differ by more than `step` Hz; else 0.
long long dial_offset(long long read_back, long long sent, long long step);

// Through a linear transponder, at the satellite (Hz): the uplink that comes
// down as the downlink `down`, inverting: up_low + (down_high - down), else
// up_low + (down - down_low); and the downlink that the uplink `up` comes
// down as, the same way back.  0 without an uplink.
double uplink_for(const transponder &t, double down);
double downlink_for(const transponder &t, double up);
// `f` held within low..high.
double within_band(double f, double low, double high);

// `value` with `decimals` (0 to 6) decimals and a '.', whatever the locale;
// returns the length written, as snprintf does.
int fixed_text(char *out, size_t size, double value, int decimals);
// A number as hamlib writes it (sign, digits, '.', digits, optional
// exponent), whatever the locale: 1 and the value when the whole of `text`
// is one, else 0.  The command line's numbers are read with it too, so that
// every option refuses the same forms (a blank, hexadecimal, inf, nan).
int number_of(const char *text, double *value);
