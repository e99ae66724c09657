// The command line: command lines, what they print and the values chosen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/inputs/folder.h"
#include "console/inputs/station.h"
#include "console/passlist/passlist.h"
#include "console/passlist/stations.h"
#include "console/options.h"
#include "model/constants.h"

// Runs command lines through parse_options and checks the status it returns, the text on both
// output streams and the values left in the program's globals. Each test goes through parse(),
// which resets the orbit model and the folder, captures the output and hands it all back in one
// struct. The status is -1 when the program is to go on, 0 after help or version, and 2 after a
// usage error. Stations and pass list settings are not reset by parse(), so the tests that need
// them fresh call the reset functions between their cases.
struct parsed {
    int status;
    std::string out, err;
    std::string station;   // "" when none was named
};

// Parses `line` (the words after the program's name, run as `program`),
// every value at its default first, as at the start of the program.
static parsed parse(const std::vector<std::string> &line, const std::string &program = "birdwatch")
{
    // The chosen values live in globals, so they are put back before each line; what a case then
    // finds there comes from its own words.
    orbit_model = model_sgp;
    forget_folder();
    // Owns the characters that argv points to. It must be complete before the first pointer is
    // taken, since a vector that grows moves its strings and would leave the pointers behind.
    std::vector<std::string> words{program};
    words.insert(words.end(), line.begin(), line.end());
    std::vector<char *> argv;
    for (auto &w : words)
        argv.push_back(w.data());
    // As in main, argv ends with a null pointer that argc does not count: the size passed below is
    // that of `words`, not of `argv`.
    argv.push_back(nullptr);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int status = parse_options((int)words.size(), argv.data());
    // Pushes text still in the stdio buffers out while both captures are in place.
    fflush(stdout);
    fflush(stderr);
    // A braced list is evaluated from left to right, so stdout's capture ends before stderr's. The
    // station is copied into a string because station_arg may point into `words`, which is gone
    // once this function returns.
    parsed p{status, testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr(),
             station_arg ? station_arg : ""};
    return p;
}

// Every test leaves the values at the program's defaults, as it found them.
struct Options : ::testing::Test {
    void TearDown() override
    {
        // An empty line names no model, folder or station, so the defaults set in parse() are what
        // remains for the next test.
        parse({});
    }
};

// Follows each usage message. It says 'birdwatch' whatever name the program was run under, so the
// "./bw" cases expect it unchanged too.
static const char try_help[] = "Try 'birdwatch --help' for more information.\n";

// Lines that are accepted: status -1 and not a word on either stream, with options before or after
// the station file and their values attached or apart.
TEST_F(Options, ValuesInEveryFormAndPlace)
{
    const struct {
        std::vector<std::string> line;
        const char *station;
        int16_t model;
        const char *folder;
    } cases[] = {
        {{}, "", model_sgp, ""},
        {{"home.qth"}, "home.qth", model_sgp, ""},
        {{"home.qth", "--model", "sgp4"}, "home.qth", model_sgp4, ""},
        {{"--model=sgp4", "home.qth"}, "home.qth", model_sgp4, ""},
        {{"-m", "sgp4", "home.qth"}, "home.qth", model_sgp4, ""},
        {{"-msgp4", "home.qth"}, "home.qth", model_sgp4, ""},
        {{"--mod", "sgp4", "home.qth"}, "home.qth", model_sgp4, ""},   // a unique abbreviation
        {{"-m", "sgp4", "-m", "sgp"}, "", model_sgp, ""},               // the last one holds
        {{"--folder", "/srv/sats", "home.qth"}, "home.qth", model_sgp, "/srv/sats"},
        {{"home.qth", "-d", "data", "-m", "sgp4"}, "home.qth", model_sgp4, "data"},
        {{"--folder=data", "--model=sgp"}, "", model_sgp, "data"},
        {{"--", "--model=sgp4"}, "--model=sgp4", model_sgp, ""},        // a file of that name
        {{"-m", "sgp4", "--", "-V"}, "-V", model_sgp4, ""},
        {{"-"}, "-", model_sgp, ""},                                    // a name, not an option
        {{"-d", "-m", "home.qth"}, "home.qth", model_sgp, "-m"},        // a value, whatever it looks like
    };
    for (const auto &c : cases) {
        std::string shown;
        for (const auto &w : c.line)
            shown += " " + w;
        SCOPED_TRACE("birdwatch" + shown);
        parsed p = parse(c.line);
        EXPECT_EQ(p.status, -1);
        EXPECT_EQ(p.err, "");
        EXPECT_EQ(p.out, "");
        EXPECT_EQ(p.station, c.station);
        EXPECT_EQ(orbit_model, c.model);
        // Compares the characters, not the pointers. A null pointer would not equal "", so this
        // also holds the folder to an empty string when none is given.
        EXPECT_STREQ(data_folder, c.folder);
    }
}

