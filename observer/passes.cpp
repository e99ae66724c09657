#include "observer/passes.h"

#include <cmath>

#include "model/constants.h"
#include "model/step.h"
#include "model/sgp4.h"
#include "model/thetag.h"
#include "observer/earth.h"
#include "observer/horizon.h"
#include "observer/sun.h"

// The search samples the satellite's height above the station's horizon
// plane (km, positive above it: exactly where the elevation is above 0).
// Relative to the earth, in whose frame the plane stands still, the
// satellite moves at most at a speed V and accelerates at most at A (both
// bounded from the orbit, below), so from a sample at a distance g (km)
// from the plane, moving away from it at g' (km/s), nothing can cross the
// plane before g / V seconds, nor before the time in which g + g' t - A t^2
// / 2 reaches 0.  Two more bounds hold before a rise: while the station's
// up is tilted far enough from the orbit's plane no point of the orbit is
// above the horizon, and that tilt changes no faster than the earth turns;
// and on the station's side of the earth gravity only drives the satellite
// down, so that the rest of the acceleration bounds the climb there.  And
// the height's own expansion about the sample to the second order (its
// second rate from the centre's pull and the turning frame), within
// bounds of what it leaves out, bounds it for minutes.  Each bound is a
// time b within which no crossing can come; the search leaps b and
// step_seconds more, or, when the expansion puts the crossing within that,
// to the second after it.  Why no pass of step_seconds or more is leapt
// over: from a sample below the horizon at t, a pass can rise only at r >
// t + b, and sets at s >= r + step_seconds > t + b + step_seconds, so a
// sample at t + b + step_seconds or before is either before its rise or
// within it, and the search between the two samples finds its rise.  Far
// below the horizon the plane is thousands of km away and a low orbit's
// leaps last many minutes, and for hours while the station is far from the
// orbit's plane (that tilt followed along the day); the expansion leaps far
// also where the satellite skims along below the horizon, and from a rise
// almost to the set.
constexpr int step_seconds = 30;
// Above the orbit's own speed at perigee and the earth's turning at
// apogee: what drag, the model's perturbations and the velocity's
// short-period terms add to the speed stays well within this share.
constexpr double speed_margin = 1.1;
constexpr double radius_margin = 1.02;   // of apogee, for the plane's bound below
// The station's up turns with the earth about the pole; the orbit's plane
// turns far slower (its node drifts at most some ten degrees a day, under a
// twentieth of the earth's rate, and it wobbles by a tenth of a degree
// within a revolution): their angle changes at less than the up's own rate
// and node_share of the earth's, and tilt_slack (rad) covers the wobble.
constexpr double node_share = 0.1;
// The plane's bound followed along the day: its steps, and a day at most.
constexpr int plane_tries = 40;
constexpr double plane_leap_most = 86400;
constexpr double tilt_slack = 0.0175;
// A speed (km/s) and an acceleration (km/s^2) that no satellite near the
// earth reaches relative to it, for a set whose orbit gives no bound.
constexpr double escape_bound = 20, fall_bound = 0.05;
// What the model's velocity may leave out (SGP's short-period rates), km/s.
constexpr double rate_slack = 0.01;
// What the model's acceleration may hold beyond the centre's pull and the
// turning frame's terms: the earth's flattening (J2, some 1.3e-5 km/s^2 in
// a low orbit), the sun and moon, and the models' own periodic terms, with
// room to spare, km/s^2; and a little for the rate of that, km/s^3.  Drag
// adds under SGP4 some 0.2 km/s^2 a unit of B* (1/earth radii; a
// re-entering set's, B* 0.01, some 2e-3 km/s^2), taken at drag_slack; and
// where the model's path between two samples shows more, the slack follows
// it.
constexpr double curve_slack = 1e-4, jerk_slack = 1e-6, drag_slack = 0.5;
constexpr double earth_turn = sidereal_rate / seconds_per_day;   // rad/s
// The highest point: found to 1 s over the whole pass when it lasts at most
// one_top_seconds (a low orbit's pass climbs once).  A longer pass may climb
// and sink more than once (a transfer orbit's, fast past perigee and slow
// towards apogee; an inclined geostationary satellite's, once a day): it is
// walked in steps within which the line of sight turns by at most
// top_turn (rad, from the speed and range at the step's start), and at
// most top_step_most seconds, and every top between two steps is found.
// A top the walk could miss climbs and sinks within one step, where the
// track on the sky spans under 3 degrees: it stands at most 1.5 degrees
// above the higher of the step's two ends.
constexpr int one_top_seconds = 1800;
constexpr double top_turn = 0.05;
constexpr int top_step_most = 3600;
// The list gives the highest point's time without a date, the first such
// time after the rise: a top a day or more after it would be misread.
constexpr time_t top_day = 86400;
constexpr int max_guesses = 8;   // interpolations of a root before halving
constexpr int polish_seconds = 30;
constexpr double golden = 0.6180339887498949;
// Sunlight through a pass: leaps of at least this (s), a change halved to 1 s.
constexpr int light_seconds = 10;
// A sun 6 degrees or more below the horizon leaves the sky dark enough.
constexpr double dark_sun_degrees = -6;
// The sun's elevation changes by at most 15 degrees an hour, the earth's
// turning, and a little for its own motion: less than this, degrees a second.
constexpr double sun_rate = 0.005;

static const ElementSet *sets;

static long calls[search_parts];
// The part that propagates: each step of a search names itself on entry.
static int counted = part_other;

long search_calls(int part)
{
    return calls[part];
}

void event_source(const ElementSet *table)
{
    sets = table;
}

// What one search holds fixed: the station's longitude (rad), its
// position and horizon as station_frame gives them at a sidereal angle of
// 0 (km; turned about the pole for each moment), the epoch's day count, and
// the bounds of the speed (km/s) and the acceleration (km/s^2).
static double s_lon, s_obs0[3], s_horizon0[3][3], s_epoch, s_speed, s_accel;
static double s_turning;   // the acceleration's bound less gravity's pull to the centre, km/s^2
static double s_gm;        // km^3/s^2
static double s_jerk;      // the bound of the acceleration's rate relative to the earth, km/s^3
static double s_curve_slack;   // what the acceleration may hold beyond the pulls reckoned, km/s^2
static double s_widest;   // the tilt of the orbit's plane from the up beyond which no rise can come, rad
static double s_widest_sine, s_tilt_rate;   // its sine; how fast the tilt can change, rad/s
// The horizon plane's distance from the centre along the up; the farthest
// and nearest the satellite comes to the centre, with the margins, km.
static double s_plane, s_apogee, s_low;
// The angle between the station's up and the satellite, seen from the
// centre, above which it cannot be above the horizon plane (from apogee),
// and below which it cannot be under it (from perigee), rad; how fast
// that angle can change, rad/s.
static double s_sky_out, s_sky_in, s_sky_rate;
static double s_up_turn;   // how fast the up turns, rad/s
// The cosine of the widest angle, along the orbit's plane, between the
// satellite and the up's foot there at which it can be above the plane;
// how fast the satellite goes round at most and at least, rad/s.
static double s_zone_cosine, s_round_most, s_round_least;

// One moment of the satellite seen from the station.
struct sample {
    int placed;       // 0: the model gave no position, taken as below the horizon
    double el, az;    // degrees, azimuth 0 to 360
    double clearance; // the elevation less the mask's there, degrees (without a mask, the elevation)
    double distance;  // from the station, km (with the angles)
    double across;    // the speed relative to the earth across the line of sight, km/s
    double height;    // above the horizon plane, km
    double rate;      // its rate, km/s
    double sweep;     // the most the line of sight can turn, speed over range, rad/s
    double climb;     // of the sign of the elevation's rate, km^3/s
    double curve;     // the height's second rate from the centre's pull and the turning frame, km/s^2
    double tilt;      // the angle between the station's up and the orbit's plane, rad
    double pole[3];   // the orbit's plane's unit normal, inertial
    double over;      // the satellite's distance from the centre along the up, km
    double sky;       // the angle between the up and the satellite, from the centre, rad
    double ahead;     // the up's foot on the orbit's plane ahead of the satellite, rad, -pi to pi
    double up[3];     // the station's up, inertial frame
    double days;      // day count since 1950 Jan 0.0 UTC
    double r[3];      // from the station, inertial, km
    double at[3];     // from the centre, inertial, km
    double vel[3];    // its rate, km/s
    double turn[2];   // cosine and sine of the station's sidereal angle
    // A guess's (below): the most the model's position (km) and velocity
    // (km/s) may lie from its own; 0 for the model's own sample.
    double off = 0, off_rate = 0;
};

// SGP4's initialisation of the satellite searched last: the pass list
// searches one satellite many times running (SGP initialises for every
// computation, as in the table).
static sgp4_state kept;

