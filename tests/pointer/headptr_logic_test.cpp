// The pure decisions of the head-pointer path: packet decoding of recorded streams, smoothing, tracker
// conversion and offsets, the serial-keys conversion and the dwell counters, as tables of samples and ticks.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "access/headptr.h"
#include "tests/pointer/pointer_packets.h"
#include "tests/support/fuzz_campaign.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using pointertest::Joined;
using pointertest::TrackballPacketBytes;
using pointertest::TrackerPacketBytes;

// The packets a decoder makes of a byte stream.
template <typename Decoder, typename Packet>
std::vector<Packet> Decode(const std::vector<uint8_t>& bytes) {
    Decoder decoder;
    std::vector<Packet> packets;
    Packet packet{};
    for (uint8_t byte : bytes)
        if (decoder.Feed(byte, &packet)) packets.push_back(packet);
    return packets;
}

const auto DecodeTrackball = Decode<CTrackballDecoder, TrackballPacket>;
const auto DecodeTracker = Decode<CTrackerDecoder, TrackerPacket>;

TEST(TrackballDecoder, DecodesSignedMovesAndTheButtonOfARecordedStream) {
    const auto stream = Joined({TrackballPacketBytes(5, -3, false), TrackballPacketBytes(-128, 127, true),
                                TrackballPacketBytes(0, 0, false)});
    const auto packets = DecodeTrackball(stream);
    ASSERT_EQ(packets.size(), 3u);
    EXPECT_EQ(packets[0].dx, 5);
    EXPECT_EQ(packets[0].dy, -3);
    EXPECT_EQ(packets[0].bButton, 0);
    EXPECT_EQ(packets[1].dx, -128);
    EXPECT_EQ(packets[1].dy, 127);
    EXPECT_EQ(packets[1].bButton, 1);
    EXPECT_EQ(packets[2].dx, 0);
}

TEST(TrackballDecoder, AStartByteInsideAPacketDropsTheBytesBeforeIt) {
    auto cut = TrackballPacketBytes(9, 9, false);
    cut.pop_back();
    // Two stray bytes without a start, a cut packet, then a whole one.
    const auto stream = Joined({{0x01, 0x3F}, cut, TrackballPacketBytes(-2, 4, false)});
    const auto packets = DecodeTrackball(stream);
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].dx, -2);
    EXPECT_EQ(packets[0].dy, 4);
}

TEST(TrackerDecoder, DecodesTheAnglesAndRestartsOnEveryStartByte) {
    auto cut = TrackerPacketBytes(0x12345, 0x0FFF);
    cut.resize(3);
    // A cut packet, a whole one, trailing bytes without a start, then the extremes.
    const auto stream = Joined({cut,
                                TrackerPacketBytes(0x5800, 0x4D00),
                                {0x11, 0x22},
                                TrackerPacketBytes(0x1FFFF, 0xFFFF),
                                TrackerPacketBytes(0, 0)});
    const auto packets = DecodeTracker(stream);
    ASSERT_EQ(packets.size(), 3u);
    EXPECT_EQ(packets[0].x, 0x5800);
    EXPECT_EQ(packets[0].y, 0x4D00);
    EXPECT_EQ(packets[1].x, 0x1FFFF);
    EXPECT_EQ(packets[1].y, 0xFFFF);
    EXPECT_EQ(packets[2].x, 0);
    EXPECT_EQ(packets[2].y, 0);
}

TEST(PacketDecoders, RandomStreamsGiveOnlyWellFormedPackets) {
    std::mt19937 random(fuzz::Seed(26));
    const int rounds = fuzz::Rounds(2000);
    for (int round = 0; round < rounds; ++round) {
        std::vector<uint8_t> bytes(random() % 64);
        for (uint8_t& byte : bytes)
            byte = uint8_t(random());
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
}

TEST(TrackerConversion, MapsTheRestingHeadToTheCentreAndScalesByTheAdjustSetting) {
    struct Case {
        int raw_x, raw_y, horiz, vert, x, y;
    };
    const Case cases[] = {
        {0x5800, 0x4D00, 5, 5, 400, 300},
        {0x5800 - 128, 0x4D00 + 150, 4, 4, 410, 310},  // 128 / 12.8, 150 / 14.93
        {0x5800 + 200, 0x4D00 - 200, 10, 10, 300, 200},
        {0x5800 - 657, 0x4D00, 0, 0, 409, 300},  // 657 / 65.7 truncates to 9
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TrackerScreenX(c.raw_x, c.horiz), c.x) << c.raw_x;
        EXPECT_EQ(TrackerScreenY(c.raw_y, c.vert), c.y) << c.raw_y;
    }
}

