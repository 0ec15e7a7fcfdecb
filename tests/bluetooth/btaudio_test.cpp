// The Bluetooth audio devices against a recording register bus and the scripted module: the speaker's audio
// output route and its beep routing, the headset's audio-path register table, the speaker menu's beep row
// and the test menu's register writes and songs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/io.h"
#include "links/BTDevice.h"
#include "links/BTDeviceList.h"
#include "links/BTMenus.h"
#include "links/BTModule.h"
#include "links/BTTestMenu.h"
#include "runtime/keyqueue.h"
#include "tests/support/bt_module_peer.h"
#include "tests/support/device_menus.h"
#include "tests/support/device_script.h"
#include "tests/support/register_recorder.h"
#include "tests/support/speech_tap.h"
#include "tests/support/testsupport.h"

namespace {

using testsupport::CDeviceScript;
using testsupport::CRegisterRecorder;
using testsupport::SRegisterWrite;

// The module's answer to the beep routing: its PIO line 6 on or off.
constexpr const char* BEEPS_TO_MODULE = "PIO SET 40 40";
constexpr const char* BEEPS_ON_DEVICE = "PIO SET 40 0";

class BTAudio : public testing::Test {
protected:
    void SetUp() override {
        ForgetBTFramingChoice();
        ASSERT_EQ(bt_module1.Setup(), 1);
        bt_module_ok = 1;
        bt_ring_option = 0;
    }
    void TearDown() override {
        bt_audio_output.SetModule(nullptr);
        bt_ring_option = 0;
        global_settings.BTSpkBeep.SetDefault();
        bt_module1.Close(1);
        bt_module_ok = 0;
        std::memset(bt_devices, 0, sizeof bt_devices);
        DropBTFilter();
    }
    bool bModuleGot(const std::string& line) { return module.Peer().WaitForLine(line); }

