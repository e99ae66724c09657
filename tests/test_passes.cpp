// Range rate, received frequency and the next rise or set, against the
// program's own model: the derivative of the range, and the elevation on
// either side of each event.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "console/inputs/catalogue.h"
#include "console/terminal/conio.h"
#include "console/table/cycle.h"
#include "console/inputs/report.h"
#include "console/table/screen.h"
#include "console/inputs/station.h"
#include "helpers.h"
#include "model/constants.h"
#include "model/sgp.h"
#include "model/thetag.h"
#include "observer/clock.h"
#include "observer/earth.h"
#include "observer/horizon.h"
#include "observer/passes.h"
#include "console/table/events.h"
#include "console/table/rows.h"
#include "term_script.h"

std::string text_at(int row, int col, int n);   // from test_screen.cpp

constexpr double moment = 1797939000;   // 2026 Dec 22 11:30 UTC
constexpr double home_lat = 52.2053, home_lon = 0.1218;

// The example's Molniya set (ARKTIKA-M 1), far from SGP4 but fine for the
// program's own model.
static const std::string molniya = "1 47719U 21016A   26331.62291707  .00000110  00000+0  00000+0 0  9993\n"
                                   "2 47719  63.1885 184.9361 7152658 268.8458  17.6113  2.00617329 42707\n";

static timespec at_moment(void)
{
    return timespec{(time_t)moment, 0};
}

struct Passes : ::testing::Test {
    temp_dir dir;
    void SetUp() override
    {
        dir.write("home.qth", "52.2053 0.1218 0.02\n");
        FILE *f = fopen(dir.file("home.qth").c_str(), "r");
        ASSERT_EQ(station_read(f), nullptr);
        fclose(f);
        ASSERT_EQ(console_open(), 0);
        report_start(nullptr);
    }
    void load(const std::string &list, const std::string &keps)
    {
        load_texts(list, keps);
        forget_events();
    }
};

// Satellite i as the table computes it at `t` (seconds since 1970, with a
// fraction), from the last good station; leaves el, range and rrate.
static void look_at(int i, double t)
{
    set_into_state(element_sets[i]);
    double day_count = t / 86400 + 7306;
    sgp((day_count - set_epoch(element_sets[i])) * xmnpda);
    iflag = 1;
    const int jy = 126;   // 2026, and days past its end count on
    earth(jy, day_count - year_start(jy), nullptr);
    range_rate();
}

TEST_F(Passes, RangeRateIsTheDerivativeOfTheRange)
{
    load("MOLNIYA 47719\nLEO 90001\nGEO 90002\n",
         molniya + set_over(90001, moment, 40, 10, 51.6, 15.5) + geo_set(90002, moment, home_lon));
    ASSERT_EQ(birds, 3);
    // SGP's velocity leaves out the rates of its short-period terms, some
    // metres a second in a low orbit: within that, the derivative.
    const double h = 0.5;   // s
    for (int i = 0; i < birds; i++)
        for (double t = moment; t < moment + 86400; t += 3 * 3600 + 17) {
            look_at(i, t + h);
            double after = range;
            look_at(i, t - h);
            double before = range;
            look_at(i, t);
            EXPECT_NEAR(rrate, (after - before) / (2 * h), 5e-3) << bird[i].name << " at " << t;
        }
    // Geostationary: the station and the satellite turn together.
    look_at(2, moment);
    EXPECT_NEAR(rrate, 0, 2e-4);
}

TEST_F(Passes, EventsLieBetweenTheElevationsOnEitherSide)
{
    load("MOLNIYA 47719\nLEO 90001\n", molniya + set_over(90001, moment, home_lat, home_lon, 65, 15.5));
    for (int i = 0; i < birds; i++) {
        time_t from = (time_t)moment;
        for (int k = 0; k < 4; k++) {   // alternately sets and rises
            look_at(i, from);
            int rising = el <= 0;
            time_t when;
            ASSERT_TRUE(find_event(i, from, rising, &when)) << bird[i].name;
            EXPECT_GE(when, from);
            EXPECT_LE(when, from + 86400);
            look_at(i, when - 1);
            EXPECT_EQ(el > 0, !rising) << bird[i].name << " before " << when;
            look_at(i, when);
            EXPECT_EQ(el > 0, (bool)rising) << bird[i].name << " at " << when;
            from = when;
        }
    }
    // The LEO set stands over the station at its epoch: up, and it sets
    // within its pass of some minutes.
    look_at(1, moment);
    EXPECT_GT(el, 80);
    time_t set;
    ASSERT_TRUE(find_event(1, (time_t)moment, 0, &set));
    EXPECT_GT(set, moment + 120);
    EXPECT_LT(set, moment + 900);
}

