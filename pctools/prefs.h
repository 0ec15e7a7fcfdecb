// The PC side's registry store: the program's key, one-byte preferences, the last used files, the window
// position and the installation entries other programs of the family look for.
//
//     InitRegistryKey();                              // once at start-up: RegKey.txt may name another key
//     RegisterInstall();
//     if (GetPreference(PREF_SHOW_TIPS)) ...          // created with its default on first read
//     TogglePreference(PREF_SHOW_TIPS);               // the new state
//     SaveRecentFile(host_path, IDM_EMAIL_BMP);       // "BMPfile"
//
// Everything lives below the program's key in HKEY_CURRENT_USER: "Preferences", "recent" (also the file
// browser's recent folders), "Install" and "Extensions". Every accessor reads or writes the registry on each
// call; nothing is cached. Main thread only.
#pragma once

#include <cstdint>
#include <string>

// The one-byte preferences under "Preferences".
enum EPreference {
    PREF_SHOW_TIPS,
    PREF_SHOW_INSTRUCTIONS,
    PREF_SHOW_KEY_BACKGROUND,
    PREF_SHOW_ICONS_ONLY,
    PREF_SHOW_CORE_ONLY,
    PREF_SHOW_PHRASES,
    PREF_DRAW_ALL_ICONS_ONE_SIZE,
    PREF_SHOW_SEQUENCE_CHOICES,
    PREF_SHOW_LABELS,
    PREF_WINDOWS_FILE_PICKER,
    PREF_WWI_SETUP_DIALOG,
    PREF_ACTIVATION_BEEPS,
    PREF_VOCAB_MANAGEMENT_WINDOWS_STYLE,
    PREF_COUNT
};

// Menu commands whose last file is remembered: memory transfer, screen capture, vocabulary document.
constexpr int IDM_EMAIL_MTI = 32716;
constexpr int IDM_EMAIL_BMP = 32721;
constexpr int IDM_EMAIL_RTF = 32736;

// Sets the program's key: the first line of "RegKey.txt" in the data folder, or the default key.
void InitRegistryKey();
const std::string& GetProgramRegistryKey();

// The stored byte; a missing value is written with its default and the default returned. When the
// registry cannot be written the answer is 1 (0 for icons only, core only and activation beeps).
// "WindowsFilePicker" and "VocabManagementWindowsStyle" answer 0 during the random-keys test. Automatic
// phrase handling never creates the "Preferences" key: before another preference did, both its getter and
// its toggle answer 1 and write nothing.
int GetPreference(EPreference preference);
// Flips a stored byte (0 becomes 1, anything else 0) and returns the new state. A value never stored is
// not written and its default state returned (activation beeps: written as 1).
int TogglePreference(EPreference preference);
inline int GetShowTips() {
    return GetPreference(PREF_SHOW_TIPS);
}
inline int GetActivationBeeps() {
    return GetPreference(PREF_ACTIVATION_BEEPS);
}

// "IconDisplaySize": written as 4 when missing (0 when it cannot be written). The setter changes only a
// stored value and returns the value it was given.
int GetIconDisplaySize();
int SetIconDisplaySize(int size);

// The last file of a command (IDM_EMAIL_MTI, _BMP, _RTF); other commands are ignored. "" when none.
void SaveRecentFile(const std::string& path, int command);
std::string GetRecentFile(int command);

// The folder of the last opened or saved document; "" when none. An empty folder is not stored.
std::string GetMyDocsDir();
void SetMyDocsDir(const std::string& folder);

// The main window's position: the top-left corner of its client area in desktop pixels.
struct WindowRect {
    int left;
    int top;
    int right;
    int bottom;
};
// bRead: fills the rectangle (left..left + 799, top..top + 599) from the stored position; 0 when a value is
// missing or lies outside any desktop (the rectangle is then untouched). Otherwise stores the rectangle's
// top-left; 0 when the registry could not be written.
int LoadSaveWindowPosition(WindowRect* rect, int bRead);

// The "Install" entries of a program's key (this program's when key is empty): its folder and program
// file; "" when missing.
std::string GetInstallLocation(const std::string& key = {});
std::string GetProgramName(const std::string& key = {});
// Writes this program's "Install" entries where they differ, and its entry under
// "Software\Haldric Osvane Apps\<last part of the key>" whose "KeyName" is the whole key.
void RegisterInstall();
// The family key whose sub-keys name the programs of the family.
constexpr const char* FAMILY_APPS_KEY = "Software\\Haldric Osvane Apps";
