// The pass list's lines and options, and the passes it is made of, on sets
// made for the test's moment.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/inputs/catalogue.h"
#include "console/passlist/passlist.h"
#include "console/table/follow.h"
#include "helpers.h"
#include "observer/earth.h"
#include "observer/passes.h"

constexpr double moment = 1797939000;   // 2026 Dec 22 11:30 UTC
constexpr double home_lat = 52.2053, home_lon = 0.1218;

TEST(PassList, ALineInItsColumns)
{
    const time_t rise = (time_t)moment;   // 11:30:00
    const struct {
        time_t length;
        double rise_az, high_el, high_az, set_az;
        const char *line;
    } cases[] = {
        {647, 221.24, 88.31, 320.4, 42.8, "ISS         2026-12-22 11:30:00 221.2 88.3 11:35:23 320.4 11:40:47  42.8 10:47 V"},
        {59, 0.04, 0.05, 359.96, 5, "ISS         2026-12-22 11:30:00   0.0  0.1 11:30:29   0.0 11:30:59   5.0 00:59 V"},
        {3600 + 62, 10, 45, 20, 30, "ISS         2026-12-22 11:30:00  10.0 45.0 12:00:31  20.0 12:31:02  30.0 1:01:02 V"},
        {240 * 3600, 148.2, 25.6, 148.2, 148.2,
         "ISS         2026-12-22 11:30:00 148.2 25.6 11:30:00 148.2 11:30:00 148.2 240:00:00 V"},
    };
    for (const auto &c : cases) {
        pass_times p = {};
        p.rise = rise;
        p.set = rise + c.length;
        p.high = c.length == 240 * 3600 ? rise : rise + c.length / 2;
        p.rise_az = c.rise_az, p.high_el = c.high_el, p.high_az = c.high_az, p.set_az = c.set_az;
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
