// The screen's dirty rectangle.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/gdi_dirty.h"

namespace {

using namespace plat;

// Checks that a dirty region merges added rectangles into one bounding box, that Take hands the
// box out and empties the region, and that the notifier runs only on the change from clean to
// dirty, even with four threads adding.
TEST(GdiDirty, CollectsTheBoundingBoxUntilTaken) {
    CDirtyRegion region;
    RECT bounds;
    EXPECT_FALSE(region.Take(&bounds));
    region.Add({10, 10, 20, 20});
    region.Add({0, 15, 5, 40});
    region.Add({50, 50, 50, 60});  // empty: ignored
    ASSERT_TRUE(region.Take(&bounds));
    EXPECT_EQ(bounds.left, 0);
    EXPECT_EQ(bounds.top, 10);
    EXPECT_EQ(bounds.right, 20);
    EXPECT_EQ(bounds.bottom, 40);
    EXPECT_FALSE(region.Take(&bounds));
}

TEST(GdiDirty, NotifiesOnlyWhenTurningDirtyFromAnyThread) {
    CDirtyRegion region;
    std::atomic<int> notified{0};
    region.SetNotifier([&] { ++notified; });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&region, t] {
            for (int i = 0; i < 100; ++i)
                region.Add({t * 10, i, t * 10 + 5, i + 1});
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // The 400 additions happen without a Take between them, so they make one change to dirty.
    EXPECT_EQ(notified, 1);
    RECT bounds;
    ASSERT_TRUE(region.Take(&bounds));
    // Thread 3 reaches furthest right, 3 x 10 + 5 = 35.
    EXPECT_EQ(bounds.right, 35);
    EXPECT_EQ(bounds.bottom, 100);
    region.Add({0, 0, 1, 1});
    EXPECT_EQ(notified, 2);
}

}  // namespace
