// The serial head pointers on scripted pseudo-terminals: a trackball's packets move the pointer through
// the port's reader thread; the tracker is started with its field of view and 'A'.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "access/headptr.h"
#include "base/Settings.h"
#include "platform/msgpump.h"
#include "platform/window_msg.h"
#include "tests/pointer/pointer_packets.h"
#include "tests/support/device_script.h"
#include "tests/support/serial_peer.h"

namespace {

template <typename Predicate>
bool WaitUntil(Predicate done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(HeadPointerPorts, ATrackballOnItsPortMovesThePointer) {
    testsupport::CDeviceScript device;
    testsupport::CSerialPeer peer("COM1");
    status.Locations.SetClamped(1);
    StartHeadPointer();
    ClearPointerSamples();
    plat::SendWindowMessage(plat::WM_MOUSEMOVE, 0, plat::MakeMouseLParam(399, 299));
    status.HorizAdjust.SetClamped(5);
    status.VertAdjust.SetClamped(0);
    CTrackball trackball;
    ASSERT_EQ(trackball.Open("COM1", 1200, 1), 1);
    const std::vector<uint8_t> stream = pointertest::TrackballPacketBytes(-10, 20, false);
    peer.Send(std::string(stream.begin(), stream.end()));
    int x = 0, y = 0;
    EXPECT_TRUE(WaitUntil([&] {
        GetPointerPosition(&x, &y);
        return x == 386 && y == 320;
    })) << x
        << "," << y;
    trackball.ClosePort(0);
    StopHeadPointer();
    status.SetDefaults();
}

// The tracker's commands are letters: the field of view 'L', 'D' or 'H', then 'A' to start; a later change of
// the field of view is sent to the running tracker.
TEST(HeadPointerPorts, TheTrackerIsGivenItsFieldOfViewLetterAndStarted) {
    testsupport::CSerialPeer peer("COM3");
    status.FieldOfView.SetClamped(2);
    CTracker tracker;
    ASSERT_EQ(tracker.Open("COM3", 9600, 1), 1);
    ASSERT_TRUE(peer.WaitForBytes(2));
    EXPECT_EQ(peer.ReceivedBytes(), "HA");
    tracker.ClosePort(1);
    status.SetDefaults();
}

TEST(HeadPointerPorts, AFieldOfViewChangeReachesTheRunningTracker) {
    testsupport::CSerialPeer peer(TRACKER_PORT_NAME);
    status.FieldOfView.SetClamped(1);
    SendFieldOfView();  // no tracker yet: nothing to send to
    ASSERT_EQ(StartTracker(), 1);
    EXPECT_TRUE(bTrackerRunning());
    ASSERT_TRUE(peer.WaitForBytes(2));
    status.FieldOfView.SetClamped(0);
    SendFieldOfView();
    ASSERT_TRUE(peer.WaitForBytes(3));
    EXPECT_EQ(peer.ReceivedBytes(), "DAL");
    StopTracker();
    EXPECT_FALSE(bTrackerRunning());
    status.SetDefaults();
}

}  // namespace
