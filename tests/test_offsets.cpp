// The radio's stored offsets: written whole through a rename, only when one
// changes, read back as the next run reads them; a folder that cannot be
// written is said, and the offsets are still used.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include "control/offsets.h"
#include "helpers.h"

namespace {

std::string content(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}   // namespace

TEST(Offsets, KeptAcrossRunsWrittenOnlyWhenChanged)
{
    temp_dir dir;
    const std::string folder = dir.path + "/state/birdwatch";   // made when first written
    offsets_open(folder.c_str());
    double down, up;
    offsets_of("RS-44", "SSB", &down, &up);
    EXPECT_EQ(down, 0);
    EXPECT_EQ(up, 0);
    EXPECT_STREQ(offsets_keep("RS-44", "SSB", -150, 250), "");
    EXPECT_STREQ(offsets_keep("SO-50", "FM", 0, -1200), "");
    const std::string file = folder + "/offsets.dat";
    EXPECT_EQ(content(file), "# birdwatch's radio offsets, Hz: satellite transponder downlink uplink\n"
                             "RS-44 SSB -150 250\nSO-50 FM 0 -1200\n");
    struct stat before, after;
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    EXPECT_STREQ(offsets_keep("RS-44", "SSB", -150, 250), "");   // no change: not written
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);

    // The next run, with a line of no use in the file.
    offsets_reset();
    dir.write("state/birdwatch/offsets.dat", content(file) + "RS-44 SSB nonsense\nRS-44 SSB 1 2\n");
    offsets_open(folder.c_str());
    offsets_of("RS-44", "SSB", &down, &up);
    EXPECT_EQ(down, -150);   // the first line of a transponder counts
    EXPECT_EQ(up, 250);
    offsets_of("SO-50", "FM", &down, &up);
    EXPECT_EQ(up, -1200);
    offsets_of("SO-50", "SSB", &down, &up);
    EXPECT_EQ(up, 0);
    EXPECT_STREQ(offsets_keep("SO-50", "FM", 50, -1200), "");
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino);   // a new file took the name
    EXPECT_EQ(content(file), "# birdwatch's radio offsets, Hz: satellite transponder downlink uplink\n"
                             "RS-44 SSB -150 250\nSO-50 FM 50 -1200\n");
}

TEST(Offsets, AFolderThatCannotBeWrittenIsSaid)
{
    temp_dir dir;
    dir.write("plain-file", "");   // a file where the folder would go
    const std::string folder = dir.path + "/plain-file/birdwatch";
    offsets_open(folder.c_str());
    std::string why = offsets_keep("RS-44", "SSB", 10, 20);
    EXPECT_EQ(why.rfind("cannot make " + folder + ": ", 0), 0u) << why;
    double down, up;
    offsets_of("RS-44", "SSB", &down, &up);   // still used in this run
    EXPECT_EQ(down, 10);
    EXPECT_EQ(up, 20);
}
