// The rotator: plans each pass of the followed satellite as a whole before
// it starts, points the antenna along that plan while the satellite is up
// (half a move interval ahead of it), waits at the next rise while it is
// down, or parked when that rise is far, and says on row 17 when it will be
// late, when it must turn round and when it stalls.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "control/link.h"
#include "control/plan.h"
#include "control/pointing.h"
#include "control/steer.h"
#include "observer/clock.h"
#include "observer/horizon.h"

constexpr long read_every_ms = 1000;   // p this often
constexpr long read_fresh_ms = 2000;   // a position read longer ago is not where the antenna is
constexpr int command_size = 48;
constexpr long default_interval_ms = 1000;   // a P at most this often while tracking
constexpr long shortest_interval_ms = 100, longest_interval_ms = 60000;
constexpr double default_park_after_s = 600;   // seconds of the clock: 10 minutes
constexpr double longest_park_after_min = 1440;
constexpr double unmeasured_speed = 2;   // degrees a second, each axis, until read-backs tell
constexpr double measured_move = 1;      // degrees: a change between two reads that measures the speed
constexpr long measured_within_ms = 3000;   // reads further apart measure nothing
constexpr long stall_ms = 10000;         // no move toward the command for this long: stalled
constexpr double stall_move = 0.5;       // degrees: less is no move
// The move to the rise point starts this much earlier than the speed says,
// in real seconds and as a part of the move, for the rotator's start and
// stop and a read-back's lag.
constexpr double lead_margin_s = 5, lead_margin_part = 0.25;
constexpr double unwind_told_s = 30;   // the turn's time is said until this long after the rise

enum pending { nothing, dump, move, read_back, park_command };
enum park_kind { no_park, park_at, park_daemon };

// The options.
static long interval_ms = default_interval_ms;
static int floor_given;
static double floor_option;         // degrees above the horizon
static int az_only_option;
static int park_mode = no_park;
static double park_az, park_el;
static double park_after_s = default_park_after_s;

static unsigned session;          // of the link when this state was made
static int started;               // \dump_state and a first p done
static int pending_command;
static rotator_limits limits = plain_limits;
static int az_only_daemon;        // rot_type=Az, or a max_el of 0
static int have_sent, have_read;
static double sent_az, sent_el;   // degrees, as sent
static double read_az, read_el;
static long sent_ms, read_ms;
static long read_good_ms;         // when the last position came
static char read_problem[command_size + 16];   // why the last p gave none, "" when it did
static unsigned plan_seen, follow_seen;
static rotator_plan plan;         // of followed.plan
static int was_up;
static char problem[command_size + 16];
static int have_ahead;
static double ahead_az, ahead_el;   // the satellite half an interval ahead
static int parked;                  // the park was sent for this wait
static double speed_az, speed_el;   // degrees a second, as measured
static int speed_az_known, speed_el_known;
static double stall_ref_az, stall_ref_el, stall_ref_distance = -1;
static long stall_since_ms;
static int stalled;
static int ending, ended;           // the program ends: the park, then nothing

// Degrees: limits beyond these, or with their ends the wrong way round, are
// no rotator's (a daemon gone wrong), and would be sent on as positions
// out of any reach.
constexpr double farthest_az = 720;   // overlap rotators go past 360 and below 0
constexpr double lowest_el = -90, highest_el = 180;
constexpr double plain_top = 90;

int take_rotator_interval(const char *value)
{
    double v;
    if (!number_of(value, &v) || !(v * 1000 >= shortest_interval_ms) || v * 1000 > longest_interval_ms)
        return 0;
    interval_ms = lround(v * 1000);
    return 1;
}

int take_rotator_floor(const char *value)
{
    double v;
    if (!number_of(value, &v) || v < 0 || v > plain_top)
        return 0;
    floor_option = v;
    floor_given = 1;
    return 1;
}

int take_rotator_az_only(const char *)
{
    az_only_option = 1;
    return 1;
}

int take_park(const char *value)
{
    if (strcmp(value, "daemon") == 0) {
        park_mode = park_daemon;
        return 1;
    }
    const char *comma = strchr(value, ',');
    char az_text[32];
    double a, e;
    if (!comma || (size_t)(comma - value) >= sizeof az_text)
        return 0;
    memcpy(az_text, value, (size_t)(comma - value));
    az_text[comma - value] = '\0';
    if (!number_of(az_text, &a) || !number_of(comma + 1, &e) || a < -farthest_az || a > farthest_az || e < 0 ||
        e > highest_el)
        return 0;
    park_mode = park_at;
    park_az = a;
    park_el = e;
    return 1;
}

