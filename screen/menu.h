// Device menus: every settings screen, choice list and dialog of the device is a table of items, each drawn
// as one or two keys on the emulated screen, run modally until one of its handlers closes it.
//
// A menu is data (a MenuHeader and an array of MenuItem rows, mostly constant tables) plus one handler per
// item. The handler is called with MENU_DRAW whenever the menu is drawn (it shows its current value with
// DrawKeyValue), with MENU_SELECT when its button (or the right-hand button of a two-button item) is chosen
// and with MENU_SELECT_LEFT for the left-hand button. A handler ends its menu by clearing in_menu:
//
//     void OnVolume(int action, int key) {
//         if (action == MENU_SELECT) status.Volume.SetClamped(status.Volume + 1);
//         if (action == MENU_SELECT_LEFT) status.Volume.SetClamped(status.Volume - 1);
//         DrawKeyNumber(key, status.Volume);
//     }
//     const MenuItem volume_rows[] = {
//         {OnVolume, TXT_SPEAKER_VOLUME, 2, 0x10, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP},   // title,
//         arrows {CloseMenu, -1, 1, 0x05, 9, TXT_OK, 0}, {CancelMenuChanges, -1, 1, 0x06, 9, TXT_CANCEL, 0},
//         // the settings as they were
//     };
//     const MenuHeader volume_menu{MENU_ID_SPEECH, volume_rows};
//     RunMenuById(&volume_menu, 3, 11, 0, 1, 0);            // returns once a handler cleared in_menu
//
// While a menu runs, a click on an item arrives from the window procedure as the item's index (bit 7 for
// the right-hand button, see HitTestMenuItem); Enter, Esc, Y and N choose the OK, Cancel, YES and NO items.
// Menus nest: an inner RunMenu records the outer menu's items, count and prompt line and puts them back when
// it returns. Everything here runs on the main thread.
#pragma once

#include <cstdint>
#include <vector>

#include "base/Settings.h"
#include "base/txt_ids.h"
#include "platform/gdi.h"
#include "screen/keygrid.h"
#include "screen/menu_ids.h"

struct KeyHit;

// Item handler: action MENU_DRAW, MENU_SELECT or MENU_SELECT_LEFT, and the item's key byte.
using MenuHandler = void (*)(int action, int key);

constexpr int MENU_DRAW = 0;
constexpr int MENU_SELECT = 2;
constexpr int MENU_SELECT_LEFT = 3;

// How far a two-button value row steps for an action: +1 for its right-hand button, -1 for its left-hand one,
// 0 for drawing.
inline int ValueStep(int action) {
    return action == MENU_SELECT ? 1 : action == MENU_SELECT_LEFT ? -1 : 0;
}

// The longest prompt line, in characters.
constexpr int MAX_MENU_MSG = 256;
// The key type of the standard menu button (the only one that may carry two buttons).
constexpr int SM_MENU_KEY = 0;
// A key code inside a menu: the item index, with this bit for the right-hand button of a two-button item.
constexpr int MENU_RIGHT_BUTTON = 0x80;
// HitTestMenuItem's answer for a point on no item.
constexpr int NO_MENU_ITEM = 0xFFFF;
// The right-hand button lies this far right of the left-hand one; the column between shows the value.
constexpr int MENU_RIGHT_BUTTON_OFFSET_PX = 176;
// The prediction byte that marks a menu button in pred_keys (scanning and dwell visit only those).
constexpr uint8_t MENU_KEY_MARK = 16;
// Key faces of menu items (MenuItem::keytype): a button, and a button as wide as two cells.
constexpr int BUTTON = 9;
constexpr int WIDE = 11;

// One row of a menu table (40 bytes on the device, whose handler pointer has 4 bytes).
struct MenuItem {
    MenuHandler opt_fn;
    int label;        // text id of the title drawn above the item; -1 none
    int buttons;      // 1, or 2 (only with keytype SM_MENU_KEY)
    KeyLocation key;  // the item's cell
    uint8_t keytype;  // key face 0, 1, 5, 7, 8, 9 or 11
    int label1;       // text id of the (left-hand) button's text
    int label2;       // text id of the right-hand button's text
    int x;            // cell position in screen pixels; y == 0: placed by key
    int y;
    uint32_t colour;  // 0: the key type's face; else the face filled with this colour (bits 0-23)
    int number;       // 0: none; else printed small at the top left of the face
};

