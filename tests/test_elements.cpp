// Element files followed while tracking: read again once a change has
// settled, row 3's messages and how long they stand, files that cannot be
// used, and the page's first satellite kept.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "console/inputs/catalogue.h"
#include "console/inputs/elements.h"
#include "console/inputs/folder.h"
#include "console/inputs/notice.h"
#include "helpers.h"
#include "model/keps.h"
#include "model/thetag.h"

// A moment some days after the epoch 26 332.0 of the sets below (2026 Nov
// 28 0h UTC): 1795824000 s since 1970.
constexpr time_t nov28 = 1795824000;

struct followed {
    temp_dir dir;
    followed(const std::string &list, const std::string &keps)
    {
        dir.write("sat-id.dat", list);
        dir.write("keps.dat", keps);
        forget_elements();
        forget_folder();
        take_folder(dir.path.c_str());
        notice_set(notice_elements, "");
        FILE *sat_id = fopen(dir.file("sat-id.dat").c_str(), "r");
        EXPECT_EQ(open_elements(), 0);
        load_elements(sat_id, nullptr);
        fclose(sat_id);
    }
    ~followed()
    {
        forget_elements();
        forget_folder();
        notice_set(notice_elements, "");
    }
    // A new keps.dat renamed over the old one, as a download script does.
    void replace(const std::string &keps) const
    {
        dir.write("keps.new", keps);
        rename(dir.file("keps.new").c_str(), dir.file("keps.dat").c_str());
    }
};

static std::string set(const std::string &number, const std::string &epoch_day)
{
    return iss_set(number, "26" + epoch_day);
}

TEST(Elements, AChangedFileIsReadOnceItHasSettled)
{
    // More than a page, so that the page can keep its first satellite.
    std::string list = "ISS 25544\nLATE 77777\nCSS 48274\n", more;
    for (int k = 1; k <= 12; k++) {
        list += "S" + std::to_string(k) + " " + std::to_string(k) + "\n";
        char number[8];
        snprintf(number, sizeof number, "%05d", k);
        more += set(number, "332.00000000");
    }
    followed f(list, set("25544", "332.00000000") + set("48274", "332.00000000") + more);
    ASSERT_EQ(birds, 14);
    int offset = 1;   // CSS first on the page
    const time_t t = nov28;
    EXPECT_EQ(follow_elements(t, &offset), 0);
    f.replace(set("25544", "333.00000000") + set("77777", "332.50000000") + set("48274", "331.00000000"));
    EXPECT_EQ(follow_elements(t + 1, &offset), 0);   // changed: seen, not yet settled
    EXPECT_EQ(birds, 14);
    EXPECT_EQ(follow_elements(t + 1, &offset), 0);   // the same second: not looked at again
    EXPECT_EQ(follow_elements(t + 2, &offset), 1);
    ASSERT_EQ(birds, 15);
    EXPECT_STREQ(bird[1].name, "LATE       ");   // joined in list order
    EXPECT_EQ(element_sets[0].kday, 333.0);                   // the newer set
    EXPECT_EQ(element_sets[2].kday, 332.0);                   // the older one in the file did not win
    EXPECT_EQ(offset, 2);                         // CSS still first on the page
    EXPECT_STREQ(notice_shown(), " Element sets read again at 00:00:02 UTC: 2 satellites updated");

    // For a minute; then the age of the sets, which are old by then.
    EXPECT_EQ(follow_elements(t + 61, &offset), 0);
    EXPECT_STREQ(notice_shown(), " Element sets read again at 00:00:02 UTC: 2 satellites updated");
    EXPECT_EQ(follow_elements(t + 62, &offset), 0);
    EXPECT_STREQ(notice_shown(), "");   // a day old at most: nothing to say
    follow_elements(t + 86400 * 20, &offset);   // twenty days on: the daily look
    EXPECT_STREQ(notice_shown(), " 15 element sets are older than 14 days; the oldest is CSS         at 20 days");
}

