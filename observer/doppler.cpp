#include "observer/doppler.h"

double downlink_received(double f, double rrate)
{
    return f * (1 - rrate / light_speed);
}

double uplink_to_send(double f, double rrate)
{
    return f / (1 - rrate / light_speed);
}

double range_rate_after(double rrate, double change, double dt)
{
    return rrate + change * dt;
}
