#include "observer/doppler.h"

double downlink_received(double f, double rrate)
{
    return f * (1 - rrate / light_speed);
}

double uplink_to_send(double f, double rrate)
{
    return f / (1 - rrate / light_speed);
}