// A row of a menu table: a standard menu button at (row, column) of the grid.
constexpr MenuItem CellButton(MenuHandler handler, int row, int column, int text, int title = -1) {
    return MenuItem{handler, title, 1, KeyLocation(row << 4 | column), SM_MENU_KEY, text, 0, 0, 0, 0, 0};
}
// The same with a left-hand and a right-hand button.
constexpr MenuItem CellTwoButtons(MenuHandler handler, int row, int column, int title, int label1,
                                  int label2) {
    return MenuItem{handler, title, 2, KeyLocation(row << 4 | column), SM_MENU_KEY, label1, label2, 0,
                    0,       0,     0};
}

// A menu's id: one of DEVICE_MENUS (screen/menu_ids.h), checked when the program is compiled, so that every
// menu has its help topic. Menus made up by tests of the menu machinery take MenuId::Unlisted.
class MenuId {
public:
    consteval MenuId(int id) : m_id(id) {
        if (!bIsDeviceMenuId(id)) throw "a device menu's id comes from DEVICE_MENUS";
    }
    static constexpr MenuId Unlisted(int id) { return MenuId(id, 0); }
    constexpr operator int() const { return m_id; }

private:
    constexpr MenuId(int id, int) : m_id(id) {}
    int m_id;
};

struct MenuHeader {
    MenuId id;
    const MenuItem* menu_ptr;
};

// The menu state (in_menu, nonzero while a menu runs, is in runtime/globals.h): menutab / menuitems are the
// current menu and its item count; current_item is the item chosen last in the running menu (-1 none yet).
extern const MenuHeader* menutab;
extern int menuitems;
extern int current_item;
// The pointer hook of the running menu (nullptr: none): the touch handling offers it every point before the
// menu's items; it answers 1 when it took the point (the menu sees no key), 0 otherwise. The colour picker
// sets it while its field and slider are shown, through MenuPointerHookScope.
using MenuPointerHook = int (*)(int x, int y);
extern MenuPointerHook menu_pointer_hook;
class MenuPointerHookScope {
public:
    explicit MenuPointerHookScope(MenuPointerHook hook) : m_previous(menu_pointer_hook) {
        menu_pointer_hook = hook;
    }
    ~MenuPointerHookScope() { menu_pointer_hook = m_previous; }
    MenuPointerHookScope(const MenuPointerHookScope&) = delete;
    MenuPointerHookScope& operator=(const MenuPointerHookScope&) = delete;

private:
    MenuPointerHook m_previous;
};

// What a menu's screen shows besides its buttons that a user chooses (the rows of a list), for scanning:
// groups of entries, framed as a group after the menu's keys and then one entry at a time. The menu sets
// them while that screen is shown, through MenuScanGroupsScope. `shown` is asked whenever the scan list is
// built; `choose` (with the entry's value) answers the key code the choice posts into the menu's key queue,
// -1 for none. Both are called under the scan lock, on the main thread or the timer thread.
struct MenuScanEntry {
    plat::RECT face;  // the entry on the screen
    int value;
};
struct MenuScanGroup {
    plat::RECT frame;  // around the group's entries
    std::vector<MenuScanEntry> entries;
};
struct MenuScanGroups {
    std::vector<MenuScanGroup> (*shown)();
    int (*choose)(int value);
};
extern const MenuScanGroups* menu_scan_groups;
class MenuScanGroupsScope {
public:
    explicit MenuScanGroupsScope(const MenuScanGroups* groups) : m_previous(menu_scan_groups) {
        menu_scan_groups = groups;
    }
    ~MenuScanGroupsScope() { menu_scan_groups = m_previous; }
    MenuScanGroupsScope(const MenuScanGroupsScope&) = delete;
    MenuScanGroupsScope& operator=(const MenuScanGroupsScope&) = delete;

private:
    const MenuScanGroups* m_previous;
};

// The settings as they were when the running menu opened (Cancel rows copy them back).
extern CSettings settings_backup;