int take_park_after(const char *value)
{
    double v;
    if (!number_of(value, &v) || v < 0 || v > longest_park_after_min)
        return 0;
    park_after_s = v * 60;
    return 1;
}

double control_lead(void)
{
    return (double)interval_ms / 2000 * clock_speed();
}

void control_ahead(double az, double el)
{
    ahead_az = az;
    ahead_el = el;
    have_ahead = 1;
}

static int limits_sound(const rotator_limits &l)
{
    return l.min_az >= -farthest_az && l.max_az <= farthest_az && l.min_az < l.max_az &&
           l.min_el >= lowest_el && l.max_el <= highest_el && l.min_el < l.max_el;
}

static double limit_value(const char *line, const char *key, double fallback)
{
    size_t n = strlen(key);
    double v;
    if (strncmp(line, key, n) == 0 && line[n] == '=' && number_of(line + n + 1, &v))
        return v;
    return fallback;
}

static int az_only(void)
{
    return az_only_option || az_only_daemon;
}

// No elevation below this is sent at `az`: the option, else the daemon's
// min_el, never below 0 nor below the station's horizon there.
static double floor_at(double az)
{
    double f = floor_given ? floor_option : limits.min_el;
    if (f < 0)
        f = 0;
    if (horizon_floor(az) > f)
        f = horizon_floor(az);
    return f;
}

// Where the antenna is taken to be: as read back, else as sent.
static double antenna_az(void)
{
    return have_read ? read_az : have_sent ? sent_az : 0;
}

static double antenna_el(void)
{
    return have_read ? read_el : have_sent ? sent_el : 0;
}

static void make_plan(void)
{
    const pass_plan &p = followed.plan;
    plan_pass(p, limits, az_only(), antenna_az(), &plan);
}

// Real seconds a move from where the antenna is to az, el takes.
static double move_seconds(double az, double el)
{
    double t_az = fabs(az - antenna_az()) / (speed_az_known ? speed_az : unmeasured_speed);
    double t_el = az_only() ? 0 : fabs(el - antenna_el()) / (speed_el_known ? speed_el : unmeasured_speed);
    return t_az > t_el ? t_az : t_el;
}

static void measure(double a, double e, long now_ms)
{
    if (!have_read || now_ms - read_good_ms > measured_within_ms || now_ms <= read_good_ms)
        return;
    double s = (double)(now_ms - read_good_ms) / 1000;
    // A rotator turns at its one speed; the reads of a move's start and end
    // show less of it: the fastest seen is its speed.
    if (fabs(a - read_az) > measured_move && (!speed_az_known || fabs(a - read_az) / s > speed_az)) {
        speed_az = fabs(a - read_az) / s;
        speed_az_known = 1;
    }
    if (fabs(e - read_el) > measured_move && (!speed_el_known || fabs(e - read_el) / s > speed_el)) {
        speed_el = fabs(e - read_el) / s;
        speed_el_known = 1;
    }
}

// After each position read: stalled when, for stall_ms, it neither came
// nearer the command nor moved, while more than the step from it.
static void watch_stall(long now_ms)
{
    if (!have_sent || parked) {
        stalled = 0;
        stall_since_ms = now_ms;
        stall_ref_distance = -1;
        return;
    }
    double d = fmax(fabs(read_az - sent_az), az_only() ? 0 : fabs(read_el - sent_el));
    if (d <= rotator_step) {
        stalled = 0;
        stall_ref_distance = -1;
        return;
    }
    if (stall_ref_distance < 0 || d < stall_ref_distance - stall_move || fabs(read_az - stall_ref_az) > stall_move ||
        fabs(read_el - stall_ref_el) > stall_move) {
        stall_ref_distance = d;
        stall_ref_az = read_az;
        stall_ref_el = read_el;
        stall_since_ms = now_ms;
        stalled = 0;
        return;
    }
    stalled = now_ms - stall_since_ms >= stall_ms;
}

