#include "model/thetag.h"

#include <cmath>

#include "model/constants.h"

double thetag(int jy, double d)
{
    // This routine's own full-precision two pi, not the shared short one.
    double full_twopi = 6.28318530717959;
    int n;
    double theta, thetagg;

    if (jy < 10)
        jy = jy + 80;
    n = (jy - 69) / 4;
    if (jy < 70)
        n = (jy - 72) / 4;
    ds50 = 7305.0 + 365.0 * (jy - 70) + n + d;
    theta = sidereal_1950 + sidereal_rate * ds50;
    thetagg = fmod(theta, full_twopi);
    return thetagg;
}

int year_start(int jy)
{
    return 7305 + 365 * (jy - 70) + (jy - 69) / 4;
}

// The two-line format's century rule: years 57 to 99 are the 1900s.
constexpr int first_1900s_year = 57;

double epoch_days(int epoch_year, double epoch_day)
{
    int jy = epoch_year < first_1900s_year ? epoch_year + 100 : epoch_year;
    thetag(jy, epoch_day);
    return ds50;
}

double days_of(time_t b)
{
    return (double)b / seconds_per_day + day_1970;
}

double days_at(timespec t)
{
    return days_of(t.tv_sec) + (double)t.tv_nsec / (seconds_per_day * 1e9);
}
