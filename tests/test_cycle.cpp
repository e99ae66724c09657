// The tracking cycle with a fixed clock and scripted keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "console/inputs/catalogue.h"
#include "console/inputs/report.h"
#include "console/terminal/conio.h"
#include "console/table/cycle.h"
#include "console/table/screen.h"
#include "helpers.h"
#include "model/constants.h"
#include "model/sgp4.h"
#include "model/thetag.h"
#include "observer/clock.h"
#include "observer/earth.h"
#include "term_script.h"

std::string text_at(int row, int col, int n);   // from test_screen.cpp

static timespec now;
static timespec fixed_clock(void)
{
    return now;
}

// A catalogue of `n` satellites S0, S1, ... all on the example ISS orbit.
static void make_catalogue(int n)
{
    std::string list, keps;
    char number[12];
    for (int k = 0; k < n; k++) {
        snprintf(number, sizeof number, "%05d", k + 1);
        list += "S" + std::to_string(k) + " " + std::to_string(k + 1) + "\n";
        keps += iss_set(number);
    }
    FILE *l = text_stream(list), *e = text_stream(keps), *quiet = fopen("/dev/null", "w");
    load_catalogue(l, e, quiet);
    fclose(l);
    fclose(e);
    report_stop();
    fclose(quiet);
}

struct Cycle : ::testing::Test {
    temp_dir dir;
    FILE *qth = nullptr;
    void SetUp() override
    {
        set_clock(fixed_clock);
        iflag = 1;   // as the program starts: whatever a test before left
        orbit_model = model_sgp;
        now = {1797939000, 0};   // 2026 Dec 22 11:30 UTC
        dir.write("home.qth", "52.2 0.12 0.02\n");
        qth = fopen(dir.file("home.qth").c_str(), "r");
        ASSERT_EQ(console_open(), 0);
        script_keys(nullptr, 0, 0);
    }
    void TearDown() override
    {
        fclose(qth);
        set_clock(nullptr);
    }
    std::string name_on_row(int k) { return text_at(first_row + k, 1, 11); }
};

// Elevation and azimuth of satellite 0 from the station 52.2 N 0.12 E
// 0.02 km at `t`, computed from the model and the station geometry directly,
// apart from the cycle's clock and day count.
static void look_at(timespec t, double *elevation, double *azimuth)
{
    const double days = 7306 + ((double)t.tv_sec + t.tv_nsec * 1e-9) / seconds_per_day;
    use_set(0);
    iflag = 1;
    propagate((days - set_epoch(element_sets[0])) * xmnpda);
    const double lonp = fmod(1.72944494 + sidereal_rate * days + 0.12 * de2ra, 2 * M_PI);
    double station[3], horizon[3][3], distance;
    station_frame(52.2 * de2ra, 0.02, lonp, station, horizon);
    const double range_vector[3] = {x - station[0], y - station[1], z - station[2]};
    look_angles(range_vector, horizon, elevation, azimuth, &distance);
    while (*azimuth < 0)
        *azimuth += 360;
}

TEST_F(Cycle, EachRowForTheMomentOfItsReading)
{
    // A low satellite near the zenith at the moment, where the figures move
    // fastest: about a degree a second.
    const time_t t0 = now.tv_sec;
    const std::string list = "FAST 90001\n", keps = set_over(90001, (double)t0, 51.0, 1.5, 65.0, 15.5);
    FILE *l = text_stream(list), *e = text_stream(keps), *quiet = fopen("/dev/null", "w");
    load_catalogue(l, e, quiet);
    fclose(l);
    fclose(e);
    report_stop();
    fclose(quiet);
    ASSERT_EQ(birds, 1);
    // Readings across a second, the first taken straight after the start.
    const timespec readings[] = {{t0, 0}, {t0, 250000000}, {t0, 999999999}, {t0 + 1, 500000000},
                                 {t0 + 7, 123456789}, {t0 + 7, 876543211}};
    double first_el = 0, first_az = 0, moved = 0;
    start_clock();
    for (const timespec &r : readings) {
        SCOPED_TRACE(std::to_string((long)r.tv_sec - (long)t0) + " s + " + std::to_string(r.tv_nsec) + " ns");
        now = r;
        track_one(0, 0, qth);
        const double row_el = el, row_az = az;
        double want_el, want_az;
        look_at(r, &want_el, &want_az);
        EXPECT_NEAR(row_el, want_el, 1e-6);
        EXPECT_NEAR(fmod(row_az - want_az + 540, 360) - 180, 0, 1e-6);
        // What the row shows: the same moment, within the rounding to 0.1.
        double shown_az = 0, shown_el = 0;
        ASSERT_EQ(sscanf(text_at(first_row, 12, 12).c_str(), "%lf %lf", &shown_az, &shown_el), 2);
        EXPECT_LE(fabs(shown_el - want_el), 0.05 + 1e-9);
        EXPECT_LE(fabs(fmod(shown_az - want_az + 540, 360) - 180), 0.05 + 1e-9);
        // The clock line from the same reading: its whole second.
        char text[40];
        struct tm zulu = {};
        gmtime_r(&r.tv_sec, &zulu);
        strftime(text, sizeof text, "%a %b %d %H:%M:%S %Y UTC", &zulu);
        EXPECT_EQ(text_at(2, 6, 28), text);
        if (r.tv_sec == t0 && r.tv_nsec == 0) {
            first_el = want_el;
            first_az = want_az;
        } else if (r.tv_sec == t0) {
            moved = std::max(moved, std::max(fabs(want_el - first_el), fabs(want_az - first_az)));
        }
    }
    // Within the first second the satellite moves far more than the target:
    // a row for the whole second, or for a count of readings, would miss it.
    EXPECT_GT(moved, 0.5);
}

