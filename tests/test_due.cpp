// The satellites in order of a moment each (console/table/due): the first
// due found, ties to the lower index, moments moved and satellites taken
// out, as a table of steps checked after each against the order they
// leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/table/due.h"

namespace {

// The satellites in the order the list gives them up, taken out one by one
// from a copy.
std::string order_of(due_list d)
{
    std::string order;
    for (int i; (i = due_first(d)) >= 0;) {
        order += std::to_string(i) + "@" + std::to_string((long)due_first_at(d)) + " ";
        due_drop(d, i);
    }
    return order;
}

TEST(Due, TheFirstDueComesFirstTiesToTheLowerIndex)
{
    enum { set, drop, clear };
    const struct {
        int what, i;
        time_t t;
        const char *order;   // after the step
    } steps[] = {
        {set, 3, 50, "3@50 "},
        {set, 1, 70, "3@50 1@70 "},
        {set, 4, 50, "3@50 4@50 1@70 "},
        {set, 0, 50, "0@50 3@50 4@50 1@70 "},
        {set, 2, 10, "2@10 0@50 3@50 4@50 1@70 "},
        {set, 2, 90, "0@50 3@50 4@50 1@70 2@90 "},   // moved later
        {set, 1, 20, "1@20 0@50 3@50 4@50 2@90 "},   // moved earlier
        {drop, 0, 0, "1@20 3@50 4@50 2@90 "},
        {drop, 0, 0, "1@20 3@50 4@50 2@90 "},        // not in: nothing
        {drop, 2, 0, "1@20 3@50 4@50 "},             // the last place
        {clear, 0, 0, ""},
        {set, 4, 5, "4@5 "},
    };
    due_list d;
    due_size(d, 5);
    EXPECT_EQ(due_first(d), -1);
    for (const auto &s : steps) {
        if (s.what == set)
            due_set(d, s.i, s.t);
        else if (s.what == drop)
            due_drop(d, s.i);
        else
            due_clear(d);
        EXPECT_EQ(order_of(d), s.order) << "after the step to " << s.order;
    }
    EXPECT_TRUE(due_holds(d, 4));
    EXPECT_FALSE(due_holds(d, 0));
}

TEST(Due, ManyInAnyOrderComeOutInOrderOfTheirMoments)
{
    // Moments that repeat and satellites set twice, as the follow logic's
    // rises and sets of a long list: the order is the sorted one.
    constexpr int room = 1000;
    due_list d;
    due_size(d, room);
    std::vector<std::pair<time_t, int>> want;
    for (int k = 0; k < room; k++)
        due_set(d, (k * 617) % room, (k * 7919) % 97);
    for (int k = 0; k < room; k += 3)
        due_set(d, k, 50 + k % 13);
    for (int k = 0; k < room; k += 5)
        due_drop(d, k);
    for (int i = 0; i < room; i++)
        if (due_holds(d, i))
            want.push_back({d.at[i], i});
    std::sort(want.begin(), want.end());
    for (const auto &w : want) {
        ASSERT_EQ(due_first(d), w.second);
        ASSERT_EQ(due_first_at(d), w.first);
        due_drop(d, w.second);
    }
    EXPECT_EQ(due_first(d), -1);
}

}  // namespace
