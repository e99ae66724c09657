#include "observer/horizon.h"

#include <cmath>

// The mask's points in order of azimuth (0 to 360, degrees), their
// elevations (degrees), and what the searches' bounds need of them.
static double mask_az[horizon_points_most], mask_el[horizon_points_most];
static int mask_n, mask_kept;   // points in use; points read, while set aside
static double highest, steepest;
static unsigned version;

static double turned(double az)
{
    if (az >= 0 && az < 360)
        return az;   // as the searches give it, without a division
    double a = fmod(az, 360);
    return a < 0 ? a + 360 : a;
}

int horizon_set(const double *azimuth, const double *elevation, int n)
{
    if (n < 0 || n > horizon_points_most)
        return 0;
    for (int k = 0; k < n; k++)
        if (!std::isfinite(azimuth[k]) || !(elevation[k] >= 0 && elevation[k] <= 90))
            return 0;
    // In order of azimuth, points of one azimuth in the order given (an
    // insertion sort: it keeps that order, and a mask has some hundred
    // points at most, read once).
    for (int k = 0; k < n; k++) {
        const double a = turned(azimuth[k]), e = elevation[k];
        int j = k;
        for (; j > 0 && mask_az[j - 1] > a; j--) {
            mask_az[j] = mask_az[j - 1];
            mask_el[j] = mask_el[j - 1];
        }
        mask_az[j] = a;
        mask_el[j] = e;
    }
    mask_n = mask_kept = n;
    highest = steepest = 0;
    for (int k = 0; k < n; k++) {
        const int next = (k + 1) % n;
        const double span = next ? mask_az[next] - mask_az[k] : mask_az[0] + 360 - mask_az[k];
        const double rise = fabs(mask_el[next] - mask_el[k]);
        highest = fmax(highest, mask_el[k]);
        if (n > 1)
            steepest = fmax(steepest, span > 0 ? rise / span : rise > 0 ? INFINITY : 0);
    }
    version++;
    return 1;
}

int horizon_points(void)
{
    return mask_n;
}

double horizon_floor(double az)
{
    if (mask_n == 0)
        return 0;
    const double a = turned(az);
    // The last point at or before a (binary search), else the last of all,
    // whose segment goes on round through north.
    int lo = 0, hi = mask_n;   // mask_az[lo - 1] <= a < mask_az[hi]
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (mask_az[mid] <= a)
            lo = mid + 1;
        else
            hi = mid;
    }
    const int k = lo == 0 ? mask_n - 1 : lo - 1, next = (k + 1) % mask_n;
    const double from = mask_az[k] > a ? mask_az[k] - 360 : mask_az[k];
    double to = mask_az[next];
    if (to <= from)
        to += 360;   // round through north
    return mask_el[k] + (mask_el[next] - mask_el[k]) * (a - from) / (to - from);
}

int horizon_clear(double az, double el)
{
    return mask_n == 0 ? el > 0 : el > horizon_floor(az);
}

double horizon_highest(void)
{
    return highest;
}

double horizon_steepest(void)
{
    return steepest;
}

void horizon_aside(int off)
{
    mask_n = off ? 0 : mask_kept;
}

unsigned horizon_version(void)
{
    return version;
}

void horizon_reset(void)
{
    mask_n = mask_kept = 0;
    highest = steepest = 0;
    version = 0;
}
