// The rotator's plan of a whole pass, a pure function of the limits and the
// path: a table of rotators (0 to 360, -180 to 180, 0 to 450 of azimuth;
// 0 to 90 and 0 to 180 of elevation; azimuth-only) by passes (across
// north, across south, within a degree of the zenith), and two passes the
// pointing of each sample nearest the one before got wrong.
#include <gtest/gtest.h>

#include <cmath>

#include "control/plan.h"

namespace {

constexpr double rise_at = 1797939000, pass_s = 600;

// A pass from azimuth `start` through `span` degrees (east when more than 0),
// its elevation up to `top` halfway; `sharp` is how much of the turn comes
// near the highest point (1 evenly, 200 a pass within a degree of the
// zenith, which sweeps round in seconds).
pass_plan made_pass(double start, double span, double top, double sharp)
{
    pass_plan p = {};
    p.known = 1;
    p.rise = rise_at;
    p.set = rise_at + pass_s;
    p.samples = pass_samples;
    for (int k = 0; k < pass_samples; k++) {
        double s = (double)k / (pass_samples - 1);
        double g = 0.5 + atan(sharp * (s - 0.5)) / (2 * atan(sharp / 2));
        p.az[k] = fmod(start + span * g + 720, 360);
        p.el[k] = top * sin(M_PI * s);
    }
    return p;
}

// The direction of sample k as the plan points it: its azimuth 0..360.
double pointed(const pass_plan &p, const rotator_plan &r, int k)
{
    return r.over_top[k] ? fmod(p.az[k] + 180, 360) : p.az[k];
}

// Whether the antenna turns round between samples j - 1 and j: a move that
// is not the short way between the directions it points.
bool turns_round(const pass_plan &p, const rotator_plan &r, int j)
{
    double short_way = remainder(pointed(p, r, j) - pointed(p, r, j - 1), 360);
    return fabs((r.az[j] - r.az[j - 1]) - short_way) > 1;
}

const rotator_limits plain = {0, 360, 0, 90}, plain_over = {0, 360, 0, 180};
const rotator_limits south_stop = {-180, 180, 0, 90}, south_stop_over = {-180, 180, 0, 180};
const rotator_limits overlap = {0, 450, 0, 90}, overlap_over = {0, 450, 0, 180};

TEST(Plan, NoTurningRoundBetweenRiseAndSetWhereAPlanExists)
{
    const pass_plan north = made_pass(290, 140, 40, 1);     // 290 through 0 to 70
    const pass_plan south = made_pass(110, 140, 40, 1);     // 110 through 180 to 250
    const pass_plan zenith_north = made_pass(270, 180, 89.4, 200);   // through north in seconds
    const pass_plan zenith_south = made_pass(90, 180, 89.4, 200);    // through south
    const struct {
        const char *what;
        const pass_plan *pass;
        rotator_limits limits;
        int az_only;
        int turns;       // 1: no plan spares the turn round
        int over_top;    // some of it flown over the top
    } cases[] = {
        {"north, 0..360", &north, plain, 0, 1, 0},
        {"north, 0..360 over the top", &north, plain_over, 0, 0, 1},
        {"north, 0..360 azimuth only", &north, plain_over, 1, 1, 0},
        {"north, -180..180", &north, south_stop, 0, 0, 0},
        {"north, 0..450", &north, overlap, 0, 0, 0},
        {"south, 0..360", &south, plain, 0, 0, 0},
        {"south, -180..180", &south, south_stop, 0, 1, 0},
        {"south, -180..180 over the top", &south, south_stop_over, 0, 0, 1},
        {"south, -180..180 azimuth only", &south, south_stop, 1, 1, 0},
        {"south, 0..450", &south, overlap, 0, 0, 0},
        {"zenith through north, 0..360", &zenith_north, plain, 0, 1, 0},
        {"zenith through north, 0..360 over the top", &zenith_north, plain_over, 0, 0, 1},
        {"zenith through north, -180..180", &zenith_north, south_stop, 0, 0, 0},
        {"zenith through north, 0..450", &zenith_north, overlap, 0, 0, 0},
        {"zenith through north, 0..450 over the top", &zenith_north, overlap_over, 0, 0, 1},
        {"zenith through south, 0..360", &zenith_south, plain, 0, 0, 0},
        {"zenith through south, -180..180", &zenith_south, south_stop, 0, 1, 0},
        {"zenith through south, -180..180 over the top", &zenith_south, south_stop_over, 0, 0, 1},
        {"zenith through south, -180..180 azimuth only", &zenith_south, south_stop_over, 1, 1, 0},
    };
    for (const auto &c : cases) {
        rotator_plan r;
        plan_pass(*c.pass, c.limits, c.az_only, 0, &r);
        ASSERT_EQ(r.samples, pass_samples) << c.what;
        int turned = 0, over = 0;
        for (int k = 0; k < r.samples; k++) {
            EXPECT_GE(r.az[k], c.limits.min_az) << c.what << " sample " << k;
            EXPECT_LE(r.az[k], c.limits.max_az) << c.what << " sample " << k;
            over |= r.over_top[k];
            if (k > 0 && turns_round(*c.pass, r, k)) {
                turned++;
                EXPECT_EQ(k, r.unwinds) << c.what;
            }
        }
        EXPECT_EQ(turned, c.turns) << c.what;
        EXPECT_EQ(r.unwinds >= 0, c.turns == 1) << c.what;
        EXPECT_EQ(over, c.over_top) << c.what;
        if (r.unwinds >= 0) {
            EXPECT_DOUBLE_EQ(r.unwind_at, rise_at + pass_s * r.unwinds / (pass_samples - 1)) << c.what;
        }
        // What is sent along the plan: within the limits, never below the
        // floor, 0 on an azimuth-only rotator, over the top where planned.
        const double floor = 5;
        for (int k = 0; k < r.samples; k++) {
            double a, e;
            plan_point(r, k, c.limits, floor, c.pass->az[k], c.pass->el[k], 0, &a, &e);
            EXPECT_NEAR(a, r.az[k], 1e-9) << c.what << " sample " << k;
            double want = c.az_only ? 0 : r.over_top[k] ? 180 - fmax(c.pass->el[k], floor) : fmax(c.pass->el[k], floor);
            EXPECT_NEAR(e, want, 1e-9) << c.what;
        }
    }
}

// A rotator of 0..400 cannot take a pass from 290 through north to 70
// whole: it turns round somewhere between north and 40, the latest and
// lowest of those, not at the crossing of north, high up.
TEST(Plan, ATurnThatNoPlanSparesComesWhereThePassIsLowest)
{
    const pass_plan p = made_pass(290, 140, 60, 1);
    const rotator_limits short_overlap = {0, 400, 0, 90};
    rotator_plan r;
    plan_pass(p, short_overlap, 0, 0, &r);
    ASSERT_GT(r.unwinds, 0);
    int north = 0;
    while (north < pass_samples && p.az[north] > 180)
        north++;
    EXPECT_LT(p.el[r.unwinds], p.el[north] - 10);
    EXPECT_NEAR(r.az[r.unwinds - 1], 400, 2);   // at the end stop
    for (int k = 0; k < r.samples; k++)
        EXPECT_TRUE(r.az[k] >= 0 && r.az[k] <= 400) << k;
}

TEST(Plan, OfTheBranchesThatFitTheRiseNearestTheAntenna)
{
    const pass_plan east = made_pass(20, 120, 30, 1);   // 20 to 140: 380 to 500 is out of 0..450
    const pass_plan west = made_pass(340, -60, 30, 1);  // 340 to 280: also -20..-80 on -180..450
    const rotator_limits wide = {-180, 450, 0, 90};
    const struct {
        const pass_plan *pass;
        rotator_limits limits;
        double antenna, rise;
    } cases[] = {
        {&east, overlap, 0, 20}, {&east, overlap, 400, 20},
        {&west, wide, 300, 340}, {&west, wide, -30, -20}, {&west, wide, 100, -20},
    };
    for (const auto &c : cases) {
        rotator_plan r;
        plan_pass(*c.pass, c.limits, 0, c.antenna, &r);
        EXPECT_NEAR(r.az[0], c.rise, 1e-9) << c.antenna;
    }
}

// Two passes as the pointing of each sample nearest the one before took
// them: on a -180..450 rotator (hamlib's dummy), from 35.4 S 149.0 E, a pass
// from 261 through 180 to 99 waited at -98.75 and swung round through 358
// degrees at its highest point, though it fits the limits whole from
// 261.25; from 52 N, an overhead pass on a 0..360 rotator swung round at
// the zenith, the long way.
TEST(Plan, ThePassesThatSwungRoundAtTheirHighestPoint)
{
    const rotator_limits dummy = {-180, 450, 0, 90};
    const pass_plan canberra = made_pass(261.25, -162.25, 48, 2);
    EXPECT_DOUBLE_EQ(azimuth_within(canberra.az[0], dummy, 0), -98.75);   // where it waited
    EXPECT_EQ(path_swings(canberra.az, pass_samples, dummy, 0), 1);
    rotator_plan r;
    plan_pass(canberra, dummy, 0, 0, &r);
    EXPECT_NEAR(r.az[0], 261.25, 1e-9);
    EXPECT_EQ(r.unwinds, -1);
    for (int k = 1; k < r.samples; k++)
        EXPECT_FALSE(turns_round(canberra, r, k)) << k;

    // Through north near the zenith: the turn comes at the zenith, the
    // long way, sample by sample; a rotator of 0..360 and 90 of elevation
    // can do no better, one that points over the top flies it so.
    const pass_plan overhead = made_pass(250, 180, 89.2, 200);
    EXPECT_EQ(path_swings(overhead.az, pass_samples, plain, 0), 1);
    double at = azimuth_within(overhead.az[0], plain, 0), largest = 0;
    int where = 0;
    for (int k = 1; k < pass_samples; k++) {
        double next = azimuth_within(overhead.az[k], plain, at);
        if (fabs(next - at) > largest) {
            largest = fabs(next - at);
            where = k;
        }
        at = next;
    }
    EXPECT_GT(largest, 180);
    EXPECT_GT(overhead.el[where], 80);
    plan_pass(overhead, plain, 0, 0, &r);
    EXPECT_GE(r.unwinds, 0);
    plan_pass(overhead, plain_over, 0, 0, &r);
    EXPECT_EQ(r.unwinds, -1);
    for (int k = 1; k < r.samples; k++)
        EXPECT_FALSE(turns_round(overhead, r, k)) << k;
}

TEST(Plan, TheSampleOfAMoment)
{
    const pass_plan p = made_pass(0, 90, 30, 1);
    rotator_plan r;
    plan_pass(p, plain, 0, 0, &r);
    const struct {
        double t;
        int k;
    } cases[] = {{rise_at - 100, 0}, {rise_at, 0}, {rise_at + pass_s / 2, 120}, {rise_at + pass_s, 239},
                 {rise_at + pass_s + 50, 239}};
    for (const auto &c : cases)
        EXPECT_EQ(plan_sample(p, r, c.t), c.k) << c.t;
    pass_plan none = p;
    none.known = 0;
    plan_pass(none, plain, 0, 0, &r);
    EXPECT_EQ(r.samples, 0);
}

}   // namespace