// The messages have two sources. Those of getopt begin with argv[0]; the program's own begin with
// "birdwatch" even when run as "./bw", as the case of "--model foo" shows. An option that needs a
// value takes the next word even if it looks like an option, hence "not --folder".
TEST_F(Options, UsageErrorsSayWhatAndExitTwo)
{
    // getopt's own messages name the program as it was invoked.
    const struct {
        std::vector<std::string> line;
        const char *program;
        const char *message;
    } cases[] = {
        {{"--frobnicate"}, "birdwatch", "birdwatch: unrecognized option '--frobnicate'\n"},
        {{"home.qth", "--frobnicate"}, "./bw", "./bw: unrecognized option '--frobnicate'\n"},
        {{"-x", "home.qth"}, "/usr/bin/birdwatch", "/usr/bin/birdwatch: invalid option -- 'x'\n"},
        {{"home.qth", "-m"}, "birdwatch", "birdwatch: option requires an argument -- 'm'\n"},
        {{"--model"}, "bw", "bw: option '--model' requires an argument\n"},
        {{"-d"}, "birdwatch", "birdwatch: option requires an argument -- 'd'\n"},
        {{"home.qth", "--folder"}, "birdwatch", "birdwatch: option '--folder' requires an argument\n"},
        {{"--help=yes"}, "birdwatch", "birdwatch: option '--help' doesn't allow an argument\n"},
        {{"--model", "foo"}, "./bw", "birdwatch: --model takes sgp or sgp4, not foo\n"},
        {{"--model", "--folder"}, "birdwatch", "birdwatch: --model takes sgp or sgp4, not --folder\n"},
        {{"--model=SGP4"}, "birdwatch", "birdwatch: --model takes sgp or sgp4, not SGP4\n"},
        {{"--model="}, "birdwatch", "birdwatch: --model takes sgp or sgp4, not an empty value\n"},
        {{"-d", ""}, "birdwatch", "birdwatch: --folder takes the path of a folder, not an empty value\n"},
        {{"home.qth", "other.qth"}, "birdwatch", "birdwatch: more than one station file given\n"},
        {{"a", "-m", "sgp4", "b"}, "birdwatch", "birdwatch: more than one station file given\n"},
        {{"--", "a", "b"}, "birdwatch", "birdwatch: more than one station file given\n"},
    };
    for (const auto &c : cases) {
        std::string shown;
        for (const auto &w : c.line)
            shown += " " + w;
        SCOPED_TRACE(c.program + shown);
        parsed p = parse(c.line, c.program);
        EXPECT_EQ(p.status, 2);
        // The whole of stderr is compared, so a second message after the first would fail the
        // case.
        EXPECT_EQ(p.err, std::string(c.message) + try_help);
        EXPECT_EQ(p.out, "");
    }
    // A value too long to be a path.
    parsed p = parse({"--folder", std::string(folder_size, 'a')});
    EXPECT_EQ(p.status, 2);
    // These 35 characters are the expected text exactly, up to the blank after "path"; how the
    // message goes on with so long a value is left open.
    EXPECT_EQ(p.err.substr(0, 35), "birdwatch: --folder takes the path ");
}

