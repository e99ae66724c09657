#include "model/keps.h"

#include <cmath>
#include <initializer_list>

#include "model/constants.h"
#include "model/thetag.h"

ElementSet set_in_state(void)
{
    return {xmo, xnodeo, omegao, eo, xincl, xno, xndt2o, xndt6o, kyear, kday, bstar};
}

void set_into_state(const ElementSet &set)
{
    xmo = set.xmo;
    xnodeo = set.xnodeo;
    omegao = set.omegao;
    eo = set.eo;
    xincl = set.xincl;
    xno = set.xno;
    xndt2o = set.xndt2o;
    xndt6o = set.xndt6o;
    kyear = set.kyear;
    kday = set.kday;
    bstar = set.bstar;
}

int same_set(const ElementSet &a, const ElementSet &b)
{
    return a.xmo == b.xmo && a.xnodeo == b.xnodeo && a.omegao == b.omegao && a.eo == b.eo && a.xincl == b.xincl &&
           a.xno == b.xno && a.xndt2o == b.xndt2o && a.xndt6o == b.xndt6o && a.kyear == b.kyear &&
           a.kday == b.kday && a.bstar == b.bstar;
}

constexpr double first_day = 1.0, end_day = 367.0;   // epoch days of a year: from, up to
constexpr double most_inclined = 180, widest_angle = 360;   // degrees

const char *set_outside_model(const ElementSet &s)
{
    const double fields[] = {s.kday, s.xndt2o, s.xndt6o, s.bstar, s.xincl, s.xnodeo, s.eo, s.omegao, s.xmo, s.xno};
    for (double f : fields)
        if (!std::isfinite(f))
            return "a field is not a finite number";
    // An angle past a turn or two is no element that was ever published
    // (and 1e308 degrees is no angle to compute with); one from -360 to
    // 360, as written either way round, is.
    if (!(s.xincl >= 0 && s.xincl <= most_inclined))
        return "its inclination is not 0 to 180 degrees";
    for (double angle : {s.xnodeo, s.omegao, s.xmo})
        if (!(fabs(angle) <= widest_angle))
            return "an angle is outside -360 to 360 degrees";
    if (!(s.xno > 0))
        return "its mean motion is not above 0";
    if (!(s.eo < 1))
        return "its eccentricity is not below 1";
    if (s.eo < 0)
        return "its eccentricity is below 0";   // "-000001" in its seven columns
    // A day of the year is 1.0 (January 1 0h) up to the end of day 366.
    if (!(s.kday >= first_day && s.kday < end_day))
        return "its epoch day is outside 1 to 366.99999999";
    return nullptr;
}

ElementSet set_in_model_units(ElementSet s)
{
    const int full = orbit_model == model_sgp4;
    const double degree = full ? M_PI / 180 : de2ra;   // radians
    const double turn = full ? 2 * M_PI : twopi;
    s.xnodeo = degree * s.xnodeo;
    s.omegao = degree * s.omegao;
    s.xmo = degree * s.xmo;
    s.xincl = degree * s.xincl;
    double temp = turn / xmnpda / xmnpda;
    s.xno = temp * xmnpda * s.xno;         // rev/day to rad/min
    s.xndt2o = temp * s.xndt2o;            // rev/day^2 to rad/min^2
    s.xndt6o = temp / xmnpda * s.xndt6o;   // rev/day^3 to rad/min^3
    return s;
}

double set_epoch(const ElementSet &set)
{
    return epoch_days(set.kyear, set.kday);
}
