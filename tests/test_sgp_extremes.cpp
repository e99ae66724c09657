// Element sets at the edges of what the two-line format can hold, under both
// models: every computation gives a finite position at or above the earth's
// surface, or no position with the reason shown on the row.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "console/inputs/catalogue.h"
#include "console/terminal/conio.h"
#include "console/table/cycle.h"
#include "observer/passes.h"
#include "console/table/events.h"
#include "console/inputs/report.h"
#include "console/table/screen.h"
#include "console/inputs/station.h"
#include "observer/clock.h"
#include "observer/earth.h"
#include "helpers.h"
#include "model/constants.h"
#include "model/sgp.h"
#include "model/sgp4.h"
#include "model/thetag.h"
#include "term_script.h"

std::string text_at(int row, int col, int n);   // from test_screen.cpp

constexpr time_t moment = 1797939000;   // 2026 Dec 22 11:30 UTC
static timespec at_moment(void)
{
    return timespec{moment, 0};
}

// The fields of one set, in the units of the format.
struct fields {
    int year;          // two digits
    double day;        // epoch day of the year
    double ndot;       // first derivative / 2, rev/day^2, |ndot| < 1
    int nddot, nddot_power;   // second derivative / 6: five digits behind the point, power of ten
    int bstar, bstar_power;   // B*, the same form
    double incl, raan; // degrees
    int ecc;           // seven digits behind the point
    double argp, anomaly, motion;   // degrees, degrees, rev/day
};

// The two lines of a set with these fields, checksums included.
static std::string lines(int number, const fields &f)
{
    char one[128], two[128];   // more than the 69 columns any field gives
    auto sign = [](double v) { return v < 0 ? '-' : ' '; };
    auto power = [](int p) { return p < 0 ? '-' : '+'; };
    snprintf(one, sizeof one, "1 %05dU 26001A   %02d%012.8f %c.%08ld %c%05d%c%d %c%05d%c%d 0  999", number, f.year,
             f.day, sign(f.ndot), std::lround(fabs(f.ndot) * 1e8) % 100000000, sign(f.nddot), abs(f.nddot),
             power(f.nddot_power), abs(f.nddot_power), sign(f.bstar), abs(f.bstar), power(f.bstar_power),
             abs(f.bstar_power));
    snprintf(two, sizeof two, "2 %05d %8.4f %8.4f %07d %8.4f %8.4f %11.8f    1", number, f.incl, f.raan, f.ecc,
             f.argp, f.anomaly, f.motion);
    return with_checksum(one) + "\n" + with_checksum(two) + "\n";
}

// A plain low set at the moment: 51.6 degrees, 15.5 rev/day, no drag.
static fields plain(void)
{
    return {26, 356.47916667, 0, 0, 0, 0, 0, 51.6, 209.2, 7395, 72.9, 287.3, 15.5};
}

struct Extremes : ::testing::Test {
    temp_dir dir;
    void SetUp() override
    {
        dir.write("home.qth", "52.2053 0.1218 0.02\n");
        FILE *f = fopen(dir.file("home.qth").c_str(), "r");
        ASSERT_EQ(station_read(f), nullptr);
        fclose(f);
        ASSERT_EQ(console_open(), 0);
        script_keys(nullptr, 0, 0);
        iflag = 1;   // whatever set another test left initialised
        set_clock(at_moment);
        start_clock();
    }
    void TearDown() override
    {
        orbit_model = model_sgp;
        set_clock(nullptr);
    }
    // Loads the sets numbered 1, 2, ... under `model`, named X1, X2, ...
    void load(int16_t model, const std::string &keps, int n)
    {
        orbit_model = model;
        std::string list;
        for (int k = 1; k <= n; k++)
            list += "X" + std::to_string(k) + " " + std::to_string(k) + "\n";
        FILE *l = text_stream(list), *e = text_stream(keps);
        load_catalogue(l, e, nullptr);
        report_stop();
        fclose(l);
        fclose(e);
        forget_events();
    }
};

