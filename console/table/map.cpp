#include "console/table/map.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "model/constants.h"
#include "model/thetag.h"
#include "observer/clock.h"
#include "observer/earth.h"
#include "observer/passes.h"
#include "observer/sun.h"
#include "console/inputs/catalogue.h"
#include "console/terminal/cells.h"
#include "console/terminal/conio.h"
#include "console/table/coast.h"
#include "console/table/rows.h"
#include "console/table/screen.h"
#include "console/table/sky.h"

// The widest map: a terminal of sky_min_cols or more shows the sky plot,
// and the map under the table only.  Its rows: a quarter of the width.
constexpr int most_cols = sky_min_cols - 1;
constexpr int most_rows = (most_cols + 2) / 4;
// Braille dots a cell: 2 across, 4 down; the pattern's bit of each dot
// (U+2800 plus the bits of the dots that are on).
constexpr int dots_across = 2, dots_down = 4;
constexpr char32_t braille = 0x2800;
static const uint8_t dot_bit[dots_down][dots_across] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
// The ground track: a sample every degree of the orbit (its period over
// per_orbit), one orbit back and one ahead of now; the footprint's rim
// at every degree round its centre.
constexpr int per_orbit = 360;
constexpr int track_samples = 2 * per_orbit + 1;
constexpr int rim_points = 360;

// What the map draws, each in its look on a UTF-8 terminal and in ASCII;
// where marks share a cell the later kind in this order wins.
enum mark { mark_sea, mark_land, mark_footprint, mark_track, mark_station, marks };
static const struct {
    char ascii;
    cell look;   // .ch: that of a UTF-8 terminal, 0 for the cell's dots in Braille
} mark_look[marks] = {
    {' ', {' ', default_colour, default_colour}},
    {'#', {0, 2, default_colour}},     // green
    {'*', {0, 11, default_colour}},    // light cyan
    {'.', {0, 14, default_colour}},    // yellow, as the sky plot's pass
    {'+', {'+', 15, default_colour}},  // bright white
};
// A land cell in ASCII: half its dots or more on land.
constexpr int ascii_land_dots = dots_across * dots_down / 2;

// Made once per size: where the map stands and its land, dot by dot.
static map_plan land_plan;
static int land_unicode;
static uint8_t land[most_rows * dots_down][most_cols * dots_across];
static cell base[most_rows][most_cols];
static double cell_sin_lat[most_rows], cell_cos_lat[most_rows];   // at each row's centre
static double cell_sin_lon[most_cols], cell_cos_lon[most_cols];   // at each column's centre

// Once a second: the dots of the moving marks, by cell, and what was drawn.
static uint8_t track_bits[most_rows][most_cols], foot_bits[most_rows][most_cols];
static int drawn_cols, drawn_rows, drawn_offset, drawn_page, drawn_followed;
static time_t drawn_second;
static int drawn;

// The followed satellite's ground track: slot k % track_samples holds the
// sample of step k (its moment k * track_step seconds since 1970).
static int track_of = -1;
static double track_step;
static ground_point track[track_samples];
static long track_slot[track_samples];
static double batch_t[track_samples + 1];
static ground_point batch[track_samples + 1];
static int batch_slot[track_samples + 1];
static long batch_k[track_samples + 1];

static int bounded(int n, int least, int most)
{
    return n < least ? least : n > most ? most : n;
}

map_plan map_fit(int cols, int rows)
{
    map_plan plan = {1, map_top, 0, 0};
    if (rows < map_min_rows || cols < screen_cols)
        return plan;
    plan.cols = sky_fit(cols, rows).ry > 0 ? screen_cols : std::min(cols, most_cols);
    plan.rows = std::min(rows - map_top + 1, (plan.cols + 2) / 4);
    return plan;
}

int map_every_key(int cols, int rows)
{
    return cols > screen_cols && map_fit(cols, rows).cols > 0;
}

// The dot (0-based, across and down) of a point on a map of `cols` by
// `rows` cells.
static void dot_of(const map_plan &plan, double lat, double lon, int *px, int *py)
{
    const int across = plan.cols * dots_across, down = plan.rows * dots_down;
    double east = lon - 360 * floor((lon + 180) / 360);   // -180 to below 180
    lat = lat < -90 ? -90 : lat > 90 ? 90 : lat;
    *px = bounded((int)floor((east + 180) / 360 * across), 0, across - 1);
    *py = bounded((int)floor((90 - lat) / 180 * down), 0, down - 1);
}

map_spot map_project(const map_plan &plan, double lat, double lon)
{
    int px, py;
    dot_of(plan, lat, lon, &px, &py);
    return {plan.left + px / dots_across, plan.top + py / dots_down};
}

