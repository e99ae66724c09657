// Geocentric station vector on the ellipsoid, geodetic horizon at the station,
// look angles of the range vector in that horizon.
#include "observer/earth.h"

#include <cmath>
#include <cstring>

#include <unistd.h>

#include "model/constants.h"
#include "model/thetag.h"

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

// Reads the three numbers at the start of the file as it is now: from its
// first bytes, read in one call, and only from them, so that no file is
// read through for every computation (a file of blanks of any length would
// hold every frame); the third number must end within them, not be cut
// there.  A file that cannot be read at an offset (a pipe, read once at
// start) is read through the stream, which is then rewound.
//
// The file is read for every computation (a change takes effect at the
// next), but its text parsed again only when its bytes differ from the last
// read's: the numbers of the same bytes are the same.
static char last_text[station_record_bytes + 2];
static ssize_t last_bytes = -1;   // of last_text; -1 before any read
static int last_got;
static double last_read[3];

static int read_record(FILE *qth, double v[3])
{
    char text[station_record_bytes + 2];   // one byte more, to see a number go on
    ssize_t n = pread(fileno(qth), text, station_record_bytes + 1, 0);
    if (n >= 0) {
        if (n == last_bytes && memcmp(text, last_text, (size_t)n) == 0) {
            memcpy(v, last_read, sizeof last_read);
            return last_got;
        }
        text[n] = '\0';
        int end = 0;
        int got = sscanf(text, "%lf %lf %lf%n", &v[0], &v[1], &v[2], &end);
        got = got == 3 && n > station_record_bytes && end >= n ? 0 : got;
        memcpy(last_text, text, (size_t)n);
        last_bytes = n;
        last_got = got;
        memcpy(last_read, v, sizeof last_read);
        return got;
    }
    int got = fscanf(qth, "%lf %lf %lf", &v[0], &v[1], &v[2]);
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
    if (read_record(qth, v) != 3)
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
    if (v[0] != last_lat || v[1] != last_lon || v[2] != last_h)
        last_version++;
    last_lat = v[0];
    last_lon = v[1];
    last_h = v[2];
    return nullptr;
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
}
