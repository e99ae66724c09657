// Which satellite the station control follows without --follow: the passes
// as they come, as a table of cases.
#include <gtest/gtest.h>

#include "console/table/follow.h"

namespace {

constexpr int n = 4;

TEST(Follow, ThePassesAsTheyCome)
{
    const struct {
        const char *what;
        signed char up[n];
        time_t rose_at[n];
        signed char rise_known[n];
        time_t next_rise[n];
        int keep, want;
    } cases[] = {
        {"one up", {0, 1, 0, 0}, {0, 500, 0, 0}, {1, 0, 1, 1}, {900, 0, 800, 700}, -1, 1},
        {"of two up, the one that rose first", {1, 0, 1, 0}, {600, 0, 400, 0}, {0, 1, 0, 1}, {0, 900, 0, 700}, -1, 2},
        {"kept until it sets, though another rose first", {1, 0, 1, 0}, {600, 0, 400, 0}, {0, 1, 0, 1}, {0, 900, 0, 700}, 0, 0},
        {"it set: the other one up", {0, 0, 1, 0}, {0, 0, 400, 0}, {1, 1, 0, 1}, {5000, 900, 0, 700}, 0, 2},
        {"none up: the one that rises next", {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}, {900, 800, 1200, 850}, -1, 1},
        {"none up, the one followed rises later: the next one", {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}, {900, 800, 1200, 850}, 2, 1},
        {"a rise not within a day does not count", {0, 0, 0, 0}, {0, 0, 0, 0}, {2, 2, 1, 2}, {100, 100, 1200, 100}, -1, 2},
        {"a tie: the first listed", {0, 1, 0, 1}, {0, 300, 0, 300}, {1, 0, 1, 0}, {900, 0, 800, 0}, -1, 1},
        {"none up, no rise known: none", {0, 0, -1, 0}, {0, 0, 0, 0}, {2, 2, 0, 2}, {0, 0, 0, 0}, -1, -1},
    };
    for (const auto &c : cases) {
        const follow_view view = {n, c.up, c.rose_at, c.rise_known, c.next_rise};
        EXPECT_EQ(choose_followed(view, c.keep), c.want) << c.what;
    }
}

}   // namespace
