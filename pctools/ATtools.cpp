// Start-up steps, message box, user-key items, welcome dialog, outside programs, screen dump and the
// program-switch items.
#include "pctools/ATtools.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "access/touch.h"
#include "base/Settings.h"
#include "base/io.h"
#include "base/lebytes.h"
#include "base/txt.h"
#include "base/upcalls.h"
#include "pctools/email.h"
#include "pctools/localize.h"
#include "pctools/menucmds.h"
#include "pctools/prefs.h"
#include "platform/files.h"
#include "platform/menubar.h"
#include "platform/msgbox.h"
#include "platform/msgpump.h"
#include "platform/paths.h"
#include "platform/pcdialogs.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "screen/display.h"
#include "screen/filebrws.h"
#include "screen/store.h"

namespace {

using plat::ERegistryRoot;
using plat::SMenuEntry;

// Joins the device window to the PC around it: menu bar upkeep, message boxes, a bitmap dump of
// the screen and the launching of other installed programs. At start-up the registry key is set up
// first; later the menu bar is loaded, edited and grayed. Editing the bar also fills switch_table,
// which pairs menu commands with registry keys. RunProgramSwitchItem resolves a chosen command
// through that table, so it recognises nothing until the table is built. Failed file work is
// reported through the shared message box, which stays silent in test mode.
constexpr int MAX_USER_KEY_ITEM_LEN = 255;
constexpr const char* SCREEN_DUMP_NAME = "BMP\\SCREENDUMP.BMP";
constexpr uint32_t BMP_HEADERS_BYTES = 14 + 40;

// The position in this array is the offset from IDM_GO_TO_FIRST_PROGRAM, so the order has to stay
// that of the two items in the loaded menu.
constexpr const char* SIBLING_PROGRAM_KEYS[] = {"Software\\Haldric Osvane Company\\Brindlewick ZEPH",
                                                "Software\\Haldric Osvane Company\\Quellstone ZEPH"};

struct SUserKeyItem {
    int key;
    int command_id;
    int text_id;
    const char* shortcut;
};

constexpr SUserKeyItem USER_KEY_ITEMS[] = {{209, IDM_USER_KEY1, TXT_USER_KEY_1_ALT, "\tAlt+1"},
                                           {210, IDM_USER_KEY2, TXT_USER_KEY_1_ALT + 1, "\tAlt+2"},
                                           {212, IDM_USER_KEY3, TXT_USER_KEY_1_ALT + 2, "\tAlt+3"}};

// Keeps the registry key and not a folder, so the install location is looked up afresh when the
// item is chosen.
struct SSwitchProgram {
    int command;
    std::string key;
};

// The program-switch items of this run.
std::vector<SSwitchProgram> switch_table;

const uint8_t* GetUserKeyMessage(int key) {
    switch (key) {
        case 209:
            return status.Udk1;
        case 210:
            return status.Udk2;
        default:
            return status.Udk3;
    }
}

std::string LastKeyPart(const std::string& key) {
    const size_t slash = key.rfind('\\');
    return slash == std::string::npos ? "??" : key.substr(slash + 1);
}

// Sizes are compared first because std::equal reads b for as many characters as a has. The cast to
// unsigned char matters: tolower is undefined for most negative values.
bool EqualIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool bIsSwitchProgram(const std::string& key) {
    return std::any_of(switch_table.begin(), switch_table.end(),
                       [&](const SSwitchProgram& program) { return EqualIgnoringCase(program.key, key); });
}

// A negative position turns into a huge size_t and fails the bounds test as well. The pointer
// leads into bar, so it is valid only while bar lives and its entries are not moved.
std::vector<SMenuEntry>* FindTopMenu(std::vector<SMenuEntry>& bar, int position) {
    return size_t(position) < bar.size() ? &bar[size_t(position)].items : nullptr;
}

// The two sibling programs keep their items when installed; every other program of the family whose
// entry names an installed key gets an item "Go to <name>".
void AddProgramSwitchItems() {
    switch_table.clear();
    std::vector<SMenuEntry> bar = plat::GetMenuBar();
    std::vector<SMenuEntry>* tools = FindTopMenu(bar, MENU_POS_TOOLS);
    if (tools == nullptr) return;
    for (int i = 0; i < 2; ++i) {
        const int command = IDM_GO_TO_FIRST_PROGRAM + i;
        if (!GetInstallLocation(SIBLING_PROGRAM_KEYS[i]).empty()) {
            switch_table.push_back({command, SIBLING_PROGRAM_KEYS[i]});
            continue;
        }
        // The loaded menu already holds this item, so a sibling that is not installed has it taken
        // out and gets no table entry.
        std::erase_if(*tools, [command](const SMenuEntry& entry) {
            return entry.kind == SMenuEntry::EKind::ITEM && entry.id == command;
        });
    }
    // The first two ids stay reserved for the siblings even when one is absent. A number is used
    // up only when an entry passes the tests below, so the added items get consecutive ids.
    int next_command = IDM_GO_TO_FIRST_PROGRAM + 2;
    for (const std::string& name : plat::ListRegistrySubKeys(ERegistryRoot::CURRENT_USER, FAMILY_APPS_KEY)) {
        if (next_command > IDM_GO_TO_LAST_PROGRAM) break;
        std::string key;
        plat::ReadRegistryString(ERegistryRoot::CURRENT_USER, std::string(FAMILY_APPS_KEY) + "\\" + name,
                                 "KeyName", key);
        // Skips entries that could not be started, duplicates of a program already in the table
        // (compared without case) and this program itself.
        if (key.empty() || GetInstallLocation(key).empty() || GetProgramName(key).empty() ||
            bIsSwitchProgram(key) || EqualIgnoringCase(key, GetProgramRegistryKey()))
            continue;
        const int command = next_command++;
        switch_table.push_back({command, key});
        char text[300];
        std::snprintf(text, sizeof text, TXT[TXT_GO_TO], LastKeyPart(key).c_str());
        tools->push_back(SMenuEntry::Item(command, text));
    }
    while (!tools->empty() && tools->back().kind == SMenuEntry::EKind::SEPARATOR)
        tools->pop_back();
    plat::SetMenuBar(bar);
}

void GrayUnavailableCommands(const std::vector<SMenuEntry>& entries) {
    for (const SMenuEntry& entry : entries) {
        if (entry.kind == SMenuEntry::EKind::SUBMENU)
            GrayUnavailableCommands(entry.items);
        else if (entry.kind == SMenuEntry::EKind::ITEM && !bIsMenuCommandAvailable(entry.id))
            plat::EnableMenuItem(entry.id, false);
    }
}

}  // namespace

