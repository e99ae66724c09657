// The rise of a pass under way and the followed pass's one sampled path,
// against the searches' own rises and sets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/inputs/catalogue.h"
#include "console/inputs/report.h"
#include "console/table/follow.h"
#include "console/table/path.h"
#include "console/table/sky.h"
#include "console/terminal/conio.h"
#include "control/control.h"
#include "control/pointing.h"
#include "control/steer.h"
#include "helpers.h"
#include "model/constants.h"
#include "observer/earth.h"
#include "observer/passes.h"
#include "term_script.h"

namespace {

constexpr time_t moment = 1797939000;   // 2026 Dec 22 11:30 UTC
constexpr double home_lat = 52.2053, home_lon = 0.1218;

struct Path : ::testing::Test {
    temp_dir dir;
    void SetUp() override
    {
        station("52.2053 0.1218 0.02\n");
        report_start(nullptr);
        path_forget();
    }
    void station(const std::string &record)
    {
        dir.write("home.qth", record);
        FILE *f = fopen(dir.file("home.qth").c_str(), "r");
        ASSERT_EQ(station_read(f), nullptr);
        fclose(f);
    }
    void load(const std::string &list, const std::string &keps)
    {
        load_texts(list, keps);
    }
    // The passes of satellite 0 that rise in the day from half an hour after
    // `moment` (when the satellite stands over the station).
    std::vector<pass_times> passes()
    {
        const time_t from = moment + 1800, until = from + 86400;
        std::vector<pass_times> all;
        pass_times p;
        for (time_t t = from; find_pass(0, t, until, &p) && p.set < until; t = p.set + 1)
            all.push_back(p);
        return all;
    }
};

// A low orbit over the station: its passes come some 95 minutes apart, so
// that a pass under way has had another one within the last two hours.
TEST_F(Path, RiseOfThePassUnderWayNotOfTheOneBefore)
{
    load("LEO 90001\n", set_over(90001, (double)moment, home_lat, home_lon, 65, 15.2));
    const std::vector<pass_times> all = passes();
    ASSERT_GE(all.size(), 3u);
    int close = 0;
    for (size_t k = 0; k < all.size(); k++) {
        const pass_times &p = all[k];
        for (time_t b : {p.rise, p.rise + 1, (p.rise + p.set) / 2, p.set - 1})
            EXPECT_EQ(find_rise_before(0, b), p.rise) << "pass " << k << " at " << b - p.rise << " s";
        close += k > 0 && p.rise - all[k - 1].set < 2 * 3600;
    }
    EXPECT_GT(close, 0);   // the case that matters was met
}

TEST_F(Path, UpAllDayCountsAsRisenADayBefore)
{
    load("GEO 90002\n", geo_set(90002, (double)moment, home_lon));
    EXPECT_EQ(find_rise_before(0, moment), moment - 86400);
    ASSERT_EQ(path_update(0, moment), 1);
    const pass_plan *p = path_of(0, moment);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->known, 1);
    EXPECT_EQ(p->rise, (double)(moment - 86400));
    EXPECT_EQ(p->set, (double)(moment + 86400));   // a day of it
}

// The path runs from the pass's rise to its set, and is searched once for
// as long as it holds: another station, a clock set back or the pass over
// make it anew.
TEST_F(Path, OnePathFromRiseToSetSearchedOnce)
{
    load("LEO 90001\n", set_over(90001, (double)moment, home_lat, home_lon, 65, 15.2));
    const pass_times first = passes().at(0);
    const time_t b = (first.rise + first.set) / 2;
    ASSERT_EQ(path_update(0, b), 1);
    const pass_plan *p = path_of(0, b);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(path_of(1, b), nullptr);
    EXPECT_EQ(p->rise, (double)first.rise);
    EXPECT_EQ(p->set, (double)first.set);
    ASSERT_EQ(p->samples, pass_samples);
    EXPECT_NEAR(p->el[0], 0, 0.5);
    EXPECT_NEAR(p->el[pass_samples - 1], 0, 0.5);
    EXPECT_NEAR(p->az[0], first.rise_az, 0.5);
    EXPECT_NEAR(p->az[pass_samples - 1], first.set_az, 0.5);
    double top = -90;
    for (int s = 0; s < p->samples; s++)
        top = p->el[s] > top ? p->el[s] : top;
    EXPECT_NEAR(top, first.high_el, 0.5);

    const unsigned made = path_version();
    EXPECT_EQ(path_update(0, b + 10), 0);
    EXPECT_EQ(path_update(0, first.set - 1), 0);
    EXPECT_EQ(path_version(), made);
    // Over at its set, the first second down: no longer drawn, and the next
    // pass searched then.
    EXPECT_NE(path_of(0, first.set - 1), nullptr);
    EXPECT_EQ(path_of(0, first.set), nullptr);
    EXPECT_EQ(path_update(0, first.set), 1);
    ASSERT_NE(path_of(0, first.set), nullptr);
    EXPECT_GT(path_of(0, first.set)->rise, (double)first.set);   // the next pass
    EXPECT_EQ(path_update(0, b), 1);   // the clock went back
    EXPECT_EQ(path_of(0, b)->rise, (double)first.rise);
    station("52.3 0.1218 0.02\n");
    EXPECT_EQ(path_update(0, b), 1);   // another station
    EXPECT_EQ(path_version(), made + 3);
}