// The bounds from the farthest and the nearest the satellite comes to the
// centre (km, with the margins): the tilt beyond which no rise can come,
// the angles of the sky bounds, the zone along the plane.
static void reach_to(double apogee, double low)
{
    s_apogee = apogee, s_low = low;
    s_widest = apogee > s_plane ? acos(s_plane / apogee) + tilt_slack : 0;
    if (!std::isfinite(s_widest))
        s_widest = 0;   // no leap of the plane's bound
    s_widest_sine = sin(s_widest);
    s_sky_out = apogee > s_plane ? acos(s_plane / apogee) : 0;
    s_sky_in = low > s_plane ? acos(s_plane / low) : 0;
    if (!std::isfinite(s_sky_out))
        s_sky_out = M_PI;   // no leap of this bound
    if (!std::isfinite(s_sky_in))
        s_sky_in = 0;
    s_zone_cosine = cos(s_sky_out) - sin(tilt_slack);
}

// The most a guess of the mask's walk (below) usually misses the model's
// direction by, rad: s_mask_gain holds for it.
constexpr double guess_miss_most = 0.01;

// How fast the height over the mask can change as the direction turns:
// sqrt(1 + m^2), m at the highest elevation at which the model's direction
// or a guess's can meet the mask (degrees a degree; infinite at a wall).
static double s_mask_gain;
static double gain_at(double miss)
{
    const double meet = fmin(horizon_highest() * de2ra + 2 * miss, twopi / 4);   // rad
    return hypot(1.0, horizon_steepest() / cos(meet));
}

static void take_mask(void)
{
    s_mask_gain = gain_at(guess_miss_most);
}

// The gain for a sample that may miss by `miss` rad.
static double mask_gain(double miss)
{
    return miss <= guess_miss_most ? s_mask_gain : gain_at(miss);
}

// Takes satellite i's set and the station for a search.
static void begin(int i)
{
    counted = part_other;
    run_begin(sets[i], &kept);   // one initialisation for the whole search
    double lat, lon, h;
    station_values(&lat, &lon, &h);
    s_lon = de2ra * lon;
    station_frame(de2ra * lat, h, 0, s_obs0, s_horizon0);
    s_epoch = set_epoch(sets[i]);
    s_curve_slack = curve_slack + drag_slack * fabs(sets[i].bstar);
    take_mask();

    // The speed at perigee (vis-viva, earth radii a minute) and the turning
    // of the earth at apogee, in km/s.
    double a = pow(xke / xno, tothrd);   // semi-major axis, earth radii
    double perigee_speed = xke * sqrt((1 + eo) / (a * (1 - eo))) * xkmper / 60;
    double turning = earth_turn * a * (1 + eo) * xkmper;
    s_speed = speed_margin * (perigee_speed + turning);
    if (!(s_speed > 0 && std::isfinite(s_speed)))
        s_speed = escape_bound;
    // Gravity at perigee, and the turning frame's Coriolis and centrifugal
    // terms, in km/s^2.
    const double gm = xke * xke * xkmper * xkmper * xkmper / 3600;   // km^3/s^2
    const double perigee = a * (1 - eo) * xkmper;                    // km
    s_accel = speed_margin * (gm / (perigee * perigee) + 2 * earth_turn * s_speed +
                              earth_turn * earth_turn * a * (1 + eo) * xkmper);
    if (!(s_accel > 0 && std::isfinite(s_accel)))
        s_accel = fall_bound;
    // Without the pull to the centre: the turning frame's terms and the
    // earth's flattening (J2), at most three halves of J2 mu R^2 / r^4 and
    // a little, taken twice.
    s_turning = speed_margin * (2 * earth_turn * s_speed + earth_turn * earth_turn * a * (1 + eo) * xkmper +
                                3 * xj2 * gm * xkmper * xkmper / (perigee * perigee * perigee * perigee));
    if (!(s_turning > 0 && s_turning <= s_accel))
        s_turning = s_accel;
    // The rate of the centre's pull, mu (v - 3 (v . r^) r^) / r^3, is at most
    // mu v (1 + 3 e) / r^3 (the radial speed is at most e times the speed),
    // taken at perigee; the turning frame adds 2 w A + w^2 V.
    s_gm = gm;
    s_jerk = speed_margin * (gm * s_speed * (1 + 3 * eo) / (perigee * perigee * perigee) + 2 * earth_turn * s_accel +
                             earth_turn * earth_turn * s_speed) +
             jerk_slack;
    if (!(s_jerk > 0 && std::isfinite(s_jerk)))
        s_jerk = 0;   // no leap of this bound
    // The satellite moves in the plane of its orbit: with the station's up
    // tilted from that plane by b, the satellite's height over the centre
    // along the up is at most its distance times cos b, and the horizon
    // plane stands at up . obs from the centre.
    s_plane = s_horizon0[0][0] * s_obs0[0] + s_horizon0[0][2] * s_obs0[2];   // km
    const double apogee = radius_margin * a * (1 + eo) * xkmper;            // km
    // The up turns about the pole at the earth's rate, so its direction
    // moves at that rate times the cosine of the latitude.
    s_tilt_rate = earth_turn * (cos(de2ra * lat) + node_share);
    // Seen from the centre, the satellite at r is above the plane exactly
    // where the angle b between it and the up has r cos b > plane: never
    // beyond acos(plane / apogee), always within acos(plane / perigee).
    // The angle between two directions changes no faster than the two turn
    // together: the satellite's about the centre, fastest at perigee (its
    // angular momentum over the perigee's square), and the up's.
    reach_to(apogee, a * (1 - eo) * xkmper / radius_margin);
    s_up_turn = earth_turn * cos(de2ra * lat);
    const double momentum = sqrt(gm * a * xkmper * (1 - eo * eo));   // km^2/s
    const double far = a * (1 + eo) * xkmper;                      // apogee, km
    s_sky_rate = speed_margin * momentum / (perigee * perigee) + s_up_turn;
    // Along the plane: with the satellite off the plane it has at its
    // search's start by at most tilt_slack (rad), and the up tilted from it
    // by d, the angle b between the two has cos b <= cos d cos x + sin
    // tilt_slack, x their angle along the plane: cos x >= (cos W - sin
    // tilt_slack) / cos d for a satellite that can be above the plane, W
    // s_sky_out.  The satellite only goes forward along the plane.
    s_round_most = speed_margin * momentum / (perigee * perigee) / cos(tilt_slack);
    s_round_least = momentum / (far * far) / speed_margin;
    if (!(s_round_most > 0 && std::isfinite(s_round_most) && s_round_least > 0))
        s_round_most = s_round_least = 0;   // no leap of this bound
    if (!(s_sky_rate > 0 && std::isfinite(s_sky_rate)))
        s_sky_rate = INFINITY;   // no leap of this bound
}

// The station's horizon at the sidereal angle whose cosine and sine are
// `c` and `n`: station_frame's, from the one at 0 turned about the pole
// with station_frame's own products.
static void horizon_at(double c, double n, double horizon[3][3])
{
    horizon[0][0] = s_horizon0[0][0] * c;
    horizon[0][1] = s_horizon0[0][0] * n;
    horizon[0][2] = s_horizon0[0][2];
    horizon[1][0] = -n;
    horizon[1][1] = c;
    horizon[1][2] = 0;
    horizon[2][0] = s_horizon0[2][0] * c;
    horizon[2][1] = s_horizon0[2][0] * n;
    horizon[2][2] = s_horizon0[2][2];
}

// The elevation and azimuth of a sample placed without them.
static void add_angles(sample *s)
{
    double horizon[3][3], distance;
    if (!s->placed)
        return;
    horizon_at(s->turn[0], s->turn[1], horizon);
    look_angles(s->r, horizon, &s->el, &s->az, &distance);
    s->distance = distance;
    if (s->az < 0)
        s->az += 360;
    s->clearance = s->el - horizon_floor(s->az);
}

// The centre's pull at a distance whose square is `rr` (km^2), as a
// multiple of the position (1/s^2).
static double pull_of(double rr)
{
    return rr > 0 ? -s_gm / (rr * sqrt(rr)) : 0;
}

// Where a satellite at `at` (km from the centre, inertial) moving at `vel`
// (km/s) is `dt` seconds on, either way, by its path to the second order
// under the centre's pull alone; and the most (km) the model's path can
// leave that by then, the acceleration's slack aside: rate_slack t + s_jerk
// t^3 / 6 (the pull's own rate within s_jerk).
static void pull_path(const double at[3], const double vel[3], double dt, double out[3], double out_vel[3] = nullptr)
{
    const double pull = pull_of(at[0] * at[0] + at[1] * at[1] + at[2] * at[2]);
    for (int k = 0; k < 3; k++)
        out[k] = at[k] + dt * (vel[k] + dt * pull * at[k] / 2);
    for (int k = 0; out_vel && k < 3; k++)
        out_vel[k] = vel[k] + dt * pull * at[k];
}

static double path_slack(double dt)
{
    const double span = fabs(dt);   // s
    return span * (rate_slack + span * span * s_jerk / 6);
}

// The most (km) the model's path can leave pull_path's by `dt`, and its
// velocity pull_path's velocity (km/s): with the acceleration's slack.
static double guess_off(double dt)
{
    return path_slack(dt) + s_curve_slack * dt * dt / 2;
}

