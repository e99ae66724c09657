// The sky plot: where it stands, the projection of azimuth and elevation
// to a cell, what it draws and in which order, and the bell at a rise.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "console/table/bell.h"
#include "console/inputs/catalogue.h"
#include "console/terminal/conio.h"
#include "console/table/cycle.h"
#include "console/inputs/report.h"
#include "console/table/screen.h"
#include "console/table/rows.h"
#include "console/table/sky.h"
#include "observer/clock.h"
#include "observer/horizon.h"
#include "observer/earth.h"
#include "helpers.h"
#include "model/constants.h"
#include "term_script.h"

static char char_at(int col, int row)
{
    return console_row(row - 1)[col - 1].ch;
}

TEST(SkyFit, LargestPlotThatFitsRightOfTheTable)
{
    const struct {
        int cols, rows;
        sky_plan want;   // cx, cy, rx, ry; ry 0: no plot
    } cases[] = {
        {80, 25, {0, 0, 0, 0}},        {119, 50, {0, 0, 0, 0}},       {120, 24, {0, 0, 0, 0}},
        {120, 25, {101, 13, 16, 8}},   {132, 43, {107, 22, 22, 11}},  {200, 50, {141, 25, 46, 23}},
        {320, 100, {201, 50, 96, 48}}, {132, 25, {107, 13, 22, 11}},
    };
    for (const auto &c : cases) {
        sky_plan p = sky_fit(c.cols, c.rows);
        EXPECT_EQ(p.ry, c.want.ry) << c.cols << "x" << c.rows;
        if (c.want.ry == 0)
            continue;
        EXPECT_EQ(p.cx, c.want.cx) << c.cols << "x" << c.rows;
        EXPECT_EQ(p.cy, c.want.cy) << c.cols << "x" << c.rows;
        EXPECT_EQ(p.rx, 2 * p.ry) << c.cols << "x" << c.rows;
    }
}

// At every size the rim, each letter and the blank on either side of it
// stay within columns 82 to the edge and the terminal's rows.
TEST(SkyFit, LettersAndTheirBlanksStayOnTheTerminal)
{
    for (int cols = sky_min_cols; cols <= grid_cols; cols++)
        for (int rows = sky_min_rows; rows <= grid_rows; rows++) {
            sky_plan p = sky_fit(cols, rows);
            ASSERT_GT(p.ry, 0);
            // W's left blank, E's right blank; N and S rows.
            ASSERT_GE(p.cx - p.rx - 3, sky_left) << cols << "x" << rows;
            ASSERT_LE(p.cx + p.rx + 3, cols) << cols << "x" << rows;
            ASSERT_GE(p.cy - p.ry - 1, 1) << cols << "x" << rows;
            ASSERT_LE(p.cy + p.ry + 1, rows) << cols << "x" << rows;
        }
}

TEST(SkyProject, CompassPointsZenithAndCirclesOfElevation)
{
    const sky_plan p = sky_fit(132, 43);   // centre 107, 22; radius 22 by 11
    const struct {
        double az, el;
        int col, row;
    } cases[] = {
        {0, 0, 107, 11},     // north: the rim's top
        {90, 0, 129, 22},    // east: right
        {180, 0, 107, 33},   // south: the bottom
        {270, 0, 85, 22},    // west: left
        {360, 0, 107, 11},   // north again
        {123, 90, 107, 22},  // the zenith, whatever the azimuth
        {90, 45, 118, 22},   // half-way to the rim
        {0, 60, 107, 18},    // a third of the radius
        {180, 30, 107, 29},  // two thirds
        {45, 0, 123, 14},    // north-east: 22 sin 45 right, 11 cos 45 up
        {315, 0, 91, 14},    // north-west
        {90, -5, 129, 22},   // below the horizon: on the rim
        {0, 95, 107, 22},    // past the zenith: at it
    };
    for (const auto &c : cases) {
        sky_spot s = sky_project(p, c.az, c.el);
        EXPECT_EQ(s.col, c.col) << c.az << " " << c.el;
        EXPECT_EQ(s.row, c.row) << c.az << " " << c.el;
    }
}

TEST(SkyKey, OneToNineThenABC)
{
    std::string keys;
    for (int k = 0; k < page_rows; k++)
        keys += sky_key(k);
    EXPECT_EQ(keys, "123456789ABC");
}

struct Sky : ::testing::Test {
    void SetUp() override
    {
        ASSERT_EQ(console_open(), 0);
        report_start(nullptr);
        sky_forget();
        bell_forget();
    }
    void TearDown() override { script_size(screen_cols, screen_rows); }
    // Row k holds satellite `offset + k` at az, el, as the table leaves it.
    void note(int k, double a, double e, int offset = 0)
    {
        az = a;
        el = e;
        row_note(k, offset + k, e > 0);
        sky_note(k);
    }
};

