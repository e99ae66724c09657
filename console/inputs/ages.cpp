#include "console/inputs/ages.h"

#include <cmath>
#include <cstdio>

#include "model/constants.h"
#include "model/keps.h"
#include "model/sgp4.h"
#include "console/inputs/catalogue.h"
#include "console/inputs/report.h"

constexpr double stale_days = 14;   // older sets drift by minutes and degrees
constexpr int old_listed = 3;       // more old sets than this get one line
constexpr int day_digits = 320;     // the whole days of any double, with sign

// The whole days of `days`, cut towards 0, as text: a double, so that no
// count of days overflows an integer.
static const char *whole_days(double days, char *text, int size)
{
    snprintf(text, size, "%.0f", std::trunc(days) + 0.0);   // + 0.0: never "-0"
    return text;
}

static double age_of(int k, double now)   // days
{
    return now - set_epoch(element_sets[k]);
}

// The sets older than stale_days at `now`: how many, with the oldest in
// `oldest` and its age in days in `oldest_age` (-1 and 0 when there is none).
static int old_sets(double now, int *oldest, double *oldest_age)
{
    int old = 0;
    *oldest = -1;
    *oldest_age = 0;
    for (int k = 0; k < birds; k++) {
        double age = age_of(k, now);
        if (age > stale_days) {
            old++;
            if (age > *oldest_age) {
                *oldest_age = age;
                *oldest = k;
            }
        }
    }
    return old;
}

void report_ages(double now)
{
    char days[day_digits];
    for (int k = 0; k < birds; k++)
        if (age_of(k, now) < -ahead_days)
            report_line("Element set for %s is %s days in the future", bird[k].name,
                        whole_days(-age_of(k, now), days, sizeof days));
    int oldest;
    double oldest_age;
    int old = old_sets(now, &oldest, &oldest_age);
    if (old > old_listed) {
        report_line("%d element sets are older than %g days; the oldest is %s at %s days", old, stale_days,
                    bird[oldest].name, whole_days(oldest_age, days, sizeof days));
        return;
    }
    for (int k = 0; k < birds; k++)
        if (age_of(k, now) > stale_days)
            report_line("Element set for %s is %s days old", bird[k].name,
                        whole_days(age_of(k, now), days, sizeof days));
}

int age_notice(double now, char *out, int size)
{
    char days[day_digits];
    int oldest, ahead = -1;
    double oldest_age, ahead_age = 0;
    int old = old_sets(now, &oldest, &oldest_age);
    for (int k = 0; k < birds; k++)
        if (age_of(k, now) < -ahead_days && -age_of(k, now) > ahead_age) {
            ahead_age = -age_of(k, now);
            ahead = k;
        }
    if (old > 1)
        snprintf(out, size, " %d element sets are older than %g days; the oldest is %s at %s days", old, stale_days,
                 bird[oldest].name, whole_days(oldest_age, days, sizeof days));
    else if (old == 1)
        snprintf(out, size, " Element set for %s is %s days old", bird[oldest].name,
                 whole_days(oldest_age, days, sizeof days));
    else if (ahead >= 0)
        snprintf(out, size, " Element set for %s is %s days in the future", bird[ahead].name,
                 whole_days(ahead_age, days, sizeof days));
    return old > 0 || ahead >= 0;
}

void report_model(void)
{
    if (orbit_model == model_sgp4) {
        report_line("Orbit model: SGP4 with its deep-space part");
        return;
    }
    report_line("Orbit model: SGP (Spacetrack Report No. 3)");
    int deep = 0;
    for (int k = 0; k < birds; k++)
        deep += twopi / element_sets[k].xno >= deep_period;
    if (deep > 0)
        report_line("%d deep-space %s (period %g min or more): --model sgp4 tracks them better", deep,
                    deep == 1 ? "set" : "sets", deep_period);
}