static double guess_rate_off(double dt)
{
    const double span = fabs(dt);   // s
    return rate_slack + span * (s_curve_slack + span * s_jerk / 2);
}

// The velocity relative to the earth (km/s, inertial axes) of a satellite
// at `at` (km from the centre) moving at `vel` (km/s, inertial).
static void ground_velocity(const double at[3], const double vel[3], double v[3])
{
    v[0] = vel[0] + earth_turn * at[1];
    v[1] = vel[1] - earth_turn * at[0];
    v[2] = vel[2];
}

// Relative to the earth, in whose frame the up stands still, the
// acceleration (km/s^2) at `at` (km from the centre, inertial) moving at
// `v` relative to the earth (km/s): the centre's pull, the Coriolis term
// -2 w x v and the centrifugal one -w x (w x q).
static void ground_accel(const double at[3], const double v[3], double accel[3])
{
    const double pull = pull_of(at[0] * at[0] + at[1] * at[1] + at[2] * at[2]);   // 1/s^2
    const double w2 = earth_turn * earth_turn;
    accel[0] = pull * at[0] + 2 * earth_turn * v[1] + w2 * at[0];
    accel[1] = pull * at[1] - 2 * earth_turn * v[0] + w2 * at[1];
    accel[2] = pull * at[2];
}

// The rest of a sample placed, from its moment, position and velocity
// (inertial, from the earth's centre); for a guess (`guessed`), only what
// the mask's walk asks of it, the orbit's bounds left to the model's own,
// and its sidereal angle's cosine and sine already in `turn`.
static void complete(sample *s, int angles, int guessed = 0)
{
    double obs_t[3], horizon[3][3];
    double *r = s->r;
    const double *p = s->at, *u = s->vel;
    // station_frame's station and horizon at this sidereal angle: those at
    // 0 turned about the pole, with station_frame's own products.
    // thetag's angle, left unreduced: sine and cosine reduce it exactly.
    if (!guessed) {
        const double lonp = sidereal_1950 + sidereal_rate * s->days + s_lon;
        s->turn[0] = cos(lonp);
        s->turn[1] = sin(lonp);
    }
    const double c = s->turn[0], n = s->turn[1];
    obs_t[0] = s_obs0[0] * c;
    obs_t[1] = s_obs0[0] * n;
    obs_t[2] = s_obs0[2];
    horizon_at(c, n, horizon);
    for (int k = 0; k < 3; k++) {
        r[k] = p[k] - obs_t[k];
        s->up[k] = horizon[0][k];
    }
    // The elevation is above 0 exactly where this, look_angles' first
    // component, is.
    s->height = 0;
    for (int k = 0; k < 3; k++)
        s->height = s->height + horizon[0][k] * r[k];
    if (angles)
        add_angles(s);
    // The speed relative to the earth: should the model ever exceed the
    // bound, the bound follows it, with the margin.
    double v[3];
    ground_velocity(p, u, v);
    double speed = sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    s->rate = s->up[0] * v[0] + s->up[1] * v[1] + s->up[2] * v[2];
    // The elevation is asin(height / range): its rate has the sign of
    // height' range^2 - height range range'.
    double rr = 0, rv = 0;
    for (int k = 0; k < 3; k++) {
        rr += r[k] * r[k];
        rv += r[k] * v[k];
    }
    s->across = rr > 0 ? sqrt(fmax(0.0, speed * speed - rv * rv / rr)) : speed;
    if (guessed)
        return;
    s->climb = s->rate * rr - s->height * rv;
    const double qq = p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
    double accel[3];
    ground_accel(p, v, accel);
    s->curve = s->up[0] * accel[0] + s->up[1] * accel[1] + s->up[2] * accel[2];
    s->sweep = rr > 0 ? speed / sqrt(rr) : 0;
    // The orbit's plane at this moment: its normal, r x v, inertial.
    const double normal[3] = {p[1] * u[2] - p[2] * u[1], p[2] * u[0] - p[0] * u[2], p[0] * u[1] - p[1] * u[0]};
    double nn = sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    double across = (s->up[0] * normal[0] + s->up[1] * normal[1] + s->up[2] * normal[2]) / nn;
    s->tilt = nn > 0 ? asin(fmin(1.0, fabs(across))) : 0;
    for (int k = 0; k < 3; k++)
        s->pole[k] = nn > 0 ? normal[k] / nn : 0;
    // How far the up's foot on the orbit's plane lies ahead of the
    // satellite, along its motion (the normal's own sense): the angle from
    // the satellite's direction to the up about the normal.
    double ahead_sine = 0;
    const double cross[3] = {p[1] * s->up[2] - p[2] * s->up[1], p[2] * s->up[0] - p[0] * s->up[2],
                             p[0] * s->up[1] - p[1] * s->up[0]};
    for (int k = 0; k < 3; k++)
        ahead_sine += cross[k] * normal[k];
    s->over = s->up[0] * p[0] + s->up[1] * p[1] + s->up[2] * p[2];
    s->ahead = nn > 0 ? atan2(ahead_sine / nn, s->over) : 0;
    s->sky = qq > 0 ? acos(fmax(-1.0, fmin(1.0, s->over / sqrt(qq)))) : 0;
    // Should the model's own turning exceed the bound, the bound follows it.
    const double turning = qq > 0 ? speed_margin * nn / qq + s_up_turn : 0;
    if (turning > s_sky_rate)
        s_sky_rate = turning;
    if (qq > 0 && speed_margin * nn / qq > s_round_most && s_round_most > 0)
        s_round_most = speed_margin * nn / qq;
    if (qq > 0 && nn / qq / speed_margin < s_round_least)
        s_round_least = nn / qq / speed_margin;
    // Farther out or nearer in than the set's orbit (drag's polynomial
    // taken back before the epoch lifts it), the bounds from the reach follow.
    const double radius = sqrt(qq);   // km
    if (radius * radius_margin > s_apogee || radius / radius_margin < s_low)
        reach_to(fmax(s_apogee, radius * radius_margin), fmin(s_low, radius / radius_margin));
    if (speed * speed_margin > s_speed)
        s_speed = speed * speed_margin;
}

// The orbital state's satellite at `t` (seconds since 1970, with a
// fraction): its height above the horizon plane, and with `angles` its
// elevation and azimuth too (the search needs only the height's sign).
static void place(double t, sample *s, int angles = 1)
{
    s->days = t / seconds_per_day + day_1970;
    calls[counted]++;
    run_propagate((s->days - s_epoch) * xmnpda);
    s->placed = !orbit_error;
    s->off = s->off_rate = 0;   // the model's own
    if (!s->placed) {
        s->el = s->clearance = -90;
        s->az = 0;
        s->height = 0;   // below the horizon; nothing known, the next sample a step on
        s->rate = 0;
        s->climb = 0;
        s->curve = 0;
        s->tilt = 0;
        s->over = 0;
        s->sky = 0;
        s->ahead = 0;
        s->sweep = 0;
        return;
    }
    for (int k = 0; k < 3; k++)
        s->at[k] = q[k];
    s->vel[0] = xdot, s->vel[1] = ydot, s->vel[2] = zdot;
    complete(s, angles);
}

// What the searches look for: a rise (the height above 0), a set (at 0 or
// below), the top of a pass (the elevation no longer climbing).
enum sought { a_set, a_rise, the_top };

static int holds(const sample *s, int kind)
{
    static const double sign[] = {-1, 1, -1};
    const double f = kind == the_top ? s->climb : s->height;
    return kind == a_rise ? f > 0 : sign[kind] * f >= 0;
}

// A value, continuous in time, that is below 0 before what is sought and
// at 0 or above once it holds.
static double towards(const sample *s, int kind)
{
    return kind == a_rise ? s->height : kind == a_set ? -s->height : -s->climb;
}

// The first second after `lo` up to `hi` at which what is sought holds,
// known to hold at `hi` and not at `lo` (their samples in `at_lo` and
// `at_hi`, left at the two seconds either side of it).  The value's root
// is taken by linear interpolation, an end that stays while the other
// moves twice running having its value halved (the Illinois rule), so
// that two or three samples usually do; halving after max_guesses.
static time_t refine(time_t lo, time_t hi, sample *at_lo, sample *at_hi, int kind, int angles)
{
    counted = kind == the_top ? part_top : part_roots;
    double f_lo = towards(at_lo, kind), f_hi = towards(at_hi, kind);
    int last = 0, guesses = 0;   // the end that moved last: -1 the low one, 1 the high one
    sample s;
    while (hi - lo > 1) {
        time_t mid = lo + (hi - lo) / 2;
        if (guesses++ < max_guesses && f_hi > f_lo) {
            double root = (double)lo + (double)(hi - lo) * (-f_lo / (f_hi - f_lo));
            mid = (time_t)floor(root + 0.5);
            mid = mid <= lo ? lo + 1 : mid >= hi ? hi - 1 : mid;
        }
        place((double)mid, &s, angles);
        if (holds(&s, kind)) {
            hi = mid, *at_hi = s, f_hi = towards(&s, kind);
            if (last == 1)
                f_lo /= 2;
            last = 1;
        } else {
            lo = mid, *at_lo = s, f_lo = towards(&s, kind);
            if (last == -1)
                f_hi /= 2;
            last = -1;
        }
    }
    return hi;
}

