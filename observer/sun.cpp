#include "observer/sun.h"

#include <cmath>

#include "model/constants.h"

constexpr double jd_1950 = 2433281.5;   // Julian date of 1950 Jan 0.0 UTC
constexpr double jd_2000 = 2451545.0;   // of J2000.0, whence the formula counts
constexpr double au = 149597870.7;      // km
constexpr double radian = 3.14159265358979323846 / 180;

void sun_at(double days, double toward[3], double *distance)
{
    // Days from J2000.0; UTC for TT, some 70 s, moves the sun 0.001 degree.
    const double n = days + jd_1950 - jd_2000;
    const double mean_longitude = 280.460 + 0.9856474 * n;   // degrees
    const double anomaly = (357.528 + 0.9856003 * n) * radian;
    const double longitude = (mean_longitude + 1.915 * sin(anomaly) + 0.020 * sin(2 * anomaly)) * radian;
    const double obliquity = (23.439 - 0.0000004 * n) * radian;
    toward[0] = cos(longitude);
    toward[1] = cos(obliquity) * sin(longitude);
    toward[2] = sin(obliquity) * sin(longitude);
    *distance = (1.00014 - 0.01671 * cos(anomaly) - 0.00014 * cos(2 * anomaly)) * au;
}

int sunlit(const double r[3], const double toward[3], double distance)
{
    // The line from the satellite to the sun, r + s u for s from 0.
    double u[3], norm = 0;
    for (int k = 0; k < 3; k++) {
        u[k] = toward[k] * distance - r[k];
        norm += u[k] * u[k];
    }
    norm = sqrt(norm);
    double along = 0;   // -s of the point of the line nearest the centre, km
    for (int k = 0; k < 3; k++) {
        u[k] /= norm;
        along += r[k] * u[k];
    }
    if (along >= 0)
        return 1;   // the sun is on the side away from the earth
    double nearest = 0;   // squared distance of that point from the centre, km^2
    for (int k = 0; k < 3; k++) {
        double c = r[k] - along * u[k];
        nearest += c * c;
    }
    return nearest >= xkmper * xkmper;
}