TEST_F(Options, EveryNumberReadAlike)
{
    // Every option that takes a number reads it the same way: 5 in each
    // form is in range for all of them.
    const char *const numeric[] = {"rotator-step", "radio-step", "hours", "min-elevation", "speed", "warn"};
    // The forms taken all come to 5: "0.5e1" is 0.5 times 10, and "005" is not octal. Several of
    // those refused, such as "0x5", " 5", "inf" and "nan", are ones strtod would accept, so a bare
    // call to it is not enough to pass.
    const struct {
        const char *value;
        int taken;
    } forms[] = {
        {"5", 1},     {"+5", 1},   {"5.0", 1},   {"5.", 1},    {"0.5e1", 1}, {"005", 1},
        {"0x10", 0},  {"0x5", 0},  {" 5", 0},    {"5 ", 0},    {"\t5", 0},   {"", 0},
        {"inf", 0},   {"nan", 0},  {"5deg", 0},  {"5,0", 0},   {"5e", 0},    {"-", 0},
    };
    for (const char *option : numeric)
        for (const auto &f : forms) {
            // The quotes make a blank, a tab or an empty value visible in a failure.
            SCOPED_TRACE(std::string("--") + option + "='" + f.value + "'");
            parsed p = parse({std::string("--") + option + "=" + f.value});
            EXPECT_EQ(p.status, f.taken ? -1 : 2);
            // With 0 as its last position, rfind can match only at the very start, so a result of
            // 0 means that the message begins with this text and names the right option.
            if (f.taken)
                EXPECT_EQ(p.err, "");
            else
                EXPECT_EQ(p.err.rfind(std::string("birdwatch: --") + option + " takes ", 0), 0u) << p.err;
        }
    // The daemons' ports, whole numbers, refuse the same forms.
    for (const char *option : {"rotator", "radio"})
        for (const auto &f : forms)
            if (!f.taken) {
                SCOPED_TRACE(std::string("--") + option + "='127.0.0.1:" + f.value + "'");
                EXPECT_EQ(parse({std::string("--") + option + "=127.0.0.1:" + f.value}).status, 2);
                EXPECT_EQ(parse({std::string("--") + option + "=" + f.value}).status, 2);
            }
    // So do the pairs, in either place.
    for (const char *option : {"radio-lo", "offset"})
        for (const auto &f : forms)
            for (const std::string &pair : {std::string(f.value) + ",0", "0," + std::string(f.value)}) {
                SCOPED_TRACE(std::string("--") + option + "='" + pair + "'");
                // The other half is always a plain 0, so the form alone decides. "5," and "0" make
                // no third case: the form "5,0" becomes "5,0,0" or "0,5,0", three numbers, and the
                // empty form leaves one half missing.
                EXPECT_EQ(parse({std::string("--") + option + "=" + pair}).status, f.taken ? -1 : 2);
            }
}