// The time (s) within which a satellite below the plane cannot come near
// enough along its orbit's plane to the up's foot there to rise.  Within a
// time h the up's tilt from the plane is at least d = tilt - r h (r
// s_tilt_rate), and at most tilt + r h; the foot turns along the plane at
// most at the up's rate over the cosine of that tilt.  The satellite comes
// no nearer to the foot than the zone of cos x >= s_zone_cosine / cos d
// round it before it has gone the angle to the zone's near edge at the sum
// of the two rates, nor (going round faster than the foot can) does the
// foot overtake it.  A time of the bound for h is a leap when no longer
// than h; h from the last time found, a few times over, the first the
// longest any gap can take.
static double by_plane_zone(const sample *s)
{
    if (s_round_most <= 0)
        return 0;
    double best = 0, h = 2 * M_PI / s_round_most;   // s: no gap takes longer
    for (int k = 0; k < 4; k++) {
        const double low = fmax(0.0, s->tilt - s_tilt_rate * h), high = s->tilt + s_tilt_rate * h;   // rad
        const double foot = high < M_PI / 2 ? s_up_turn / cos(high) : INFINITY;                       // rad/s
        if (!(foot < s_round_least))
            break;
        const double c = s_zone_cosine / cos(low);
        const double zone = c >= 1 ? 0 : acos(fmax(-1.0, c));   // rad
        const double gap = s->ahead > zone ? s->ahead - zone : s->ahead < -zone ? 2 * M_PI + s->ahead - zone : 0;
        const double reach = gap / (s_round_most + foot);   // s
        best = fmax(best, fmin(h, reach));
        h = reach;
    }
    return best;
}

// From a sample to one `dt` seconds later (their inertial positions and
// the first's velocity): where the model's path leaves the path of the
// centre's pull by more than the slacks allow, s_curve_slack follows it,
// with the margin.  Returns how far it left it, km.
static double follow_curve(const double at0[3], const double vel0[3], const double at1[3], double dt)
{
    if (dt == 0)
        return 0;
    double guess[3], off = 0;
    pull_path(at0, vel0, dt, guess);
    for (int k = 0; k < 3; k++)
        off += (at1[k] - guess[k]) * (at1[k] - guess[k]);
    const double rest = sqrt(off) - path_slack(dt);                // km
    const double shown = rest > 0 ? 2 * rest / (dt * dt) : 0;    // km/s^2
    if (speed_margin * shown > s_curve_slack)
        s_curve_slack = 2 * speed_margin * shown;
    return sqrt(off);
}

// The first t > 0 at which c0 + c1 t + c2 t^2 + c3 t^3 can be 0 or more,
// c0 < 0 < c3, to within a part of a second (from below): the cubic rises
// and falls between the roots of its rate, which are tried in order.
static double first_reach(double c0, double c1, double c2, double c3)
{
    auto f = [&](double t) { return c0 + t * (c1 + t * (c2 + t * c3)); };
    double ends[3] = {0, 0, 0};   // the rate's positive roots, then none
    int n = 0;
    const double a = 3 * c3, b = 2 * c2, disc = b * b - 4 * a * c1;
    if (disc > 0) {
        const double root = sqrt(disc), r1 = (-b - root) / (2 * a), r2 = (-b + root) / (2 * a);
        if (r1 > 0)
            ends[n++] = r1;
        if (r2 > 0)
            ends[n++] = r2;
    }
    double lo = 0, hi = 0;
    int k = 0;
    for (; k < n; k++) {
        if (f(ends[k]) >= 0) {
            hi = ends[k];
            break;
        }
        lo = ends[k];
    }
    if (k == n) {   // rising for good from lo
        double step = fmax(1.0, lo);
        hi = lo + step;
        while (f(hi) < 0 && hi < 1e9)
            step *= 2, hi = lo + step;
    }
    while (hi - lo > 0.25) {
        const double mid = (lo + hi) / 2;
        (f(mid) < 0 ? lo : hi) = mid;
    }
    return lo;
}

// The time (s) within which the height cannot reach the plane by its
// expansion to the second order about the sample: the height, its rate
// (to within rate_slack), the second rate from the centre's pull and the
// frame (to within s_curve_slack), and the third rate bounded by s_jerk.
static double by_expansion(const sample *s, int rise)
{
    if (!(s_jerk > 0))
        return 0;
    const double sign = rise ? 1 : -1;   // the height, or its opposite, to reach 0 from below
    const double g = sign * s->height;
    if (!(g < 0))
        return 0;
    return first_reach(g, sign * s->rate + rate_slack, (sign * s->curve + s_curve_slack) / 2, s_jerk / 6);
}

// The time (s) within which the up stays tilted from the orbit's plane by
// more than s_widest, followed along the day: with the plane's normal n
// held, up . n = A + B cos(psi), A and B from the station's latitude and
// n, psi turning at the earth's rate; n itself turns by at most
// node_share of that rate, which moves up . n by as much at most.  So up .
// n stays beyond sin s_widest while |A + B cos psi(t)| - r t does (r that
// rate), a function that changes at most at B w + r: leaps of its gap over
// that rate, a few of them, each within the time of the last.
static double by_plane_turning(const sample *s)
{
    if (!(s->tilt > s_widest))
        return 0;
    const double *n = s->pole;
    const double a = s_horizon0[0][2] * n[2], b = s_horizon0[0][0] * sqrt(n[0] * n[0] + n[1] * n[1]);
    const double phase = atan2(s->turn[1], s->turn[0]) - atan2(n[1], n[0]);   // rad
    const double drift = node_share * earth_turn, most = b * earth_turn + drift, wide = s_widest_sine;
    double t = 0;
    for (int k = 0; k < plane_tries; k++) {
        const double gap = fabs(a + b * cos(phase + earth_turn * t)) - drift * t - wide;
        if (!(gap > 0))
            break;
        t += gap / most;
        if (t > plane_leap_most)
            return plane_leap_most;
    }
    return t;
}

// The time (s) for which the height of a sample cannot reach the horizon:
// the longest of the bounds, seeking a rise or a set.
static double leap_bound(const sample *s, int rise)
{
    if (!s->placed)
        return 0;
    const double g = rise ? -s->height : s->height;                     // km
    const double away = (rise ? -s->rate : s->rate) - rate_slack;        // km/s
    const double by_speed = g / s_speed;
    const double by_fall = (away + sqrt(away * away + 2 * s_accel * g)) / s_accel;
    const double by_plane = rise && s->tilt > s_widest ? (s->tilt - s_widest) / s_tilt_rate : 0;
    const double by_turning = rise ? by_plane_turning(s) : 0;
    const double sky_gap = rise ? s->sky - s_sky_out : s_sky_in - s->sky;   // rad
    const double by_sky = sky_gap > 0 ? sky_gap / s_sky_rate : 0;
    const double by_zone = rise ? by_plane_zone(s) : 0;
    // Below the horizon on the station's side of the earth (over > 0), the
    // pull to the centre, -mu over / r^3 along the up, only drives the
    // satellite down, away from the plane: until over can reach 0 (over /
    // V), the height's rise is bounded by the rest of the acceleration.
    double by_near = 0;
    if (rise && s->over > 0) {
        by_near = (away + sqrt(away * away + 2 * s_turning * g)) / s_turning;
        by_near = fmin(by_near, s->over / s_speed);
    }
    const double by_taylor = by_expansion(s, rise);
    return fmax(fmax(fmax(by_speed, by_fall), fmax(fmax(by_plane, by_turning), by_near)),
                fmax(fmax(by_sky, by_zone), by_taylor));
}

// Where the height's expansion about the sample, to the second order and
// without the slacks, meets the plane (s, 0 when it does not ahead): near
// a crossing, within a step, it is off by far less than a second, so that
// a step to there lands at the crossing or just short of it.
static double crossing_guess(const sample *s, int rise)
{
    const double sign = rise ? 1 : -1;
    const double g = sign * s->height, rate = sign * s->rate, curve = sign * s->curve / 2;
    if (!(g < 0))
        return 0;
    if (fabs(curve) < 1e-12)
        return rate > 0 ? -g / rate : 0;
    const double disc = rate * rate - 4 * curve * g;
    if (disc < 0)
        return 0;
    const double root = sqrt(disc);
    const double r1 = (-rate - root) / (2 * curve), r2 = (-rate + root) / (2 * curve);
    const double lo = fmin(r1, r2), hi = fmax(r1, r2);
    return lo > 0 ? lo : hi > 0 ? hi : 0;
}

