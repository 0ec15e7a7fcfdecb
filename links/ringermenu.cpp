// The Ringer Menu (ringer and notify tones, their tests and volume, the imported tone files) and the Phone
// Test menu.
#include <cstdio>
#include <iterator>
#include <string>

#include "base/GlobalSettings.h"
#include "base/crt.h"
#include "base/timers.h"
#include "base/txt.h"
#include "links/BTModule.h"
#include "links/BTTestMenu.h"
#include "links/phone.h"
#include "links/phonemenus.h"
#include "links/private/phonetexts.h"
#include "platform/files.h"
#include "screen/display.h"
#include "screen/fonts.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "speech/speech.h"

// Draws the phone information box and runs the two menus, each a table of rows whose handlers are
// called with an action and the key to draw on. The tone and volume rows write straight to
// global_settings, while the test rows drive crnt_phone and do nothing without one. The file rows
// look at the disk on each press and show the result in an information box. A sound test arms a
// timer that ends it, and closing the Ringer Menu frees those timers and stops both tones.
void DrawPhoneInfoBox(int x, int y, int width_px, const char* label, const char* value) {
    constexpr int LINE_PX = 18;
    const plat::RECT label_line{x, y, x + width_px, y + LINE_PX};
    const plat::RECT value_line{x, y + LINE_PX, x + width_px, y + 2 * LINE_PX};
    // Both lines are filled in one go before the text is drawn. The far corner lies one pixel
    // inside the text rectangles' right and bottom edges: x 8, y 430 and width 262 fill 8 to 269
    // across and 430 to 465 down.
    FillScreenRect(x, y, x + width_px - 1, y + 2 * LINE_PX - 1, PHONE_LIGHT_GREY);
    DrawTextInRect(PHONE_LIGHT_GREY, 0x000000, 3, label, &label_line, plat::DT_LEFT | plat::DT_SINGLELINE,
                   -1);
    DrawTextInRect(PHONE_LIGHT_GREY, 0x000000, 4, value, &value_line,
                   plat::DT_CENTER | plat::DT_SINGLELINE | plat::DT_VCENTER, -1);
}