// The sets that SGP showed as "-nan" or as positions inside the earth.
TEST_F(Extremes, SgpSaysWhyItHasNoPosition)
{
    fields at180 = plain(), tiny_nddot = plain(), nddot = plain(), minus_nddot = plain(), eccentric = plain(),
           fast = plain(), far_too_fast = plain(), drag = plain(), minus_drag = plain();
    at180.incl = 180;
    nddot.nddot = 99999, nddot.nddot_power = 9, nddot.day = 354.47916667;   // two days before the moment
    minus_nddot.nddot = -99999, minus_nddot.nddot_power = 9, minus_nddot.day = 354.47916667;
    tiny_nddot.nddot = 99999, tiny_nddot.nddot_power = -9;   // a good set
    eccentric.ecc = 9900000, eccentric.motion = 15;
    fast.ecc = 0, fast.motion = 18;
    far_too_fast.motion = 60;
    drag.ndot = 0.99999999, drag.day = 354.47916667;   // two days before the moment
    minus_drag.ndot = -0.99999999, minus_drag.day = 346.47916667;   // ten days: 15.5 - 20 rev/day
    const struct {
        const char *what;
        fields f;
        int16_t error;
        const char *reason;   // columns 13 on
        int always;           // it fails all the 24 hours the event search looks ahead
    } cases[] = {
        {"inclination 180", at180, error_not_finite, "no position: not a finite number", 1},
        {"nddot 99999+9", nddot, error_decayed, "no position: decayed, below the earth's surface", 1},
        {"nddot -99999+9", minus_nddot, error_motion, "no position: mean motion not above 0", 1},
        {"e 0.99 at 15 rev/day", eccentric, error_perturbed, "no position: perturbed eccentricity out of range", 0},
        {"18 rev/day, e 0", fast, error_decayed, "no position: decayed, below the earth's surface", 1},
        {"60 rev/day", far_too_fast, error_decayed, "no position: decayed, below the earth's surface", 1},
        {"ndot .99999999, two days on", drag, error_decayed, "no position: decayed, below the earth's surface", 1},
        {"ndot -.99999999, ten days on", minus_drag, error_motion, "no position: mean motion not above 0", 1},
        {"nddot 99999-9", tiny_nddot, 0, nullptr, 0},
    };
    for (const auto &c : cases) {
        load(model_sgp, lines(1, c.f) + geo_set(2, moment, 0.1218), 2);
        ASSERT_EQ(birds, 2) << c.what;
        track_one(0, 0, nullptr);
        EXPECT_EQ(orbit_error, c.error) << c.what;
        if (c.reason) {
            // The name, then the reason in columns 12 to 80, in the normal colours.
            EXPECT_EQ(text_at(5, 1, 12), "X1          ") << c.what;
            EXPECT_EQ(text_at(5, 13, 68), std::string(c.reason) + std::string(68 - strlen(c.reason), ' '))
                << c.what;
            EXPECT_EQ(console_row(4)[40].bg, 0) << c.what;
            // The event search takes it as below the horizon: now, and
            // for good when it fails all day.
            time_t when = 0;
            EXPECT_EQ(find_event(0, moment, 0, &when), 1) << c.what;
            EXPECT_EQ(when, moment) << c.what;
            if (c.always) {
                EXPECT_EQ(find_event(0, moment, 1, &when), 0) << c.what;
            }
        } else {
            EXPECT_EQ(text_at(5, 14, 12).find("no position"), std::string::npos) << c.what;
        }
        // The next row is computed as usual.
        track_one(1, 1, nullptr);
        EXPECT_EQ(orbit_error, 0) << c.what;
        EXPECT_EQ(text_at(6, 1, 3), "X2 ");
        EXPECT_NE(text_at(6, 13, 2), "no");
    }
}

// A century from the epoch: the deep-space integrator would take 73000
// steps and more; past that it does not start.
TEST_F(Extremes, TheDeepSpaceIntegratorStopsAtACentury)
{
    fields molniya = {26, 356.47916667, 0, 0, 0, 0, 0, 63.2, 184.9, 7152658, 268.8, 17.6, 2.00617329};
    load(model_sgp4, lines(1, molniya), 1);
    ASSERT_EQ(birds, 1);
    const double century = 36525.0 * xmnpda;   // minutes
    const struct {
        double t;
        int16_t error;
    } cases[] = {
        {-1e15, error_far}, {1e15, error_far}, {NAN, error_far}, {century * 1.0001, error_far},
        {-century * 1.0001, error_far}, {0, 0}, {1440, 0},
    };
    for (const auto &c : cases) {
        use_set(0);
        iflag = 1;
        sgp4(c.t);
        EXPECT_EQ(orbit_error, c.error) << c.t;
    }
    // Just within the century it still steps there (whatever it says then).
    use_set(0);
    iflag = 1;
    sgp4(century * 0.9999);
    EXPECT_NE(orbit_error, error_far);
}

// A set that failed keeps its initialisation and its failure: taken up
// again it says what a fresh initialisation says.
TEST_F(Extremes, AFailedSetIsKeptAsItFailed)
{
    // Thirty years of the moon and the sun take its eccentricity past 1.
    fields old_molniya = {96, 1.0, 0, 0, 0, 0, 0, 63.4, 90.0, 7342122, 270.0, 30.0, 2.00626964};
    fields at_epoch = plain();
    at_epoch.ecc = 0, at_epoch.motion = 18;   // decayed at its epoch already
    at_epoch.day = 356.47916667;
    load(model_sgp4, lines(1, old_molniya) + lines(2, at_epoch), 2);
    ASSERT_EQ(birds, 2);
    const double day_count = (double)moment / 86400 + 7306;
    for (int i = 0; i < 2; i++) {
        use_set(i);
        const double t = (day_count - epoch_days(kyear, kday)) * xmnpda;
        iflag = 1;
        sgp4(t);
        EXPECT_EQ(orbit_error, i == 0 ? error_eccentricity : error_decayed) << i;
        sgp4_state kept;
        sgp4_keep(&kept);
        for (double later : {t + 1, t - 1000, 0.0}) {
            iflag = 1;
            sgp4(later);
            const int16_t want = orbit_error;
            ASSERT_EQ(sgp4_resume(&kept), 1);
            sgp4(later);
            EXPECT_EQ(orbit_error, want) << i << " at " << later;
        }
        // A set that fails at its epoch fails at every time.
        if (i == 1) {
            for (double later : {-1e5, 100.0, 1e5}) {
                ASSERT_EQ(sgp4_resume(&kept), 1);
                sgp4(later);
                EXPECT_EQ(orbit_error, error_decayed) << later;
            }
        }
    }
}

