#include "observer/look.h"

#include "model/constants.h"
#include "model/sgp4.h"
#include "model/step.h"
#include "model/thetag.h"
#include "observer/earth.h"

// The year changes once a year: gmtime only when the second changes.
static time_t year_of_second = -1;
static int16_t year_then;

static int16_t year_at(time_t b)
{
    if (b != year_of_second) {
        struct tm zulu = {};
        gmtime_r(&b, &zulu);
        year_then = (int16_t)zulu.tm_year;
        year_of_second = b;
    }
    return year_then;
}

int observe(const ElementSet &set, timespec t, FILE *qth, sgp4_state *kept)
{
    day = days_at(t);
    propagate_set(set, (day - set_epoch(set)) * xmnpda, kept);   // minutes since epoch
    if (orbit_error)
        return 0;
    // Day of the year: less the day count of January 0.0 of this year.
    year = year_at(t.tv_sec);
    day = day - year_start(year);
    earth(year, day, qth);
    range_rate();
    while (az < 0)
        az = 360 + az;
    return 1;
}

void look_reset(void)
{
    year_of_second = -1;
    year_then = 0;
}