void InitApplicationTools() {
    InitRegistryKey();
    SetRecentFoldersProgramKey(GetProgramRegistryKey());
    RegisterInstall();
    plat::RegisterWindowMessage("commdlg_FindReplace");
}

void InitMainWindowTools() {
    LoadMainMenu();
    SetWwIMenuState(0);
    AddProgramSwitchItems();
    // Runs last so that the bar it reads already includes the switch items.
    GrayUnavailableCommands(plat::GetMenuBar());
}

int ShowMessageBox(const std::string& text, const std::string& caption, uint32_t type) {
    if (test_mode != 0) return 1;
    CancelTouch();
    return plat::ShowMessageBox(text, caption, type);
}

void SetUserKeyMenuTexts(int which) {
    for (const SUserKeyItem& item : USER_KEY_ITEMS) {
        if (which != 0 && which != item.key) continue;
        std::string text = TXT[item.text_id];
        const auto* message = reinterpret_cast<const char*>(GetUserKeyMessage(item.key));
        if (message[0] != 0) {
            text = text.substr(0, text.find('\t')) + " ";
            // With an 11-character start and the 6 characters of the tab and "Alt+1", 255 - 11 - 6
            // leaves 238 for the message. The max keeps a long name from making room negative,
            // which would turn into a huge buffer size.
            const int room =
                std::max(0, MAX_USER_KEY_ITEM_LEN - int(text.size()) - int(std::strlen(item.shortcut)));
            std::vector<char> shown(size_t(room) + 1);
            RenderMessageText(message, room, shown.data(), 1);
            text += std::string(shown.data()) + item.shortcut;
        }
        // Runs for unset keys too, which puts the standard text back after a message has been
        // cleared.
        plat::SetMenuItemText(item.command_id, text);
    }
}

