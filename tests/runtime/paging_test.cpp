/*
 * Checks that LastPageStart rounds down to a page boundary: 17 entries at 8 per page start at 16,
 * 16 at 8, and a negative count at 0.
 */
#include "base/paging.h"

#include <gtest/gtest.h>

namespace {

TEST(LastPageStart, FirstEntryOfTheLastPage) {
    struct SCase {
        int count;
        int per_page;
        int start;
    };
    constexpr SCase CASES[] = {
        {0, 8, 0}, {1, 8, 0}, {8, 8, 0}, {9, 8, 8}, {16, 8, 8}, {17, 8, 16}, {-1, 8, 0}, {5, 1, 4},
    };
    for (const SCase& c : CASES)
        EXPECT_EQ(c.start, LastPageStart(c.count, c.per_page)) << c.count << " entries, " << c.per_page;
}

}  // namespace
