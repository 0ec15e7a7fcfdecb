// The serial-keys unit: the framing of its byte stream, key posting by the Activate Key When setting,
// switches, the battery level and its warnings, and the unit on a scripted pseudo-terminal (garbage, a
// vanished unit).
#include "access/iocom.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "access/scan.h"
#include "access/switches.h"
#include "app/main.h"
#include "base/Settings.h"
#include "base/timers.h"
#include "platform/msgpump.h"
#include "runtime/globals.h"
#include "runtime/keyqueue.h"
#include "screen/display.h"
#include "tests/support/device_script.h"
#include "tests/support/serial_peer.h"
#include "tests/support/testsupport.h"

namespace {

using testsupport::CSerialPeer;

// Runs a byte stream through a fresh parser and collects each completed message. The length from
// SerialKeysMessageLength counts the type byte, so a key message such as {64, 5} has length 2. The
// message is copied out before the next Feed, since the parser goes on to use its buffer.
std::vector<std::vector<int>> MessagesOf(const std::vector<int>& bytes) {
    CSerialKeysParser parser;
    std::vector<std::vector<int>> messages;
    for (const int byte : bytes)
        if (parser.Feed(uint8_t(byte))) {
            const int length = SerialKeysMessageLength(parser.MessageType());
            messages.emplace_back(parser.Message(), parser.Message() + length);
        }
    return messages;
}

// Each case starts with an idle parser, which drops bytes until a 0xFF. After a complete message
// it is idle again: in 0xFF 64 5 32 5 the first message ends at the first 5, so 32 5 is ignored
// for want of a new 0xFF. A 0xFF in mid-message discards what was collected, which is how the
// stream recovers after lost bytes.
TEST(SerialKeysParser, FramesAreCutAtTheSyncByteAndBytesBetweenMessagesAreIgnored) {
    using M = std::vector<std::vector<int>>;
    struct Case {
        const char* what;
        std::vector<int> bytes;
        M messages;
    } const cases[] = {
        {"key down", {0xFF, 64, 5}, {{64, 5}}},
        {"noise before the first sync", {1, 64, 5, 0xFF, 32, 5}, {{32, 5}}},
        {"0xFF inside a message starts anew", {0xFF, 131, 1, 2, 0xFF, 32, 7}, {{32, 7}}},
        {"two messages without a sync between", {0xFF, 64, 5, 32, 5}, {{64, 5}}},
        {"an unknown type never completes", {0xFF, 99, 1, 2, 3, 4, 5, 6}, {}},
        {"pointer sample", {0xFF, 135, 1, 2, 3, 4, 9}, {{135, 1, 2, 3, 4, 9}}},
        {"status report",
         {0xFF, 132, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
         {{132, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}}},
        {"a truncated battery report", {0xFF, 131, 0x30, 0xD4}, {}},
        {"switch closed then opened", {0xFF, 133, 0x10, 0xFF, 134, 0x10}, {{133, 0x10}, {134, 0x10}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MessagesOf(c.bytes), c.messages) << c.what;
}

// Drives a CSerialKeys unit against process-wide state: the settings, the timers, the key queue
// and the battery status. Both SetUp and TearDown reset that state, so a test depends neither on
// the one before it nor leaves anything for the next.
class SerialKeysTest : public testing::Test {
protected:
    void SetUp() override {
        plat::ResetMessagePump();
        ResetTimers();
        ResetDeviceLoopState();
        status.SetDefaults();
        // Key messages post nothing while this is 1, so it must be 0 before a test expects keys.
        starting_up = 0;
        power_status.Reset();
    }
    void TearDown() override {
        ResetDeviceLoopState();
        ResetTimers();
        status.SetDefaults();
        power_status.Reset();
        // Key 208 raises this line on its press and drops it on its release; clearing it here
        // keeps a test that ends with the key held from affecting others.
        toolbox_line_down = 0;
    }
    // Empties the key queue in order until PopKeyEvent gives a negative value. As nothing stays
    // behind, each expectation sees just the keys posted since the previous call.
    static std::vector<int> PopAll() {
        std::vector<int> keys;
        for (int key = PopKeyEvent(1); key >= 0; key = PopKeyEvent(1))
            keys.push_back(key);
        return keys;
    }
    // Hands a key message straight to the unit, bypassing the port and the parser. The data is the
    // part after the type byte, here the single key number.
    void Key(int type, int key) {
        const uint8_t data[1] = {uint8_t(key)};
        unit.HandleMessage(type, data);
    }

    CSerialKeys unit;
};

// The steps build on each other: the release setting made for key 6 is still on for key 208, which
// shows that the Toolbox key ignores it. With the setting on, a release posts both the press and
// the release, so readers of the queue still see a full pair.
TEST_F(SerialKeysTest, KeysArePostedByTheActivateKeyWhenSetting) {
    constexpr int R = KEY_RELEASE;
    Key(SK_KEY_DOWN, 5);
    Key(SK_KEY_UP, 5);
    EXPECT_EQ(PopAll(), (std::vector<int>{5, 5 | R})) << "pressed";
    status.UseKeyRelease.SetClamped(1);
    Key(SK_KEY_DOWN, 6);
    EXPECT_EQ(PopAll(), std::vector<int>{}) << "released: the press waits for the release";
    Key(SK_KEY_UP, 6);
    EXPECT_EQ(PopAll(), (std::vector<int>{6, 6 | R}));
    Key(SK_KEY_DOWN, 208);
    EXPECT_EQ(toolbox_line_down, 1) << "the Toolbox key is a line";
    EXPECT_EQ(PopAll(), std::vector<int>{208}) << "and acts on its press";
    Key(SK_KEY_UP, 208);
    EXPECT_EQ(toolbox_line_down, 0);
    EXPECT_EQ(PopAll(), std::vector<int>{208 | R});
    starting_up = 1;
    Key(SK_KEY_DOWN, 7);
    EXPECT_EQ(PopAll(), std::vector<int>{}) << "nothing while starting up";
}

// The levels fit a straight line from 10800 mV (0) to 12120 mV (100): 11460 gives 660 / 1320 = 50,
// and 10990 gives 190 / 1320 = 14. Dead is a separate, lower limit: 10800 is level 0 and low but
// not dead, while 9990 is dead.
TEST_F(SerialKeysTest, BatteryReportsGiveTheLevelAndTheLowAndDeadFlags) {
    struct Case {
        int millivolts;
        int selector;
        int level;
        int low;
        int dead;
    } const cases[] = {
        {12490, 2, 100, 0, 0}, {12490, 0, 100, 0, 0}, {12120, 0, 100, 0, 0}, {11460, 0, 50, 0, 0},
        {10990, 0, 14, 1, 0},  {10800, 0, 0, 1, 0},   {9990, 2, 0, 1, 1},    {0, 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        // The voltage is sent high byte first: 12490 is 0x30CA, so the bytes are 0x30 and 0xCA.
        // The casts keep the low eight bits of each part.
        const uint8_t data[5] = {uint8_t(c.millivolts >> 8), uint8_t(c.millivolts), 0, 7,
                                 uint8_t(c.selector)};
        EXPECT_TRUE(power_status.HandleMessage(SK_BATTERY, data));
        EXPECT_EQ(power_status.Level(), c.level) << c.millivolts;
        EXPECT_EQ(PowerStatus::bBatteryLow(), c.low) << c.millivolts;
        EXPECT_EQ(power_status.bDead(), c.dead) << c.millivolts;
    }
    EXPECT_EQ(power_status.LastRecordedLevel(), PowerStatus::NO_LEVEL) << "a level of 4 or less forgets";
    // A message of another type is refused, and its data may then be null.
    EXPECT_FALSE(power_status.HandleMessage(SK_KEY_DOWN, nullptr));
}

using testsupport::WaitUntil;

TEST_F(SerialKeysTest, AUnitOnThePortPostsKeysThroughGarbageAndItsLossLeavesThePortClosable) {
    CSerialPeer peer("COM1");
    ASSERT_TRUE(unit.Open("COM1", 9600, 1));
    // The length is given because the text holds zero bytes, at which a plain C string would end.
    // The first three bytes precede any sync, and the lone 0x40 is cut off by the next 0xFF, so
    // what remains is key 9 down and key 9 up.
    peer.Send(std::string("\x01\x40\x09\xFF\x40\xFF\x40\x09\x00\x00\xFF\x20\x09", 13));
    ASSERT_TRUE(WaitUntil([] { return GetQueuedKeyCount() == 2; }));
    EXPECT_EQ(PopAll(), (std::vector<int>{9, 9 | KEY_RELEASE}));
    peer.Hangup();
    // A lost link does not close the port by itself; the owner still has to call ClosePort.
    ASSERT_TRUE(WaitUntil([&] { return unit.bIsLinkDown() == 1; }));
    unit.ClosePort(0);
    EXPECT_EQ(unit.bIsOpen(), 0);
}

// A key-down frame from the unit presses the key as a touch does: the key is drawn pressed, its key-up frame
// draws it released, and its message appears.
TEST(SerialKeysDevice, AKeyFrameDrawsTheKeyPressedAndReleasedAndItsMessageAppears) {
    testsupport::CDeviceScript device;
    constexpr int LOCATION = 0x01;
    status.SpCom.SetClamped(0);  // page mode: the key plays its text
    testsupport::SetPageKeyText(LOCATION, "from the unit");
    CSerialPeer peer("COM1");
    CSerialKeys unit;
    ASSERT_TRUE(unit.Open("COM1", 9600, 1));
    peer.Send(std::string("\xFF\x40\x01", 3));
    ASSERT_TRUE(WaitUntil([] { return GetQueuedKeyCount() == 1; }));
    device.Tick();  // the pressed look is drawn one timer unit after the press
    EXPECT_EQ(key_image_pressed, 1);
    EXPECT_EQ(pressed_key_location, LOCATION);
    peer.Send(std::string("\xFF\x20\x01", 3));
    // The count reaches two because the tick drew the pressed look without taking the press from
    // the queue. The text is played later, when RunUntilIdle handles the keys.
    ASSERT_TRUE(WaitUntil([] { return GetQueuedKeyCount() == 2; }));
    device.Tick();
    EXPECT_EQ(key_image_pressed, 0);
    device.RunUntilIdle();
    EXPECT_EQ(device.GetPlayedText(), "from the unit");
    unit.ClosePort(1);
}

TEST(DeadBattery, ADeadBatteryEndsTheProgramAfterSavingTheUsersWork) {
    testsupport::CDeviceScript device;
    power_status.Reset();
    const std::string settings = testsupport::ReadDataFile("VOC\\SETTINGS.1");
    // The volume must differ from the stored one, or the file would read the same whether or not
    // it was saved.
    status.Volume.SetClamped(status.Volume - 1);
    // 0x26FC is 9980, just under the 9990 mV that already counts as dead.
    const uint8_t report[5] = {0x26, 0xFC, 0, 0, 0};  // 9.98 V
    power_status.HandleMessage(SK_BATTERY, report);
    RunIdleTasks(0);  // the idle cycle's power check
    device.RunUntilIdle();
    EXPECT_TRUE(device.bHasQuit());
    EXPECT_NE(testsupport::ReadDataFile("VOC\\SETTINGS.1"), settings) << "the changed volume was saved";
    power_status.Reset();
}

}  // namespace
