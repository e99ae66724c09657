// Choosing the station file: from the command line, else asked for.
#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "console/inputs/notice.h"
#include "console/inputs/report.h"
#include "console/inputs/station.h"
#include "observer/earth.h"
#include "helpers.h"

// The question as it is written for each name asked for. It ends without a line break, because on
// a terminal the user's Enter key supplies it.
static const std::string prompt = " \nStation data found in file: ";

// Runs each test in a fresh folder made the current one, so that the tests can use bare names such
// as home.qth and know the exact text of the messages. The selection leaves its result in the
// globals `station` and `qth`, which outlive a test, so the stream is closed and cleared both
// before and after.
struct Station : ::testing::Test {
    temp_dir dir;
    std::string was;
    void SetUp() override
    {
        char here[4096];
        was = getcwd(here, sizeof here) ? here : ".";
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
        dir.write("home.qth", "52.2 0.12 0.02\n");
        dir.write("empty.qth", "");
        // Another test may have left its stream open. Starting from null, a later check that `qth`
        // is set can only be met by this test's own selection.
        if (qth)
            fclose(qth);
        qth = nullptr;
    }
    void TearDown() override
    {
        if (qth)
            fclose(qth);
        qth = nullptr;
        notice_set(notice_station, "");
        // Done before `dir` is destroyed, since members go only after TearDown; the process has
        // left the folder by then.
        EXPECT_EQ(chdir(was.c_str()), 0);
    }
    // Runs the selection with these arguments and typed text; returns what it
    // printed on the standard output, and its messages in `errors`.
    std::string select(std::vector<std::string> args, const std::string &typed, std::string *errors = nullptr)
    {
        args.insert(args.begin(), "birdwatch");
        // The pointers are taken after the program's name is inserted, since the insertion moves
        // the strings they point into. `args` must outlive the call for the same reason.
        std::vector<char *> argv;
        for (auto &a : args)
            argv.push_back(a.data());
        FILE *in = text_stream(typed);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        select_station((int)argv.size(), argv.data(), in, stdout);
        std::string out = testing::internal::GetCapturedStdout();
        std::string err = testing::internal::GetCapturedStderr();
        if (errors)
            *errors = err;
        fclose(in);
        return out;
    }
};

TEST_F(Station, ArgumentThatOpensNeedsNoPrompt)
{
    // With nothing to type, a question would run into the end of input and end the program, so the
    // empty output shows that the first argument was enough. The second argument is not looked at.
    EXPECT_EQ(select({"home.qth", "ignored.qth"}, ""), "");
    EXPECT_STREQ(station, "home.qth");
    ASSERT_NE(qth, nullptr);
    // The stream is handed over at its start, so whoever reads it next gets the whole record.
    EXPECT_EQ(ftell(qth), 0L);
}

TEST_F(Station, NamesAreAskedForUntilOneOpens)
{
    // An argument that fails costs no question itself but leads to the first one. In the third
    // case missing.qth answers question one and fails, and home.qth answers question two, hence 2
    // prompts. White space before a name is skipped without asking again, and the last name needs
    // no line break after it.
    const struct {
        std::vector<std::string> args;
        const char *typed;
        int prompts;
    } cases[] = {
        {{"missing.qth"}, "home.qth\n", 1},
        {{}, "home.qth\n", 1},
        {{}, "missing.qth\nhome.qth\n", 2},
        {{}, "missing.qth home.qth\n", 2},   // two words are two answers
        {{}, "  \n\t home.qth", 1},
    };
    for (const auto &c : cases) {
        std::string out = select(c.args, c.typed);
        std::string want;
        for (int k = 0; k < c.prompts; k++)
            want += prompt + "\n";   // no terminal to end the question's line
        EXPECT_EQ(out, want) << c.typed;
        EXPECT_STREQ(station, "home.qth");
        ASSERT_NE(qth, nullptr);
        // Cleared for the next case, whose check for an open stream must not be met by this one.
        fclose(qth);
        qth = nullptr;
    }
}

