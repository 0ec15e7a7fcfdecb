// The Bluetooth set-up menus.
#include "links/BTMenus.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/GlobalSettings.h"
#include "base/io.h"
#include "base/txt.h"
#include "base/upcalls.h"
#include "links/BTDevice.h"
#include "links/BTDeviceList.h"
#include "links/BTModule.h"
#include "links/BTPairMenus.h"
#include "links/BTPanels.h"
#include "platform/gdi.h"
#include "runtime/globals.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "screen/msgbox.h"
#include "screen/progress.h"

namespace {

// Runs the Bluetooth set-up menus: the main menu with its paired, found and connected devices, and
// the speaker menu. A menu is a table of rows whose handlers are called with an action, to draw a
// key or to react to a press, and RunMenuById is told how many rows from the front are in use. The
// paired and the found list share list_state and the same device rows; BTDeviceRowIndex turns a
// key into a list index, which then goes through the filter of links/BTDeviceList.h. When a list
// changes length, its handler sets menuitems and redraws.
constexpr int ANIMATED = 2;

// The list shown: paired (mask) or found, its page and unpair mode.
struct SListState {
    // Kept so that the list can be filtered again after an unpairing; ShowAvailableDevices also
    // takes its mask from here.
    int type_mask = 0;
    int start = 0;
    int count = 0;
    // The rows before the device rows in the table; menuitems is this plus the device rows of the
    // page.
    int fixed_rows = 0;
    bool unpair = false;
    bool found_list = false;
} list_state;

void CloseCurrentMenu() {
    in_menu = 0;
}

void ShowDeviceRow(int key, int index, bool found) {
    std::string name, type;
    const int shown = found ? FoundDeviceText(index, &name, &type) : PairedDeviceText(index, &name, &type);
    DrawKeyValue(key, shown ? (name + "\n" + type).c_str() : "");
}

void OnDeviceRow(int action, int key) {
    const int index = BTDeviceRowIndex(key, list_state.start);
    if (action == MENU_DRAW) {
        ShowDeviceRow(key, index, list_state.found_list);
        return;
    }
    if (action != MENU_SELECT) return;
    if (list_state.found_list) {
        CBTDevice* dev = nullptr;
        {
            // The popup has its own block so that it is gone before the message box below appears.
            ProgressPopup popup(TXT_PLEASE_WAIT, 0, 0, nullptr);
            dev = FindFreeBTDevice(SelectedBTDeviceInfo(index));
            PairBTDevice(dev, index, BT_ALL_MODULES);
        }
        // dev is null when no device object of this type is free; the failure message then appears
        // whatever the pairing returned.
        if (dev && dev->bIsConnected())
            CloseCurrentMenu();
        else
            DeviceMessageBoxById(MSGBOX_OK, TXT_DEVICE_FAILED_TO_CONNECT);
        return;
    }
    if (list_state.unpair) {
        // Unpair mode is good for one device: cleared here, it lets the next press connect again,
        // and the prompt goes back to the list's title.
        list_state.unpair = false;
        ShowPromptById(TXT_PAIRED_DEVICES, 0);
        {
            ProgressPopup popup(TXT_PLEASE_WAIT, 0, 0, nullptr);
            // UnpairBTDevice takes a record number, while ConnectBTDevice applies the filter to
            // the shown index itself, so the index is converted here.
            UnpairBTDevice(FilterIndex(index), BT_ALL_MODULES);
        }
        // The old filter holds record numbers from before the unpairing, so it is built again.
        list_state.count = FilterPairedBTDevices(list_state.type_mask);
        if (list_state.count == 0) {
            CloseCurrentMenu();
            return;
        }
        // The shorter list may no longer reach the page that was shown.
        list_state.start = 0;
        menuitems = list_state.fixed_rows + std::min(list_state.count, BT_ROWS_PER_PAGE);
        RedrawMenu(1);
        return;
    }
    if (DeviceMessageBoxById(MSGBOX_YES_NO, TXT_CONNECT_TO_DEVICE) != MSGBOX_YES) return;
    CBTDevice* dev = nullptr;
    {
        ProgressPopup popup(TXT_PLEASE_WAIT, 0, 0, nullptr);
        dev = FindFreeBTDevice(PairedDeviceType(index));
        ConnectBTDevice(dev, index, 0);
    }
    if (dev && dev->bIsConnected())
        CloseCurrentMenu();
    else
        DeviceMessageBoxById(MSGBOX_OK, TXT_DEVICE_FAILED_TO_CONNECT);
}

void OnBTMoreItems(int action, int) {
    if (action != MENU_SELECT) return;
    // A pending unpair is left on, so the device to unpair can be picked on another page.
    const BTListPage page = NextBTListPage(list_state.start, list_state.count);
    list_state.start = page.start;
    menuitems = list_state.fixed_rows + page.rows;
    RedrawMenu(1);
}

void OnUnpair(int action, int) {
    if (action != MENU_SELECT) return;
    list_state.unpair = true;
    ShowPromptById(TXT_SELECT_THE_DEVICE_YOU, 0);  // "Select the device you want to unpair."
}

#define BT_DEVICE_ROW(key) \
    { OnDeviceRow, -1, 1, key, WIDE, 0, 0, 0, 0, plat::WHITE, 0 }
// Fourteen keys, three to a line from 0x00 up to 0x43, which leaves 0x46 to 0x48 for the small
// keys. Their order must match BTDeviceRowIndex.
#define BT_DEVICE_ROWS                                                                                       \
    BT_DEVICE_ROW(0x00), BT_DEVICE_ROW(0x03), BT_DEVICE_ROW(0x06), BT_DEVICE_ROW(0x10), BT_DEVICE_ROW(0x13), \
        BT_DEVICE_ROW(0x16), BT_DEVICE_ROW(0x20), BT_DEVICE_ROW(0x23), BT_DEVICE_ROW(0x26),                  \
        BT_DEVICE_ROW(0x30), BT_DEVICE_ROW(0x33), BT_DEVICE_ROW(0x36), BT_DEVICE_ROW(0x40),                  \
        BT_DEVICE_ROW(0x43)

// The fixed rows come first because a short list uses only the front of the table: with 2 devices,
// 3 + 2 = 5 rows are run.
const MenuItem paired_rows[] = {
    {OnUnpair, -1, 1, 0x46, SM_MENU_KEY, TXT_UNPAIR_1625, 0, 0, 0, 0, 0},
    {OnBTMoreItems, -1, 1, 0x47, SM_MENU_KEY, TXT_MORE_ITEMS, 0, 0, 0, 0, 0},
    {CloseMenu, -1, 1, 0x48, SM_MENU_KEY, TXT_OK, 0, 0, 0, 0, 0},
    BT_DEVICE_ROWS,
};
// Stops the build when a fixed row is added without moving BT_PAIRED_FIRST_DEVICE, from which the
// row counts are worked out.
static_assert(std::size(paired_rows) == BT_PAIRED_FIRST_DEVICE + BT_ROWS_PER_PAGE);
const MenuHeader paired_menu{MENU_ID_BT_PAIRED, paired_rows};

const MenuItem found_rows[] = {
    {OnBTMoreItems, -1, 1, 0x47, SM_MENU_KEY, TXT_MORE_ITEMS, 0, 0, 0, 0, 0},
    {CloseMenu, -1, 1, 0x48, SM_MENU_KEY, TXT_OK, 0, 0, 0, 0, 0},
    BT_DEVICE_ROWS,
};
static_assert(std::size(found_rows) == BT_FOUND_FIRST_DEVICE + BT_ROWS_PER_PAGE);
const MenuHeader found_menu{MENU_ID_BT_FOUND, found_rows};

void ShowAvailableDevices() {
    int count = 0;
    {
        ProgressPopup popup(TXT_PLEASE_WAIT, 0, ANIMATED, nullptr);
        // A negative answer is treated like no device found, and no menu opens.
        count = std::max(0, InquireBTDevices(list_state.type_mask, &popup, BT_ALL_MODULES));
    }
    if (count == 0) return;
    list_state = SListState{list_state.type_mask, 0, count, BT_FOUND_FIRST_DEVICE, false, true};
    RunMenuById(&found_menu, BT_FOUND_FIRST_DEVICE + std::min(count, BT_ROWS_PER_PAGE), TXT_AVAILABLE_DEVICES,
                0, 1, 0);
}

// ----- connected devices -----

CBTDevice* connected[2] = {};

void OnConnectedDevice(int action, int key) {
    const int row = (key & 0x0F) / 3;
    CBTDevice* dev = connected[row];
    if (action == MENU_DRAW) {
        const std::string name = dev ? dev->DeviceName() : "";
        const std::string label =
            dev ? (name.empty() ? dev->Address() : name) + "\n" + BTTypeText(dev->Type()) : "";
        DrawKeyValue(key, label.c_str());
        return;
    }
    if (action != MENU_SELECT || !dev) return;
    if (DeviceMessageBoxById(MSGBOX_YES_NO, TXT_DISCONNECT_FROM_DEVICE) != MSGBOX_YES) return;
    dev->Disconnect();
    // The remaining device moves up to row 0, because the rows in use must be the first ones;
    // menuitems goes from 3 (OK and two devices) to 2. Without a second device the menu closes.
    if (row == 0 && connected[1]) {
        connected[0] = connected[1];
        connected[1] = nullptr;
        --menuitems;
        RedrawMenu(1);
    } else if (row == 1) {
        connected[1] = nullptr;
        --menuitems;
        RedrawMenu(1);
    } else {
        CloseCurrentMenu();
    }
}

const MenuItem connected_rows[] = {
    {CloseMenu, -1, 1, 0x48, SM_MENU_KEY, TXT_OK, 0, 0, 0, 0, 0},
    {OnConnectedDevice, -1, 1, 0x00, WIDE, 0, 0, 0, 0, plat::WHITE, 0},
    {OnConnectedDevice, -1, 1, 0x03, WIDE, 0, 0, 0, 0, plat::WHITE, 0},
};
const MenuHeader connected_menu{MENU_ID_BT_CONNECTED, connected_rows};

void ShowConnectedDevices() {
    if (!bt_module1.bIsOpen()) return;
    // CurrentDevice is asked only when the module has a connection, so a device merely attached is
    // not listed.
    CBTDevice* first = bt_module1.bHasConnectedDevice() ? bt_module1.CurrentDevice() : nullptr;
    CBTDevice* second = bt_module2.bHasConnectedDevice() ? bt_module2.CurrentDevice() : nullptr;
    // A device on module 2 alone takes row 0, so a null first entry means that nothing is
    // connected.
    connected[0] = first ? first : second;
    connected[1] = first ? second : nullptr;
    if (!connected[0]) return;
    RunMenuById(&connected_menu, connected[1] ? 3 : 2, TXT_PHONE_CONFIGURATION, 0, 1, 0);
}

// ----- the BlueTooth Menu -----

void OnConnectedDevicesRow(int action, int) {
    if (action == MENU_SELECT) ShowConnectedDevices();
    if (action == MENU_SELECT) RefreshMenuScreen();
}

void OnPairedDevicesRow(int action, int) {
    if (action != MENU_SELECT) return;
    ShowBTDeviceList(0);
    RefreshMenuScreen();
}

void OnAvailableDevicesRow(int action, int) {
    if (action != MENU_SELECT) return;
    // The mask may still be BT_SPEAKER from the speaker menu's list, which would limit the
    // inquiry.
    list_state.type_mask = 0;
    ShowAvailableDevices();
    RefreshMenuScreen();
}

// The reset row shows the modules' System Information beside it whenever it is drawn.
void OnResetModuleRow(int action, int) {
    if (action == MENU_SELECT) {
        {
            ProgressPopup popup(TXT_PLEASE_WAIT, 0, 0, nullptr);
            InitBTModules(1);
        }
        // Puts the full count of rows back if menuitems holds another value after the reset.
        if (menuitems != BLUETOOTH_ITEMS) {
            menuitems = BLUETOOTH_ITEMS;
            RedrawMenu(1);
        }
    }
    if (action == MENU_DRAW || action == MENU_SELECT) DrawSystemInformationPanel();
}

// The A settings belong to module 1 and the B settings to module 2. Both pairs are sent at each
// step, whichever was changed.
void ApplyGains() {
    bt_module1.SetGain(global_settings.BTInputGainA, global_settings.BTOutputGainA);
    bt_module2.SetGain(global_settings.BTInputGainB, global_settings.BTOutputGainB);
}

// MENU_SELECT adds 1, MENU_SELECT_LEFT takes 1 away, and SetClamped limits the result. The modules
// get the gain at once; the number is drawn for other actions too, such as MENU_DRAW.
template <typename Setting>
void OnGain(Setting& setting, int action, int key) {
    if (action == MENU_SELECT || action == MENU_SELECT_LEFT) {
        setting.SetClamped(setting + (action == MENU_SELECT ? 1 : -1));
        ApplyGains();
    }
    DrawKeyNumber(key, int(setting));
}

void OnInputGainA(int action, int key) {
    OnGain(global_settings.BTInputGainA, action, key);
}
void OnOutputGainA(int action, int key) {
    OnGain(global_settings.BTOutputGainA, action, key);
}
void OnInputGainB(int action, int key) {
    OnGain(global_settings.BTInputGainB, action, key);
}
void OnOutputGainB(int action, int key) {
    OnGain(global_settings.BTOutputGainB, action, key);
}

const MenuItem bluetooth_rows[] = {
    {OnConnectedDevicesRow, -1, 1, 0x00, WIDE, TXT_CONNECTED_DEVICES, 0, 0, 0, 0, 0},
    {OnPairedDevicesRow, -1, 1, 0x10, WIDE, TXT_PAIRED_DEVICES, 0, 0, 0, 0, 0},
    {OnAvailableDevicesRow, -1, 1, 0x20, WIDE, TXT_AVAILABLE_DEVICES, 0, 0, 0, 0, 0},
    {OnResetModuleRow, -1, 1, 0x30, WIDE, TXT_RESET_BT_MODULE, 0, 0, 0, 0, 0},
    {OnInputGainA, TXT_MODULE_INPUT_VOLUME, 2, 0x23, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0, 0},
    {OnOutputGainA, TXT_MODULE_OUTPUT_VOLUME, 2, 0x33, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0, 0},
    {OnInputGainB, TXT_MODULE_INPUT_VOLUME, 2, 0x26, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0, 0},
    {OnOutputGainB, TXT_MODULE_OUTPUT_VOLUME, 2, 0x36, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0, 0},
    {CloseMenu, -1, 1, 0x47, SM_MENU_KEY, TXT_CANCEL, 0, 0, 0, 0, 0},  // a gain stepped stays, as with OK
    {CloseMenu, -1, 1, 0x48, SM_MENU_KEY, TXT_OK, 0, 0, 0, 0, 0},
};
// OnResetModuleRow writes BLUETOOTH_ITEMS to menuitems, so it must be the real length of the
// table.
static_assert(std::size(bluetooth_rows) == BLUETOOTH_ITEMS);
const MenuHeader bluetooth_menu{MENU_ID_BLUETOOTH, bluetooth_rows};

// ----- the speaker menu -----

void OnSpeakerPaired(int action, int) {
    if (action != MENU_SELECT) return;
    ShowBTDeviceList(BT_SPEAKER);
    RefreshMenuScreen();
}

void OnPairSpeaker(int action, int) {
    if (action != MENU_SELECT) return;
    SearchAndPairBTDevice(BT_SPEAKER, TXT_PLEASE_WAIT, PROGRESS_ANIMATED);
    DrawSpeakerStatusPanel();
}

void OnSpeakerDisconnect(int action, int) {
    if (action != MENU_SELECT) return;
    if (bt_audio_output.bIsConnected()) bt_audio_output.Disconnect();
    DrawSpeakerStatusPanel();
}

// The status panel stands beside every drawing of the menu: it is drawn with Cancel, the last key of the
// rows that lie beside it. Cancel closes the menu as OK does: a setting stepped stays.
void OnSpeakerCancel(int action, int key) {
    if (action == MENU_DRAW) DrawSpeakerStatusPanel();
    // Drawing is passed on as well, so CloseMenu gets the same actions as in a row that names it
    // directly.
    CloseMenu(action, key);
}

// The right-hand button adds one, the left-hand one takes one away.
template <typename Setting>
void StepSpeakerSetting(Setting& setting, int action) {
    if (action == MENU_SELECT || action == MENU_SELECT_LEFT)
        setting.SetClamped(setting + (action == MENU_SELECT ? 1 : -1));
}

// The setting is a tone level: up on the menu is one level down, shown as 20 - 2 x level.
void OnSpeakerVolume(int action, int key) {
    if (action == MENU_SELECT || action == MENU_SELECT_LEFT)
        global_settings.BTSpeakerTone.SetClamped(global_settings.BTSpeakerTone +
                                                 (action == MENU_SELECT ? -1 : 1));
    // From level 4 to level 3, one press up, the number shown goes from 12 to 14.
    DrawKeyNumber(key, 20 - 2 * int(global_settings.BTSpeakerTone));
}

// Only the setting changes here; unlike a gain or the beep, no module or device is called.
void OnSpeakerBass(int action, int key) {
    StepSpeakerSetting(global_settings.BTSpeakerBass, action);
    DrawKeyNumber(key, int(global_settings.BTSpeakerBass));
}

void OnSpeakerTreble(int action, int key) {
    StepSpeakerSetting(global_settings.BTSpeakerTreble, action);
    DrawKeyNumber(key, int(global_settings.BTSpeakerTreble));
}

// Whether the device's beeps go out through the speaker too: the speaker's module routes them.
void OnSpeakerBeep(int action, int key) {
    if (action == MENU_SELECT || action == MENU_SELECT_LEFT) {
        StepSpeakerSetting(global_settings.BTSpkBeep, action);
        // Sent after the step, so the device gets the clamped value; a mere redraw sends nothing.
        bt_audio_output.SetBeepRouting(global_settings.BTSpkBeep);
    }
    DrawKeyOnOff(key, global_settings.BTSpkBeep);
}

// The program runs as the device variant whose speaker has tone controls: all nine rows are shown.
const MenuItem speaker_rows[] = {
    {OnSpeakerPaired, -1, 1, 0x00, WIDE, TXT_PAIRED_DEVICES, 0, 0, 0, 0, 0},
    {OnPairSpeaker, -1, 1, 0x10, WIDE, TXT_PAIR_TO_SPEAKER, 0, 0, 0, 0, 0},
    {OnSpeakerDisconnect, -1, 1, 0x20, WIDE, TXT_DISCONNECT, 0, 0, 0, 0, 0},
    {OnSpeakerVolume, TXT_OUTPUT_VOLUME, 2, 0x06, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0, 0},
    {CloseMenu, -1, 1, 0x48, SM_MENU_KEY, TXT_OK, 0, 0, 0, 0, 0},
    {OnSpeakerCancel, -1, 1, 0x47, SM_MENU_KEY, TXT_CANCEL, 0, 0, 0, 0, 0},
    {OnSpeakerBass, TXT_BASS, 2, 0x16, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0, 0},
    {OnSpeakerTreble, TXT_TREBLE, 2, 0x26, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0, 0},
    {OnSpeakerBeep, TXT_BLUETOOTH_BEEP_OUTPUT, 2, 0x36, SM_MENU_KEY, TXT_OFF, TXT_ON, 0, 0, 0, 0},
};
static_assert(std::size(speaker_rows) == BT_SPEAKER_ITEMS);
const MenuHeader speaker_menu{MENU_ID_BT_SPEAKER, speaker_rows};

}  // namespace