void ShowTipsDialog() {
    plat::SCheckDialogRequest request = LocalizeWelcomeBox();
    request.checked = GetShowTips() != 0;
    bool checked = request.checked;
    // The preference is toggled, not assigned, so it may only be touched when the box was
    // confirmed with a different value.
    if (plat::ShowCheckDialog(request, &checked) && checked != request.checked)
        TogglePreference(PREF_SHOW_TIPS);
}

void ShowAboutBox() {
    plat::ShowAboutDialog(LocalizeAboutBox());
}

void ShowLastErrorText(int bSkip) {
    const std::string& reason = plat::GetLastFileError();
    if (bSkip || reason.empty()) return;
    ShowMessageBox(reason, "", plat::MB_OK);
}

bool RunProgram(const std::string& command_line) {
    return plat::StartProgram(command_line);
}

// Rows must fill a multiple of 4 bytes, so row_bytes adds 3 and clears the low two bits. For 5 by
// 2 pixels a row of 15 bytes is padded to 16, the image takes 32 and the file 54 + 32 = 86.
std::string BuildBitmapFile(const plat::CSurface& surface) {
    const int width = surface.GetWidth();
    const int height = surface.GetHeight();
    const uint32_t row_bytes = (uint32_t(width) * 3 + 3) & ~3u;
    const uint32_t image_bytes = row_bytes * uint32_t(height);
    std::string file = "BM";
    AppendLe32(file, BMP_HEADERS_BYTES + image_bytes);
    AppendLe32(file, 0);
    AppendLe32(file, BMP_HEADERS_BYTES);
    AppendLe32(file, 40);
    AppendLe32(file, uint32_t(width));
    AppendLe32(file, uint32_t(height));
    AppendLe16(file, 1);
    AppendLe16(file, 24);
    AppendLe32(file, 0);  // BI_RGB
    AppendLe32(file, image_bytes);
    for (int i = 0; i < 4; ++i)
        AppendLe32(file, 0);
    for (int y = height - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            const plat::COLORREF colour = surface.GetPixelColor(x, y);
            row += char(plat::GetBlue(colour));
            row += char(plat::GetGreen(colour));
            row += char(plat::GetRed(colour));
        }
        row.resize(row_bytes, '\0');
        file += row;
    }
    return file;
}

int SaveScreenCapture() {
    plat::CreateFolder("BMP");
    std::string bitmap;
    {
        // The lock covers just the reading of the pixels; it is released before the file is
        // written, so slow disk work does not hold the screen.
        CScreenLock lock;
        bitmap = BuildBitmapFile(GetScreenSurface());
    }
    SaveRecentFile(plat::ResolvePathOrEmpty(SCREEN_DUMP_NAME), IDM_EMAIL_BMP);
    if (plat::SaveFileAtomically(SCREEN_DUMP_NAME, bitmap)) return 1;
    ShowLastErrorText(0);
    return 0;
}

// true means the command was recognised, not that a program started; a program that is no longer
// installed also answers true after the user is told.
bool RunProgramSwitchItem(int command) {
    const auto program =
        std::find_if(switch_table.begin(), switch_table.end(),
                     [command](const SSwitchProgram& entry) { return entry.command == command; });
    if (program == switch_table.end()) return false;
    const std::string folder = GetInstallLocation(program->key);
    if (folder.empty()) {
        char text[300];
        std::snprintf(text, sizeof text, TXT[TXT_NOT_AVAILABLE_2021], LastKeyPart(program->key).c_str());
        ShowMessageBox(text, "", plat::MB_OK | plat::MB_ICONINFORMATION);
        return true;
    }
    plat::StartProgram("\"" + folder + "/" + GetProgramName(program->key) + "\"", folder);
    return true;
}
