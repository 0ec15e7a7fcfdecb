// Fuzz entry point for the trackball and tracker packet decoders: any bytes give only well-formed packets.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "access/headptr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CTrackballDecoder trackball;
    CTrackerDecoder tracker;
    for (size_t i = 0; i < size; ++i) {
        TrackballPacket move{};
        if (trackball.Feed(data[i], &move)) {
            if (move.dx < -128 || move.dx > 127 || move.dy < -128 || move.dy > 127) __builtin_trap();
            if (move.bButton != 0 && move.bButton != 1) __builtin_trap();
        }
        TrackerPacket angles{};
        if (tracker.Feed(data[i], &angles)) {
            if (angles.x < 0 || angles.x > 0x1FFFF || angles.y < 0 || angles.y > 0xFFFF) __builtin_trap();
            // Every adjust setting maps the angles into reach of the offsets (|position| <= 0x1FFFF / 2 +
            // 400).
            for (int adjust = 0; adjust <= 10; ++adjust) {
                if (std::abs(TrackerScreenX(angles.x, adjust)) > 66000) __builtin_trap();
                if (std::abs(TrackerScreenY(angles.y, adjust)) > 66000) __builtin_trap();
            }
        }
    }
    return 0;
}
