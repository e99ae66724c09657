// The tracking screen on the in-memory console: layout, rows, colours, keys
// and the exit handlers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/catalogue.h"
#include "console/conio.h"
#include "console/report.h"
#include "console/screen.h"
#include "model/constants.h"
#include "term_script.h"

// Text of screen row `row` (1-based) from column `col` (1-based), `n` wide.
std::string text_at(int row, int col, int n)
{
    std::string s;
    const cell *r = console_row(row - 1);
    for (int c = col; c < col + n; c++)
        s += r[c - 1].ch;
    return s;
}

static cell cell_at(int row, int col)
{
    return console_row(row - 1)[col - 1];
}

struct Screen : ::testing::Test {
    void SetUp() override
    {
        ASSERT_EQ(console_open(), 0);
        report_start(nullptr);   // no start-up report unless a test makes one
    }
};

TEST_F(Screen, StationNameIsCentredOnTheTopRow)
{
    const struct {
        std::string name;
        int column;
    } cases[] = {{"0123456789", 15}, {"0123456789A", 15}, {"home.qth", 16}, {std::string(39, 'n'), 1}};
    for (const auto &c : cases) {
        console_open();
        layout(c.name.c_str());
        EXPECT_EQ(text_at(1, c.column, (int)c.name.size()), c.name);
        if (c.column > 1) {
            EXPECT_EQ(cell_at(1, c.column - 1).ch, ' ');
        }
        EXPECT_EQ(text_at(4, 1, 38), "Satellite   Azim. Elev.  Subsat. Point");
        EXPECT_EQ(cell_at(4, 1).fg, default_colour);   // colours as at start
    }
    // Forty characters or more: printed from the corner, wrapping at column 40.
    console_open();
    std::string long_name = std::string(40, 'a') + "bcd";
    layout(long_name.c_str());
    EXPECT_EQ(text_at(1, 1, 40), std::string(40, 'a'));
    EXPECT_EQ(text_at(2, 1, 4), "bcd ");
    EXPECT_EQ(text_at(1, 41, 1), " ");
}

TEST_F(Screen, LayoutHidesTheCursorAndClearsOnlyTheUpperLeft)
{
    window(1, 1, 80, 25);
    cprintf("%s", std::string(80 * 25, '#').c_str());   // more than fits: dropped
    layout("home.qth");
    EXPECT_EQ(script_cursor(), 0);
    EXPECT_EQ(text_at(16, 1, 40), std::string(40, ' '));
    EXPECT_EQ(text_at(16, 41, 40), std::string(40, '#'));
    EXPECT_EQ(text_at(17, 1, 80), std::string(80, '#'));
}

TEST_F(Screen, StartUpReportStaysUnderTheTable)
{
    const struct {
        int lines;
        bool loading;
        int first_line_row;   // where " line 1" shows; 0: not shown
        int last_row;         // the last report row written
        const char *more;     // on row 25, or nullptr
    } cases[] = {
        {0, true, 0, 18, nullptr},
        {3, true, 19, 21, nullptr},
        {7, true, 19, 25, nullptr},
        {8, true, 18, 25, nullptr},   // the loading line gives way first
        {3, false, 18, 20, nullptr},
        {12, true, 18, 24, " ... and 5 more start-up messages, left on the screen at the end"},
    };
    for (const auto &c : cases) {
        console_open();
        report_start(nullptr);
        if (c.loading)
            report_progress("Loading data for satellite %-11s        ", "LAST");
        for (int k = 1; k <= c.lines; k++)
            report_line("line %d", k);
        layout("home.qth");
        if (c.loading && c.first_line_row != 18) {
            EXPECT_EQ(text_at(18, 1, 47), " Loading data for satellite LAST" + std::string(15, ' '));
        }
        if (c.first_line_row) {
            EXPECT_EQ(text_at(c.first_line_row, 1, 8), " line 1 ");
        }
        if (c.more) {
            EXPECT_EQ(text_at(25, 1, (int)strlen(c.more)), c.more);
        } else if (c.lines) {
            EXPECT_EQ(text_at(c.last_row, 1, 6), " line ");
            if (c.last_row < 25) {
                EXPECT_EQ(text_at(c.last_row + 1, 1, 80), std::string(80, ' '));
            }
        }
        EXPECT_EQ(text_at(17, 1, 80), std::string(80, ' '));   // a blank row under the table
        EXPECT_EQ(cell_at(c.last_row, 2).fg, default_colour);
        EXPECT_EQ(cell_at(c.last_row, 2).bg, default_colour);
    }
}

TEST_F(Screen, ClockLineIsWhiteOnBlackAtColumnSix)
{
    snprintf(date, date_size, "%s", "Tue Oct 03 14:05:09 1995 UTC");
    show_clock();
    EXPECT_EQ(text_at(2, 6, 28), "Tue Oct 03 14:05:09 1995 UTC");
    EXPECT_EQ(cell_at(2, 5).ch, ' ');
    EXPECT_EQ(cell_at(2, 6).fg, 15);
    EXPECT_EQ(cell_at(2, 6).bg, 0);
}