TEST(Elements, AFileThatCannotBeUsedChangesNothing)
{
    const struct {
        const char *what;
        std::string keps;   // "" for a deleted file
        const char *says;
    } cases[] = {
        {"no sets", "nothing here\n", " keps.dat holds no element sets; the sets in use are kept"},
        {"deleted", "", " keps.dat cannot be read (No such file or directory); the sets in use are kept"},
        {"a FIFO", "fifo", " keps.dat cannot be read (not a regular file); the sets in use are kept"},
        {"JSON that does not parse", "[{\n", " keps.dat: parse error at line 2, column 1: syntax error while parsin"},
    };
    for (const auto &c : cases) {
        followed f("ISS 25544\n", set("25544", "332.00000000"));
        int offset = 0;
        follow_elements(nov28, &offset);
        if (c.keps.empty()) {
            unlink(f.dir.file("keps.dat").c_str());
        } else if (c.keps == "fifo") {
            unlink(f.dir.file("keps.dat").c_str());
            ASSERT_EQ(mkfifo(f.dir.file("keps.dat").c_str(), 0600), 0);
        } else {
            f.replace(c.keps);
        }
        follow_elements(nov28 + 1, &offset);
        EXPECT_EQ(follow_elements(nov28 + 2, &offset), 0) << c.what;
        EXPECT_EQ(std::string(notice_shown()).substr(0, strlen(c.says)), c.says) << c.what;
        ASSERT_EQ(birds, 1) << c.what;
        EXPECT_EQ(element_sets[0].kday, 332.0) << c.what;
        // Good again: read, and the row says so.
        f.replace(set("25544", "332.50000000"));
        follow_elements(nov28 + 3, &offset);
        EXPECT_EQ(follow_elements(nov28 + 4, &offset), 1) << c.what;
        EXPECT_EQ(element_sets[0].kday, 332.5) << c.what;
    }
}

TEST(Elements, OfTwoFilesChangedTogetherTheGoodOneIsTakenWithoutTheOther)
{
    temp_dir dir;
    dir.write("sat-id.dat", "ISS 25544\nCSS 48274\n");
    dir.write("a.tle", set("25544", "332.00000000"));
    dir.write("b.tle", set("48274", "332.00000000"));
    forget_elements();
    forget_folder();
    take_folder(dir.path.c_str());
    ASSERT_TRUE(take_elements(dir.file("a.tle").c_str()));
    ASSERT_TRUE(take_elements(dir.file("b.tle").c_str()));
    FILE *sat_id = fopen(dir.file("sat-id.dat").c_str(), "r");
    ASSERT_EQ(open_elements(), 0);
    load_elements(sat_id, nullptr);
    fclose(sat_id);
    ASSERT_EQ(birds, 2);
    int offset = 0;
    follow_elements(nov28, &offset);
    dir.write("a.new", set("25544", "333.00000000"));
    rename(dir.file("a.new").c_str(), dir.file("a.tle").c_str());
    dir.write("b.new", "");
    rename(dir.file("b.new").c_str(), dir.file("b.tle").c_str());
    follow_elements(nov28 + 1, &offset);
    EXPECT_EQ(follow_elements(nov28 + 2, &offset), 0);
    EXPECT_NE(std::string(notice_shown()).find("b.tle holds no element sets; the sets in use are kept"),
              std::string::npos)
        << notice_shown();
    EXPECT_EQ(element_sets[0].kday, 332.0);
    follow_elements(nov28 + 3, &offset);
    EXPECT_EQ(follow_elements(nov28 + 4, &offset), 1);
    EXPECT_EQ(element_sets[0].kday, 333.0);   // a.tle's new set, without b.tle
    EXPECT_EQ(element_sets[1].kday, 332.0);
    EXPECT_STREQ(notice_shown(), " Element sets read again at 00:00:04 UTC: 1 satellite updated");
    forget_elements();
    forget_folder();
    notice_set(notice_elements, "");
}

