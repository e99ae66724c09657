/*
 * Option values are gathered first and applied later: the takers only fill static variables, and
 * simulation_start, which must run after them, hands these to the clock in one call. From then on
 * the clock itself is asked whether it is simulated.
 */
#include "console/table/simulated.h"

#include <cmath>
#include <cstdio>

#include "observer/clock.h"
#include "control/pointing.h"   // number_of: the options' one number reader
#include "console/terminal/conio.h"

constexpr int banner_column = 35;   // row 2, right of the clock line
constexpr int banner_size = 40;

static int given;             // --at or --speed was given
// Kept apart from `at`, whose 0 is itself a moment, the start of 1970.
static int at_given;
static time_t at;             // seconds since 1970, UTC
static double speed = 1;
static int live_control;

int take_at(const char *value)
{
    if (!utc_read(value, &at))
        return 0;
    at_given = given = 1;
    return 1;
}

int take_speed(const char *value)
{
    double n;
    // Written as !(n > 0) so that a NaN is refused too.
    if (!number_of(value, &n) || !(n > 0) || n > most_speed)
        return 0;
    speed = n;
    given = 1;
    return 1;
}

int take_live_control(const char *)
{
    live_control = 1;
    return 1;
}

void simulation_start(void)
{
    // --speed alone starts from the present time; --at alone runs at speed 1.
    if (given)
        clock_simulate(at_given ? at : wall_seconds(), speed);
}

int simulation_steers(void)
{
    return !clock_simulated() || live_control;
}

void show_simulated(void)
{
    if (!clock_simulated())
        return;
    char banner[banner_size];
    snprintf(banner, sizeof banner, "SIMULATED x%g", clock_speed());
    normvideo();
    // Columns 35 to 74, room for the 39 characters that `banner` can hold.
    window(banner_column, 2, banner_column + banner_size - 1, 2);
    cprintf("%s", banner);
}

// The keys and the step each gives the clock, s; 0: back to now.
static const struct {
    int code;
    long step;
} clock_keys[] = {{'+', 60}, {'-', -60}, {'>', 3600}, {'<', -3600}, {'=', 0}};

int clock_key(int keycode)
{
    if (!clock_simulated())
        return 0;
    for (const auto &k : clock_keys)
        if (keycode == k.code) {
            if (k.step)
                clock_step(k.step);
            else
                clock_to_now();
            return 1;
        }
    return 0;
}

void simulated_reset(void)
{
    // Clears the options only; a clock already started runs on.
    given = at_given = 0;
    at = 0;
    speed = 1;
    live_control = 0;
}