TEST_F(Station, UnusableNamesAreRefusedWithAReason)
{
    // A name as long as the system's paths is refused; a long one within
    // them (the longest name of a file a folder can hold) is taken.
    const std::string long_name(station_size, 'a');
    // The name of station_size letters is one longer than the limit, which leaves room for the
    // terminating null.
    const std::string too_long = "birdwatch: a station file name may have at most " +
                                 std::to_string(station_size - 1) + " characters\n";
    const std::string longest(NAME_MAX, 'b');
    dir.write(longest, "1 2 3");
    dir.write("far.qth", "95 0 0");
    // None of the three values is finite (1e999 is past the largest double), but the message names
    // only the first.
    dir.write("nan.qth", "nan inf 1e999");
    // Each refused name is followed by home.qth in the typed text, so the selection must go on
    // asking after the refusal. A null `chosen` stands for `longest`. Control characters in a name
    // come out as ? in the message, so that they do not act on the terminal.
    const struct {
        std::vector<std::string> args;
        std::string typed;
        std::string reason;   // the message's start; empty for none
        const char *chosen;
    } cases[] = {
        {{long_name}, "home.qth", too_long, "home.qth"},
        {{}, long_name + " home.qth", too_long, "home.qth"},
        {{}, longest, "", nullptr},
        {{"empty.qth"}, "home.qth", "birdwatch: empty.qth: does not begin with latitude, longitude and height\n",
         "home.qth"},
        {{}, ". home.qth", "birdwatch: .: does not begin with latitude", "home.qth"},   // a folder
        {{"missing.qth"}, "home.qth", "birdwatch: cannot open missing.qth: No such file or directory\n",
         "home.qth"},
        {{"far.qth"}, "home.qth", "birdwatch: far.qth: latitude 95 is not from -90 to 90 degrees\n", "home.qth"},
        {{"nan.qth"}, "home.qth", "birdwatch: nan.qth: the latitude is not a finite number\n", "home.qth"},
        {{"/dev/ptmx"}, "home.qth", "birdwatch: /dev/ptmx: is a terminal, not a station file\n", "home.qth"},
        {{"\033]2;PWNED\007"}, "home.qth", "birdwatch: cannot open ?]2;PWNED?: No such", "home.qth"},
    };
    for (const auto &c : cases) {
        std::string errors;
        select(c.args, c.typed, &errors);
        // Found at position 0 means that the messages begin with the reason; a case may therefore
        // give only its first words.
        if (!c.reason.empty())
            EXPECT_EQ(errors.find(c.reason), 0u) << errors;
        else
            EXPECT_EQ(errors, "");
        EXPECT_EQ(std::string(station), c.chosen ? c.chosen : longest);
        ASSERT_NE(qth, nullptr);
        fclose(qth);
        qth = nullptr;
    }
}

TEST_F(Station, EndOfInputEndsTheProgram)
{
    // With argc 1 the argument is still in `argv` but must not be used. The first case fails on
    // the argument, then on the typed name, and then meets the end of input; input of blanks alone
    // counts as no answer.
    const struct {
        int argc;
        const char *typed;
    } cases[] = {{2, "nothing.qth\n"}, {1, ""}, {1, "   \n"}};
    for (const auto &c : cases) {
        char name[] = "birdwatch", arg[] = "missing.qth";
        char *argv[] = {name, arg, nullptr};
        std::string typed = c.typed;
        FILE *in = text_stream(typed);
        // The selection exits, so it runs in a child process; the test program itself goes on. The
        // text is matched against what the child wrote on the standard error.
        EXPECT_EXIT(select_station(c.argc, argv, in, stdout), ::testing::ExitedWithCode(1),
                    "no station file given before the end of input")
            << c.typed;
        fclose(in);
    }
}

