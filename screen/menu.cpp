// The device menu loop, its state, the prompt line, hit tests and the menu-state saver.
#include "screen/menu.h"

#include <cstring>
#include <memory>

#include "base/buffer.h"
#include "base/fncodes.h"
#include "base/io.h"
#include "base/msgtext.h"
#include "base/txt.h"
#include "base/upcalls.h"
#include "runtime/globals.h"
#include "runtime/io_screen.h"
#include "runtime/keyqueue.h"
#include "runtime/uimode.h"
#include "screen/Editor.h"
#include "screen/activity.h"
#include "screen/display.h"
#include "screen/keygrid.h"
#include "screen/keytable.h"
#include "screen/page.h"
#include "screen/private/menucell.h"
#include "screen/scanframe.h"
#include "vocab/iconpred.h"

// Runs device menus, one inside another, over shared globals: menutab, menuitems, current_item,
// in_menu and the prompt line describe the menu now running. RunMenuOver saves that state,
// installs the new table and loops until in_menu becomes 0. A choice comes from the rest of a
// stored message, from a key or from a PC character, and goes to the item's opt_fn. A callback
// ends its menu by clearing in_menu; the saver sets it again for an enclosing menu. Settings are
// copied when a menu opens, so a Cancel row can put them back. Hit tests and label searches read
// the same table; the status keys have their own.
const MenuHeader* menutab = nullptr;
int menuitems = 0;
int current_item = 0;
MenuPointerHook menu_pointer_hook = nullptr;
const MenuScanGroups* menu_scan_groups = nullptr;
CSettings settings_backup;
CStatusKeyMenu status_keys;

