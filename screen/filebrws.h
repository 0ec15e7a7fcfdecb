// The device's file browser: a device menu whose twelve wide keys show one page of a folder of the PC, with
// keys to go up, create a folder, select all, change the filter and page through the listing. Users who work
// only through the device screen (touch, scanning, head pointer) pick files and folders with it; one global
// object, file_browser, serves every caller. It also keeps the recent folder of each file kind.
//
//     std::string folder = GetRecentFolder(RECENT_FOLDER_MTI);
//     if (file_browser.Browse(folder, 0, "*.mti\0", "Select the MTI file to load", 0, 0, 0, 1)) {
//         std::string name;
//         while (file_browser.GetNextFile(&name)) Load(folder + "/" + name);
//         SetRecentFolder(RECENT_FOLDER_MTI, folder);
//     }
//
// Places: "My Computer" lists the places of the PC (the data folder, the home folder and mounted removable
// media, platform/hostfolders.h); "Desktop" and "My Documents" are the user's desktop and documents folders.
// The recent-folder kinds (RECENT_FOLDER_MTI ...) are in base/popups.h.
// Paths are host paths (UTF-8); names on the screen are device text. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/popups.h"

// The folder used last for a kind, kept in the registry below the program key; "" when none is stored,
// the kind is unknown or the folder no longer exists.
std::string GetRecentFolder(int kind);
// false when the kind is unknown or the registry could not be written.
bool SetRecentFolder(int kind, const std::string& folder);
// The program's registry key (set by the application tools at start-up).
void SetRecentFoldersProgramKey(const std::string& program_key);

// The folder the programs of this PC are installed in, as this program is: the folder of its own
// executable ("/usr/bin" for an installed copy), read once and kept; "" when it cannot be told. The PC
// tools' dialogs that ask for an outside program start there.
const std::string& GetProgramFilesDir();

// Start places.
constexpr int PLACE_PATH = 0;
constexpr int PLACE_DESKTOP = 1;
constexpr int PLACE_MY_COMPUTER = 2;
constexpr int PLACE_MY_DOCUMENTS = 3;

constexpr int MAX_BROWSE_ENTRIES = 8065;
constexpr int BROWSE_PAGE_ENTRIES = 12;

// The rows of the browser, in table order (a menu key is the index of its row): its command keys, then one
// row per entry of the page.
enum EFileBrowserItem {
    BROWSER_UP,
    BROWSER_CREATE_FOLDER,
    BROWSER_SELECT_ALL,
    BROWSER_ADVANCED,
    BROWSER_PREVIOUS_ITEMS,
    BROWSER_MORE_ITEMS,
    BROWSER_CANCEL,
    BROWSER_OK,
    BROWSER_FIRST_ENTRY,
    BROWSER_ITEMS = BROWSER_FIRST_ENTRY + BROWSE_PAGE_ENTRIES
};
constexpr int MAX_BROWSE_NAME = 128;
constexpr int MAX_BROWSE_PATH = 260;

// The entry that removes an empty folder while deleting.
inline constexpr const char* DELETE_FOLDER_ENTRY = "../DELETE";

// The information a file cell shows for a memory image (".mti") from the file's first MTI_HEAD_BYTES bytes:
// the device family and what the image holds ("QJ/QZ Pages   ", "One Area   "), or "???   " for a file
// that is not a memory transfer stream (its first byte is not 'v').
constexpr size_t MTI_HEAD_BYTES = 64;
constexpr size_t MTI_AREAS_AT = 5;        // '1' one user area, '6' the entire device
constexpr size_t MTI_HEADER_TEXT_AT = 7;  // the header text: the family, then what the image holds
std::string MtiInfoLabel(std::string_view head);

struct FileEntry {
    uint8_t flags = 0;      // low four bits: selected; high four bits: 1 folder or place
    uint8_t attribute = 0;  // bit 0: not writable
    std::string name;       // device text, at most MAX_BROWSE_NAME characters (places: label "\n" kind)
    std::string host;       // the host name (files and folders) or the host path (places)

    bool bIsFolder() const { return (flags >> 4) != 0; }
    bool bIsSelected() const { return (flags & 0x0F) != 0; }
    bool bIsWritable() const { return (attribute & 1) == 0; }
};