// At the set: from the moment the followed satellite is seen down, the
// antenna is sent nowhere but to the rise of a pass still ahead (never to
// the rise of the one just ended), and the plot draws no pass that is over.
// The moments are taken about the elevation's crossing of 0, which comes
// within the second before the set.
TEST_F(Path, AtTheSetTheAntennaWaitsForTheNextRiseOnly)
{
    load("LEO 90001\n", set_over(90001, (double)moment, home_lat, home_lon, 65, 15.2));
    const pass_times first = passes().at(0);
    ASSERT_EQ(take_rotator(("127.0.0.1:" + std::to_string(freed_port())).c_str()), 1);
    follow_forget();
    follow_step(timespec{(first.rise + first.set) / 2, 0});
    ASSERT_EQ(followed.plan.rise, (double)first.rise);
    // The crossing, to a microsecond.
    double lo = (double)first.set - 1, hi = (double)first.set, a, e;
    while (hi - lo > 1e-6) {
        double mid = (lo + hi) / 2;
        ASSERT_EQ(look_at(0, mid, &a, &e), 1);
        (e > 0 ? lo : hi) = mid;
    }
    int next_waited = 0;
    for (double t : {lo - 0.3, hi + 1e-4, (hi + (double)first.set) / 2, (double)first.set, first.set + 0.5}) {
        const time_t b = (time_t)floor(t);
        follow_step(timespec{b, (long)((t - (double)b) * 1e9)});
        EXPECT_EQ(followed.up, t < hi) << t - first.set;
        double az;
        if (!followed.up && waiting_point(followed.plan, followed.at, &az)) {
            EXPECT_GT(followed.plan.rise, (double)first.set) << t - first.set;
            next_waited++;
        }
        const pass_plan *drawn = path_of(0, b);
        if (t >= (double)first.set) {
            EXPECT_TRUE(drawn && drawn->rise > (double)first.set) << t - first.set;
        }
    }
    EXPECT_EQ(next_waited, 2);   // from the set on
    control_close();
}

// A followed satellite that the model no longer places (it decayed): row 17
// says so instead of its last pointing.
TEST_F(Path, AFollowedSatelliteWithoutAPositionIsSaidSo)
{
    orbit_model = model_sgp4;
    // A low set with a large drag term: placed at its epoch, five days
    // before `moment`, decayed by then.
    const std::string line1 =
        with_checksum("1 90001U 26001A   26351.47916667  .00000000  00000-0  10000-1 0  999");
    const std::string line2 =
        with_checksum("2 90001  65.0000  10.0000 0001000   0.0000   0.0000 16.00000000    1");
    load("DECAYED 90001 145.800\n", line1 + "\n" + line2 + "\n");
    ASSERT_EQ(take_radio(("127.0.0.1:" + std::to_string(freed_port())).c_str()), 1);
    ASSERT_EQ(take_follow("DECAYED"), 1);
    ASSERT_EQ(follow_known(), 1);
    follow_forget();
    follow_step(timespec{moment - 5 * 86400, 0});
    EXPECT_EQ(followed.where_known, 1);
    EXPECT_EQ(strstr(control_status(), "no position"), nullptr) << control_status();
    follow_step(timespec{moment, 0});
    EXPECT_EQ(followed.where_known, 0);
    EXPECT_STREQ(control_status(), "Radio DECAYED no position");
    orbit_model = model_sgp;
    control_close();
}

// With a rotator, the pass the station control is handed is the path the
// sky plot draws: searched once, for both.
TEST_F(Path, TheRotatorAndThePlotReadOnePath)
{
    load("LEO 90001\n", set_over(90001, (double)moment, home_lat, home_lon, 65, 15.2));
    const pass_times first = passes().at(0);
    const time_t b = (first.rise + first.set) / 2;
    // No daemon needed: the plan is made all the same.
    ASSERT_EQ(take_rotator(("127.0.0.1:" + std::to_string(freed_port())).c_str()), 1);
    follow_forget();
    follow_step(timespec{b, 0});
    ASSERT_EQ(control_followed(), 0);
    const pass_plan *p = path_of(0, b);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(followed.plan.known, 1);
    EXPECT_EQ(followed.plan.rise, (double)first.rise);
    EXPECT_EQ(followed.plan.set, p->set);
    ASSERT_EQ(followed.plan.samples, p->samples);
    for (int s = 0; s < p->samples; s++) {
        EXPECT_EQ(followed.plan.az[s], p->az[s]) << s;
        EXPECT_EQ(followed.plan.el[s], p->el[s]) << s;
    }
    ASSERT_EQ(console_open(), 0);
    script_size(132, 43);
    const unsigned made = path_version();
    EXPECT_EQ(sky_search(0, b + 1), 0);   // the plot's pass is the one at hand
    EXPECT_EQ(path_version(), made);
    control_close();
}

}   // namespace
