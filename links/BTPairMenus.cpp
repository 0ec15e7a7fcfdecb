// The Bluetooth items of the access-method and output menus.
#include "links/BTPairMenus.h"

#include <iterator>

#include "base/io.h"
#include "base/txt_ids.h"
#include "links/BTDevice.h"
#include "links/BTDeviceList.h"
#include "links/BTMenus.h"
#include "links/BTModule.h"
#include "links/BTPanels.h"
#include "runtime/globals.h"
#include "runtime/keyqueue.h"
#include "runtime/randomkeys.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "screen/msgbox.h"
#include "screen/progress.h"

namespace {

// The first switch wins when both are connected, so one press of Disconnect drops one switch and a
// second press is needed for the other. Null means that neither is connected.
CBTDevice* ConnectedSwitch() {
    if (bt_switch1.bIsConnected()) return &bt_switch1;
    if (bt_switch2.bIsConnected()) return &bt_switch2;
    return nullptr;
}

void OnSwitchPaired(int action, int) {
    if (action != MENU_SELECT) return;
    ShowBTDeviceList(BT_SWITCH);
    RefreshMenuScreen();
    DrawBluetoothStatusPanel();
}

void OnPairSwitch(int action, int) {
    if (action != MENU_SELECT) return;
    PairWithBTSwitch();
}

void OnSwitchDisconnect(int action, int) {
    if (action != MENU_SELECT) return;
    if (CBTDevice* dev = ConnectedSwitch()) dev->Disconnect();
    DrawBluetoothStatusPanel();
}

// The panel is drawn with the menu's last key, so that it stands beside every drawing of the menu.
void OnSwitchMenuCancel(int action, int key) {
    // CloseMenu gets every action, draws included, because it also has to draw the key itself.
    if (action == MENU_DRAW) DrawBluetoothStatusPanel();
    CloseMenu(action, key);
}

// The rows must keep the order of EBTSwitchMenuItem, and Cancel must stay last: its handler draws
// the panel once the other keys are drawn.
const MenuItem bt_switch_rows[] = {
    {OnSwitchPaired, -1, 1, 0x13, WIDE, TXT_PAIRED_DEVICES, 0, 0, 0, 0, 0},
    {OnPairSwitch, -1, 1, 0x23, WIDE, TXT_PAIR_WITH_SWITCH, 0, 0, 0, 0, 0},
    {OnSwitchDisconnect, -1, 1, 0x33, WIDE, TXT_DISCONNECT, 0, 0, 0, 0, 0},
    {CloseMenu, -1, 1, 0x48, BUTTON, TXT_OK, 0, 0, 0, 0, 0},
    {OnSwitchMenuCancel, -1, 1, 0x47, BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0},
};
// This catches a row added without its enum value, but not two rows swapped.
static_assert(std::size(bt_switch_rows) == BT_SWITCH_ITEMS);
const MenuHeader bt_switch_menu{MENU_ID_BT_SWITCH, bt_switch_rows};

}  // namespace

// Compares the table's address, so a menu opened on top of this one gives 0 and the status panel
// is not drawn over it.
int bBTSwitchMenuUp() {
    return in_menu && menutab == &bt_switch_menu ? 1 : 0;
}

int SearchBTDevices(int type, int textId, int kind, int moduleMask) {
    ProgressPopup search(textId, 1, kind, nullptr);
    int found = 0;
    // Only an empty inquiry is repeated: a count above 0 or a failure of -1 leaves at once, before
    // any key is taken from the queue.
    do
        found = InquireBTDevices(type, &search, moduleMask);
    while (found == 0 && PopKeyEvent(0) != 0 && !bIsDeviceQuitting());
    return found;
}

int SearchAndPairBTDevice(int type, int textId, int kind) {
    if (!bt_module_ok || bRandomKeysRunning()) return 0;
    if (SearchBTDevices(type, textId, kind, BT_ALL_MODULES) <= 0) return 0;
    CBTDevice* dev = FindFreeBTDevice(SelectedBTDeviceInfo(0));
    // Pairing takes record 0 of the search. Without a free device object dev is null, and the user
    // gets the same failure message as after a failed connection.
    if (dev) {
        // The block ends the pop-up's life before the message box below opens.
        ProgressPopup busy(TXT_PLEASE_WAIT, 0, PROGRESS_PLAIN, nullptr);
        PairBTDevice(dev, 0, BT_ALL_MODULES);
    }
    // The device's own state decides here, not the answer of PairBTDevice.
    if (dev && dev->bIsConnected()) return 1;
    DeviceMessageBoxById(MSGBOX_OK, TXT_DEVICE_FAILED_TO_CONNECT);
    return 0;
}

void ShowBTSwitchMenu() {
    RunMenuById(&bt_switch_menu, int(std::size(bt_switch_rows)), TXT_BLUETOOTH_SWITCH_MENU, 0, 1, 0);
}

void PairWithBTSwitch() {
    SearchAndPairBTDevice(BT_SWITCH, TXT_SEARCHING_FOR_BLUETOOTH_SWITCH, PROGRESS_PLAIN);
    DrawBluetoothStatusPanel();
}

void ShowPairedBTAdapters() {
    ShowBTDeviceList(BT_COMP_ACCESS);
    RefreshMenuScreen();
}

void PairWithBTAdapter() {
    SearchAndPairBTDevice(BT_COMP_ACCESS, TXT_SEARCHING_FOR_BLUETOOTH_ADAPTER, PROGRESS_PLAIN);
    DrawBluetoothStatusPanel();
}

void DisconnectBTAdapter() {
    if (bt_comp_access.bIsConnected()) bt_comp_access.Disconnect();
    DrawBluetoothStatusPanel();
}