// Runs a menu modally; returns when a handler has cleared in_menu (or the device shuts down). title
// (nullptr: keep the prompt line) becomes the prompt line. bSaveUiMode: the page and mode are saved before
// and restored after. bClear: the menu area is cleared first; with 0 the menu is drawn over the screen and
// the prediction marks under it come back afterwards. bKeepEditorHidden: the caller shows the editor again.
void RunMenu(const MenuHeader* menu, int items, const char* title, int bSaveUiMode, int bClear,
             int bKeepEditorHidden);
// RunMenu drawn over the screen (bClear 0), keeping the prompt line, for a caller that saved the screen
// under it and puts it back: the screen that was running is not drawn again. Under a progress pop-up that
// redraw would paint an empty key area in place of the menu and the pop-up behind it.
void RunMenuOverSavedScreen(const MenuHeader* menu, int items);
// RunMenu with the text titleId as title (0: keep the prompt line).
void RunMenuById(const MenuHeader* menu, int items, int titleId, int bSaveUiMode, int bClear,
                 int bKeepEditorHidden);

// The common handlers. CloseMenu ends the menu (the OK / Done row). CancelMenuChanges ends it and puts the
// settings back as they were when the menu opened (keeping the current page); CancelAudioMenuChanges also
// re-programs the audio route and redraws the volume bars.
void CloseMenu(int action, int key);
void CancelMenuChanges(int action, int key);
void CancelAudioMenuChanges(int action, int key);
// settings_backup := status.
void SaveSettingsBackup();

// Runs the handler of a menu choice (an item index, | MENU_RIGHT_BUTTON for the right-hand button of a
// two-button item) as the menu loop does; for modal screens that read the key queue themselves.
void SelectMenuItem(int key);
// Redraws every item (bClear: on a cleared menu area) and marks their keys in pred_keys.
void RedrawMenu(int bClear);
// After a handler changed the screen: the menu on a cleared area, the key queue emptied.
void RefreshMenuScreen();
void DrawMenuItem(int index);
// DrawMenuItem of the first item with this handler, and what the handler draws on it (its value).
void RedrawItemByHandler(MenuHandler handler);

// The item under a screen point: its index, | MENU_RIGHT_BUTTON for the right-hand button; NO_MENU_ITEM
// when none. out (when given) gets the item's cell, its key type as layout and the answer as key.
int HitTestMenuItem(int x, int y, KeyHit* out = nullptr);
// The key cell (row << 4 | column) of a HitTestMenuItem answer: the right-hand button two columns right of
// the item's key; -1 for no item or an item placed by pixels.
int GetMenuItemCellKey(int hit);
// The button standing on key cell `key` (a two-button item's right-hand button two cells right of its key):
// its index, | MENU_RIGHT_BUTTON for a right-hand button; NO_MENU_ITEM when none.
int FindMenuButtonOnKey(int key);
// Whether a button (as HitTestMenuItem answers) is placed by pixels rather than on its key cell.
bool bMenuButtonPlacedByPixels(int hit);
// The screen rectangle of a button's face (as HitTestMenuItem answers); empty for no button.
plat::RECT GetMenuButtonFace(int hit);
// The first item whose button text is textId; -1 when none.
int FindMenuItemByLabel(int textId);
// The first item with this key and (keytype < 0 or) this key type; 0 when none.
int FindMenuItemByKey(int key, int keytype);
// The item a PC character chooses in the current menu (Enter OK or YES, Esc Cancel or NO, Y YES, N NO, the
// Page Up and Page Down keys the items of those names); -1 when it chooses none.
int FindMenuItemForPcChar(int pc);

// The prompt line of the title bar: text, or text CR LF text2. Drawn at once while the editor is hidden.
void ShowPrompt(const char* text, const char* text2 = nullptr);
void ShowPromptById(int id1, int id2);
const char* GetPromptLine();
void DrawMenuTitleBar();
// a CR LF b (and the texts by id) in one static buffer, for use as a title.
const char* JoinMessageLines(const char* a, const char* b);
const char* JoinPromptsById(int id1, int id2);

