// The menu bar of the main window and the accelerator table, built from a plain description.
//
// The device describes its menus as data (ids, texts with "&" mnemonics and "\t" shortcut hints,
// separators, submenus, grayed and checked states) and changes single items by id at run time. Choosing
// an item posts WM_COMMAND (wParam = id) to the window procedure (platform/msgpump.h); a grayed item cannot
// be chosen. Accelerators turn key presses on the screen into WM_COMMAND (wParam = id | 1 << 16) before
// any WM_KEYDOWN or WM_CHAR would be sent; only the current table is used, and it works with the menu bar
// hidden. Texts are Windows-1252. Main thread only.
//
//     using plat::SMenuEntry;
//     plat::SetMenuBar({SMenuEntry::Submenu("&File", {SMenuEntry::Item(32700, "&New...\tCtrl+N"),
//                                                     SMenuEntry::Separator(),
//                                                     SMenuEntry::Item(40001, "E&xit")})});
//     plat::SetAcceleratorTable({{'N', plat::ACCEL_CONTROL, 32700}, {plat::VK_F4, 0, 40003}});
//     plat::EnableMenuItem(40001, false);
//
// The description is kept whether or not the window exists yet; the window shows it when it is created.
// An id may appear more than once: the calls then change every item with that id.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace plat {

struct SMenuEntry {
    enum class EKind { ITEM, SEPARATOR, SUBMENU };

    EKind kind = EKind::ITEM;
    int id = 0;        // command id of an item (WM_COMMAND wParam), 0..65535
    std::string text;  // Windows-1252, "&" marks the mnemonic, text after "\t" shows as the shortcut
    bool grayed = false;
    bool checked = false;
    std::vector<SMenuEntry> items;  // of a submenu

    static SMenuEntry Item(int id, std::string text, bool grayed = false, bool checked = false);
    static SMenuEntry Separator();
    static SMenuEntry Submenu(std::string text, std::vector<SMenuEntry> items);
};

// Replaces the whole bar. The top-level entries are normally submenus.
void SetMenuBar(const std::vector<SMenuEntry>& top_entries);
// The current description, with every change made since.
std::vector<SMenuEntry> GetMenuBar();

void ShowMenuBar(bool shown);
bool IsMenuBarShown();

// By command id; false when no item has the id.
bool EnableMenuItem(int id, bool enabled);
bool CheckMenuItem(int id, bool checked);
bool SetMenuItemText(int id, const std::string& text_cp1252);
bool IsMenuItemEnabled(int id);
bool IsMenuItemChecked(int id);
std::string GetMenuItemText(int id);
// A top-level menu by position from 0; false when there is none.
bool EnableTopMenu(int position, bool enabled);

// Acts as if the user chose the item: posts its WM_COMMAND unless it is grayed or unknown (false then).
bool ChooseMenuItem(int id);
// Opens a top-level menu by position from 0 as a click on its title does; the keys then go to the menu
// (platform/window_input.h). False when there is no such menu or no menu bar.
bool OpenTopMenu(int position);

// A pop-up menu at a device pixel of the screen, run modally: answers the chosen item's id, or 0 when the
// user closed it without a choice (no WM_COMMAND is sent). Items may carry checked and grayed states. Without
// a main window, or without a desktop (offscreen), nothing is shown and the answer is 0 unless a hook is set.
// face_name and size_px, when given, set the items' font (the device's own menu font).
int TrackPopupMenu(const std::vector<SMenuEntry>& items, int device_x, int device_y,
                   const std::string& face_name = {}, int size_px = 0);
// When set, every pop-up menu is answered by the hook instead of being shown (tests). Pass {} to remove.
using PopupMenuHook = std::function<int(const std::vector<SMenuEntry>& items, int device_x, int device_y)>;
void SetPopupMenuHook(PopupMenuHook hook);

// Modifier bits of an accelerator, as on the system the table was designed on.
constexpr unsigned ACCEL_SHIFT = 0x04;
constexpr unsigned ACCEL_CONTROL = 0x08;
constexpr unsigned ACCEL_ALT = 0x10;

struct SAccelerator {
    unsigned virtual_key = 0;  // VK_* of platform/window_msg.h; letters and digits as 'A', '1'
    unsigned modifiers = 0;    // ACCEL_* bits, all of which must be held (and no others)
    int command_id = 0;
};

void SetAcceleratorTable(const std::vector<SAccelerator>& table);
// The command of a key press with exactly these modifiers, or -1.
int FindAccelerator(unsigned virtual_key, unsigned modifiers);

}  // namespace plat