namespace {

constexpr const char* RINGER_FILE = "\\PHONE\\ringers\\ringer.mp3";
constexpr const char* NOTIFY_FILE = "\\PHONE\\ringers\\notify.mp3";
// A sound test ends after 30 s (timer units of 10 ms).
constexpr int SOUND_TEST_UNITS = 3000;

// -1 means no timer is held. A timer got for a test stays held after the test ends, until
// ShowRingerMenu frees it.
int ringer_test_timer = -1;
int notify_test_timer = -1;

// True while either tone sounds, so the ringer and notify rows block each other; without a phone
// it is false and the settings can still be stepped.
bool bSoundPlaying() {
    return crnt_phone && (!crnt_phone->bRingerStopped() || !crnt_phone->bNotifyStopped());
}

// Runs on the timer thread: the sounds are only asked to end, so that the timers never wait for them.
void OnSoundTestExpired() {
    if (crnt_phone) crnt_phone->AskSoundsToStop();
}

void StartSoundTest(int* timer) {
    // Without a free timer the test still plays, but nothing ends it after 30 s; a further press
    // or closing the menu has to.
    if (AllocTimerOnce(timer) < 0) return;
    InitTimer(*timer, SOUND_TEST_UNITS, OnSoundTestExpired);
    StartTimer(*timer, SOUND_TEST_UNITS);
}

// While a sound plays the setting stays as it is, yet the value is redrawn. An action that is
// neither select just draws the current value.
void StepToneChoice(CGIntSetting& setting, int action, int key) {
    if (!bSoundPlaying()) {
        if (action == MENU_SELECT) setting.SetClamped(setting + 1);
        if (action == MENU_SELECT_LEFT) setting.SetClamped(setting - 1);
    }
    DrawKeyValue(key, TXT[setting ? TXT_IMPORTED_TONE : TXT_STANDARD_TONE]);
}

void OnRinger(int action, int key) {
    StepToneChoice(global_settings.PhoneRinger, action, key);
}

void OnNotifyMessage(int action, int key) {
    StepToneChoice(global_settings.PhoneNotify, action, key);
}

void OnRingerTest(int action, int) {
    if (action != MENU_SELECT || !crnt_phone) return;
    // A press during a sound starts nothing and leaves the timers alone.
    if (bSoundPlaying()) {
        crnt_phone->StopRinger();
        return;
    }
    crnt_phone->StartRinger();
    StartSoundTest(&ringer_test_timer);
}

void OnNotifyTest(int action, int) {
    if (action != MENU_SELECT || !crnt_phone) return;
    if (bSoundPlaying()) {
        crnt_phone->StopNotifyTone();
        return;
    }
    crnt_phone->StartNotifyTone();
    StartSoundTest(&notify_test_timer);
}

// The availability of a tone file in the box of the key (row, column).
void ShowToneFile(int key, int label, const char* file) {
    // The key holds its row in the high four bits and its column in the low four. 0x33 is row 3,
    // column 3, which puts the box at x 266, y 430. Both callers pass a row 3 key, a row that
    // ringer_rows leaves free between import and clear.
    const int row = key >> 4, column = key & 0x0F;
    const bool available = FileAccess(file, 0) == 0;
    DrawPhoneInfoBox(86 * column + 8, 88 * row + 166, 262, TXT[label],
                     TXT[available ? TXT_AVAILABLE : TXT_NOT_AVAILABLE]);
}

void OnImportRingTone(int action, int) {
    if (action == MENU_SELECT) ShowToneFile(0x30, TXT_IMPORTED_RING_TONE, RINGER_FILE);
}

void OnImportNotifyTone(int action, int) {
    if (action == MENU_SELECT) ShowToneFile(0x33, TXT_IMPORTED_NOTIFY_TONE, NOTIFY_FILE);
}

void OnClearRingTone(int action, int) {
    if (action != MENU_SELECT) return;
    if (FileAccess(RINGER_FILE, 0) == 0) plat::DeleteFile(RINGER_FILE);
    // The file is looked up again here, so a delete that failed still shows the tone as available.
    ShowToneFile(0x30, TXT_IMPORTED_RING_TONE, RINGER_FILE);
}

void OnClearNotifyTone(int action, int) {
    if (action != MENU_SELECT) return;
    if (FileAccess(NOTIFY_FILE, 0) == 0) plat::DeleteFile(NOTIFY_FILE);
    ShowToneFile(0x33, TXT_IMPORTED_NOTIFY_TONE, NOTIFY_FILE);
}

void OnRingerVolume(int action, int key) {
    if (!bSoundPlaying()) {
        if (action == MENU_SELECT)
            global_settings.PhoneRingerVol.SetClamped(global_settings.PhoneRingerVol + 1);
        if (action == MENU_SELECT_LEFT)
            global_settings.PhoneRingerVol.SetClamped(global_settings.PhoneRingerVol - 1);
    }
    const int volume = global_settings.PhoneRingerVol;
    // Volume 0 reads as off. The temporary string lives until the end of this statement, so its
    // c_str() must not be kept in a variable for later use.
    DrawKeyValue(key, volume ? std::to_string(volume).c_str() : TXT[TXT_OFF]);
}

// The order must follow ERingerMenuItem, because a key is the index of its row.
const MenuItem ringer_rows[] = {
    {OnRinger, TXT_RINGER, 2, 0x00, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP},
    {OnRingerTest, -1, 1, 0x10, SM_MENU_KEY, TXT_RINGER_TEST, 0},
    {OnImportRingTone, -1, 1, 0x20, SM_MENU_KEY, TXT_IMPORT_RING_TONE, 0},
    {OnClearRingTone, -1, 1, 0x40, SM_MENU_KEY, TXT_CLEAR_IMPORTED_RING_TONE, 0},
    {OnNotifyMessage, TXT_NOTIFY_MESSAGE, 2, 0x03, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP},
    {OnNotifyTest, -1, 1, 0x13, SM_MENU_KEY, TXT_NOTIFY_TEST, 0},
    {OnImportNotifyTone, -1, 1, 0x23, SM_MENU_KEY, TXT_IMPORT_NOTIFY_TONE, 0},
    {OnClearNotifyTone, -1, 1, 0x43, SM_MENU_KEY, TXT_CLEAR_IMPORTED_NOTIFY_TONE, 0},
    {OnRingerVolume, TXT_RINGER_VOLUME, 2, 0x06, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP},
    {CloseMenu, -1, 1, 0x47, SM_MENU_KEY, TXT_CANCEL, 0},
    {CloseMenu, -1, 1, 0x48, SM_MENU_KEY, TXT_OK, 0},
};
// Catches a row added or dropped on one side only; two swapped rows still pass.
static_assert(std::size(ringer_rows) == RINGER_MENU_ITEMS);
const MenuHeader ringer_menu{MENU_ID_RINGER, ringer_rows};

// ----- the Phone Test menu: the device's audio paths, which the PC lacks; the rows only show the choice
// -----

void OnAudioPathTest(int action, int key) {
    // Select shows on and any other action shows off; nothing is stored.
    DrawKeyOnOff(key, action == MENU_SELECT);
}

void OnShutUp(int action, int) {
    if (action == MENU_SELECT) StopSpeech();
}

const MenuItem phone_test_rows[] = {
    {OnAudioPathTest, TXT_DEC_OUT_TEST, 2, 0x00, SM_MENU_KEY, TXT_OFF, TXT_ON},
    {OnAudioPathTest, TXT_MIC_OUT_TEST, 2, 0x10, SM_MENU_KEY, TXT_OFF, TXT_ON},
    {OnAudioPathTest, TXT_PHONE_TO_HEADPHONE_TEST, 2, 0x20, SM_MENU_KEY, TXT_OFF, TXT_ON},
    {OnAudioPathTest, TXT_PHONE_TO_SPEAKERS_TEST, 2, 0x30, SM_MENU_KEY, TXT_OFF, TXT_ON},
    {OnShutUp, -1, 1, 0x40, SM_MENU_KEY, TXT_SHUT_UP, 0},
    {CloseMenu, -1, 1, 0x47, SM_MENU_KEY, TXT_CANCEL, 0},
    {CloseMenu, -1, 1, 0x48, SM_MENU_KEY, TXT_OK, 0},
};
static_assert(std::size(phone_test_rows) == PHONE_TEST_ITEMS);
const MenuHeader phone_test_menu{MENU_ID_PHONE_TEST, phone_test_rows};

}  // namespace

void ShowRingerMenu() {
    RunMenuById(&ringer_menu, int(std::size(ringer_rows)), TXT_RINGER_MENU, 0, 1, 0);
    // Runs once the menu has closed. The timers go first, then the tones are stopped, so that no
    // test goes on sounding after the menu.
    for (int* timer : {&ringer_test_timer, &notify_test_timer})
        if (*timer >= 0) FreeTimer(timer);
    if (crnt_phone) {
        crnt_phone->StopRinger();
        crnt_phone->StopNotifyTone();
    }
}

void ShowPhoneTestMenu() {
    if (bt_module_ok) {
        ShowBTTestMenu();
        return;
    }
    RunMenuById(&phone_test_menu, int(std::size(phone_test_rows)), TXT_PHONE_TEST, 0, 1, 0);
}
