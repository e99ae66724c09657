// The rotator: points the antenna at the followed satellite while it is up,
// and waits at its next rise while it is down.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "control/link.h"
#include "control/pointing.h"
#include "control/steer.h"
#include "observer/horizon.h"

constexpr long move_every_ms = 1000;   // a P at most this often while tracking
constexpr long read_every_ms = 1000;   // p this often
constexpr long read_fresh_ms = 2000;   // a position read longer ago is not where the antenna is
constexpr int command_size = 48;

enum pending { nothing, dump, move, read_back };

static unsigned session;          // of the link when this state was made
static int started;               // \dump_state and a first p done
static int pending_command;
static rotator_limits limits = plain_limits;
static int have_sent, have_read;
static double sent_az, sent_el;   // degrees, as sent
static double read_az, read_el;
static long sent_ms, read_ms;
static long read_good_ms;         // when the last position came
static char read_problem[command_size + 16];   // why the last p gave none, "" when it did
static unsigned plan_seen, follow_seen;
static int flipped;               // the plan's pass is pointed over the top
static int was_up;
static char problem[command_size + 16];

// Degrees: limits beyond these, or with their ends the wrong way round, are
// no rotator's (a daemon gone wrong), and would be sent on as positions
// out of any reach.
constexpr double farthest_az = 720;   // overlap rotators go past 360 and below 0
constexpr double lowest_el = -90, highest_el = 180;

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

// Where the antenna is taken to be: as read back, else as sent.
static double antenna_az(void)
{
    return have_read ? read_az : have_sent ? sent_az : 0;
}

static void decide_flip(void)
{
    const pass_plan &p = followed.plan;
    flipped = p.known && pass_flips(p.az, p.samples, limits, antenna_az());
}

static void take_answer(long now_ms)
{
    int report = link_report(link_rotator);
    switch (pending_command) {
    case dump:
        // Without limits (an older daemon, an error) the plain ones stand.
        limits = plain_limits;
        for (int k = 0; k < link_lines(link_rotator); k++) {
            const char *line = link_line(link_rotator, k);
            limits.min_az = limit_value(line, "min_az", limits.min_az);
            limits.max_az = limit_value(line, "max_az", limits.max_az);
            limits.min_el = limit_value(line, "min_el", limits.min_el);
            limits.max_el = limit_value(line, "max_el", limits.max_el);
        }
        if (!limits_sound(limits))
            limits = plain_limits;
        decide_flip();
        break;
    case move:
        if (report != 0)
            snprintf(problem, sizeof problem, "RPRT %d to %s", report, link_command(link_rotator));
        else
            problem[0] = '\0';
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
            read_az = a;
            read_el = e;
            have_read = 1;
            read_good_ms = now_ms;
            read_problem[0] = '\0';
        } else {
            snprintf(read_problem, sizeof read_problem, "position not read");
            have_read = 0;
        }
        // Steering starts after the first answer, whatever it says: a
        // daemon that cannot tell its position can still be sent one.
        if (!started) {
            started = 1;
            decide_flip();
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

// The pointing wanted now, within the rotator's reach; 0 when none.
static int wanted(double *az, double *el)
{
    if (followed.index < 0 || !followed.where_known)
        return 0;
    double a, e;
    if (followed.up) {
        a = followed.az;
        e = followed.el;
    } else if (waiting_point(followed.plan, followed.at, &a)) {
        // At the rise still ahead, where the satellite clears the horizon
        // mask, and never below what the rotator reaches.
        e = horizon_floor(a) > limits.min_el ? horizon_floor(a) : limits.min_el;
    } else {
        return 0;   // no rise ahead known yet: the antenna stays
    }
    if (flipped)
        flip_point(&a, &e);
    *az = azimuth_within(a, limits, antenna_az());
    *el = elevation_within(e, limits);
    return 1;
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
        started = have_read = have_sent = 0;
        read_problem[0] = '\0';
        pending_command = nothing;
        send(dump, "\\dump_state", answer_done, 0, now_ms);
        return;
    }
    if (followed.serial != follow_seen || followed.plan_serial != plan_seen) {
        if (followed.serial != follow_seen)
            was_up = 0;
        follow_seen = followed.serial;
        plan_seen = followed.plan_serial;
        decide_flip();
        have_sent = have_sent && followed.up;   // a new pass: its wait point goes at once
    }
    if (!link_idle(link_rotator))
        return;
    if (!started) {
        send(read_back, "p", answer_values, 2, now_ms);
        return;
    }
    double az, el;
    if (wanted(&az, &el)) {
        int rose = followed.up && !was_up;
        int moved = !have_sent || pointing_moved(az, el, sent_az, sent_el, rotator_step);
        // Tracking: at most once a second, but at once at the rise; waiting:
        // once, and again when the rise moves.
        if (rose || (moved && (!followed.up || now_ms - sent_ms >= move_every_ms))) {
            was_up = followed.up;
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

void rotator_status(char *out, int size, long now_ms)
{
    const char *trouble = link_problem(link_rotator);
    if (!trouble[0])
        trouble = problem;
    if (trouble[0]) {
        snprintf(out, (size_t)size, "Rotator %s: %s", link_where(link_rotator), trouble);
        return;
    }
    if (!started) {
        snprintf(out, (size_t)size, "Rotator %s: connecting", link_where(link_rotator));
        return;
    }
    // Then where the antenna stands, or why that is not known.
    char at[sizeof read_problem + 8] = "";
    if (read_problem[0])
        snprintf(at, sizeof at, ": %s", read_problem);
    else if (read_fresh(now_ms))
        snprintf(at, sizeof at, " at %.1f %.1f", read_az, read_el);
    if (followed.index < 0)
        snprintf(out, (size_t)size, "Rotator%s", at);
    else if (followed.no_position)
        snprintf(out, (size_t)size, "Rotator %s no position%s", followed.name, at);
    else if (!have_sent)
        snprintf(out, (size_t)size, "Rotator %s%s", followed.name, at);
    else
        snprintf(out, (size_t)size, "Rotator %s %.1f %.1f%s", followed.name, sent_az, sent_el, at);
}

int rotator_brief(char *out, int size, long now_ms)
{
    // A fault of the connection or of a command stays whole.
    if (link_problem(link_rotator)[0] || problem[0] || !started)
        return 0;
    const char *lost = followed.index >= 0 && followed.no_position ? " no position" : "";
    if (read_problem[0])
        snprintf(out, (size_t)size, "Rot%s: %s", lost, read_problem);
    else if (read_fresh(now_ms))
        snprintf(out, (size_t)size, "Rot%s %.1f %.1f", lost, read_az, read_el);
    else
        return 0;
    return 1;
}

void rotator_reset(void)
{
    session = 0;
    started = 0;
    pending_command = nothing;
    limits = plain_limits;
    have_sent = have_read = 0;
    sent_az = sent_el = 0;
    read_az = read_el = 0;
    sent_ms = read_ms = read_good_ms = 0;
    memset(read_problem, 0, sizeof read_problem);
    plan_seen = follow_seen = 0;
    flipped = 0;
    was_up = 0;
    memset(problem, 0, sizeof problem);
}
