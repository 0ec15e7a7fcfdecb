// The Bluetooth phone's "Phone Configuration" menu: pairing, connecting and disconnecting the phone, its
// audio levels, the Ringer Menu and the Bluetooth beep output, with the link's state in a status box.
#include <iterator>
#include <string>

#include "base/GlobalSettings.h"
#include "base/txt.h"
#include "links/BTDevice.h"
#include "links/BTMenus.h"
#include "links/BTModule.h"
#include "links/btphone.h"
#include "links/phonemenus.h"
#include "links/private/phonetexts.h"
#include "runtime/keyqueue.h"
#include "runtime/randomkeys.h"
#include "screen/display.h"
#include "screen/fonts.h"
#include "screen/keydraw.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "screen/msgbox.h"
#include "screen/progress.h"

namespace {

// Inquiries that find no phone are repeated this often at most (a typed key ends them sooner).
constexpr int PAIR_SEARCH_ROUNDS = 6;
constexpr const char* MESSAGING_SUPPORTED = "Text Messaging Supported";

// The phone whose menu is open, not owned. The menu handlers receive no object, so ShowConfigMenu
// sets this for the time the menu runs; outside it is null, which the functions here test for.
CBTPhone* config_phone = nullptr;

void DrawBTPhoneStatus() {
    if (!config_phone) return;
    DrawKeyFrame(280, 158, 252, 78);
    const std::string title = std::string(" ") + TXT[TXT_BLUETOOTH_STATUS] + " ";
    // The title starts at y 152, above the frame's 158, so it is drawn after the frame and covers
    // part of its top line.
    const plat::RECT title_rect{299, 152, 533, 152 + GetFontHeight(3)};
    DrawTextInRect(PHONE_LIGHT_GREY, 0x000000, 3, title.c_str(), &title_rect,
                   plat::DT_LEFT | plat::DT_SINGLELINE, -1);
    FillScreenRect(285, 167, 526, 228, PHONE_LIGHT_GREY);
    std::string text;
    CBTPhoneComm* comm = config_phone->Comm();
    if (!comm->bIsConnected()) {
        text = TXT[TXT_NOT_CONNECTED];
    } else {
        const std::string name = comm->DeviceName();
        // A phone without a name gets no empty first line. With everything present the box holds
        // three lines: name, connected, messaging.
        if (!name.empty()) text = name + "\n";
        text += TXT[TXT_CONNECTED];
        if (config_phone->bSupportsMessages()) text += std::string("\n") + MESSAGING_SUPPORTED;
    }
    const plat::RECT rect{285, 167, 527, 229};
    DrawTextInRect(PHONE_LIGHT_GREY, 0x000000, 4, text.c_str(), &rect, plat::DT_CENTER, -1);
}

// Searches, pairs with the device selected, and then judges the outcome by the link's state. Each
// popup lives in its own block, so the search popup is gone before pairing begins and both are
// gone before the message box.
void PairToPhone() {
    if (!bt_module_ok || bRandomKeysRunning() || !config_phone) return;
    int found = 0;
    {
        ProgressPopup searching(TXT_PLEASE_WAIT, 0, PROGRESS_STEPPED, nullptr);
        // Any result other than 0 ends the search, a negative one too, which then leaves the
        // function without a message. A typed key counts only after a round that found nothing.
        for (int round = 0; round < PAIR_SEARCH_ROUNDS && found == 0; ++round) {
            searching.Step(round);
            found = InquireBTDevices(BT_PHONE, &searching, BT_MODULE1 | BT_MODULE2);
            if (found == 0 && PeekPcChar()) break;
        }
    }
    if (found <= 0) return;
    {
        ProgressPopup pairing(TXT_PLEASE_WAIT, 0, PROGRESS_PLAIN, nullptr);
        // Without a free device the pairing is skipped; the connection test below then covers this
        // case and a failed pairing alike.
        if (CBTDevice* dev = FindFreeBTDevice(SelectedBTDeviceInfo(0)))
            PairBTDevice(dev, 0, BT_MODULE1 | BT_MODULE2);
    }
    if (!config_phone->Comm()->bIsConnected()) DeviceMessageBoxById(MSGBOX_OK, TXT_DEVICE_FAILED_TO_CONNECT);
}

void OnPairedDevices(int action, int) {
    // Handlers are also called with MENU_DRAW, as OnConfigClose shows; without this test, drawing
    // the row would open the list.
    if (action != MENU_SELECT) return;
    MenuStateSaver saved;
    // The menu's state must be saved before the list takes over the screen and restored once it
    // has returned.
    saved.Save(1);
    ShowBTDeviceList(BT_PHONE);
    saved.RestoreAndRedraw();
}

void OnPairToPhone(int action, int) {
    if (action != MENU_SELECT) return;
    PairToPhone();
    DrawBTPhoneStatus();
}

void OnDisconnect(int action, int) {
    if (action != MENU_SELECT || !config_phone) return;
    if (config_phone->Comm()->bIsConnected()) config_phone->Comm()->Disconnect();
    DrawBTPhoneStatus();
}

void OnConfigRingerMenu(int action, int) {
    if (action != MENU_SELECT) return;
    MenuStateSaver saved;
    saved.Save(1);
    ShowRingerMenu();
    saved.RestoreAndRedraw();
}

// The phone's volumes: the down arrow adds one to the stored value, the up arrow takes one; shown as
// 20 - 2 x value, so the up arrow raises the number shown.
void StepPhoneVolume(CGIntSetting& setting, int action, int key) {
    // A stored 3 is shown as 14; the up arrow stores 2 and shows 16. SetClamped may hold the value
    // at a limit, so the number drawn below is computed from the setting and not from the key
    // pressed.
    if (action == MENU_SELECT) setting.SetClamped(setting - 1);
    if (action == MENU_SELECT_LEFT) setting.SetClamped(setting + 1);
    // Runs after the setting has changed and only during a call. Drawing the row is excluded, so a
    // menu redraw does not touch the call.
    if (action != MENU_DRAW && config_phone && config_phone->bInCall()) config_phone->Hook2(0);
    DrawKeyNumber(key, 20 - 2 * setting);
}

void OnInputVolume(int action, int key) {
    StepPhoneVolume(global_settings.PhoneToneIn, action, key);
}

void OnOutputVolume(int action, int key) {
    StepPhoneVolume(global_settings.PhoneToneOut, action, key);
}

// Whether the device's beeps also sound through the Bluetooth module the phone is on.
void OnBeepOutput(int action, int key) {
    if (action == MENU_SELECT || action == MENU_SELECT_LEFT) {
        // The right key of the row is ON and arrives as MENU_SELECT, the left one is OFF.
        global_settings.BTPhBeep.SetClamped(action == MENU_SELECT ? 1 : 0);
        if (config_phone) config_phone->Comm()->SetBeepRouting(global_settings.BTPhBeep);
    }
    DrawKeyOnOff(key, global_settings.BTPhBeep);
}

// The OK row doubles as the hook that paints the status box: when the menu draws its rows, this
// one adds the box, so it also comes back after a submenu. Every action, drawing included, is
// still passed on to CloseMenu.
void OnConfigClose(int action, int key) {
    if (action == MENU_DRAW) DrawBTPhoneStatus();
    CloseMenu(action, key);
}

// A row with one key has -1 for its caption and 0 for the second label. A row with two keys has a
// caption, then the left and the right label, which must match the actions its handler expects:
// down and OFF are on the left.
const MenuItem config_rows[] = {
    {OnPairedDevices, -1, 1, 0x00, SM_MENU_KEY, TXT_PAIRED_DEVICES, 0},
    {OnPairToPhone, -1, 1, 0x10, SM_MENU_KEY, TXT_PAIR_TO_PHONE, 0},
    {OnDisconnect, -1, 1, 0x20, SM_MENU_KEY, TXT_DISCONNECT, 0},
    {OnConfigRingerMenu, -1, 1, 0x30, SM_MENU_KEY, TXT_RINGER_MENU, 0},
    {OnInputVolume, TXT_INPUT_VOLUME, 2, 0x06, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP},
    {OnOutputVolume, TXT_OUTPUT_VOLUME, 2, 0x16, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP},
    {CloseMenu, -1, 1, 0x47, SM_MENU_KEY, TXT_CANCEL, 0},
    {OnConfigClose, -1, 1, 0x48, SM_MENU_KEY, TXT_OK, 0},
    {OnBeepOutput, TXT_BLUETOOTH_BEEP_OUTPUT, 2, 0x26, SM_MENU_KEY, TXT_OFF, TXT_ON},
};
// A row added or removed needs PHONE_CONFIG_ITEMS changed as well, or the build stops here.
static_assert(std::size(config_rows) == PHONE_CONFIG_ITEMS);
const MenuHeader config_menu{MENU_ID_BT_PHONE_CONFIG, config_rows};

}  // namespace

void CBTPhone::ShowConfigMenu() {
    // Both pointers must be set before the menu runs, since its handlers draw from config_phone at
    // once. Afterwards config_phone is cleared, while bt_phone_comm keeps its value.
    config_phone = this;
    bt_phone_comm = Comm();
    RunMenuById(&config_menu, int(std::size(config_rows)), TXT_PHONE_CONFIGURATION, 0, 1, 0);
    config_phone = nullptr;
}