TEST_F(Sky, NothingPastColumn80BelowTheSmallestSize)
{
    for (const auto &size : {std::pair<int, int>{80, 25}, {119, 39}, {150, 24}}) {
        script_size(size.first, size.second);
        note(0, 90, 45);
        sky_draw(0, 1);
        for (int r = 1; r <= size.second; r++)
            for (int c = screen_cols; c <= size.first; c++)
                ASSERT_EQ(char_at(c, r), ' ') << size.first << "x" << size.second << " at " << c << "," << r;
    }
}

TEST_F(Sky, RimCirclesZenithAndCompassLetters)
{
    script_size(132, 43);
    sky_draw(0, 0);
    const sky_plan p = sky_fit(132, 43);
    EXPECT_EQ(char_at(p.cx, p.cy), '+');
    // Each letter with a blank on either side, just outside the rim.
    const struct {
        char letter;
        int col, row;
    } letters[] = {{'N', 107, 10}, {'S', 107, 34}, {'E', 131, 22}, {'W', 83, 22}};
    for (const auto &l : letters) {
        EXPECT_EQ(char_at(l.col, l.row), l.letter);
        EXPECT_EQ(char_at(l.col - 1, l.row), ' ');
        EXPECT_EQ(char_at(l.col + 1, l.row), ' ');
    }
    // The rim at the four points, the circles of 30 and 60 degrees where
    // they cross north and east.
    const struct {
        double az, el;
        char ch;
    } marks[] = {{0, 0, '-'},  {90, 0, '|'},  {180, 0, '-'}, {270, 0, '|'},
                 {0, 30, '-'}, {90, 30, '|'}, {0, 60, '-'},  {90, 60, '|'}};
    for (const auto &m : marks) {
        sky_spot s = sky_project(p, m.az, m.el);
        EXPECT_EQ(char_at(s.col, s.row), m.ch) << m.az << " " << m.el;
    }
    // Nothing of the plot in column 81, the keys' column.
    for (int r = 1; r <= 43; r++)
        EXPECT_EQ(char_at(sky_key_col, r), ' ') << r;
}

// Below the world map's 40 rows, where column 81 shows only the keys of
// the satellites up (test_map.cpp has it with the map).
TEST_F(Sky, KeysOnThePlotAndInColumn81)
{
    script_size(132, 39);
    layout("home.qth");
    const sky_plan p = sky_fit(132, 39);
    const struct {
        double az, el;
    } rows[] = {{10, 20}, {200, -3}, {90, 45}, {300, 80}};
    for (int k = 0; k < 4; k++) {
        az = rows[k].az, el = rows[k].el, range = 1000, rrate = 0;
        show_row(k, k, 0);   // the row as the table draws it, to column 80
        note(k, rows[k].az, rows[k].el);
    }
    sky_draw(0, 4);
    for (int k = 0; k < 4; k++) {
        sky_spot s = sky_project(p, rows[k].az, rows[k].el);
        char want = rows[k].el > 0 ? sky_key(k) : ' ';
        // Column 80 blank, between the row's time and its key.
        EXPECT_EQ(char_at(screen_cols, first_row + k), ' ') << k;
        EXPECT_EQ(char_at(sky_key_col, first_row + k), want) << k;
        if (rows[k].el > 0) {
            EXPECT_EQ(console_row(first_row + k - 1)[sky_key_col - 1].bg, 7) << k;   // in the row's colours
            EXPECT_EQ(char_at(s.col, s.row), want) << k;
            EXPECT_EQ(console_row(s.row - 1)[s.col - 1].bg, 7) << k;   // as its inverse row
        } else {
            EXPECT_NE(char_at(s.col, s.row), sky_key(k)) << k;
        }
    }
    // A satellite that sets loses its key; so do rows left without one.
    note(0, 10, -1);
    sky_draw(0, 2);
    for (int k = 0; k < 4; k++)
        EXPECT_EQ(char_at(sky_key_col, first_row + k), ' ') << k;
}

TEST_F(Sky, EarlierRowWinsASharedCellAndKeysWinOverCircles)
{
    script_size(132, 43);
    note(0, 0, 90);   // on the zenith's +
    note(1, 0, 90);
    note(2, 90, 0.1);   // on the rim
    note(3, 90, 0.1);
    note(4, 90, 0.1);
    sky_draw(0, 5);
    const sky_plan p = sky_fit(132, 43);
    EXPECT_EQ(char_at(p.cx, p.cy), '1');
    sky_spot rim = sky_project(p, 90, 0.1);
    EXPECT_EQ(char_at(rim.col, rim.row), '3');
}

TEST_F(Sky, KeysOfAnotherPageAreNotDrawn)
{
    script_size(132, 43);
    note(0, 90, 45, 0);   // noted for the page at 0
    sky_draw(1, 1);       // the page moved on before the row was computed again
    const sky_plan p = sky_fit(132, 43);
    sky_spot s = sky_project(p, 90, 45);
    EXPECT_NE(char_at(s.col, s.row), '1');
}