// A leap from `t` of a bound (s): the bound, no further than `until`, and a
// step past it (no stretch of step_seconds or more is leapt over).
static time_t leap_of(double bound, time_t t, time_t until)
{
    return (time_t)fmin(floor(bound), (double)(until - t)) + step_seconds;
}

// Above a mask, a leap into a pass longer than this (s) has its rise over
// the plane found to the second: the bounds that made the leap have held
// only if the rise lies within its last step.
constexpr time_t plane_span_most = 600;

// The search of find_event_until, on the set that begin took; from the
// sample `start` of `from` when one is at hand.  With `below`, a rise is
// not found to the second when its leap's span is short: `when` is the
// first sample's above the plane, and `below` holds the sample before it
// (perhaps without a position), with its second in `below_t`, which is
// `when` itself when the satellite is above the plane at `from` or the
// rise was found to the second.
static int search(time_t from, time_t until, int rise, time_t *when, sample *at = nullptr,
                  const sample *start = nullptr, sample *below = nullptr, time_t *below_t = nullptr)
{
    counted = rise ? part_rise : part_set;
    sample s;
    if (start)
        s = *start;
    else
        place((double)from, &s, 0);
    if (holds(&s, rise)) {
        *when = from;
        if (at)
            *at = s, add_angles(at);
        if (below)
            below->placed = 0, *below_t = from;
        return 1;
    }
    for (time_t t = from; t < until;) {
        // Or to where the crossing is expected, when that is within the step.
        time_t leap = leap_of(leap_bound(&s, rise), t, until);
        const double guess = crossing_guess(&s, rise);
        if (guess > 0 && guess >= (double)(leap - step_seconds) && guess <= (double)leap)
            leap = guess < 1 ? 1 : (time_t)ceil(guess);
        time_t next = until - t < leap ? until : t + leap;
        sample before = s;
        place((double)next, &s, 0);
        if (before.placed && s.placed)
            follow_curve(before.at, before.vel, s.at, (double)(next - t));
        if (holds(&s, rise)) {
            // Where the bounds hold the rise lies within the leap's last
            // step; a long one (and a model whose path may leave them) is
            // searched to the second, as without a mask.
            if (below && next - t <= plane_span_most) {
                *below = before, *below_t = t, *when = next;
            } else {
                *when = refine(t, next, &before, &s, rise, 0);
                if (below)
                    below->placed = 0, *below_t = *when;
            }
            if (at)
                *at = s, add_angles(at);
            return 1;
        }
        t = next;
    }
    return 0;
}

// With a horizon mask (observer/horizon.h) a satellite is up only above
// it, which it can only be above the horizon plane too.  The searches then
// find the plane's crossings as above, and from each rise over the plane
// walk the pass in leaps to where the satellite clears the mask (or from a
// moment above it, to where it no longer does).  A leap is a time within
// which the look cannot reach the mask.  The direction to the satellite
// turns at its speed across the line of sight over its distance: in a time
// h that speed grows by A h at most, the distance shrinks by V h at most,
// so the direction turns by at most h (u + A h) / (d - V h) rad.  The
// height over the mask (the elevation less the mask's under the satellite)
// changes at the elevation's rate less the mask's slope times the
// azimuth's; with m the steepest slope over the cosine of the elevation
// (below the mask's highest point, where alone it can meet the mask), by
// Cauchy and Schwarz at most sqrt(1 + m^2) times the rate at which the
// direction turns, whose square is the elevation's rate's plus the cosine
// times the azimuth's; above the highest point, only the elevation
// counts.  Leaps of step_seconds at least, so that every stretch above the
// mask of step_seconds or more has a sample in it, as for the plane.
//
// Between the model's samples the walk goes on guesses: the path from the
// last of them (the anchor) by pull_path, which the model's path leaves by
// at most guess_off km.  The true direction then lies within off / (d -
// off) rad of the guessed one, and its height over the mask within
// sqrt(1 + m^2) times that of the guess's: a guess farther from the mask
// than that tells on which side of it the satellite is, and its leap holds
// with the distance less off and the speed across more the velocity's
// slack.  Only where a guess cannot tell is the model asked, and at the
// second a crossing is found.
static int clear(const sample *s)
{
    return s->placed && s->clearance > 0;   // horizon_clear's test
}

// The most (rad) the model's direction may lie from a guess's (below).
static double guess_miss(const sample *s)
{
    return s->off > 0 ? s->off / (s->distance - s->off) : 0;
}

// Whether a sample is clear of the mask (1) or not (0), or, for a guess
// too near the mask to tell, -1.
static int clear_told(const sample *s)
{
    if (s->off == 0)
        return clear(s);
    if (!s->placed || !(s->distance > s->off))
        return -1;
    const double miss = guess_miss(s);   // rad
    if (s->el - miss / de2ra > horizon_highest())
        return 1;
    const double band = mask_gain(miss) * miss / de2ra;   // degrees
    if (!std::isfinite(band))
        return -1;
    return s->clearance > band ? 1 : s->clearance < -band ? 0 : -1;
}

// The longest h (s) in which the direction can turn by `turn` rad from a
// sample: the root of A h^2 + (u + turn V) h - turn d = 0, with a guess's
// distance less its offset and its speed across more its velocity's.
static double turn_time(const sample *s, double turn)
{
    const double d = s->distance - s->off, b = s->across + s->off_rate + turn * s_speed;
    return 2 * turn * d / (b + sqrt(b * b + 4 * s_accel * turn * d));
}

static double mask_leap(const sample *s)
{
    if (!s->placed || !(s->distance > s->off))
        return 0;
    const double top = horizon_highest(), miss = guess_miss(s), gain = mask_gain(miss);
    const double turn = fabs(s->clearance) * de2ra / gain - miss, over_top = (s->el - top) * de2ra - miss;
    const double by_mask = std::isfinite(gain) && top < 90 && turn > 0 ? turn_time(s, turn) : 0;
    const double by_top = over_top > 0 ? turn_time(s, over_top) : 0;
    return fmax(by_mask, by_top);
}

// How far a sample stands above the mask (degrees; below it, negative).
static double over_mask(const sample *s)
{
    return s->placed ? s->clearance : -90;
}

// What the walk knows of the model: its last sample and that sample's
// second; whether guesses are taken from it; and whether the model, asked
// again, has belied the guesses: a position off the last one's guess by
// more than guess_off, or none (a set's drag far beyond its bound, an
// orbit that reaches under the ground), when the walk is done again by the
// model alone.
struct anchor {
    sample s;
    time_t t;
    int guessing, belied;
};

// The model's sample at `t`, the new anchor.
static void anchor_at(time_t t, anchor *a, sample *s)
{
    place((double)t, s);
    const double dt = (double)(t - a->t);
    if (a->s.placed && s->placed) {
        const double bound = guess_off(dt);   // the guesses' own, before the slack follows the model
        if (follow_curve(a->s.at, a->s.vel, s->at, dt) > bound && a->guessing)
            a->belied = 1;
    } else if (a->guessing && a->s.placed) {
        a->belied = 1;   // no position where the guesses had one
    }
    a->s = *s, a->t = t;
}

// The satellite at `t` as far as the guess from the anchor tells whether
// it is clear of the mask, else the model's (the new anchor); its being
// clear returned.
static int clear_at(time_t t, anchor *a, sample *s)
{
    if (a->guessing && a->s.placed) {
        const double dt = (double)(t - a->t);
        pull_path(a->s.at, a->s.vel, dt, s->at, s->vel);
        s->days = (double)t / seconds_per_day + day_1970;
        s->placed = 1;
        // The anchor's sidereal angle turned by w: within a leap's w, under
        // 0.1 rad, the series' terms left out are under 2e-9.
        const double w = sidereal_rate * dt / seconds_per_day, ww = w * w;   // rad
        const double cx = fabs(w) < 0.1 ? 1 - ww / 2 * (1 - ww / 12) : cos(w);
        const double sx = fabs(w) < 0.1 ? w * (1 - ww / 6 * (1 - ww / 20)) : sin(w);
        s->turn[0] = a->s.turn[0] * cx - a->s.turn[1] * sx;
        s->turn[1] = a->s.turn[1] * cx + a->s.turn[0] * sx;
        complete(s, 1, 1);
        s->off = guess_off(dt), s->off_rate = guess_rate_off(dt);
        const int told = clear_told(s);
        if (told >= 0)
            return told;
    }
    anchor_at(t, a, s);
    return clear(s);
}

// A guess made the model's own sample of its second (the new anchor).
static void make_sure(time_t t, anchor *a, sample *s)
{
    if (s->off > 0)
        anchor_at(t, a, s);
}

