#include "console/table/follow.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

#include "control/control.h"
#include "model/constants.h"
#include "model/sgp4.h"
#include "model/thetag.h"
#include "observer/clock.h"
#include "observer/earth.h"
#include "observer/horizon.h"
#include "observer/look.h"
#include "observer/passes.h"
#include "console/inputs/catalogue.h"
#include "console/inputs/transponders.h"
#include "console/table/due.h"
#include "console/table/path.h"

constexpr int given_size = 256;   // the --follow list as given
constexpr time_t retry_s = 3600;          // a search that found nothing, again after this
constexpr long search_budget_ns = 2000000;   // searches of a frame stop after this
constexpr double mhz = 1e6;               // Hz
constexpr double rate_span_s = 0.1;       // the range rate's change taken over this

static char given[given_size];
static char unknown[given_size];   // the first name of the list the catalogue lacks
static int given_list[follow_most];   // catalogue indices, in the list's order
static int given_count;
static std::vector<int> rank;        // place in the list, -1 not in it

// Of every satellite of the catalogue (of the list's, with a list), when
// the passes are followed.
static std::vector<signed char> up_seen;      // -1 not yet looked at, 0 down, 1 up
static std::vector<signed char> rose_known;   // up: the rise of its pass is known
static std::vector<time_t> rose_at;
static std::vector<signed char> rise_known;   // down: 0 to search, 1 found, 2 none within 24 h
static std::vector<signed char> set_known;    // up: 0 to search, 1 sets within 24 h, 2 stays up
static std::vector<time_t> next_rise;
// Each satellite watched, due when it may be up or down otherwise: at its
// next rise or set as the search found them, an hour on when it found none,
// at once when it is not yet looked at.  Only those whose moment has come
// are looked at, so that the cost of a second does not grow with the list.
static due_list watch;
static time_t last_scan;
static int scanned;                          // the catalogue the tables are for has been looked at
static int changed;                          // the choice's view changed since it was last made

static unsigned station_of;   // station_version() of the tables
static int current = -1;       // followed
static char followed_name[name_length + 1];   // as the catalogue pads it
static unsigned handed;         // path_version() of the pass the control was given

int take_follow(const char *names)
{
    if (!names[0] || strlen(names) >= sizeof given)
        return 0;
    // Names of the list, none empty, at most follow_most of them.
    int count = 1;
    for (const char *c = names; *c; c++)
        count += *c == ',';
    if (count > follow_most || names[0] == ',' || names[strlen(names) - 1] == ',' || strstr(names, ",,"))
        return 0;
    snprintf(given, sizeof given, "%s", names);
    return 1;
}

const char *follow_given(void)
{
    return unknown[0] ? unknown : given;
}

// A catalogue name without the blanks that pad it, and without regard to
// case; `name` is `n` characters long.
static int same_name(const char *padded, const char *name, size_t n)
{
    if (n > (size_t)name_length)
        n = name_length;   // the catalogue keeps the first 11 characters
    if (strncasecmp(padded, name, n) != 0)
        return 0;
    for (size_t k = n; padded[k]; k++)
        if (padded[k] != ' ')
            return 0;
    return 1;
}

int follow_known(void)
{
    given_count = 0;
    unknown[0] = '\0';
    for (auto &r : rank)
        r = -1;
    if (!given[0])
        return 1;
    for (const char *name = given; *name;) {
        size_t n = strcspn(name, ",");
        int found = -1;
        for (int i = 0; i < birds && found < 0; i++)
            if (same_name(bird[i].name, name, n))
                found = i;
        if (found < 0) {
            snprintf(unknown, sizeof unknown, "%.*s", (int)n, name);
            given_count = 0;
            return 0;
        }
        if (found < (int)rank.size() && rank[found] < 0)   // sized once the catalogue is (follow_fit)
            rank[found] = given_count;
        given_list[given_count++] = found;
        name += n + (name[n] == ',');
    }
    return 1;
}

