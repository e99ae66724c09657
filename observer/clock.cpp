#include "observer/clock.h"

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

void clock_reset(void)
{
    read_clock = system_clock;
}