// The first second after `lo` up to `hi` at which the sample's being clear
// of the mask is `wanted`, known to be so at `hi` (its sample `at_hi`) and
// not at `lo` (`at_lo`): by the Illinois rule on the height over the mask,
// as refine does, halving after max_guesses; the model's sample of that
// second left in `at_hi`.
static time_t refine_clear(time_t lo, time_t hi, const sample *at_lo, sample *at_hi, int wanted, anchor *a)
{
    const double sign = wanted ? 1 : -1;   // what is sought at 0 or above
    double f_lo = sign * over_mask(at_lo), f_hi = sign * over_mask(at_hi);
    int last = 0, guesses = 0;
    sample s;
    while (hi - lo > 1) {
        time_t mid = lo + (hi - lo) / 2;
        if (guesses++ < max_guesses && f_hi > f_lo) {
            const double root = (double)lo + (double)(hi - lo) * (-f_lo / (f_hi - f_lo));
            mid = (time_t)floor(root + 0.5);
            mid = mid <= lo ? lo + 1 : mid >= hi ? hi - 1 : mid;
        }
        if (clear_at(mid, a, &s) == wanted) {
            hi = mid, *at_hi = s, f_hi = sign * over_mask(&s);
            if (last == 1)
                f_lo /= 2;
            last = 1;
        } else {
            lo = mid, f_lo = sign * over_mask(&s);
            if (last == -1)
                f_hi /= 2;
            last = -1;
        }
    }
    make_sure(hi, a, at_hi);
    return hi;
}

// walk_mask's, taking guesses or not; -2 where the model belied them.
static int walk_on(time_t *t, time_t until, sample *s, int wanted, time_t *when, const sample *below, time_t below_t,
                   int guessing)
{
    anchor a = {*s, *t, guessing, 0};
    // Clear already at the first sample above the plane: it cleared the
    // mask since the last sample below the plane.
    if (clear(s) == wanted && below && below_t < *t - 1) {
        sample from = *below;
        add_angles(&from);
        *when = refine_clear(below_t, *t, &from, s, wanted, &a);
        return a.belied ? -2 : 1;
    }
    for (;;) {
        if (clear(s) == wanted) {
            *when = *t;
            return 1;
        }
        // Below the plane, surely: the plane's search takes over.
        if (wanted && !(s->placed && s->height + s->off > 0)) {
            make_sure(*t, &a, s);
            return a.belied ? -2 : -1;
        }
        if (*t >= until) {
            make_sure(*t, &a, s);
            return a.belied ? -2 : 0;
        }
        const time_t leap = leap_of(mask_leap(s), *t, until);
        const time_t next = until - *t < leap ? until : *t + leap;
        sample n;
        const int state = clear_at(next, &a, &n);
        if (a.belied)
            return -2;
        if (state == wanted) {
            *when = refine_clear(*t, next, s, &n, wanted, &a);
            *s = n;
            return a.belied ? -2 : 1;
        }
        *t = next;
        *s = n;
    }
}

// From `t`, sample `s` at hand (the model's, with its angles), to the first
// second up to `until` at which the sample's being clear is `wanted`; a
// rise gives up where the satellite sinks below the plane again (-1, `t`
// left there, and the model's sample of it in `s`).  1 and `when` (the
// model's sample of it in `s`), or 0 at `until`.  With `below`, `s` is the
// first sample above the plane, the one before it `below` at `below_t`.
// The walk goes on guesses; where the model belies them, it is walked
// again by the model alone.
static int walk_mask(time_t *t, time_t until, sample *s, int wanted, time_t *when, const sample *below = nullptr,
                     time_t below_t = 0)
{
    counted = part_mask;
    const time_t t0 = *t;
    const sample s0 = *s;
    const int found = walk_on(t, until, s, wanted, when, below, below_t, 1);
    if (found != -2)
        return found;
    *t = t0, *s = s0;
    return walk_on(t, until, s, wanted, when, below, below_t, 0);
}

// search's, above the mask when there is one.
static int search_up(time_t from, time_t until, int rise, time_t *when, sample *at = nullptr,
                     const sample *start = nullptr)
{
    if (horizon_points() == 0)
        return search(from, until, rise, when, at, start);
    sample s;
    time_t t = from;
    if (!rise) {
        counted = part_mask;
        if (start)
            s = *start;
        else
            place((double)t, &s);
        int found = walk_mask(&t, until, &s, 0, when);
        if (found > 0 && at)
            *at = s;
        return found > 0;
    }
    for (;;) {
        sample below;
        time_t below_t;
        if (!search(t, until, 1, &t, &s, start, &below, &below_t))
            return 0;
        const int found = walk_mask(&t, until, &s, 1, when, &below, below_t);
        if (found >= 0) {
            if (found && at)
                *at = s;
            return found;
        }
        start = &s;   // the model's sample where the satellite went below the plane
    }
}

int find_event_until(int i, time_t from, time_t until, int rising, time_t *when)
{
    begin(i);
    int result = search_up(from, until, rising, when);
    run_end();   // the table's next computation initialises its own set
    return result;
}

int find_event(int i, time_t from, int rising, time_t *when)
{
    return find_event_until(i, from, from + search_hours * 3600, rising, when);
}

int look_at(int i, double t, double *azimuth, double *elevation)
{
    sample s;
    begin(i);
    place(t, &s);
    run_end();
    if (!s.placed)
        return 0;
    *azimuth = s.az;
    *elevation = s.el;
    return 1;
}

void ground_track(int i, const double *t, int n, ground_point *out)
{
    run_begin(sets[i], &kept);
    const double epoch = set_epoch(sets[i]);
    for (int k = 0; k < n; k++) {
        ground_point &g = out[k];
        const double days = t[k] / seconds_per_day + day_1970;
        calls[part_other]++;
        run_propagate((days - epoch) * xmnpda);
        g.placed = !orbit_error;
        if (!g.placed)
            continue;
        // earth()'s subsatellite point, with place()'s sidereal angle.
        const double turned = atan2(q[1], q[0]) - (sidereal_1950 + sidereal_rate * days);
        g.lat = atan2(q[2], sqrt(q[0] * q[0] + q[1] * q[1])) / de2ra;
        g.lon = remainder(turned / de2ra, 360);
        g.height = sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]) - xkmper;
    }
    run_end();
}

// How far back a step of the look for the rise of a pass under way goes: a
// low orbit's pass lasts minutes, so one step back finds it down.
constexpr time_t rise_step_seconds = 2 * 3600;

time_t find_rise_before(int i, time_t b)
{
    // Back to a moment at or below the horizon, at most a day back ...
    const time_t earliest = b - search_hours * 3600;
    time_t from = b;
    double a, e = 1;
    int up = 1;
    while (from > earliest && up) {
        from = from - rise_step_seconds < earliest ? earliest : from - rise_step_seconds;
        if (!look_at(i, (double)from, &a, &e))
            break;   // no position there: taken as below the horizon
        up = horizon_clear(a, e);
    }
    // ... then on over the passes that ended since, to the one under way.
    for (;;) {
        time_t rise, set;
        if (!find_event_until(i, from, b, 1, &rise))
            return from;
        if (!find_event_until(i, rise, b, 0, &set))
            return rise;
        from = set;
    }
}

static void mark_light(pass_times *pass, time_t t, const sample *s);

// A high orbit's pass tops out slowly, and there the deep-space model's
// velocity (its lunar and solar terms' rates left out) can move the moment
// the elevation stops climbing by many seconds: the top is searched again
// about it, on the elevation itself, by golden sections to 1 s.
static void polish(time_t rise, time_t set, pass_times *pass)
{
    sample s;
    double a = fmax((double)rise, (double)(pass->high - polish_seconds));
    double b = fmin((double)set, (double)(pass->high + polish_seconds));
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
    const double middle = (a + b) / 2;
    const double either[] = {floor(middle), ceil(middle)};
    for (double t : either) {
        place(t, &s);
        if (t >= (double)rise && t <= (double)set && s.el > pass->high_el) {
            pass->high_el = s.el;
            pass->high_az = s.az;
            pass->high = (time_t)t;
        }
    }
}

// The elevation at `part` of the second from sample `a` to `b` (a second
// later), from the two samples alone: their positions and rates from the
// station joined by a cubic (Hermite's), whose error over a second is of
// the order of the position's third derivative, some 1e-5 km/s^3 for a low
// orbit (under 1e-8 degree), and the station's horizon of the moment.
static void within_second(const sample *a, const sample *b, double part, sample *out)
{
    out->placed = a->placed && b->placed;
    if (!out->placed)
        return;
    // The station's motion, the earth's turning of its place, inertial.
    double rate_a[3], rate_b[3];
    const sample *ends[] = {a, b};
    double *rates[] = {rate_a, rate_b};
    for (int e = 0; e < 2; e++) {
        const double *r = ends[e]->r, *at = ends[e]->at, *v = ends[e]->vel;
        const double place_of[3] = {at[0] - r[0], at[1] - r[1], at[2] - r[2]};   // the station, km
        rates[e][0] = v[0] + earth_turn * place_of[1];
        rates[e][1] = v[1] - earth_turn * place_of[0];
        rates[e][2] = v[2];
    }
    const double p = part, p2 = p * p, p3 = p2 * p;
    const double h00 = 2 * p3 - 3 * p2 + 1, h10 = p3 - 2 * p2 + p, h01 = -2 * p3 + 3 * p2, h11 = p3 - p2;
    for (int k = 0; k < 3; k++)
        out->r[k] = h00 * a->r[k] + h10 * rate_a[k] + h01 * b->r[k] + h11 * rate_b[k];
    const double lonp = sidereal_1950 + sidereal_rate * (a->days + p / seconds_per_day) + s_lon;
    out->turn[0] = cos(lonp);
    out->turn[1] = sin(lonp);
    add_angles(out);
}