TEST_F(Sky, ResizeRedrawsForTheNewSize)
{
    script_size(200, 50);
    note(0, 90, 30);
    sky_draw(0, 1);
    sky_spot wide = sky_project(sky_fit(200, 50), 90, 30);
    EXPECT_EQ(char_at(wide.col, wide.row), '1');
    script_size(132, 43);   // what the wider plot drew is gone
    int cols, rows;
    grid_size(&cols, &rows);
    for (int r = 1; r <= 43; r++)
        for (int c = screen_cols + 1; c <= 132; c++)
            ASSERT_EQ(char_at(c, r), ' ') << c << "," << r;
    sky_draw(0, 1);
    sky_spot narrow = sky_project(sky_fit(132, 43), 90, 30);
    EXPECT_EQ(char_at(narrow.col, narrow.row), '1');
}

constexpr time_t sky_moment = 1797939000;   // 2026 Dec 22 11:30 UTC
timespec at_sky_moment(void)
{
    return timespec{sky_moment, 0};
}

// The followed satellite (the page's first row) overhead: its pass is drawn
// with dots, from rim to rim, its key over the dot where it stands.  The
// plot draws the pass of the clock's reading: the test's moment.
TEST_F(Sky, PassOfTheFollowedSatelliteFromRimToRim)
{
    const time_t now = sky_moment;
    set_clock(at_sky_moment);
    FILE *quiet = fopen("/dev/null", "w");
    temp_dir dir;
    dir.write("home.qth", "52.2 0.12 0.02\n");
    FILE *qth = fopen(dir.file("home.qth").c_str(), "r");
    earth(126, 356.5, qth);   // the station read
    load_numbered(set_over(90001, (double)now, 52.0, 0.12, 70, 15.2), 1);
    script_size(132, 43);
    EXPECT_EQ(sky_search(0, now), 1);
    EXPECT_EQ(sky_search(0, now), 0);   // known: not searched again
    az = 0;
    el = 85;
    row_note(0, 0, 1);
    sky_note(0);
    sky_draw(0, 1);
    const sky_plan p = sky_fit(132, 43);
    int dots = 0, near_rim = 0;
    for (int r = 1; r <= 43; r++)
        for (int c = sky_left; c <= 132; c++)
            if (char_at(c, r) == '.') {
                dots++;
                double dx = (double)(c - p.cx) / p.rx, dy = (double)(r - p.cy) / p.ry;
                EXPECT_LE(dx * dx + dy * dy, 1.2) << c << "," << r;
                near_rim += dx * dx + dy * dy > 0.8;
            }
    EXPECT_GT(dots, 20);
    EXPECT_GE(near_rim, 2);   // it rises and sets at the rim
    sky_spot s = sky_project(p, 0, 85);
    EXPECT_EQ(char_at(s.col, s.row), '1');
    fclose(qth);
    fclose(quiet);
    set_clock(nullptr);
}

TEST(Bell, RingsOnlyForARiseWhileWatched)
{
    const struct {
        const char *what;
        int k, i, up, rings;
    } steps[] = {
        {"up at the first computation", 0, 0, 1, 0},
        {"still up", 0, 0, 1, 0},
        {"down at first", 1, 1, 0, 0},
        {"rises", 1, 1, 1, 1},
        {"stays up", 1, 1, 1, 0},
        {"sets", 1, 1, 0, 0},
        {"rises again", 1, 1, 1, 1},
        {"down on row 2", 2, 2, 0, 0},
        {"scrolled onto row 2, up", 2, 3, 1, 0},
        {"scrolled back, up", 2, 2, 1, 0},
    };
    console_open();
    bell_forget();
    bell_on = 1;
    long before = script_bells();
    for (const auto &s : steps)
        EXPECT_EQ(bell_note(s.k, s.i, s.up), s.rings) << s.what;
    EXPECT_EQ(script_bells() - before, 2);
    // Off, as by default: a rise rings nothing.
    bell_on = 0;
    bell_note(3, 5, 0);
    EXPECT_EQ(bell_note(3, 5, 1), 0);
    EXPECT_EQ(script_bells() - before, 2);
}

// The horizon mask is drawn where it stands above the rim, under the keys;
// without one, nothing of it.
TEST_F(Sky, TheHorizonMaskAboveTheRim)
{
    script_size(132, 43);
    const sky_plan p = sky_fit(132, 43);
    const double mask_az[] = {0, 90, 180, 270}, mask_el[] = {0, 30, 0, 0};   // a hill in the east
    ASSERT_EQ(horizon_set(mask_az, mask_el, 4), 1);
    note(0, 90, 35);
    sky_draw(0, 1);
    const sky_spot hill = sky_project(p, 90, 30), half = sky_project(p, 45, 15), key = sky_project(p, 90, 35);
    EXPECT_EQ(char_at(hill.col, hill.row), '^');
    EXPECT_EQ(char_at(half.col, half.row), '^');
    EXPECT_EQ(char_at(key.col, key.row), '1');
    const sky_spot west = sky_project(p, 270, 0);
    EXPECT_EQ(char_at(west.col, west.row), '|');   // the rim where the mask is 0
    horizon_set(mask_az, mask_el, 0);
    sky_draw(0, 1);
    EXPECT_EQ(char_at(half.col, half.row), ' ');
}
