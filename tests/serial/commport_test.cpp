// The transfer link comm_port on a scripted peer: XON/XOFF never reach the receive queue, ReadSerialByte
// (ENQ, time-out, cancel key, a vanished peer), a burst larger than the queue, closing with CTS low, and the
// output markers that log or send the text after them, and the start-up's gate of the first text's output.
#include <gtest/gtest.h>

#include <termios.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>

#include "base/Settings.h"
#include "base/commport.h"
#include "base/fncodes.h"
#include "base/msgtext.h"
#include "base/timers.h"
#include "base/upcalls.h"
#include "links/serial.h"
#include "menus/vocreview.h"
#include "platform/serialport.h"
#include "runtime/keyqueue.h"
#include "screen/overlay.h"
#include "tests/runtime/output_fixture.h"
#include "tests/support/serial_peer.h"
#include "tests/support/testsupport.h"

namespace {

using testsupport::CSerialPeer;

constexpr int NO_TIMEOUT = 0;
constexpr int BYTE_WAIT = 1000;  // 10 s in 10 ms units, for bytes that are on their way

using testsupport::WaitUntil;

class CommPortTest : public testing::Test {
protected:
    void SetUp() override {
        // The waits' idle steps drive the timers at their real pace (no timer thread runs in tests).
        SetIdleStep([](int) {
            static auto last_tick = std::chrono::steady_clock::now();
            if (std::chrono::steady_clock::now() - last_tick >= std::chrono::milliseconds(TIMER_TICK_MS)) {
                last_tick = std::chrono::steady_clock::now();
                TimerTick();
            } else {
                std::this_thread::yield();
            }
            return 0;
        });
        ResetSerialInput();
        ASSERT_TRUE(comm_port.Open("COM1", 115200, 1));
    }
    void TearDown() override {
        comm_port.ClosePort(1);
        SetIdleStep(nullptr);
        FlushKeyQueue();
    }

