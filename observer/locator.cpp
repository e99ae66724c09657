#include "observer/locator.h"

#include <cctype>
#include <cmath>
#include <cstdio>

// Each pair of the locator: what its characters are, how many values each
// takes, and the size of one step in degrees of longitude (latitude: half).
static const struct {
    char first;         // 'A' for letters, '0' for digits
    int values;
    double lon_step;    // degrees
    const char *what;   // what the character must be
} pairs[] = {
    {'A', 18, 20, "a letter from A to R"},
    {'0', 10, 2, "a digit"},
    {'A', 24, 2.0 / 24, "a letter from A to X"},
    {'0', 10, 2.0 / 240, "a digit"},
    {'A', 24, 2.0 / 5760, "a letter from A to X"},
};
constexpr int pair_count = sizeof pairs / sizeof pairs[0];
static_assert(2 * pair_count == locator_most, "a pair for every two characters");

// The value of character c in pair p, or -1 when it is none of that pair.
static int value_of(int p, char c)
{
    const int v = pairs[p].first == 'A' ? toupper((unsigned char)c) - 'A' : c - '0';
    return (pairs[p].first == 'A' ? isalpha((unsigned char)c) : isdigit((unsigned char)c)) && v >= 0 &&
                   v < pairs[p].values
               ? v
               : -1;
}

const char *locator_read(const char *text, int length, double *lat, double *lon)
{
    static char fault[112];
    double west = -180, south = -90;   // the square's corner, degrees
    int k = 0;
    for (; k < length && k < locator_most; k++) {
        const int p = k / 2, v = value_of(p, text[k]);
        if (v < 0) {
            const unsigned char c = (unsigned char)text[k];
            if (isprint(c))
                snprintf(fault, sizeof fault, "locator %.*s: character %d is '%c', not %s", length, text, k + 1,
                         c, pairs[p].what);
            else
                snprintf(fault, sizeof fault, "locator: character %d is byte %d, not %s", k + 1, c,
                         pairs[p].what);
            return fault;
        }
        if (k % 2 == 0)
            west += v * pairs[p].lon_step;
        else
            south += v * pairs[p].lon_step / 2;
    }
    if (length > locator_most || length < 4 || length % 2) {
        snprintf(fault, sizeof fault, "locator %.*s: %d characters, not 4, 6, 8 or 10",
                 length > 2 * locator_most ? 2 * locator_most : length, text, length);
        return fault;
    }
    const double step = pairs[length / 2 - 1].lon_step;   // of the last pair
    *lon = west + step / 2;
    *lat = south + step / 4;
    return nullptr;
}

void locator_of(double lat, double lon, char *out)
{
    double east = fmod(lon + 180, 360);   // degrees from 180 west
    if (east < 0)
        east += 360;
    double north = lat + 90;   // degrees from the south pole
    for (int k = 0; k < locator_shown; k += 2) {
        const int p = k / 2, top = pairs[p].values - 1;
        const double step = pairs[p].lon_step;
        // The north pole falls in the last square; 180 east is 180 west.
        int x = (int)floor(east / step), y = (int)floor(north / (step / 2));
        x = x < 0 ? 0 : x > top ? top : x;
        y = y < 0 ? 0 : y > top ? top : y;
        east -= x * step;
        north -= y * step / 2;
        const char base = pairs[p].first == 'A' && p > 0 ? 'a' : pairs[p].first;
        out[k] = (char)(base + x);
        out[k + 1] = (char)(base + y);
    }
    out[locator_shown] = '\0';
}