namespace {

constexpr int PRED_KEYS_BUFFER_TAG = 120;

char prompt_line[MAX_MENU_MSG + 1] = "";

// A menu nested in another gets its own settings backup for its Cancel rows; the enclosing menu's backup
// comes back when it returns, so the outer Cancel still gives the settings of the outer menu's opening,
// whatever ran inside it (a submenu, a message box).
class CSettingsBackupScope {
public:
    explicit CSettingsBackupScope(int bNested) {
        if (bNested) {
            // The enclosing backup has to be copied out before SaveSettingsBackup overwrites it.
            // An outermost menu keeps nothing here, so its own backup simply stays in
            // settings_backup afterwards.
            m_enclosing = std::make_unique<CSettings>();
            m_enclosing->CopyFrom(settings_backup);
        }
        SaveSettingsBackup();
    }
    ~CSettingsBackupScope() {
        if (m_enclosing) settings_backup.CopyFrom(*m_enclosing);
    }
    CSettingsBackupScope(const CSettingsBackupScope&) = delete;
    CSettingsBackupScope& operator=(const CSettingsBackupScope&) = delete;

private:
    std::unique_ptr<CSettings> m_enclosing;
};

// The prediction marks of the screen under a menu drawn without clearing, kept in a scratch buffer.
class CPredKeysKeeper {
public:
    explicit CPredKeysKeeper(int bKeep) {
        if (!bKeep) return;
        // When no buffer is to be had, m_saved stays null and the destructor leaves pred_keys as
        // the menu left them.
        m_saved = AllocBuffer(PRED_KEYS_BUFFER_TAG, KEY_TABLE_SIZE);
        if (m_saved) std::memcpy(m_saved, pred_keys, KEY_TABLE_SIZE);
    }
    ~CPredKeysKeeper() {
        if (!m_saved) return;
        std::memcpy(pred_keys, m_saved, KEY_TABLE_SIZE);
        FreeBuffer(&m_saved);
    }
    CPredKeysKeeper(const CPredKeysKeeper&) = delete;
    CPredKeysKeeper& operator=(const CPredKeysKeeper&) = delete;

private:
    char* m_saved = nullptr;
};

// key_text_pos points into key_text_buf, so the two are dropped together; a null key_text_buf is
// the sign that no message is driving the menu.
void FreeKeyText() {
    FreeBuffer(&key_text_buf);
    key_text_pos = nullptr;
}

// The first label wins when the table holds both. This lets one request serve an OK/Cancel menu
// and a Yes/No question alike.
int FindItemByLabels(int first, int second) {
    const int item = FindMenuItemByLabel(first);
    return item >= 0 ? item : FindMenuItemByLabel(second);
}

// ITEM means that a key was delivered; END means that the wait after an ACTIVATE-KEY gave a
// negative key, which closes the menu.
enum class EKeyTextStep { NONE, ITEM, END };

// A stored message that opened the menu goes on driving it: its OK, Cancel and ACTIVATE-KEY items choose
// items of the menu. NONE when the text has no such item next (the key is read normally).
EKeyTextStep TakeItemFromKeyText(int* key) {
    if (!key_text_buf) return EKeyTextStep::NONE;
    if (*key_text_pos == 0) {
        FreeKeyText();
        return EKeyTextStep::NONE;
    }
    char* next = GetNextItem(key_text_pos);
    int item = -1;
    switch (fn_code) {
        case FN_OK:
            item = FindItemByLabels(TXT_OK, TXT_YES);
            break;
        case FN_CANCEL:
            item = FindItemByLabels(TXT_CANCEL, TXT_NO);
            break;
        case FN_ACTIVATE_KEY:
            // The parameter counts locations from 1 and the injection from 0: a parameter of 5
            // presses location 4. The press is then read back through WaitForKey, like one from
            // the user.
            InjectKeyAtLocation(static_cast<uint8_t>(fn_par[0]) - 1);
            fn_par[0] = fn_par[1] = 0;
            // The position moves past the item before the wait, and a finished text is freed, so
            // the next call goes on with the following item.
            key_text_pos = next;
            if (*key_text_pos == 0) FreeKeyText();
            *key = WaitForKey(0);
            return *key < 0 ? EKeyTextStep::END : EKeyTextStep::ITEM;
        default:
            // The position is not moved here: the item stays next in the text and is looked at
            // again at the following choice, after a key has been read normally.
            return EKeyTextStep::NONE;
    }
    // The message asks for a button this menu lacks. The rest of the text is dropped, so it can't
    // go on to choose items in a menu it doesn't fit.
    if (item < 0) {
        ErrorBeep(0);
        FreeKeyText();
        return EKeyTextStep::NONE;
    }
    key_text_pos = next;
    if (*key_text_pos == 0) FreeKeyText();
    *key = item;
    return EKeyTextStep::ITEM;
}

// The next choice of the running menu: an item key, -1 for nothing chosen, -2 when the wait ended (the
// device shuts down, or a scripted run has no input left).
int ReadMenuChoice() {
    int key = 0;
    const EKeyTextStep step = TakeItemFromKeyText(&key);
    if (step == EKeyTextStep::END) return -2;
    if (step == EKeyTextStep::ITEM) return key;
    // Cleared before the wait, so that a value found afterwards belongs to this wait. Key 0 is
    // also the first item of the table; only a nonzero pc_key_pending tells a PC character from
    // that item.
    pc_key_pending = 0;
    ZEPH_ASSERT(!crntedit->bIsVisible());
    key = WaitForKey(WAIT_PC_CHAR);
    if (key < 0) return -2;
    if (key == 0 && pc_key_pending == PC_F1) {
        ShowHelpOfCurrentPlace();
        return -1;
    }
    if (key == 0 && pc_key_pending) return FindMenuItemForPcChar(pc_key_pending);
    return key;
}

void RunMenuLoop() {
    // A callback may run a whole menu of its own inside SelectMenuItem. That inner menu leaves
    // in_menu at 0, and its saver sets it back to 1 before control returns here, so this loop
    // continues.
    while (in_menu) {
        const int key = ReadMenuChoice();
        if (key == -2) {
            in_menu = 0;
            break;
        }
        if (key >= 0) SelectMenuItem(key);
    }
}

void CopyPrompt(char* into, const char* text) {
    const size_t length = strnlen(text, MAX_MENU_MSG);
    std::memcpy(into, text, length);
    into[length] = '\0';
}

// The sensitive area reaches 5 pixels past the face on the right and at the bottom, not on the
// left or top. With left 100 and width 40, x from 100 to 145 counts as a hit.
bool bIsOnFace(int x, int y, int cellX, int cellY, int keytype) {
    const SRect16& face = screen_layout[keytype].face;
    const int left = cellX + face.x, top = cellY + face.y;
    return x >= left && x <= left + face.width + 5 && y >= top && y <= top + face.height + 5;
}

}  // namespace

