// The data folder and where the files the operator names are found, on real
// folders.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "console/inputs/folder.h"
#include "console/inputs/report.h"
#include "console/inputs/station.h"
#include "observer/earth.h"
#include "helpers.h"

// Each test works on a real tree of folders, with HOME and the current folder moved into it, and
// compares the folder or file that the lookups pick with a table of expected paths. The choice
// made by choose_folder stays in data_folder for the whole process, and find_file, data_file and
// select_station depend on it. So forget_folder has to come before each new choice, and a choice
// before those lookups. SetUp saves the current folder and the two variables it changes, and
// TearDown puts them back.
struct Folder : ::testing::Test {
    temp_dir dir;   // here/ the current folder, config/birdwatch/, home/.config/birdwatch/
    char was[PATH_MAX];
    std::string kept_xdg, kept_home;
    // Flags apart from the strings, because an empty kept value could not tell a variable that was
    // unset from one set to nothing.
    int had_xdg = 0, had_home = 0;
    void SetUp() override
    {
        ASSERT_TRUE(getcwd(was, sizeof was));
        // The value is copied into a string, since the pointer from getenv may go stale once
        // setenv or unsetenv is called.
        if (const char *v = getenv("XDG_CONFIG_HOME"))
            kept_xdg = v, had_xdg = 1;
        if (const char *v = getenv("HOME"))
            kept_home = v, had_home = 1;
        // Parents come before children, because mkdir makes one level at a time.
        for (const char *f : {"/here", "/config", "/config/birdwatch", "/home", "/home/.config",
                              "/home/.config/birdwatch"})
            ASSERT_EQ(mkdir((dir.path + f).c_str(), 0700), 0);
        ASSERT_EQ(chdir((dir.path + "/here").c_str()), 0);
        setenv("HOME", (dir.path + "/home").c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        forget_folder();
    }
    void TearDown() override
    {
        // The process leaves the tree here, before the member dir is destroyed after TearDown.
        EXPECT_EQ(chdir(was), 0);
        had_xdg ? setenv("XDG_CONFIG_HOME", kept_xdg.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
        had_home ? setenv("HOME", kept_home.c_str(), 1) : unsetenv("HOME");
        forget_folder();
    }
    // Chooses the folder; returns it, or "error: " and the message.
    std::string chosen()
    {
        // The captured message goes into the result, so one string comparison covers both a chosen
        // folder and a failure, such as "error: birdwatch: ...".
        testing::internal::CaptureStderr();
        int status = choose_folder();
        std::string err = testing::internal::GetCapturedStderr();
        return status ? "error: " + err : std::string(data_folder);
    }
};

TEST_F(Folder, ChoiceOfTheDataFolder)
{
    const std::string d = dir.path;
    const struct {
        const char *list_in;   // where a sat-id.dat is: "here", "config", "home" or ""
        const char *xdg;       // XDG_CONFIG_HOME; nullptr: unset
        const char *given;     // --folder; nullptr: none
        std::string folder;    // chosen, or the error
    } cases[] = {
        {"here", nullptr, nullptr, "."},
        {"here", "CONFIG", nullptr, "."},   // the current folder first
        {"config", "CONFIG", nullptr, d + "/config/birdwatch"},
        {"home", nullptr, nullptr, d + "/home/.config/birdwatch"},
        {"home", "", nullptr, d + "/home/.config/birdwatch"},
        {"home", "config", nullptr, d + "/home/.config/birdwatch"},   // a relative one is ignored
        {"", "CONFIG", nullptr,
         "error: birdwatch: no sat-id.dat in the current folder or in " + d + "/config/birdwatch\n"},
        {"", nullptr, nullptr,
         "error: birdwatch: no sat-id.dat in the current folder or in " + d + "/home/.config/birdwatch\n"},
        {"here", nullptr, "/srv/sats", "/srv/sats"},   // --folder decides, checked when opened
        {"", nullptr, "../config", "../config"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.list_in) + " " + (c.xdg ? c.xdg : "unset") + " " + (c.given ? c.given : "-"));
        // Clears the list the row before left. Most of these names do not exist, so a failing
        // unlink is ignored.
        for (const char *f : {"/here/sat-id.dat", "/config/birdwatch/sat-id.dat", "/home/.config/birdwatch/sat-id.dat"})
            unlink((d + f).c_str());
        if (c.list_in[0]) {
            std::string where = std::string(c.list_in) == "here"     ? "/here"
                                : std::string(c.list_in) == "config" ? "/config/birdwatch"
                                                                     : "/home/.config/birdwatch";
            // The leading slash is dropped because dir.write takes names relative to the tree:
            // "/here" gives "here/sat-id.dat".
            dir.write(where.substr(1) + "/sat-id.dat", "ISS 25544\n");
        }
        // CONFIG in capitals is the table's mark for the tree's absolute config folder. Other
        // values go in unchanged, so "config" stays a relative path and "" a variable that is set
        // but empty.
        if (!c.xdg)
            unsetenv("XDG_CONFIG_HOME");
        else
            setenv("XDG_CONFIG_HOME", std::string(c.xdg) == "CONFIG" ? (d + "/config").c_str() : c.xdg, 1);
        forget_folder();
        // Both rows with --folder expect it back word for word, though neither folder is given a
        // list of its own.
        if (c.given) {
            ASSERT_TRUE(take_folder(c.given));
        }
        EXPECT_EQ(chosen(), c.folder);
    }
}

// SetUp makes no .local folder, so the rows check the text of the path, not a folder on disk.
TEST_F(Folder, TheStateFolder)
{
    const std::string d = dir.path;
    const struct {
        const char *xdg;   // XDG_STATE_HOME; nullptr: unset
        std::string folder;
    } cases[] = {
        {nullptr, d + "/home/.local/state/birdwatch"},
        {"", d + "/home/.local/state/birdwatch"},
        {"state", d + "/home/.local/state/birdwatch"},   // a relative one is ignored
        {"/somewhere/state", "/somewhere/state/birdwatch"},
    };
    // The fixture does not save this variable, so the test keeps and restores it itself.
    const char *kept = getenv("XDG_STATE_HOME");
    std::string kept_state = kept ? kept : "";
    for (const auto &c : cases) {
        c.xdg ? setenv("XDG_STATE_HOME", c.xdg, 1) : unsetenv("XDG_STATE_HOME");
        char folder[folder_size];
        state_folder(folder, sizeof folder);
        EXPECT_EQ(folder, c.folder) << (c.xdg ? c.xdg : "unset");
    }
    kept ? setenv("XDG_STATE_HOME", kept_state.c_str(), 1) : unsetenv("XDG_STATE_HOME");
}

// A configuration folder that is there but cannot be looked into is said
// to be so, not taken for one without the list.
TEST_F(Folder, AConfigurationFolderThatCannotBeRead)
{
    const std::string d = dir.path, folder = d + "/config/birdwatch";
    const std::string none = "error: birdwatch: no sat-id.dat in the current folder or in " + folder + "\n";
    // The reason in brackets is the system's text for the error: ENOTDIR, ELOOP and EACCES in the
    // cases below.
    auto unreadable = [&](const char *why) {
        return "error: birdwatch: the folder " + folder + " cannot be read (" + why + ")\n";
    };
    // How the folder config/birdwatch (there, empty) is made for each case.
    using make = void (*)(const temp_dir &dir, const std::string &folder);
    // The functions in the table capture nothing, which lets them convert to the plain pointer
    // type make; they get the tree and the folder as arguments instead.
    const struct {
        const char *what;
        make made;
        std::string said;
    } cases[] = {
        {"a file",
         [](const temp_dir &t, const std::string &f) {
             ASSERT_EQ(rmdir(f.c_str()), 0);
             t.write("config/birdwatch", "x\n");
         },
         unreadable("Not a directory")},
        {"a loop of links",
         [](const temp_dir &, const std::string &f) {
             ASSERT_EQ(rmdir(f.c_str()), 0);
             // The link points to itself, so resolving it never ends and the system gives up with
             // ELOOP.
             ASSERT_EQ(symlink(f.c_str(), f.c_str()), 0);
         },
         unreadable("Too many levels of symbolic links")},
        // The superuser reads any folder: for it, this one is chosen.
        {"no permissions",
         [](const temp_dir &t, const std::string &f) {
             // The list is written while the folder is still open; after the chmod an ordinary
             // user could not create it.
             t.write("config/birdwatch/sat-id.dat", "ISS 25544\n");
             ASSERT_EQ(chmod(f.c_str(), 0), 0);
         },
         geteuid() == 0 ? folder : unreadable("Permission denied")},
        {"an empty folder", [](const temp_dir &, const std::string &) {}, none},
    };
    setenv("XDG_CONFIG_HOME", (d + "/config").c_str(), 1);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.made(dir, folder);
        forget_folder();
        EXPECT_EQ(chosen(), c.said);
        // Back to an empty folder for the next case.
        chmod(folder.c_str(), 0700);
        unlink((folder + "/sat-id.dat").c_str());
        // rmdir fails on the plain file and on the link, and unlink then removes them. The name
        // must be free for the mkdir below.
        if (rmdir(folder.c_str()) != 0)
            unlink(folder.c_str());
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    }
}

