// Recorded packet streams of the serial trackball and head tracker, written as the devices send them.
#pragma once

#include <cstdint>
#include <vector>

namespace pointertest {

// One three-byte serial mouse packet (dx, dy in -128..127).
inline std::vector<uint8_t> TrackballPacketBytes(int dx, int dy, bool button) {
    const int x = dx & 0xFF, y = dy & 0xFF;
    return {uint8_t(0x40 | (button ? 0x20 : 0) | ((y >> 6) << 2) | (x >> 6)), uint8_t(x & 0x3F),
            uint8_t(y & 0x3F)};
}

// One five-byte tracker packet (x 0..0x1FFFF, y 0..0xFFFF).
inline std::vector<uint8_t> TrackerPacketBytes(int x, int y) {
    return {uint8_t(0x80 | (((y >> 13) & 7) << 4) | ((x >> 13) & 0x0F)), uint8_t((x >> 6) & 0x7F),
            uint8_t(x & 0x3F), uint8_t((y >> 6) & 0x7F), uint8_t(y & 0x3F)};
}

inline std::vector<uint8_t> Joined(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> bytes;
    for (const auto& part : parts)
        bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

}  // namespace pointertest