// The climb's rate at a sample (km^3/s^2): climb = height' rr - height rv,
// with rr' = 2 rv and rv' = v . v + r . a, a from the centre's pull and the
// frame.
static double climb_rate(const sample *s)
{
    if (!s->placed)
        return 0;
    const double *p = s->at, *u = s->vel, *r = s->r;
    double v[3], accel[3], rr = 0, rv = 0, vv = 0, ra = 0;
    ground_velocity(p, u, v);
    ground_accel(p, v, accel);
    for (int k = 0; k < 3; k++)
        rr += r[k] * r[k], rv += r[k] * v[k], vv += v[k] * v[k], ra += r[k] * accel[k];
    return s->curve * rr + s->rate * rv - s->height * (vv + ra);
}

// Where the climb, from its values and rates at `a` and `b` joined by a
// cubic (Hermite's), passes 0 (s): within a second or two of where it
// does over a low orbit's pass.
static double climb_root(time_t a, time_t b, const sample *lo, const sample *hi)
{
    const double h = (double)(b - a);
    const double y0 = lo->climb, y1 = hi->climb, d0 = climb_rate(lo) * h, d1 = climb_rate(hi) * h;
    auto f = [&](double p) {
        const double p2 = p * p, p3 = p2 * p;
        return (2 * p3 - 3 * p2 + 1) * y0 + (p3 - 2 * p2 + p) * d0 + (-2 * p3 + 3 * p2) * y1 + (p3 - p2) * d1;
    };
    double l = 0, u = 1;   // f(l) > 0 >= f(u)
    while ((u - l) * h > 0.05) {
        const double m = (l + u) / 2;
        (f(m) > 0 ? l : u) = m;
    }
    return (double)a + (l + u) / 2 * h;
}

// The first second after `a` up to `b` at which the elevation no longer
// climbs (their samples `lo`, climbing, and `hi`, not, left at the two
// seconds either side of it): from the second after where climb_root puts
// it, a step of Newton's on the climb there, and the two seconds about
// where that puts it; else as refine finds it.
static time_t top_near(time_t a, time_t b, sample *lo, sample *hi)
{
    counted = part_top;
    const time_t g = (time_t)ceil(climb_root(a, b, lo, hi));
    if (!(g > a && g < b))
        return refine(a, b, lo, hi, the_top, 1);
    sample at_g;
    place((double)g, &at_g);
    const double rate = climb_rate(&at_g);
    const double newton = rate < 0 ? (double)g - at_g.climb / rate : (double)g;
    time_t t = (time_t)ceil(fmax((double)a + 1, fmin((double)b, newton)));   // the first second not climbing
    sample before, after;
    if (t == g) {
        after = at_g;
    } else if (t == g + 1 && !holds(&at_g, the_top)) {
        before = at_g;
        place((double)t, &after);
        if (holds(&after, the_top)) {
            *lo = before, *hi = after;
            return t;
        }
    } else {
        place((double)t, &after);
    }
    if (!holds(&after, the_top)) {   // the top lies after t
        *lo = after;
        return t >= b - 1 ? b : refine(t, b, lo, hi, the_top, 1);
    }
    if (t - 1 == g)
        before = at_g;
    else
        place((double)(t - 1), &before);
    if (!holds(&before, the_top)) {
        *lo = before, *hi = after;
        return t;
    }
    *hi = before;   // the top lies before t - 1
    return refine(a, t - 1, lo, hi, the_top, 1);
}

// The top of the pass between `a` and `b` (seconds; their samples `lo`,
// climbing, and `hi`, not), into `pass` when higher than what it holds:
// where the elevation stops climbing, found as the searches find a rise.
static void top_between(time_t a, time_t b, sample lo, sample hi, pass_times *pass)
{
    time_t t = top_near(a, b, &lo, &hi);
    const sample *top = hi.el > lo.el ? &hi : &lo;
    time_t top_t = hi.el > lo.el ? t : t - 1;
    double top_el = top->el;
    // Near the zenith the elevation turns within the second, by up to a
    // degree a second: its highest is taken between the two whole seconds,
    // where the climb passes 0 (near the zenith about linear in time, as
    // the sine of the elevation is about quadratic).  The time and azimuth
    // listed stay those of the nearer whole second: there the azimuth
    // swings by tens of degrees a second.
    sample peak;
    const double part = lo.climb / (lo.climb - hi.climb);   // of the second
    within_second(&lo, &hi, part, &peak);
    if (peak.placed && peak.el > top_el) {
        top_el = peak.el;
        top = part < 0.5 ? &lo : &hi;
        top_t = part < 0.5 ? t - 1 : t;
    }
    if (top_el > pass->high_el) {
        pass->high = top_t;
        pass->high_el = top_el;
        pass->high_az = top->az;
    }
    mark_light(pass, top_t, top);
}

// A whole second's sample as the highest point, when higher.
static void top_at(time_t t, const sample *s, pass_times *pass)
{
    if (s->placed && s->el > pass->high_el) {
        pass->high = t;
        pass->high_el = s->el;
        pass->high_az = s->az;
    }
}

// The highest point of the pass from `rise` to `set` (their samples at
// hand), into `pass`, with the azimuth of the second listed.  Still
// climbing at the end, or sinking from the start, the top is there.  A
// pass of more than a day (a geostationary satellite's) is searched over
// its first day (top_day seconds), the time of day then naming the moment.
static void highest(time_t rise, time_t set, const sample *at_rise, const sample *at_set, pass_times *pass)
{
    counted = part_top;
    pass->high_el = -90;
    top_at(rise, at_rise, pass);
    if (set - rise <= one_top_seconds) {
        top_at(set, at_set, pass);
        if (at_rise->climb > 0 && at_set->climb <= 0)
            top_between(rise, set, *at_rise, *at_set, pass);
        return;
    }
    const time_t end = set - rise >= top_day ? rise + top_day - 1 : set;
    sample before = *at_rise, s;
    for (time_t t = rise; t < end;) {
        const double bound = before.sweep > 0 ? top_turn / before.sweep : top_step_most;   // s
        const time_t step = bound >= top_step_most ? top_step_most : bound > 1 ? (time_t)bound : 1;
        const time_t next = end - t < step ? end : t + step;
        if (next == set)
            s = *at_set;
        else
            place((double)next, &s);
        top_at(next, &s, pass);
        mark_light(pass, next, &s);
        if (before.climb > 0 && s.climb <= 0)
            top_between(t, next, before, s, pass);
        before = s;
        t = next;
    }
    polish(rise, end, pass);
}

// find_pass's, from the mark `start` of `from` when one is at hand.
static int find_pass_from(int i, time_t from, time_t until, pass_times *pass, const light_mark *start)
{
    begin(i);
    sample rise, set, first;
    if (start) {
        first.placed = 1;
        first.days = (double)from / seconds_per_day + day_1970;
        for (int k = 0; k < 3; k++)
            first.at[k] = start->at[k], first.vel[k] = start->vel[k];
        complete(&first, 0);
    }
    int result = 0;
    pass->marks = 0;
    if (search_up(from, until, 1, &pass->rise, &rise, start ? &first : nullptr) && pass->rise < until) {
        pass->rise_az = rise.az;
        mark_light(pass, pass->rise, &rise);
        if (!search_up(pass->rise, until, 0, &pass->set, &set, &rise)) {
            pass->set = until;
            place((double)until, &set);
        }
        pass->set_az = set.az;
        pass->lost = !set.placed;
        mark_light(pass, pass->set, &set);
        // Behind a mask the satellite may still climb at the set second,
        // already hidden there: the top is sought over the seconds above
        // the mask, to the one before the set.
        time_t top_end = pass->set;
        sample last = set;
        if (horizon_points() && !clear(&set) && pass->set - 1 >= pass->rise) {
            top_end = pass->set - 1;
            place((double)top_end, &last);
        }
        highest(pass->rise, top_end, &rise, &last, pass);
        result = 1;
    }
    run_end();
    return result;
}

int find_pass(int i, time_t from, time_t until, pass_times *pass)
{
    return find_pass_from(i, from, until, pass, nullptr);
}

int find_pass_after(int i, time_t until, pass_times *pass)
{
    light_mark end;
    int have = 0;
    for (int k = 0; k < pass->marks && k < pass_light_marks; k++)
        if (pass->light[k].t == pass->set)
            end = pass->light[k], have = 1;
    return find_pass_from(i, pass->set, until, pass, have ? &end : nullptr);
}

