/*
 * Pins the mapping between volume steps 0 to 99 and 16-bit levels in both directions, then changes
 * to a word that packs two channels, the low half governed by the first flag.
 */
#include "speech/engine/vol_table.h"

#include <gtest/gtest.h>

TEST(VolTable, KnownEntriesAndRoundTrips) {
    EXPECT_EQ(vol_step_to_level(0), 0u);
    EXPECT_EQ(vol_step_to_level(1), 2220u);
    EXPECT_EQ(vol_step_to_level(50), 12063u);
    EXPECT_EQ(vol_step_to_level(98), 63310u);
    EXPECT_EQ(vol_step_to_level(99), 65535u);
    EXPECT_EQ(vol_step_to_level(150), 65535u);
    EXPECT_EQ(vol_level_to_step(65535), 99u);
    EXPECT_EQ(vol_level_to_step(0), 0u);
    EXPECT_EQ(vol_level_to_step(0x10000), 99u);
    for (uint32_t step = 0; step < 100; ++step)
        EXPECT_EQ(vol_level_to_step(vol_step_to_level(step)), step);
    EXPECT_EQ(vol_level_to_step(12100), 50u);  // nearest
}

TEST(VolTable, ChangesClampPerChannel) {
    uint32_t level97 = vol_step_to_level(97);
    uint32_t both = level97 | level97 << 16;
    // 97 + 5 passes the last step, so the low half stops at step 99, level 65535.
    uint32_t up = vol_apply_change(both, 5, 1, true, false);
    EXPECT_EQ(up & 0xFFFF, 65535u);
    EXPECT_EQ(up >> 16, level97);
    uint32_t down = vol_apply_change(both, 200, 2, true, true);
    EXPECT_EQ(down, 0u);
    EXPECT_EQ(vol_apply_change(both, 10, 0, false, true) >> 16, vol_step_to_level(10));
    // Mode 7 is neither set (0), up (1) nor down (2), so the word comes back unchanged.
    EXPECT_EQ(vol_apply_change(both, 10, 7, true, true), both);
}