// Satellite i at `t` (seconds since 1970, UTC, with fraction), computed as
// the table computes it: 1 with its azimuth (0..360), elevation (degrees)
// and range rate (km/s), 0 when the model gives no position.  Leaves the
// shared values of a row changed: run between frames only.  (The event
// search's look_at gives no range rate.)
static int look_now(int i, double t, double *a, double *e, double *rate)
{
    time_t whole = (time_t)floor(t);
    if (!observe(element_sets[i], timespec{whole, (long)((t - (double)whole) * 1e9)}, nullptr, nullptr))
        return 0;
    *a = az;
    *e = el;
    *rate = rrate;
    return 1;
}

// Every satellite watched is looked at afresh, from `b` on.
static void watch_all(time_t b)
{
    due_clear(watch);
    for (int i = 0; i < birds; i++) {
        up_seen[i] = -1;
        rise_known[i] = set_known[i] = rose_known[i] = 0;
        if (given_count == 0 || rank[i] >= 0)
            due_set(watch, i, b);
    }
    scanned = 1;
    changed = 1;
}

// Satellite i at `b`, its moment come: up or down, and a rise seen now is
// this pass's; then the searches its state wants (the rise of a pass under
// way not seen rising; the set of one up, the rise of one down), and its
// next moment.
static void look_again(int i, time_t b)
{
    double a, e;
    const int up = look_at(i, (double)b, &a, &e) && horizon_clear(a, e);
    if (up && up_seen[i] == 0) {
        rose_at[i] = rise_known[i] == 1 && next_rise[i] <= b ? next_rise[i] : b;
        rose_known[i] = 1;
    } else if (up && up_seen[i] < 0) {
        rose_known[i] = 0;
    }
    up_seen[i] = (signed char)up;
    time_t next;
    if (up) {
        if (!rose_known[i]) {
            rose_at[i] = find_rise_before(i, b);
            rose_known[i] = 1;
        }
        time_t set;
        set_known[i] = find_event(i, b, 0, &set) ? 1 : 2;
        rise_known[i] = 0;
        next = set_known[i] == 1 ? set : b + retry_s;
    } else {
        rise_known[i] = find_event(i, b, 1, &next_rise[i]) ? 1 : 2;
        set_known[i] = 0;
        next = rise_known[i] == 1 ? next_rise[i] : b + retry_s;
    }
    // Never again within this second: a search that puts the event at `b`
    // itself is looked at again in the next one.
    due_set(watch, i, next > b ? next : b + 1);
    changed = 1;
}

// The satellites whose moment has come, within the budget (the first at
// least); 1 when some are left for the next frame.  A clock set back makes
// every moment stale.
static int scan(time_t b)
{
    if (!scanned || b < last_scan)
        watch_all(b);
    last_scan = b;
    const long start = monotonic_ns();
    int i;
    while ((i = due_first(watch)) >= 0 && due_first_at(watch) <= b) {
        look_again(i, b);
        if (monotonic_ns() - start >= search_budget_ns)
            break;
    }
    i = due_first(watch);
    return i >= 0 && due_first_at(watch) <= b;
}

// Whether satellite i may be chosen: one of the list, or, without a list,
// any that does not stay up all day.
static int candidate(const follow_view &v, int i)
{
    if (v.rank)
        return v.rank[i] >= 0;
    return !(v.stays_up && v.stays_up[i] == 2);
}

// Of two satellites on a tie, the one earlier in the list (then in the
// catalogue).
static int before_in_list(const follow_view &v, int i, int j)
{
    return v.rank ? v.rank[i] < v.rank[j] : i < j;
}

int choose_followed(const follow_view &v, int keep)
{
    if (keep >= 0 && keep < v.count && v.up[keep] == 1 && candidate(v, keep))
        return keep;
    int best = -1;
    for (int i = 0; i < v.count; i++) {
        if (v.up[i] != 1 || !candidate(v, i))
            continue;
        // With a list, its first up; without, the one that rose first.
        if (best < 0 || (v.rank ? v.rank[i] < v.rank[best] : v.rose_at[i] < v.rose_at[best]))
            best = i;
    }
    if (best >= 0)
        return best;
    for (int i = 0; i < v.count; i++)
        if (v.rise_known[i] == 1 && candidate(v, i) &&
            (best < 0 || v.next_rise[i] < v.next_rise[best] ||
             (v.next_rise[i] == v.next_rise[best] && before_in_list(v, i, best))))
            best = i;
    return best;
}