TEST_F(Passes, GeostationaryAlwaysOrNeverUpHasNoEvent)
{
    load("UP 90001\nDOWN 90002\n", geo_set(90001, moment, home_lon) + geo_set(90002, moment, home_lon + 180));
    time_t when;
    EXPECT_EQ(find_event(0, (time_t)moment, 0, &when), 0);   // no set within a day
    EXPECT_EQ(find_event(1, (time_t)moment, 1, &when), 0);   // no rise
    // What the rows show, once searched: a row above the horizon waits for
    // a set, one below for a rise.
    for (int i = 0; i < 2; i++) {
        look_at(i, moment);
        row_note(i, i, el > 0);
    }
    while (search_one(0, 2, (time_t)moment))
        ;
    for (int i = 0; i < 2; i++) {
        look_at(i, moment);
        show_row(i, i, (time_t)moment);
    }
    EXPECT_EQ(text_at(5, 68, 13), "LOS --:--:-- ");
    EXPECT_EQ(text_at(6, 68, 13), "AOS --:--:-- ");
}

TEST_F(Passes, APassAcrossMidnightUtc)
{
    const double midnight = 1798156800;   // 2026 Dec 25 0h UTC
    load("LEO 90001\n", set_over(90001, midnight, home_lat, home_lon, 65, 15.5));
    time_t rise, set;
    ASSERT_TRUE(find_event(0, (time_t)midnight - 900, 1, &rise));
    ASSERT_TRUE(find_event(0, rise, 0, &set));
    EXPECT_LT(rise, midnight);
    EXPECT_GT(set, midnight);
    // Shown as the times of the day they fall in.
    look_at(0, rise - 60);
    row_note(0, 0, 0);
    ASSERT_TRUE(search_one(0, 1, rise - 60));
    show_row(0, 0, rise - 60);
    struct tm r = {};
    gmtime_r(&rise, &r);
    char want[16];
    snprintf(want, sizeof want, "AOS 23:%02d:%02d", r.tm_min, r.tm_sec);
    EXPECT_EQ(text_at(5, 68, 12), want);
    look_at(0, midnight);
    row_note(0, 0, 1);
    ASSERT_TRUE(search_one(0, 1, (time_t)midnight));
    show_row(0, 0, (time_t)midnight);
    EXPECT_EQ(text_at(5, 68, 7), "LOS 00:");
}

TEST_F(Passes, SearchedOnlyWhenDue)
{
    load("LEO 90001\nGEO 90002\n",
         set_over(90001, moment, home_lat, home_lon, 65, 15.5) + geo_set(90002, moment, home_lon));
    const time_t now = (time_t)moment;
    int found;
    time_t when;
    row_note(0, 0, 1);
    row_note(1, 1, 1);
    EXPECT_EQ(known_event(0, now, &found, &when), 0);   // not searched: blank
    EXPECT_EQ(search_one(0, 2, now), 1);
    EXPECT_EQ(search_one(0, 2, now), 1);
    EXPECT_EQ(search_one(0, 2, now), 0);                // both known
    ASSERT_EQ(known_event(0, now, &found, &when), 1);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(known_event(0, when, &found, &when), 0);  // passed: due again
    ASSERT_EQ(known_event(1, now + 3599, &found, &when), 1);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(known_event(1, now + 3600, &found, &when), 0);   // none: again after an hour
    row_note(1, 1, 0);
    EXPECT_EQ(known_event(1, now, &found, &when), 0);   // now below: the other event
    row_note(1, 1, 1);
    page_moved(1, 0, page_rows);   // satellite 1 was on the page already
    EXPECT_EQ(known_event(1, now, &found, &when), 1);
    page_moved(0, 1, page_rows);   // satellite 0 comes onto it
    EXPECT_EQ(known_event(0, now, &found, &when), 0);
    // A new station: everything again.
    EXPECT_EQ(search_one(0, 2, now), 1);
    dir.write("other.qth", "52.3 0.2 0.02");   // near: both stay up
    FILE *f = fopen(dir.file("other.qth").c_str(), "r");
    ASSERT_EQ(station_read(f), nullptr);
    fclose(f);
    EXPECT_EQ(search_one(0, 2, now), 1);
    EXPECT_EQ(search_one(0, 2, now), 1);
    EXPECT_EQ(search_one(0, 2, now), 0);
}

