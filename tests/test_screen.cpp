// The tracking screen on the in-memory console: layout, rows, colours, keys
// and the exit handlers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "console/inputs/catalogue.h"
#include "console/terminal/conio.h"
#include "console/inputs/notice.h"
#include "console/inputs/report.h"
#include "console/table/screen.h"
#include "console/inputs/station.h"
#include "helpers.h"
#include "model/constants.h"
#include "observer/earth.h"
#include "observer/horizon.h"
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
        script_size(80, 25);
    }
    void TearDown() override
    {
        script_size(80, 25);
        for (int slot = 0; slot < notice_slots; slot++)
            notice_set(slot, "");
    }
};

// Makes `record` the last good station, as a read of the station file does.
static void station_is(const std::string &record)
{
    FILE *f = text_stream(record);
    ASSERT_EQ(station_read(f), nullptr) << record;
    fclose(f);
}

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
}

TEST_F(Screen, StationNameIsCutAtColumnFortyAndCountedInCharacters)
{
    const struct {
        std::string name;
        std::string shown;   // columns 1 to 41
    } cases[] = {
        {std::string(40, 'a'), std::string(40, 'a') + " "},
        {std::string(40, 'a') + "bcd", std::string(40, 'a') + " "},
        {std::string(79, 'z'), std::string(40, 'z') + " "},
        {std::string(station_size - 1, 'z'), std::string(40, 'z') + " "},   // the longest path
        // Each character of several bytes is one '?': the width of the name.
        {"\xc5\x9awiatowid.qth", std::string(13, ' ') + "?wiatowid.qth" + std::string(15, ' ')},
        {"\xd0\xb4\xd0\xbe\xd0\xbc.qth", std::string(16, ' ') + "???.qth" + std::string(18, ' ')},
        {"\xe2\x82\xac\xf0\x9f\x9b\xb0" + std::string(40, 'x'), "??" + std::string(38, 'x') + " "},
        {"\033]2;x\007", std::string(16, ' ') + "?]2;x?" + std::string(19, ' ')},   // no escape obeyed
    };
    for (const auto &c : cases) {
        console_open();
        layout(c.name.c_str());
        EXPECT_EQ(text_at(1, 1, 41), c.shown) << c.name;
        EXPECT_EQ(text_at(2, 1, 80), std::string(80, ' ')) << c.name;   // nothing spills onto the clock's row
    }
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
        // Rounded as printf rounds: the exact binary value (0.35 lies below
        // its half), a true half to even; a small negative keeps its sign.
        {0.25, -0.04, 0.35, 2.25, "AO-7          0.2  -0.0    0N,   2.2E    "},
    };
    for (const auto &c : cases) {
        az = c.az, el = c.el, satlat = c.satlat, satlon = c.satlon;
        show_row(3, 7, 0);
        EXPECT_EQ(text_at(12, 1, 41), c.text);
        EXPECT_EQ(cell_at(12, 42).ch, ' ');
    }
}

TEST_F(Screen, ValuesThatDoNotFitShowStarsAcrossTheirOwnField)
{
    snprintf(bird[3].name, sizeof bird[3].name, "%-11s", "ODD");
    const double nan = std::nan("");
    const struct {
        double range, rrate, mhz;   // mhz: the listed frequency, 0 for none
        const char *text;           // columns 42 to 66
    } cases[] = {
        {1234.4, -2.5, 145.8, "   1234  -2.50   145.8012"},
        {999999.4, 0, 0, " 999999   0.00           "},
        {999999.6, 0, 0, " ******   0.00           "},        // rounds to seven digits
        {240042623530739040.0, 3, 0, " ******   3.00           "},
        {1e10, -1.3, 150000, " ******  -1.30 **********"},     // stars never join the field before
        {nan, nan, 145.8, " ****** ****** **********"},
        {400, -0.004, 0, "    400   0.00           "},        // rounds to zero: no sign
        {400, -0.0, 0, "    400   0.00           "},
        {400, 0.004, 0, "    400   0.00           "},
        {400, -99.994, 0, "    400 -99.99           "},
        {400, -100, 0, "    400 ******           "},
        {400, 999.994, 0, "    400 999.99           "},
        {400, 1000, 0, "    400 ******           "},
        {38000, 0, 99999.9999, "  38000   0.00 99999.9999"},
        {38000, 0, 99999.99996, "  38000   0.00 **********"},    // rounds to 100000
        {38000, 0, 10489.675, "  38000   0.00 10489.6750"},
    };
    for (const auto &c : cases) {
        range = c.range, rrate = c.rrate, el = -10, freq[3] = c.mhz;
        az = 10, satlat = 0, satlon = 0;
        show_row(3, 0, 0);
        EXPECT_EQ(text_at(5, 42, 39), c.text + std::string(14, ' ')) << c.range << " " << c.rrate << " " << c.mhz;
        EXPECT_EQ(text_at(5, 1, 41), "ODD          10.0 -10.0    0N,   0.0E    ");   // the columns before stay
    }
    freq[3] = 0;
}