// During the tracker test the adjust settings do not count: fixed divisors 56 and 65.
TEST(TrackerConversion, TheTrackerTestUsesFixedDivisors) {
    EXPECT_EQ(TrackerTestScreenX(0x5800 - 56 * 100), 500);
    EXPECT_EQ(TrackerTestScreenY(0x4D00 + 65 * 50), 350);
    EXPECT_EQ(TrackerTestScreenX(0x5800 + 111), 399);  // 111 / 56 truncates to 1
    EXPECT_EQ(TrackerTestScreenY(0x4D00 - 130), 298);
}

TEST(TrackerCommands, TheFieldOfViewIsSentAsItsLetter) {
    EXPECT_EQ(FieldOfViewByte(0), 'L');
    EXPECT_EQ(FieldOfViewByte(1), 'D');
    EXPECT_EQ(FieldOfViewByte(2), 'H');
}

TEST(TrackerOffsets, TurningTheHeadFarLeftPushesTheOffsetSoTurningBackMovesAtOnce) {
    CTrackerOffsets offsets;
    struct Step {
        int x, y, want_x, want_y, x_offset, y_offset;
    };
    const Step steps[] = {
        {400, 300, 400, 300, 0, 0},
        {-200, 300, -150, 300, 50, 0},    // beyond the left edge: the offset takes the excess
        {-100, 300, -50, 300, 50, 0},     // turning back moves the pointer right away
        {1000, 300, 950, 300, -50, 0},    // 1050 beyond the right edge: pushed back
        {400, -130, 350, -100, -50, 30},  // above the top
        {400, 780, 350, 700, -50, -80},   // 810 is beyond 750: set to 700 and the offset moved by the rest
    };
    for (const Step& step : steps) {
        int x = step.x, y = step.y;
        offsets.Apply(&x, &y);
        EXPECT_EQ(x, step.want_x) << step.x << "," << step.y;
        EXPECT_EQ(y, step.want_y) << step.x << "," << step.y;
        EXPECT_EQ(offsets.XOffset(), step.x_offset);
        EXPECT_EQ(offsets.YOffset(), step.y_offset);
    }
    offsets.Centre(380, 310);
    int x = 380, y = 310;
    offsets.Apply(&x, &y);
    EXPECT_EQ(x, 400);
    EXPECT_EQ(y, 300);
}

TEST(SerialKeysConversion, CentresTheMidValueAndScalesTheDistanceByTheAdjustSetting) {
    EXPECT_EQ(SerialKeysScreenX(512 * 32, 5), 409);
    EXPECT_EQ(SerialKeysScreenY(512 * 32, 5), 307);
    EXPECT_EQ(SerialKeysScreenX(522 * 32, 5), (4096 - 8 * 50) / 10);
    EXPECT_EQ(SerialKeysScreenX(522 * 32, 0), (4096 - 8 * 10) / 10);  // 0 leaves the distance unscaled
    EXPECT_EQ(SerialKeysScreenY(500 * 32, 2), (3072 + 6 * 24) / 10);
}

TEST(PointerSmoother, RelativeMovesAreScaledByTheGainAndKeptInBounds) {
    CPointerSmoother smoother;
    PointerAdjust adjust;
    adjust.horiz = 10;  // gain 5.0
    adjust.vert = 3;    // gain 1.1
    struct Step {
        int dx, dy, x, y;
    };
    const Step steps[] = {{10, 10, 450, 311}, {-3, -3, 435, 308},   {127, 0, 950, 308},  {0, -127, 950, 169},
                          {0, -127, 950, 30}, {0, -127, 950, -100}, {-128, 0, 310, -100}};
    for (const Step& step : steps) {
        smoother.RelativeScaled(step.dx, step.dy, adjust);
        EXPECT_EQ(smoother.X(), step.x) << step.dx << "," << step.dy;
        EXPECT_EQ(smoother.Y(), step.y) << step.dx << "," << step.dy;
    }
}