TEST_F(Station, AFileThatCannotBeReadTwiceGivesItsStationOnce)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const char record[] = "52.2053 0.1218 0.02\n";
    // The record is short enough for the pipe to hold, so writing it before anyone reads does not
    // block. The terminating null is left out.
    ASSERT_EQ(write(fds[1], record, sizeof record - 1), (ssize_t)(sizeof record - 1));
    // With the writing end closed, a reader meets the end of file after the record instead of
    // waiting for more.
    close(fds[1]);
    std::string name = "/dev/fd/" + std::to_string(fds[0]);
    std::string errors;
    select({name}, "", &errors);
    EXPECT_EQ(errors, "");
    EXPECT_EQ(std::string(station), name);
    EXPECT_EQ(qth, nullptr);   // never read again
    double lat, lon, h;
    station_values(&lat, &lon, &h);
    EXPECT_EQ(lat, 52.2053);
    EXPECT_EQ(lon, 0.1218);
    EXPECT_EQ(h, 0.02);
    close(fds[0]);
}

TEST_F(Station, HighStationIsTakenWithAWarning)
{
    // The limit lies above 9 km and not above 9.5. Both sides of it are accepted as stations; only
    // the warning differs.
    const struct {
        const char *record;
        bool warned;
    } cases[] = {{"52 0 20", true}, {"52 0 9", false}, {"52 0 9.5", true}, {"52 0 0.02", false}};
    for (const auto &c : cases) {
        dir.write("high.qth", c.record);
        char *text = nullptr;
        size_t size = 0;
        FILE *out = open_memstream(&text, &size);
        report_start(out);
        select({"high.qth"}, "");
        report_stop();
        fclose(out);
        std::string report(text, size);
        // The memory stream's text and size are final only once it is closed, and the buffer is
        // then the caller's to free.
        free(text);
        EXPECT_NE(qth, nullptr);
        EXPECT_EQ(report.find(" \n Station height "), c.warned ? 0u : std::string::npos) << report;
        EXPECT_EQ(report.find("km in high.qth: heights are in km (20 m is 0.02)") != std::string::npos, c.warned);
        EXPECT_EQ(report_count(), c.warned ? 1 : 0);
    }
}

TEST_F(Station, ANewFileSavedOverTheNameIsFollowed)
{
    select({"home.qth"}, "");
    FILE *first = qth;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(follow_station(qth, 1000), first);   // the same file

    // Saved by rename, as editors and sed -i do.
    dir.write("new.qth", "-33.9 18.4 0\n");
    // The name now leads to another file, while the open stream still reads the old one.
    ASSERT_EQ(rename("new.qth", "home.qth"), 0);
    EXPECT_EQ(follow_station(qth, 1000), first);   // at most one look a second
    FILE *now = follow_station(qth, 1001);
    EXPECT_NE(now, first);
    EXPECT_EQ(qth, now);
    // Null means a good record; anything else would be the reason it was refused.
    ASSERT_EQ(station_read(qth), nullptr);
    double lat, lon, h;
    station_values(&lat, &lon, &h);
    EXPECT_EQ(lat, -33.9);

    // While the name is gone, the open stream stays.
    ASSERT_EQ(unlink("home.qth"), 0);
    // The second has moved on, so the name is looked up again and found missing.
    EXPECT_EQ(follow_station(qth, 1002), now);
    EXPECT_EQ(follow_station(nullptr, 1003), nullptr);   // a pipe is never followed
}

