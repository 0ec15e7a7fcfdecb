// Hardware Diagnostics (see menus/diagnostics.h).
#include "menus/diagnostics.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "access/headptr.h"
#include "access/scan.h"
#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/buffer.h"
#include "base/io.h"
#include "base/txt.h"
#include "base/upcalls.h"
#include "menus/feedback.h"
#include "platform/beep.h"
#include "platform/gdi.h"
#include "runtime/globals.h"
#include "runtime/io_screen.h"
#include "runtime/keyqueue.h"
#include "screen/display.h"
#include "screen/fonts.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "speech/Digspch.h"
#include "speech/speech.h"

namespace {

constexpr plat::COLORREF TEST_GREY = 0xDDDDDD;
constexpr plat::COLORREF TOUCH_DOT = 0x0033FF;

SDiagnosticsRecorder recorder{RecordKeySound, SpeakKeyRecording};

// ---- Touch-screen test

void ClearTouchScreen() {
    FillScreenRect(0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1, TEST_GREY);
    RedrawMenu(0);
}

// Every point of the pointer while it is down leaves a 5 x 5 dot.
int DrawTouchDot(int x, int y) {
    if (HitTestMenuItem(x, y) != NO_MENU_ITEM) return 0;
    FillScreenRect(std::max(0, x - 2), std::max(0, y - 2), std::min(SCREEN_WIDTH - 1, x + 2),
                   std::min(SCREEN_HEIGHT - 1, y + 2), TOUCH_DOT);
    return 1;
}

void OnClearTouchScreen(int action, int) {
    if (action == MENU_SELECT) ClearTouchScreen();
}

void OnLeaveTest(int action, int) {
    if (action == MENU_SELECT) in_menu = 0;
}

const MenuItem touch_rows[] = {
    {OnClearTouchScreen, -1, 1, 0x23, SM_MENU_KEY, TXT_CLEAR_SCREEN, 0},
    {OnLeaveTest, -1, 1, 0x24, SM_MENU_KEY, TXT_CANCEL, 0},
};
const MenuHeader touch_menu{MENU_ID_TOUCH_TEST, touch_rows};

// A test that covered the whole screen gives back the message window, the status panel and the title bar.
void ClearTestScreen() {
    ClearScreenAreas(1);
    SetClockCovered(false);
    DrawStatusArea();
    DrawMenuTitleBar();
}

void RunTouchTest() {
    MenuPointerHookScope dots(DrawTouchDot);
    SetClockCovered(true);
    ReleaseKeyImage();  // the pressed look of the key that started the test is not drawn back over it
    FillScreenRect(0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1, TEST_GREY);
    RunMenu(&touch_menu, int(std::size(touch_rows)), nullptr, 0, 0, 0);
    ClearTestScreen();
}

// ---- Palette screen

void OnDiagnosticsPaletteCancel(int action, int) {
    if (action == MENU_SELECT) {
        in_menu = 0;
        return;
    }
    if (action != MENU_DRAW) return;
    const auto& palette = plat::GetDevicePalette();
    for (int colour = 0; colour < 256; ++colour) {
        const int x = 5 + colour / 6 * 14;
        const int y = 150 + colour % 6 * 35;
        FillScreenRect(x, y, x + 12, y + 33, palette[colour]);
    }
    const int squares[] = {65, 113, 236};
    for (int i = 0; i < 3; ++i)
        FillScreenRect(5 + 100 * i, 365, 5 + 100 * i + 98, 365 + 98, palette[squares[i]]);
}

const MenuItem diag_palette_rows[] = {
    {OnDiagnosticsPaletteCancel, -1, 1, 0x47, SM_MENU_KEY, TXT_CANCEL, 0},
};
const MenuHeader diag_palette_menu{MENU_ID_LCD_COLOR_TEST, diag_palette_rows};

// ---- Tracker test: the pointer on a black screen, moved by the tracker's own reading

void OnTrackerTestCancel(int action, int) {
    if (action == MENU_SELECT) {
        in_menu = 0;
        return;
    }
    if (action != MENU_DRAW) return;
    // The key is drawn again on the black screen: a touch user's way out.
    FillScreenRect(0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1, plat::BLACK);
    DrawMenuItem(0);
}

const MenuItem tracker_test_rows[] = {
    {OnTrackerTestCancel, -1, 1, 0x48, SM_MENU_KEY, TXT_CANCEL, 0},
};
const MenuHeader tracker_test_menu{MENU_ID_TOUCH_TEST, tracker_test_rows};

// The tracker is started for the test unless it already runs, and stopped again afterwards; choosing the
// access method anew puts back whatever pointer or scanning ran before.
void RunTrackerTest() {
    const bool bStartedHere = !bTrackerRunning() && StartTracker();
    StartHeadPointer();
    hp_paused = 1;
    SetClockCovered(true);
    RunMenu(&tracker_test_menu, int(std::size(tracker_test_rows)), nullptr, 0, 0, 0);
    hp_paused = 0;
    if (bStartedHere) StopTracker();
    ChooseScanMethod(0);
    ClearTestScreen();
}

// ---- Speech and amplifier

const int CODEC_REGISTERS[] = {0x00, 0x02, 0x0E, 0x1A, 0x1C, 0x20, 0x26, 0x28, 0x2A, 0x2C, 0x32, 0x5A, 0x5C,
                               0x5E, 0x60, 0x62, 0x64, 0x66, 0x68, 0x6A, 0x6C, 0x6E, 0x70, 0x7C, 0x73};

void DumpCodecRegisters() {
    int x = 533;
    int y = 328;
    for (const int reg : CODEC_REGISTERS) {
        char text[24];
        std::snprintf(text, sizeof text, "%02Xh = %04X", reg, ReadHwRegister(reg) & 0xFFFF);
        DrawSmallTextAt(x, y, 0x000000, TEST_GREY, text, 1, 0);
        y += 13;
        if (y > 510) {
            y = 328;
            x += 88;
        }
    }
}

void OnDigitizedSpeech(int action, int) {
    if (action != MENU_SELECT) return;
    StopSpeech();
    const char test_phrase = 0;  // the built-in recorded test phrase
    SpeakCodes(&test_phrase, 1, 'T');
}

void OnSpeechEngine(int action, int) {
    if (action != MENU_SELECT) return;
    StopSpeech();
    char* buffer = AllocBuffer(118, 256);
    if (!buffer) return;
    std::snprintf(buffer, 256, "%s", "[:np yu<15000,27>]");
    SpeakRawText(buffer);
}

void OnBeepTest(int action, int) {
    if (action != MENU_SELECT) return;
    StopSpeech();
    plat::PlayMessageBeep(0xFFFFFFFFu);
}

void OnShutUp(int action, int) {
    if (action == MENU_SELECT) StopSpeech();
}

void OnDumpRegisters(int action, int) {
    if (action == MENU_SELECT) DumpCodecRegisters();
}

// The test recording is the recording of code 0; Listen plays it only once one was made here.
int test_recorded = 0;

void OnRecordTest(int action, int) {
    if (action != MENU_SELECT) return;
    if (recorder.record(0)) test_recorded = 1;
    ShowPrompt(TXT[TXT_HARDWARE_DIAGNOSTICS]);
}

void OnListenTest(int action, int) {
    if (action == MENU_SELECT && test_recorded) recorder.listen(0);
}

void ApplyVolume() {
    RestartAudioRouteTimer();
    DrawVolumeBar();
    DrawEarVolumeBar();
}

void ShowNumber(int key, int value) {
    DrawKeyNumber(key, value);
}

void OnSpeakerVolume(int action, int key) {
    if (action == MENU_SELECT || action == MENU_SELECT_LEFT) {
        status.Volume.SetClamped(status.Volume + (action == MENU_SELECT ? 1 : -1));
        status.EarVolume.SetClamped(status.Volume);
        ApplyVolume();
    }
    ShowNumber(key, status.Volume);
}

// A tone setting 0..12, written to its codec register with the band's bit; at a limit the value is
// written again unchanged.
template <class TSetting>
void StepTone(TSetting& setting, int action, int key, int reg, int band_bit) {
    if (action == MENU_SELECT || action == MENU_SELECT_LEFT) {
        setting.SetClamped(setting + (action == MENU_SELECT ? 1 : -1));
        CRegisterBus().WriteReg(reg, setting | band_bit);
    }
    ShowNumber(key, setting);
}

void OnAmpTestBass(int action, int key) {
    StepTone(global_settings.Bass, action, key, 132, 0x20);
}

void OnAmpTestTreble(int action, int key) {
    StepTone(global_settings.Treble, action, key, 132, 0x40);
}

void OnEarBass(int action, int key) {
    StepTone(global_settings.EarBass, action, key, 130, 0x20);
}

void OnEarTreble(int action, int key) {
    StepTone(global_settings.EarTreble, action, key, 130, 0x40);
}

const MenuItem amp_test_rows[] = {
    {OnDigitizedSpeech, -1, 1, 0x00, WIDE, TXT_DIGITIZED_SPEECH_TEST, 0},
    {OnSpeechEngine, -1, 1, 0x10, WIDE, TXT_SPEECH_ENGINE_TEST, 0},
    {OnBeepTest, -1, 1, 0x20, WIDE, TXT_BEEP_TEST, 0},
    {OnShutUp, -1, 1, 0x30, WIDE, TXT_SHUT_UP, 0},
    {OnDumpRegisters, -1, 1, 0x40, WIDE, TXT_DUMP_CODEC_REGISTERS, 0},
    {OnSpeakerVolume, TXT_SPEAKER_VOLUME, 2, 0x03, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP},
    {OnLeaveTest, -1, 1, 0x48, SM_MENU_KEY, TXT_CANCEL, 0},
    {OnAmpTestBass, TXT_BASS, 2, 0x13, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP},
    {OnAmpTestTreble, TXT_TREBLE, 2, 0x23, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP},
    {OnEarBass, TXT_EARPHONE_BASS, 2, 0x33, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP},
    {OnEarTreble, TXT_EARPHONE_TREBLE, 2, 0x43, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP},
    {OnRecordTest, -1, 1, 0x06, WIDE, TXT_RECORD_MESSAGE, 0},
    {OnListenTest, -1, 1, 0x16, WIDE, TXT_LISTEN_TO_RECORDING, 0},
    {OnExternalSpeakerItem, TXT_EXTERNAL_SPEAKER, 2, 0x26, SM_MENU_KEY, TXT_OFF, TXT_ON},
};
static_assert(std::size(amp_test_rows) == AMP_ITEMS);
const MenuHeader amp_test_menu{MENU_ID_SPEECH_AMP_TEST, amp_test_rows};

void RunSpeechAmpTest() {
    const int volume = status.Volume;
    const int ear_volume = status.EarVolume;
    status.Volume.SetClamped(7);
    status.EarVolume.SetClamped(7);
    ApplyVolume();
    RunMenuById(&amp_test_menu, int(std::size(amp_test_rows)), TXT_HARDWARE_DIAGNOSTICS, 0, 1, 0);
    StopSpeech();
    status.Volume.SetClamped(volume);
    status.EarVolume.SetClamped(ear_volume);
    ApplyVolume();
}

// ---- Switch test: the device keys and the switches light their boxes while held

constexpr plat::COLORREF LIT = 0x0033FF;
constexpr plat::COLORREF FRAME = 0x000000;
constexpr int SMALL_CHAR_PX = 8;
constexpr int KEY_BOX_Y = 160;
constexpr int SWITCH_BOX_WIDTH = 128;
constexpr int SWITCH_BOX_HEIGHT = 78;
constexpr int KEY_LIGHT_SHIFT = 8;  // the device keys' lights lie above the switch codes' bits

struct SKeyBox {
    int key;  // 0: drawn, never lit
    int x, y, width;
    const char* label;
};
const SKeyBox KEY_BOXES[] = {
    {POWER_KEY, 12, KEY_BOX_Y, 158, "l/O"},     {TOOLBOX_KEY, 178, KEY_BOX_Y, 110, "TOOLS"},
    {USER_KEY1, 296, KEY_BOX_Y, 110, "USER 1"}, {USER_KEY2, 414, KEY_BOX_Y, 110, "USER 2"},
    {USER_KEY3, 532, KEY_BOX_Y, 110, "USER 3"}, {0, 5, 403, 100, "SYSTEM LOCK"},
};

struct SSwitchBox {
    int code;  // the switch event's code
    int x, y;
    const char* name;
    const char* text;
};
const SSwitchBox SWITCH_BOXES[] = {
    {0x02, 300, 250, "UP", "SWITCH2 OFF/ON"},   {0x08, 120, 375, "LEFT", "SWITCH1 OFF/ON"},
    {0x01, 300, 375, "SELECT", nullptr},        {0x10, 480, 375, "RIGHT", "SWITCH1 SELECT"},
    {0x04, 300, 500, "DOWN", "SWITCH2 SELECT"},
};

int switch_test_lights = 0;
int switch_test_running = 0;

int KeyLight(int key) {
    return key >= TOOLBOX_KEY && key <= USER_KEY3 ? 1 << (KEY_LIGHT_SHIFT + key - TOOLBOX_KEY) : 0;
}

void DrawCentred(int left, int width, int y, const char* text, bool lit) {
    const int x = left + (width - int(std::strlen(text)) * SMALL_CHAR_PX) / 2;
    DrawSmallTextAt(x, y, lit ? 0xFFFFFF : 0x000000, lit ? LIT : 0xFFFFFF, text, 0, 0);
}

void DrawKeyBox(const SKeyBox& box) {
    const bool lit = (switch_test_lights & KeyLight(box.key)) != 0;
    FillScreenRect(box.x - 4, box.y - 4, box.x + box.width - 5, box.y + 45, FRAME);
    FillScreenRect(box.x, box.y, box.x + box.width - 9, box.y + 41, lit ? LIT : 0xFFFFFF);
    DrawCentred(box.x, box.width - 8, box.y + 15, box.label, lit);
}

void DrawSwitchBox(const SSwitchBox& box) {
    const bool lit = (switch_test_lights & box.code) != 0;
    FillScreenRect(box.x, box.y, box.x + SWITCH_BOX_WIDTH - 1, box.y + SWITCH_BOX_HEIGHT - 1, FRAME);
    FillScreenRect(box.x + 4, box.y + 4, box.x + SWITCH_BOX_WIDTH - 5, box.y + SWITCH_BOX_HEIGHT - 5,
                   lit ? LIT : 0xFFFFFF);
    DrawCentred(box.x, SWITCH_BOX_WIDTH, box.y + (box.text ? 17 : 29), box.name, lit);
    if (box.text) DrawCentred(box.x, SWITCH_BOX_WIDTH, box.y + 40, box.text, lit);
}

void DrawSwitchTest() {
    for (const SKeyBox& box : KEY_BOXES)
        DrawKeyBox(box);
    for (const SSwitchBox& box : SWITCH_BOXES)
        DrawSwitchBox(box);
}

// A press lights its box, a release darkens it.
void ShowLight(int light, int event) {
    if (light == 0) return;
    if (event & KEY_RELEASE)
        switch_test_lights &= ~light;
    else
        switch_test_lights |= light;
    DrawSwitchTest();
}

// The Bluetooth switch's panel, while a module is present: the software version and switch data of the last
// packet a Bluetooth switch sent. Drawn again only when what it shows changes.
constexpr int BT_PANEL_LEFT = 590, BT_PANEL_TOP = 230, BT_PANEL_RIGHT = 800, BT_PANEL_BOTTOM = 320;
constexpr int BT_PANEL_LINE_PX = 24;

std::vector<std::string> BluetoothSwitchPanelLines() {
    if (!bt_module_ok) return {};
    std::vector<std::string> lines{TXT[TXT_BLUETOOTH_SWITCH]};
    const int64_t data = bt_switch_data;
    if (data < 0) return lines;
    char line[64];
    std::snprintf(line, sizeof line, "%s %x.%x", TXT[TXT_SOFTWARE_VERSION], unsigned(data >> 4) & 0xF,
                  unsigned(data) & 0xF);
    lines.emplace_back(line);
    std::snprintf(line, sizeof line, "%s %08X", TXT[TXT_SWITCH_DATA], unsigned(data));
    lines.emplace_back(line);
    return lines;
}

std::vector<std::string> shown_bt_panel;

void DrawBluetoothSwitchPanel() {
    const std::vector<std::string> lines = BluetoothSwitchPanelLines();
    if (lines == shown_bt_panel) return;
    shown_bt_panel = lines;
    FillScreenRect(BT_PANEL_LEFT, BT_PANEL_TOP, BT_PANEL_RIGHT - 1, BT_PANEL_BOTTOM - 1, TEST_GREY);
    int y = BT_PANEL_TOP + 8;
    for (const std::string& line : lines) {
        DrawSmallTextAt(BT_PANEL_LEFT + 8, y, 0x000000, TEST_GREY, line.c_str(), 0, 0);
        y += BT_PANEL_LINE_PX;
    }
}

// "Joystick": whether the switch jacks are read as a joystick. That is a mode of the device's input
// hardware; the PC's switch lines are PC keys and read alike either way, so the choice is shown and the
// switch boxes drawn anew.
int switch_test_joystick = 0;
constexpr int JOYSTICK_TECHNIQUE = 4;  // status.SelTech of the joystick methods

void OnJoystick(int action, int key) {
    if (action == MENU_SELECT || action == MENU_SELECT_LEFT) {
        const int on = action == MENU_SELECT ? 1 : 0;
        if (on != switch_test_joystick) {
            switch_test_joystick = on;
            DrawSwitchTest();
        }
    }
    DrawKeyOnOff(key, switch_test_joystick);
}

// The scanning settings' pairing item: a Bluetooth switch is searched for, paired and connected.
void OnPairSwitch(int action, int) {
    if (action != MENU_SELECT) return;
    PairWithBluetoothSwitch();
    DrawSwitchTest();
}

constexpr int PAIRING_FACE = 8;  // the key face of the scanning settings' pairing item
const MenuItem switch_test_rows[] = {
    {OnJoystick, TXT_JOYSTICK, 2, 0x40, SM_MENU_KEY, TXT_OFF, TXT_ON},
    {OnPairSwitch, -1, 1, 0x27, PAIRING_FACE, TXT_PAIR_WITH_SWITCH, 0},
    {OnLeaveTest, -1, 1, 0x47, SM_MENU_KEY, TXT_CANCEL, 0},
};
static_assert(std::size(switch_test_rows) == SWITCH_TEST_ITEMS);
const MenuHeader switch_test_menu{MENU_ID_SWITCH_TEST, switch_test_rows};

// The next input of the switch test: a menu choice (a PC key counts as the menu takes it) or a device key
// code (bit 15 set on its release); -1 none.
int ReadSwitchTestKey() {
    const int key = PopKeyEvent(1);
    if (key != 0 || !pc_key_pending) return key;
    const int pc = pc_key_pending;
    pc_key_pending = 0;
    const int item = FindMenuItemForPcChar(pc);
    return item >= 0 ? item : -1;
}

bool bIsMenuChoice(int key) {
    return key >= 0 && (key & ~MENU_RIGHT_BUTTON) < menuitems;
}

// The keys are read raw, so the power key and the user keys reach the test instead of their functions.
void RunSwitchTest() {
    MenuStateSaver saver;
    saver.Save(1);
    menutab = &switch_test_menu;
    menuitems = int(std::size(switch_test_rows));
    in_menu = 1;
    switch_test_lights = 0;
    switch_test_running = 1;
    switch_test_joystick = status.SelTech == JOYSTICK_TECHNIQUE ? 1 : 0;
    ShowPrompt(TXT[TXT_SWITCH_TEST]);
    FlushKeyQueue();
    while (GetSwitchEvent() >= 0) {
    }
    RedrawMenu(1);
    DrawSwitchTest();
    shown_bt_panel.clear();
    while (in_menu && !bIsDeviceQuitting()) {
        DrawBluetoothSwitchPanel();
        pc_key_pending = 0;
        PumpMessage(100, 1);
        const int key = ReadSwitchTestKey();
        const int event = GetSwitchEvent();
        if (bIsMenuChoice(key))
            SelectMenuItem(key);
        else if (key > 0)
            ShowLight(KeyLight(key & ~KEY_RELEASE), key);
        if (event >= 0) ShowLight(event & 0x1F, event);
        if (key < 0 && event < 0 && bScriptInputEnded()) break;
    }
    switch_test_running = 0;
    saver.RestoreAndRedraw();
}

// ---- The main menu

void AfterSubScreen() {
    RefreshMenuScreen();
}

void OnTouchTest(int action, int) {
    if (action != MENU_SELECT) return;
    RunTouchTest();
    AfterSubScreen();
}

void OnSpeechAmp(int action, int) {
    if (action != MENU_SELECT) return;
    RunSpeechAmpTest();
    AfterSubScreen();
}

void OnSwitchTest(int action, int) {
    if (action != MENU_SELECT) return;
    RunSwitchTest();
    AfterSubScreen();
}

void OnProgressAnimation(int action, int key) {
    if (action == MENU_SELECT || action == MENU_SELECT_LEFT)
        global_settings.WWUseAnimation.SetClamped(action == MENU_SELECT ? 1 : 0);
    DrawKeyOnOff(key, global_settings.WWUseAnimation);
}

void OnPalette(int action, int) {
    if (action != MENU_SELECT) return;
    RunMenuById(&diag_palette_menu, int(std::size(diag_palette_rows)), TXT_LCD_COLOR_MATCH_TEST, 0, 1, 0);
    AfterSubScreen();
}

// The serial loopback test needs both serial ports wired together.
void OnRefusedOnThePc(int action, int) {
    if (action == MENU_SELECT) ErrorBeep(1);
}

// The Bluetooth module's menu, when a module is set up.
void OnBluetoothMenu(int action, int) {
    if (action != MENU_SELECT) return;
    if (!ShowBluetoothMenuOfModule()) {
        ErrorBeep(1);
        return;
    }
    AfterSubScreen();
}

// "Phone Test": the Bluetooth Test Menu while a module is set up (the key says so), else the phone's own.
void OnPhoneTest(int action, int key) {
    if (action == MENU_DRAW && bt_module_ok) DrawKeyText(key, WIDE, TXT[TXT_BLUETOOTH_TEST_MENU], 1, 0, 0);
    if (action != MENU_SELECT) return;
    ShowPhoneTests();
    AfterSubScreen();
}

void OnPhoneConfiguration(int action, int) {
    if (action != MENU_SELECT) return;
    if (ShowPhoneConfiguration()) AfterSubScreen();
}

void OnTrackerTest(int action, int) {
    if (action != MENU_SELECT) return;
    RunTrackerTest();
    AfterSubScreen();
}

// Steps that do nothing on the PC (touch calibration, the infrared test).
void OnNothingOnThePc(int, int) {}

const MenuItem main_rows[] = {
    {OnTouchTest, -1, 1, 0x00, WIDE, TXT_TOUCHSCREEN_TEST, 0},
    {OnSwitchTest, -1, 1, 0x10, WIDE, TXT_SWITCH_TEST, 0},
    {OnRefusedOnThePc, -1, 1, 0x20, WIDE, TXT_SERIAL_TEST, 0},
    {OnSpeechAmp, -1, 1, 0x30, WIDE, TXT_SPEECH_AMP_TEST, 0},
    {OnPalette, -1, 1, 0x40, WIDE, TXT_LCD_COLOR_MATCH_TEST, 0},
    {OnNothingOnThePc, -1, 1, 0x03, WIDE, TXT_CALIBRATE_TOUCHSCREEN, 0},
    {OnBluetoothMenu, -1, 1, 0x43, WIDE, TXT_BLUETOOTH_MENU, 0},
    {CloseMenu, -1, 1, 0x47, SM_MENU_KEY, TXT_CANCEL, 0},
    {CloseMenu, -1, 1, 0x48, SM_MENU_KEY, TXT_OK, 0},
    {OnTrackerTest, -1, 1, 0x13, WIDE, TXT_TRACKER_TEST, 0},
    {OnPhoneTest, -1, 1, 0x23, WIDE, TXT_PHONE_TEST, 0},
    {OnPhoneConfiguration, -1, 1, 0x33, WIDE, TXT_PHONE_CONFIGURATION, 0},
    {OnProgressAnimation, TXT_PROGRESS_ANIMATION, 2, 0x06, SM_MENU_KEY, TXT_OFF, TXT_ON},
    {OnNothingOnThePc, -1, 1, 0x16, WIDE, TXT_IR_TEST, 0},
};
static_assert(std::size(main_rows) == DIAG_ITEMS);
const MenuHeader main_menu{MENU_ID_DIAGNOSTICS, main_rows};

}  // namespace

void ShowDiagnosticsMenu(int bSaveUiMode) {
    // Titled with its own name: without a title the screen kept the Maintenance menu's.
    RunMenuById(&main_menu, int(std::size(main_rows)), TXT_HARDWARE_DIAGNOSTICS, bSaveUiMode, 1, 0);
}

int bSwitchTestRunning() {
    return switch_test_running;
}

int GetSwitchTestLights() {
    return switch_test_lights;
}

int bSwitchTestJoystick() {
    return switch_test_joystick;
}

void SetDiagnosticsRecorder(const SDiagnosticsRecorder& test_recorder) {
    recorder = test_recorder.record ? test_recorder : SDiagnosticsRecorder{RecordKeySound, SpeakKeyRecording};
    test_recorded = 0;
}