TEST_F(Cycle, DateTextAndYear)
{
    const struct {
        time_t b;
        const char *text;
        int year;
    } cases[] = {
        {812729109, "Tue Oct 03 14:05:09 1995 UTC", 95},
        {0, "Thu Jan 01 00:00:00 1970 UTC", 70},
        {946728000, "Sat Jan 01 12:00:00 2000 UTC", 100},
        {1797939000, "Tue Dec 22 11:30:00 2026 UTC", 126},
    };
    for (const auto &c : cases) {
        make_date(c.b);
        EXPECT_STREQ(date, c.text);
        EXPECT_EQ(year, c.year);
    }
}

TEST_F(Cycle, ClockToYearAndDayOfYear)
{
    make_catalogue(1);
    const struct {
        time_t b;
        int year;
        double day;
    } cases[] = {{946728000, 100, 1.5}, {820454400, 96, 1.0}, {1797939000, 126, 356.0 + 11.5 / 24}};
    for (const auto &c : cases) {
        now = {c.b, 0};
        start_clock();
        track_one(0, 0, qth);
        EXPECT_EQ(year, c.year);
        EXPECT_NEAR(day, c.day, 1e-9);
        double after = ds50;
        thetag(c.year, c.day);
        EXPECT_EQ(after, ds50);   // earth left the current day count
        EXPECT_GE(az, 0.0);
        EXPECT_LT(az, 360.0);
        EXPECT_EQ(iflag, 1);
        EXPECT_EQ(text_at(2, 6, 28), std::string(date));
    }
}

TEST_F(Cycle, EveryCallInitialisesTheSatellitesOwnSet)
{
    // Two satellites on different orbits computed one after the other give
    // the same results as each computed alone.
    make_catalogue(2);
    element_sets[1].xno = element_sets[1].xno * 0.5;
    start_clock();
    track_one(1, 1, qth);
    const std::string alone = text_at(first_row + 1, 1, 41);
    track_one(0, 0, qth);
    track_one(1, 1, qth);
    EXPECT_EQ(text_at(first_row + 1, 1, 41), alone);
}

TEST_F(Cycle, KeyEndsThePassEarly)
{
    make_catalogue(30);
    static const int keys[] = {'x'};
    script_keys(keys, 1, 2);   // found by the third satellite's poll
    track(qth);
    EXPECT_EQ(script_polls(), 3);
    EXPECT_EQ(name_on_row(0), "S0         ");
    EXPECT_EQ(name_on_row(2), "S2         ");
    EXPECT_EQ(name_on_row(3), "           ");
}

TEST_F(Cycle, ExtendedKeySplitAcrossTwoSatellites)
{
    make_catalogue(13);
    // The 0 comes with the page's last satellite, the scan code with the
    // first of the next pass; then the page has moved by one.
    static const int keys[] = {0, 72, 'q'};
    script_keys(keys, 3, 11);
    track(qth);
    EXPECT_EQ(script_polls(), 14);
    EXPECT_EQ(name_on_row(0), "S1         ");   // drawn by the pass after the move
    EXPECT_EQ(name_on_row(1), "S1         ");   // not yet redrawn
    EXPECT_EQ(name_on_row(11), "S11        ");
}