TEST_F(Options, HelpAndVersionEndTheProgram)
{
    const struct {
        std::vector<std::string> line;
        const char *begins;
    } cases[] = {
        {{"--help"}, "usage: birdwatch [OPTION]... [STATION-FILE]\n"},
        {{"home.qth", "-h"}, "usage: birdwatch [OPTION]... [STATION-FILE]\n"},
        {{"--version"}, "birdwatch " BIRDWATCH_VERSION "\n"},
        {{"-V", "--frobnicate"}, "birdwatch " BIRDWATCH_VERSION "\n"},   // ends before the next
        {{"-m", "sgp4", "--vers"}, "birdwatch " BIRDWATCH_VERSION "\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line[0]);
        parsed p = parse(c.line);
        EXPECT_EQ(p.status, 0);
        EXPECT_EQ(p.err, "");
        // Only the opening is compared, as the help text runs on. If less was printed, substr
        // gives the shorter text and the comparison fails.
        EXPECT_EQ(p.out.substr(0, strlen(c.begins)), c.begins);
    }
}

TEST_F(Options, HelpListsEveryOption)
{
    const std::string help = parse({"--help"}).out;
    const struct {
        const char *form;
    } forms[] = {{"-d, --folder DIR"}, {"-m, --model MODEL"}, {"-h, --help"}, {"-V, --version"}};
    // Each form may stand anywhere in the text, so the options can be put in another order without
    // breaking this.
    for (const auto &f : forms)
        EXPECT_NE(help.find(f.form), std::string::npos) << f.form;
    // Each help line fits an 80-column terminal.
    size_t start = 0;
    // Steps from newline to newline; `end - start` leaves the newline out, so a line of 79
    // characters still passes and one of 80 fails. Text after the last newline would not be
    // measured.
    for (size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
}

TEST_F(Options, ParsedAgainFromTheStart)
{
    // A usage error in the middle of a group of short options leaves
    // getopt inside the group; the next parse starts afresh all the same.
    EXPECT_EQ(parse({"-Vx"}).status, 0);
    // Here 'x' is refused with 'm' unread. getopt keeps its place in a group between calls, so the
    // line after this one shows that its own "-m" is read and not the rest of the old group.
    parsed p = parse({"-xm", "sgp4"});
    EXPECT_EQ(p.status, 2);
    p = parse({"-m", "sgp4", "a.qth"});
    EXPECT_EQ(p.status, -1);
    EXPECT_EQ(p.station, "a.qth");
    EXPECT_EQ(orbit_model, model_sgp4);
}

TEST_F(Options, LocatorsRefusedByTheirBadCharacter)
{
    // Characters are counted from 1: IM9xsc has an allowed length of 6, and its 'x' is the fourth.
    // IM99s has no wrong character but is 5 long, so the length is the reason given. Upper and
    // lower case are both taken.
    const struct {
        std::vector<std::string> line;
        const char *message;   // nullptr: taken
    } cases[] = {
        {{"--locator", "IM99sc"}, nullptr},
        {{"--locator=io91WM48"}, nullptr},
        {{"--locator", "IM9xsc"},
         "birdwatch: --locator takes a Maidenhead locator of 4, 6, 8 or 10 characters, not IM9xsc: "
         "character 4 is 'x', not a digit\n"},
        {{"--locator", "IM99s"},
         "birdwatch: --locator takes a Maidenhead locator of 4, 6, 8 or 10 characters, not IM99s: "
         "5 characters, not 4, 6, 8 or 10\n"},
        {{"--locator", "IM99sc", "home.qth"}, "birdwatch: a station file and --locator both given\n"},
    };
    for (const auto &c : cases) {
        // parse() does not call this, and a station left by one case could be mistaken for part of
        // the next, where a file and a locator together are an error.
        station_reset();
        SCOPED_TRACE(c.line.back());
        parsed p = parse(c.line);
        EXPECT_EQ(p.status, c.message ? 2 : -1);
        EXPECT_EQ(p.err, c.message ? std::string(c.message) + try_help : "");
    }
    station_reset();
}

// The pass list takes several stations; tracking one, as it always did.
TEST_F(Options, SeveralStationsForThePassListAlone)
{
    // "--passes" counts wherever it stands, even after the first station. Eight stations are the
    // limit: "a" to "h" pass and "i" is one too many. Without "--passes" a second station is
    // refused as when tracking, and that message comes before the one about "--mutual".
    const struct {
        std::vector<std::string> line;
        int stations;          // named, when taken
        const char *message;   // nullptr: taken
    } cases[] = {
        {{"--passes", "home.qth", "IO91wm"}, 2, nullptr},
        {{"home.qth", "--passes", "IO91wm", "club.qth", "--mutual"}, 3, nullptr},
        {{"--passes", "a", "b", "c", "d", "e", "f", "g", "h"}, 8, nullptr},
        {{"--passes", "a", "b", "c", "d", "e", "f", "g", "h", "i"}, 0, "birdwatch: more than 8 stations given\n"},
        {{"home.qth", "IO91wm"}, 0, "birdwatch: more than one station file given\n"},
        {{"--passes", "--mutual", "home.qth"}, 0, "birdwatch: --mutual takes --passes and two or more stations\n"},
        {{"--mutual", "home.qth", "IO91wm"}, 0, "birdwatch: more than one station file given\n"},
        {{"--mutual", "home.qth"}, 0, "birdwatch: --mutual takes --passes and two or more stations\n"},
    };
    for (const auto &c : cases) {
        // Neither the pass list settings nor the stations are cleared by parse(), so without these
        // two calls a case could start with the names or the "--passes" of the one before.
        passlist_reset();
        stations_reset();
        SCOPED_TRACE(c.line.back());
        parsed p = parse(c.line);
        EXPECT_EQ(p.status, c.message ? 2 : -1);
        EXPECT_EQ(p.err, c.message ? std::string(c.message) + try_help : "");
        // The number of stations is checked only for a line that was taken.
        if (!c.message) {
            EXPECT_EQ(station_count, c.stations);
            EXPECT_EQ(station_arg, station_args[0]);   // the same word of the line
        }
    }
    // TearDown does not reach these settings, so they are cleared here for the tests that follow.
    passlist_reset();
    stations_reset();
}
