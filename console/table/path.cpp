#include "console/table/path.h"

#include "observer/earth.h"
#include "observer/horizon.h"
#include "observer/passes.h"

constexpr time_t retry_s = 3600;   // a search that found no pass, again after this

static pass_plan path;
static int path_for = -1;        // the satellite the path is of, -1 none
static unsigned path_station;    // station_version() it was made for
static time_t path_made;         // the clock reading it was made at
static unsigned made_count;

static int path_good(int i, time_t now)
{
    if (i != path_for || station_version() != path_station || now < path_made)
        return 0;
    return path.known ? (double)now < path.set : now - path_made < retry_s;
}

// Rise and set of the pass under way at `b`, or of the next one; 0 when
// there is none within a day (or no position at `b`).
static int pass_times_of(int i, time_t b, time_t *rise, time_t *set)
{
    double a, e;
    if (!look_at(i, (double)b, &a, &e))
        return 0;
    if (horizon_clear(a, e))
        *rise = find_rise_before(i, b);
    else if (!find_event(i, b, 1, rise))
        return 0;
    const time_t from = *rise > b ? *rise : b;
    if (!find_event(i, from, 0, set))
        *set = from + search_hours * 3600;   // up all day: a day of it
    return 1;
}

int path_update(int i, time_t now)
{
    if (i < 0 || path_good(i, now))
        return 0;
    path_for = i;
    path_station = station_version();
    path_made = now;
    made_count++;
    path.samples = 0;
    time_t rise, set;
    path.known = pass_times_of(i, now, &rise, &set);
    if (!path.known)
        return 1;
    path.rise = (double)rise;
    path.set = (double)set;
    // Evenly from rise to set, both included; the path ends where the model
    // stops giving a position.
    for (int s = 0; s < pass_samples; s++) {
        double t = path.rise + (path.set - path.rise) * s / (pass_samples - 1);
        if (!look_at(i, t, &path.az[path.samples], &path.el[path.samples]))
            break;
        path.samples++;
    }
    return 1;
}

const pass_plan *path_of(int i, time_t now)
{
    if (i < 0 || i != path_for || (path.known && !((double)now < path.set)))
        return nullptr;
    return &path;
}

unsigned path_version(void)
{
    return made_count;
}

void path_forget(void)
{
    path_for = -1;
    path.known = 0;
    path.samples = 0;
}

void path_reset(void)
{
    path = {};
    path_for = -1;
    path_station = 0;
    path_made = 0;
    made_count = 0;
}