// The same content under a new look (only a new modification time, or the
// same sets renamed over the file), and the clock going back six hours, as
// libfaketime does when the time in its file is set back (it moves the
// modification times it shows with its clock): nothing is read again, row 3
// says nothing, the events stand; a real change still settles in a second.
TEST(Elements, TheSameContentOrAClockGoingBackReadsNothingAgain)
{
    const std::string keps = set("25544", "332.00000000") + set("48274", "332.00000000");
    followed f("ISS 25544\nCSS 48274\n", keps);
    ASSERT_EQ(birds, 2);
    int offset = 0;
    const time_t t = nov28 + 12 * 3600, back = t - 6 * 3600;
    EXPECT_EQ(follow_elements(t, &offset), 0);
    const std::string file = f.dir.file("keps.dat");
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    timespec times[2] = {st.st_atim, st.st_mtim};
    times[1].tv_sec -= 6 * 3600;
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    for (time_t now = back; now <= back + 3; now++)
        EXPECT_EQ(follow_elements(now, &offset), 0) << now - back;
    EXPECT_STREQ(notice_shown(), "");
    f.replace(keps);   // the same sets, another file
    for (time_t now = back + 4; now <= back + 7; now++)
        EXPECT_EQ(follow_elements(now, &offset), 0) << now - back;
    EXPECT_STREQ(notice_shown(), "");

    // A change seen, then the clock back six hours: read a second later,
    // not six hours later.
    f.replace(set("25544", "333.00000000") + set("48274", "332.00000000"));
    EXPECT_EQ(follow_elements(t + 1, &offset), 0);
    EXPECT_EQ(follow_elements(back + 10, &offset), 0);
    EXPECT_EQ(follow_elements(back + 11, &offset), 1);
    EXPECT_EQ(element_sets[0].kday, 333.0);
    EXPECT_STREQ(notice_shown(), " Element sets read again at 06:00:11 UTC: 1 satellite updated");
    // Its minute is counted on the clock as it is now.
    EXPECT_EQ(follow_elements(back + 70, &offset), 0);
    EXPECT_STREQ(notice_shown(), " Element sets read again at 06:00:11 UTC: 1 satellite updated");
    EXPECT_EQ(follow_elements(back + 71, &offset), 0);
    EXPECT_STREQ(notice_shown(), "");

    // New content with no newer set: said so, and the table stands.
    f.replace(set("25544", "331.00000000") + set("48274", "332.00000000"));
    follow_elements(back + 72, &offset);
    EXPECT_EQ(follow_elements(back + 73, &offset), 0);
    EXPECT_EQ(element_sets[0].kday, 333.0);
    EXPECT_STREQ(notice_shown(), " Element sets read again at 06:01:13 UTC: none newer than those in use");
    // The clock back an hour while it stands: it stands its minute, not an hour more.
    EXPECT_EQ(follow_elements(back + 73 - 3600, &offset), 0);
    EXPECT_EQ(follow_elements(back + 73 - 3600 + 59, &offset), 0);
    EXPECT_STREQ(notice_shown(), " Element sets read again at 06:01:13 UTC: none newer than those in use");
    EXPECT_EQ(follow_elements(back + 73 - 3600 + 60, &offset), 0);
    EXPECT_STREQ(notice_shown(), "");
}

// The table as it stands: each row's name and set, to be compared with a
// fresh start.
struct table_copy {
    std::vector<std::string> names;
    std::vector<ElementSet> sets;
};
static table_copy table_now(void)
{
    table_copy t;
    for (int k = 0; k < birds; k++) {
        t.names.push_back(bird[k].name);
        t.sets.push_back(element_sets[k]);
    }
    return t;
}
static void expect_same_table(const table_copy &a, const table_copy &b, const char *what)
{
    ASSERT_EQ(a.names, b.names) << what;
    for (size_t k = 0; k < a.sets.size(); k++)
        EXPECT_TRUE(same_set(a.sets[k], b.sets[k])) << what << ": row " << k;
}

