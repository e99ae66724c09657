// The world map: where it stands, the cell of a point, the land and the sea,
// the station and the page's satellites where the program's own look puts
// them, the night against the sun, the followed satellite's track and
// footprint, and how often it is drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "console/inputs/catalogue.h"
#include "console/inputs/report.h"
#include "console/table/bell.h"
#include "console/table/cycle.h"
#include "console/table/map.h"
#include "console/table/screen.h"
#include "console/table/sky.h"
#include "console/terminal/conio.h"
#include "helpers.h"
#include "model/constants.h"
#include "observer/clock.h"
#include "observer/earth.h"
#include "observer/look.h"
#include "observer/sun.h"
#include "term_script.h"

static const cell &cell_at(int col, int row)
{
    return console_row(row - 1)[col - 1];
}

TEST(MapFit, BelowTheTableOverTheWidthLeft)
{
    const struct {
        int cols, rows;
        map_plan want;   // cols 0: no map
    } cases[] = {
        {80, 39, {1, 27, 0, 0}},     {79, 50, {1, 27, 0, 0}},     {80, 40, {1, 27, 80, 14}},
        {80, 50, {1, 27, 80, 20}},   {100, 45, {1, 27, 100, 19}}, {119, 60, {1, 27, 119, 30}},
        {132, 50, {1, 27, 80, 20}},  {200, 60, {1, 27, 80, 20}},  {320, 100, {1, 27, 80, 20}},
    };
    for (const auto &c : cases) {
        map_plan p = map_fit(c.cols, c.rows);
        EXPECT_EQ(p.cols, c.want.cols) << c.cols << "x" << c.rows;
        if (c.want.cols == 0)
            continue;
        EXPECT_EQ(p.left, c.want.left) << c.cols << "x" << c.rows;
        EXPECT_EQ(p.top, c.want.top) << c.cols << "x" << c.rows;
        EXPECT_EQ(p.rows, c.want.rows) << c.cols << "x" << c.rows;
    }
}

TEST(MapProject, CornersCentreAndWrap)
{
    const map_plan p = map_fit(80, 50);   // columns 1 to 80, rows 27 to 46: 4.5 by 9 degrees a cell
    const struct {
        double lat, lon;
        int col, row;
    } cases[] = {
        {90, -180, 1, 27},  {-90, 179.9, 80, 46}, {0, 0, 41, 37},     {0.1, -0.1, 40, 36},
        {95, 0, 41, 27},    {-95, 0, 41, 46},     {0, 180, 1, 37},    {0, 360 + 4.6, 42, 37},
        {0, -4.6, 39, 37},  {45, 90, 61, 32},     {-44.9, -90, 21, 41},
    };
    for (const auto &c : cases) {
        map_spot s = map_project(p, c.lat, c.lon);
        EXPECT_EQ(s.col, c.col) << c.lat << " " << c.lon;
        EXPECT_EQ(s.row, c.row) << c.lat << " " << c.lon;
    }
}

static timespec moment;
static timespec at_moment(void)
{
    return moment;
}

// Each size at which the grid is checked: with the map alone, beside the
// sky plot, and the widest map.
static const std::pair<int, int> sizes[] = {{80, 50}, {100, 45}, {132, 50}, {200, 60}, {119, 60}};

struct Map : ::testing::Test {
    temp_dir dir;
    FILE *qth = nullptr;
    void SetUp() override
    {
        moment = {1797939000, 0};   // 2026 Dec 22 11:30 UTC
        set_clock(at_moment);
        dir.write("home.qth", "52.2 0.12 0.02\n");
        qth = fopen(dir.file("home.qth").c_str(), "r");
        ASSERT_EQ(console_open(), 0);
        report_start(nullptr);
        earth(126, 356.5, qth);   // the station read
        sky_forget();
        bell_forget();
        map_forget();
    }
    void TearDown() override
    {
        script_size(screen_cols, screen_rows);
        script_unicode(0);
        set_clock(nullptr);
        fclose(qth);
    }
    // One pass of the cycle over the page's `n` rows, then the plot and the map.
    void frame(int n)
    {
        layout("home.qth");
        for (int k = 0; k < n; k++)
            track_one(k, k, qth);
        sky_draw(0, n);
        map_draw(0, n);
    }
    void sized(std::pair<int, int> size, int unicode)
    {
        script_size(size.first, size.second);
        script_unicode(unicode);
        int cols, rows;
        grid_size(&cols, &rows);
    }
};