TEST_F(Screen, RowTextInItsColumns)
{
    snprintf(bird[3].name, sizeof bird[3].name, "%-11s", "AO-7");
    const struct {
        double az, el, satlat, satlon;
        const char *text;   // columns 1 to 41
    } cases[] = {
        {98.7, -5.6, -12.3, -45.6, "AO-7         98.7  -5.6   12S,  45.6W    "},
        {0.0, 45.25, 0.0, 0.0, "AO-7          0.0  45.2    0N,   0.0E    "},
        {359.96, 0.0, 7.96, 179.96, "AO-7        360.0   0.0    8N, 180.0E    "},
        {270.0, 1.0, 5.2, -0.04, "AO-7        270.0   1.0    5N,   0.0W    "},
        {10.0, 89.9, 0.04, 90.0, "AO-7         10.0  89.9    0N,  90.0E    "},
        {10.0, -89.9, -81.6, -180.0, "AO-7         10.0 -89.9   81S, 180.0W    "},
    };
    for (const auto &c : cases) {
        az = c.az, el = c.el, satlat = c.satlat, satlon = c.satlon;
        show_row(3, 7, 0);
        EXPECT_EQ(text_at(12, 1, 41), c.text);
        EXPECT_EQ(cell_at(12, 42).ch, ' ');
    }
}

TEST_F(Screen, AboveTheHorizonIsInverseVideo)
{
    snprintf(bird[0].name, sizeof bird[0].name, "%-11s", "ISS");
    const struct {
        double el;
        int fg, bg;
    } cases[] = {{-10, 15, 0}, {0.0, 15, 0}, {0.05, 0, 7}, {60, 0, 7}};
    for (const auto &c : cases) {
        el = c.el;
        show_row(0, 0, 0);
        for (int col = 1; col <= 41; col++) {
            ASSERT_EQ(cell_at(5, col).fg, c.fg) << c.el << " column " << col;
            ASSERT_EQ(cell_at(5, col).bg, c.bg) << c.el << " column " << col;
        }
    }
}

TEST_F(Screen, ScrollKeysMoveThePage)
{
    const struct {
        int birds, offset, key;
        int moved, end;
    } cases[] = {
        {5, 0, 72, 0, 0},    {5, 0, 73, 0, 0},    {5, 0, 80, 0, 0},    {5, 0, 81, 0, 0},
        {12, 0, 72, 0, 0},   {12, 0, 73, 0, 0},   {13, 0, 72, 1, 0},   {13, 1, 72, 1, 0},
        {13, 0, 73, 1, 0},   {13, 1, 80, 0, 0},   {13, 1, 81, 0, 0},   {30, 18, 73, 18, 0},
        {30, 18, 81, 6, 0},  {30, 6, 81, 0, 0},   {30, 0, 'H', 1, 0},  {30, 5, 'P', 4, 0},
        {30, 0, 'I', 12, 0}, {30, 12, 'Q', 0, 0}, {30, 5, 'p', 5, 1},  {30, 5, 'q', 5, 1},
        {30, 5, 59, 5, 1},   {30, 5, 3, 5, 1},    {0, 0, 72, 0, 0},    {0, 0, 27, 0, 1},
    };
    for (const auto &c : cases) {
        int offset = c.offset;
        EXPECT_EQ(handle_key(c.key, &offset, c.birds), c.end) << c.birds << " " << c.offset << " " << c.key;
        EXPECT_EQ(offset, c.moved) << c.birds << " " << c.offset << " " << c.key;
    }
}

TEST_F(Screen, KeyboardPollTakesOneCodeAtATime)
{
    static const int codes[] = {0, 72};
    script_keys(codes, 2, 1);
    EXPECT_EQ(poll_keyboard(), 0);   // nothing waiting
    EXPECT_EQ(poll_keyboard(), 0);   // the first half of an extended key
    EXPECT_EQ(poll_keyboard(), 72);
    EXPECT_EQ(poll_keyboard(), 0);
}

TEST_F(Screen, ExitHandlersRestoreTheCursorThenClearInTheLastColours)
{
    layout("home.qth");
    el = 10;
    show_row(0, 0, 0);
    exit_function2();
    EXPECT_EQ(script_cursor(), 2);
    exit_function1();
    for (int row = 1; row <= 25; row++)
        for (int col = 1; col <= 80; col++) {
            ASSERT_EQ(cell_at(row, col).ch, ' ');
            ASSERT_EQ(cell_at(row, col).bg, 7);   // the whole screen light grey
        }
}

TEST(ExitHandlers, RunLastRegisteredFirstAtTheNormalEnd)
{
    // As in the program: exit_function1 first, exit_function2 by the layout.
    EXPECT_EXIT(
        {
            atexit(exit_function1);
            console_open();
            script_trace(1);
            layout("home.qth");
            exit(0);
        },
        ::testing::ExitedWithCode(0), "^\\[cursor 0\\]\\[cursor 2\\]\\[closed\\]$");
}

TEST(Console, WindowsClipAndWrap)
{
    console_open();
    window(0, 1, 10, 2);   // off the screen: ignored
    window(5, 5, 4, 6);    // right before left: ignored
    window(1, 1, 81, 1);   // wider than the screen: ignored
    cprintf("ab");
    EXPECT_EQ(text_at(1, 1, 2), "ab");
    window(10, 3, 12, 4);
    textcolor(14);
    textbackground(13);   // low three bits: 5
    cprintf("%s", "123456789");
    EXPECT_EQ(text_at(3, 10, 4), "123 ");
    EXPECT_EQ(text_at(4, 10, 4), "456 ");
    EXPECT_EQ(text_at(5, 10, 3), "   ");   // below the window: dropped
    EXPECT_EQ(cell_at(3, 10).fg, 14);
    EXPECT_EQ(cell_at(3, 10).bg, 5);
    clrscr();
    EXPECT_EQ(text_at(3, 10, 3), "   ");
    EXPECT_EQ(cell_at(3, 10).bg, 5);
    EXPECT_EQ(cell_at(3, 13).bg, default_colour);
}