    CSerialPeer peer{"COM1"};
};

// A user area's output method starts over on the serial output, whose line takes the area's rate again.
TEST_F(CommPortTest, ResettingTheOutputMethodRunsTheLineAtTheAreasRate) {
    status.OutMethod.SetClamped(OUT_METHOD_IRDA);
    for (const auto& [setting, speed] :
         {std::pair{5, speed_t(B9600)}, std::pair{0, speed_t(B110)}, std::pair{8, speed_t(B57600)}}) {
        status.BaudRate.SetClamped(setting);
        ResetOutMethod();
        EXPECT_EQ(status.OutMethod, OUT_METHOD_USB) << "the setting's least value";
        EXPECT_EQ(peer.LineSpeed(), speed) << setting;
    }
    status.SetDefaults();
}

TEST_F(CommPortTest, XonXoffPauseThePeerAndNeverReachTheQueue) {
    peer.Send("a\x13");
    EXPECT_EQ(ReadSerialByte(BYTE_WAIT), 'a');
    peer.Send("b");
    EXPECT_EQ(ReadSerialByte(BYTE_WAIT), 'b');
    EXPECT_EQ(bPeerPaused(), 1);
    peer.Send(
        "\x11"
        "c");
    EXPECT_EQ(ReadSerialByte(BYTE_WAIT), 'c');
    EXPECT_EQ(bPeerPaused(), 0);
    EXPECT_TRUE(bReceiveQueueEmpty());
}

TEST_F(CommPortTest, EnqIsDroppedAndAQuietPeerTimesOut) {
    peer.Send("\x05\x05z");
    EXPECT_EQ(ReadSerialByte(BYTE_WAIT), 'z');
    EXPECT_EQ(ReadSerialByte(20), -1) << "200 ms with nothing received";
}

TEST_F(CommPortTest, TheCancelKeyEndsAWaitWithoutTimeOut) {
    PushKeyEvent(SERIAL_CANCEL_CODE, 1);
    EXPECT_EQ(ReadSerialByte(NO_TIMEOUT), SERIAL_CANCEL_CODE);
}

TEST_F(CommPortTest, APeerThatDisappearsEndsTheWaitAndTheLinkIsDown) {
    peer.Hangup();
    EXPECT_EQ(ReadSerialByte(NO_TIMEOUT), -1);
    EXPECT_EQ(comm_port.bIsLinkDown(), 1);
    EXPECT_EQ(comm_port.WriteString("lost"), -1);
    comm_port.ClosePort(0);
    EXPECT_EQ(comm_port.bIsOpen(), 0);
}

// A burst larger than the queue waits in the port while the queue is full, so none of it is lost.
TEST_F(CommPortTest, ABurstLargerThanTheQueueArrivesWhole) {
    std::string flood;
    for (int i = 0; i < 3 * RECEIVE_QUEUE_SIZE; ++i)
        flood += char('A' + i % 26);
    peer.Send(flood);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // let the queue fill before reading
    std::string read;
    for (int byte = 0; read.size() < flood.size() && (byte = ReadSerialByte(BYTE_WAIT)) >= 0;)
        read += char(byte);
    EXPECT_EQ(read, flood);
    EXPECT_EQ(ReadSerialByte(20), -1);
}

TEST_F(CommPortTest, ClosingWithCtsLowIsBounded) {
    peer.SetModemLines(plat::MS_DSR_ON);
    ASSERT_EQ(comm_port.WriteString("held"), 4);
    comm_port.ClosePort(0);
    EXPECT_EQ(comm_port.bIsOpen(), 0);
    EXPECT_EQ(comm_port.bIsIdle(), 1);
}

// The bytes the line is free to send are not thrown away by the close, even when the peer has not taken
// them yet.
TEST_F(CommPortTest, ClosingWaitsUntilTheLastByteHasLeft) {
    peer.HoldReading(true);
    ASSERT_EQ(comm_port.WriteString("SEND"), 4);
    comm_port.ClosePort(0);
    peer.HoldReading(false);
    ASSERT_TRUE(peer.WaitForBytes(4));
    EXPECT_EQ(peer.ReceivedBytes(), "SEND");
}

std::string Marker(int code) {
    return std::string{char(FUNC_MARK), char(code)};
}

TEST(OutputMarkers, LogTextUntilCodeLogsThePlainTextAndStepsOverItsClosingMarker) {
    review_path = "VocabReview\\1\\Log.txt";
    status.Output.SetClamped(1);
    std::string text = "to the log" + Marker(FN_OUTPUT_MARKER) + "spoken";
    char* rest = LogTextUntilCode(text.data());
    EXPECT_STREQ(rest, "spoken");
    std::string long_text(600, 'x');
    long_text += Marker(FN_SPEECH_ON);
    rest = LogTextUntilCode(long_text.data());
    EXPECT_EQ(rest, long_text.data() + 600) << "another function is not stepped over";
    EXPECT_EQ(testsupport::ReadDataFile(review_path), "to the log" + std::string(600, 'x'));
    status.Output.SetClamped(0);
    std::string off = "not logged";
    LogTextUntilCode(off.data());
    EXPECT_EQ(testsupport::ReadDataFile(review_path).size(), 610u);
    EXPECT_EQ(LogTextUntilCode(nullptr), nullptr);
    review_path.clear();
}

TEST(OutputMarkers, SerialOutputTextEndsAtItsOwnClosingMarker) {
    struct Case {
        std::string text;
        int phase;
        std::string rest;
    } const cases[] = {
        {"keys" + Marker(FN_IBM_MARKER) + "spoken", 1, "spoken"},
        {"keys" + Marker(FN_MAC_MARKER) + "spoken", 0, "spoken"},
        {"keys" + Marker(FN_OUTPUT_MARKER) + "spoken", 1, "spoken"},
        {"keys" + Marker(FN_SPEECH_ON) + "spoken", 1, Marker(FN_SPEECH_ON) + "spoken"},
        {"keys to the end", 0, ""},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(SendTextToSerialOutput(text.data(), c.phase), c.rest) << c.text;
    }
}

using SerialOutputStart = COutputTest;

// The start-up takes the setting as it stands: the first key's text is logged like every later one.
TEST_F(SerialOutputStart, TheFirstTextAfterTheStartGoesToTheReviewLogWhenOutputIsOn) {
    status.Output.SetClamped(1);
    review_path = "VocabReview\\1\\Log.txt";
    ResetSerialInput();
    Play("first");
    Play("second");
    EXPECT_EQ(testsupport::ReadDataFile(review_path), "firstsecond");
}

}  // namespace