// Sets whose every field is drawn from its extremes and from its whole range,
// computed and shown under both models: a row shows numbers or the reason it
// has none, and a computation without error is finite and above the ground.
TEST_F(Extremes, RandomExtremeSetsShowNoImpossibleNumbers)
{
    const unsigned seed = 20261222;
    std::mt19937 random(seed);
    auto pick = [&](std::initializer_list<double> edges, double lo, double hi) {
        std::uniform_int_distribution<size_t> which(0, edges.size() * 2);
        size_t k = which(random);
        if (k < edges.size())
            return *(edges.begin() + k);
        return std::uniform_real_distribution<double>(lo, hi)(random);
    };
    auto digits = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    constexpr int sets = 250, batches = 3;
    int shown = 0, failed = 0;
    for (int batch = 0; batch < batches; batch++) {
        std::string keps;
        for (int k = 1; k <= sets; k++) {
            fields f;
            // Mostly within weeks of the moment, some decades away.
            f.year = digits(0, 3) ? 26 : digits(0, 99);
            f.day = pick({1.0, 366.99999999, 356.0}, 330, 367);
            if (f.day >= 367)
                f.day = 366.99999999;
            f.ndot = pick({0.99999999, -0.99999999, 0}, -0.001, 0.001);
            f.nddot = (int)pick({99999, -99999, 0}, -99999, 99999);
            f.nddot_power = digits(-9, 9);
            f.bstar = (int)pick({99999, -99999, 0}, -99999, 99999);
            f.bstar_power = digits(-9, 9);
            f.incl = pick({0, 180, 90, 63.4349}, 0, 180);
            f.raan = pick({0, 359.9999}, 0, 360);
            f.ecc = (int)pick({0, 9999999, 9900000, 7000000}, 0, 9999999);
            f.argp = pick({0, 90, 270}, 0, 360);
            f.anomaly = pick({0, 180}, 0, 360);
            f.motion = pick({0.00000001, 99.99999999, 1.00273791, 2.00617, 18, 16.5}, 0.5, 17);
            keps += lines(k, f);
        }
        for (int16_t model : {model_sgp, model_sgp4}) {
            load(model, keps, sets);
            ASSERT_EQ(birds, sets);
            for (int i = 0; i < birds; i++) {
                track_one(i, i % page_rows, nullptr);
                const std::string row = text_at(first_row + i % page_rows, 1, 80);
                for (const char *bad : {"nan", "NAN", "inf", "INF"})
                    EXPECT_EQ(row.find(bad), std::string::npos) << "seed " << seed << ": " << row;
                shown++;
                // The computation behind the row: still in the orbital state.
                if (orbit_error) {
                    failed++;
                    EXPECT_NE(row.find("no position: "), std::string::npos) << row;
                    continue;
                }
                const double state[] = {x, y, z, xdot, ydot, zdot};
                for (double v : state)
                    ASSERT_TRUE(std::isfinite(v)) << row;
                EXPECT_GE(sqrt(x * x + y * y + z * z), xkmper * (1 - 1e-12)) << row;
            }
        }
    }
    printf("%d rows shown, %d without a position\n", shown, failed);
    EXPECT_GT(failed, 0);
    EXPECT_LT(failed, shown);
}

// What the rows are made from must not overflow: a position or velocity
// whose length (or their product) is past the largest double counts as not
// finite, whatever the components.
TEST(StateFinite, LengthsAndTheirProduct)
{
    const struct {
        double x, xdot;
        int finite;
    } cases[] = {
        {7000, 7.5, 1}, {-1e150, 1e-150, 1}, {1e5, 1e-300, 1}, {NAN, 1, 0}, {1, INFINITY, 0},
        {1e155, 1e-160, 0},   // its square overflows
        {1e100, 1e100, 0},    // the product of the squares does
    };
    for (const auto &c : cases) {
        x = c.x, y = 1, z = 1;
        xdot = c.xdot, ydot = 0, zdot = 0;
        EXPECT_EQ(state_finite(), c.finite) << c.x << " " << c.xdot;
    }
}
