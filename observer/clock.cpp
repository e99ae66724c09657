#include "observer/clock.h"

#include <cstdlib>
#include <cstring>

static timespec system_clock(void)
{
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

static timespec (*read_clock)(void) = system_clock;

void set_clock(timespec (*read)(void))
{
    read_clock = read ? read : system_clock;
}

timespec wall_time(void)
{
    return read_clock();
}

time_t wall_seconds(void)
{
    return read_clock().tv_sec;
}

long monotonic_ns(void)
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000L + now.tv_nsec;
}

long monotonic_ms(void)
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000L + now.tv_nsec / 1000000;
}

// The simulated clock: the wall time `base_ns` (ns since 1970) at the
// monotonic reading `started_ns`, running `speed` times as fast.
static long long base_ns, started_ns;
static double speed = 1;

static timespec simulated_clock(void)
{
    // The elapsed time alone is scaled, so that a double's 53 bits keep the
    // nanoseconds of a reading since 1970.
    const long long ns = base_ns + (long long)((double)(monotonic_ns() - started_ns) * speed);
    timespec now;
    now.tv_sec = (time_t)(ns / 1000000000LL);
    now.tv_nsec = (long)(ns % 1000000000LL);
    return now;
}

static void simulate_from(long long ns)
{
    base_ns = ns;
    started_ns = monotonic_ns();
    read_clock = simulated_clock;
}

void clock_simulate(time_t at, double times)
{
    speed = times;
    simulate_from((long long)at * 1000000000LL);
}

int clock_simulated(void)
{
    return read_clock == simulated_clock;
}

double clock_speed(void)
{
    return clock_simulated() ? speed : 1;
}

void clock_step(long seconds)
{
    if (!clock_simulated())
        return;
    const timespec now = simulated_clock();
    simulate_from((long long)now.tv_sec * 1000000000LL + now.tv_nsec + (long long)seconds * 1000000000LL);
}

void clock_to_now(void)
{
    if (!clock_simulated())
        return;
    const timespec now = system_clock();
    simulate_from((long long)now.tv_sec * 1000000000LL + now.tv_nsec);
}

constexpr int first_year = 1970, last_year = 2099;   // of the day count and sidereal time

int utc_read(const char *text, time_t *at)
{
    // YYYY-MM-DD HH:MM:SS: the place of every digit and separator.
    static const char form[] = "dddd-dd-dd dd:dd:dd";
    if (strlen(text) != sizeof form - 1)
        return 0;
    for (int k = 0; form[k]; k++) {
        char c = text[k];
        int fits = form[k] == 'd' ? c >= '0' && c <= '9' : form[k] == ' ' ? c == ' ' || c == 'T' : c == form[k];
        if (!fits)
            return 0;
    }
    struct tm t = {};
    t.tm_year = atoi(text) - 1900;
    t.tm_mon = atoi(text + 5) - 1;
    t.tm_mday = atoi(text + 8);
    t.tm_hour = atoi(text + 11);
    t.tm_min = atoi(text + 14);
    t.tm_sec = atoi(text + 17);
    const struct tm asked = t;
    time_t moment = timegm(&t);
    // timegm carries a day 31 of April into May: such a date is none.
    if (asked.tm_year + 1900 < first_year || asked.tm_year + 1900 > last_year || t.tm_year != asked.tm_year ||
        t.tm_mon != asked.tm_mon || t.tm_mday != asked.tm_mday || t.tm_hour != asked.tm_hour ||
        t.tm_min != asked.tm_min || t.tm_sec != asked.tm_sec)
        return 0;
    *at = moment;
    return 1;
}

const char *utc_text(time_t t, char *text)
{
    struct tm zulu = {};
    gmtime_r(&t, &zulu);
    strftime(text, utc_text_size, "%Y-%m-%dT%H:%M:%SZ", &zulu);
    return text;
}

void clock_reset(void)
{
    read_clock = system_clock;
    base_ns = started_ns = 0;
    speed = 1;
}