static void take_answer(long now_ms)
{
    int report = link_report(link_rotator);
    switch (pending_command) {
    case dump:
        // Without limits (an older daemon, an error) the plain ones stand.
        limits = plain_limits;
        az_only_daemon = 0;
        for (int k = 0; k < link_lines(link_rotator); k++) {
            const char *line = link_line(link_rotator, k);
            limits.min_az = limit_value(line, "min_az", limits.min_az);
            limits.max_az = limit_value(line, "max_az", limits.max_az);
            limits.min_el = limit_value(line, "min_el", limits.min_el);
            limits.max_el = limit_value(line, "max_el", limits.max_el);
            if (strcmp(line, "rot_type=Az") == 0)
                az_only_daemon = 1;
        }
        // A max_el of 0: a rotator that turns in azimuth only.
        if (limits.max_el == 0 && limits.min_el <= 0 && limits.min_el >= lowest_el) {
            az_only_daemon = 1;
            limits.min_el = 0;
            limits.max_el = plain_top;
        }
        if (!limits_sound(limits))
            limits = plain_limits;
        make_plan();
        break;
    case move:
    case park_command:
        if (report != 0)
            snprintf(problem, sizeof problem, "RPRT %d to %s", report, link_command(link_rotator));
        else
            problem[0] = '\0';
        if (pending_command == park_command && ending)
            ended = 1;
        break;
    case read_back: {
        // A failed read, or one that is no position (nan, -1000, text),
        // leaves no position shown: the one before is no longer where the
        // antenna is.
        double a, e;
        if (report != 0) {
            snprintf(read_problem, sizeof read_problem, "RPRT %d to %s", report, link_command(link_rotator));
            have_read = 0;
        } else if (link_lines(link_rotator) >= 2 && number_of(link_line(link_rotator, 0), &a) &&
                   number_of(link_line(link_rotator, 1), &e) && a >= -farthest_az && a <= farthest_az &&
                   e >= lowest_el && e <= highest_el) {
            measure(a, e, now_ms);
            read_az = a;
            read_el = e;
            have_read = 1;
            read_good_ms = now_ms;
            read_problem[0] = '\0';
            watch_stall(now_ms);
        } else {
            snprintf(read_problem, sizeof read_problem, "position not read");
            have_read = 0;
        }
        // Steering starts after the first answer, whatever it says: a
        // daemon that cannot tell its position can still be sent one.
        if (!started) {
            started = 1;
            make_plan();
        }
        break;
    }
    default:
        break;
    }
    pending_command = nothing;
}

static int send(int what, const char *command, int kind, int values, long now_ms)
{
    if (!link_send(link_rotator, command, kind, values, now_ms))
        return 0;
    pending_command = what;
    return 1;
}

// The rise point of the plan's pass, as it is to be sent.
static void rise_point(double *az, double *el)
{
    const pass_plan &p = followed.plan;
    plan_point(plan, 0, limits, floor_at(p.az[0]), p.az[0], p.el[0], antenna_az(), az, el);
}

static void park_point(double *az, double *el)
{
    *az = azimuth_within(park_az, limits, antenna_az());
    if (park_az >= limits.min_az && park_az <= limits.max_az)
        *az = park_az;   // as given, on an overlap rotator too
    double e = park_el < floor_at(park_az) ? floor_at(park_az) : park_el;
    *el = az_only() ? 0 : elevation_within(e, limits);
}

enum wish { stay, track, wait_rise, go_park };

// What the antenna is to do now, and where, within the rotator's reach.
static int wanted(double *az, double *el)
{
    if (followed.index < 0 || !followed.where_known)
        return stay;
    const pass_plan &p = followed.plan;
    if (followed.up) {
        double a = have_ahead ? ahead_az : followed.az, e = have_ahead ? ahead_el : followed.el;
        int k = plan_sample(p, plan, followed.at + control_lead());
        plan_point(plan, k, limits, floor_at(a), a, e, antenna_az(), az, el);
        return track;
    }
    double rise_az;
    if (waiting_point(p, followed.at, &rise_az)) {
        rise_point(az, el);
        // Parked while the rise is far: the move to it starts in time.
        if (park_mode != no_park && p.rise - followed.at > park_after_s) {
            double lead = (move_seconds(*az, *el) * (1 + lead_margin_part) + lead_margin_s) * clock_speed();
            if (p.rise - followed.at > lead) {
                park_point(az, el);
                return go_park;
            }
        }
        return wait_rise;
    }
    // No pass within the search's reach: parked; a pass just ended, its
    // next not yet found: the antenna stays, within the second.
    if (park_mode != no_park && !p.known) {
        park_point(az, el);
        return go_park;
    }
    return stay;
}