// The value box between the two buttons of the item at key (row << 4 | column).
void DrawKeyValue(int key, const char* text);
// The names of an on/off value: "OFF" for 0, "ON" for 1.
inline constexpr int value_text_ids[2] = {TXT_OFF, TXT_ON};
// DrawKeyValue of "ON" or "OFF".
void DrawKeyOnOff(int key, int on);
// DrawKeyValue of a number in decimal.
void DrawKeyNumber(int key, int value);
// DrawKeyValue on the key of every item with this handler.
void DrawValueForHandler(MenuHandler handler, const char* text);
// A text box of a key type on a key cell (inside a menu at the position of the item with that key and key
// type when it has one).
void DrawKeyText(int key, int keytype, const char* text, int bClear, uint32_t colour, int bHighlight,
                 plat::CDeviceContext* hdc = nullptr);
// A label in the device's bitmap font centred on the white text box of a key (placed as DrawKeyText places
// it): one character in the extra large font (30 x 50), a longer label in the large one (15 x 25).
void DrawKeyBitmapLabel(int key, int keytype, const char* text);
// A button text in the face of a key type whose cell is at (x, y): '|' breaks lines, arrow texts are drawn
// in the device font. The text takes the picture area of a key shape unless a word would only fit the
// whole face; a word is broken only when no font keeps it whole. colour with bit 31 fills the box with bits
// 0-23 first; else the box is white.
void DrawTextBox(int x, int y, int keytype, const char* text, int bClear, uint32_t colour, int bHighlight,
                 plat::CDeviceContext* hdc = nullptr);
// Text in the 8 x 12 device font; with bClear the band from x - margin to the text's end + margin is
// filled with bg first.
void DrawSmallTextAt(int x, int y, plat::COLORREF fg, plat::COLORREF bg, const char* text, int bClear,
                     int margin, plat::CDeviceContext* hdc = nullptr);

// Records the menu state and puts it back at the end of its scope: used around nested menus and every
// modal screen that installs items of its own.
class MenuStateSaver {
public:
    MenuStateSaver() = default;
    ~MenuStateSaver();
    MenuStateSaver(const MenuStateSaver&) = delete;
    MenuStateSaver& operator=(const MenuStateSaver&) = delete;

    // Records in_menu and, in a menu with bSaveItems, the items, count and prompt line.
    void Save(int bSaveItems);
    // Reinstalls what Save recorded (once).
    void Restore();
    // Restore, then the menu that was running comes back whole, over whatever was drawn in between.
    void RestoreAndRedraw();
    // 1 when Save found a menu running.
    int bWasInMenu() const { return m_in_menu; }

private:
    int m_in_menu = 0;
    const MenuHeader* m_menutab = nullptr;
    int m_menuitems = 0;
    int m_current_item = -1;
    char m_prompt[MAX_MENU_MSG + 1] = "";
    int m_saved_items = 0;
    int m_done = 1;
};

// The status keys of a modal screen: up to four keys (codes STATUS_KEY_CODE .. + 3) at the right of the
// status strip.
constexpr int MAX_STATUS_KEYS = 4;
// Where the status keys stand: side by side, the last one ending at STATUS_KEYS_RIGHT_PX.
constexpr int STATUS_KEYS_RIGHT_PX = 795;
constexpr int STATUS_KEY_PITCH_PX = 88;
constexpr int STATUS_KEY_TOP_PX = 73;
constexpr int STATUS_KEY_WIDTH_PX = 86;
constexpr int STATUS_KEY_HEIGHT_PX = 62;
struct StatusKeyEntry {
    int key;     // STATUS_KEY_CODE .. STATUS_KEY_CODE + 3
    int textId;  // the key's text
};
class CStatusKeyMenu {
public:
    void SetKeys(const StatusKeyEntry* entries, int count);
    void ClearKeys();
    // The key code under a point, -1 none; out gets the key's cell.
    int HitTest(int x, int y, KeyHit* out) const;
    void DrawKeys() const;
    // The face of the key shown at position index (0 the leftmost, code STATUS_KEY_CODE + index).
    plat::RECT KeyFace(int index) const;

    const StatusKeyEntry* m_pMenuTab = nullptr;
    int m_iMenuItems = 0;
};
extern CStatusKeyMenu status_keys;
// 1 while status keys are shown.
int bStatusBarHasItems();
