#include "control/control.h"

#include <cstdio>
#include <cstring>

#include <poll.h>

#include "control/link.h"
#include "control/pointing.h"
#include "control/steer.h"
#include "observer/clock.h"

constexpr int status_size = 2 * part_size + 4;
constexpr double default_rotator_step = 2;     // degrees
constexpr long long default_radio_step = 10;   // Hz
constexpr double max_rotator_step = 90;        // degrees: more would never steer
constexpr long long max_radio_step = 1000000;  // Hz

followed_state followed = {-1, "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {}, 0};
double rotator_step = default_rotator_step;
long long radio_step = default_radio_step;

static char status[status_size];

int take_rotator(const char *value)
{
    return link_address(link_rotator, value);
}

int take_radio(const char *value)
{
    return link_address(link_radio, value);
}

int take_rotator_step(const char *value)
{
    double v;
    if (!number_of(value, &v) || !(v > 0) || v > max_rotator_step)
        return 0;
    rotator_step = v;
    return 1;
}

int take_radio_step(const char *value)
{
    double v;
    if (!number_of(value, &v) || v < 1 || v > (double)max_radio_step || v != (double)(long long)v)
        return 0;
    radio_step = (long long)v;
    return 1;
}

int control_used(void)
{
    return link_used(link_rotator) || link_used(link_radio);
}

void control_follow(int index, const char *name, double downlink, double uplink)
{
    char trimmed[sizeof followed.name];
    snprintf(trimmed, sizeof trimmed, "%s", name ? name : "");
    for (int k = (int)strlen(trimmed) - 1; k >= 0 && trimmed[k] == ' '; k--)
        trimmed[k] = '\0';
    followed.downlink = downlink;
    followed.uplink = uplink;
    // The same satellite at another index (a catalogue read again) is
    // followed on as it was.
    int same = (index < 0) == (followed.index < 0) && strcmp(trimmed, followed.name) == 0;
    followed.index = index;
    if (same)
        return;
    snprintf(followed.name, sizeof followed.name, "%s", trimmed);
    followed.where_known = 0;
    followed.no_position = 0;
    followed.plan.known = 0;
    followed.serial++;
    followed.plan_serial++;
}

void control_where(const control_look &look)
{
    followed.at = look.at;
    followed.up = look.up != 0;
    followed.az = look.az;
    followed.el = look.el;
    followed.rrate = look.rrate;
    followed.rrate_change = look.rrate_change;
    followed.where_known = 1;
    followed.no_position = 0;
}

void control_no_position(void)
{
    followed.where_known = 0;
    followed.no_position = followed.index >= 0;
}

void control_pass(const pass_plan *plan)
{
    followed.plan = *plan;
    if (followed.plan.samples > pass_samples)
        followed.plan.samples = pass_samples;
    followed.plan_serial++;
}

void control_step(void)
{
    long now = monotonic_ms();
    rotator_run(now);
    radio_run(now);
}

const char *control_status(void)
{
    char rotator[part_size] = "", radio[part_size] = "";
    if (link_used(link_rotator))
        rotator_status(rotator, sizeof rotator, monotonic_ms());
    if (link_used(link_radio))
        radio_status(radio, sizeof radio);
    snprintf(status, sizeof status, "%s%s%s", rotator, rotator[0] && radio[0] ? "  " : "", radio);
    return status;
}

void control_end(long wait_ms)
{
    long now = monotonic_ms(), until = now + wait_ms;
    rotator_end();
    while (!rotator_ended() && now < until) {
        rotator_run(now);
        if (rotator_ended())
            break;
        struct pollfd fds[links];
        int n = link_fill(fds, links);
        poll(fds, (nfds_t)n, (int)(until - now));
        link_serve(fds, n);
        now = monotonic_ms();
    }
    link_close_all();
}

void control_close(void)
{
    link_close_all();
}

int control_followed(void)
{
    return followed.index;
}

int control_rotator_at(double *az, double *el)
{
    return rotator_at(az, el, monotonic_ms());
}

int control_fill(struct pollfd *fds, int room)
{
    return link_fill(fds, room);
}

void control_serve(const struct pollfd *fds, int count)
{
    link_serve(fds, count);
    // An answer, a connection made or lost: the next command goes now, not
    // at the next frame, so that a read of the dial and the retune after it
    // follow each other closely.
    for (int k = 0; k < count; k++)
        if (fds[k].revents != 0) {
            control_step();
            return;
        }
}

void control_reset(void)
{
    followed = {};
    followed.index = -1;
    rotator_step = default_rotator_step;
    radio_step = default_radio_step;
    memset(status, 0, sizeof status);
}