static void point(double az, double el, long now_ms)
{
    char command[command_size], a[16], e[16];
    fixed_text(a, sizeof a, az, 2);
    fixed_text(e, sizeof e, el, 2);
    snprintf(command, sizeof command, "P %s %s", a, e);
    if (send(move, command, answer_report, 0, now_ms)) {
        // As the daemon will hold it: rounded to the two decimals sent.
        sent_az = round(az * 100) / 100;
        sent_el = round(el * 100) / 100;
        have_sent = 1;
        sent_ms = now_ms;
    }
}

static void park(long now_ms)
{
    if (park_mode == park_daemon) {
        if (send(park_command, "K", answer_report, 0, now_ms)) {
            have_sent = 0;   // where the daemon parks is its own
            sent_ms = now_ms;
            parked = 1;
        }
        return;
    }
    double az, el;
    park_point(&az, &el);
    point(az, el, now_ms);
    if (pending_command == move) {
        pending_command = park_command;
        parked = 1;
    }
}

void rotator_run(long now_ms)
{
    if (!link_used(link_rotator))
        return;
    link_tick(link_rotator, now_ms);
    if (link_answered(link_rotator))
        take_answer(now_ms);
    if (link_session(link_rotator) != session) {
        // A new connection: its limits, then where it stands, then steer.
        session = link_session(link_rotator);
        started = have_read = have_sent = parked = 0;
        read_problem[0] = '\0';
        pending_command = nothing;
        send(dump, "\\dump_state", answer_done, 0, now_ms);
        return;
    }
    if (ending) {
        // The end: the park once, its answer awaited, then nothing more.
        if (!ended && started && link_idle(link_rotator) && pending_command == nothing) {
            park(now_ms);
            if (pending_command != park_command)
                ended = 1;
        }
        return;
    }
    if (followed.serial != follow_seen || followed.plan_serial != plan_seen) {
        if (followed.serial != follow_seen) {
            was_up = 0;
            have_ahead = 0;
        }
        follow_seen = followed.serial;
        plan_seen = followed.plan_serial;
        make_plan();
        have_sent = have_sent && followed.up;   // a new pass: its wait point goes at once
    }
    if (!link_idle(link_rotator))
        return;
    if (!started) {
        send(read_back, "p", answer_values, 2, now_ms);
        return;
    }
    double az, el;
    int w = wanted(&az, &el);
    if (w == go_park) {
        if (!parked) {
            was_up = followed.up;
            park(now_ms);
            return;
        }
    } else if (w != stay) {
        int rose = followed.up && !was_up;
        int moved = !have_sent || parked || pointing_moved(az, el, sent_az, sent_el, rotator_step);
        // Tracking: at most once an interval, but at once at the rise;
        // waiting: once, and again when the rise moves.
        if (rose || (moved && (w == wait_rise || now_ms - sent_ms >= interval_ms))) {
            was_up = followed.up;
            parked = 0;
            point(az, el, now_ms);
            return;
        }
    }
    was_up = followed.up;
    if (now_ms - read_ms >= read_every_ms) {
        read_ms = now_ms;
        send(read_back, "p", answer_values, 2, now_ms);
    }
}

// A position read lately on this connection.
static int read_fresh(long now_ms)
{
    return link_used(link_rotator) && !link_problem(link_rotator)[0] && have_read &&
           link_session(link_rotator) == session && now_ms - read_good_ms <= read_fresh_ms;
}

int rotator_at(double *az, double *el, long now_ms)
{
    if (!read_fresh(now_ms))
        return 0;
    *az = read_az;
    *el = read_el;
    return 1;
}

// Real seconds by which the antenna will reach the rise point after the
// rise, 0 when it will be there in time (or is not on its way there).
static double late_by(void)
{
    const pass_plan &p = followed.plan;
    double rise_az;
    if (followed.up || parked || !have_read || !waiting_point(p, followed.at, &rise_az))
        return 0;
    double az, el;
    rise_point(&az, &el);
    double left = (p.rise - followed.at) / clock_speed();
    double need = move_seconds(az, el);
    return need > left + 0.5 ? need - left : 0;
}