// The picture at the left of a list cell: a folder (places and folders), and for a file in multi-choice
// mode (outside folder mode) the marked box when it is chosen, the unmarked box when not.
enum class EEntryPicture { NONE, FOLDER, MARKED, UNMARKED };
// Colours of the pictures (COLORREF), as drawn; a dimmed picture (an entry that cannot be chosen) is grey.
constexpr uint32_t FOLDER_PICTURE_FILL = 0x0050C8F0;
constexpr uint32_t MARK_PICTURE_TICK = 0x00008000;
constexpr uint32_t DIMMED_PICTURE_FILL = 0x00A0A0A0;

class CFileBrowser {
public:
    // Runs the browse menu. start_place PLACE_PATH starts at path (or "My Computer" when it is empty).
    // filter: patterns such as "*.bmp", each ended by a NUL, the list ended by an empty one; nullptr for
    // none ("*.*", and show-all outside folder mode). bMulti: a file press toggles, OK confirms; else a file
    // press chooses it. bFolder: only folders are listed, OK chooses the current one. bNested 0 saves and
    // restores the page and mode around the menu. True when something was chosen; path is then the folder.
    bool Browse(std::string& path, int start_place, const char* filter, const char* msg, int bWriteNeeded,
                int bMulti, int bFolder, int bNested);
    // After Browse: the next selected file's host name, 1; 0 after the last one (the listing is freed).
    int GetNextFile(std::string* file);
    void CopyFilePath(std::string* path) const;
    // The display form of a real path ("Desktop/...", "My Documents/..." or the path); sets the place.
    void MakeDisplayPath(std::string& path);
    // Spells a name with the device text entry, starting from the text in name ("" for none), checking its
    // characters; 1 when a name was spelled (in name), 0 with "" when the user cancelled.
    int EnterName(char* name, int max_length, const char* prompt, const char* start_folder);
    // Goes to a special place; false when it cannot be found.
    bool SelectSpecialFolder(int kind);

    // Menu steps, also used by the menu's handlers.
    void ListFolder(const std::string& path);
    void ListPlaces();
    void GoUp();
    // Whether there is no folder above: at the Desktop, or at "My Computer" when only removable drives are
    // offered.
    bool bAtTop() const;
    void PressEntry(int index);
    void SelectAll();
    void Page(int step);
    void CreateFolder();
    int CountRows() const;
    EEntryPicture PictureOf(const FileEntry& entry) const;
    const std::vector<FileEntry>& Entries() const { return m_aNames; }

    // Set by callers around one Browse.
    int m_bRemovableOnly = 0;
    int m_bOfferFolderDeletion = 0;

    std::string m_szFilePath;  // the current folder; "" in the "My Computer" view
    int m_place = PLACE_MY_COMPUTER;
    std::string m_szDisplayPath;          // as shown
    std::vector<std::string> m_patterns;  // ".bmp" (the text after the star)
    std::string m_filter_text;            // "*.bmp;*.gif;"
    std::string m_saved_filter_text;
    std::string m_msg;
    std::vector<FileEntry> m_aNames;
    int m_page_start = 0;
    int m_selected = 0;
    int m_bSelectAllState = 0;
    int m_bShowAll = 0;
    int m_bSingle = 0;
    int m_bFolderMode = 0;
    int m_bWriteNeeded = 0;
    int m_next_file = 0;
    int m_result = 1;  // 0 when the menu ended with something chosen

private:
    void ShowListingPrompt();
    bool bAdmits(const std::string& lower_name);
    void SortEntries();
    void EndMenu(int result);
};

extern CFileBrowser file_browser;

// The three-key menu that asks where to save a kind of file (kinds as the recent folders): the pre-set folder
// path (or "My Documents") or another one chosen with Browse. True when a folder was chosen (in path).
enum ESaveFolderItem {
    SAVE_FOLDER_USE_PRESET,
    SAVE_FOLDER_CHOOSE_DIFFERENT,
    SAVE_FOLDER_CANCEL,
    SAVE_FOLDER_ITEMS
};
bool ChooseSaveFolder(std::string& path, int start_place, int kind, const char* title, int bWriteNeeded,
                      int bMulti, int bFolder, int bNested);

// The device's choice of one file for a pattern ("*.wav"): starts at the kind's recent folder, remembers
// the folder chosen. 1 with the host path in path (at least MAX_BROWSE_PATH + 1 bytes), 0 with "" when
// cancelled or when the path is too long.
int BrowseForDeviceFile(char* path, const char* pattern, int titleText);