// Gives the next page, or the first one again after the last; a single page stays at 0. With 14
// rows to a page and 16 devices, start 0 gives {14, 2} and start 14 gives {0, 14}.
BTListPage NextBTListPage(int start, int count) {
    int next = 0;
    if (count > BT_ROWS_PER_PAGE && start + BT_ROWS_PER_PAGE < count) next = start + BT_ROWS_PER_PAGE;
    return {next, std::min(BT_ROWS_PER_PAGE, count - next)};
}

// The high digit of the key is its line, the low one its column, and a wide key takes three
// columns: key 0x13 on the first page is 3 / 3 + 0 + 1 * 3 = 4. The result is not checked against
// the length of the list.
int BTDeviceRowIndex(int key, int start) {
    return (key & 0x0F) / 3 + start + (key >> 4) * 3;
}

// Answers 0 without opening anything while bt_module_ok is not set.
int ShowBluetoothMenu() {
    if (!bt_module_ok) return 0;
    RunMenuById(&bluetooth_menu, int(std::size(bluetooth_rows)), TXT_BLUETOOTH_MENU, 0, 1, 0);
    return 1;
}

void ShowBTDeviceList(int typeMask) {
    const int count = FilterPairedBTDevices(typeMask);
    // A count of 0 leaves no filter behind, so there is nothing to drop on this way out.
    if (count == 0) return;
    list_state = SListState{typeMask, 0, count, BT_PAIRED_FIRST_DEVICE, false, false};
    RunMenuById(&paired_menu, BT_PAIRED_FIRST_DEVICE + std::min(count, BT_ROWS_PER_PAGE), TXT_PAIRED_DEVICES,
                0, 1, 0);
    // From here on an index means the record itself again.
    DropBTFilter();
}

// CloseCurrentMenu clears in_menu but leaves menutab, so the table pointer alone does not tell
// that the menu is up.
int bBTSpeakerMenuUp() {
    return in_menu && menutab == &speaker_menu ? 1 : 0;
}

int ShowBTSpeakerMenu() {
    RunMenuById(&speaker_menu, int(std::size(speaker_rows)), TXT_BLUETOOTH_SPEAKER_MENU, 0, 1, 0);
    return 1;
}