// Sunlight on the satellite at `t` (placed into `s`), the sine of the
// sun's elevation at the station (the sun's parallax, under 0.003 degree,
// left out), and in `margin` a distance (km) the satellite must travel at
// least before its sunlight can change: to the surface of the shadow, the
// earth's disc drawn back from the sun (the sun's own motion, a degree a
// day, moves it by far less than the satellite in the time of a leap).
// The sine of the sun's elevation at the station at `days` (its up there
// as place() turns it), with the sun's direction and distance.
static double sun_sine_at(double days, double toward[3], double *distance)
{
    double horizon[3][3];
    const double lonp = sidereal_1950 + sidereal_rate * days + s_lon;
    horizon_at(cos(lonp), sin(lonp), horizon);
    sun_at(days, toward, distance);
    return horizon[0][0] * toward[0] + horizon[0][1] * toward[1] + horizon[0][2] * toward[2];
}

// Sunlight on a placed sample's satellite with the sun at `toward` and
// `distance`, and in `margin` a distance (km) the satellite must travel at
// least before its sunlight can change: to the surface of the shadow, the
// earth's disc drawn back from the sun (the sun's own motion, a degree a
// day, moves it by far less than the satellite in the time of a leap).
static int light_of(const sample *s, const double toward[3], double distance, double *margin)
{
    const double *r = s->at;   // the satellite, km
    // Along the sun's direction, and off its line through the centre.
    double along = r[0] * toward[0] + r[1] * toward[1] + r[2] * toward[2], off = 0;
    for (int k = 0; k < 3; k++)
        off += (r[k] - along * toward[k]) * (r[k] - along * toward[k]);
    off = sqrt(off) - xkmper;
    int lit = sunlit(r, toward, distance);
    if (lit)
        *margin = along >= 0 ? fmax(along, off) : fabs(off);
    else
        *margin = fmin(-along, -off);
    if (!(*margin >= 0))
        *margin = 0;   // the two tests part by a rounding: none
    return lit;
}

// A sample's sunlight as a mark of its pass, when there is room.
static void mark_light(pass_times *pass, time_t t, const sample *s)
{
    if (!s->placed || pass->marks >= pass_light_marks)
        return;
    double toward[3], distance, margin;
    sun_at(s->days, toward, &distance);
    light_mark &m = pass->light[pass->marks++];
    m.lit = light_of(s, toward, distance, &margin);
    m.keeps = margin;
    m.t = t;
    for (int k = 0; k < 3; k++)
        m.at[k] = s->at[k], m.vel[k] = s->vel[k];
}

// Sunlight on the satellite at `t` from the pass's nearest mark: its path
// there as pull_path gives it, which the model's path leaves by at most
// guess_off.  1 with the light in `lit` and what is left of its margin,
// when the guess's margin exceeds that; else 0.
static int guess_light(const pass_times *pass, double t, const double toward[3], double distance, sample *s,
                       double *margin, int *lit)
{
    const light_mark *m = &pass->light[0];
    for (int k = 1; k < pass->marks && k < pass_light_marks; k++)
        if (fabs(t - (double)pass->light[k].t) < fabs(t - (double)m->t))
            m = &pass->light[k];
    const double tau = t - (double)m->t;   // s
    pull_path(m->at, m->vel, tau, s->at);
    const double off = guess_off(tau);   // km
    double guessed;
    *lit = light_of(s, toward, distance, &guessed);
    if (!(guessed > off))
        return 0;
    *margin = guessed - off;
    return 1;
}

// Sunlight on the satellite at `t` (placed into `s` when the pass's marks
// leave it open), the sine of the sun's elevation at the station (the
// sun's parallax, under 0.003 degree, left out), and in `margin` what
// light_of gives, or what is left of a mark's: its satellite has gone at
// most s_speed times the time between.
static int lit_at(const pass_times *pass, double t, sample *s, double *sun_sine, double *margin)
{
    double toward[3], distance;
    *sun_sine = sun_sine_at(t / seconds_per_day + day_1970, toward, &distance);
    int best = -1;
    double left = -1;
    for (int k = 0; pass && k < pass->marks && k < pass_light_marks; k++) {
        const double rest = pass->light[k].keeps - fabs(t - (double)pass->light[k].t) * s_speed;   // km
        if (rest >= 0 && rest > left)
            best = k, left = rest;
    }
    if (best >= 0) {
        *margin = left;
        return pass->light[best].lit;
    }
    if (pass && pass->marks > 0 && guess_light(pass, t, toward, distance, s, margin, &best))
        return best;
    place(t, s, 0);
    if (!s->placed) {
        *sun_sine = 1;
        *margin = 0;
        return 0;
    }
    return light_of(s, toward, distance, margin);
}

// The next moment of a walk through sunlight from `t`, up to `until`.
static time_t light_step(time_t t, time_t until, double margin)
{
    double bound = margin / s_speed;   // s
    time_t leap = bound > light_seconds ? (time_t)bound : light_seconds;
    return until - t < leap ? until : t + leap;
}

// The first second after `lo` up to `hi` at which the sunlight is no longer
// `was`, known to change between them.
static time_t light_change(const pass_times *pass, time_t lo, time_t hi, int was)
{
    sample s;
    double sun_sine, margin;
    while (hi - lo > 1) {
        time_t mid = lo + (hi - lo) / 2;
        if (lit_at(pass, (double)mid, &s, &sun_sine, &margin) == was)
            lo = mid;
        else
            hi = mid;
    }
    return hi;
}

// The pass is walked in leaps within which the sunlight cannot change (a
// sunlit part shorter than light_seconds may be missed), the sky looked at
// in every sunlit sample, over the seconds the pass is listed for: from
// the rise to the second before the set (at the set it is down).
char pass_seen(int i, const pass_times *pass)
{
    begin(i);
    counted = part_light;
    // What the pass's own samples show of the model's path, for the paths
    // guessed from them.
    for (int a = 0; a < pass->marks && a < pass_light_marks; a++)
        for (int b = 0; b < pass->marks && b < pass_light_marks; b++)
            if (a != b)
                follow_curve(pass->light[a].at, pass->light[a].vel, pass->light[b].at,
                             (double)(pass->light[b].t - pass->light[a].t));
    const time_t last = pass->set - 1 > pass->rise ? pass->set - 1 : pass->rise;
    const double dark = sin(dark_sun_degrees * de2ra);
    sample s;
    double sun_sine, margin;
    time_t t = pass->rise;
    int lit = lit_at(pass, (double)t, &s, &sun_sine, &margin), any_lit = 0;
    char seen = 0;
    while (!seen) {
        if (lit && sun_sine <= dark)
            seen = 'V';
        any_lit |= lit;
        // Sunlit, and the sun cannot sink 6 degrees below the horizon
        // before the pass ends: seen by day or twilight only.
        double sun_degrees = asin(fmax(-1.0, fmin(1.0, sun_sine))) / de2ra;
        if (!seen && any_lit && sun_degrees - sun_rate * (double)(last - t) > dark_sun_degrees)
            seen = 'D';
        if (seen || t >= last)
            break;
        time_t next = light_step(t, last, margin);
        const double sine_before = sun_sine;
        int now_lit = lit_at(pass, (double)next, &s, &sun_sine, &margin);
        // The sunlight changed between the samples.  The sunlit one has been
        // or will be looked at; only when the sky turned dark or light
        // between them too can the sunlit part hold a dark moment that
        // neither sample has, and then the change is found to the second.
        if (now_lit != lit && (sine_before <= dark) != (sun_sine <= dark)) {
            time_t change = light_change(pass, t, next, lit);
            double change_sine, change_margin;
            lit_at(pass, (double)(now_lit ? change : change - 1), &s, &change_sine, &change_margin);
            any_lit = 1;
            if (change_sine <= dark)
                seen = 'V';
            lit_at(pass, (double)next, &s, &sun_sine, &margin);
        }
        t = next;
        lit = now_lit;
    }
    run_end();
    return seen ? seen : any_lit ? 'D' : 'E';
}

time_t shadow_change(int i, time_t from, time_t until)
{
    begin(i);
    counted = part_light;
    sample s;
    double sun_sine, margin;
    int was = lit_at(nullptr, (double)from, &s, &sun_sine, &margin);
    time_t result = 0;
    for (time_t t = from; t < until && !result;) {
        time_t next = light_step(t, until, margin);
        if (lit_at(nullptr, (double)next, &s, &sun_sine, &margin) != was)
            result = light_change(nullptr, t, next, was);
        t = next;
    }
    run_end();
    return result;
}

void passes_reset(void)
{
    sets = nullptr;
    s_lon = s_epoch = s_speed = s_accel = 0;
    for (double &v : s_obs0)
        v = 0;
    for (auto &row : s_horizon0)
        for (double &v : row)
            v = 0;
    s_turning = s_widest = s_widest_sine = s_tilt_rate = 0;
    s_curve_slack = s_gm = s_jerk = 0;
    s_plane = s_apogee = s_low = 0;
    s_sky_out = s_sky_in = s_sky_rate = s_up_turn = 0;
    s_zone_cosine = s_round_most = s_round_least = 0;
    kept = {};
    for (long &c : calls)
        c = 0;
    counted = part_other;
}
