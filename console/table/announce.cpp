#include "console/table/announce.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "model/constants.h"
#include "observer/clock.h"
#include "observer/earth.h"
#include "observer/passes.h"
#include "control/hooks.h"
#include "control/pointing.h"   // number_of: the options' one number reader
#include "control/udp.h"
#include "console/inputs/catalogue.h"
#include "console/inputs/notice.h"
#include "console/inputs/records.h"
#include "console/table/due.h"

constexpr long search_budget_ns = 2000000;   // searches of a frame stop after this
constexpr time_t window_s = (time_t)search_hours * 3600;   // one search's reach
constexpr int json_size = 512;

static const char *const event_names[event_kinds] = {"PREAOS", "AOS", "MAXEL", "LOS"};

static int warn_minutes = default_warn_minutes;

// Each satellite's plan: the next pass, or the moment to search from.
enum plan_state { plan_search, plan_pass };
struct plan {
    signed char state;
    signed char next_kind;   // plan_pass: the next event to announce; event_kinds: none left
    signed char truncated;   // the pass runs past the search's reach: no MAXEL or LOS of it
    time_t search_from;      // plan_search: the search starts here, not before the clock reaches it
    time_t fresh;            // events at or before this moment are past: not announced
    time_t reach;            // the end of the search that found the pass
    time_t event_at[event_kinds];
    pass_times pass;
};
static std::vector<plan> plans;
// The satellites to search, by the moment their search starts, and those
// with a pass, by the moment of their next event: each satellite in one of
// them, so that a step looks only at those whose moment has come.
static due_list searches, events;

static int stale = 1;          // every plan to be made again from the clock
static unsigned station_of;    // station_version() of the plans
static time_t last_reading;    // the clock at the last step: a clock set back makes every plan stale
static long dropped, failed;   // events the program could not run: four were running, or it did not start

int take_warn(const char *value)
{
    double n;
    if (!number_of(value, &n) || n < 1 || n > most_warn_minutes || n != floor(n))
        return 0;
    warn_minutes = (int)n;
    return 1;
}

int announce_used(void)
{
    return hooks_used() || udp_used();
}

void announce_forget(void)
{
    stale = 1;
}

// The satellite's next event that is not past, from `kind` on.
static int next_fresh(const plan &p, int kind)
{
    while (kind < event_kinds && (p.event_at[kind] <= p.fresh || (p.truncated && kind >= event_maxel)))
        kind++;
    return kind;
}

// Satellite i to be searched from p.search_from on.
static void to_search(int i)
{
    plans[i].state = plan_search;
    due_drop(events, i);
    due_set(searches, i, plans[i].search_from);
}

// Satellite i with a pass, due at its next event.
static void to_announce(int i)
{
    plans[i].state = plan_pass;
    due_drop(searches, i);
    due_set(events, i, plans[i].event_at[plans[i].next_kind]);
}

// After the last event of a pass (or of none): the next search starts where
// this one's pass ends, or where its reach ends.
static void search_after(int i)
{
    plan &p = plans[i];
    p.search_from = p.truncated ? p.reach : p.pass.set;
    p.fresh = p.search_from;
    to_search(i);
}

static void search(int i)
{
    plan &pl = plans[i];
    time_t from = pl.search_from;
    pass_times p;
    if (!find_pass(i, from, from + window_s, &p)) {
        // None within reach: again from near its end, in time for a
        // warning of a pass that rises just past it.
        const time_t again = from + window_s - (time_t)warn_minutes * 60 - 60;
        pl.search_from = again > from + window_s / 2 ? again : from + window_s / 2;
        pl.fresh = pl.search_from;
        to_search(i);
        return;
    }
    time_t until = from + window_s;
    // A pass cut by the search's reach: searched again from its rise, for
    // its whole length.
    if (p.set >= until && p.rise > from) {
        from = p.rise - 1;
        until = from + window_s;
        find_pass(i, from, until, &p);
    }
    pl.pass = p;
    pl.reach = until;
    pl.truncated = (signed char)(p.set >= until);
    pl.event_at[event_preaos] = p.rise - (time_t)warn_minutes * 60;
    pl.event_at[event_aos] = p.rise;
    pl.event_at[event_maxel] = p.high;
    pl.event_at[event_los] = p.set;
    // A pass under way at the search's start rose at that start: no
    // PREAOS and no AOS.
    if (p.rise <= pl.search_from)
        pl.event_at[event_preaos] = pl.event_at[event_aos] = pl.fresh;
    pl.next_kind = (signed char)next_fresh(pl, 0);
    if (pl.next_kind == event_kinds)
        search_after(i);
    else
        to_announce(i);
}

// A frequency in MHz as sat-id.dat gives one: without the zeros after the
// last digit that counts; "" when there is none.
static const char *mhz_text(double mhz, char *text, int size)
{
    text[0] = '\0';
    if (mhz <= 0)
        return text;
    snprintf(text, (size_t)size, "%.6f", mhz);
    char *end = text + strlen(text);
    while (end[-1] == '0')
        *--end = '\0';
    if (end[-1] == '.')
        end[-1] = '\0';
    return text;
}

