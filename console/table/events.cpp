#include "console/table/events.h"

#include <vector>

#include "model/constants.h"
#include "observer/earth.h"
#include "observer/passes.h"
#include "console/table/rows.h"

constexpr int retry_seconds = 3600;   // a search that found nothing, again after this

// The table's event of each satellite of the catalogue.
static std::vector<signed char> searched;   // 0: to be searched
static std::vector<signed char> rising;     // the event sought: a rise, else a set
static std::vector<signed char> found;      // one came within 24 hours
static std::vector<time_t> event_at;        // seconds since 1970, UTC
static std::vector<time_t> searched_at;
static unsigned station_of;   // station_version() of the searches

void forget_events(void)
{
    for (auto &s : searched)
        s = 0;
}

void page_moved(int offset, int old_offset, int rows)
{
    for (int i = offset; i < offset + rows && i < (int)searched.size(); i++)
        if (i < old_offset || i >= old_offset + rows)
            searched[i] = 0;
}

// Whether the event of satellite i must be searched (again) at `now`: a
// clock set back makes every event found since that moment stale, and
// perhaps one that came before it missed.
static int due(int i, time_t now)
{
    if (!searched[i] || rising[i] == was_up(i) || now < searched_at[i])
        return 1;
    return found[i] ? now >= event_at[i] : now >= searched_at[i] + retry_seconds;
}

int search_one(int offset, int rows, time_t now)
{
    if (station_version() != station_of) {
        forget_events();
        station_of = station_version();
    }
    for (int i = offset; i < offset + rows; i++) {
        if (!due(i, now))
            continue;
        rising[i] = (signed char)!was_up(i);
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

void events_fit(int room)
{
    searched.assign((size_t)room, 0);
    rising.assign((size_t)room, 0);
    found.assign((size_t)room, 0);
    event_at.assign((size_t)room, 0);
    searched_at.assign((size_t)room, 0);
}

void events_reset(void)
{
    searched = {};
    rising = {};
    found = {};
    event_at = {};
    searched_at = {};
    station_of = 0;
}
