// The application tools used by the device runtime: registry key and preferences, window position, PC
// message box, main menu bar and accelerators.
#include "runtime/apptools.h"

#include <vector>

#include "menus/filebrws.h"
#include "menus/menu.h"
#include "pctools/ATtools.h"
#include "platform/files.h"
#include "platform/menubar.h"
#include "platform/msgbox.h"
#include "platform/msgpump.h"
#include "platform/registry.h"
#include "platform/window_msg.h"
#include "runtime/Settings.h"
#include "runtime/hid.h"
#include "runtime/io.h"

namespace {

using plat::ERegistryRoot;
using plat::SMenuEntry;

// Used whenever RegKey.txt gives no name. The path has no root in it, because the callers below
// pass CURRENT_USER separately.
constexpr const char* DEFAULT_PROGRAM_KEY = "Software\\Corvale\\Corvale(Lite) - Talveron ZEPH";
// In bytes, counting the label and the tab as well as the user key's text.
constexpr int MAX_USER_KEY_ITEM_LEN = 255;

// Starts with the default, so the key functions give a usable path even before
// InitApplicationTools has run.
std::string program_key = DEFAULT_PROGRAM_KEY;

// Put together on each call rather than stored, so a key taken from RegKey.txt applies here
// without further work.
std::string PreferencesKey() {
    return program_key + "\\Preferences";
}

// The subkey that holds the saved window position.
std::string RecentKey() {
    return program_key + "\\recent";
}

// The first line of RegKey.txt, without its line end; "" when the file is missing or empty.
std::string ReadRegKeyOverride() {
    std::string text;
    if (!plat::ReadWholeFile("RegKey.txt", text)) return "";
    // Either line-end character stops the search, so "Software\Abc\r\nnote" gives "Software\Abc".
    // Spaces are kept, and a blank first line gives "", which the caller treats as no override.
    const size_t end = text.find_first_of("\r\n");
    return end == std::string::npos ? text : text.substr(0, end);
}

// Ties a device key code to its menu command and to the item's text when the user key is empty.
struct SUserKeyItem {
    int key;
    int command_id;
    const char* text;
};

// BuildMainMenu picks these entries by index, so their order must stay user key 1, 2, 3. The codes
// are not consecutive: 211 is not a user key here. Each text needs its tab, where
// SetUserKeyMenuTexts cuts it.
constexpr SUserKeyItem USER_KEY_ITEMS[] = {{209, IDM_USER_KEY1, "User Key &1\tAlt+1"},
                                           {210, IDM_USER_KEY2, "User Key &2\tAlt+2"},
                                           {212, IDM_USER_KEY3, "User Key &3\tAlt+3"}};

// The default branch serves 212 but also takes any other code, so pass only keys from
// USER_KEY_ITEMS.
const uint8_t* GetUserKeyText(int key) {
    switch (key) {
        case 209:
            return status.Udk1;
        case 210:
            return status.Udk2;
        default:
            return status.Udk3;
    }
}

// The command pairs grayed while a device menu is open.
constexpr int GRAYED_COMMANDS[] = {32719, 32718, 32725, 40002, 40009, 40004,
                                   40005, 40010, 40006, 32702, 32703, 32792};
// These are positions in the menu bar, not command ids: adding or moving a submenu in
// BuildMainMenu changes which menus they hit.
constexpr int GRAYED_TOP_MENUS[] = {1, 4};

// The command ids here must agree with GRAYED_COMMANDS and the accelerator tables. The shortcut
// after a tab is only text; a key works as an accelerator only through an entry in
// GetAcceleratorTable.
std::vector<SMenuEntry> BuildMainMenu() {
    return {
        SMenuEntry::Submenu(
            "&File",
            {SMenuEntry::Item(32700, "&New...\tCtrl+N"), SMenuEntry::Item(32701, "&Open...\tCtrl+O"),
             SMenuEntry::Item(32702, "&Save..."), SMenuEntry::Item(32703, "Save &and Open..."),
             SMenuEntry::Separator(), SMenuEntry::Item(IDM_MEMORY_TRANSFER, "&Memory Transfer (MTI)"),
             SMenuEntry::Item(32716, "Screen &Capture"), SMenuEntry::Separator(),
             SMenuEntry::Item(32717, "&Preferences..."), SMenuEntry::Separator(),
             SMenuEntry::Item(IDM_EXIT, "E&xit")}),
        SMenuEntry::Submenu(
            "&Edit",
            {SMenuEntry::Item(32707, "&Undo\tCtrl+Z"), SMenuEntry::Item(32708, "Cu&t\tCtrl+X"),
             SMenuEntry::Item(32709, "&Copy\tCtrl+C"), SMenuEntry::Item(32710, "&Paste\tCtrl+V"),
             SMenuEntry::Item(32711, "&Delete\tDel"), SMenuEntry::Separator(),
             SMenuEntry::Item(32713, "&Find...\tCtrl+F"), SMenuEntry::Item(32714, "Find &Next\tF3")}),
        SMenuEntry::Submenu("Special &Keys",
                            {SMenuEntry::Item(IDM_TOOLBOX, "Go to &Toolbox\tF9"),
                             SMenuEntry::Item(IDM_USER_KEY1, USER_KEY_ITEMS[0].text),
                             SMenuEntry::Item(IDM_USER_KEY2, USER_KEY_ITEMS[1].text),
                             SMenuEntry::Item(IDM_USER_KEY3, USER_KEY_ITEMS[2].text),
                             SMenuEntry::Item(IDM_SETUP_KEY, "Setup &Key\tF12"), SMenuEntry::Separator(),
                             SMenuEntry::Item(IDM_HIDE_MENU_BAR, "&Hide Menu Bar\tF4")}),
        SMenuEntry::Submenu("&Tools",
                            {SMenuEntry::Item(IDM_WWI, "&Ruzod uver Ivero...\tF11"),
                             SMenuEntry::Item(32720, "Go to &Vocabulary Display\tF2"),
                             SMenuEntry::Item(IDM_BROWSE_ICONS, "&Browse Icons"),
                             SMenuEntry::Item(IDM_LOOKUP_VOCABULARY, "Look up &Vocabulary Location...")}),
        SMenuEntry::Submenu("&Vocabulary",
                            {SMenuEntry::Item(IDM_VOCAB_MANAGEMENT, "Vocabulary &Management..."),
                             SMenuEntry::Item(32797, "Vocabulary &Sort")}),
        SMenuEntry::Submenu("&Help",
                            {SMenuEntry::Item(IDM_HELP, "Corvale/Talveron &ZEPH Help\tF1"),
                             SMenuEntry::Item(IDM_WELCOME, "&Welcome Message..."), SMenuEntry::Separator(),
                             SMenuEntry::Item(IDM_ABOUT, "&About Corvale/Talveron ZEPH...")}),
    };
}

// Both tables are function statics, built on the first call and kept until the program ends, so
// the returned reference stays valid.
const std::vector<plat::SAccelerator>& GetAcceleratorTable(int table_id) {
    using plat::ACCEL_ALT;
    using plat::ACCEL_CONTROL;
    using plat::ACCEL_SHIFT;
    // Has no entries for the editing shortcuts that the Edit menu prints, such as Ctrl+C or Del;
    // those are only in the other table.
    static const std::vector<plat::SAccelerator> main_table = {{'N', ACCEL_CONTROL, 32700},
                                                               {'O', ACCEL_CONTROL, 32701},
                                                               {plat::VK_F4, 0, IDM_HIDE_MENU_BAR},
                                                               {plat::VK_F9, 0, IDM_TOOLBOX},
                                                               {'1', ACCEL_ALT, IDM_USER_KEY1},
                                                               {'2', ACCEL_ALT, IDM_USER_KEY2},
                                                               {'3', ACCEL_ALT, IDM_USER_KEY3},
                                                               {'G', ACCEL_CONTROL, 32715},
                                                               {'Q', ACCEL_CONTROL | ACCEL_SHIFT, 32776},
                                                               {'B', ACCEL_CONTROL | ACCEL_SHIFT, 32775},
                                                               {plat::VK_F2, 0, 32720}};
    // Adds saving, finding and the editing keys, and leaves out Alt+1 to Alt+3 and Ctrl+G, which
    // only the main table has.
    static const std::vector<plat::SAccelerator> wwi_table = {{'N', ACCEL_CONTROL, 32700},
                                                              {'O', ACCEL_CONTROL, 32701},
                                                              {'S', ACCEL_CONTROL, 32702},
                                                              {plat::VK_F2, 0, 32720},
                                                              {plat::VK_F3, 0, 32714},
                                                              {'B', ACCEL_CONTROL | ACCEL_SHIFT, 32775},
                                                              {'Q', ACCEL_CONTROL | ACCEL_SHIFT, 32776},
                                                              {plat::VK_F4, 0, IDM_HIDE_MENU_BAR},
                                                              {plat::VK_F9, 0, IDM_TOOLBOX},
                                                              {'Z', ACCEL_CONTROL, 32707},
                                                              {'X', ACCEL_CONTROL, 32708},
                                                              {'C', ACCEL_CONTROL, 32709},
                                                              {'V', ACCEL_CONTROL, 32710},
                                                              {'F', ACCEL_CONTROL, 32713},
                                                              {plat::VK_DELETE, 0, 32711}};
    return table_id == WWI_ACCELERATORS ? wwi_table : main_table;
}

}  // namespace

