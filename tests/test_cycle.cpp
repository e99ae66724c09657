// The tracking cycle with a fixed clock and scripted keys.
#include <gtest/gtest.h>

#include <string>

#include "console/catalogue.h"
#include "console/report.h"
#include "console/conio.h"
#include "console/cycle.h"
#include "console/screen.h"
#include "helpers.h"
#include "model/constants.h"
#include "model/thetag.h"
#include "term_script.h"

std::string text_at(int row, int col, int n);   // from test_screen.cpp

static time_t now;
static time_t fixed_clock(void)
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
        now = 1797939000;   // 2026 Dec 22 11:30 UTC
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

static double seconds_past(double day_count, time_t b)
{
    return (day_count - 7306 - b / 86400.0) * 86400;
}

TEST_F(Cycle, SubSecondCount)
{
    now = -1;
    start_clock();
    EXPECT_EQ(day_count(0), 7306.0);   // 1970 Jan 1 0h, no ticks yet

    now = 100;
    start_clock();
    EXPECT_NEAR(seconds_past(day_count(100), 100), 1.0 / 201, 1e-6);   // per_second starts at 200

    for (int k = 0; k < 8; k++)
        day_count(100);
    day_count(101);   // nine readings after the first in the last second
    day_count(101);
    day_count(101);
    EXPECT_NEAR(seconds_past(day_count(101), 101), 0.3, 1e-6);
}

TEST_F(Cycle, FractionNeverReachesAWholeSecond)
{
    // A first second that is cut short, then a fast one: more readings than
    // the count of the second before.
    now = 99;
    start_clock();
    day_count(100);   // per_second 0
    double last = 0;
    for (int k = 0; k < 1000; k++) {
        double s = seconds_past(day_count(100), 100);
        EXPECT_GT(s, last - 1e-9);
        EXPECT_LT(s, 1.0);
        last = s;
    }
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
        now = c.b - 1;
        start_clock();   // the reading falls in a new second: no fraction
        now = c.b;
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
    xnos[1] = xnos[1] * 0.5;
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
