// The rotator's plan of a whole pass, chosen before the pass starts: a pure
// function of the rotator's limits, the pass's sampled path and where the
// antenna stands, so that tables of limits by passes can test it.  Angles
// in degrees, azimuth from north through east.
#pragma once

#include "control/control.h"    // pass_plan, pass_samples
#include "control/pointing.h"   // rotator_limits

// How each sample of the pass is pointed: the rotator's own azimuth (within
// its limits, past 360 or below 0 on an overlap rotator) and whether the
// direction is pointed over the top (az + 180, 180 - el).
struct rotator_plan {
    int samples;    // 0: no plan (no pass, or none sampled)
    int az_only;    // the rotator turns in azimuth only: every elevation sent is 0
    int unwinds;    // the sample at which the antenna must turn round, -1 when it never does
    double unwind_at;   // then its moment, seconds since 1970, UTC
    double az[pass_samples];
    signed char over_top[pass_samples];
};

// The plan of `pass` for a rotator of `limits` whose antenna stands at
// azimuth `antenna` (its own reading).  Of the ways that need no turning
// round between rise and set (each azimuth branch within the limits and,
// when max_el is 180 or more, the pass flown over the top, whole or from near its
// highest point on), the one whose largest move between samples is the
// smallest, then whose rise is nearest the antenna; when none fits, the one
// that turns round once, at the pass's lowest elevation; when that does not
// fit either, each sample nearest the one before.
void plan_pass(const pass_plan &pass, const rotator_limits &limits, int az_only, double antenna,
               rotator_plan *plan);
// The sample of the plan that moment `t` falls on (seconds since 1970,
// UTC): the rise's before it, the last after the set.
int plan_sample(const pass_plan &pass, const rotator_plan &plan, double t);
// What to send for the direction az, el (az 0..360) at sample k: over the top
// when the plan says so, the azimuth on the plan's branch, no elevation
// below `floor` (degrees above the horizon) nor beyond the limits, and 0 on
// an azimuth-only rotator.  Without a plan, the azimuth nearest `near`.
void plan_point(const rotator_plan &plan, int k, const rotator_limits &limits, double floor, double az, double el,
                double near, double *send_az, double *send_el);
