// The pass list's lines and options, and the passes it is made of, on sets
// made for the test's moment.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "console/inputs/catalogue.h"
#include "console/passlist/passlist.h"
#include "console/table/follow.h"
#include "helpers.h"
#include "observer/earth.h"
#include "observer/horizon.h"
#include "observer/passes.h"

constexpr double moment = 1797939000;   // 2026 Dec 22 11:30 UTC
constexpr double home_lat = 52.2053, home_lon = 0.1218;

TEST(PassList, ALineInItsColumns)
{
    const time_t rise = (time_t)moment;   // 11:30:00
    const struct {
        time_t length;
        double rise_az, high_el, high_az, set_az;
        int lost;
        const char *line;
    } cases[] = {
        {647, 221.24, 88.31, 320.4, 42.8, 0, "ISS         2026-12-22 11:30:00 221.2 88.3 11:35:23 320.4 11:40:47  42.8 10:47 V"},
        {59, 0.04, 0.05, 359.96, 5, 0, "ISS         2026-12-22 11:30:00   0.0  0.1 11:30:29   0.0 11:30:59   5.0 00:59 V"},
        {3600 + 62, 10, 45, 20, 30, 0, "ISS         2026-12-22 11:30:00  10.0 45.0 12:00:31  20.0 12:31:02  30.0 1:01:02 V"},
        {240 * 3600, 148.2, 25.6, 148.2, 148.2, 0,
         "ISS         2026-12-22 11:30:00 148.2 25.6 11:30:00 148.2 11:30:00 148.2 240:00:00 V"},
        // Where the model stopped: no set azimuth, the same fields.
        {360, 221.24, 88.31, 320.4, 0, 1, "ISS         2026-12-22 11:30:00 221.2 88.3 11:33:00 320.4 11:36:00 ----- 06:00 V"},
    };
    for (const auto &c : cases) {
        pass_times p = {};
        p.rise = rise;
        p.set = rise + c.length;
        p.high = c.length == 240 * 3600 ? rise : rise + c.length / 2;
        p.rise_az = c.rise_az, p.high_el = c.high_el, p.high_az = c.high_az, p.set_az = c.set_az;
        p.lost = c.lost;
        char line[160];
        pass_line(line, sizeof line, "ISS        ", &p, 'V');
        EXPECT_STREQ(line, c.line);
    }
}

