// The Bluetooth module against a scripted module on a pseudo-terminal: set-up and its SET commands,
// the configuration count, inquiry with names, pairing into "\BTDEVICES", a switch that connects and
// drives the scanner, a speaker's volume keys, closing a link, and a module that disappears.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "access/scan.h"
#include "base/GlobalSettings.h"
#include "base/timers.h"
#include "links/BTDevice.h"
#include "links/BTDeviceList.h"
#include "links/BTModule.h"
#include "platform/app.h"
#include "platform/log.h"
#include "speech/mp3player.h"
#include "tests/support/bt_module_peer.h"
#include "tests/support/device_menus.h"
#include "tests/support/device_script.h"
#include "tests/support/testsupport.h"

namespace {

using testsupport::CBTModulePeer;

// Both addresses are 17 characters long, the length the pairing test reads back from the device
// file. SetUp registers them with the scripted module under different classes, so an inquiry for
// one type leaves the other out.
constexpr const char* SWITCH_ADDRESS = "00:11:22:33:44:01";
constexpr const char* SPEAKER_ADDRESS = "00:11:22:33:44:02";

// Polls about once a millisecond and gives up after 20 seconds. The predicate runs on the test's
// own thread and may have side effects: callers use it to take switch events, pump platform events
// or advance the test clock.
template <typename Predicate>
bool WaitUntil(Predicate done) {
    // The deadline is real time from the steady clock, so a test that advances the device's clock
    // does not shorten its own wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// GoogleTest builds a new fixture, and so a new scripted module, for each test, while bt_module1,
// bt_switch1, bt_audio_output and the device table are globals that outlive it. SetUp and TearDown
// therefore clear the table on both sides of a test. TearDown runs before the module member is
// destroyed, so the port is closed while its peer still exists.
class BTModuleTest : public testing::Test {
protected:
    void SetUp() override {
        // The framing choice is made from the first byte received and would otherwise carry over
        // from the test before.
        ForgetBTFramingChoice();
        std::memset(bt_devices, 0, sizeof bt_devices);
        module.AddDevice(SWITCH_ADDRESS, "21fb5", "Big Switch");
        module.AddDevice(SPEAKER_ADDRESS, "240404", "Speaker");
    }
    void TearDown() override {
        // The pause is lifted before closing, because a failed assertion in the pause test leaves
        // it set and the module's threads hold their work while it is.
        io_paused = 0;
        bt_module1.Close(1);
        bt_module_ok = 0;
        std::memset(bt_devices, 0, sizeof bt_devices);
        bt_found = BTFoundList();
        DropBTFilter();
        // Switch events left in the queue would satisfy the next test's wait for a packet; a
        // negative result means the queue is empty.
        while (GetSwitchEvent() >= 0) {
        }
    }
    // Counts the received lines that begin with the prefix. A longer command matches too, so
    // "INQUIRY" also counts "INQUIRY 8", while a line shorter than the prefix never does.
    int SentCount(const std::string& prefix) {
        int count = 0;
        for (const std::string& line : module.Peer().ReceivedLines())
            count += line.compare(0, prefix.size(), prefix) == 0;
        return count;
    }

    CBTModulePeer module{"COM1"};
};

TEST_F(BTModuleTest, ACompleteModuleIsReadyAfterOneQuery) {
    module.SetPaired({"00:11:22:33:44:09"});
    ASSERT_EQ(bt_module1.Setup(), 1);
    EXPECT_EQ(bt_module1.ConfigCount(), BT_CONFIG_THRESHOLD);
    EXPECT_STREQ(bt_module1.OwnAddress(), "00:07:80:12:34:56");
    EXPECT_STREQ(bt_module1.Pin(), "7394");
    EXPECT_STREQ(bt_module1.ModuleName(), BT_PRODUCT_NAME);
    int in = 0, out = 0;
    bt_module1.GetGains(&in, &out);
    EXPECT_EQ(in, 9);
    EXPECT_EQ(out, 12);
    EXPECT_EQ(PairedModuleBits("00:11:22:33:44:09"), BT_MODULE1) << "the listed pairing is marked";
    // PAGEMODE is the first command of a settings round, as the next test shows, so a count of
    // zero means no round was started.
    EXPECT_EQ(SentCount("SET BT PAGEMODE"), 0) << "nothing to set up";
    EXPECT_EQ(SentCount("SCO ENABLE"), 1);
}

TEST_F(BTModuleTest, AModuleMissingItsSettingsIsSentTheSixteenSetCommands) {
    module.SetConfigComplete(false);
    ASSERT_EQ(bt_module1.Setup(), 1);
    EXPECT_EQ(bt_module1.ConfigCount(), BT_CONFIG_THRESHOLD);
    const std::vector<std::string> lines = module.Peer().ReceivedLines();
    std::vector<std::string> set_commands;
    for (const std::string& line : lines)
        if (line.compare(0, 4, "SET ") == 0) set_commands.push_back(line);
    // The size is asserted before indexing: front() and [5] on a shorter list would be undefined
    // behaviour.
    ASSERT_EQ(set_commands.size(), 16u);
    EXPECT_EQ(set_commands.front(), "SET BT PAGEMODE 2 2800 0");
    EXPECT_EQ(set_commands[5], "SET BT NAME HOC Corvale Lite");
    EXPECT_EQ(set_commands.back(), "SET BT SNIFF");
    EXPECT_EQ(SentCount("RESET"), 2);
}

TEST_F(BTModuleTest, AnInquiryFindsNamedDevicesAndPairingWritesTheDeviceFile) {
    ASSERT_EQ(bt_module1.Setup(), 1);
    EXPECT_EQ(InquireBTDevices(BT_SWITCH, nullptr, 3), 1) << "only the switch passes the filter";
    std::string name, type;
    ASSERT_EQ(FoundDeviceText(0, &name, &type), 1);
    EXPECT_EQ(name, "Big Switch");
    EXPECT_EQ(type, "Switch");
    CBTDevice* dev = FindFreeBTDevice(SelectedBTDeviceInfo(0));
    // The device chosen for the found entry must be the global switch object, since the later
    // checks read bt_switch1 directly.
    ASSERT_EQ(dev, &bt_switch1);
    ASSERT_EQ(PairBTDevice(dev, 0, 3), 1);
    EXPECT_EQ(bt_switch1.bIsConnected(), 1);
    EXPECT_EQ(SentCount(std::string("PAIR ") + SWITCH_ADDRESS), 1);
    EXPECT_EQ(SentCount(std::string("CALL ") + SWITCH_ADDRESS + " 1101 RFCOMM"), 1);
    const std::string file = testsupport::ReadDataFile("BTDEVICES");
    ASSERT_EQ(file.size(), size_t(BT_FILE_SIZE));
    // The explicit length of 11 keeps the terminating zero in the expected string, so the test
    // also proves that the stored name ends after its 10 characters.
    EXPECT_EQ(file.substr(0, 11), std::string("Big Switch\0", 11));
    // The address fills bytes 257 to 273; the type follows at 275 and the module bits at 276. A
    // change to the record layout moves these offsets.
    EXPECT_EQ(file.substr(257, 17), SWITCH_ADDRESS);
    EXPECT_EQ(uint8_t(file[275]), BT_SWITCH);
    EXPECT_EQ(uint8_t(file[276]), BT_MODULE1);

    // The switch's packets reach the scanner as switch events; the event is posted after the packet's
    // bits, battery and text are stored, so waiting for it waits for all of them.
    module.SendLine(
        "\xFF"
        "0100C800");
    ASSERT_TRUE(WaitUntil([] { return GetSwitchEvent() >= 0; }));
    EXPECT_EQ(bt_switch1.SwitchBits(), 1);
    EXPECT_EQ(bt_switch1.Battery(), 14);
    EXPECT_EQ(bt_switch1.PacketText(), "0100C800");

    // Closing the link: escape to command mode, CLOSE, NO CARRIER.
    bt_switch1.Disconnect();
    // Checked without polling, so Disconnect must have finished the whole exchange by the time it
    // returns.
    EXPECT_EQ(bt_switch1.bIsConnected(), 0);
    EXPECT_EQ(SentCount("CLOSE 0"), 1);
    EXPECT_GE(module.Peer().DtrPulses(), 1);
    EXPECT_EQ(bt_module1.CurrentLink(), BT_NO_LINK);
}

TEST_F(BTModuleTest, ASpeakersVolumeKeysChangeTheMp3Volume) {
    ASSERT_EQ(bt_module1.Setup(), 1);
    ASSERT_EQ(InquireBTDevices(BT_SPEAKER, nullptr, 3), 1);
    ASSERT_EQ(PairBTDevice(FindFreeBTDevice(BT_SPEAKER), 0, 3), 1);
    ASSERT_EQ(bt_audio_output.bIsConnected(), 1);
    EXPECT_EQ(SentCount(std::string("CALL ") + SPEAKER_ADDRESS + " 19 A2DP"), 1);
    // From 5, one step down and three up give 5 - 1 + 3 = 7, so "AVRCP UP PRESS" must not count as
    // a step of its own.
    global_settings.Mp3Volume.SetClamped(5);
    module.SendLine("AVRCP UP PRESS");
    module.SendLine("AVRCP DN");
    module.SendLine("AVRCP UP");
    module.SendLine("AVRCP UP");
    module.SendLine("AVRCP UP");
    module.SendLine("A2DP STREAMING START");
    // The streaming line is sent after the volume lines, so once it has taken effect they have
    // been read too.
    ASSERT_TRUE(WaitUntil([] { return bt_audio_output.bStreaming() == 1; }));
    // The steps reach the main thread in order: 4, 5, 6 and only then 7.
    EXPECT_TRUE(WaitUntil([] {
        // The volume steps are applied by the main thread, which here is the test, so it has to
        // pump the events itself.
        plat::ProcessPlatformEvents();
        return int(global_settings.Mp3Volume) == 7;
    }));
}

// While the speaker is connected the MP3 player's Bass and Treble step the speaker's settings; without it
// the player's own.
TEST_F(BTModuleTest, TheMp3PlayersToneRowsAreTheConnectedSpeakers) {
    ASSERT_EQ(bt_module1.Setup(), 1);
    ASSERT_EQ(InquireBTDevices(BT_SPEAKER, nullptr, 3), 1);
    ASSERT_EQ(PairBTDevice(FindFreeBTDevice(BT_SPEAKER), 0, 3), 1);
    ASSERT_EQ(bt_audio_output.bIsConnected(), 1);
    testsupport::CDeviceScript device;
    CGIntSetting* const tones[] = {&global_settings.BTSpeakerBass, &global_settings.BTSpeakerTreble,
                                   &global_settings.Mp3Bass, &global_settings.Mp3Treble};
    // All four settings start at the same 6, so a step that lands on the wrong one shows.
    for (CGIntSetting* tone : tones)
        tone->SetClamped(6);
    const auto push = testsupport::CDeviceScript::PushStep;
    // The steps are queued first because ShowMP3PlayerMenu returns only when the menu closes. Bass
    // with VALUE_UP goes from 6 to 7; Treble without it goes down to 5.
    device.AtIdleWaits({push(MP3_BASS | testsupport::VALUE_UP), push(MP3_TREBLE), push(MP3_OK)});
    ShowMP3PlayerMenu();
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    EXPECT_EQ(int(global_settings.BTSpeakerBass), 7);
    EXPECT_EQ(int(global_settings.BTSpeakerTreble), 5);
    EXPECT_EQ(int(global_settings.Mp3Bass), 6);
    EXPECT_EQ(int(global_settings.Mp3Treble), 6);

    bt_audio_output.Disconnect();
    device.AtIdleWaits({push(MP3_BASS | testsupport::VALUE_UP), push(MP3_OK)});
    ShowMP3PlayerMenu();
    // The same key now raises the player's own bass from 6 to 7, while the speaker's stays at the
    // 7 left by the first menu.
    EXPECT_EQ(int(global_settings.Mp3Bass), 7);
    EXPECT_EQ(int(global_settings.BTSpeakerBass), 7);
    for (CGIntSetting* tone : tones)
        tone->SetDefault();
}

TEST_F(BTModuleTest, AModuleThatDisappearsDropsItsDeviceAndClosesCleanly) {
    ASSERT_EQ(bt_module1.Setup(), 1);
    ASSERT_EQ(InquireBTDevices(BT_SWITCH, nullptr, 3), 1);
    ASSERT_EQ(PairBTDevice(&bt_switch1, 0, 3), 1);
    module.Peer().Hangup();
    ASSERT_TRUE(WaitUntil([] { return bt_module1.bIsLinkDown() == 1; }));
    // Only the link-down flag is polled, so the device must already be dropped when that flag
    // becomes visible.
    EXPECT_EQ(bt_switch1.bIsConnected(), 0);
    EXPECT_EQ(bt_module1.bHasConnectedDevice(), 0);
    bt_module1.SendCommand("INQUIRY 8", 1, 1);
    bt_module1.Close(0);
    EXPECT_EQ(bt_module1.bIsOpen(), 0);
}

// Every round of settings ends with a reset, which a module that was still starting answers.
TEST_F(BTModuleTest, AModuleThatMissesItsFirstResetIsSentItsSettingsAndResetAgain) {
    module.IgnoreResets(1);
    ASSERT_EQ(bt_module1.Setup(), 1);
    EXPECT_EQ(bt_module1.bIsReady(), 1);
    // The first reset gets no answer; the second ends the round of settings.
    EXPECT_EQ(SentCount("RESET"), 2);
    EXPECT_EQ(SentCount("SET BT PAGEMODE"), 1) << "one round of settings";
    EXPECT_GE(bt_module1.ConfigCount(), BT_CONFIG_THRESHOLD);
}

TEST_F(BTModuleTest, TheFirstByteChoosesFramesAndCommandsGoOutAsFrames) {
    // OpenPort is used instead of Setup so that the peer's frame is the first thing to arrive and
    // decides the framing.
    ASSERT_EQ(bt_module1.OpenPort(), 1);
    module.Peer().Send(BuildBTFrame(0xFF, "READY", 5));
    ASSERT_TRUE(WaitUntil([] { return bt_module1.bFramed() == 1; }));
    ASSERT_TRUE(WaitUntil([] { return bt_module1.bIsReady() == 1; }));
    module.Peer().ClearReceived();
    bt_module1.SendCommand("INQUIRY 8", 1, 1);
    // The 9 characters of the command become 15 bytes, 6 of them added by the frame.
    ASSERT_TRUE(module.Peer().WaitForBytes(15));
    EXPECT_EQ(module.Peer().ReceivedBytes(), BuildBTFrame(0xFF, "INQUIRY 8", 9));
}

// A modal dialog of the PC pauses the timers: the module's threads leave what comes and what is queued
// until it closes.
TEST_F(BTModuleTest, WhileTheTimersArePausedLinesAndCommandsWait) {
    ASSERT_EQ(bt_module1.OpenPort(), 1);
    io_paused = 1;
    module.SendLine("READY");
    bt_module1.SendCommand("INQUIRY 8", 1, 0);
    // That nothing happens cannot be polled for, so the test gives the threads a fixed time in
    // which a wrongly handled line or command would show.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(bt_module1.bIsReady(), 0);
    EXPECT_EQ(SentCount("INQUIRY"), 0);
    io_paused = 0;
    EXPECT_TRUE(WaitUntil([] { return bt_module1.bIsReady() == 1; }));
    EXPECT_TRUE(WaitUntil([&] { return SentCount("INQUIRY") == 1; }));
}

TEST_F(BTModuleTest, RawBytesToALinkSelectItAndThenReturnToCommandMode) {
    ASSERT_EQ(bt_module1.Setup(), 1);
    ASSERT_EQ(bt_module1.CurrentLink(), BT_NO_LINK);
    module.Peer().ClearReceived();
    // Set-up may already have pulsed DTR, so the later check compares against this count rather
    // than zero.
    const int pulses = module.Peer().DtrPulses();
    EXPECT_EQ(bt_module1.WriteToLink(3, "AT+CIND?\r", 9, 1), 9);
    ASSERT_TRUE(module.Peer().WaitForLine("AT+CIND?"));
    const std::vector<std::string> lines = module.Peer().ReceivedLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "SELECT 3");
    EXPECT_GT(module.Peer().DtrPulses(), pulses) << "the escape back to command mode";
    EXPECT_EQ(bt_module1.CurrentLink(), BT_NO_LINK);
    bt_module1.Close(0);
    EXPECT_EQ(bt_module1.WriteToLink(3, "AT\r", 3, 1), 0) << "nothing once the port is closed";
}

// A device whose link drops is called again by the auto-connect thread, but not while a connection that the
// user started holds it off.
TEST_F(BTModuleTest, ADroppedSwitchIsCalledAgainOnceAutoConnectMayGoOn) {
    ASSERT_EQ(bt_module1.Setup(), 1);
    ASSERT_EQ(InquireBTDevices(BT_SWITCH, nullptr, 3), 1);
    ASSERT_EQ(PairBTDevice(&bt_switch1, 0, 3), 1);
    ASSERT_STREQ(bt_module1.LastDevice(), SWITCH_ADDRESS);
    const std::string call = std::string("CALL ") + SWITCH_ADDRESS;
    ASSERT_EQ(SentCount(call), 1);
    // Held off before the link drops; otherwise the auto-connect thread could call again before
    // the count is checked.
    PauseAutoConnect();
    module.SetCarrier(false);
    module.SendLine("NO CARRIER 0 ERROR 0 RFC_CONNECTION_CLOSED");
    ASSERT_TRUE(WaitUntil([] { return bt_switch1.bConnectedFlag() == 0; }));
    EXPECT_EQ(bt_module1.CurrentDevice(), nullptr) << "dropped and detached";
    EXPECT_EQ(SentCount(call), 1) << "held off";
    ResumeAutoConnect();
    ASSERT_TRUE(WaitUntil([] { return bt_switch1.bIsConnected() == 1; }));
    EXPECT_EQ(SentCount(call), 2);
    EXPECT_EQ(bt_module1.CurrentDevice(), &bt_switch1);
    EXPECT_EQ(bt_switch1.DeviceName(), "Big Switch") << "the paired name";
}

// A module that stops answering a CALL is given up after 60 s of the device's clock: the device is left
// detached and the module goes on taking commands.
TEST_F(BTModuleTest, ACallWithoutAnswerEndsAfterSixtySecondsOfTheDeviceClock) {
    ASSERT_EQ(bt_module1.Setup(), 1);
    ASSERT_EQ(InquireBTDevices(BT_SWITCH, nullptr, 3), 1);
    // The test clock is taken only after set-up and inquiry, so these do not depend on it being
    // advanced.
    testsupport::CTestClock& clock = testsupport::UseTestClock();
    module.Peer().StopAnswering();
    bt_switch1.SetAddress(SWITCH_ADDRESS);
    // -1 means that Connect is still running; a result of zero or more means that it has returned.
    std::atomic<int> result{-1};
    std::thread caller([&] { result = bt_module1.Connect(&bt_switch1); });
    // The outcome is kept and asserted only after the join: an assertion that left the test here
    // would destroy a joinable thread and end the whole program.
    const bool called = module.Peer().WaitForLine("CALL ");
    // The device's clock runs fast while the call waits: 50 ms a poll.
    const bool ended = WaitUntil([&] {
        // At 50 ms a poll, the 60 s pass in 1200 polls, well inside WaitUntil's 20 real seconds.
        clock.AdvanceMs(50);
        return result.load() >= 0;
    });
    // Read before the next advance, which would by itself make the check for the full 60 s pass.
    const uint64_t ended_at_ms = clock.GetNowMs();
    // Adds a whole reply wait, so that a call still waiting after a failed poll times out and the
    // join can return.
    clock.AdvanceMs(CBTModule::CALL_REPLY_WAIT_MS);
    caller.join();
    ASSERT_TRUE(called);
    ASSERT_TRUE(ended);
    EXPECT_GE(ended_at_ms, CBTModule::CALL_REPLY_WAIT_MS) << "not given up before its 60 s";
    EXPECT_EQ(result.load(), 0);
    EXPECT_EQ(bt_switch1.bIsConnected(), 0);
    EXPECT_EQ(bt_module1.CurrentDevice(), nullptr);
    EXPECT_EQ(bt_module1.bIsLinkDown(), 0);
    bt_module1.SendCommand("INQUIRY 8", 1, 1);
    EXPECT_TRUE(module.Peer().WaitForLine("INQUIRY 8"));
    bt_module1.Close(0);
    EXPECT_EQ(bt_module1.bIsOpen(), 0);
}

// The module vanishes while a call waits for its answer: told once, the call ends at once, the link is down
// and the module still closes.
TEST_F(BTModuleTest, AModuleVanishingDuringACallIsToldOnceAndTheCallEnds) {
    ASSERT_EQ(bt_module1.Setup(), 1);
    std::vector<std::string> reports;
    std::mutex reports_mutex;
    // The sink can be called from the module's threads, hence the mutex. It refers to locals of
    // this test and must not outlive them.
    plat::SetLogSink([&](plat::ELogLevel, plat::ELogChannel, std::string_view text) {
        std::lock_guard<std::mutex> lock(reports_mutex);
        if (text.find("gone") != std::string_view::npos) reports.emplace_back(text);
    });
    module.Peer().StopAnswering();
    bt_switch1.SetAddress(SWITCH_ADDRESS);
    std::atomic<int> result{-1};
    std::thread caller([&] { result = bt_module1.Connect(&bt_switch1); });
    const bool called = module.Peer().WaitForLine("CALL ");
    module.Peer().Hangup();
    // No clock is advanced here, and WaitUntil's 20 s are shorter than the call's own 60 s, so the
    // call has to end because of the hang-up and not by timing out.
    const bool ended = WaitUntil([&] { return result.load() >= 0; });
    caller.join();
    ASSERT_TRUE(called);
    ASSERT_TRUE(ended);
    EXPECT_EQ(result.load(), 0);
    EXPECT_EQ(bt_module1.bIsLinkDown(), 1);
    EXPECT_EQ(bt_switch1.bIsConnected(), 0);
    bt_module1.SendCommand("INQUIRY 8", 1, 1);  // dropped, without waiting
    EXPECT_EQ(bt_module1.bHasConnectedDevice(), 0);
    bt_module1.Close(0);
    EXPECT_EQ(bt_module1.bIsOpen(), 0);
    plat::SetLogSink(nullptr);
    std::lock_guard<std::mutex> lock(reports_mutex);
    // Counted after the extra command and the close, so neither may report the loss again.
    EXPECT_EQ(reports.size(), 2u) << "the port and the module, once each";
}

}  // namespace