TEST_F(Cycle, PagesOfTwelve)
{
    make_catalogue(30);
    // Page up twice from the start: offset 12, then 18 (the last full page);
    // a pass of twelve more, then the end.
    static const int keys[] = {0, 73, 0, 73, 'q'};
    script_keys(keys, 5, 0);
    track(qth);
    EXPECT_EQ(name_on_row(0), "S18        ");
    std::string fewer;
    make_catalogue(5);
    console_open();
    static const int end[] = {'q'};
    script_keys(end, 1, 5 * 3 - 1);   // three passes over the five
    track(qth);
    EXPECT_EQ(name_on_row(4), "S4         ");
    EXPECT_EQ(name_on_row(5), "           ");
}

TEST_F(Cycle, OneWaitAPassAfterItsLastSatellite)
{
    make_catalogue(30);
    static const int keys[] = {'q'};
    // The first pass is behind time (no frame before it): its end only looks
    // for a key.  The next two end with a wait each; the key comes with the
    // fourth satellite of the fourth pass, which ends the cycle, unwaited.
    script_keys(keys, 1, 12 + 1 + 12 + 12 + 3);
    track(qth);
    EXPECT_EQ(script_polls(), 12 + 1 + 12 + 12 + 4);
    EXPECT_EQ(script_waits(), 2);
    EXPECT_GT(script_waited_ms(), 0);
}

TEST_F(Cycle, EmptyCatalogueWaitsForOneKey)
{
    make_catalogue(0);
    ASSERT_EQ(birds, 0);
    static const int keys[] = {'q'};
    script_keys(keys, 1, 0);
    track(qth);
    EXPECT_EQ(script_polls(), 0);   // waited instead of polling
    EXPECT_EQ(text_at(first_row, 1, 45), "No satellite to track: sat-id.dat lists none.");
    EXPECT_EQ(text_at(first_row + 1, 1, 21), "Press any key to end.");

    // Entries listed, but none with a set.
    const std::string list = "A 1\nB 2\n", none;
    FILE *l = text_stream(list), *e = text_stream(none), *quiet = fopen("/dev/null", "w");
    load_catalogue(l, e, quiet);
    fclose(l);
    fclose(e);
    report_stop();
    fclose(quiet);
    console_open();
    script_keys(keys, 1, 0);
    track(qth);
    EXPECT_EQ(text_at(first_row, 1, 62), "No satellite to track: every entry of sat-id.dat was left out.");
}

// The simulated clock reads its moment plus the monotonic time since, times
// its speed: bounded by monotonic readings on either side, whatever the
// machine's load.  A step moves it by the step; on the real clock a step
// does nothing.
TEST(Clock, SimulatedFromItsMomentAtItsSpeedAndStepped)
{
    const time_t at = 1893456000;   // 2030-01-01 00:00:00 UTC
    const double speed = 60;
    clock_step(3600);
    EXPECT_FALSE(clock_simulated());
    const long before = monotonic_ns();
    clock_simulate(at, speed);
    const long started = monotonic_ns();
    const long last = monotonic_ns();
    const timespec read = wall_time();
    const long after = monotonic_ns();
    const double s = (double)(read.tv_sec - at) + (double)read.tv_nsec / 1e9;
    EXPECT_GE(s, (double)(last - started) / 1e9 * speed - 1e-6);
    EXPECT_LE(s, (double)(after - before) / 1e9 * speed + 1e-6);
    EXPECT_TRUE(clock_simulated());
    EXPECT_EQ(clock_speed(), speed);
    const long step_before = monotonic_ns();
    const time_t was = wall_seconds();
    clock_step(-3600);
    const time_t stepped = wall_seconds();
    const long step_after = monotonic_ns();
    EXPECT_GE(stepped - was, -3600 - 1);
    EXPECT_LE(stepped - was, -3600 + (long)((double)(step_after - step_before) / 1e9 * speed) + 1);
}

TEST(Clock, UtcTimesReadAndWritten)
{
    const struct {
        const char *text;
        int ok;
        time_t at;
    } cases[] = {
        {"2030-01-01 00:00:00", 1, 1893456000}, {"2030-01-01T00:00:01", 1, 1893456001},
        {"1970-01-01 00:00:00", 1, 0},          {"2030-04-31 00:00:00", 0, 0},
        {"2100-01-01 00:00:00", 0, 0},          {"2030-01-01 00:00", 0, 0},
        {" 2030-01-01 00:00:0", 0, 0},          {"2030-01-01 24:00:00", 0, 0},
    };
    for (const auto &c : cases) {
        time_t t = 0;
        EXPECT_EQ(utc_read(c.text, &t), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(t, c.at) << c.text;
        }
    }
    char text[utc_text_size];
    EXPECT_STREQ(utc_text(1893456001, text), "2030-01-01T00:00:01Z");
}