// Satellite i to the control: its frequencies and its transponders.
static void hand_over(int i)
{
    control_follow(i, bird[i].name, freq[i] * mhz, uplink[i] * mhz);
    transponder list[transponders_per_satellite];
    int e = catalogue_entry(i);
    int n = transponders_of(bird[i].name, e >= 0 ? list_bird[e].id : 0, list, transponders_per_satellite);
    control_transponders(list, n);
}

void follow_forget(void)
{
    follow_known();
    scanned = 0;
    path_forget();
    // The satellite followed may stand at another index now: found by its
    // name, it goes on being followed.
    int was = current;
    current = -1;
    for (int i = 0; was >= 0 && i < birds; i++)
        if (strcmp(bird[i].name, followed_name) == 0)
            current = i;
    if (current >= 0)
        hand_over(current);
}

void follow_step(timespec now)
{
    time_t b = now.tv_sec;
    // Without a rotator or a radio, a list still chooses the pass the sky
    // plot and the map draw.
    if ((!control_used() && !given[0]) || birds == 0) {
        control_step();
        return;
    }
    // Another station: other rises, other passes.
    if (station_version() != station_of) {
        station_of = station_version();
        scanned = 0;
    }
    // One name: that satellite, up or down; -1 also when the name went
    // with new element files.
    int chosen = -1;
    if (given_count == 1) {
        chosen = given_list[0];
    } else if (!given[0] || given_count > 1) {
        const int left = scan(b);
        const follow_view view = {birds,
                                  up_seen.data(),
                                  rose_at.data(),
                                  rise_known.data(),
                                  next_rise.data(),
                                  given_count > 0 ? rank.data() : nullptr,
                                  set_known.data()};
        // The choice waits for the searches, and is made again only when
        // what it looks at changed.
        chosen = current;
        if (!left && changed) {
            chosen = choose_followed(view, current);
            changed = 0;
        }
        // Of a list none of whose satellites rises within the day: its first.
        if (!left && chosen < 0 && given_count > 0)
            chosen = given_list[0];
    }
    if (chosen != current) {
        current = chosen;
        if (current >= 0) {
            snprintf(followed_name, sizeof followed_name, "%s", bird[current].name);
            hand_over(current);
        } else {
            control_follow(-1, "", 0, 0);
        }
    }
    if (current >= 0) {
        // The pass as the sky plot draws it: searched once for both.
        path_update(current, b);
        const pass_plan *pass = path_of(current, b);
        if (pass && path_version() != handed) {
            handed = path_version();
            control_pass(pass);
        }
        // With its fraction, so that the Doppler shift is that of this
        // moment; and how fast the range rate changes, so that the radio
        // carries it on to the moment it sends.
        double t = (double)b + (double)now.tv_nsec / 1e9;
        double a, e, rate, a2, e2, rate2;
        // The rotator's pointing, ahead by its lead.
        double lead_a, lead_e, lead_rate;
        if (look_now(current, t + control_lead(), &lead_a, &lead_e, &lead_rate))
            control_ahead(lead_a, lead_e);
        if (look_now(current, t + rate_span_s, &a2, &e2, &rate2) && look_now(current, t, &a, &e, &rate))
            control_where({t, horizon_clear(a, e), a, e, rate, (rate2 - rate) / rate_span_s});
        else
            control_no_position();
    }
    control_step();
}

void follow_fit(int room)
{
    const size_t n = (size_t)room;
    rank.assign(n, -1);
    up_seen.assign(n, 0);
    rose_known.assign(n, 0);
    rose_at.assign(n, 0);
    rise_known.assign(n, 0);
    set_known.assign(n, 0);
    next_rise.assign(n, 0);
    due_size(watch, room);
    scanned = 0;
    follow_known();
}

void follow_reset(void)
{
    memset(given, 0, sizeof given);
    memset(unknown, 0, sizeof unknown);
    given_count = 0;
    rank = {};
    up_seen = {};
    rose_known = {};
    rose_at = {};
    rise_known = {};
    set_known = {};
    next_rise = {};
    watch = {};
    last_scan = 0;
    scanned = 0;
    changed = 0;
    station_of = 0;
    current = -1;
    memset(followed_name, 0, sizeof followed_name);
    handed = 0;
}
