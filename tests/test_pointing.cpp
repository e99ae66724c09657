// The pointing and tuning choices of the station control, as tables of
// cases: rotators of 0..360, of -180..450 (an overlap rotator, as hamlib's
// dummy) and others; passes over the zenith and across north.
#include <gtest/gtest.h>

#include <cstring>

#include "control/pointing.h"
#include "observer/doppler.h"

namespace {

constexpr rotator_limits plain = {0, 360, 0, 90};
constexpr rotator_limits overlap = {-180, 450, 0, 90};
constexpr rotator_limits over_top = {0, 360, 0, 180};      // points past the zenith
constexpr rotator_limits south_stop = {-180, 180, 0, 180};  // its end stop in the south
constexpr rotator_limits short_turn = {0, 300, 5, 90};      // cannot reach 300..360

TEST(Pointing, AzimuthWithinTheLimitsNearestTheAntenna)
{
    const struct {
        rotator_limits limits;
        double az, last, want;
    } cases[] = {
        {plain, 10, 350, 10},        // no 370 on a plain rotator: the long way round
        {plain, 350, 10, 350},
        {plain, 360, 350, 360},      // 0 and 360 are both within: the nearer
        {plain, 0, 10, 0},
        {plain, -20, 100, 340},      // taken into 0..360 first
        {overlap, 10, 350, 370},     // an overlap rotator goes on past 360
        {overlap, 350, 10, -10},     // and below 0
        {overlap, 200, 0, -160},
        {overlap, 90, 400, 450},
        {overlap, 100, -170, 100},   // 460 and -260 are out of reach
        {overlap, 270, 90, 270},     // a tie: az itself
        {south_stop, 190, 170, -170},
        {short_turn, 320, 100, 300}, // out of reach: the nearer end stop
        {short_turn, 340, 100, 0},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(azimuth_within(c.az, c.limits, c.last), c.want)
            << "az " << c.az << " from " << c.last << " on " << c.limits.min_az << ".." << c.limits.max_az;
}

TEST(Pointing, ElevationWithinTheLimitsAndTheFlippedPoint)
{
    const struct {
        rotator_limits limits;
        double el, want;
    } cases[] = {
        {plain, -5, 0}, {plain, 45.5, 45.5}, {plain, 95, 90}, {over_top, 95, 95}, {short_turn, 2, 5},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(elevation_within(c.el, c.limits), c.want) << c.el;

    const struct {
        double az, el, want_az, want_el;
    } flips[] = {{10, 30, 190, 150}, {270, 0, 90, 180}, {180, 90, 0, 90}, {359, 1, 179, 179}};
    for (const auto &f : flips) {
        double a = f.az, e = f.el;
        flip_point(&a, &e);
        EXPECT_DOUBLE_EQ(a, f.want_az) << f.az;
        EXPECT_DOUBLE_EQ(e, f.want_el) << f.el;
    }
}

// Passes as the antenna would see them, azimuths every few seconds.
const double across_north[] = {300, 315, 330, 345, 0, 15, 30, 45, 60};
const double across_south[] = {120, 140, 160, 175, 190, 205, 220};
const double over_zenith_east_west[] = {90, 90, 90, 90, 270, 270, 270};   // rises east, sets west
const double over_zenith_south_north[] = {180, 180, 180, 0, 0, 0};
const double east_side[] = {20, 50, 90, 130, 160};   // never near an end stop
const double near_zenith[] = {100, 110, 130, 180, 230, 250, 260};   // 89 degrees up: a fast sweep

TEST(Pointing, PassesSwingAtAnEndStopAndFlipWhenTheRotatorPointsOverTheTop)
{
    const struct {
        const char *what;
        const double *az;
        int n;
        rotator_limits limits;
        double last;
        int swings, flips;
    } cases[] = {
        {"across north, plain", across_north, 9, plain, 300, 1, 0},          // swings round once
        {"across north, over the top", across_north, 9, over_top, 300, 1, 1},   // 120..240 instead
        {"across north, overlap", across_north, 9, overlap, 300, 0, 0},       // 300..420
        {"across north, overlap from 0", across_north, 9, overlap, 0, 0, 0},  // -60..60
        {"across south, south stop", across_south, 7, south_stop, 120, 1, 1},
        {"across south, plain", across_south, 7, plain, 120, 0, 0},
        {"zenith east to west, plain", over_zenith_east_west, 7, plain, 90, 0, 0},
        {"zenith east to west, over the top", over_zenith_east_west, 7, over_top, 90, 0, 0},
        {"zenith east to west, overlap", over_zenith_east_west, 7, overlap, 90, 0, 0},
        {"zenith south to north, plain", over_zenith_south_north, 6, plain, 180, 0, 0},
        {"near zenith, overlap", near_zenith, 7, overlap, 100, 0, 0},
        {"east side, plain", east_side, 5, plain, 0, 0, 0},
        {"east side, over the top", east_side, 5, over_top, 0, 0, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(path_swings(c.az, c.n, c.limits, c.last), c.swings) << c.what;
        EXPECT_EQ(pass_flips(c.az, c.n, c.limits, c.last), c.flips) << c.what;
    }
}

// While the satellite is down the antenna waits at the rise of the plan's
// pass only when that rise is still ahead: at the end of a pass, until the
// next one is found, it stays.
TEST(Pointing, WaitingOnlyForARiseAhead)
{
    pass_plan plan = {};
    plan.known = 1;
    plan.rise = 1000;
    plan.set = 1600;
    plan.samples = 2;
    plan.az[0] = 212.5;
    plan.az[1] = 30;
    pass_plan none = plan, empty = plan;
    none.known = 0;
    empty.samples = 0;
    const struct {
        const pass_plan *plan;
        double t;
        int waits;
    } cases[] = {
        {&plan, 400, 1}, {&plan, 999.99, 1},
        {&plan, 1000, 0}, {&plan, 1599.5, 0}, {&plan, 1700, 0},   // under way, or just ended
        {&none, 400, 0}, {&empty, 400, 0},
    };
    for (const auto &c : cases) {
        double az = -1;
        EXPECT_EQ(waiting_point(*c.plan, c.t, &az), c.waits) << c.t;
        EXPECT_EQ(az, c.waits ? 212.5 : -1) << c.t;
    }
}

TEST(Pointing, StepRules)
{
    const struct {
        double az, el, sent_az, sent_el, step;
        int moved;
    } moves[] = {
        {100, 20, 100, 20, 2, 0}, {102, 20, 100, 20, 2, 0},   // exactly the step: not more
        {102.01, 20, 100, 20, 2, 1}, {100, 17.9, 100, 20, 2, 1},
        {370, 20, 369, 20, 2, 0}, {100, 20, 100, 20.4, 0.5, 0},
    };
    for (const auto &m : moves)
        EXPECT_EQ(pointing_moved(m.az, m.el, m.sent_az, m.sent_el, m.step), m.moved) << m.az << " " << m.el;

    const struct {
        long long value, sent;
        int have_sent;
        long long step;
        int moved;
    } tunes[] = {
        {145800000, 0, 0, 10, 1},   // nothing sent yet
        {145800009, 145800000, 1, 10, 0}, {145800010, 145800000, 1, 10, 1},
        {145799990, 145800000, 1, 10, 1}, {145800099, 145800000, 1, 100, 0},
    };
    for (const auto &t : tunes)
        EXPECT_EQ(frequency_moved(t.value, t.sent, t.have_sent, t.step), t.moved) << t.value;

    const struct {
        long long read, sent, step, offset;
    } dials[] = {
        {145800000, 145800000, 10, 0}, {145800010, 145800000, 10, 0},   // within the step: the radio's rounding
        {145801000, 145800000, 10, 1000}, {145799500, 145800000, 10, -500},
    };
    for (const auto &d : dials)
        EXPECT_EQ(dial_offset(d.read, d.sent, d.step), d.offset) << d.read;
}

TEST(Pointing, DopplerInWholeHertz)
{
    const struct {
        double f, rrate;
        long long down, up;
    } cases[] = {
        {145.8e6, -5.0, 145802432, 145797568},   // coming closer: heard higher, sent lower
        {145.8e6, 5.0, 145797568, 145802432},
        {435.3e6, -7.2, 435310454, 435289546},
        {437.8e6, 0.0, 437800000, 437800000},
        {10489.675e6, 0.001, 10489674965, 10489675035},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(received_hz(c.f, c.rrate), c.down) << c.f << " at " << c.rrate;
        EXPECT_EQ(uplink_hz(c.f, c.rrate), c.up) << c.f << " at " << c.rrate;
    }
}

// Through a transponder (RS-44's passbands, both ways of turning) and back;
// the Doppler shift taken off a dial read back and put on again.
TEST(Pointing, TheUplinkThroughALinearTransponderAndBack)
{
    transponder t = {"SSB", 435.610e6, 435.670e6, 145.935e6, 145.995e6, 1, "USB", "LSB", 0};
    const struct {
        int inverting;
        double down, up;
    } cases[] = {
        {1, 435.610e6, 145.995e6},   // inverting: the low edge goes up as the high one
        {1, 435.670e6, 145.935e6},
        {1, 435.640e6, 145.965e6},
        {1, 435.650e6, 145.955e6},   // 10 kHz up the downlink is 10 kHz down the uplink
        {0, 435.610e6, 145.935e6},
        {0, 435.650e6, 145.975e6},
        {0, 435.700e6, 146.025e6},   // past the edge: mapped on, held in by within_band
    };
    for (const auto &c : cases) {
        t.inverting = c.inverting;
        EXPECT_DOUBLE_EQ(uplink_for(t, c.down), c.up) << c.inverting << " " << c.down;
        EXPECT_DOUBLE_EQ(downlink_for(t, c.up), c.down) << c.inverting << " " << c.up;
    }
    EXPECT_EQ(within_band(146.025e6, t.up_low, t.up_high), t.up_high);
    EXPECT_EQ(within_band(145.9e6, t.up_low, t.up_high), t.up_low);
    EXPECT_EQ(within_band(145.95e6, t.up_low, t.up_high), 145.95e6);
    transponder none = {"FM", 436.795e6, 436.795e6, 0, 0, 0, "FM", "FM", 0};
    EXPECT_EQ(uplink_for(none, 436.795e6), 0);
    for (double rate : {-7.2, 0.0, 3.1}) {
        EXPECT_NEAR(downlink_at_satellite(downlink_received(435.64e6, rate), rate), 435.64e6, 1e-6);
        EXPECT_NEAR(uplink_heard(uplink_to_send(145.965e6, rate), rate), 145.965e6, 1e-6);
    }
}

TEST(Pointing, NumbersWithAPointWhateverTheLocale)
{
    const struct {
        double value;
        int decimals;
        const char *text;
    } written[] = {
        {123.456, 2, "123.46"}, {-10.004, 2, "-10.00"}, {-0.001, 2, "0.00"}, {0.5, 0, "1"},
        {145.80123, 5, "145.80123"}, {370, 2, "370.00"}, {-179.995, 2, "-180.00"},
    };
    for (const auto &w : written) {
        char out[32];
        fixed_text(out, sizeof out, w.value, w.decimals);
        EXPECT_STREQ(out, w.text) << w.value;
    }
    const struct {
        const char *text;
        int ok;
        double value;
    } read[] = {
        {"123.40", 1, 123.4}, {"-180.000000", 1, -180}, {"145800123", 1, 145800123}, {"+1.5e3", 1, 1500},
        {".5", 1, 0.5}, {"", 0, 0}, {"12,5", 0, 0}, {"RPRT -1", 0, 0}, {"1.5e", 0, 0}, {"-", 0, 0},
    };
    for (const auto &r : read) {
        double v = -1;
        EXPECT_EQ(number_of(r.text, &v), r.ok) << r.text;
        if (r.ok) {
            EXPECT_DOUBLE_EQ(v, r.value) << r.text;
        }
    }
}

}   // namespace