int event_environment(const event_facts &e, char *text, const char **vars)
{
    char name[name_length + 1], when[utc_text_size], frequency[32];
    plain_name(bird[e.satellite].name, name, sizeof name);
    mhz_text(freq[e.satellite], frequency, sizeof frequency);
    const char *const values[event_vars] = {
        event_names[e.kind], name, nullptr, utc_text(e.at, when), nullptr, nullptr, nullptr, frequency, "1"};
    static const char *const names[event_vars] = {
        "BIRDWATCH_EVENT", "BIRDWATCH_SATELLITE", "BIRDWATCH_NUMBER", "BIRDWATCH_TIME", "BIRDWATCH_AZIMUTH",
        "BIRDWATCH_ELEVATION", "BIRDWATCH_MAX_ELEVATION", "BIRDWATCH_FREQUENCY", "BIRDWATCH_SIMULATED"};
    const int count = clock_simulated() ? event_vars : event_vars - 1;
    int used = 0;
    for (int k = 0; k < count; k++) {
        char *at = text + used;
        const int room = event_text_room - used;
        int n;
        switch (k) {
        case 2: n = snprintf(at, (size_t)room, "%s=%d", names[k], (int)list_bird[catalogue_entry(e.satellite)].id); break;
        case 4: n = snprintf(at, (size_t)room, "%s=%.1f", names[k], e.az); break;
        case 5: n = snprintf(at, (size_t)room, "%s=%.1f", names[k], e.el); break;
        case 6: n = snprintf(at, (size_t)room, "%s=%.1f", names[k], e.max_el); break;
        default: n = snprintf(at, (size_t)room, "%s=%s", names[k], values[k]); break;
        }
        vars[k] = at;
        used += n < room ? n + 1 : room;
    }
    return count;
}

int event_json(const event_facts &e, char *line, int size)
{
    char name[name_length + 1], quoted[6 * name_length + 3], when[utc_text_size], frequency[32];
    json_string(plain_name(bird[e.satellite].name, name, sizeof name), quoted, sizeof quoted);
    if (!mhz_text(freq[e.satellite], frequency, sizeof frequency)[0])
        snprintf(frequency, sizeof frequency, "null");
    const int n = snprintf(line, (size_t)size,
                           "{\"event\":\"%s\",\"satellite\":%s,\"number\":%d,\"time\":\"%s\",\"azimuth\":%.1f,"
                           "\"elevation\":%.1f,\"max_elevation\":%.1f,\"frequency\":%s,\"simulated\":%s}\n",
                           event_names[e.kind], quoted, (int)list_bird[catalogue_entry(e.satellite)].id, utc_text(e.at, when),
                           e.az, e.el, e.max_el, frequency, clock_simulated() ? "true" : "false");
    return n < size ? n : size - 1;
}

// Row 3 while events were lost to the program: how many, and why.
static void show_losses(void)
{
    char line[notice_size] = "";
    if (dropped || failed)
        snprintf(line, sizeof line, "--on-event: %ld event%s dropped (%d programs at once), %ld not started",
                 dropped, dropped == 1 ? "" : "s", hooks_at_once, failed);
    notice_set(notice_events, line);
}

static void announce(int i, int kind)
{
    event_facts e = {kind, i, plans[i].event_at[kind], 0, 0, plans[i].pass.high_el};
    // Where the satellite stands at the event's moment.
    if (!look_at(i, (double)e.at, &e.az, &e.el))
        e.az = e.el = 0;
    // As the texts show them, in tenths, without a "-0.0" of a set.
    e.el = round(e.el * 10) / 10 + 0.0;
    if (udp_used()) {
        char line[json_size];
        udp_send(line, event_json(e, line, sizeof line));
    }
    if (hooks_used()) {
        char text[event_text_room];
        const char *vars[event_vars];
        const int count = event_environment(e, text, vars);
        const int started = hook_run(vars, count);
        dropped += started == 0;
        failed += started < 0;
        if (started <= 0)
            show_losses();
    }
}

void announce_step(timespec now)
{
    hooks_tick(monotonic_ms());
    if (!announce_used() || birds == 0)
        return;
    const time_t t = now.tv_sec;
    if (stale || station_version() != station_of || t < last_reading) {
        due_clear(searches);
        due_clear(events);
        for (int i = 0; i < birds; i++) {
            plans[i].search_from = plans[i].fresh = t;
            to_search(i);
        }
        stale = 0;
        station_of = station_version();
    }
    last_reading = t;
    // The searches that are due, the first at least, then while the budget
    // lasts.
    const long start = monotonic_ns();
    for (int i; (i = due_first(searches)) >= 0 && due_first_at(searches) <= t;) {
        search(i);
        if (monotonic_ns() - start >= search_budget_ns)
            break;
    }
    // An event is announced once no satellite still to be searched could
    // have one before it (its events all come after its search's start).
    for (;;) {
        const time_t cutoff = due_first(searches) >= 0 && due_first_at(searches) < t ? due_first_at(searches) : t;
        const int first = due_first(events);
        if (first < 0 || due_first_at(events) > cutoff)
            break;
        plan &p = plans[first];
        announce(first, p.next_kind);
        p.next_kind = (signed char)next_fresh(p, p.next_kind + 1);
        if (p.next_kind == event_kinds)
            search_after(first);
        else
            to_announce(first);
    }
}

void announce_fit(int room)
{
    plans.assign((size_t)room, plan{plan_search, 0, 0, 0, 0, 0, {}, {}});
    due_size(searches, room);
    due_size(events, room);
    stale = 1;
}

void announce_reset(void)
{
    warn_minutes = default_warn_minutes;
    plans = {};
    searches = {};
    events = {};
    stale = 1;
    station_of = 0;
    last_reading = 0;
    dropped = failed = 0;
}