void SelectMenuItem(int key) {
    current_item = key & ~MENU_RIGHT_BUTTON;
    if (!ZEPH_ASSERT(current_item < menuitems) || !ZEPH_ASSERT(current_item >= 0)) return;
    const MenuItem& item = menutab->menu_ptr[current_item];
    // An item with one button reports MENU_SELECT whichever way it was chosen. With two buttons on
    // item 3, key 3 reports MENU_SELECT_LEFT and 3 | MENU_RIGHT_BUTTON reports MENU_SELECT.
    const bool right = (key & MENU_RIGHT_BUTTON) || item.buttons == 1;
    if (item.opt_fn) item.opt_fn(right ? MENU_SELECT : MENU_SELECT_LEFT, item.key);
}

namespace {

// RunMenu's body; bRedrawUnder: the menu that was running is drawn again afterwards (else the caller gives
// back the screen under this one itself).
void RunMenuOver(const MenuHeader* menu, int items, const char* title, int bSaveUiMode, int bClear,
                 int bKeepEditorHidden, bool bRedrawUnder) {
    MenuStateSaver saver;
    // Must come before the title is shown and the globals are replaced, as it records the
    // enclosing menu's table, item and prompt from them.
    saver.Save(1);
    ResetPointerDwellTarget();
    if (title) ShowPrompt(title);
    if (bSaveUiMode) SaveUiMode();
    {
        // Lives to the end of this block, so the marks are back in pred_keys before the UI mode is
        // restored or the screen beneath is drawn again.
        CPredKeysKeeper pred_keys_keeper(!bClear);
        menutab = menu;
        menuitems = items;
        current_item = -1;
        in_menu = 1;
        on_page = 0;
        // A menu nested in one that has already hidden the editor leaves it alone. Otherwise the
        // inner menu would show the editor on its way out, while the outer menu still needs it
        // hidden.
        const bool hide_editor = !(saver.bWasInMenu() && !crntedit->bIsVisible());
        if (hide_editor) crntedit->Hide();
        SaveScanHighlight();
        FlushKeyQueue();
        RedrawMenu(bClear);
        ResumeScanningOnScreen();
        RestoreScanHighlight();
        DrawMenuTitleBar();
        {
            // Made just before the loop and destroyed right after it: a Cancel row in the loop
            // finds this menu's backup, and the enclosing one is back before the outer menu
            // continues.
            CSettingsBackupScope backup(saver.bWasInMenu());
            RunMenuLoop();
        }
        FlushKeyQueue();
        act_row_drawn = 0;
        if (hide_editor && !bKeepEditorHidden) crntedit->Show();
    }
    // The title bar reached one row below the message window; the message window's band is white there.
    if (!saver.bWasInMenu()) FillScreenRect(0, 68, SCREEN_WIDTH - 1, 68, MESSAGE_WINDOW_WHITE);
    if (bSaveUiMode) RestoreUiMode();
    // The outermost screen closes over nothing that would draw itself again: the live screen comes back.
    if (bClear && !bSaveUiMode && !saver.bWasInMenu()) RedrawLiveScreen();
    // Both ways put the enclosing menu's state back; they differ in whether its items are drawn
    // again.
    if (bRedrawUnder)
        saver.RestoreAndRedraw();
    else
        saver.Restore();
}

}  // namespace

void RunMenu(const MenuHeader* menu, int items, const char* title, int bSaveUiMode, int bClear,
             int bKeepEditorHidden) {
    RunMenuOver(menu, items, title, bSaveUiMode, bClear, bKeepEditorHidden, true);
}

void RunMenuOverSavedScreen(const MenuHeader* menu, int items) {
    // With no title the prompt line stays as it was, and with bClear 0 the prediction marks are
    // kept and put back.
    RunMenuOver(menu, items, nullptr, 0, 0, 0, false);
}

