// Which satellite the station control follows: the passes as they come,
// and a --follow list in order of priority, as a table of cases.
#include <gtest/gtest.h>

#include "console/table/follow.h"

namespace {

constexpr int n = 4;
constexpr int none = -1;     // not in the list
constexpr int no_list = -2;  // the case has no list

TEST(Follow, ThePassesAsTheyComeAndAListInOrderOfPriority)
{
    const struct {
        const char *what;
        signed char up[n];
        time_t rose_at[n];
        signed char rise_known[n];
        time_t next_rise[n];
        signed char stays_up[n];   // 2: up, no set within a day
        int rank[n];               // no_list in the first: none
        int keep, want;
    } cases[] = {
        {"one up", {0, 1, 0, 0}, {0, 500, 0, 0}, {1, 0, 1, 1}, {900, 0, 800, 700}, {}, {no_list}, -1, 1},
        {"of two up, the one that rose first", {1, 0, 1, 0}, {600, 0, 400, 0}, {0, 1, 0, 1}, {0, 900, 0, 700}, {}, {no_list}, -1, 2},
        {"kept until it sets, though another rose first", {1, 0, 1, 0}, {600, 0, 400, 0}, {0, 1, 0, 1}, {0, 900, 0, 700}, {}, {no_list}, 0, 0},
        {"it set: the other one up", {0, 0, 1, 0}, {0, 0, 400, 0}, {1, 1, 0, 1}, {5000, 900, 0, 700}, {}, {no_list}, 0, 2},
        {"none up: the one that rises next", {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}, {900, 800, 1200, 850}, {}, {no_list}, -1, 1},
        {"none up, the one followed rises later: the next one", {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}, {900, 800, 1200, 850}, {}, {no_list}, 2, 1},
        {"a rise not within a day does not count", {0, 0, 0, 0}, {0, 0, 0, 0}, {2, 2, 1, 2}, {100, 100, 1200, 100}, {}, {no_list}, -1, 2},
        {"a tie: the first listed", {0, 1, 0, 1}, {0, 300, 0, 300}, {1, 0, 1, 0}, {900, 0, 800, 0}, {}, {no_list}, -1, 1},
        {"none up, no rise known: none", {0, 0, -1, 0}, {0, 0, 0, 0}, {2, 2, 0, 2}, {0, 0, 0, 0}, {}, {no_list}, -1, -1},
        // A geostationary satellite (0: up, never sets) holds nothing.
        {"geostationary up, the others down: the next to rise", {1, 0, 0, 0}, {10, 0, 0, 0}, {0, 1, 1, 2}, {0, 900, 800, 0}, {2, 0, 0, 0}, {no_list}, -1, 2},
        {"geostationary up, another up: the other", {1, 0, 1, 0}, {10, 0, 500, 0}, {0, 1, 0, 2}, {0, 900, 0, 0}, {2, 0, 1, 0}, {no_list}, -1, 2},
        {"geostationary kept by the last choice: dropped", {1, 0, 0, 0}, {10, 0, 0, 0}, {0, 1, 1, 2}, {0, 900, 800, 0}, {2, 0, 0, 0}, {no_list}, 0, 2},
        {"geostationary alone: none", {1, 0, 0, 0}, {10, 0, 0, 0}, {0, 2, 2, 2}, {0, 0, 0, 0}, {2, 0, 0, 0}, {no_list}, -1, -1},
        {"geostationary named: followed", {1, 0, 0, 0}, {10, 0, 0, 0}, {0, 1, 1, 2}, {0, 900, 800, 0}, {2, 0, 0, 0}, {0, 1, none, none}, -1, 0},
        // A list: of those up its first, kept until it sets; else the next
        // to rise, a tie to the earlier in the list; others never.
        {"two of the list up, the second rose first: the first", {1, 1, 0, 0}, {600, 400, 0, 0}, {0, 0, 1, 1}, {0, 0, 700, 800}, {}, {1, 0, none, none}, -1, 1},
        {"passes overlap: the one kept until it sets", {1, 1, 0, 0}, {400, 600, 0, 0}, {0, 0, 1, 1}, {0, 0, 700, 800}, {}, {1, 0, none, none}, 0, 0},
        {"the kept one set: the list's next up", {0, 1, 1, 0}, {0, 600, 300, 0}, {1, 0, 0, 1}, {5000, 0, 0, 800}, {}, {2, 1, 0, none}, 0, 2},
        {"not in the list: never, though up", {0, 0, 1, 0}, {0, 0, 300, 0}, {1, 1, 0, 1}, {900, 800, 0, 700}, {}, {0, 1, none, none}, -1, 1},
        {"none up: the next to rise, not the first of the list", {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}, {900, 800, 700, 600}, {}, {0, 1, none, none}, -1, 1},
        {"rises tie: the earlier in the list", {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}, {800, 800, 700, 800}, {}, {2, 0, none, 1}, -1, 1},
    };
    for (const auto &c : cases) {
        const follow_view view = {n, c.up, c.rose_at, c.rise_known, c.next_rise,
                                  c.rank[0] == no_list ? nullptr : c.rank, c.stays_up};
        EXPECT_EQ(choose_followed(view, c.keep), c.want) << c.what;
    }
}

}   // namespace