// The reference is to the live variable, so a caller that holds on to it sees a later change by
// InitApplicationTools.
const std::string& GetProgramRegistryKey() {
    return program_key;
}

// Must run before the preferences or the window position are read, or they are looked up under the
// default key.
void InitApplicationTools() {
    const std::string override_key = ReadRegKeyOverride();
    // An override replaces the whole path; it is not appended to the default. This comes before
    // the next call, which passes the chosen key on to the recent folders.
    program_key = override_key.empty() ? DEFAULT_PROGRAM_KEY : override_key;
    SetRecentFoldersProgramKey(program_key);
    plat::RegisterWindowMessage("commdlg_FindReplace");
}

int ShowMessageBox(const char* text, const char* caption, uint32_t type) {
    // Tested first, so during the test a pending touch is left alone too. The answer is 1 whatever
    // buttons the type asks for.
    if (test_mode != 0) return 1;
    CancelTouch();
    return plat::ShowMessageBox(text, caption, type);
}

int LoadSaveWindowPosition(WindowRect* rect, int bRead) {
    if (!bRead) {
        // Only the corner is stored, since reading rebuilds the far edges from a fixed size. The
        // casts keep negative coordinates: -5 is stored as 4294967291 and turns back into -5
        // through int32_t.
        return plat::WriteRegistryDwords(
            ERegistryRoot::CURRENT_USER, RecentKey(),
            {{"WindowUpperLeftX", uint32_t(rect->left)}, {"WindowUpperLeftY", uint32_t(rect->top)}});
    }
    // Both values are read into locals first, so when either is missing the caller's rectangle
    // stays as it was. A stored 100, 50 gives right 899 and bottom 649.
    uint32_t x = 0;
    uint32_t y = 0;
    if (!plat::ReadRegistryDword(ERegistryRoot::CURRENT_USER, RecentKey(), "WindowUpperLeftX", x) ||
        !plat::ReadRegistryDword(ERegistryRoot::CURRENT_USER, RecentKey(), "WindowUpperLeftY", y)) {
        return 0;
    }
    *rect = WindowRect{int32_t(x), int32_t(y), int32_t(x) + 799, int32_t(y) + 599};
    return 1;
}