TEST_F(Screen, ANarrowTerminalShowsWholeFieldsOnly)
{
    snprintf(bird[3].name, sizeof bird[3].name, "%-11s", "ISS");
    const char *const full_header = "  Range R.rate        MHz Next     UTC ";
    const char *const full_row = "   1234  -2.50   145.8012";
    const struct {
        int cols;
        int fields;   // of range, range rate, frequency, event: how many show
    } cases[] = {{80, 4}, {79, 4}, {78, 3}, {72, 3}, {66, 3}, {65, 2}, {60, 2}, {55, 2},
                 {54, 1}, {50, 1}, {48, 1}, {47, 0}, {43, 0}};
    const int ends[] = {48, 55, 66, 80};   // in columns from 42: the header up to each field's end
    for (const auto &c : cases) {
        script_size(c.cols, 25);
        console_open();
        layout("home.qth");
        int shown = c.fields ? ends[c.fields - 1] - 41 : 0;
        EXPECT_EQ(text_at(4, 42, 39), std::string(full_header, shown) + std::string(39 - shown, ' ')) << c.cols;
        range = 1234.4, rrate = -2.5, el = -10, freq[3] = 145.8;
        show_row(3, 0, 0);
        int row_shown = shown < 25 ? shown : 25;
        EXPECT_EQ(text_at(5, 42, 39), std::string(full_row, row_shown) + std::string(39 - row_shown, ' ')) << c.cols;
    }
    // A terminal made wider or narrower while tracking: the header follows.
    script_size(60, 25);
    show_changes();
    EXPECT_EQ(text_at(4, 42, 39), std::string(full_header, 14) + std::string(25, ' '));
    script_size(100, 30);
    show_changes();
    EXPECT_EQ(text_at(4, 42, 39), full_header);
    freq[3] = 0;
}

TEST_F(Screen, ReportRowsFitTheTerminalsHeight)
{
    const struct {
        int rows, lines;
        std::vector<std::string> shown;   // from row 18; then blanks to row 25
    } cases[] = {
        {25, 5, {" LOADING", " line 1", " line 2", " line 3", " line 4", " line 5"}},
        {20, 2, {" LOADING", " line 1", " line 2"}},
        {20, 3, {" line 1", " line 2", " line 3"}},   // the loading line gives way first
        {20, 5, {" line 1", " line 2", " ... and 3 more start-up messages, left on the screen at the end"}},
        {18, 2, {" ... and 2 more start-up messages, left on the screen at the end"}},
        {18, 1, {" line 1"}},
        {17, 5, {}},
        {30, 12, {" line 1", " line 2", " line 3", " line 4", " line 5", " line 6", " line 7",
                  " ... and 5 more start-up messages, left on the screen at the end"}},
    };
    for (const auto &c : cases) {
        report_start(nullptr);
        report_progress("LOADING");
        for (int k = 1; k <= c.lines; k++)
            report_line("line %d", k);
        // Drawn at 25 rows first, then again for the terminal's height.
        script_size(80, 25);
        console_open();
        layout("home.qth");
        script_size(80, c.rows);
        show_changes();
        for (int row = 18; row <= 25; row++) {
            size_t k = (size_t)(row - 18);
            std::string want = k < c.shown.size() ? c.shown[k] : "";
            EXPECT_EQ(text_at(row, 1, 80), want + std::string(80 - want.size(), ' ')) << c.rows << " rows, row " << row;
        }
    }
    report_start(nullptr);
}

