// The key pop-up menu and key copy, cut and paste.
#include "runtime/keypopup.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "access/scan.h"
#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/buffer.h"
#include "base/io.h"
#include "base/txt.h"
#include "menus/menu.h"
#include "menus/msgbox.h"
#include "platform/menubar.h"
#include "platform/msgpump.h"
#include "platform/window_msg.h"
#include "runtime/devio.h"
#include "runtime/globals.h"
#include "runtime/io_screen.h"
#include "runtime/keyqueue.h"
#include "screen/Editor.h"
#include "screen/display.h"
#include "screen/keygrid.h"
#include "screen/keytable.h"
#include "screen/page.h"
#include "vocab/dbase.h"
#include "vocab/iconpred.h"
#include "vocab/orvndl.h"

int popup_key = -1;

namespace {

constexpr int FIRST_POPUP_COMMAND = 32793;  // Setup, Cut, Copy, Paste
constexpr int POPUP_TEXTS[] = {TXT_SETUP, TXT_CUT_1007, TXT_COPY_1008, TXT_PASTE_1009};
constexpr int KEY_WAIT_FLAGS = 126;
constexpr plat::COLORREF FRAME_RED = 0x0033FF;  // RGB(255, 51, 0)
constexpr int FRAME_PX = 8;
constexpr int SAVED_AREA_TOP = 141;  // the key area the pop-up saves and puts back

// What the key clipboard holds of one key.
struct SKeyClipboard {
    bool full = false;
    bool tool_key = false;  // a key whose own text is its message (not an icon of a sequence)
    std::string text;
    char label[DB_LABEL_LEN + 1] = "";
    char icon[DB_ICON_NAME_LEN + 1] = "";
    int has_recording = 0;
    int colour = DB_NO_COLOR;
    int transparent = 0;
    int dependent = 0;
    int area = 0;
};
SKeyClipboard cp_data;

// The sequence an icon key would complete now: the current icons and the key's icon.
std::string KeySequence(int key) {
    std::string sequence(reinterpret_cast<const char*>(icon_seq), size_t(icon_seq_len));
    sequence += char(int(key_table[key].Icon));
    return sequence;
}

// The database key of a page key: {page & 0x3F, page >> 6, location}.
std::string PageKeyOf(int key) {
    const int page = GetKeyPage(key);
    return std::string{char(page & 0x3F), char(page >> 6), char(key)};
}

bool bRefusedForMasking() {
    if (!status.VocabMasking) return false;
    DeviceMessageBoxById(MSGBOX_OK, TXT_YOU_MUST_TURN_VOCABULARY);
    return true;
}

bool bRefusedForLock() {
    if (!global_settings.SystemLock) return false;
    ShowSystemLockMessage();
    return true;
}

// Not on the toolbox page: back to the page before it, and refused when that is still the toolbox page.
bool bRefusedOnToolbox() {
    if (bIsCommMode() || status.CrntPage != TOOLBOX_PAGE) return false;
    ReturnToPreviousPage();
    if (bIsCommMode() || status.CrntPage != TOOLBOX_PAGE) return false;
    ErrorBeep(0);
    return true;
}

bool bUsableKey(int key) {
    const bool grid_key = key >= 0 && key < KEY_TABLE_SIZE && key <= LAST_GRID_KEY;
    if (grid_key && !qwerty_shown && !(bIsCommMode() && bIsActivityKey(key))) return true;
    ErrorBeep(0);
    return false;
}

// The key asked for when none was given; -1 when cancelled.
int KeyOrAsk(int key, int promptId) {
    if (key >= 0) return key;
    return AskForKeyToChange(TXT[promptId], KEY_WAIT_FLAGS);
}

// Reads the key's definition into the clipboard; false when the key holds nothing to copy.
bool CopyDefinition(int key) {
    cp_data = SKeyClipboard{};
    cp_data.area = global_settings.Area;
    if (bIsCommMode() && key_table[key].bHasText()) {
        const KeyRecord& record = key_table[key];
        cp_data.tool_key = true;
        cp_data.text.assign(reinterpret_cast<const char*>(static_cast<const uint8_t*>(record.Contents)),
                            size_t(record.Contents.Length()));
        std::snprintf(cp_data.label, sizeof cp_data.label, "%s", static_cast<const char*>(record.Label));
        std::snprintf(cp_data.icon, sizeof cp_data.icon, "%s", static_cast<const char*>(record.IconFile));
        cp_data.colour = record.Color;
        cp_data.transparent = record.Transparent;
        cp_data.dependent = record.IsDependent;
        cp_data.full = true;
        return true;
    }
    const std::string db_key = bIsCommMode() ? KeySequence(key) : PageKeyOf(key);
    const int area = bIsCommMode() ? ORV_AREA : PAGE_AREA;
    char* message = nullptr;
    const int length =
        FetchDbRecord(area, db_key.data(), int(db_key.size()), &message, cp_data.icon, cp_data.label,
                      &cp_data.has_recording, &cp_data.colour, nullptr, nullptr, nullptr);
    if (length >= 0 && message) cp_data.text.assign(message, size_t(length));
    if (message) FreeBuffer(&message);
    cp_data.full = length >= 0;
    return cp_data.full;
}

// Erases the key's own definition: its record, or a tool key's contents.
void EraseDefinition(int key) {
    if (bIsCommMode() && key_table[key].bHasText()) {
        const int icon = key_table[key].Icon;
        ResetKeyProperties(key_table[key]);
        key_table[key].Icon.SetClamped(icon);
        RebuildKeyIndexMap();
        keys_dirty = 1;
        return;
    }
    const std::string db_key = bIsCommMode() ? KeySequence(key) : PageKeyOf(key);
    DeleteDbRecord(bIsCommMode() ? ORV_AREA : PAGE_AREA, db_key.data(), int(db_key.size()));
}

// Stores the clipboard under a database key in place of what was there; the old record is put back
// when the new one does not fit.
bool StoreClipboardAt(int area, const std::string& db_key) {
    char* old_message = nullptr;
    char old_icon[DB_ICON_NAME_LEN + 1] = "";
    char old_label[DB_LABEL_LEN + 1] = "";
    int old_recording = 0;
    int old_colour = DB_NO_COLOR;
    const int old_length = FetchDbRecord(area, db_key.data(), int(db_key.size()), &old_message, old_icon,
                                         old_label, &old_recording, &old_colour, nullptr, nullptr, nullptr);
    DeleteDbRecord(area, db_key.data(), int(db_key.size()));
    bool stored = true;
    if (!cp_data.text.empty() || cp_data.has_recording) {
        stored = StoreDbRecord(area, db_key.data(), int(db_key.size()), cp_data.text.data(),
                               int(cp_data.text.size()), cp_data.icon, cp_data.label, cp_data.has_recording,
                               cp_data.colour, nullptr, nullptr, 0) == DB_OK;
    }
    if (!stored) {
        if (old_length >= 0)
            StoreDbRecord(area, db_key.data(), int(db_key.size()), old_message ? old_message : "", old_length,
                          old_icon, old_label, old_recording, old_colour, nullptr, nullptr, 0);
        ErrorBeep(0);
        DeviceMessageBoxById(MSGBOX_OK,
                             TXT_NOT_ENOUGH_MEMORY_TO_STORE_THIS);  // "Not enough memory to store this item"
    }
    if (old_message) FreeBuffer(&old_message);
    return stored;
}

void PasteOntoToolKey(int key) {
    KeyRecord& record = key_table[key];
    std::string contents = cp_data.text.substr(0, KEY_CONTENTS_LEN);
    record.Contents.SetBytes(reinterpret_cast<const uint8_t*>(contents.c_str()));
    record.IconFile.SetText(cp_data.icon);
    record.Label.SetText(cp_data.label);
    record.Color.SetClamped(cp_data.colour & 0xFFFFFF);
    record.Transparent.SetClamped(cp_data.transparent);
    record.IsDependent.SetClamped(cp_data.dependent);
    RebuildKeyIndexMap();
    keys_dirty = 1;
}

int PasteOnto(int key) {
    if (bIsCommMode()) {
        if (cp_data.tool_key || key_table[key].bHasText()) {
            PasteOntoToolKey(key);
            ResetIconPrediction(0);
            return 1;
        }
        const int stored = StoreClipboardAt(ORV_AREA, KeySequence(key)) ? 1 : 0;
        ResetSequence(1, 1, 0);
        return stored;
    }
    if (status.CrntPage == TOOLBOX_PAGE) return ErrorBeep(0);
    return StoreClipboardAt(PAGE_AREA, PageKeyOf(key)) ? 1 : 0;
}

// After a key was asked for: the keys as they are now, and the editor back (its hide count as before).
void EndKeyChoice() {
    if (bIsCommMode()) ResetIconPrediction(0);
    crntedit->Show();
}

}  // namespace