void RunMenuById(const MenuHeader* menu, int items, int titleId, int bSaveUiMode, int bClear,
                 int bKeepEditorHidden) {
    RunMenu(menu, items, titleId ? GetTextById(titleId) : nullptr, bSaveUiMode, bClear, bKeepEditorHidden);
}

void CloseMenu(int action, int) {
    // The left button of a two-button item reports MENU_SELECT_LEFT and so does not close the
    // menu.
    if (action == MENU_SELECT) in_menu = 0;
}

void CancelMenuChanges(int action, int) {
    if (action != MENU_SELECT) return;
    in_menu = 0;
    // The page is read before the copy overwrites it: Cancel takes back the settings but leaves
    // the user on the current page.
    const int page = status.CrntPage;
    status.CopyFrom(settings_backup);
    status.CrntPage.SetClamped(page);
}

void CancelAudioMenuChanges(int action, int key) {
    // Tested here as well, because CancelMenuChanges returns nothing to tell whether it acted. The
    // timer and both bars must follow the restored settings, so they come after it.
    if (action != MENU_SELECT) return;
    CancelMenuChanges(action, key);
    RestartAudioRouteTimer();
    DrawVolumeBar();
    DrawEarVolumeBar();
}

void SaveSettingsBackup() {
    settings_backup.CopyFrom(status);
}

int HitTestMenuItem(int x, int y, KeyHit* out) {
    if (!menutab || !menutab->menu_ptr) return NO_MENU_ITEM;
    for (int index = 0; index < menuitems; ++index) {
        const MenuItem& item = menutab->menu_ptr[index];
        // keytype indexes screen_layout in bIsOnFace, so an item with a type outside that table is
        // passed over.
        if (!ZEPH_ASSERT(item.buttons == 1 || item.buttons == 2) || item.keytype >= KEYTYPES) continue;
        int cell_x = 0, cell_y = 0;
        GetMenuItemCell(item, &cell_x, &cell_y);
        int answer = -1;
        if (bIsOnFace(x, y, cell_x, cell_y, item.keytype)) {
            answer = index;
        } else if (item.buttons == 2 &&
                   bIsOnFace(x, y, cell_x + MENU_RIGHT_BUTTON_OFFSET_PX, cell_y, item.keytype)) {
            answer = index | MENU_RIGHT_BUTTON;
            // The reported cell is that of the button hit, so a right button's origin is shifted
            // along with its answer. Where faces overlap, the item earlier in the table wins.
            cell_x += MENU_RIGHT_BUTTON_OFFSET_PX;
        }
        if (answer < 0) continue;
        if (out) *out = KeyHit{cell_x, cell_y, item.keytype, answer, 0};
        return answer;
    }
    return NO_MENU_ITEM;
}

int GetMenuItemCellKey(int hit) {
    const int index = hit & ~MENU_RIGHT_BUTTON;
    if (!menutab || !menutab->menu_ptr || hit < 0 || index >= menuitems) return -1;
    if (bMenuButtonPlacedByPixels(hit)) return -1;  // not on a key cell
    const MenuItem& item = menutab->menu_ptr[index];
    // A right button sits two keys after its item's key: for an item on key 10 it is key 12.
    // FindMenuButtonOnKey applies the same step in reverse.
    return (hit & MENU_RIGHT_BUTTON) ? item.key + 2 : item.key;
}

int FindMenuButtonOnKey(int key) {
    if (!menutab || !menutab->menu_ptr) return NO_MENU_ITEM;
    for (int index = 0; index < menuitems; ++index) {
        const MenuItem& item = menutab->menu_ptr[index];
        if (item.key == key) return index;
        if (item.buttons == 2 && item.key + 2 == key) return index | MENU_RIGHT_BUTTON;
    }
    return NO_MENU_ITEM;
}

bool bMenuButtonPlacedByPixels(int hit) {
    const int index = hit & ~MENU_RIGHT_BUTTON;
    // A nonzero y marks an item placed by pixels; y 0 means that its place follows from its key.
    return menutab && menutab->menu_ptr && hit >= 0 && index < menuitems && menutab->menu_ptr[index].y != 0;
}

