#include "console/table/follow.h"

#include <cmath>
#include <cstdio>
#include <cstring>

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
#include "console/table/path.h"

constexpr int given_size = 64;
constexpr time_t retry_s = 3600;          // a search that found nothing, again after this
constexpr long search_budget_ns = 2000000;   // searches of a frame stop after this
constexpr double mhz = 1e6;               // Hz
constexpr double rate_span_s = 0.1;       // the range rate's change taken over this

static char given[given_size];
static int given_index = -1;

// Of every satellite of the catalogue, when the passes are followed.
static signed char up_seen[max_birds];      // -1 not yet looked at, 0 down, 1 up
static signed char rose_known[max_birds];   // up: the rise of its pass is known
static time_t rose_at[max_birds];
static signed char rise_known[max_birds];   // down: 0 to search, 1 found, 2 none within 24 h
static time_t next_rise[max_birds];
static time_t searched_at[max_birds];
static time_t last_scan;
static int scanned;                          // the catalogue the tables are for has been looked at

static unsigned station_of;   // station_version() of the tables
static int current = -1;       // followed
static char followed_name[name_length + 1];   // as the catalogue pads it
static unsigned handed;         // path_version() of the pass the control was given

int take_follow(const char *name)
{
    if (!name[0] || strlen(name) >= sizeof given)
        return 0;
    snprintf(given, sizeof given, "%s", name);
    return 1;
}

const char *follow_given(void)
{
    return given;
}

// A catalogue name without the blanks that pad it.
static int same_name(const char *padded, const char *name)
{
    size_t n = strlen(name);
    if (n > (size_t)name_length)
        n = name_length;   // the catalogue keeps the first 11 characters
    if (strncmp(padded, name, n) != 0)
        return 0;
    for (size_t k = n; padded[k]; k++)
        if (padded[k] != ' ')
            return 0;
    return 1;
}

int follow_known(void)
{
    given_index = -1;
    if (!given[0])
        return 1;
    for (int i = 0; i < birds; i++)
        if (same_name(bird[i].name, given)) {
            given_index = i;
            return 1;
        }
    return 0;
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

// Once a second: which satellites are up; a rise seen now is this pass's.
static void scan(time_t b)
{
    if (scanned && b == last_scan)
        return;
    last_scan = b;
    for (int i = 0; i < birds; i++) {
        double a, e;
        int up = look_at(i, (double)b, &a, &e) && horizon_clear(a, e);
        if (!scanned)
            up_seen[i] = -1;
        if (up && up_seen[i] == 0) {
            rose_at[i] = rise_known[i] == 1 && next_rise[i] <= b ? next_rise[i] : b;
            rose_known[i] = 1;
        } else if (up && up_seen[i] < 0) {
            rose_known[i] = 0;
        }
        if (!up && up_seen[i] != 0)
            rise_known[i] = 0;
        if (!up && rise_known[i] == 2 && b - searched_at[i] >= retry_s)
            rise_known[i] = 0;
        up_seen[i] = (signed char)up;
    }
    scanned = 1;
}

// One search that the choice waits for; 0 when none is left.
static int search_next(time_t b)
{
    for (int i = 0; i < birds; i++) {
        if (up_seen[i] == 1 && !rose_known[i]) {
            rose_at[i] = find_rise_before(i, b);
            rose_known[i] = 1;
            return 1;
        }
        if (up_seen[i] == 0 && rise_known[i] == 0) {
            rise_known[i] = find_event(i, b, 1, &next_rise[i]) ? 1 : 2;
            searched_at[i] = b;
            return 1;
        }
    }
    return 0;
}

int choose_followed(const follow_view &v, int keep)
{
    if (keep >= 0 && keep < v.count && v.up[keep] == 1)
        return keep;
    int best = -1, any_up = 0;
    for (int i = 0; i < v.count; i++)
        if (v.up[i] == 1) {
            any_up = 1;
            if (best < 0 || v.rose_at[i] < v.rose_at[best])
                best = i;
        }
    if (any_up)
        return best;
    for (int i = 0; i < v.count; i++)
        if (v.rise_known[i] == 1 && (best < 0 || v.next_rise[i] < v.next_rise[best]))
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
    for (auto &r : rise_known)
        r = 0;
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
    if (!control_used() || birds == 0) {
        control_step();
        return;
    }
    // Another station: other rises, other passes.
    if (station_version() != station_of) {
        station_of = station_version();
        scanned = 0;
        for (auto &r : rise_known)
            r = 0;
    }
    int chosen = given_index;   // -1 also when the name went with new element files
    if (!given[0]) {
        scan(b);
        long start = monotonic_ns();
        int left = 1;
        while (left && monotonic_ns() - start < search_budget_ns)
            left = search_next(b);
        const follow_view view = {birds, up_seen, rose_at, rise_known, next_rise};
        chosen = left ? current : choose_followed(view, current);   // the choice waits for the searches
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
        if (look_now(current, t + rate_span_s, &a2, &e2, &rate2) && look_now(current, t, &a, &e, &rate))
            control_where({t, horizon_clear(a, e), a, e, rate, (rate2 - rate) / rate_span_s});
        else
            control_no_position();
    }
    control_step();
}

void follow_reset(void)
{
    memset(given, 0, sizeof given);
    given_index = -1;
    for (int i = 0; i < max_birds; i++) {
        up_seen[i] = rose_known[i] = rise_known[i] = 0;
        rose_at[i] = next_rise[i] = searched_at[i] = 0;
    }
    last_scan = 0;
    scanned = 0;
    station_of = 0;
    current = -1;
    memset(followed_name, 0, sizeof followed_name);
    handed = 0;
}
