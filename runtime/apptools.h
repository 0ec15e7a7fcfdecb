// The application tools the device runtime needs at start-up and around the main window: the program's
// registry key and preferences, the saved window position, the PC message box, the main menu bar with
// its accelerator tables, and the helpers that keep the menu bar in step with the device.
//
//     InitApplicationTools();                       // once, before the window exists
//     LocalizeMainMenu();                            // the menu bar in the current language
//     SetUserKeyMenuTexts(0);                        // the user-key items show the user keys' texts
//     UseAcceleratorTable(MAIN_ACCELERATORS);
//     if (GetActivationBeeps()) ...
//
// The program key is "Software\Corvale\Corvale(Lite) - Talveron ZEPH" below HKCU unless the file
// "RegKey.txt" in the data folder names another. Main thread only.
#pragma once

#include <cstdint>
#include <string>

// Resource ids of the two accelerator tables: the device screen's and the Ruzod uver Ivero window's.
constexpr int MAIN_ACCELERATORS = 148;
constexpr int WWI_ACCELERATORS = 149;

// Menu command ids of the main menu bar.
constexpr int IDM_MEMORY_TRANSFER = 32718;
constexpr int IDM_MEMORY_TRANSFER2 = 32719;
constexpr int IDM_LOOKUP_VOCABULARY = 32724;
constexpr int IDM_BROWSE_ICONS = 32725;
constexpr int IDM_WWI = 32727;
constexpr int IDM_WELCOME = 32738;
constexpr int IDM_HELP = 32739;
constexpr int IDM_VOCAB_MANAGEMENT = 1047;
constexpr int IDM_EXIT = 40001;
constexpr int IDM_TOOLBOX = 40002;
constexpr int IDM_HIDE_MENU_BAR = 40003;
constexpr int IDM_USER_KEY1 = 40004;
constexpr int IDM_USER_KEY2 = 40005;
constexpr int IDM_SETUP_KEY = 40006;
constexpr int IDM_ABOUT = 40008;
constexpr int IDM_TOOLBOX2 = 40009;
constexpr int IDM_USER_KEY3 = 40010;

// The program's registry key below HKCU (set by InitApplicationTools).
const std::string& GetProgramRegistryKey();

// Start-up of the PC tools: the program's registry key (RegKey.txt may name another) and the Find/Replace
// message.
void InitApplicationTools();

// A PC message box (MB_* flags of platform/msgbox.h); any pending touch is cancelled first. Shows nothing
// and answers 1 during the random-keys test. The owner is the main window.
int ShowMessageBox(const char* text, const char* caption, uint32_t type);

// The main window's position: the top-left corner of its client area in desktop pixels.
struct WindowRect {
    int left;
    int top;
    int right;
    int bottom;
};
// bRead: fills the rectangle (left..left + 799, top..top + 599) from the stored position; 0 when a value is
// missing. Otherwise stores the rectangle's top-left; 0 when the registry could not be written.
int LoadSaveWindowPosition(WindowRect* rect, int bRead);

// One-byte preferences under <program key>\Preferences.
int GetActivationBeeps();  // "ActivationBeeps", created as 0 when missing
int GetShowTips();         // "ShowTips", 1 when missing

// The main menu bar (built in the current language) and its accelerators.
void LocalizeMainMenu();
// Rewrites the user-key items (209, 210, 212 = user key 1, 2, 3; 0 = all three): a set user key's text
// replaces the shortcut part after the tab.
void SetUserKeyMenuTexts(int which);
void EnableMainMenuCommands();
void GrayMainMenuCommands();
// Makes one of the two accelerator tables current.
void UseAcceleratorTable(int table_id);
