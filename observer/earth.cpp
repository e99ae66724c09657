// Geocentric station vector on the ellipsoid, geodetic horizon at the station,
// look angles of the range vector in that horizon.
#include "observer/earth.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "model/constants.h"
#include "model/thetag.h"
#include "observer/locator.h"

// The station of the last good read, degrees, degrees and km, and how
// often it changed.
static double last_lat, last_lon, last_h;
static unsigned last_version;

// What a station can be: the values outside these are typing slips.
static const struct {
    const char *name;
    double low, high;
    const char *unit;
} limits[] = {
    {"latitude", -90, 90, "degrees"},
    {"longitude", -360, 360, "degrees"},
    {"height", -0.5, 100, "km"},
};

// The hemisphere letters that may follow each number, and the sign each
// gives; the height's unit.
static const struct {
    char plus, minus;   // upper case; 0: none
} hemispheres[] = {{'N', 'S'}, {'E', 'W'}, {0, 0}};
constexpr double metres_per_km = 1000;

static int blank(char c)
{
    return c == ' ' || c == '\t';
}

// The letter `text` begins with, past blanks on the same line, when it
// stands alone (nothing of a word after it); else 0.  In `after` the text
// past it.
static char suffix(const char *text, const char **after)
{
    while (blank(*text))
        text++;
    const unsigned char c = (unsigned char)*text;
    if (!isalpha(c) || isalnum((unsigned char)text[1]))
        return 0;
    *after = text + 1;
    return (char)toupper(c);
}

// The height that may follow a number, in km: a bare number is km, one
// with m after it metres, with km after it km.
static const char *read_height(const char *text, double *h)
{
    char *end;
    *h = strtod(text, &end);
    if (end == text)
        return nullptr;
    const char *p = end;
    while (blank(*p))
        p++;
    if ((p[0] == 'm' || p[0] == 'M') && !isalnum((unsigned char)p[1])) {
        *h /= metres_per_km;
        return p + 1;
    }
    if ((p[0] == 'k' || p[0] == 'K') && (p[1] == 'm' || p[1] == 'M') && !isalnum((unsigned char)p[2]))
        return p + 2;
    return end;
}

// A word that begins with two letters and a digit is taken for a locator
// (no number does: "nan" and "inf" have no digit there).
static int locator_word(const char *p)
{
    return isalpha((unsigned char)p[0]) && isalpha((unsigned char)p[1]) && isdigit((unsigned char)p[2]);
}

// The station record at the start of `text`: latitude, longitude and
// height, blanks or a comma (or both) between them, N or S after the
// latitude, E or W after the longitude, m or km after the height; or a
// locator and an optional height on its line.  Returns the count of
// values read (3 for a record) with `*end` just past it, or -1 with the
// fault in `*fault`.
static int parse_record(const char *text, double v[3], int *end, const char **fault)
{
    static char why[96];
    const char *p = text;
    while (isspace((unsigned char)*p))
        p++;
    if (locator_word(p)) {
        int n = 0;
        while (p[n] && !isspace((unsigned char)p[n]) && p[n] != ',')
            n++;
        if ((*fault = locator_read(p, n, &v[0], &v[1])))
            return -1;
        p += n;
        const char *r = p;
        while (blank(*r) || *r == ',')
            r++;
        v[2] = 0;   // km: at sea level when no height follows on the line
        const char *past = *r == '\n' ? nullptr : read_height(r, &v[2]);
        *end = (int)((past ? past : p) - text);
        return 3;
    }
    for (int k = 0; k < 3; k++) {
        if (k > 0) {
            const char *r = p;
            while (isspace((unsigned char)*r))
                r++;
            if (*r == ',')
                p = r + 1;
        }
        char *stop;
        const char *past;
        if (k == 2) {
            past = read_height(p, &v[k]);
            if (!past)
                return k;
        } else {
            v[k] = strtod(p, &stop);
            if (stop == p)
                return k;
            past = stop;
            const char *after;
            const char letter = suffix(past, &after);
            if (letter && (letter == hemispheres[k].plus || letter == hemispheres[k].minus)) {
                const char *sign = p;
                while (isspace((unsigned char)*sign))
                    sign++;
                if (*sign == '-' || *sign == '+') {
                    snprintf(why, sizeof why, "the %s has both a sign and %c", limits[k].name, letter);
                    *fault = why;
                    return -1;
                }
                if (letter == hemispheres[k].minus)
                    v[k] = -v[k];
                past = after;
            }
        }
        p = past;
    }
    *end = (int)(p - text);
    return 3;
}

// Reads the record at the start of the file as it is now: from its first
// bytes, read in one call, and only from them, so that no file is read
// through for every computation (a file of blanks of any length would hold
// every frame); the record must end within them, not be cut there.  A
// file that cannot be read at an offset (a pipe, read once at start) is
// read through the stream a line at a time, until a record or its start's
// bytes, and the stream is then rewound.
//
// The file is read for every computation (a change takes effect at the
// next), but its text parsed again only when its bytes differ from the last
// read's: the record of the same bytes is the same.
static char last_text[station_record_bytes + 2];
static ssize_t last_bytes = -1;   // of last_text; -1 before any read
static int last_got;
static double last_read[3];
static const char *last_fault;

