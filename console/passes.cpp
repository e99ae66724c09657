#include "passes.h"

#include <cmath>

#include "../model/constants.h"
#include "../model/sgp.h"
#include "../model/sgp4.h"
#include "../model/thetag.h"
#include "../observer/earth.h"
#include "catalogue.h"
#include "cycle.h"
#include "screen.h"

// A pass shorter than the step could fall between two samples; a step of
// 30 s catches every pass of 30 s or more, and refining it takes 5 halvings.
constexpr int step_seconds = 30;
constexpr int retry_seconds = 3600;   // a search that found nothing, again after this

// The event of each satellite of the catalogue.
static signed char searched[max_birds];   // 0: to be searched
static signed char rising[max_birds];     // the event sought: a rise, else a set
static signed char found[max_birds];      // one came within 24 hours
static signed char up_now[max_birds];     // the table's last elevation was above 0
static time_t event_at[max_birds];        // seconds since 1970, UTC
static time_t searched_at[max_birds];
static double station_lat, station_lon, station_h;   // of the searches: deg, deg, km

// What one search holds fixed: the station (rad, rad, km), the epoch's day
// count and the year with its January 0.0.
static double s_lat, s_lon, s_h, s_epoch, s_jan0;
static int s_year;

// Elevation (degrees) of the satellite whose set stands in the orbital
// state, at `t`, computed as the table computes it.
static double elevation_at(time_t t)
{
    double obs_t[3], horizon[3][3], r[3], e, a, d;
    double day_count = days_of(t);
    propagate((day_count - s_epoch) * xmnpda);
    if (orbit_error)
        return -90;   // no position: taken as down
    double lonp = fmod(thetag(s_year, day_count - s_jan0) + s_lon, twopi);
    station_frame(s_lat, s_h, lonp, obs_t, horizon);
    for (int k = 0; k < 3; k++)
        r[k] = q[k] - obs_t[k];
    look_angles(r, horizon, &e, &a, &d);
    return e;
}

static int event_holds(time_t t, int rise)
{
    double e = elevation_at(t);
    return rise ? e > 0 : e <= 0;
}

int find_event(int i, time_t from, int rise, time_t *when)
{
    use_set(i);
    iflag = 1;   // one initialisation for the whole search

    double lat, lon, h;
    station_values(&lat, &lon, &h);
    s_lat = de2ra * lat;
    s_lon = de2ra * lon;
    s_h = h;
    s_epoch = epoch_days(kyear, kday);
    struct tm zulu = {};
    gmtime_r(&from, &zulu);
    // Days past the year's end count on from its January 0.0: thetag gives
    // the same day count for them.
    s_year = zulu.tm_year;
    s_jan0 = year_start(s_year);

    int result = 0;
    time_t last = from + search_hours * 3600;
    if (event_holds(from, rise)) {
        *when = from;
        result = 1;
    }
    for (time_t t = from + step_seconds; !result && t <= last + step_seconds - 1; t += step_seconds) {
        time_t hi = t < last ? t : last;
        if (!event_holds(hi, rise))
            continue;
        time_t lo = hi - step_seconds < from ? from : hi - step_seconds;
        while (hi - lo > 1) {
            time_t mid = lo + (hi - lo) / 2;
            if (event_holds(mid, rise))
                hi = mid;
            else
                lo = mid;
        }
        *when = hi;
        result = 1;
    }
    iflag = 1;   // the table's next computation initialises its own set
    return result;
}

void forget_events(void)
{
    for (auto &s : searched)
        s = 0;
}

void page_moved(int offset, int old_offset)
{
    for (int i = offset; i < offset + page_rows && i < birds; i++)
        if (i < old_offset || i >= old_offset + page_rows)
            searched[i] = 0;
}

void note_up(int i, int up)
{
    up_now[i] = (signed char)(up != 0);
}

// Whether the event of satellite i must be searched (again) at `now`.
static int due(int i, time_t now)
{
    if (!searched[i] || rising[i] == up_now[i])
        return 1;
    return found[i] ? now >= event_at[i] : now >= searched_at[i] + retry_seconds;
}

int search_one(int offset, int rows, time_t now)
{
    double lat, lon, h;
    station_values(&lat, &lon, &h);
    if (lat != station_lat || lon != station_lon || h != station_h) {
        forget_events();
        station_lat = lat;
        station_lon = lon;
        station_h = h;
    }
    for (int i = offset; i < offset + rows; i++) {
        if (!due(i, now))
            continue;
        rising[i] = (signed char)!up_now[i];
        found[i] = (signed char)find_event(i, now, rising[i], &event_at[i]);
        searched_at[i] = now;
        searched[i] = 1;
        return 1;
    }
    return 0;
}

int known_event(int i, time_t now, int *is_found, time_t *when)
{
    if (due(i, now))
        return 0;
    *is_found = found[i];
    *when = event_at[i];
    return 1;
}
