// The horizon mask: its line between the points, round through north,
// walls; the one up test; its file, bad lines named and left out.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "console/inputs/folder.h"
#include "console/inputs/mask.h"
#include "console/inputs/report.h"
#include "helpers.h"
#include "observer/horizon.h"

TEST(Horizon, StraightLinesBetweenPointsRoundThroughNorth)
{
    // Given out of order, and past a turn.
    const double az[] = {90, 350, 370, 180}, el[] = {20, 5, 10, 0};
    ASSERT_EQ(horizon_set(az, el, 4), 1);
    const struct {
        double az, floor;
    } cases[] = {
        {10, 10},  {50, 15}, {90, 20}, {135, 10}, {180, 0}, {265, 2.5},
        {350, 5},  {0, 7.5}, {360, 7.5}, {-10, 5}, {725, 8.75},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(horizon_floor(c.az), c.floor, 1e-12) << c.az;
    EXPECT_EQ(horizon_highest(), 20);
    EXPECT_NEAR(horizon_steepest(), 0.25, 1e-12);   // 5 to 10 over the 20 degrees through north
    EXPECT_TRUE(horizon_clear(90, 20.01));
    EXPECT_FALSE(horizon_clear(90, 20));
    EXPECT_FALSE(horizon_clear(-270, 19));   // 90 degrees, a turn back
    EXPECT_TRUE(horizon_clear(180, 0.01));
}

TEST(Horizon, WallsOnePointAndNone)
{
    EXPECT_EQ(horizon_points(), 0);
    EXPECT_TRUE(horizon_clear(123, 0.001));
    EXPECT_FALSE(horizon_clear(123, 0));
    EXPECT_EQ(horizon_floor(10), 0);

    const double one_az[] = {200}, one_el[] = {12};
    ASSERT_EQ(horizon_set(one_az, one_el, 1), 1);
    for (double a : {0.0, 199.0, 200.0, 359.9})
        EXPECT_EQ(horizon_floor(a), 12) << a;

    // A wall at 100: 0 up to it, 30 from it on to 200, then down again.
    const double az[] = {0, 100, 100, 200, 210}, el[] = {0, 0, 30, 30, 0};
    ASSERT_EQ(horizon_set(az, el, 5), 1);
    EXPECT_EQ(horizon_floor(99.99), 0);
    EXPECT_EQ(horizon_floor(100), 30);
    EXPECT_EQ(horizon_floor(205), 15);
    EXPECT_TRUE(std::isinf(horizon_steepest()));

    // Out of range: refused, the mask unchanged.
    const double bad_el[] = {0, 91}, bad_az[] = {0, NAN};
    EXPECT_EQ(horizon_set(az, bad_el, 2), 0);
    EXPECT_EQ(horizon_set(bad_az, el, 2), 0);
    EXPECT_EQ(horizon_set(az, el, horizon_points_most + 1), 0);
    EXPECT_EQ(horizon_points(), 5);
}

struct Mask : ::testing::Test {
    temp_dir dir;
    void SetUp() override { ASSERT_EQ(take_folder(dir.path.c_str()), 1); }
    std::string load(const std::string &name, const std::string &text, int *status = nullptr)
    {
        dir.write(name, text);
        FILE *said = tmpfile();
        report_start(said);
        int got = load_horizon();
        report_stop();
        if (status)
            *status = got;
        std::string out;
        rewind(said);
        for (int c; (c = getc(said)) != EOF;)
            out += (char)c;
        fclose(said);
        return out;
    }
};

TEST_F(Mask, BadLinesAreNamedAndLeftOut)
{
    const std::string said = load("horizon.dat",
                                  "# az el\n"
                                  "0 10\n"
                                  "90, 20\n"
                                  "\n"
                                  "180 95\n"
                                  "270\n"
                                  "east 5\n"
                                  "400 5\n"
                                  "200 5 7\n"
                                  "270 0   # the sea\n");
    const char *lines[] = {
        "Horizon mask horizon.dat line 5: elevation not from 0 to 90 degrees, left out",
        "Horizon mask horizon.dat line 6: no elevation after the azimuth, left out",
        "Horizon mask horizon.dat line 7: no azimuth, left out",
        "Horizon mask horizon.dat line 8: azimuth not from 0 to 360 degrees, left out",
        "Horizon mask horizon.dat line 9: more than azimuth and elevation, left out",
        "Horizon mask from horizon.dat: 3 points, up to 20 degrees",
    };
    for (const char *l : lines)
        EXPECT_NE(said.find(l), std::string::npos) << l << "\nin\n" << said;
    EXPECT_EQ(horizon_points(), 3);
    EXPECT_EQ(horizon_floor(45), 15);
    EXPECT_EQ(horizon_floor(315), 5);
}

TEST_F(Mask, TheNamedFileOrTheDataFoldersOrNone)
{
    int status = -1;
    // No horizon.dat: no mask, nothing said.
    EXPECT_EQ(load("other.dat", "0 10\n", &status), "");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(horizon_points(), 0);
    // --horizon names the file, looked for as the station file is.
    ASSERT_EQ(take_horizon(dir.file("other.dat").c_str()), 1);
    load("horizon.dat", "0 30\n", &status);
    EXPECT_EQ(horizon_floor(0), 10);
    // One that cannot be opened ends the program.
    ASSERT_EQ(take_horizon(dir.file("missing.dat").c_str()), 1);
    testing::internal::CaptureStderr();
    load("horizon.dat", "0 30\n", &status);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot open"), std::string::npos);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(take_horizon(""), 0);
    // A file of no point: the horizon plane, said.
    mask_reset();
    EXPECT_NE(load("horizon.dat", "# nothing yet\n").find("holds no point"), std::string::npos);
    EXPECT_EQ(horizon_points(), 0);
}