TEST_F(Station, WhileTheFileHoldsNoGoodRecordRowThreeSaysWhy)
{
    select({"home.qth"}, "");
    ASSERT_NE(qth, nullptr);
    const std::string kept = "; the last good station is in use";
    // The steps run in order and each starts from what the one before left: the FIFO can be made
    // only because the file was just deleted, and the folder must be removed before a file can
    // take its name.
    const struct {
        const char *what;
        void (*make)(const temp_dir &dir);   // puts something in the file's place
        std::string said;                    // on row 3; "" for nothing
    } cases[] = {
        {"a good record", [](const temp_dir &d) { d.write("home.qth", "52.2 0.12 0.02\n"); }, ""},
        {"saved in place, impossible",
         [](const temp_dir &d) { d.write("home.qth", "95 0 0\n"); },
         " home.qth: latitude 95 is not from -90 to 90 degrees" + kept},
        {"good again", [](const temp_dir &d) { d.write("home.qth", "-33.9 18.4 0\n"); }, ""},
        {"renamed over it, impossible",
         [](const temp_dir &d) {
             d.write("new.qth", "10 0 200\n");
             EXPECT_EQ(rename(d.file("new.qth").c_str(), d.file("home.qth").c_str()), 0);
         },
         " home.qth: height 200 is not from -0.5 to 100 km" + kept},
        {"deleted", [](const temp_dir &d) { EXPECT_EQ(unlink(d.file("home.qth").c_str()), 0); },
         " home.qth: cannot be read (No such file or directory)" + kept},
        {"a FIFO", [](const temp_dir &d) { EXPECT_EQ(mkfifo(d.file("home.qth").c_str(), 0600), 0); },
         " home.qth: is a FIFO, not a station file" + kept},
        {"a good file again",
         [](const temp_dir &d) {
             d.write("new.qth", "40 -105.3 1.6\n");
             EXPECT_EQ(rename(d.file("new.qth").c_str(), d.file("home.qth").c_str()), 0);
         },
         ""},
        {"a folder",
         [](const temp_dir &d) {
             EXPECT_EQ(unlink(d.file("home.qth").c_str()), 0);
             EXPECT_EQ(mkdir(d.file("home.qth").c_str(), 0700), 0);
         },
         " home.qth: is a folder, not a station file" + kept},
        {"a file once more",
         [](const temp_dir &d) {
             EXPECT_EQ(rmdir(d.file("home.qth").c_str()), 0);
             d.write("home.qth", "51.5 -0.1 0.01\n");
         },
         ""},
    };
    // The latitude of the home.qth written in SetUp, in use before the first step.
    double last_lat = 52.2;
    time_t now = 2000;
    for (const auto &c : cases) {
        c.make(dir);
        // A FIFO opened to read would wait for a writer: the alarm ends the
        // test instead of leaving it hung.
        alarm(10);
        // Every step gets a new second, since a second look within the same one would be skipped
        // and the change missed.
        follow_station(qth, ++now);
        alarm(0);
        EXPECT_EQ(std::string(notice_shown()), c.said) << c.what;
        double lat, lon, h;
        station_values(&lat, &lon, &h);
        // After "good again" this is -33.9, and the impossible height, the deletion and the FIFO
        // must all leave it so, until the next good file brings 40.
        if (c.said.empty())
            last_lat = lat;
        else
            EXPECT_EQ(lat, last_lat) << c.what;   // the last good station stays in use
    }
    double lat, lon, h;
    station_values(&lat, &lon, &h);
    // The loop only copies the latitude after a good record, so this checks that the last of them
    // really came into use.
    EXPECT_EQ(lat, 51.5);
}

// --locator instead of a station file: its square's middle at sea level,
// its text the station's name, nothing asked and no file to follow.
TEST_F(Station, LocatorInsteadOfAFile)
{
    ASSERT_EQ(take_locator("im99SC"), 1);
    EXPECT_TRUE(locator_given());
    std::string errors;
    EXPECT_EQ(select({}, "", &errors), "");
    EXPECT_EQ(errors, "");
    EXPECT_STREQ(station, "im99SC");
    EXPECT_EQ(qth, nullptr);
    double lat, lon, h;
    station_values(&lat, &lon, &h);
    EXPECT_NEAR(lat, 39.1042, 5e-5);
    EXPECT_NEAR(lon, -0.4583, 5e-5);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(follow_station(qth, 1), nullptr);

    // A malformed one is refused, the reason kept for the message.
    EXPECT_EQ(take_locator("IM99sz"), 0);
    // Characters are counted from 1, and the faulty one is quoted in the case it was typed in.
    EXPECT_STREQ(locator_fault(), "character 6 is 'z', not a letter from A to X");
}