TEST_F(Folder, FilesNamedByTheOperator)
{
    setenv("XDG_CONFIG_HOME", (dir.path + "/config").c_str(), 1);
    const std::string data = dir.path + "/config/birdwatch";
    dir.write("config/birdwatch/sat-id.dat", "ISS 25544\n");
    dir.write("config/birdwatch/home.qth", "52 0 0\n");
    dir.write("config/birdwatch/both.qth", "52 0 0\n");
    dir.write("here/both.qth", "52 0 0\n");
    // No list is in the current folder yet, so the choice falls on the configuration folder.
    ASSERT_EQ(chosen(), data);
    char path[path_size];
    const struct {
        const char *name;
        std::string path;
    } cases[] = {
        {"home.qth", data + "/home.qth"},   // only in the data folder
        {"both.qth", "both.qth"},           // the current folder first
        {"none.qth", data + "/none.qth"},   // nowhere: the data folder's, for the message
        {"./home.qth", "./home.qth"},       // a slash: as it is
        {"/etc/home.qth", "/etc/home.qth"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(std::string(find_file(c.name, path, sizeof path)), c.path) << c.name;
    // No keps.dat exists: data_file joins the name to the chosen folder without needing the file.
    EXPECT_EQ(std::string(data_file("keps.dat", path, sizeof path)), data + "/keps.dat");
    // The bare name, 8 characters and a terminator, would fit in 10, but the file is only in the
    // data folder and that longer path does not.
    EXPECT_EQ(find_file("home.qth", path, 10), nullptr);   // does not fit

    // In the current folder as the data folder, names stay as they are.
    forget_folder();
    dir.write("here/sat-id.dat", "ISS 25544\n");
    ASSERT_EQ(chosen(), ".");
    EXPECT_STREQ(data_file("keps.dat", path, sizeof path), "keps.dat");
    EXPECT_STREQ(find_file("home.qth", path, sizeof path), "home.qth");
}

TEST_F(Folder, StationFromTheDataFolderOnTheLineAndAtThePrompt)
{
    setenv("XDG_CONFIG_HOME", (dir.path + "/config").c_str(), 1);
    dir.write("config/birdwatch/sat-id.dat", "ISS 25544\n");
    dir.write("config/birdwatch/home.qth", "52.25 0.5 0.02\n");
    dir.write("config/birdwatch/away.qth", "-33.9 18.4 0.1\n");
    ASSERT_NE(chosen().substr(0, 6), "error:");
    FILE *quiet = fopen("/dev/null", "w");
    report_start(quiet);
    // The latitude tells which file was read. In the last row missing.qth fails to open, and the
    // prompt then reads home.qth, giving 52.25.
    const struct {
        const char *line;     // the station file on the command line; nullptr: none
        const char *typed;    // what the prompt reads
        double lat;
    } cases[] = {{"home.qth", "", 52.25}, {nullptr, "away.qth\n", -33.9}, {"missing.qth", "home.qth\n", 52.25}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line ? c.line : c.typed);
        std::string typed = c.typed;
        // A row that types nothing still gives the prompt an empty line.
        FILE *in = text_stream(typed.empty() ? std::string("\n") : typed);
        char program[] = "birdwatch";
        // Without a station file argv[1] is null and the count passed is 1, as on a real command
        // line.
        char *argv[] = {program, const_cast<char *>(c.line)};
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        select_station(c.line ? 2 : 1, argv, in, stdout);
        testing::internal::GetCapturedStdout();
        std::string err = testing::internal::GetCapturedStderr();
        fclose(in);
        double lat, lon, h;
        station_values(&lat, &lon, &h);
        EXPECT_DOUBLE_EQ(lat, c.lat);
        // A name found nowhere resolves to the data folder, so the message shows that full path.
        if (c.line && std::string(c.line) == "missing.qth") {
            EXPECT_EQ(err, "birdwatch: cannot open " + dir.path +
                               "/config/birdwatch/missing.qth: No such file or directory\n");
        }
        // Closed and cleared so that the next row starts without the station file of this one.
        if (qth)
            fclose(qth);
        qth = nullptr;
    }
    // Reporting stops before its stream is closed.
    report_stop();
    fclose(quiet);
}