TEST(PointerSmoother, AbsoluteSamplesAreAveragedAndHeldInAHysteresisWindow) {
    CPointerSmoother smoother;
    PointerAdjust adjust;
    adjust.horiz = 5;  // averaging bound 20, window width 2 x 5 = 10 on both axes
    adjust.vert = 5;
    adjust.averaging = 2;
    struct Step {
        int x, y, want_x, want_y;
    };
    const Step steps[] = {
        {400, 300, 400, 300},  // the first sample places the window around itself
        {404, 303, 400, 300},  // jitter inside the window leaves the pointer still
        {396, 297, 400, 300},
        {440, 300, 435, 300},  // too far to average (bound 20): the window moves up to end there
        {446, 300, 432, 300},  // (440 + 396 + 446) / 3 = 427 is close enough: averaged, the window moves down
        {500, 300, 495, 300},
    };
    for (const Step& step : steps) {
        smoother.Absolute(step.x, step.y, adjust);
        EXPECT_EQ(smoother.X(), step.want_x) << step.x;
        EXPECT_EQ(smoother.Y(), step.want_y) << step.y;
    }
}

// Runs ticks over a script of keys under the pointer; returns the tick (1-based) of each selection.
std::vector<int> SelectionTicks(CDwell& dwell, const std::vector<int>& keys, int threshold) {
    std::vector<int> selected;
    for (size_t i = 0; i < keys.size(); ++i) {
        const DwellTickResult result = dwell.Tick(keys[i], true, false, threshold, false);
        if (result.select_key >= 0) {
            EXPECT_EQ(result.select_key, keys[i]);
            dwell.Selected(result.select_key);
            selected.push_back(int(i) + 1);
        }
    }
    return selected;
}

TEST(Dwell, RestingOnAKeySelectsItOnceAndOnlyAgainAfterLeavingIt) {
    CDwell dwell;
    // 8, then 7 a tick: 8 + 7 x 13 = 99, so tick 15 passes 100 units.
    std::vector<int> keys(40, 0x11);
    EXPECT_EQ(SelectionTicks(dwell, keys, 100), (std::vector<int>{15}));
    keys.assign(2, 0x12);
    keys.resize(17, 0x11);
    EXPECT_EQ(SelectionTicks(dwell, keys, 100), (std::vector<int>{17}));
}

TEST(Dwell, MovingAwayBeforeTheDwellTimeSelectsNothingAndRunsTheProgressDown) {
    CDwell dwell;
    std::vector<int> keys(14, 0x11);  // one tick short: 99 units
    keys.resize(28, 0x12);            // 14 ticks on another key, one tick short there too
    EXPECT_TRUE(SelectionTicks(dwell, keys, 100).empty());
    EXPECT_EQ(dwell.Counter(0x11), 99 - 14);
    keys.assign(3, 0x11);  // back: 85 - 1 + 8 = 92, 99, 106
    EXPECT_EQ(SelectionTicks(dwell, keys, 100), (std::vector<int>{3}));
    EXPECT_EQ(dwell.Counter(0x12), 0);  // a selection clears every counter
}

TEST(Dwell, NothingIsSelectedInManualModeOffTheKeysOrWhileASelectionRuns) {
    struct Case {
        int key;
        bool bAuto, bBusy;
    };
    const Case cases[] = {{0x11, false, false}, {-1, true, false}, {246, true, false}, {0x11, true, true}};
    for (const Case& c : cases) {
        CDwell dwell;
        for (int tick = 0; tick < 50; ++tick)
            EXPECT_EQ(dwell.Tick(c.key, c.bAuto, c.bBusy, 100, false).select_key, -1) << c.key;
    }
}

TEST(Dwell, AnOwedReleaseIsPostedWhenThePointerLeavesTheSelectedKey) {
    CDwell dwell;
    dwell.Selected(0x11);
    EXPECT_EQ(dwell.Tick(0x11, true, false, 100, true).release_key, -1);
    EXPECT_EQ(dwell.Tick(0x12, true, false, 100, true).release_key, 0x11);
    EXPECT_EQ(dwell.LastKey(), -1);
}

TEST(Dwell, AnAbsoluteSourceThatFallsSilentStopsDwellingAndLosesItsFrameAtTick30) {
    CDwell dwell;
    dwell.SetAbsoluteAge(0);
    std::vector<int> stops, frame_removed;
    for (int tick = 1; tick <= 40; ++tick) {
        const DwellTickResult result = dwell.Tick(0x11, true, false, 1000, false);
        if (result.stop_repeat) stops.push_back(tick);
        if (result.remove_frame) frame_removed.push_back(tick);
    }
    EXPECT_EQ(stops.front(), 4);  // ticks 1..3 see ages 0..2
    EXPECT_EQ(frame_removed, (std::vector<int>{31}));
}

}  // namespace
