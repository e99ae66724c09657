#include "passes.h"

#include <cmath>

#include "../model/constants.h"
#include "../model/sgp4.h"
#include "../model/thetag.h"
#include "earth.h"
#include "sun.h"

// The search samples the satellite's height above the station's horizon
// plane (km, positive above it: exactly where the elevation is above 0).
// Relative to the earth, in whose frame the plane stands still, the
// satellite moves at most at max_speed (km/s, below), so from a sample at
// height h nothing can cross the plane for |h| / max_speed seconds.  The
// search leaps that long, or step_seconds when that is less.  Why no pass
// of step_seconds or more is leapt over: a leap of the bound cannot pass a
// crossing at all; a step of step_seconds from a sample below the horizon
// at t ends at t + step_seconds, inside any pass that rises at r > t and
// sets at s >= r + step_seconds > t + step_seconds, so that pass has a
// sample above the horizon, and the halving between the two samples finds
// its rise.  Far below the horizon the plane is thousands of km away and
// a low orbit's leaps last many minutes.
constexpr int step_seconds = 30;
// Above the orbit's own speed at perigee and the earth's turning at
// apogee: what drag, the model's perturbations and the velocity's
// short-period terms add to the speed stays well within this share.
constexpr double speed_margin = 1.1;
// A speed no satellite of the model reaches relative to the earth (km/s),
// for a set whose orbit gives none.
constexpr double escape_bound = 20;
constexpr double earth_turn = sidereal_rate / seconds_per_day;   // rad/s
constexpr int retry_seconds = 3600;   // a search that found nothing, again after this
// The highest point: first sampled at this interval (s), then a
// golden-section search within one interval of the best sample, to 1 s.
constexpr int grid_seconds = 60;
constexpr double golden = 0.6180339887498949;
// Sunlight through a pass: sampled at this interval (s), a change halved to 1 s.
constexpr int light_seconds = 10;
// A sun 6 degrees or more below the horizon leaves the sky dark enough.
constexpr double dark_sun_degrees = -6;
// The sun's elevation changes by at most 15 degrees an hour, the earth's
// turning, and a little for its own motion: less than this, degrees a second.
constexpr double sun_rate = 0.005;

static void (*set_of)(int i);

void event_source(void (*use)(int i))
{
    set_of = use;
}

// What one search holds fixed: the station (rad, rad, km), the epoch's day
// count, the year with its January 0.0, and the speed bound (km/s).
static double s_lat, s_lon, s_h, s_epoch, s_jan0, s_speed;
static int s_year;

// One moment of the satellite seen from the station.
struct sample {
    int placed;       // 0: the model gave no position, taken as below the horizon
    double el, az;    // degrees, azimuth 0 to 360
    double height;    // above the horizon plane, km
    double up[3];     // the station's up, inertial frame
    double days;      // day count since 1950 Jan 0.0 UTC
};

// Takes satellite i's set and the station for a search from `from`.
static void begin(int i, time_t from)
{
    set_of(i);
    iflag = 1;   // one initialisation for the whole search
    double lat, lon, h;
    station_values(&lat, &lon, &h);
    s_lat = de2ra * lat;
    s_lon = de2ra * lon;
    s_h = h;
    s_epoch = epoch_days(kyear, kday);
    struct tm zulu = {};
    gmtime_r(&from, &zulu);
    // Days past the year's end count on from its January 0.0: thetag gives
    // the same day count for them.
    s_year = zulu.tm_year;
    s_jan0 = year_start(s_year);

    // The speed at perigee (vis-viva, earth radii a minute) and the turning
    // of the earth at apogee, in km/s.
    double a = pow(xke / xno, tothrd);   // semi-major axis, earth radii
    double perigee_speed = xke * sqrt((1 + eo) / (a * (1 - eo))) * xkmper / 60;
    double turning = earth_turn * a * (1 + eo) * xkmper;
    s_speed = speed_margin * (perigee_speed + turning);
    if (!(s_speed > 0 && s_speed < escape_bound))
        s_speed = escape_bound;
}

// The orbital state's satellite at `t` (seconds since 1970, with a fraction).
static void place(double t, sample *s)
{
    double obs_t[3], horizon[3][3], r[3], distance;
    s->days = t / seconds_per_day + day_1970;
    propagate((s->days - s_epoch) * xmnpda);
    s->placed = !orbit_error;
    if (!s->placed) {
        s->el = -90;
        s->az = 0;
        s->height = 0;   // nothing known: the next sample a step on
        return;
    }
    double lonp = fmod(thetag(s_year, s->days - s_jan0) + s_lon, twopi);
    station_frame(s_lat, s_h, lonp, obs_t, horizon);
    for (int k = 0; k < 3; k++) {
        r[k] = q[k] - obs_t[k];
        s->up[k] = horizon[0][k];
    }
    look_angles(r, horizon, &s->el, &s->az, &distance);
    if (s->az < 0)
        s->az += 360;
    s->height = horizon[0][0] * r[0] + horizon[0][1] * r[1] + horizon[0][2] * r[2];
    // The speed relative to the earth: should the model ever exceed the
    // bound, the bound follows it, with the margin.
    const double v[3] = {xdot + earth_turn * q[1], ydot - earth_turn * q[0], zdot};
    double speed = sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (speed * speed_margin > s_speed)
        s_speed = speed * speed_margin;
}

