// Choosing the station file: from the command line, else asked for.
#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

#include "console/station.h"
#include "helpers.h"

static const std::string prompt = " \nStation data found in file: ";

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
        if (qth)
            fclose(qth);
        qth = nullptr;
    }
    void TearDown() override
    {
        if (qth)
            fclose(qth);
        qth = nullptr;
        EXPECT_EQ(chdir(was.c_str()), 0);
    }
    // Runs the selection with these arguments and typed text; returns what it
    // printed on the standard output, and its messages in `errors`.
    std::string select(std::vector<std::string> args, const std::string &typed, std::string *errors = nullptr)
    {
        args.insert(args.begin(), "birdwatch");
        std::vector<char *> argv;
        for (auto &a : args)
            argv.push_back(a.data());
        FILE *in = text_stream(typed);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        select_station((int)argv.size(), argv.data(), in);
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
    EXPECT_EQ(select({"home.qth", "ignored.qth"}, ""), "");
    EXPECT_STREQ(station, "home.qth");
    ASSERT_NE(qth, nullptr);
    EXPECT_EQ(ftell(qth), 0L);
}

TEST_F(Station, NamesAreAskedForUntilOneOpens)
{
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
            want += prompt;
        EXPECT_EQ(out, want) << c.typed;
        EXPECT_STREQ(station, "home.qth");
        ASSERT_NE(qth, nullptr);
        fclose(qth);
        qth = nullptr;
    }
}

TEST_F(Station, UnusableNamesAreRefusedWithAReason)
{
    const std::string long_name(80, 'a');
    dir.write(std::string(79, 'b'), "1 2 3");
    const struct {
        std::vector<std::string> args;
        std::string typed;
        const char *reason;   // in the message; empty for none
        const char *chosen;
    } cases[] = {
        {{long_name}, "home.qth", "at most 79 characters", "home.qth"},
        {{}, long_name + " home.qth", "at most 79 characters", "home.qth"},
        {{}, std::string(79, 'b'), "", nullptr},
        {{"empty.qth"}, "home.qth", "empty.qth does not begin with latitude, longitude and height",
         "home.qth"},
        {{}, ". home.qth", ". does not begin with latitude", "home.qth"},   // a folder
        {{"missing.qth"}, "home.qth", "", "home.qth"},
    };
    for (const auto &c : cases) {
        std::string errors;
        select(c.args, c.typed, &errors);
        if (*c.reason)
            EXPECT_NE(errors.find(c.reason), std::string::npos) << errors;
        else
            EXPECT_EQ(errors, "");
        EXPECT_EQ(std::string(station), c.chosen ? c.chosen : std::string(79, 'b'));
        ASSERT_NE(qth, nullptr);
        fclose(qth);
        qth = nullptr;
    }
}

TEST_F(Station, EndOfInputEndsTheProgram)
{
    const struct {
        int argc;
        const char *typed;
    } cases[] = {{2, "nothing.qth\n"}, {1, ""}, {1, "   \n"}};
    for (const auto &c : cases) {
        char name[] = "birdwatch", arg[] = "missing.qth";
        char *argv[] = {name, arg, nullptr};
        std::string typed = c.typed;
        FILE *in = text_stream(typed);
        EXPECT_EXIT(select_station(c.argc, argv, in), ::testing::ExitedWithCode(1),
                    "no station file given before the end of input")
            << c.typed;
        fclose(in);
    }
}