// Four geostationary satellites a quarter of the world apart and a low one
// over the southern Indian Ocean, at the test's moment.
static void load_spread(void)
{
    const double t = (double)moment.tv_sec;
    load_numbered(geo_set(90001, t, -120) + geo_set(90002, t, -30) + geo_set(90003, t, 60) + geo_set(90004, t, 150) +
                  set_over(90005, t - 300, -35, 95, 51.6, 15.5),
              5);
}

TEST_F(Map, StationAndSatellitesWhereTheLookPutsThem)
{
    load_spread();
    for (const auto &size : sizes)
        for (int unicode : {0, 1}) {
            sized(size, unicode);
            map_forget();
            frame(birds);
            const map_plan p = map_fit(size.first, size.second);
            ASSERT_GT(p.cols, 0);
            const std::string at = std::to_string(size.first) + "x" + std::to_string(size.second);
            for (int k = 0; k < birds; k++) {
                ASSERT_EQ(observe(element_sets[k], moment, nullptr, nullptr), 1);
                map_spot s = map_project(p, satlat, satlon);
                EXPECT_EQ(cell_at(s.col, s.row).ch, (char32_t)sky_key(k)) << at << " row " << k;
                // In its row's colours, as in column 81.
                EXPECT_EQ(cell_at(s.col, s.row).bg, cell_at(screen_cols, first_row + k).bg) << at << " row " << k;
                // Every row's key beside the table, up or down, where there
                // is room for it.
                if (size.first > screen_cols) {
                    EXPECT_EQ(cell_at(sky_key_col, first_row + k).ch, (char32_t)sky_key(k)) << at << " row " << k;
                }
            }
            double lat, lon, h;
            station_values(&lat, &lon, &h);
            map_spot s = map_project(p, lat, lon);
            EXPECT_EQ(cell_at(s.col, s.row).ch, (char32_t)'+') << at;
        }
}

// At 80 columns there is no key column: the keys go by page row.
TEST_F(Map, NothingPastColumn80At80Columns)
{
    load_spread();
    sized({80, 50}, 1);
    frame(birds);
    for (int r = 1; r <= 50; r++)
        ASSERT_EQ(console_row(r - 1)[screen_cols].ch, (char32_t)' ') << r;
}

// Points whose cells lie wholly on land or at sea at the sizes checked (a
// row of the smallest map spans 9 degrees of latitude): land in full Braille
// cells on a UTF-8 terminal, '#' elsewhere.
TEST_F(Map, LandAndSeaFarFromTheCoast)
{
    const struct {
        const char *where;
        double lat, lon;
        int land;
    } points[] = {
        {"central Sahara", 20, 10, 1},
        {"central Australia", -23, 133, 1},
        {"mid-Pacific", 0, -150, 0},
        {"south Indian Ocean", -40, 80, 0},
    };
    for (const auto &size : sizes)
        for (int unicode : {0, 1}) {
            sized(size, unicode);
            map_draw(0, 0);
            const map_plan p = map_fit(size.first, size.second);
            const char32_t land = unicode ? 0x28FF : '#';   // every dot on land
            for (const auto &pt : points) {
                map_spot s = map_project(p, pt.lat, pt.lon);
                EXPECT_EQ(cell_at(s.col, s.row).ch, pt.land ? land : (char32_t)' ')
                    << pt.where << " at " << size.first << "x" << size.second << (unicode ? " UTF-8" : "");
            }
        }
}

// The angle (degrees) between two points of the sphere.
static double apart(double lat1, double lon1, double lat2, double lon2)
{
    const double r = M_PI / 180;
    double c = sin(lat1 * r) * sin(lat2 * r) + cos(lat1 * r) * cos(lat2 * r) * cos((lon1 - lon2) * r);
    return acos(c < -1 ? -1 : c > 1 ? 1 : c) / r;
}

// A cell's centre (degrees).
static void centre_of(const map_plan &p, int col, int row, double *lat, double *lon)
{
    *lat = 90 - (row - p.top + 0.5) * 180 / p.rows;
    *lon = -180 + (col - p.left + 0.5) * 360 / p.cols;
}