// A download that writes the file in place stalls inside the last line of
// a newer set: the file, its last line without an end, is read only once it
// has stayed so for 10 s; a line 2 cut short is no set, and the cut set of a
// CSV (a number cut in its last column) gives way to the whole one of the
// same epoch from the same file.  Either way the table, once the whole file
// has come, is that of a fresh start on it.
TEST(Elements, ASetCutByADownloadGivesWayToTheWholeOne)
{
    const std::string list = "ISS 25544\nCSS 48274\n";
    // CSV columns with the mean motion last, where a cut leaves a number.
    const std::string csv_header = "OBJECT_NAME,OBJECT_ID,EPOCH,ECCENTRICITY,INCLINATION,RA_OF_ASC_NODE,"
                                   "ARG_OF_PERICENTER,MEAN_ANOMALY,EPHEMERIS_TYPE,CLASSIFICATION_TYPE,NORAD_CAT_ID,"
                                   "ELEMENT_SET_NO,REV_AT_EPOCH,BSTAR,MEAN_MOTION_DOT,MEAN_MOTION_DDOT,MEAN_MOTION\n";
    auto csv = [](const std::string &number) {
        return "SAT,1998-067A,2026-11-29T00:00:00,.0007395,51.6312,209.2135,72.8625,287.3173,0,U," + number +
               ",999,59715,9.0938E-5,4.674E-5,0,15.49639368\n";
    };
    const std::string two_line = set("48274", "333.00000000") + set("25544", "333.00000000");
    const std::string omm = csv_header + csv("48274") + csv("25544");
    const struct {
        const char *what;
        std::string whole;
        size_t cut;        // bytes cut off its end
        int stalls;        // the cut file stays more than 10 s
        const char *read_cut;   // row 3 once the cut file is read
    } cases[] = {
        {"two lines, line 2 cut after 15.4", two_line, 14, 0, nullptr},
        {"two lines, stalled", two_line, 14, 1,
         " Element sets read again at 00:00:11 UTC: 1 satellite updated; set for ISS         skipped: line 2 cut short"},
        {"CSV cut inside the mean motion", omm, 8, 0, nullptr},
        {"CSV, stalled", omm, 8, 1, " Element sets read again at 00:00:11 UTC: 2 satellites updated"},
    };
    for (const auto &c : cases) {
        table_copy got;
        {
            followed f(list, set("25544", "330.00000000") + set("48274", "330.00000000"));
            int offset = 0;
            const time_t t = nov28;
            follow_elements(t, &offset);
            f.dir.write("keps.dat", c.whole.substr(0, c.whole.size() - c.cut));   // in place
            for (time_t now = t + 1; now <= t + 10; now++)
                EXPECT_EQ(follow_elements(now, &offset), 0) << c.what << " at " << now - t;
            EXPECT_EQ(element_sets[0].kday, 330.0) << c.what;   // held back, the sets in use kept
            time_t now = t + 5;
            if (c.stalls) {
                EXPECT_EQ(follow_elements(t + 11, &offset), 1) << c.what;
                EXPECT_STREQ(notice_shown(), c.read_cut) << c.what;
                now = t + 12;
            }
            f.dir.write("keps.dat", c.whole);
            follow_elements(now, &offset);
            EXPECT_EQ(follow_elements(now + 1, &offset), 1) << c.what;
            EXPECT_EQ(std::string(notice_shown()).substr(36),
                      std::string(" UTC: ") + (c.stalls ? "1 satellite" : "2 satellites") + " updated")
                << c.what;
            got = table_now();
        }
        followed fresh(list, c.whole);
        expect_same_table(got, table_now(), c.what);
    }
}

// A file of more than 256 KiB is read by a helper process: the sets in use
// stay until its answer is whole; one killed leaves them, said on row 3; a
// newer change ends it and is read instead.  No process is left.
TEST(Elements, ALargeFileIsReadByAHelperProcessWhileTheSetsInUseStay)
{
    std::string big = set("25544", "333.00000000") + set("48274", "333.00000000");
    for (int k = 50000; k < 80000; k++)   // some 4 MB of sets of satellites not listed
        big += set(std::to_string(k), "333.00000000");
    enum { answered, killed, changed };
    for (int how : {answered, killed, changed}) {
        followed f("ISS 25544\nCSS 48274\n", set("25544", "330.00000000") + set("48274", "330.00000000"));
        int offset = 0;
        time_t now = nov28;
        follow_elements(now, &offset);
        f.replace(big);
        follow_elements(++now, &offset);
        EXPECT_EQ(follow_elements(++now, &offset), 0) << how;
        const pid_t pid = element_reader();
        ASSERT_NE(pid, 0) << how;
        EXPECT_EQ(element_sets[0].kday, 330.0) << how;   // in use until the answer is whole
        if (how == killed)
            kill(pid, SIGKILL);
        if (how == changed)
            f.replace(set("25544", "332.50000000") + set("48274", "330.00000000"));
        // Until the table changes, or row 3 says it will not: the frames go
        // on meanwhile, the clock with them.
        const time_t deadline = time(nullptr) + 60;
        int got = 0;
        while (!got && !strstr(notice_shown(), "stopped") && time(nullptr) < deadline) {
            got = follow_elements(how == changed ? ++now : now, &offset);
            usleep(5000);
        }
        const double want[] = {333.0, 330.0, 332.5};
        EXPECT_EQ(element_sets[0].kday, want[how]) << how;
        if (how == killed) {
            EXPECT_STREQ(notice_shown(),
                         " Element files not read again: the reading stopped (signal 9); the sets in use are kept");
            EXPECT_EQ(follow_elements(now + 2, &offset), 0);   // not read again until it changes again
            EXPECT_EQ(element_reader(), 0);
        } else {
            EXPECT_EQ(got, 1) << how;
            EXPECT_NE(strstr(notice_shown(), how == answered ? "2 satellites updated" : "1 satellite updated"),
                      nullptr)
                << notice_shown();
        }
        elements_stop();
        errno = 0;
        EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1) << how;   // reaped
        EXPECT_EQ(errno, ECHILD) << how;
    }
}
