// The transfer menu and its function code.
#include <iterator>

#include "links/mti.h"
#include "menus/menu.h"
#include "runtime/Settings.h"
#include "runtime/fncodes.h"
#include "runtime/function_table.h"
#include "runtime/io.h"
#include "runtime/txt.h"

namespace {

constexpr int BUTTON = 9;
constexpr int TXT_TRANSFER_MENU = 266;
constexpr int TXT_MTI_METHOD = 288;
constexpr int TXT_MTI_BAUD_RATE = 262;
constexpr int TXT_DOWN_ARROW = 679;
constexpr int TXT_UP_ARROW = 678;

// The transfer method of the "MTI Method" row: 0 AUTO, 1 Serial, 2 USB Disk, 4 SD Card. On the PC every
// method saves and loads a file; the method only chooses the row table.
int mti_method = 0;
bool table_changed = false;

const char* MethodText(int method) {
    switch (method) {
        case 1:
            return TXT[289];
        case 2:
            return TXT[298];
        case 4:
            return TXT[295];
        default:
            return TXT[707];
    }
}

void OnLoadEntireDevice(int action, int) {
    if (action != MENU_SELECT) return;
    LoadMtiFile(MTI_MODE_LOAD, 0);
    RedrawMenu(1);
}

void OnSaveEntireDevice(int action, int) {
    if (action != MENU_SELECT) return;
    SaveMtiFile(0);
    RedrawMenu(1);
}

void OnMtiMethod(int action, int key) {
    const int before = mti_method;
    if (action == MENU_SELECT) mti_method = mti_method == 0 ? 1 : mti_method == 1 ? 2 : 4;
    if (action == MENU_SELECT_LEFT) mti_method /= 2;
    if ((before >= 2) != (mti_method >= 2)) {
        // The other row table: the menu closes and opens again with it.
        table_changed = true;
        in_menu = 0;
        return;
    }
    DrawKeyValue(key, MethodText(mti_method));
}

void OnMtiBaudRate(int action, int key) {
    static const char* const RATES[] = {"110",  "300",   "1200",  "2400",  "4800",
                                        "9600", "19200", "38400", "57600", "115200"};
    if (action == MENU_SELECT) status.MtiBaudRate.SetClamped(status.MtiBaudRate + 1);
    if (action == MENU_SELECT_LEFT) status.MtiBaudRate.SetClamped(status.MtiBaudRate - 1);
    DrawKeyValue(key, RATES[int(status.MtiBaudRate)]);
}

const MenuItem serial_rows[] = {
    {OnLoadEntireDevice, -1, 1, 0x00, BUTTON, 263, 0, 0, 0, 0, 0},
    {OnSaveEntireDevice, -1, 1, 0x10, BUTTON, 264, 0, 0, 0, 0, 0},
    {OnMtiMethod, TXT_MTI_METHOD, 2, 0x06, SM_MENU_KEY, TXT_DOWN_ARROW, TXT_UP_ARROW, 0, 0, 0, 0},
    {OnMtiBaudRate, TXT_MTI_BAUD_RATE, 2, 0x16, SM_MENU_KEY, TXT_DOWN_ARROW, TXT_UP_ARROW, 0, 0, 0, 0},
    {CancelMenuChanges, -1, 1, 0x47, BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0},
    {CloseMenu, -1, 1, 0x48, BUTTON, TXT_OK, 0, 0, 0, 0, 0},
};
const MenuHeader serial_menu{0, serial_rows};

const MenuItem disk_rows[] = {
    {OnLoadEntireDevice, -1, 1, 0x00, BUTTON, 263, 0, 0, 0, 0, 0},
    {OnSaveEntireDevice, -1, 1, 0x10, BUTTON, 264, 0, 0, 0, 0, 0},
    {OnMtiMethod, TXT_MTI_METHOD, 2, 0x06, SM_MENU_KEY, TXT_DOWN_ARROW, TXT_UP_ARROW, 0, 0, 0, 0},
    {CancelMenuChanges, -1, 1, 0x47, BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0},
    {CloseMenu, -1, 1, 0x48, BUTTON, TXT_OK, 0, 0, 0, 0, 0},
};
const MenuHeader disk_menu{0, disk_rows};

}  // namespace

int ShowTransferMenu() {
    do {
        table_changed = false;
        if (mti_method >= 2)
            RunMenuById(&disk_menu, int(std::size(disk_rows)), TXT_TRANSFER_MENU, 1, 1, 0);
        else
            RunMenuById(&serial_menu, int(std::size(serial_rows)), TXT_TRANSFER_MENU, 1, 1, 0);
    } while (table_changed);
    return 1;
}

namespace {

int RunTransferMenu(int, int bExecute) {
    if (test_mode == RANDOM_KEYS_TEST) return 0;
    return bExecute ? ShowTransferMenu() : 1;
}

}  // namespace

void RegisterMtiFunctions() {
    RegisterFunctionHandler(FN_TRANSFER_MEMORY_MENU, RunTransferMenu);
}