TEST_F(Screen, RowThreeShowsTheRunTimeMessageWhenItChanges)
{
    layout("home.qth");
    EXPECT_EQ(text_at(3, 1, 80), std::string(80, ' '));
    const std::string bad = " home.qth: latitude 95 is not from -90 to 90 degrees; the last good station is in use";
    notice_set(notice_station, bad.c_str());
    show_changes();
    EXPECT_EQ(text_at(3, 1, 80), bad.substr(0, 80));   // cut at column 80
    EXPECT_EQ(cell_at(3, 2).fg, default_colour);
    EXPECT_EQ(text_at(4, 1, 9), "Satellite");          // nothing spills onto the header

    // Drawn only when a line changes: what covers the row stays until then.
    window(1, 3, 80, 3);
    cprintf("%s", std::string(80, '#').c_str());
    show_changes();
    EXPECT_EQ(text_at(3, 1, 80), std::string(80, '#'));
    notice_set(notice_elements, " Element sets read again");
    show_changes();
    EXPECT_EQ(text_at(3, 1, 80), bad.substr(0, 80));   // the station's line stands first

    const struct {
        const char *station, *elements;
        std::string shown;
    } cases[] = {
        {"", " Element sets read again", " Element sets read again"},
        {" \xc3\xa9t\xc3\xa9.qth: is a FIFO, not a station file", "", " ?t?.qth: is a FIFO, not a station file"},
        {"", "", ""},
    };
    for (const auto &c : cases) {
        notice_set(notice_station, c.station);
        notice_set(notice_elements, c.elements);
        show_changes();
        EXPECT_EQ(text_at(3, 1, 80), c.shown + std::string(80 - c.shown.size(), ' ')) << c.shown;
    }
}

TEST_F(Screen, RowOneShowsTheStationInUse)
{
    const struct {
        const char *record;
        const char *shown;   // columns 42 to 80
    } cases[] = {
        {"52.2053 0.1218 0.02", " 52.2053 N    0.1218 E   0.020 km"},
        {"-33.9 -18.4 -0.4", " 33.9000 S   18.4000 W  -0.400 km"},
        {"40 254.7 1.6", " 40.0000 N  105.3000 W   1.600 km"},   // east of 180: west
        {"40 -200 1.6", " 40.0000 N  160.0000 E   1.600 km"},
        {"90 180 100", " 90.0000 N  180.0000 E 100.000 km"},
        {"-90 -180 -0.5", " 90.0000 S  180.0000 W  -0.500 km"},
        {"-0.00001 -360 -0.0001", "  0.0000 N    0.0000 E   0.000 km"},   // zero has no sign
        {"0 359.99999 0", "  0.0000 N    0.0000 E   0.000 km"},
    };
    station_is("0 0 0");
    layout("home.qth");
    for (const auto &c : cases) {
        station_is(c.record);
        show_changes();
        EXPECT_EQ(text_at(1, 42, 33), c.shown + std::string(33 - strlen(c.shown), ' ')) << c.record;
        EXPECT_EQ(text_at(1, 16, 8), "home.qth");
        EXPECT_EQ(text_at(1, 41, 1), " ");
    }
    station_is("52.2053 0.1218 0.02");
}