TEST_F(Passes, RightColumnsOfARow)
{
    load("A 90001 145.8\nB 90002\nC 90003 10489.675\nD 90004 150000\n",
         geo_set(90001, moment, 0) + geo_set(90002, moment, 180) + geo_set(90003, moment, 0) +
             geo_set(90004, moment, 0));
    const struct {
        int i;
        double range, rrate, el;
        const char *text;   // columns 42 to 80
    } cases[] = {
        {0, 1234.4, -2.5, 10, "   1234  -2.50   145.8012"},
        {0, 39007, 7.25, 0, "  39007   7.25   145.7965"},
        {1, 400, 0.004, -3, "    400   0.00           "},   // no frequency
        {2, 38000, 0, 25, "  38000   0.00 10489.6750"},
        {3, 38000, 0, 25, "  38000   0.00 **********"},    // 100000 MHz or more: stars
    };
    for (const auto &c : cases) {
        range = c.range, rrate = c.rrate, el = c.el;
        az = 10, satlat = 0, satlon = 0;
        show_row(c.i, 0, (time_t)moment);
        // Not searched yet: the event columns blank.
        EXPECT_EQ(text_at(5, 42, 39), c.text + std::string(39 - strlen(c.text), ' ')) << c.i;
    }
    // Once searched, the event: "AOS" at or below the horizon (exactly on it
    // too), "LOS" above.
    const struct {
        int i;
        double el;
        const char *shown;
    } events[] = {{1, 0.0, "AOS --:--:-- "}, {1, -20, "AOS --:--:-- "}, {0, 30, "LOS --:--:-- "}};
    for (int i = 0; i < 2; i++) {
        look_at(i, moment);
        row_note(i, i, el > 0);
    }
    while (search_one(0, 2, (time_t)moment))
        ;
    for (const auto &e : events) {
        el = e.el;
        show_row(e.i, 0, (time_t)moment);
        EXPECT_EQ(text_at(5, 68, 13), e.shown) << e.el;
        EXPECT_EQ(text_at(5, 67, 1), " ");
    }
    // The header: each word ends over its column.
    layout("home.qth");
    const struct {
        const char *word;
        int last;
    } words[] = {{"Range", 48}, {"R.rate", 55}, {"MHz", 66}, {"Next", 71}, {"UTC", 79}};
    for (const auto &w : words)
        EXPECT_EQ(text_at(4, w.last - (int)strlen(w.word) + 1, (int)strlen(w.word)), w.word);
}

TEST_F(Passes, UnderSgp4ARowWithoutPositionSaysWhy)
{
    orbit_model = model_sgp4;
    // A low set with a large drag term, five days old: decayed by now.
    const std::string line1 =
        with_checksum("1 90001U 26001A   26351.47916667  .00000000  00000-0  10000-1 0  999");
    const std::string line2 =
        with_checksum("2 90001  65.0000  10.0000 0001000   0.0000   0.0000 16.00000000    1");
    load("DECAYED 90001\nGEO 90002\n", line1 + "\n" + line2 + "\n" + geo_set(90002, moment, home_lon));
    ASSERT_EQ(birds, 2);
    script_keys(nullptr, 0, 0);
    set_clock(at_moment);
    start_clock();
    // The satellite that SGP4 cannot place: its name and why, plain.
    track_one(0, 0, nullptr);
    EXPECT_NE(orbit_error, 0);
    EXPECT_EQ(text_at(5, 1, 25), "DECAYED    " " no position: ");
    EXPECT_EQ(text_at(5, 12, 1), " ");
    EXPECT_EQ(console_row(4)[40].bg, 0);
    // The other goes on as usual.
    track_one(1, 1, nullptr);
    EXPECT_EQ(orbit_error, 0);
    EXPECT_EQ(text_at(6, 1, 4), "GEO ");
    EXPECT_NE(text_at(6, 30, 2), "no");
    orbit_model = model_sgp;
    set_clock(nullptr);
}

TEST_F(Passes, AClockSetBackForgetsTheEvents)
{
    load("LEO 90001\n", set_over(90001, moment, home_lat, home_lon, 65, 15.5));
    // Two moments some six hours apart with the satellite below the
    // horizon at both, so that the row wants a rise at both.
    time_t now = (time_t)moment + 1800, back = now - 6 * 3600;   // an NTP correction, a clock set by hand
    for (look_at(0, (double)now); el > 0; look_at(0, (double)now))
        now += 60;
    for (look_at(0, (double)back); el > 0; look_at(0, (double)back))
        back -= 60;
    int found;
    time_t when, fresh;
    row_note(0, 0, 0);
    ASSERT_EQ(search_one(0, 1, now), 1);
    ASSERT_EQ(known_event(0, now, &found, &when), 1);
    EXPECT_GT(when, now);
    // Back then, the old rise lies ahead still, yet it is stale: the first
    // rise after the new time comes hours before it.
    EXPECT_EQ(known_event(0, back, &found, &when), 0);
    ASSERT_EQ(search_one(0, 1, back), 1);
    ASSERT_EQ(known_event(0, back, &found, &when), 1);
    ASSERT_TRUE(find_event(0, back, 1, &fresh));
    EXPECT_EQ(when, fresh);
    EXPECT_LT(when, now);
    // A second back is also earlier than the search: again.
    EXPECT_EQ(known_event(0, back - 1, &found, &when), 0);
}