// The night: every cell whose centre has the sun below its horizon, and no
// other, against the sun's position (the program's own sun, whose
// declination is checked too) at two solstices and an equinox.
TEST_F(Map, NightAgainstTheSun)
{
    const struct {
        const char *when;
        time_t t;
        double declination;   // degrees, as the almanac gives it
    } moments[] = {
        {"2026 Jun 21 12:00", 1782043200, 23.44},
        {"2026 Dec 21 12:00", 1797854400, -23.44},
        {"2026 Mar 20 15:00", 1774018800, 0},
    };
    for (const auto &m : moments)
        for (const auto &size : {std::pair<int, int>{80, 50}, {119, 60}}) {
            moment = {m.t, 0};
            sized(size, 1);
            map_forget();
            map_draw(0, 0);
            double toward[3], distance;
            const double days = (double)m.t / 86400 + 7306;
            sun_at(days, toward, &distance);
            const double dec = asin(toward[2]) * 180 / M_PI;
            const double lon = atan2(toward[1], toward[0]) * 180 / M_PI - sidereal_degrees((double)m.t);
            EXPECT_NEAR(dec, m.declination, 0.05) << m.when;
            const map_plan p = map_fit(size.first, size.second);
            int nights = 0;
            for (int r = p.top; r < p.top + p.rows; r++)
                for (int c = p.left; c < p.left + p.cols; c++) {
                    double la, lo;
                    centre_of(p, c, r, &la, &lo);
                    const double d = apart(la, lo, dec, lon);
                    if (fabs(d - 90) < 0.5)
                        continue;   // on the line: either
                    const int night = cell_at(c, r).bg == night_colour;
                    nights += night;
                    ASSERT_EQ(night, d > 90) << m.when << " at " << la << "," << lo;
                }
            // Half the world, as the cells count it: less towards the poles.
            EXPECT_GT(nights, p.rows * p.cols / 3) << m.when;
            EXPECT_LT(nights, p.rows * p.cols * 2 / 3) << m.when;
        }
}

// The followed satellite (the page's first row), a low one: its track, one
// orbit back and one ahead, goes round the world within its inclination,
// and its footprint's rim stands at the radius within which it is above the
// horizon.
TEST_F(Map, TrackAndFootprintOfTheFollowedSatellite)
{
    const double incl = 51.6;
    load_numbered(set_over(90001, (double)moment.tv_sec, 10, 20, incl, 15.5), 1);
    sized({119, 60}, 0);
    frame(1);
    ASSERT_EQ(observe(element_sets[0], moment, nullptr, nullptr), 1);
    const double lat0 = satlat, lon0 = satlon;
    const double centre[3] = {obs[0] + q[0], obs[1] + q[1], obs[2] + q[2]};   // q: the range vector
    const double height = sqrt(centre[0] * centre[0] + centre[1] * centre[1] + centre[2] * centre[2]) - xkmper;
    const double rho = acos(xkmper / (xkmper + height)) * 180 / M_PI;
    const map_plan p = map_fit(119, 60);
    const double cell_lat = 180.0 / p.rows;
    int columns = 0, rim = 0;
    for (int c = p.left; c < p.left + p.cols; c++) {
        int track = 0;
        for (int r = p.top; r < p.top + p.rows; r++) {
            double la, lo;
            centre_of(p, c, r, &la, &lo);
            const char32_t ch = cell_at(c, r).ch;
            if (ch == '.') {
                track = 1;
                EXPECT_LE(fabs(la), incl + cell_lat) << c << "," << r;
            }
            if (ch == '*') {
                rim++;
                const double d = apart(la, lo, lat0, lon0);
                EXPECT_NEAR(d, rho, cell_lat) << c << "," << r;
            }
        }
        columns += track;
    }
    EXPECT_GE(columns, p.cols * 9 / 10);   // two orbits: round the world
    EXPECT_GT(rim, (int)(4 * rho / cell_lat));   // down one side and up the other
    map_spot s = map_project(p, lat0, lon0);
    EXPECT_EQ(cell_at(s.col, s.row).ch, (char32_t)'1');
}

// The moving parts at most once a second; a new size at once.
TEST_F(Map, DrawnOnceASecondAndAtOnceForANewSize)
{
    load_spread();
    sized({100, 45}, 0);
    frame(birds);
    const map_plan p = map_fit(100, 45);
    const cell mark = {'%', default_colour, default_colour};
    put_cell(p.left, p.top, mark);
    moment.tv_nsec = 900000000;   // later within the same second
    frame(birds);
    EXPECT_EQ(cell_at(p.left, p.top).ch, (char32_t)'%');
    moment.tv_sec++;
    moment.tv_nsec = 0;
    frame(birds);
    EXPECT_NE(cell_at(p.left, p.top).ch, (char32_t)'%');
    // A new size within the second: drawn again at once.
    sized({100, 46}, 0);   // the grid outside the table blanked
    frame(birds);
    ASSERT_EQ(observe(element_sets[1], moment, nullptr, nullptr), 1);
    map_spot s = map_project(map_fit(100, 46), satlat, satlon);
    EXPECT_EQ(cell_at(s.col, s.row).ch, (char32_t)'2');
}