plat::RECT GetMenuButtonFace(int hit) {
    const int index = hit & ~MENU_RIGHT_BUTTON;
    if (!menutab || !menutab->menu_ptr || hit < 0 || index >= menuitems) return plat::RECT{};
    const MenuItem& item = menutab->menu_ptr[index];
    if (item.keytype >= KEYTYPES) return plat::RECT{};
    int x = 0, y = 0;
    GetMenuItemCell(item, &x, &y);
    if (hit & MENU_RIGHT_BUTTON) x += MENU_RIGHT_BUTTON_OFFSET_PX;
    const SRect16& face = screen_layout[item.keytype].face;
    // This is the bare face, without the 5 extra pixels that the hit test accepts. A hit outside
    // the table gives an empty rectangle.
    return plat::RECT{x + face.x, y + face.y, x + face.x + face.width, y + face.y + face.height};
}

int FindMenuItemByLabel(int textId) {
    if (!menutab || !menutab->menu_ptr) return -1;
    for (int index = 0; index < menuitems; ++index)
        if (menutab->menu_ptr[index].label1 == textId) return index;
    return -1;
}

// A negative keytype matches every type. A miss gives 0, the same answer as a match on the first
// item, unlike FindMenuItemByLabel, which gives -1.
int FindMenuItemByKey(int key, int keytype) {
    if (!menutab || !menutab->menu_ptr) return 0;
    for (int index = 0; index < menuitems; ++index) {
        const MenuItem& item = menutab->menu_ptr[index];
        if (item.key == key && (keytype < 0 || item.keytype == keytype)) return index;
    }
    return 0;
}

int FindMenuItemForPcChar(int pc) {
    switch (pc) {
        case 13:
            // Enter and Escape fall back to Yes and No, so they work in questions too. A character
            // whose label isn't in the menu gives -1, which the loop ignores.
            return FindItemByLabels(TXT_OK, TXT_YES);
        case 27:
            return FindItemByLabels(TXT_CANCEL, TXT_NO);
        case 'Y':
        case 'y':
            return FindMenuItemByLabel(TXT_YES);
        case 'N':
        case 'n':
            return FindMenuItemByLabel(TXT_NO);
        case PC_PAGE_UP:
            return FindMenuItemByLabel(TXT_PAGE_UP_1379);
        case PC_PAGE_DOWN:
            return FindMenuItemByLabel(TXT_PAGE_DOWN_1380);
        default:
            return -1;
    }
}

void ShowPrompt(const char* text, const char* text2) {
    if (!text) text = "";
    ZEPH_ASSERT(std::strlen(text) <= MAX_MENU_MSG);
    CopyPrompt(prompt_line, text);
    if (text2) {
        // The 3 covers the line break and one spare character. When the two texts don't fit
        // together, the second is left out and the first stands alone.
        if (ZEPH_ASSERT(std::strlen(text) + std::strlen(text2) + 3 <= MAX_MENU_MSG)) {
            std::strcat(prompt_line, "\r\n");
            std::strcat(prompt_line, text2);
        }
    }
    // The new text is drawn at once only while the editor is hidden; otherwise it is just stored
    // until the title bar is next drawn.
    if (!crntedit->bIsVisible()) DrawMenuTitleBar();
}

void ShowPromptById(int id1, int id2) {
    ShowPrompt(GetTextById(id1), id2 ? GetTextById(id2) : nullptr);
}

const char* GetPromptLine() {
    return prompt_line;
}

const char* JoinMessageLines(const char* a, const char* b) {
    // One static buffer serves every call, JoinPromptsById included: the result holds until the
    // next join, so use or copy it before then.
    static char joined[MAX_MENU_MSG + 1];
    CopyPrompt(joined, a);
    if (ZEPH_ASSERT(std::strlen(a) + std::strlen(b) <= MAX_MENU_MSG - 2)) {
        std::strcat(joined, "\r\n");
        std::strcat(joined, b);
    }
    return joined;
}

const char* JoinPromptsById(int id1, int id2) {
    return JoinMessageLines(GetTextById(id1), GetTextById(id2));
}

MenuStateSaver::~MenuStateSaver() {
    if (!m_done) Restore();
}