int AskForKeyToChange(const char* prompt, int waitFlags) {
    ShowPrompt(prompt);
    if (bIsCommMode()) UpdateIconPrediction(0, 0, 1, 0);  // hidden and masked keys can be chosen too
    key_select_mode = 1;
    const int key = WaitForKey(waitFlags | WAIT_SPEAK_DISPLAY | WAIT_PC_CHAR);
    key_select_mode = 0;
    if (key == SPEAK_DISPLAY_KEY) return -1;
    if (key == 0 && pc_key_pending) {
        if (pc_key_pending != PC_ESC) ErrorBeep(0);
        return -1;
    }
    return key;
}

int bKeyClipboardFull() {
    return cp_data.full ? 1 : 0;
}

void ClearKeyClipboard() {
    cp_data = SKeyClipboard{};
}

void MarkPopupKey(int location) {
    const int layout = bIsCommMode() ? int(status.Locations) : GetPageLocations(GetKeyPage(location));
    int x = 0;
    int y = 0;
    GetCellPosition(location, layout, &x, &y);
    const SKeyGeometry& geometry = screen_layout[layout];
    const int right = x + geometry.key_width;
    const int bottom = y + geometry.key_height;
    FillScreenRect(x, y, right, y + FRAME_PX, FRAME_RED);
    FillScreenRect(x, bottom - FRAME_PX, right, bottom, FRAME_RED);
    FillScreenRect(x, y, x + FRAME_PX, bottom, FRAME_RED);
    FillScreenRect(right - FRAME_PX, y, right, bottom, FRAME_RED);
}