// The land, dot by dot: along each row of dots, the crossings of the rings
// with its latitude, sorted; a dot between the first and second, the third
// and fourth ... is on land.
static void make_land(const map_plan &plan)
{
    static double crossing[8192];   // more than any latitude crosses
    const int across = plan.cols * dots_across, down = plan.rows * dots_down;
    for (int py = 0; py < down; py++) {
        const double lat = 100 * (90 - (py + 0.5) * 180 / down);   // hundredths of a degree
        int n = 0;
        for (int r = 0; r < coast_rings; r++) {
            const int first = coast_start[r], end = coast_start[r + 1];
            for (int k = first; k < end; k++) {
                const coast_point &a = coast[k], &b = coast[k + 1 < end ? k + 1 : first];
                if ((a.lat <= lat) == (b.lat <= lat) || n == (int)(sizeof crossing / sizeof *crossing))
                    continue;
                crossing[n++] = a.lon + (lat - a.lat) * (b.lon - a.lon) / (b.lat - a.lat);
            }
        }
        std::sort(crossing, crossing + n);
        for (int px = 0; px < across; px++)
            land[py][px] = 0;
        for (int k = 0; k + 1 < n; k += 2)
            for (int px = 0; px < across; px++) {
                const double lon = 100 * (-180 + (px + 0.5) * 360 / across);
                if (lon >= crossing[k] && lon < crossing[k + 1])
                    land[py][px] = 1;
            }
    }
}

// The pattern of `bits` as the cell of a mark: its Braille on a UTF-8
// terminal, its ASCII character elsewhere.
static cell look_of(mark m, int bits, int unicode)
{
    cell c = mark_look[m].look;
    if (!unicode)
        c.ch = (unsigned char)mark_look[m].ascii;
    else if (c.ch == 0)
        c.ch = braille + (char32_t)bits;
    return c;
}

static void make_base(const map_plan &plan, int unicode)
{
    make_land(plan);
    for (int r = 0; r < plan.rows; r++)
        for (int c = 0; c < plan.cols; c++) {
            int bits = 0, count = 0;
            for (int dy = 0; dy < dots_down; dy++)
                for (int dx = 0; dx < dots_across; dx++)
                    if (land[r * dots_down + dy][c * dots_across + dx]) {
                        bits |= dot_bit[dy][dx];
                        count++;
                    }
            const int shown = unicode ? count > 0 : count >= ascii_land_dots;
            base[r][c] = look_of(shown ? mark_land : mark_sea, bits, unicode);
        }
    for (int r = 0; r < plan.rows; r++) {
        const double lat = (90 - (r + 0.5) * 180 / plan.rows) * de2ra;
        cell_sin_lat[r] = sin(lat);
        cell_cos_lat[r] = cos(lat);
    }
    for (int c = 0; c < plan.cols; c++) {
        const double lon = (-180 + (c + 0.5) * 360 / plan.cols) * de2ra;
        cell_sin_lon[c] = sin(lon);
        cell_cos_lon[c] = cos(lon);
    }
    land_plan = plan;
    land_unicode = unicode;
}

static int same_plan(const map_plan &a, const map_plan &b)
{
    return a.left == b.left && a.top == b.top && a.cols == b.cols && a.rows == b.rows;
}

static void put_dot(uint8_t bits[most_rows][most_cols], const map_plan &plan, double lat, double lon)
{
    int px, py;
    dot_of(plan, lat, lon, &px, &py);
    bits[py / dots_down][px / dots_across] |= dot_bit[py % dots_down][px % dots_across];
}

// The followed satellite's samples from one orbit back to one ahead of
// `now`, each computed once: only the steps new since the last second are,
// with the point of `now` itself last (left in *here).
static int update_track(int i, double now, ground_point *here)
{
    if (i != track_of) {
        // A step of a degree of the orbit: its period from the mean motion
        // (rad a minute), in seconds.
        const double motion = element_sets[i].xno;
        track_of = i;
        track_step = motion > 0 && std::isfinite(motion) ? 60 * 2 * M_PI / motion / per_orbit : 0;
        for (long &s : track_slot)
            s = -1;
    }
    if (!(track_step > 0))
        return 0;
    const long now_step = (long)floor(now / track_step);
    int n = 0;
    for (long k = now_step - per_orbit; k <= now_step + per_orbit; k++) {
        const int slot = (int)(((k % track_samples) + track_samples) % track_samples);
        if (track_slot[slot] == k)
            continue;
        batch_t[n] = (double)k * track_step;
        batch_k[n] = k;
        batch_slot[n++] = slot;
    }
    batch_t[n] = now;
    ground_track(i, batch_t, n + 1, batch);
    for (int k = 0; k < n; k++) {
        track[batch_slot[k]] = batch[k];
        track_slot[batch_slot[k]] = batch_k[k];
    }
    *here = batch[n];
    return 1;
}

// The footprint of a satellite over (lat, lon) at `height` km: the circle
// on the earth, a sphere of the equatorial radius, within which it stands
// above the horizon, its angular radius acos(R / (R + h)) from the centre.
static void make_footprint(const map_plan &plan, const ground_point &g)
{
    if (!(g.height > 0))
        return;
    const double rho = acos(xkmper / (xkmper + g.height));
    const double lat0 = g.lat * de2ra, lon0 = g.lon * de2ra;
    for (int k = 0; k < rim_points; k++) {
        const double bearing = 2 * M_PI * k / rim_points;
        const double s = sin(lat0) * cos(rho) + cos(lat0) * sin(rho) * cos(bearing);
        const double lat = asin(s < -1 ? -1 : s > 1 ? 1 : s);
        const double lon = lon0 + atan2(sin(bearing) * sin(rho) * cos(lat0), cos(rho) - sin(lat0) * s);
        put_dot(foot_bits, plan, lat / de2ra, lon / de2ra);
    }
}

