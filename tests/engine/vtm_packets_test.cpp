/*
 * Checks for each listed type that the allocated packet has the expected number of 16-bit words,
 * with the type in word 0 and zeros after it.
 */
#include "speech/engine/vtm_packets.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "speech/engine/tts_state.h"

namespace {

// A sender fills only the words it knows; every other word of the packet must be zero.
TEST(VtmPackets, PacketsHaveTheirTypeSizeAndZeroWords) {
    struct Case {
        uint16_t type;
        size_t words;
    };
    const Case cases[] = {{VTM_PACKET_FRAME, 26},
                          {VTM_PACKET_SPEAKER, 25},
                          {VTM_PACKET_INDEX, 3},
                          {VTM_PACKET_SYNC, 1},
                          {VTM_PACKET_TONE, 0},
                          {VTM_PACKET_CLAUSE_END, 0},
                          {99, 0}};
    for (const Case& c : cases) {
        std::vector<uint16_t> packet = vtm_alloc_packet(c.type);
        ASSERT_EQ(packet.size(), c.words) << c.type;
        // TONE, CLAUSE_END and 99 yield an empty packet, which has no word 0 to read.
        if (packet.empty()) continue;
        EXPECT_EQ(packet[0], c.type);
        // For the one-word SYNC packet this range is empty, and all_of is true.
        EXPECT_TRUE(std::all_of(packet.begin() + 1, packet.end(), [](uint16_t w) { return w == 0; }))
            << c.type;
    }
}

}  // namespace