static int holds(const sample *s, int rise)
{
    return rise ? s->el > 0 : s->el <= 0;
}

// The search of find_event_until, on the set that begin took.
static int search(time_t from, time_t until, int rise, time_t *when)
{
    sample s;
    place((double)from, &s);
    if (holds(&s, rise)) {
        *when = from;
        return 1;
    }
    for (time_t t = from; t < until;) {
        double bound = fabs(s.height) / s_speed;   // s
        time_t leap = bound > step_seconds ? (time_t)bound : step_seconds;
        time_t next = until - t < leap ? until : t + leap;
        place((double)next, &s);
        if (holds(&s, rise)) {
            time_t lo = t, hi = next;
            while (hi - lo > 1) {
                time_t mid = lo + (hi - lo) / 2;
                place((double)mid, &s);
                if (holds(&s, rise))
                    hi = mid;
                else
                    lo = mid;
            }
            *when = hi;
            return 1;
        }
        t = next;
    }
    return 0;
}

int find_event_until(int i, time_t from, time_t until, int rising, time_t *when)
{
    begin(i, from);
    int result = search(from, until, rising, when);
    iflag = 1;   // the table's next computation initialises its own set
    return result;
}

int find_event(int i, time_t from, int rising, time_t *when)
{
    return find_event_until(i, from, from + search_hours * 3600, rising, when);
}

int look_at(int i, double t, double *azimuth, double *elevation)
{
    sample s;
    begin(i, (time_t)floor(t));
    place(t, &s);
    iflag = 1;
    if (!s.placed)
        return 0;
    *azimuth = s.az;
    *elevation = s.el;
    return 1;
}

// The highest point of the pass from `rise` to `set`, into `pass`.
static void highest(time_t rise, time_t set, pass_times *pass)
{
    sample s;
    double best_t = (double)rise, best_el = -91;
    for (time_t t = rise;; t += grid_seconds) {
        if (t > set)
            t = set;
        place((double)t, &s);
        if (s.el > best_el) {
            best_el = s.el;
            best_t = (double)t;
        }
        if (t == set)
            break;
    }
    // Golden section on the elevation, within a grid interval either side.
    double a = fmax((double)rise, best_t - grid_seconds), b = fmin((double)set, best_t + grid_seconds);
    double c = b - golden * (b - a), d = a + golden * (b - a);
    place(c, &s);
    double fc = s.el;
    place(d, &s);
    double fd = s.el;
    while (b - a > 1) {
        if (fc > fd) {
            b = d, d = c, fd = fc;
            c = b - golden * (b - a);
            place(c, &s);
            fc = s.el;
        } else {
            a = c, c = d, fc = fd;
            d = a + golden * (b - a);
            place(d, &s);
            fd = s.el;
        }
    }
    // The whole second of the highest elevation: either side of the
    // bracket's middle, or the best sample when it stands at an end.
    const double middle = (a + b) / 2;
    const double candidates[] = {floor(middle), ceil(middle), best_t};
    pass->high_el = -91;
    for (double t : candidates) {
        if (t < rise || t > set)
            continue;
        place(t, &s);
        if (s.el > pass->high_el) {
            pass->high_el = s.el;
            pass->high_az = s.az;
            pass->high = (time_t)t;
        }
    }
}

int find_pass(int i, time_t from, time_t until, pass_times *pass)
{
    begin(i, from);
    sample s;
    int result = 0;
    if (search(from, until, 1, &pass->rise) && pass->rise < until) {
        place((double)pass->rise, &s);
        pass->rise_az = s.az;
        if (!search(pass->rise, until, 0, &pass->set))
            pass->set = until;
        place((double)pass->set, &s);
        pass->set_az = s.az;
        highest(pass->rise, pass->set, pass);
        result = 1;
    }
    iflag = 1;
    return result;
}

// Sunlight on the satellite at `t` (placed into `s`), and the sine of the
// sun's elevation at the station (the sun's parallax, under 0.003 degree,
// left out).
static int lit_at(double t, sample *s, double *sun_sine)
{
    double toward[3], distance;
    place(t, s);
    if (!s->placed) {
        *sun_sine = 1;
        return 0;
    }
    const double r[3] = {q[0], q[1], q[2]};   // the satellite, km
    sun_at(s->days, toward, &distance);
    *sun_sine = s->up[0] * toward[0] + s->up[1] * toward[1] + s->up[2] * toward[2];
    return sunlit(r, toward, distance);
}