int GetActivationBeeps() {
    uint8_t value = 0;
    if (!plat::ReadRegistryByte(ERegistryRoot::CURRENT_USER, PreferencesKey(), "ActivationBeeps", value)) {
        // The result of this write is ignored: the answer is 0 even if the value could not be
        // created.
        plat::WriteRegistryByte(ERegistryRoot::CURRENT_USER, PreferencesKey(), "ActivationBeeps", 0);
        return 0;
    }
    // The stored byte is returned as it is, 0 to 255, not reduced to 0 or 1.
    return value;
}

int GetShowTips() {
    // The preset is the default: the read's result is ignored, so this relies on a failed read
    // leaving the value untouched. Nothing is written back.
    uint8_t value = 1;
    plat::ReadRegistryByte(ERegistryRoot::CURRENT_USER, PreferencesKey(), "ShowTips", value);
    return value;
}

// The new bar carries the standard user-key texts, so SetUserKeyMenuTexts(0) has to follow to show
// the user's own.
void LocalizeMainMenu() {
    plat::SetMenuBar(BuildMainMenu());
}

void SetUserKeyMenuTexts(int which) {
    for (const SUserKeyItem& item : USER_KEY_ITEMS) {
        // A code that is neither 0 nor in the table matches no item and changes nothing.
        if (which != 0 && which != item.key) continue;
        // Starts from the table's text, not from what the menu shows now, so repeated calls do not
        // pile up and an emptied user key gets its shortcut text back.
        std::string text = item.text;
        const auto* user_text = reinterpret_cast<const char*>(GetUserKeyText(item.key));
        if (user_text[0] != 0) {
            // The tab is at index 11 of "User Key &1\tAlt+1", so 12 characters are kept and a user
            // text "Hello" gives "User Key &1\tHello".
            text = text.substr(0, text.find('\t') + 1) + user_text;
            // With the 12 characters of label and tab, 243 bytes remain for the user's text; the
            // rest is cut from the menu item only.
            if (text.size() > MAX_USER_KEY_ITEM_LEN) text.resize(MAX_USER_KEY_ITEM_LEN);
        }
        plat::SetMenuItemText(item.command_id, text);
    }
}

void EnableMainMenuCommands() {
    // While a device menu is open the commands stay gray, so in_menu must be cleared before this
    // call can have an effect.
    if (in_menu) return;
    const bool wwi_shown = bWwIShown();
    for (int id : GRAYED_COMMANDS) {
        const bool key_item =
            id == IDM_USER_KEY1 || id == IDM_USER_KEY2 || id == IDM_USER_KEY3 || id == IDM_SETUP_KEY;
        // With that window shown, the user-key and setup items are skipped, not grayed: they keep
        // the state they had. The other commands and the top menus are enabled either way.
        if (!key_item || !wwi_shown) plat::EnableMenuItem(id, true);
    }
    for (int position : GRAYED_TOP_MENUS)
        plat::EnableTopMenu(position, true);
}

// Has no in_menu test, unlike its counterpart, and grays the user-key items whether or not the
// other window is shown.
void GrayMainMenuCommands() {
    for (int id : GRAYED_COMMANDS)
        plat::EnableMenuItem(id, false);
    for (int position : GRAYED_TOP_MENUS)
        plat::EnableTopMenu(position, false);
}

// Any id other than WWI_ACCELERATORS selects the main table.
void UseAcceleratorTable(int table_id) {
    plat::SetAcceleratorTable(GetAcceleratorTable(table_id));
}