void ShowKeyPopupMenu(int x, int y) {
    if (in_menu || qwerty_shown || (!bIsCommMode() && status.CrntPage == TOOLBOX_PAGE)) return;
    popup_key = KeyAtPoint(x, y, nullptr);
    if (popup_key < 0) return;
    StopScanning();
    std::vector<plat::SMenuEntry> items;
    for (int i = 0; i < 4; ++i)
        items.push_back(plat::SMenuEntry::Item(FIRST_POPUP_COMMAND + i, TXT[POPUP_TEXTS[i]]));
    // The key area as it was, put back over the frame once the menu is gone.
    CSavedBitmap key_area;
    key_area.Capture(0, SAVED_AREA_TOP, SCREEN_WIDTH, SCREEN_HEIGHT - SAVED_AREA_TOP);
    MarkPopupKey(popup_key);
    starting_up = 1;  // touches and error reports behave as in Windows while the menu is up
    const int chosen = plat::TrackPopupMenu(items, x, y, "Verdana", 13);
    starting_up = 0;
    key_area.Restore(0, SAVED_AREA_TOP);
    if (chosen == 0) {
        popup_key = -1;
        return;
    }
    plat::PostWindowMessage(plat::WM_COMMAND, uintptr_t(chosen));
}

int CopyKey(int key) {
    if (bRefusedForMasking()) return 0;
    ClearKeyClipboard();
    if (bRefusedForLock() || bRefusedOnToolbox()) return 0;
    if (key < 0) crntedit->Hide();
    const int chosen = KeyOrAsk(key, TXT_SELECT_THE_KEY_YOU_WISH_TO_COPY);
    int copied = 0;
    if (chosen >= 0 && bUsableKey(chosen)) copied = CopyDefinition(chosen) ? 1 : 0;
    if (key < 0) EndKeyChoice();
    return copied;
}

int CutKey(int key) {
    if (bRefusedForMasking()) return 0;
    if (bRefusedForLock() || bRefusedOnToolbox()) return 0;
    if (key < 0) crntedit->Hide();
    const int chosen = KeyOrAsk(key, TXT_SELECT_THE_KEY_YOU_WISH_TO_COPY);
    int cut = 0;
    if (chosen >= 0 && bUsableKey(chosen) && CopyDefinition(chosen)) {
        EraseDefinition(chosen);
        cut = 1;
    }
    if (key < 0) EndKeyChoice();
    if (cut && bIsCommMode()) ResetIconPrediction(0);
    return cut;
}

int PasteKey(int key) {
    if (bRefusedForMasking() || bRefusedForLock()) return 0;
    if (!cp_data.full) return ErrorBeep(0);
    if (key < 0) crntedit->Hide();
    const int chosen = KeyOrAsk(key, TXT_SELECT_THE_KEY_YOU_WISH_TO_PASTE);
    int pasted = 0;
    if (chosen >= 0 && bUsableKey(chosen)) pasted = PasteOnto(chosen);
    if (key < 0) EndKeyChoice();
    return pasted;
}