void rotator_status(char *out, int size, long now_ms, int shorter)
{
    // Shorter forms stand beside the radio's part: "Rot" for "Rotator" and
    // the daemon's address left out (1), then the satellite's name and what
    // was sent too, leaving where the antenna is, and of a lost link's
    // problem the words that it is tried again (2).
    const char *lead = shorter ? "Rot" : "Rotator";
    const char *trouble = link_problem(link_rotator);
    if (!trouble[0])
        trouble = problem;
    if (trouble[0] || !started) {
        const char *what = trouble[0] ? trouble : "connecting";
        int words = (int)strlen(what);
        const int retry = (int)sizeof link_retry_words - 1;
        if (shorter >= rotator_shortest && words > retry && !strcmp(what + words - retry, link_retry_words))
            words -= retry;
        if (shorter)
            snprintf(out, (size_t)size, "%s: %.*s", lead, words, what);
        else
            snprintf(out, (size_t)size, "%s %s: %s", lead, link_where(link_rotator), what);
        return;
    }
    if (stalled && read_fresh(now_ms)) {
        snprintf(out, (size_t)size, "%s stalled at %.1f %.1f", lead, read_az, read_el);
        return;
    }
    const int brief = shorter >= rotator_shortest;
    // The satellite's name, then where the antenna stands, or why that is
    // not known.
    char name[sizeof followed.name + 1] = "";
    if (!brief && followed.index >= 0)
        snprintf(name, sizeof name, " %s", followed.name);
    char at[sizeof read_problem + 16] = "";
    if (read_problem[0])
        snprintf(at, sizeof at, ": %s", read_problem);
    else if (read_fresh(now_ms))
        snprintf(at, sizeof at, "%s %.1f %.1f", brief ? "" : " at", read_az, read_el);
    const pass_plan &p = followed.plan;
    double late = followed.index >= 0 && !followed.no_position ? late_by() : 0;
    if (followed.index < 0)
        snprintf(out, (size_t)size, "%s%s", lead, at);
    else if (followed.no_position)
        snprintf(out, (size_t)size, "%s%s no position%s", lead, name, at);
    else if (parked)
        snprintf(out, (size_t)size, "%s parked%s", lead, at);
    else if (late > 0)
        snprintf(out, (size_t)size, "%s%s late by %.0f s", lead, name, ceil(late));
    else if (plan.unwinds >= 0 && p.known && followed.at < p.rise + unwind_told_s && followed.at < plan.unwind_at) {
        // The turn round that no choice spares, said until the pass is
        // under way: its moment, UTC.
        char when[utc_text_size];
        utc_text((time_t)plan.unwind_at, when);
        snprintf(out, (size_t)size, "%s%s unwinds %.8s", lead, name, when + 11);   // HH:MM:SS
    } else if (!have_sent || brief)
        snprintf(out, (size_t)size, "%s%s%s", lead, name, at);
    else
        snprintf(out, (size_t)size, "%s%s %.1f %.1f%s", lead, name, sent_az, sent_el, at);
}

void rotator_end(void)
{
    ending = park_mode != no_park;
    ended = !ending || !link_used(link_rotator) || !started;
}

int rotator_ended(void)
{
    return ended;
}

void rotator_reset(void)
{
    interval_ms = default_interval_ms;
    floor_given = 0;
    floor_option = 0;
    az_only_option = 0;
    park_mode = no_park;
    park_az = park_el = 0;
    park_after_s = default_park_after_s;
    session = 0;
    started = 0;
    pending_command = nothing;
    limits = plain_limits;
    az_only_daemon = 0;
    have_sent = have_read = 0;
    sent_az = sent_el = 0;
    read_az = read_el = 0;
    sent_ms = read_ms = read_good_ms = 0;
    memset(read_problem, 0, sizeof read_problem);
    plan_seen = follow_seen = 0;
    plan = {};
    was_up = 0;
    memset(problem, 0, sizeof problem);
    have_ahead = 0;
    ahead_az = ahead_el = 0;
    parked = 0;
    speed_az = speed_el = 0;
    speed_az_known = speed_el_known = 0;
    stall_ref_az = stall_ref_el = 0;
    stall_ref_distance = -1;
    stall_since_ms = 0;
    stalled = 0;
    ending = ended = 0;
}