// The first second after `lo` up to `hi` at which the sunlight is no longer
// `was`, known to change between them.
static time_t light_change(time_t lo, time_t hi, int was)
{
    sample s;
    double sun_sine;
    while (hi - lo > 1) {
        time_t mid = lo + (hi - lo) / 2;
        if (lit_at((double)mid, &s, &sun_sine) == was)
            lo = mid;
        else
            hi = mid;
    }
    return hi;
}

char pass_seen(int i, const pass_times *pass)
{
    begin(i, pass->rise);
    const double dark = sin(dark_sun_degrees * de2ra);
    sample s;
    double sun_sine;
    int any_lit = 0, was = -1;
    char seen = 'E';
    for (time_t t = pass->rise, last = pass->rise;; last = t, t += light_seconds) {
        if (t > pass->set)
            t = pass->set;
        int lit = lit_at((double)t, &s, &sun_sine);
        if (was >= 0 && lit != was) {
            // Sunlight began or ended between the samples: the moment on its
            // sunlit side counts too, however short the sunlit part.
            time_t change = light_change(last, t, was);
            double change_sine;
            lit_at((double)(lit ? change : change - 1), &s, &change_sine);
            if (change_sine <= dark)
                seen = 'V';
        }
        was = lit;
        if (lit && sun_sine <= dark)
            seen = 'V';
        any_lit |= lit;
        if (seen == 'V')
            break;
        // Sunlit, and the sun cannot sink 6 degrees below the horizon
        // before the pass ends: seen by day or twilight only.
        double sun_degrees = asin(fmax(-1.0, fmin(1.0, sun_sine))) / de2ra;
        if (any_lit && sun_degrees - sun_rate * (double)(pass->set - t) > dark_sun_degrees) {
            seen = 'D';
            break;
        }
        if (t == pass->set) {
            seen = any_lit ? 'D' : 'E';
            break;
        }
    }
    iflag = 1;
    return seen;
}

time_t shadow_change(int i, time_t from, time_t until)
{
    begin(i, from);
    sample s;
    double sun_sine;
    int was = lit_at((double)from, &s, &sun_sine);
    time_t result = 0;
    for (time_t t = from; t < until && !result;) {
        time_t next = until - t < light_seconds ? until : t + light_seconds;
        if (lit_at((double)next, &s, &sun_sine) != was)
            result = light_change(t, next, was);
        t = next;
    }
    iflag = 1;
    return result;
}

// The table's event of each satellite of the catalogue.
static signed char searched[max_birds];   // 0: to be searched
static signed char rising[max_birds];     // the event sought: a rise, else a set
static signed char found[max_birds];      // one came within 24 hours
static signed char up_now[max_birds];     // the table's last elevation was above 0
static time_t event_at[max_birds];        // seconds since 1970, UTC
static time_t searched_at[max_birds];
static double station_lat, station_lon, station_h;   // of the searches: deg, deg, km

void forget_events(void)
{
    for (auto &s : searched)
        s = 0;
}

void page_moved(int offset, int old_offset, int rows)
{
    for (int i = offset; i < offset + rows && i < max_birds; i++)
        if (i < old_offset || i >= old_offset + rows)
            searched[i] = 0;
}

void note_up(int i, int up)
{
    up_now[i] = (signed char)(up != 0);
}

// Whether the event of satellite i must be searched (again) at `now`: a
// clock set back makes every event found since that moment stale, and
// perhaps one that came before it missed.
static int due(int i, time_t now)
{
    if (!searched[i] || rising[i] == up_now[i] || now < searched_at[i])
        return 1;
    return found[i] ? now >= event_at[i] : now >= searched_at[i] + retry_seconds;
}

int search_one(int offset, int rows, time_t now)
{
    double lat, lon, h;
    station_values(&lat, &lon, &h);
    if (lat != station_lat || lon != station_lon || h != station_h) {
        forget_events();
        station_lat = lat;
        station_lon = lon;
        station_h = h;
    }
    for (int i = offset; i < offset + rows; i++) {
        if (!due(i, now))
            continue;
        rising[i] = (signed char)!up_now[i];
        found[i] = (signed char)find_event(i, now, rising[i], &event_at[i]);
        searched_at[i] = now;
        searched[i] = 1;
        return 1;
    }
    return 0;
}

int known_event(int i, time_t now, int *is_found, time_t *when)
{
    if (due(i, now))
        return 0;
    *is_found = found[i];
    *when = event_at[i];
    return 1;
}
