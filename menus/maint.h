// The maintenance menu: the device's administration screen (system lock and key locks, error reporting,
// automatic power-down, hardware diagnostics, erasing the vocabulary, the factory reset and "shipping mode",
// which saves and exits), with the system information panel beside it.
//
//     ShowMaintenanceMenu();              // MAINT-MENU; returns when the user leaves the menu
//
// While global_settings.SystemLock is on, the administrative items refuse with the lock message and an
// error beep. The system lock password and its switch are kept in the global settings; turning the lock
// off asks for the password while one is in use. Main thread only.
#pragma once

// The program's version, as the system information panel and the PC's About box show it.
constexpr const char* SOFTWARE_VERSION = "5.04.2 May 5 2010";

// Set when a factory reset or an erase ran inside the menu: the display is cleared when the menu ends.
extern int factory_reset_done;
// Set while the factory reset runs.
extern int resetting_device;

// Runs the maintenance menu (the restricted form while global_settings.SimpleMode is on). Returns 1.
int ShowMaintenanceMenu();
// The rows of the maintenance menu, in table order (a menu key is the index of its row).
enum EMaintenanceItem {
    MAINT_LOCK_SETTINGS,
    MAINT_ERROR_REPORTING,
    MAINT_AUTO_POWER_DOWN,
    MAINT_HARDWARE_DIAGNOSTICS,
    MAINT_ERASE_ALL_VOCABULARY,
    MAINT_FACTORY_RESET,
    MAINT_SHIPPING_MODE,
    MAINT_OK,
    MAINT_CANCEL,
    MAINT_ITEMS
};
// The rows of its "System Lock Settings" menu.
enum ELockSettingsItem {
    LOCK_SYSTEM_LOCK,
    LOCK_USE_PASSWORD,
    LOCK_CHANGE_PASSWORD,
    LOCK_OK,
    LOCK_CANCEL,
    LOCK_FIRST_KEY,  // one row per lockable key follows
    LOCK_ITEMS = LOCK_FIRST_KEY + 5
};
// Draws the system information panel; bFull adds the speech, system, boot loader and Xilinx lines.
void ShowSystemInformation(int bFull);

// The factory reset itself (after the user agreed): every global setting with the reset flag and every user
// area back to the built-in vocabulary and settings. All or nothing: when a step fails, the files and the
// settings are put back as they were and 0 is returned (the user was told); 1 when reset.
int ResetToFactoryDefaults();

// Registers MAINT-MENU (with CTRL pending: the hidden debugging menu).
void RegisterMaintenanceFunctions();

// With the system lock on: asks for the password when one is in use, and answers 1 when it was given
// correctly (the lock stays on until the user turns it off); 0 when refused (a wrong password beeps).
int AskSystemLockPassword();
