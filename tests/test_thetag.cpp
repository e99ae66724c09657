// Day count since 1950 January 0.0 and the sidereal angle.
#include <gtest/gtest.h>

#include <cmath>

#include "model/constants.h"
#include "model/thetag.h"

// Checks the day count and the angle against dates worked by hand and against the formula itself.
// thetag returns the angle and leaves the day count in the shared ds50, which epoch_days sets too,
// so ds50 is read before another call replaces it. days_at is checked by its return value alone.
TEST(Thetag, DayCountsAtKnownDates)
{
    const struct {
        int jy;
        double d;
        double ds50;
    } cases[] = {
        {50, 0.0, 0.0},
        {70, 0.0, 7305.0},
        {70, 1.0, 7306.0},
        {69, 1.0, 7306.0 - 365},
        {95, 1.5, 16437.5},   // 1995 Jan 1 12h
        {96, 1.0, 16802.0},   // 1996 Jan 1
        {100, 1.0, 18263.0},  // 2000 Jan 1
        {126, 356.0, 28115.0},  // 2026 Dec 22
        {20, 1.0, -10957.0},  // 1920 Jan 1
    };
    for (const auto &c : cases) {
        thetag(c.jy, c.d);
        EXPECT_EQ(ds50, c.ds50) << c.jy << " " << c.d;
    }
}

TEST(Thetag, AngleIsTheRemainderWithItsSign)
{
    EXPECT_DOUBLE_EQ(thetag(50, 0.0), 1.72944494);
    // 1920 lies before the epoch: 30 years of 365 days and 8 leap days back, plus day 1, give
    // -10957. fmod keeps the sign, so the angle stays negative.
    double theta = thetag(20, 1.0);
    EXPECT_LT(theta, 0.0);
    EXPECT_GT(theta, -6.28318530717959);
    EXPECT_EQ(theta, fmod(1.72944494 + 6.3003880987 * -10957.0, 6.28318530717959));
    double now = thetag(126, 356.5);
    EXPECT_GE(now, 0.0);
    EXPECT_LT(now, 6.28318530717959);
}

TEST(Thetag, YearsBelowTenAreTheEighties)
{
    double a = thetag(5, 100.0);
    // Saved here because the next call overwrites ds50.
    double d5 = ds50;
    double b = thetag(85, 100.0);
    EXPECT_EQ(a, b);
    EXPECT_EQ(d5, ds50);
}

TEST(Thetag, LastCallLeavesItsDayCount)
{
    thetag(100, 1.0);
    thetag(70, 1.0);
    EXPECT_EQ(ds50, 7306.0);
}

// The cases sit on both sides of the turn: 56 is 2056 and 57 is 1957.
TEST(EpochDays, CenturyFollowsTheTwoLineRule)
{
    const struct {
        int kyear;
        double ds50;   // at day 1.0 of that year
    } cases[] = {
        {0, 18263.0},          // 2000
        {26, 27760.0},         // 2026
        {56, 38717.0},         // 2056
        {57, 2558.0},          // 1957
        {99, 17898.0},         // 1999
    };
    for (const auto &c : cases) {
        EXPECT_EQ(epoch_days(c.kyear, 1.0), c.ds50) << c.kyear;
        EXPECT_EQ(ds50, c.ds50);
    }
}

TEST(DayCount, OfAClockReadingWithItsFraction)
{
    const struct {
        timespec t;
        double days;
    } cases[] = {
        {{0, 0}, 7306.0},
        {{0, 500000000}, 7306.0 + 0.5 / 86400},
        {{86399, 999999999}, 7307.0 - 1e-9 / 86400},
        {{1797939000, 250000000}, 7306.0 + 1797939000.25 / 86400},
        {{-1, 0}, 7306.0 - 1.0 / 86400},
    };
    // The tolerance is 0.1 microsecond, about 1.2e-12 days. Near 28115 doubles are 3.6e-12 apart,
    // so there only the identical value passes.
    for (const auto &c : cases)
        EXPECT_NEAR(days_at(c.t), c.days, 1e-7 / 86400) << c.t.tv_sec << " s " << c.t.tv_nsec << " ns";
}