void MenuStateSaver::Save(int bSaveItems) {
    m_in_menu = in_menu;
    m_saved_items = bSaveItems;
    if (in_menu && bSaveItems) {
        m_menutab = menutab;
        m_menuitems = menuitems;
        m_current_item = current_item;
        CopyPrompt(m_prompt, prompt_line);
    }
    // Without saved items the saver counts as done from the start, and its destructor restores
    // nothing.
    m_done = !bSaveItems;
}

void MenuStateSaver::Restore() {
    if (m_in_menu) {
        menutab = m_menutab;
        menuitems = m_menuitems;
        current_item = m_current_item;
        // The menu that just ended cleared this flag; without setting it the enclosing loop would
        // stop as well.
        in_menu = 1;
        ShowPrompt(m_prompt);
    } else if (m_saved_items) {
        // The outermost menu has ended: nothing points at its (perhaps local) table any more.
        menutab = nullptr;
        menuitems = 0;
    }
    m_done = 1;
}

void MenuStateSaver::RestoreAndRedraw() {
    // The globals must be back first, as the redraw works on the menu they describe. With no
    // enclosing menu there is nothing to draw.
    Restore();
    if (!m_in_menu) return;
    RefreshMenuScreen();
    DrawMenuTitleBar();
}

void CStatusKeyMenu::SetKeys(const StatusKeyEntry* entries, int count) {
    ZEPH_ASSERT(m_iMenuItems == 0);
    if (!ZEPH_ASSERT(count >= 0 && count <= MAX_STATUS_KEYS)) count = count < 0 ? 0 : MAX_STATUS_KEYS;
    for (int i = 0; i < count; ++i)
        ZEPH_ASSERT(entries[i].key >= STATUS_KEY_CODE && entries[i].key < STATUS_KEY_CODE + MAX_STATUS_KEYS);
    // The table is kept by pointer, not copied, so the caller's entries must live as long as the
    // keys are shown. Keys already set have to be cleared first.
    m_pMenuTab = entries;
    m_iMenuItems = count;
    DrawKeys();
}

void CStatusKeyMenu::ClearKeys() {
    // Four keys reach left of the status panel, over the white of the status strip.
    if (m_iMenuItems == MAX_STATUS_KEYS) FillScreenRect(393, 73, 419, 134, MESSAGE_WINDOW_WHITE);
    // The count is zeroed after the test above, which needs the old value, and before the redraw,
    // so that the status bar already counts as empty then.
    m_iMenuItems = 0;
    ReleaseKeyImage();
    StopKeyAnimation();
    RedrawDeviceScreen();
}

int CStatusKeyMenu::HitTest(int x, int y, KeyHit* out) const {
    const int count = m_iMenuItems;
    if (count == 0 || x <= STATUS_KEYS_RIGHT_PX - count * STATUS_KEY_PITCH_PX || x >= STATUS_KEYS_RIGHT_PX ||
        y < 70 || y > 138)
        return -1;
    // Keys are packed against the right edge and numbered from the left. With three keys, a point
    // less than one pitch from the edge gives from_right 0 and key STATUS_KEY_CODE + 2, the last
    // one. The bounds above keep from_right below count.
    const int from_right = (STATUS_KEYS_RIGHT_PX - x) / STATUS_KEY_PITCH_PX;
    const int key = STATUS_KEY_CODE - 1 + count - from_right;
    if (out) *out = KeyHit{STATUS_KEYS_RIGHT_PX - (from_right + 1) * STATUS_KEY_PITCH_PX, 57, 0, key, 0};
    return key;
}

plat::RECT CStatusKeyMenu::KeyFace(int index) const {
    // Index 0 is the leftmost key. With three keys it starts three pitches from the right edge,
    // and index 2 starts one pitch from it.
    const int left = STATUS_KEYS_RIGHT_PX - (m_iMenuItems - index) * STATUS_KEY_PITCH_PX;
    return plat::RECT{left, STATUS_KEY_TOP_PX, left + STATUS_KEY_WIDTH_PX,
                      STATUS_KEY_TOP_PX + STATUS_KEY_HEIGHT_PX};
}

int bStatusBarHasItems() {
    return status_keys.m_iMenuItems > 0 ? 1 : 0;
}