// The sun's direction over the earth at `now`: the sine and cosine of its
// declination, and of the longitude it stands over.
static void subsolar(double now, double *sin_dec, double *cos_dec, double *sin_lon, double *cos_lon)
{
    double toward[3], distance;
    const double days = now / seconds_per_day + day_1970;
    sun_at(days, toward, &distance);
    const double lon = atan2(toward[1], toward[0]) - (sidereal_1950 + sidereal_rate * days);
    const double dec = asin(toward[2]);
    *sin_dec = sin(dec);
    *cos_dec = cos(dec);
    *sin_lon = sin(lon);
    *cos_lon = cos(lon);
}

static void compose(const map_plan &plan, int offset, int rows, int followed, double now)
{
    const int unicode = land_unicode;
    for (int r = 0; r < plan.rows; r++)
        for (int c = 0; c < plan.cols; c++)
            track_bits[r][c] = foot_bits[r][c] = 0;
    ground_point here;
    if (followed >= 0 && followed < birds && update_track(followed, now, &here)) {
        for (const ground_point &g : track)
            if (g.placed)
                put_dot(track_bits, plan, g.lat, g.lon);
        if (here.placed)
            make_footprint(plan, here);
    }
    double sd, cd, sl, cl;
    subsolar(now, &sd, &cd, &sl, &cl);
    for (int r = 0; r < plan.rows; r++)
        for (int c = 0; c < plan.cols; c++) {
            cell shown = track_bits[r][c]  ? look_of(mark_track, track_bits[r][c], unicode)
                         : foot_bits[r][c] ? look_of(mark_footprint, foot_bits[r][c], unicode)
                                           : base[r][c];
            // The sun below the horizon at the cell's centre: the cosine of
            // its distance from the subsolar point is below 0.
            const double cos_lon = cell_cos_lon[c] * cl + cell_sin_lon[c] * sl;
            if (cell_sin_lat[r] * sd + cell_cos_lat[r] * cd * cos_lon < 0)
                shown.bg = night_colour;
            put_cell(plan.left + c, plan.top + r, shown);
        }
    double lat, lon, h;
    station_values(&lat, &lon, &h);
    map_spot s = map_project(plan, lat, lon);
    cell station = look_of(mark_station, 0, unicode);
    station.bg = console_row(s.row - 1)[s.col - 1].bg;
    put_cell(s.col, s.row, station);
    // The last row first, so that of two keys in one cell the earlier row's
    // stands; each in its row's colours, those of its last column.
    for (int k = rows - 1; k >= 0; k--) {
        const row_state &row = row_last(k);
        if (row.of != offset + k || !row.placed)
            continue;
        map_spot p = map_project(plan, row.lat, row.lon);
        cell key = console_row(first_row + k - 1)[screen_cols - 1];
        key.ch = (unsigned char)sky_key(k);
        put_cell(p.col, p.row, key);
    }
}

void map_draw(int offset, int rows)
{
    int term_cols, term_rows;
    grid_size(&term_cols, &term_rows);
    const map_plan plan = map_fit(term_cols, term_rows);
    if (plan.cols == 0) {
        drawn = 0;
        return;
    }
    const int unicode = console_unicode();
    if (!same_plan(plan, land_plan) || unicode != land_unicode) {
        make_base(plan, unicode);
        drawn = 0;
    }
    const timespec t = wall_time();
    const int followed = sky_followed(offset);
    // Once a second, and at once for a new size (whose grid was blanked),
    // page or followed satellite.
    if (drawn && t.tv_sec == drawn_second && term_cols == drawn_cols && term_rows == drawn_rows &&
        offset == drawn_offset && rows == drawn_page && followed == drawn_followed)
        return;
    compose(plan, offset, rows, followed, (double)t.tv_sec + t.tv_nsec * 1e-9);
    drawn = 1;
    drawn_second = t.tv_sec;
    drawn_cols = term_cols;
    drawn_rows = term_rows;
    drawn_offset = offset;
    drawn_page = rows;
    drawn_followed = followed;
}

void map_forget(void)
{
    track_of = -1;
    drawn = 0;
}

void map_reset(void)
{
    land_plan = {};
    land_unicode = 0;
    memset(land, 0, sizeof land);
    for (auto &row : base)
        for (cell &c : row)
            c = {};
    memset(track_bits, 0, sizeof track_bits);
    memset(foot_bits, 0, sizeof foot_bits);
    drawn = drawn_cols = drawn_rows = drawn_offset = drawn_page = drawn_followed = 0;
    drawn_second = 0;
    track_of = -1;
    track_step = 0;
    for (auto &g : track)
        g = {};
    for (long &s : track_slot)
        s = -1;
}
