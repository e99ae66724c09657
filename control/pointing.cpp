/*
 * Turns a direction or a frequency into what a rotator or radio can be sent, and reads and writes
 * the numbers as text. The functions keep no state: the caller passes in the last azimuth or
 * frequency sent. Azimuths are first brought into one turn, then placed on a branch within the
 * limits. The test for a swing round repeats that placing along a pass, and the choice to flip
 * runs the test on the path as it is and again half a turn round.
 */
#include "control/pointing.h"

#include <cmath>
#include <cstdio>

#include "observer/doppler.h"

constexpr double full_turn = 360;
constexpr double half_turn = 180;
constexpr double same_way = 1;   // degrees: a move this near the short one is the short one

static double within_turn(double az)
{
    double a = fmod(az, full_turn);
    // fmod keeps the sign of its argument: -30 stays -30 and becomes 330 here.
    return a < 0 ? a + full_turn : a;
}

double azimuth_within(double az, const rotator_limits &limits, double last)
{
    double a = within_turn(az);
    const double candidates[] = {a, a - full_turn, a + full_turn};
    int best = -1;
    for (int k = 0; k < 3; k++) {
        double c = candidates[k];
        if (c < limits.min_az || c > limits.max_az)
            continue;
        // With limits 0..450 and `last` at 440, azimuth 80 gives 80 and 440 in reach, and 440 is
        // taken. The strict < keeps the earlier candidate on a tie.
        if (best < 0 || fabs(c - last) < fabs(candidates[best] - last))
            best = k;
    }
    if (best >= 0)
        return candidates[best];
    // Out of reach: the end stop the direction is nearer to, around the circle.
    double to_min = fabs(remainder(a - limits.min_az, full_turn));
    // remainder measures across north: with limits 0..270, azimuth 350 is 10 from the low stop and
    // 80 from the high one, so it goes to 0.
    double to_max = fabs(remainder(a - limits.max_az, full_turn));
    return to_min <= to_max ? limits.min_az : limits.max_az;
}

double elevation_within(double el, const rotator_limits &limits)
{
    if (el < limits.min_el)
        return limits.min_el;
    return el > limits.max_el ? limits.max_el : el;
}

void flip_point(double *az, double *el)
{
    *az = within_turn(*az + half_turn);
    *el = half_turn - *el;
}

// The short way from a to b, -180 to 180.
static double short_way(double a, double b)
{
    return remainder(b - a, full_turn);
}

int path_swings(const double az[], int n, const rotator_limits &limits, double last)
{
    double at = last;
    for (int k = 0; k < n; k++) {
        double next = azimuth_within(az[k], limits, at);
        // From 350 to 10 the short way is +20. Limits of 0..450 allow 370, a move of 20; limits of
        // 0..360 force -340, which counts as a swing. The first move, from `last`, is not judged.
        if (k > 0 && fabs((next - at) - short_way(az[k - 1], az[k])) > same_way)
            return 1;
        at = next;
    }
    return 0;
}

int pass_flips(const double az[], int n, const rotator_limits &limits, double last)
{
    constexpr int most = 512;   // samples a pass is judged on
    if (limits.max_el < half_turn || n < 2 || !path_swings(az, n, limits, last))
        return 0;
    double flipped[most];
    int m = n < most ? n : most;
    for (int k = 0; k < m; k++)
        flipped[k] = within_turn(az[k] + half_turn);
    return !path_swings(flipped, m, limits, last);
}

int waiting_point(const pass_plan &plan, double t, double *az)
{
    if (!plan.known || plan.samples < 1 || !(plan.rise > t))
        return 0;
    *az = plan.az[0];
    return 1;
}

int pointing_moved(double az, double el, double sent_az, double sent_el, double step)
{
    return fabs(az - sent_az) > step || fabs(el - sent_el) > step;
}

long long received_hz(double f, double rrate)
{
    return llround(downlink_received(f, rrate));
}

long long uplink_hz(double f, double rrate)
{
    return llround(uplink_to_send(f, rrate));
}

int frequency_moved(long long value, long long sent, int have_sent, long long step)
{
    return !have_sent || llabs(value - sent) >= step;
}

long long dial_offset(long long read_back, long long sent, long long step)
{
    long long d = read_back - sent;
    return llabs(d) > step ? d : 0;
}

double uplink_for(const transponder &t, double down)
{
    if (t.up_low <= 0)
        return 0;
    // Inverting, the top of the downlink belongs to the bottom of the uplink: `down` 5000 below
    // down_high gives up_low + 5000.
    return t.up_low + (t.inverting ? t.down_high - down : down - t.down_low);
}

double downlink_for(const transponder &t, double up)
{
    if (t.up_low <= 0)
        return 0;
    return t.inverting ? t.down_high - (up - t.up_low) : t.down_low + (up - t.up_low);
}

double within_band(double f, double low, double high)
{
    return f < low ? low : f > high ? high : f;
}

int fixed_text(char *out, size_t size, double value, int decimals)
{
    static const long long scale[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    if (decimals < 0)
        decimals = 0;
    if (decimals > 6)
        decimals = 6;
    // Rounding the scaled whole once lets a carry reach the integer part: 9.996 with 2 decimals
    // becomes 1000, written 10.00.
    long long whole = llround(fabs(value) * (double)scale[decimals]);
    // A value that rounds to zero loses its minus: -0.001 with 2 decimals is 0.00.
    const char *sign = value < 0 && whole != 0 ? "-" : "";
    if (decimals == 0)
        return snprintf(out, size, "%s%lld", sign, whole);
    return snprintf(out, size, "%s%lld.%0*lld", sign, whole / scale[decimals], decimals,
                    whole % scale[decimals]);
}

int number_of(const char *text, double *value)
{
    const char *s = text;
    double sign = 1, v = 0;
    if (*s == '-' || *s == '+')
        sign = *s++ == '-' ? -1 : 1;
    int digits = 0;
    for (; *s >= '0' && *s <= '9'; s++, digits++)
        v = v * 10 + (*s - '0');
    if (*s == '.') {
        double place = 0.1;
        for (s++; *s >= '0' && *s <= '9'; s++, digits++, place /= 10)
            v += (*s - '0') * place;
    }
    // Digits on both sides of the point count together, so "5." and ".5" pass while "." and "-" do
    // not.
    if (digits == 0)
        return 0;
    if (*s == 'e' || *s == 'E') {
        s++;
        int esign = 1, e = 0, edigits = 0;
        if (*s == '-' || *s == '+')
            esign = *s++ == '-' ? -1 : 1;
        for (; *s >= '0' && *s <= '9' && e < 400; s++, edigits++)
            e = e * 10 + (*s - '0');
        if (edigits == 0)
            return 0;
        v *= pow(10, esign * e);
    }
    // Anything left over, even a trailing blank, refuses the text, and `*value` stays untouched.
    if (*s != '\0')
        return 0;
    *value = sign * v;
    return 1;
}