// Columns 75 to 80 of row 1: the locator of the station in use, however
// it was given; shown whole or not at all.
TEST_F(Screen, RowOneEndsWithTheStationsLocator)
{
    const struct {
        const char *record;
        int cols;
        const char *shown;   // columns 75 to 80
    } cases[] = {
        {"52.2053 0.1218 0.02", 80, "JO02be"},
        {"IM99sc 0.05", 80, "IM99sc"},
        {"im99SC44aa", 80, "IM99sc"},
        {"39.1042N 0.4583W 50m", 132, "IM99sc"},
        {"-33.9 -18.4 -0.4", 80, "IF06tc"},
        {"40 254.7 1.6", 80, "DN70ia"},   // east of 180: west
        {"90 180 0", 80, "AR09ax"},       // the pole in the last square, 180 east as 180 west
        {"52.2053 0.1218 0.02", 79, "      "},
    };
    station_is("0 0 0");
    layout("home.qth");
    for (const auto &c : cases) {
        script_size(c.cols, 25);
        station_is(c.record);
        show_changes();
        EXPECT_EQ(text_at(1, 75, 6), c.shown) << c.record << " at " << c.cols;
    }
    // Made wide enough again, it comes back.
    script_size(80, 25);
    show_changes();
    EXPECT_EQ(text_at(1, 75, 6), "JO02be");
}

TEST_F(Screen, RowOneShowsWholeCoordinatesOnNarrowTerminals)
{
    // Latitude with N or S, longitude with E or W, height with km: each
    // whole or not at all, and the locator in 75 to 80 as well, also when
    // the terminal is resized while tracking.
    const std::string full = " 33.9000 S   18.4000 W  -0.400 km", locator = "IF06tc";
    const struct {
        int cols;
        size_t shown;   // characters of `full` from column 42
    } cases[] = {{80, 33}, {79, 33}, {74, 33}, {73, 22}, {63, 22}, {62, 10}, {60, 10}, {51, 10}, {50, 0}, {43, 0}};
    station_is("-33.9 -18.4 -0.4");
    for (int resized = 0; resized <= 1; resized++)
        for (const auto &c : cases) {
            script_size(resized ? 80 : c.cols, 25);
            console_open();
            layout("home.qth");
            if (resized) {
                script_size(c.cols, 25);
                show_changes();
            }
            EXPECT_EQ(text_at(1, 42, 39), full.substr(0, c.shown) + std::string(33 - c.shown, ' ') +
                                              (c.cols >= 80 ? locator : std::string(6, ' ')))
                << c.cols << (resized ? " columns, resized" : " columns");
        }
    station_is("52.2053 0.1218 0.02");
}

TEST(Printable, EveryCharacterIsOneColumn)
{
    const struct {
        const char *text;
        int size;
        const char *shown;
    } cases[] = {
        {"home.qth", 80, "home.qth"},
        {"abcdef", 4, "abc"},                                 // cut to the buffer
        {"\xc5\x9awiat", 80, "?wiat"},                        // two bytes
        {"\xe2\x82\xac!", 80, "?!"},                          // three
        {"\xf0\x9f\x9b\xb0!", 80, "?!"},                      // four
        {"\xc5\x9a\xc5\x9a\xc5\x9a", 3, "??"},                // cut by characters
        {"\x80\xbf", 80, "??"},                               // bytes that continue nothing
        {"\xc5" "A", 80, "?A"},                               // a character cut short
        {"\xe2\x82", 80, "?"},                                // cut at the end
        {"\xf8\x80\xff", 80, "???"},                          // no UTF-8 at all
        {"\033[31m\t\x7f", 80, "?[31m??"},                    // control bytes
    };
    for (const auto &c : cases) {
        char out[80];
        EXPECT_STREQ(printable(c.text, out, c.size), c.shown) << c.text;
    }
}

TEST_F(Screen, AboveTheHorizonIsInverseVideo)
{
    snprintf(bird[0].name, sizeof bird[0].name, "%-11s", "ISS");
    const struct {
        double el;
        int fg, bg;
        int masked;   // above a mask of 20 degrees in the east
        double az;
    } cases[] = {{-10, 15, 0, 0, 90}, {0.0, 15, 0, 0, 90}, {0.05, 0, 7, 0, 90}, {60, 0, 7, 0, 90},
                 {10, 15, 0, 1, 90},  {20, 15, 0, 1, 90},  {20.1, 0, 7, 1, 90},  {10, 0, 7, 1, -90}};
    const double mask_az[] = {90, 270}, mask_el[] = {20, 0};
    for (const auto &c : cases) {
        ASSERT_EQ(horizon_set(mask_az, mask_el, c.masked ? 2 : 0), 1);
        el = c.el;
        az = c.az;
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
