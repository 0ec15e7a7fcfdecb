// The Bluetooth Test Menu.
#include "links/BTTestMenu.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "base/GlobalSettings.h"
#include "base/io.h"
#include "base/txt_ids.h"
#include "links/BTDevice.h"
#include "links/BTDeviceList.h"
#include "links/BTModule.h"
#include "links/BTPairMenus.h"
#include "links/BTPanels.h"
#include "platform/sync.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "screen/msgbox.h"
#include "screen/progress.h"
#include "speech/mp3player.h"
#include "speech/speech.h"

namespace {

constexpr uint32_t UNPAIR_SETTLE_MS = 1000;
// The gains and speaker tone of the test. The program runs as the device variant with the second module;
// its audio option (the second module's ring line at set-up) chooses between two sets.
struct STestAudio {
    int in_gain1, out_gain1, in_gain2, out_gain2;
    int tone_level;  // a tone level g, stored as the tone setting (20 - g) / 2
};
constexpr STestAudio TEST_AUDIO_WITH_OPTION{8, 12, 6, 10, 18};
constexpr STestAudio TEST_AUDIO{12, 6, 12, 6, 8};
constexpr int TEST_TONE_CONTROLS = 6;

int ToneSetting(int level) {
    return (20 - level) / 2;
}

// The headset or speaker paired last, paired again without a search.
char remembered_name[BT_NAME_LEN + 1];
char remembered_address[BT_ADDRESS_LEN + 1];

// Pairs a device of type through the modules of mask: the remembered one, or the first one a search finds.
void PairTestDevice(int type, int mask) {
    if (remembered_address[0]) {
        SetSingleFound(remembered_address, remembered_name, type);
    } else if (SearchBTDevices(type, TXT_PLEASE_WAIT, PROGRESS_ANIMATED, mask) <= 0) {
        DrawBTTestInformationPanel();
        return;
    }
    CBTDevice* dev = FindFreeBTDevice(SelectedBTDeviceInfo(0));
    int paired = 0;
    if (dev) {
        ProgressPopup busy(TXT_PLEASE_WAIT, 0, PROGRESS_PLAIN, nullptr);
        paired = PairBTDevice(dev, 0, mask);
    }
    if (paired && dev->bIsConnected()) {
        std::snprintf(remembered_name, sizeof remembered_name, "%s", dev->DeviceName().c_str());
        std::snprintf(remembered_address, sizeof remembered_address, "%s", dev->Address().c_str());
    } else {
        if (!bt_found.records.empty()) UnpairBTAddress(bt_found.records[0].address, BT_ALL_MODULES);
        DeviceMessageBoxById(MSGBOX_OK, TXT_DEVICE_FAILED_TO_CONNECT);
    }
    DrawBTTestInformationPanel();
}

void DisconnectAndUnpair(CBTDevice& dev) {
    if (!dev.bIsConnected()) return;
    const std::string address = dev.Address();
    dev.Disconnect();
    plat::SleepMs(UNPAIR_SETTLE_MS);
    UnpairBTAddress(address.c_str(), BT_ALL_MODULES);
}

void OnPairHeadset(int action, int) {
    if (action == MENU_SELECT) PairTestDevice(BT_HEADSET, BT_MODULE1);
}

void OnUnpairHeadset(int action, int) {
    if (action != MENU_SELECT) return;
    DisconnectAndUnpair(bt_headset);
    DrawBTTestInformationPanel();
}

void OnPairTestSpeaker(int action, int) {
    if (action == MENU_SELECT) PairTestDevice(BT_SPEAKER, BT_MODULE2);
}

void OnUnpairSpeaker(int action, int) {
    if (action != MENU_SELECT) return;
    DisconnectAndUnpair(bt_audio_output);
    DrawBTTestInformationPanel();
}

// The test sounds. On the device the audio chip plays them; the PC has no such chip, so the tune is sung by
// the speech engine and the beep is the device's beep, both heard where the PC's sound goes.
enum ETestSong { TEST_SONG_TUNE, TEST_SONG_BEEP };

void StartTestSong(ETestSong song) {
    if (song == TEST_SONG_BEEP) {
        SimpleBeep();
        return;
    }
    SpeechPutString(builtin_songs[0].singing_text);
    FlushSpeechText(1);
}

// The codec levels and the mixer of a test sound: the full levels for a song, the beep and the device's
// microphone; lower levels for the input audio test.
struct STestLevels {
    std::array<uint8_t, 2> codec;
    std::array<uint8_t, 6> mixer;
};
const STestLevels SOUND_LEVELS{{127, 159}, {255, 255, 0, 0, 254, 0}};
const STestLevels INPUT_TEST_LEVELS{{104, 136}, {8, 8, 0, 0, 254, 0}};

void WriteTestLevels(const STestLevels& levels, bool bEarCodec) {
    CRegisterBus bus;
    bus.WriteRegs(SPEAKER_CODEC_REGISTER, levels.codec.data(), int(levels.codec.size()));
    if (bEarCodec) bus.WriteRegs(EAR_CODEC_REGISTER, levels.codec.data(), int(levels.codec.size()));
    bus.WriteRegs(AUDIO_MIXER_REGISTER, levels.mixer.data(), int(levels.mixer.size()));
}

// A headset test sound: the headset's audio path, then the levels, then the song when it has one.
template <int bA2dp, int bMic, int song>
void OnHeadsetSound(int action, int) {
    if (action != MENU_SELECT) return;
    bt_headset.SetAudioPath(1, bA2dp, bMic);
    WriteTestLevels(SOUND_LEVELS, true);
    if (song >= 0) StartTestSong(ETestSong(song));
}

void OnShutUp(int action, int) {
    if (action == MENU_SELECT) bt_headset.SetAudioPath(0, 0, 0);
}

void OnTestInputAudio(int action, int) {
    if (action != MENU_SELECT) return;
    bt_headset.SetAudioPath(1, 0, 0);
    WriteTestLevels(INPUT_TEST_LEVELS, true);
}

// The speaker's song goes out through the speaker's own codec.
void OnSpeakerSong(int action, int) {
    if (action != MENU_SELECT) return;
    WriteTestLevels(SOUND_LEVELS, false);
    StartTestSong(TEST_SONG_TUNE);
}

// The information panel stands beside every drawing of the menu: it is drawn with the menu's last key.
void OnTestOk(int action, int key) {
    if (action == MENU_DRAW) DrawBTTestInformationPanel();
    CloseMenu(action, key);
}

const MenuItem test_rows[] = {
    {OnPairHeadset, -1, 1, 0x00, WIDE, TXT_PAIR_TO_HEADSET, 0, 0, 0, 0, 0},
    {OnUnpairHeadset, -1, 1, 0x10, WIDE, TXT_DISCONNECT_UNPAIR_HEADSET, 0, 0, 0, 0, 0},
    {OnHeadsetSound<1, 0, TEST_SONG_TUNE>, -1, 1, 0x20, WIDE, TXT_PLAY_SONG, 0, 0, 0, 0, 0},
    {OnHeadsetSound<0, 0, TEST_SONG_BEEP>, -1, 1, 0x30, WIDE, TXT_SEND_BEEP, 0, 0, 0, 0, 0},
    {OnHeadsetSound<0, 1, -1>, -1, 1, 0x40, WIDE, TXT_SEND_DEVICE_MIC, 0, 0, 0, 0, 0},
    {OnShutUp, -1, 1, 0x33, WIDE, TXT_SHUT_UP, 0, 0, 0, 0, 0},
    {OnTestInputAudio, -1, 1, 0x43, WIDE, TXT_TEST_INPUT_AUDIO, 0, 0, 0, 0, 0},
    {OnPairTestSpeaker, -1, 1, 0x03, WIDE, TXT_PAIR_TO_HEADSET, 0, 0, 0, 0, 0},
    {OnUnpairSpeaker, -1, 1, 0x13, WIDE, TXT_DISCONNECT_UNPAIR_HEADSET, 0, 0, 0, 0, 0},
    {OnSpeakerSong, -1, 1, 0x23, WIDE, TXT_PLAY_SONG, 0, 0, 0, 0, 0},
    {CloseMenu, -1, 1, 0x47, BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0},
    {OnTestOk, -1, 1, 0x48, BUTTON, TXT_OK, 0, 0, 0, 0, 0},
};
static_assert(std::size(test_rows) == BT_TEST_ITEMS);
const MenuHeader test_menu{MENU_ID_BT_TEST, test_rows};

struct STestSpeakerSettings {
    int tone, bass, treble;
};

STestSpeakerSettings PrepareTest() {
    const STestSpeakerSettings saved{global_settings.BTSpeakerTone, global_settings.BTSpeakerBass,
                                     global_settings.BTSpeakerTreble};
    ProgressPopup busy(TXT_PLEASE_WAIT, 0, PROGRESS_PLAIN, nullptr);
    remembered_name[0] = remembered_address[0] = 0;
    if (bt_module1.bIsOpen()) {
        if (CBTDevice* dev = bt_module1.CurrentDevice()) dev->Disconnect();
        bt_module1.EnableHfpAg();
    }
    const STestAudio& audio = bt_ring_option ? TEST_AUDIO_WITH_OPTION : TEST_AUDIO;
    bt_module1.SetGain(audio.in_gain1, audio.out_gain1);
    bt_module2.SetGain(audio.in_gain2, audio.out_gain2);
    global_settings.BTSpeakerTone.SetClamped(ToneSetting(audio.tone_level));
    global_settings.BTSpeakerBass.SetClamped(TEST_TONE_CONTROLS);
    global_settings.BTSpeakerTreble.SetClamped(TEST_TONE_CONTROLS);
    bt_headset.SetAudioPath(0, 0, 0);
    return saved;
}

void EndTest(const STestSpeakerSettings& saved) {
    ProgressPopup busy(TXT_PLEASE_WAIT, 0, PROGRESS_PLAIN, nullptr);
    DisconnectAndUnpair(bt_audio_output);
    DisconnectAndUnpair(bt_headset);
    global_settings.BTSpeakerTone.SetClamped(saved.tone);
    global_settings.BTSpeakerBass.SetClamped(saved.bass);
    global_settings.BTSpeakerTreble.SetClamped(saved.treble);
    bt_module1.DisableHfpAg();
    InitBTModules(1);
    bt_module1.SetGain(global_settings.BTInputGainA, global_settings.BTOutputGainA);
    bt_module2.SetGain(global_settings.BTInputGainB, global_settings.BTOutputGainB);
}

}  // namespace

void ShowBTTestMenu() {
    const STestSpeakerSettings saved = PrepareTest();
    RunMenuById(&test_menu, int(std::size(test_rows)), TXT_BLUETOOTH_TEST_MENU, 0, 1, 0);
    EndTest(saved);
}