    testsupport::CBTModulePeer module{"COM1"};
    CRegisterRecorder registers;
};

// On the built-in module, without the module's audio option, the speaker's attach sends the device's audio
// to the module and its disconnect brings it back; on the second module or with the option nothing moves.
TEST_F(BTAudio, TheSpeakerRoutesTheAudioOutputOnlyOnTheBuiltInModuleWithoutTheAudioOption) {
    const struct {
        CBTModule* module;
        int ring_option;
        std::vector<SRegisterWrite> writes;
    } cases[] = {
        {&bt_module1, 0, {{134, {224}}, {134, {225}}}},
        {&bt_module2, 0, {}},
        {&bt_module1, 1, {}},
    };
    for (const auto& c : cases) {
        registers.Clear();
        bt_ring_option = c.ring_option;
        bt_audio_output.SetModule(c.module);
        bt_audio_output.OnConnectStateChanged();
        bt_audio_output.Disconnect();
        EXPECT_EQ(registers.Writes(), c.writes) << c.module->Kind() << " option " << c.ring_option;
    }
}

// "A2DP STREAMING START" routes the beeps as the speaker's "Bluetooth Beep Output" says.
TEST_F(BTAudio, StreamingStartAppliesTheSpeakersBeepOutput) {
    bt_audio_output.SetModule(&bt_module1);
    for (int beep : {1, 0}) {
        global_settings.BTSpkBeep.SetClamped(beep);
        char event[] = "A2DP STREAMING START";
        EXPECT_EQ(bt_audio_output.OnEventText(event), 1);
        EXPECT_EQ(bt_audio_output.bStreaming(), 1);
        EXPECT_TRUE(bModuleGot(beep ? BEEPS_TO_MODULE : BEEPS_ON_DEVICE)) << beep;
        char stop[] = "A2DP STREAMING STOP";
        bt_audio_output.OnEventText(stop);
        EXPECT_EQ(bt_audio_output.bStreaming(), 0);
    }
}

// The speaker menu's beep row applies each change to the speaker's module; Cancel closes the menu with the
// change standing.
TEST_F(BTAudio, TheSpeakerMenusBeepRowRoutesTheBeepsThroughTheModule) {
    CDeviceScript device;
    bt_audio_output.SetModule(&bt_module1);
    global_settings.BTSpkBeep.SetClamped(0);
    const auto push = CDeviceScript::PushStep;
    device.AtIdleWaits({push(BT_SPEAKER_BEEP | testsupport::VALUE_UP),
                        [&] {
                            EXPECT_TRUE(bModuleGot(BEEPS_TO_MODULE));
                            module.Peer().ClearReceived();
                            PushKeyEvent(BT_SPEAKER_BEEP | testsupport::VALUE_DOWN, 1);
                        },
                        [&] {
                            EXPECT_TRUE(bModuleGot(BEEPS_ON_DEVICE));
                            PushKeyEvent(BT_SPEAKER_BEEP | testsupport::VALUE_UP, 1);
                        },
                        push(BT_SPEAKER_CANCEL)});
    ShowBTSpeakerMenu();
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    EXPECT_EQ(int(global_settings.BTSpkBeep), 1);
}

// The headset's audio path programs the route (134), the earphone codec (130) and the speaker codec (132)
// by the path, the microphone, the module's audio option, the speaker tone and the scan beep volume.
TEST(BTHeadsetAudio, TheAudioPathProgramsTheRegistersByItsTable) {
    CRegisterRecorder registers;
    global_settings.BTSpeakerTone.SetClamped(5);
    status.ScanBeepVolume.SetClamped(4);
    const struct {
        int on, mic, ring_option;
        std::vector<SRegisterWrite> writes;
    } cases[] = {
        {0, 0, 0, {{134, {127, 159, 160, 213}}, {132, {160, 213}}, {130, {160, 213}}}},
        {0, 0, 1, {{132, {160, 213}}, {130, {160, 213}}}},
        {1, 0, 0, {{134, {40, 72, 5 | 0x60, 5 | 0x80, 160, 194}}, {130, {160, 213}}, {132, {164, 195}}}},
        {1, 1, 0, {{134, {40, 72, 5 | 0x60, 5 | 0x80, 160, 194}}, {130, {161, 198}}, {132, {164, 195}}}},
        {1, 0, 1, {{130, {(4 % 3) * 4 | 0xA0, 198}}, {132, {164, 201}}}},
        {1, 1, 1, {{130, {(4 % 3) * 4 | 1 | 0xA0, 198}}, {132, {164, 201}}}},
    };
    for (const auto& c : cases) {
        registers.Clear();
        bt_ring_option = c.ring_option;
        bt_headset.SetAudioPath(c.on, 0, c.mic);
        EXPECT_EQ(registers.Writes(), c.writes)
            << "on " << c.on << " mic " << c.mic << " option " << c.ring_option;
    }
    bt_headset.SetAudioPath(0, 0, 0);
    bt_ring_option = 0;
    global_settings.BTSpeakerTone.SetDefault();
    status.ScanBeepVolume.SetDefault();
}

// At its attach (not yet connected) the headset takes the device's audio output.
TEST(BTHeadsetAudio, TheAttachRoutesTheAudioOutputToTheModule) {
    CRegisterRecorder registers;
    bt_ring_option = 0;
    bt_headset.OnConnectStateChanged();
    EXPECT_EQ(registers.Writes(), (std::vector<SRegisterWrite>{{134, {224}}}));
    registers.Clear();
    bt_ring_option = 1;
    bt_headset.OnConnectStateChanged();
    EXPECT_TRUE(registers.Writes().empty()) << "the module's audio option carries the audio itself";
    bt_ring_option = 0;
}

// The test menu's sound rows: the headset's path and the full levels for a song, the beep and the
// microphone, the lower levels for the input test, the speaker's song through the speaker codec alone;
// the songs are sung.
TEST(BTTestMenuAudio, TheSoundRowsWriteTheirLevelsAndStartTheirSongs) {
    CDeviceScript device;
    testsupport::CSpeechTap tap;
    CRegisterRecorder registers;
    bt_ring_option = 0;
    const std::vector<uint8_t> full{127, 159};
    const std::vector<uint8_t> full_mix{255, 255, 0, 0, 254, 0};
    const std::vector<uint8_t> input{104, 136};
    const std::vector<uint8_t> input_mix{8, 8, 0, 0, 254, 0};
    std::vector<std::vector<SRegisterWrite>> levels;
    size_t songs_sung = 0;
    // The writes of a row after the headset's path (its three registers): the test levels.
    const auto note_levels = [&] {
        std::vector<SRegisterWrite> writes = registers.Writes();
        levels.emplace_back(writes.size() >= 3 ? writes.begin() + 3 : writes.end(), writes.end());
        registers.Clear();
    };
    const auto row = [&](int key) {
        return [&, key] {
            note_levels();
            PushKeyEvent(key, 1);
        };
    };
    device.AtIdleWaits({row(BT_TEST_HEADSET_SONG), row(BT_TEST_HEADSET_BEEP), row(BT_TEST_HEADSET_MIC),
                        row(BT_TEST_INPUT_AUDIO),
                        [&] {
                            note_levels();
                            registers.Clear();
                            PushKeyEvent(BT_TEST_SPEAKER_SONG, 1);
                        },
                        [&] {
                            levels.push_back(registers.Writes());
                            songs_sung = tap.Utterances().size();
                            PushKeyEvent(BT_TEST_OK, 1);
                        }});
    ShowBTTestMenu();
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    ASSERT_EQ(levels.size(), 6u);
    const std::vector<SRegisterWrite> sound{{132, full}, {130, full}, {216, full_mix}};
    EXPECT_EQ(levels[1], sound) << "Play Song";
    EXPECT_EQ(levels[2], sound) << "Send Beep";
    EXPECT_EQ(levels[3], sound) << "Send Device Mic";
    EXPECT_EQ(levels[4], (std::vector<SRegisterWrite>{{132, input}, {130, input}, {216, input_mix}}))
        << "Test Input Audio";
    EXPECT_EQ(levels[5], (std::vector<SRegisterWrite>{{132, full}, {216, full_mix}})) << "the speaker's song";
    EXPECT_EQ(songs_sung, 2u) << "the headset's and the speaker's Play Song";
    global_settings.BTSpeakerTone.SetDefault();
}

}  // namespace