// Above a horizon mask: the rise moves to where the satellite clears it,
// the set to where it sinks under it, and each stretch above it of 30 s or
// more is a pass of its own, its highest point within it; all as a scan of
// every second finds them with the same look.
TEST_F(Passes, AboveTheHorizonMask)
{
    load("LEO 90001\n", set_over(90001, moment, home_lat + 3, home_lon + 4, 65, 15.5));
    // A 20-degree wall all round, and one with a notch to 0 that lets the
    // satellite through for a while on its way up.
    double wall_az[36], wall_el[36];
    for (int k = 0; k < 36; k++)
        wall_az[k] = 10.0 * k, wall_el[k] = 20;
    const time_t from = (time_t)moment - 1200, until = (time_t)moment + 1200;
    struct stretch {
        time_t rise, set;
    };
    // The stretches above the mask by a scan of every second.
    const auto scanned = [&](std::vector<stretch> *found) {
        found->clear();
        int was = 0;
        for (time_t t = from; t <= until; t++) {
            double a, e;
            const int up = look_at(0, (double)t, &a, &e) && horizon_clear(a, e);
            if (up && !was)
                found->push_back({t, until});
            if (!up && was)
                found->back().set = t;
            was = up;
        }
    };
    std::vector<stretch> plane, walled, notched;
    scanned(&plane);
    ASSERT_EQ(plane.size(), 1u);
    ASSERT_EQ(horizon_set(wall_az, wall_el, 36), 1);
    scanned(&walled);
    ASSERT_EQ(walled.size(), 1u);
    EXPECT_GT(walled[0].rise, plane[0].rise + 60);
    // A roof from a little past the rise's azimuth on, 30 degrees high:
    // the satellite, climbing almost straight up, is seen first below it,
    // then hidden, then above it.
    double rise_az, rise_el;
    ASSERT_EQ(look_at(0, (double)plane[0].rise, &rise_az, &rise_el), 1);
    const double notched_az[] = {0, rise_az + 0.7, rise_az + 0.9, rise_az + 25, 359},
                 notched_el[] = {0, 0, 30, 30, 0};
    ASSERT_EQ(horizon_set(notched_az, notched_el, 5), 1);
    scanned(&notched);
    ASSERT_EQ(notched.size(), 2u);
    ASSERT_GE(notched[0].set - notched[0].rise, 30);

    const struct {
        const double *az, *el;
        int n;
        const std::vector<stretch> *want;
    } cases[] = {{wall_az, wall_el, 0, &plane}, {wall_az, wall_el, 36, &walled}, {notched_az, notched_el, 5, &notched}};
    for (const auto &c : cases) {
        ASSERT_EQ(horizon_set(c.az, c.el, c.n), 1);
        size_t k = 0;
        pass_times p;
        for (time_t t = from; find_pass(0, t, until, &p); t = p.set, k++) {
            ASSERT_LT(k, c.want->size()) << c.n;
            EXPECT_EQ(p.rise, (*c.want)[k].rise) << c.n << " points, stretch " << k;
            EXPECT_EQ(p.set, (*c.want)[k].set) << c.n << " points, stretch " << k;
            // The highest point within the seconds above the mask, also
            // where the satellite is still climbing as it goes behind it.
            double high_az, high_el;
            ASSERT_EQ(look_at(0, (double)p.high, &high_az, &high_el), 1);
            EXPECT_TRUE(p.high >= p.rise && p.high < p.set && horizon_clear(high_az, high_el))
                << c.n << " points, stretch " << k << ": the top " << p.high - p.rise << " s after the rise";
            time_t rise, set;
            ASSERT_EQ(find_event_until(0, t, until, 1, &rise), 1);
            EXPECT_EQ(rise, p.rise);
            ASSERT_EQ(find_event_until(0, rise, until, 0, &set), 1);
            EXPECT_EQ(set, p.set);
            EXPECT_EQ(find_rise_before(0, (rise + set) / 2), rise);
        }
        EXPECT_EQ(k, c.want->size()) << c.n;
    }
}
