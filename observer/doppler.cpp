/*
 * Converts frequencies through one shared factor, so downlink_at_satellite undoes
 * downlink_received and uplink_heard undoes uplink_to_send.
 */
#include "observer/doppler.h"

// The factor of the shift both ways: 1 - rrate / c.
static double factor(double rrate)
{
    // Receding at 7.5 km/s gives about 0.999975, approaching about 1.000025.
    return 1 - rrate / light_speed;
}

double downlink_received(double f, double rrate)
{
    return f * factor(rrate);
}

double uplink_to_send(double f, double rrate)
{
    return f / factor(rrate);
}

double downlink_at_satellite(double f, double rrate)
{
    return f / factor(rrate);
}

double uplink_heard(double f, double rrate)
{
    return f * factor(rrate);
}

double range_rate_after(double rrate, double change, double dt)
{
    return rrate + change * dt;
}
