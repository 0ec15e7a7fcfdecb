// The SETTINGS MENU and the three saved-settings slots.
#include "menus/settingsmenu.h"

#include <cstdio>
#include <iterator>

#include "base/Settings.h"
#include "base/fncodes.h"
#include "base/function_table.h"
#include "base/txt.h"
#include "base/upcalls.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "screen/msgbox.h"

namespace {

// Stores the settings in force under one of three slots, or puts a slot in force, from a menu and
// from three function codes. Both routes to using a slot pass through ConfirmUseSettings, which
// refuses a slot that still equals the defaults before it asks, so TakeSavedSettings runs after a
// Yes. Saving asks too, then copies status into the slot. The slots are shared globals, and a slot
// number other than 1 or 2 selects the third.
CSettings& SavedSettingsSlot(int slot) {
    return slot == 1 ? saved_settings1 : slot == 2 ? saved_settings2 : saved_settings3;
}

// A slot that was never saved holds the defaults of every setting: using it would reset the settings.
bool bSlotHoldsSavedSettings(int slot) {
    // Both sides are written out under the same slot number, so the number itself cannot make the
    // texts differ. A slot saved while every setting stood at its default therefore counts as
    // unsaved as well.
    CSettingsWriter saved, defaults;
    SavedSettingsSlot(slot).AppendSection(saved, slot);
    CSettings().AppendSection(defaults, slot);
    return saved.Text() != defaults.Text();
}

int RunSettingsSlot(int code, int) {
    // Relies on the three codes being consecutive: FN_SETTINGS_1 + 2 gives slot 3.
    const int slot = code - FN_SETTINGS_1 + 1;
    if (!ConfirmUseSettings(slot, 1)) return 0;
    TakeSavedSettings(SavedSettingsSlot(slot));
    return 1;
}

// A row of the SETTINGS MENU: column 0 saves the settings in force under the row's slot, the others use it.
void SettingsSlotItem(int action, int key) {
    // The high four bits of the key are the row and the low four the column: 0x13 is row 1, column
    // 3 and uses slot 2, while 0x10 saves slot 2. Moving a row of the table to another key changes
    // what it does.
    const int slot = (key >> 4) + 1;
    const bool save = (key & 15) == 0;
    char text[MAX_MSGBOX_LEN + 1];
    if (action == MENU_DRAW) {
        std::snprintf(text, sizeof text, TXT[save ? TXT_SAVE_SETTINGS : TXT_USE_SETTINGS], slot);
        DrawKeyText(key, 11, text, 1, 0, 0);
        return;
    }
    if (action != MENU_SELECT) return;
    if (!save) {
        if (ConfirmUseSettings(slot, 1)) TakeSavedSettings(SavedSettingsSlot(slot));
        return;
    }
    std::snprintf(text, sizeof text, TXT[TXT_ARE_YOU_SURE_YOU_WANT_TO], slot);
    if (DeviceMessageBox(MSGBOX_YES_NO, text) != MSGBOX_YES) return;
    SavedSettingsSlot(slot).CopyFrom(status);
    std::snprintf(text, sizeof text, TXT[TXT_SAVED_CURRENT_SETTINGS_UNDER], slot);
    ShowPrompt(text);
}

const MenuItem settings_slot_rows[] = {
    {SettingsSlotItem, -1, 1, 0x00, 11, 0, 0, 0, 0, 0, 0},
    {SettingsSlotItem, -1, 1, 0x03, 11, 0, 0, 0, 0, 0, 0},
    {SettingsSlotItem, -1, 1, 0x10, 11, 0, 0, 0, 0, 0, 0},
    {SettingsSlotItem, -1, 1, 0x13, 11, 0, 0, 0, 0, 0, 0},
    {SettingsSlotItem, -1, 1, 0x20, 11, 0, 0, 0, 0, 0, 0},
    {SettingsSlotItem, -1, 1, 0x23, 11, 0, 0, 0, 0, 0, 0},
    {CloseMenu, -1, 1, 0x48, 9, TXT_OK, 0, 0, 0, 0, 0},
    {CloseMenu, -1, 1, 0x47, 9, TXT_CANCEL, 0, 0, 0, 0, 0},
};
static_assert(std::size(settings_slot_rows) == SETTINGS_MENU_ITEMS);
const MenuHeader settings_slot_menu{MENU_ID_SETTINGS_SLOTS, settings_slot_rows};

int RunSettingsMenu(int, int) {
    RunMenuById(&settings_slot_menu, int(std::size(settings_slot_rows)), TXT_SETTINGS_MENU, 1, 1, 0);
    return 1;
}

}  // namespace

int ConfirmUseSettings(int slot, int bAnnounce) {
    char text[128];
    if (!bSlotHoldsSavedSettings(slot)) {
        std::snprintf(text, sizeof text,
                      "Nothing is saved under #%d Settings.\nYour settings stay as they are.", slot);
        DeviceMessageBox(MSGBOX_OK, text);
        return 0;
    }
    std::snprintf(text, sizeof text,
                  "Are you sure you want to replace your current settings with Settings #%d?", slot);
    if (DeviceMessageBox(2, text) != 6) return 0;
    if (bAnnounce) {
        std::snprintf(text, sizeof text, "Using #%d Settings", slot);
        DeviceMessageBox(1, text);
    }
    return 1;
}

void RegisterSettingsMenuFunctions() {
    for (const int code : {FN_SETTINGS_1, FN_SETTINGS_2, FN_SETTINGS_3})
        RegisterFunctionHandler(code, RunSettingsSlot);
    RegisterFunctionHandler(FN_SETTINGS_MENU, RunSettingsMenu);
}
