// The SETTINGS MENU and SETTINGS-1 .. SETTINGS-3: the three stored copies of the settings (saved_settings1
// .. saved_settings3 of base/Settings.h), each saved from the settings in force or put in force after a
// confirmation.
//
//     RegisterSettingsMenuFunctions();   // at start-up: SETTINGS-MENU and the three slot codes
//
// Main thread only.
#pragma once

// The rows of the SETTINGS MENU, in table order: "Save #n Settings" and "Use #n Settings" of each slot.
enum ESettingsMenuItem {
    SETTINGS_MENU_SAVE_1,
    SETTINGS_MENU_USE_1,
    SETTINGS_MENU_SAVE_2,
    SETTINGS_MENU_USE_2,
    SETTINGS_MENU_SAVE_3,
    SETTINGS_MENU_USE_3,
    SETTINGS_MENU_OK,
    SETTINGS_MENU_CANCEL,
    SETTINGS_MENU_ITEMS
};
// Asks whether to replace the settings by saved slot 1..3; 1 for Yes (then "Using #n Settings" when
// bAnnounce). A slot where nothing was saved (every setting its default) is refused with a message, 0.
int ConfirmUseSettings(int slot, int bAnnounce);
// Registers the handlers of SETTINGS-MENU and SETTINGS-1 .. SETTINGS-3.
void RegisterSettingsMenuFunctions();