TEST(PassList, ValuesTheOptionsTake)
{
    const struct {
        int (*take)(const char *);
        const char *value;
        int taken;
    } cases[] = {
        {take_hours, "1", 1},           {take_hours, "240", 1},         {take_hours, "0", 0},
        {take_hours, "241", 0},         {take_hours, "99999999999", 0}, {take_hours, "", 0},
        {take_hours, "1.5", 0},         {take_hours, "5 ", 0},          {take_min_elevation, "0", 1},
        {take_min_elevation, "12.5", 1}, {take_min_elevation, "90", 1},  {take_min_elevation, "-0.1", 0},
        {take_min_elevation, "inf", 0}, {take_min_elevation, "5deg", 0}, {take_start, "2026-12-22 11:30:00", 1},
        {take_start, "2026-12-22T11:30:00", 1}, {take_start, "2099-12-31 23:59:59", 1},
        {take_start, "2100-01-01 00:00:00", 0}, {take_start, "2026-12-22  11:30:0", 0},
        {take_start, "2026-12-22 11:60:00", 0}, {take_start, "2026-02-29 00:00:00", 0},
        {take_start, "2028-02-29 00:00:00", 1}, {take_start, "2026-12-22t11:30:00", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.take(c.value), c.taken) << c.value;
    ASSERT_TRUE(take_start("2026-12-22T11:30:00"));
    EXPECT_EQ(list_start(0), (time_t)moment);
}

struct Pass : ::testing::Test {
    void SetUp() override
    {
        FILE *f = text_stream(record);
        ASSERT_EQ(station_read(f), nullptr);
        fclose(f);
    }
    void load(const std::string &list, const std::string &keps)
    {
        load_texts(list, keps);
    }
    const std::string record = "52.2053 0.1218 0.02\n";
};

TEST_F(Pass, UnderWayAtTheStartAndAtTheEnd)
{
    load("LEO 90001\nUP 90002\nDOWN 90003\n", set_over(90001, moment, home_lat, home_lon, 65, 15.5) +
                                                  geo_set(90002, moment, home_lon) +
                                                  geo_set(90003, moment, home_lon + 180));
    const time_t from = (time_t)moment, day_on = from + 86400;
    pass_times p;
    // Overhead at the start: the pass begins there and sets minutes later.
    ASSERT_TRUE(find_pass(0, from, day_on, &p));
    EXPECT_EQ(p.rise, from);
    EXPECT_GT(p.set, from + 120);
    EXPECT_LT(p.set, from + 900);
    EXPECT_GE(p.high, p.rise);
    EXPECT_LE(p.high, p.set);
    EXPECT_GT(p.high_el, 80);
    // The next one rises after that set, and ends at the end when the end
    // falls within it.
    pass_times next;
    ASSERT_TRUE(find_pass(0, p.set, day_on, &next));
    EXPECT_GT(next.rise, p.set);
    pass_times cut;
    ASSERT_TRUE(find_pass(0, p.set, next.rise + 60, &cut));
    EXPECT_EQ(cut.rise, next.rise);
    EXPECT_EQ(cut.set, next.rise + 60);
    // Always up: one pass of the whole span; never up: none.
    ASSERT_TRUE(find_pass(1, from, day_on, &p));
    EXPECT_EQ(p.rise, from);
    EXPECT_EQ(p.set, day_on);
    EXPECT_FALSE(find_pass(2, from, day_on, &p));
    // Every elevation of the pass at or below the highest found, sampled.
    ASSERT_TRUE(find_pass(0, from + 3600, day_on, &p));
    for (time_t t = p.rise; t < p.set; t += 7) {
        double a, e;
        ASSERT_TRUE(look_at(0, (double)t, &a, &e));
        EXPECT_LE(e, p.high_el + 1e-9) << t - p.rise;
        EXPECT_GT(e, 0) << t - p.rise;
    }
}

// What one test's options leave must not reach the next: the reset that runs
// before each test puts every default back.
TEST_F(Pass, TheResetsPutTheDefaultsBack)
{
    load("UP 90002\n", geo_set(90002, moment, home_lon));   // up all the time, below 90 degrees
    const time_t from = (time_t)moment;
    auto list = [&] {
        FILE *out = tmpfile();
        long printed = print_passes(out, from);
        std::string text(256, '\0');
        rewind(out);
        text.resize(fread(&text[0], 1, text.size(), out));
        fclose(out);
        return std::to_string(printed) + ":" + text.substr(text.find('\n') + 1);
    };
    const std::string whole_day = list();
    EXPECT_EQ(whole_day.find("1:UP "), 0u) << whole_day;
    EXPECT_NE(whole_day.find(" 24:00:00 "), std::string::npos) << whole_day;
    ASSERT_TRUE(take_hours("1") && take_min_elevation("90") && take_start("2026-12-23 00:00:00"));
    ASSERT_TRUE(take_follow("UP"));
    EXPECT_EQ(list(), "0:");
    EXPECT_NE(list_start(0), 0);
    passlist_reset();
    follow_reset();
    EXPECT_EQ(list(), whole_day);
    EXPECT_EQ(list_start(0), 0);
    EXPECT_STREQ(follow_given(), "");
}

// Passes the search once got wrong, made for their moments, each checked
// against the program's own model: the highest point is the highest of
// every elevation sampled through the pass (scan: s; of a pass longer than
// a day, through its first day), and its azimuth that of the moment the
// line gives (its time of day, the first such after the rise); the
// visibility is judged over the seconds from the rise to the one before
// the set.
TEST_F(Pass, TheHighestPointItsAzimuthAndTheSunlightAsTheModelHasThem)
{
    const double new_year = 1798822800;   // 2027 Jan 1 17:00 UTC
    const struct {
        const char *what, *station;
        std::string set;
        int16_t model;
        double from, hours;
        time_t scan;
        int lit_at_the_set;   // the satellite leaves the shadow in the set second
    } cases[] = {
        // A transfer orbit: up 8 h 37 min to the end, a quick top past
        // perigee (34.7 degrees) and a slow one towards apogee (32.3).
        {"transfer orbit, two tops", "-23 -67.75 3\n", made_set(90001, new_year, 27, 148, 0.7283, 150, 248, 2.278),
         model_sgp, new_year, 12, 5, 0},
        {"... under SGP4", "-23 -67.75 3\n", made_set(90001, new_year, 27, 148, 0.7283, 150, 248, 2.278), model_sgp4,
         new_year, 12, 5, 0},
        // Inclined geostationary, up all week: a top a day, each a few
        // thousandths of a degree from the others under SGP4; the first
        // day's listed, as its time names it.
        {"inclined geostationary, a week", "-23 -67.75 3\n",
         made_set(90002, new_year, 3, 80, 0.0003, 0, sidereal_degrees(new_year) - 140, 1.00273791), model_sgp4,
         new_year, 168, 300, 0},
        // In the shadow through the pass, out of it within the set second,
        // the sky dark: seen by no one.
        {"out of the shadow at the set", "40 -118.81 0.1\n", made_set(90003, moment, 51.6, 30, 0.001, 0, 100, 15.2),
         model_sgp, moment + 84900, 1, 1, 1},
        {"... under SGP4", "40 -118.81 0.1\n", made_set(90003, moment, 51.6, 30, 0.001, 0, 100, 15.2), model_sgp4,
         moment + 84900, 1, 1, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        FILE *f = text_stream(c.station);
        ASSERT_EQ(station_read(f), nullptr);
        fclose(f);
        load(std::string("X ") + c.set.substr(2, 5) + "\n", c.set);
        orbit_model = c.model;
        const time_t from = (time_t)c.from, until = from + (time_t)(c.hours * 3600);
        pass_times p;
        ASSERT_TRUE(find_pass(0, from, until, &p));
        double a, e, top = -90;
        const time_t end = p.set - p.rise < 86400 ? p.set : p.rise + 86399;
        for (time_t t = p.rise; t <= end; t = t + c.scan < end || t == end ? t + c.scan : end) {
            ASSERT_TRUE(look_at(0, (double)t, &a, &e));
            top = e > top ? e : top;
        }
        EXPECT_GE(p.high_el, top - 1e-6) << p.high - p.rise;
        const time_t read = p.rise + ((p.high - p.rise) % 86400 + 86400) % 86400;
        EXPECT_EQ(read, p.high);
        ASSERT_TRUE(look_at(0, (double)read, &a, &e));
        EXPECT_DOUBLE_EQ(p.high_az, a);
        EXPECT_NEAR(p.high_el, e, 0.01);   // more only near the zenith, between two seconds
        if (c.lit_at_the_set) {
            EXPECT_EQ(shadow_change(0, p.rise, p.set), p.set) << "the case no longer leaves the shadow at its set";
            EXPECT_EQ(pass_seen(0, &p), 'E');
        }
    }
}

// A set that decays within a pass (SGP4, drag far beyond any satellite's):
// the pass ends where the model stops, its set azimuth shown as dashes,
// the satellite named on the standard error.
TEST_F(Pass, ThePassOfASetThatDecaysEndsWhereTheModelStops)
{
    std::string set = set_over(90004, moment, home_lat, home_lon, 65, 15.5);
    set = with_checksum(set.substr(0, 53) + " 99999+2" + set.substr(61, 8)) + set.substr(69);
    load("SINKING 90004\n", set);
    orbit_model = model_sgp4;
    const time_t from = (time_t)moment - 600;
    ASSERT_TRUE(take_hours("1"));
    pass_times p;
    ASSERT_TRUE(find_pass(0, from, from + 3600, &p));
    ASSERT_TRUE(p.lost);
    double a, e;
    EXPECT_TRUE(look_at(0, (double)(p.set - 1), &a, &e));
    EXPECT_GT(e, 0);
    EXPECT_FALSE(look_at(0, (double)p.set, &a, &e));

    temp_dir folder;
    FILE *out = fopen(folder.file("out").c_str(), "w+"), *err = fopen(folder.file("err").c_str(), "w+");
    ASSERT_TRUE(out && err);
    fflush(stderr);
    const int kept = dup(2);
    dup2(fileno(err), 2);
    const long printed = print_passes(out, from);
    fflush(stderr);
    dup2(kept, 2);
    close(kept);
    fclose(out);
    fclose(err);
    EXPECT_GE(printed, 1);
    const std::string list = read_file(folder.file("out")), said = read_file(folder.file("err"));
    char line[160];
    pass_line(line, sizeof line, bird[0].name, &p, pass_seen(0, &p));
    EXPECT_NE(list.find(std::string(line) + "\n"), std::string::npos) << list;
    EXPECT_NE(std::string(line).find(" ----- "), std::string::npos) << line;
    EXPECT_EQ(std::string(line).back(), pass_seen(0, &p));
    char when[24];
    struct tm t = {};
    gmtime_r(&p.set, &t);
    strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &t);
    EXPECT_EQ(said, std::string("birdwatch: SINKING: the orbit model gives no position at ") + when +
                        ": its pass is listed up to there, with no set azimuth\n");
}

// Behind hills, whose walk goes on guesses of the path that cannot tell
// where the model stops: an orbit whose perigee lies under the ground,
// where SGP gives no position, in a pass some two days on that the model
// stops 6 degrees up.  The pass ends at the first second without a
// position, not at a later one the walk reached on its guesses.
TEST_F(Pass, BehindHillsAPassEndsWhereTheModelStops)
{
    load("UNDER 90005\n", made_set(90005, moment, 73, fmod(139 * 47.3, 360), 0.15, fmod(139 * 71.1, 360),
                                   fmod(139 * 113.7, 360), 13.85));
    double hills_az[36], hills_el[36];
    for (int k = 0; k < 36; k++)
        hills_az[k] = 10.0 * k, hills_el[k] = 12.5 + 12.5 * sin(k * 0.7);
    ASSERT_EQ(horizon_set(hills_az, hills_el, 36), 1);
    const time_t from = (time_t)moment + 86400 + 22 * 3600, until = from + 3 * 3600;
    int lost = 0;
    pass_times p;
    for (time_t t = from; find_pass(0, t, until, &p); t = p.set) {
        if (!p.lost)
            continue;
        lost++;
        double a, e;
        EXPECT_TRUE(look_at(0, (double)(p.set - 1), &a, &e) && horizon_clear(a, e));
        EXPECT_FALSE(look_at(0, (double)p.set, &a, &e)) << p.set - from;
    }
    horizon_set(hills_az, hills_el, 0);
    EXPECT_GE(lost, 1) << "the case no longer loses its satellite within a pass";
}

// Whether satellite i is up over the mask in use at `t`, by the model.
static int up_at(int i, time_t t)
{
    double a, e;
    return look_at(i, (double)t, &a, &e) && horizon_clear(a, e);
}

// The stretches in which a scan of every `step` seconds from `from` to
// `until` sees satellite i up: their first and last samples up.
static std::vector<std::pair<time_t, time_t>> scanned_up(int i, time_t from, time_t until, time_t step)
{
    std::vector<std::pair<time_t, time_t>> up;
    int was = 0;
    for (time_t t = from; t <= until; t += step) {
        const int now = up_at(i, t);
        if (now && !was)
            up.push_back({t, t});
        if (now)
            up.back().second = t;
        was = now;
    }
    return up;
}

// Satellite i's passes from `from` to `until`, each checked to rise at the
// very second it is first up and to set at the first second it is not
// (where the model stops, too); `what` names the case in a failure.
static std::vector<pass_times> passes_found(int i, time_t from, time_t until, const std::string &what)
{
    std::vector<pass_times> found;
    pass_times p;
    for (time_t t = from; find_pass(i, t, until, &p); t = p.set) {
        found.push_back(p);
        if (p.rise > from) {
            EXPECT_TRUE(up_at(i, p.rise) && !up_at(i, p.rise - 1)) << what << ": the rise at " << p.rise - from;
        }
        if (p.set < until) {
            EXPECT_TRUE(up_at(i, p.set - 1) && !up_at(i, p.set)) << what << ": the set at " << p.set - from;
        }
    }
    return found;
}

// Sets on which the model leaves the bounds of the walk's guesses above a
// mask, or gives no position for a while: re-entering ones (B* 0.003 to
// 0.02, an hour or a day from their epoch) and one whose perigee lies
// under the ground.  Against a scan of every second by the model itself,
// each pass found rises and sets at the very second the satellite clears
// the mask and no longer does (or where the model stops), lasts a second
// at least, and every stretch of 30 s or more is found.
TEST_F(Pass, BehindAMaskThePassesOfSetsBeyondTheGuessesBounds)
{
    const struct {
        const char *station, *lines;
        double mask, from;   // degrees; seconds from the tests' moment
        int16_t model;
    } cases[] = {
        {"0 0 0\n",
         "1 70002U 26001A   26355.56533186  .00000000  00000-0  00000-0 0  9996\n"
         "2 70002   7.0000  70.2271 6993327 240.0062 339.1175  5.51334550    11\n",
         1, 8.5 * 3600, model_sgp},
        {"0 0 0\n",
         "1 70002U 26001A   26355.56533186  .00000000  00000-0  00000-0 0  9996\n"
         "2 70002   7.0000  70.2271 6993327 240.0062 339.1175  5.51334550    11\n",
         1, 8.5 * 3600, model_sgp4},
        {"89.9 10 0\n",
         "1 73007U 26001A   26357.07693088  .00000000  00000-0  50000-2 0  9997\n"
         "2 73007 113.1768 146.6979 0050000 344.4466 132.7446 16.51456731    11\n",
         25, 0, model_sgp4},
        {"-35 150 0.1\n",
         "1 73001U 26001A   26356.62469078  .00000000  00000-0  20000-1 0  9997\n"
         "2 73001 152.3327  80.8499 0100000 246.2644 216.4663 16.41893311    19\n",
         3, 0, model_sgp4},
        {"0 0 0\n",
         "1 73005U 26001A   26356.43513819  .00000000  00000-0  30000-2 0  9995\n"
         "2 73005 170.1687  82.2963 0010000 265.6142  15.9221 16.33579572    13\n",
         0.5, 6.5 * 3600, model_sgp4},
    };
    for (const auto &c : cases) {
        const std::string lines = c.lines, number = lines.substr(2, 5);
        load("MADE " + number + "\n", "MADE\n" + lines);
        FILE *qth = text_stream(c.station);
        ASSERT_EQ(station_read(qth), nullptr);
        fclose(qth);
        const double mask_az = 0, mask_el = c.mask;   // one point: the same all round
        ASSERT_EQ(horizon_set(&mask_az, &mask_el, 1), 1);
        orbit_model = c.model;
        const time_t from = (time_t)(moment + c.from), until = from + 3600;
        const auto up = scanned_up(0, from, until, 1);
        const auto found = passes_found(0, from, until, number);
        for (const auto &f : found)
            EXPECT_GT(f.set, f.rise) << number;
        for (const auto &s : up) {
            if (s.second - s.first + 1 < 30)
                continue;
            EXPECT_TRUE(std::any_of(found.begin(), found.end(),
                                    [&](const pass_times &pass) { return pass.rise <= s.first && (pass.set > s.second || pass.set == until); }))
                << number << ": the scan's " << s.first - from << " to " << s.second - from;
        }
        orbit_model = model_sgp;
        horizon_set(&mask_az, &mask_el, 0);
    }
}

// Every pass of 30 s or more that a scan of every 5 s sees is found, from
// its rise to its set within the scan's step, and nothing else is, on a
// table of made orbits under both models: low ones of assorted planes,
// eccentric ones (a transfer orbit's, a Molniya's), and low ones whose
// highest point over the station is made to lie at 0.003 to 1 degree, whose
// passes last from some tens of seconds to a few minutes.  At the tests' moment and at
// the day of the run, over the horizon plane and over hills of 0 to 25
// degrees, where a pass is a stretch above them (a dip under them of less
// than 30 s may be kept within one); each rise and set found is the very
// second the satellite clears them or no longer does.
TEST_F(Pass, EveryPassOfThirtySecondsAScanOfFiveSecondsSees)
{
    constexpr time_t scan = 5, shortest = 30, span = 86400;
    const double r = M_PI / 180;
    for (const double at : {moment, (double)time(nullptr)}) {
        std::string list, keps;
        int n = 0;
        const auto add = [&](double incl, double raan, double ecc, double argp, double anomaly, double motion) {
            list += "MADE-" + std::to_string(n) + " " + std::to_string(92000 + n) + "\n";
            keps += made_set(92000 + n, at, incl, raan, ecc, argp, anomaly, motion);
            n++;
        };
        const double low[][3] = {{51.6, 15.5, 0.0005}, {98.2, 14.6, 0.001}, {65, 13.8, 0.02}, {45, 15.9, 0.0002}};
        for (int k = 0; k < 4; k++)
            add(low[k][0], 40.0 * k, low[k][2], 90.0 * k, 70.0 * k, low[k][1]);
        add(27, 200, 0.72, 180, 10, 2.25);     // a transfer orbit
        add(63.4, 310, 0.74, 270, 300, 2.006);   // a Molniya
        // The northernmost point of a circular orbit 600 km up, over the
        // station's longitude at the moment, a geocentric angle b south of
        // it: culminating at an elevation of atan((cos b - R/r) / sin b),
        // with the station's geocentric latitude some 0.19 degree below its
        // own; and the planes of a grazing one moved south by steps of
        // 0.05 degree, to where its passes last a minute down to none.
        const double ratio = 6378.135 / (6378.135 + 600);
        const double grazing[][2] = {{0.1, 0},     {0.4, 0},     {1.0, 0},     {0.003, 0},   {0.003, -0.05},
                                     {0.003, -0.1}, {0.003, -0.15}, {0.003, -0.2}, {0.003, -0.25}, {0.003, -0.3}};
        for (const auto &g : grazing) {
            const double top = g[0], lift = g[1];   // the culmination; the plane moved north (degrees)
            double b = acos(ratio) - top * r;   // a first guess, then Newton's steps
            for (int k = 0; k < 20; k++) {
                const double f = atan((cos(b) - ratio) / sin(b)) - top * r;
                const double d = (atan((cos(b + 1e-7) - ratio) / sin(b + 1e-7)) - top * r - f) / 1e-7;
                b -= f / d;
            }
            add(home_lat - 0.19 - b / r + lift, sidereal_degrees(at) + home_lon - 90, 0, 0, 90, 14.5);
        }
        load(list, keps);
        double hills_az[36], hills_el[36];
        for (int k = 0; k < 36; k++)
            hills_az[k] = 10.0 * k, hills_el[k] = 12.5 + 12.5 * sin(k * 0.7);
        for (const auto &[model, points] : {std::pair<int16_t, int>{model_sgp, 0}, {model_sgp4, 0}, {model_sgp, 36},
                                             {model_sgp4, 36}}) {
            orbit_model = model;
            ASSERT_EQ(horizon_set(hills_az, hills_el, points), 1);
            for (int i = 0; i < n; i++) {
                const std::string what = "satellite " + std::to_string(i) + " model " + std::to_string(model) +
                                         " mask " + std::to_string(points);
                const auto up = scanned_up(i, (time_t)at, (time_t)at + span, scan);
                const auto found = passes_found(i, (time_t)at, (time_t)at + span, what);
                // The passes over a stretch of the scan: from the one that holds
                // its first sample to the one that holds its last, parted by
                // dips shorter than the scan's step, which it may not see.
                const time_t end = (time_t)at + span;
                const auto holding = [&](time_t t) {
                    return std::find_if(found.begin(), found.end(), [&](const pass_times &f) {
                        return f.rise <= t && (t < f.set || f.set == end);
                    });
                };
                for (const auto &s : up) {
                    const auto first = holding(s.first), last = holding(s.second);
                    bool covered = first != found.end() && last != found.end();
                    for (auto f = first; covered && f != last; ++f)
                        covered = (f + 1)->rise - f->set < scan;
                    if (s.second - s.first < shortest && !covered)
                        continue;   // shorter than the search promises
                    ASSERT_TRUE(covered) << what << ": the scan's " << s.first - (time_t)at << " to "
                                         << s.second - (time_t)at;
                }
                // Each pass within the scan's stretches, from a sample before
                // its rise to one after its set, or across a dip the scan
                // saw that lasts under 30 s (which a pass may keep).
                std::vector<std::pair<time_t, time_t>> joined;
                for (const auto &s : up)
                    if (!joined.empty() && s.first - joined.back().second - scan < shortest)
                        joined.back().second = s.second;
                    else
                        joined.push_back(s);
                for (const auto &f : found) {
                    const bool within = std::any_of(joined.begin(), joined.end(), [&](const std::pair<time_t, time_t> &s) {
                        return f.rise > s.first - scan && (f.set <= s.second + scan || f.set == end);
                    });
                    EXPECT_TRUE(within || f.set - f.rise < scan) << i << " mask " << points << ": a pass at "
                                                                 << f.rise - (time_t)at << " to " << f.set - (time_t)at;
                }
                // Nothing the scan has no sample of, beyond a stretch
                // shorter than its step.
                for (const auto &f : found) {
                    const bool seen = std::any_of(up.begin(), up.end(), [&](const std::pair<time_t, time_t> &s) {
                        return f.rise <= s.second && f.set > s.first;
                    });
                    EXPECT_TRUE(seen || f.set - f.rise < scan) << i << ": a pass at " << f.rise - (time_t)at;
                }
            }
            orbit_model = model_sgp;
            horizon_set(hills_az, hills_el, 0);
        }
    }
}

// The list's next pass, searched on from the last one's own samples, is
// the pass a search from its set finds, field for field; and its sunlight,
// judged between the pass's samples from their paths, is what the model
// asked at every step says.  Low orbits, eccentric ones, and one whose
// passes graze the horizon, under both models, over two days.
TEST_F(Pass, TheNextPassAndItsSunlightFromThePassesOwnSamples)
{
    std::string list, keps;
    const double orbits[][6] = {{51.6, 15, 0.0005, 90, 70, 15.5},  {98.2, 200, 0.001, 0, 10, 14.6},
                                {27, 200, 0.72, 180, 10, 2.25},    {63.4, 310, 0.74, 270, 300, 2.006},
                                {home_lat - 19.5, sidereal_degrees(moment) + home_lon - 90, 0, 0, 90, 14.5}};
    int n = 0;
    for (const auto &o : orbits) {
        list += "O" + std::to_string(n) + " " + std::to_string(93000 + n) + "\n";
        keps += made_set(93000 + n, moment, o[0], o[1], o[2], o[3], o[4], o[5]);
        n++;
    }
    load(list, keps);
    const time_t from = (time_t)moment, until = from + 2 * 86400;
    for (const int16_t model : {model_sgp, model_sgp4}) {
        orbit_model = model;
        for (int i = 0; i < n; i++) {
            SCOPED_TRACE("orbit " + std::to_string(i) + " model " + std::to_string(model));
            pass_times after, found;
            int passes = 0;
            for (int more = find_pass(i, from, until, &after); more; passes++) {
                pass_times unmarked = after;
                unmarked.marks = 0;
                EXPECT_EQ(pass_seen(i, &after), pass_seen(i, &unmarked)) << after.rise - from;
                const time_t set = after.set;
                const int again = find_pass(i, set, until, &found);
                more = find_pass_after(i, until, &after);
                ASSERT_EQ(more, again) << set - from;
                if (!more)
                    break;
                EXPECT_EQ(after.rise, found.rise);
                EXPECT_EQ(after.set, found.set);
                EXPECT_EQ(after.high, found.high);
                EXPECT_EQ(after.high_el, found.high_el);
                EXPECT_EQ(after.rise_az, found.rise_az);
                EXPECT_EQ(after.set_az, found.set_az);
                EXPECT_EQ(after.high_az, found.high_az);
                EXPECT_EQ(after.lost, found.lost);
            }
            EXPECT_GT(passes, 0);
        }
    }
    orbit_model = model_sgp;
}