static int read_record(FILE *qth, double v[3], const char **fault)
{
    char text[station_record_bytes + 2];   // one byte more, to see a number go on
    int end = 0;
    ssize_t n = pread(fileno(qth), text, station_record_bytes + 1, 0);
    if (n >= 0) {
        if (n == last_bytes && memcmp(text, last_text, (size_t)n) == 0) {
            memcpy(v, last_read, sizeof last_read);
            *fault = last_fault;
            return last_got;
        }
        text[n] = '\0';
        int got = parse_record(text, v, &end, fault);
        got = got == 3 && n > station_record_bytes && end >= n ? 0 : got;
        memcpy(last_text, text, (size_t)n);
        last_bytes = n;
        last_got = got;
        memcpy(last_read, v, sizeof last_read);
        last_fault = *fault;
        return got;
    }
    int got = 0, held = 0;
    while (got != 3 && got >= 0 && held < station_record_bytes &&
           fgets(text + held, station_record_bytes + 1 - held, qth)) {
        held += (int)strlen(text + held);
        got = parse_record(text, v, &end, fault);
    }
    // rewind alone may keep the buffer and serve its stale text again: drop it,
    // so that the next read sees the file as it is now.
    fflush(qth);
    rewind(qth);
    return got;
}

const char *station_read(FILE *qth)
{
    static char fault[96];
    double v[3];
    const char *malformed = nullptr;
    const int got = read_record(qth, v, &malformed);
    if (got < 0)
        return malformed;
    if (got != 3)
        return "does not begin with latitude, longitude and height";
    for (int k = 0; k < 3; k++) {
        if (!std::isfinite(v[k])) {
            snprintf(fault, sizeof fault, "the %s is not a finite number", limits[k].name);
            return fault;
        }
        if (v[k] < limits[k].low || v[k] > limits[k].high) {
            snprintf(fault, sizeof fault, "%s %g is not from %g to %g %s", limits[k].name, v[k], limits[k].low,
                     limits[k].high, limits[k].unit);
            return fault;
        }
    }
    station_set(v[0], v[1], v[2]);
    return nullptr;
}

void station_set(double lat, double lon, double h)
{
    if (lat != last_lat || lon != last_lon || h != last_h)
        last_version++;
    last_lat = lat;
    last_lon = lon;
    last_h = h;
}

void station_values(double *lat, double *lon, double *h)
{
    *lat = last_lat;
    *lon = last_lon;
    *h = last_h;
}

unsigned station_version(void)
{
    return last_version;
}

void station_frame(double lat, double h, double lonp, double obs_out[3], double horizon[3][3])
{
    const double k1 = 0.99330561499;   // (polar / equatorial radius) squared
    const double k2 = 6378.15;         // equatorial radius, km
    double reg0, reg1, reg2;
    double rho, latp;                  // km, rad

    reg0 = cos(lat) * cos(lat);
    reg1 = sin(lat) * sin(lat);
    reg2 = k1;
    rho = k2 * sqrt((reg1 * reg2 * reg2 + reg0) / (reg1 * reg2 + reg0));
    latp = atan(tan(lat) * reg2);
    rho = h / cos(latp - lat) + rho;

    obs_out[0] = rho * cos(latp) * cos(lonp);
    obs_out[1] = rho * cos(latp) * sin(lonp);
    obs_out[2] = rho * sin(latp);

    // Rows: up, east and north at the geodetic latitude.
    horizon[0][0] = cos(lat) * cos(lonp);
    horizon[0][1] = cos(lat) * sin(lonp);
    horizon[0][2] = sin(lat);
    horizon[1][0] = -sin(lonp);
    horizon[1][1] = cos(lonp);
    horizon[1][2] = 0;
    horizon[2][0] = -sin(lat) * cos(lonp);
    horizon[2][1] = -sin(lat) * sin(lonp);
    horizon[2][2] = cos(lat);
}

void look_angles(const double range_vector[3], const double horizon[3][3], double *elevation, double *azimuth,
                 double *distance)
{
    double peek[3];
    for (int i = 0; i < 3; i++) {
        peek[i] = 0;
        for (int j = 0; j < 3; j++)
            peek[i] = peek[i] + horizon[i][j] * range_vector[j];
    }
    double reg1 = sqrt(peek[0] * peek[0] + peek[1] * peek[1] + peek[2] * peek[2]);
    for (int i = 0; i < 3; i++)
        peek[i] = peek[i] / reg1;
    *distance = reg1;
    *elevation = asin(peek[0]) / de2ra;
    *azimuth = atan2(peek[1], peek[2]) / de2ra;
}

void earth(int16_t jy, double d, FILE *qth)
{
    double lat, lon, h;                // station: radians once converted; km
    double lonp;                       // local sidereal angle, rad
    double reggg[3][3];

    if (qth)
        station_read(qth);
    lat = de2ra * last_lat;
    lon = de2ra * last_lon;
    h = last_h;

    lonp = fmod(thetag(jy, d) + lon, twopi);
    station_frame(lat, h, lonp, obs, reggg);

    satlat = atan2(q[2], sqrt(q[0] * q[0] + q[1] * q[1])) / de2ra;
    satlon = (atan2(q[1], q[0]) - thetag(jy, d)) / de2ra;
    satlon = satlon + 180;
    while (satlon > 360)
        satlon = satlon - 360;
    while (satlon < 0)
        satlon = satlon + 360;
    satlon = satlon - 180;

    for (int i = 0; i < 3; i++)
        q[i] = q[i] - obs[i];
    look_angles(q, reggg, &el, &az, &range);
}

void range_rate(void)
{
    // The station turns with the earth: its inertial velocity is the earth's
    // rotation, about the z axis, crossed with its position.
    const double omega = sidereal_rate / seconds_per_day;   // rad/s
    const double relative[3] = {xdot + omega * obs[1], ydot - omega * obs[0], zdot};   // km/s
    rrate = (q[0] * relative[0] + q[1] * relative[1] + q[2] * relative[2]) / range;
}

void earth_reset(void)
{
    last_lat = last_lon = last_h = 0;
    last_version = 0;
    memset(last_text, 0, sizeof last_text);
    last_bytes = -1;
    last_got = 0;
    memset(last_read, 0, sizeof last_read);
    last_fault = nullptr;
}
