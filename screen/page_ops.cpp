// The page operations of the function codes: page menus, creating, going to, deleting pages, swapping keys.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/buffer.h"
#include "base/crt.h"
#include "base/fncodes.h"
#include "base/function_table.h"
#include "base/io.h"
#include "base/msgtext.h"
#include "base/paging.h"
#include "base/txt.h"
#include "runtime/globals.h"
#include "runtime/io_screen.h"
#include "runtime/keyqueue.h"
#include "screen/Editor.h"
#include "screen/display.h"
#include "screen/keydraw.h"
#include "screen/keygrid.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "screen/msgbox.h"
#include "screen/overlay.h"
#include "screen/page.h"
#include "screen/pageedit.h"
#include "screen/progress.h"
#include "screen/prompt.h"
#include "screen/store.h"
#include "speech/Digspch.h"
#include "vocab/dbase.h"
#include "vocab/dbfiles.h"
#include "vocab/iconpred.h"
#include "vocab/masking.h"
#include "vocab/orvndl.h"
#include "vocab/tutor.h"

namespace {

// While keys are chosen a scene below this transparency is made this much more opaque.
constexpr int CHOOSING_OPACITY_BOOST = 30;
// The constructor of CKeyChoosingView applies both numbers: a transparency of 40 becomes 70 and 64
// becomes 94, while 65 and above stay as they are.
constexpr int CHOOSING_BOOST_BELOW = 65;

// The names fill rows 0 to 3 of the menu grid; the command keys of both lists sit in row 4 (0x40
// to 0x48), so a fifth row of names would land on them.
constexpr int LIST_ROWS = 4;
constexpr int LIST_COLUMNS = 9;
constexpr int LIST_CELLS = LIST_ROWS * LIST_COLUMNS;
constexpr int FILTER_LEN = 32;
// The grids a new page can have, in the order offered.
constexpr int NEW_PAGE_GRIDS[] = {4, 2, 3, 1, 7, 5};

// The list chooser: names shown 36 a screen.
struct SNameList {
    std::vector<std::string> all;
    std::vector<int> shown;  // indices into all
    // Index into shown, not all, of the name in the top left cell. Paging moves it in steps of
    // LIST_CELLS.
    int first = 0;
    // Index into all, so it stays valid for the caller whatever filter was on; -1 means no choice.
    int chosen = -1;
    bool bFilter = false;
};
// The menu handlers receive only an action and a key, so the list they work on lives here. There
// is one such list, so a second chooser must not be started from inside a running one.
SNameList name_list;

// Makes shown the identity mapping (0, 1, 2, ...) and goes back to the first screen. The index in
// first would otherwise point into a list that no longer exists.
void ShowAll() {
    name_list.shown.clear();
    for (int i = 0; i < int(name_list.all.size()); ++i)
        name_list.shown.push_back(i);
    name_list.first = 0;
}

void OnNameCell(int action, int key) {
    // A key packs its row in the high four bits and its column in the low four. With first at 36,
    // key 0x23 gives 36 + 2 * 9 + 3 = 57.
    const int index = name_list.first + (key >> 4) * LIST_COLUMNS + (key & 15);
    // The number of menu rows is fixed when the menu starts, so a partly filled last screen or a
    // filtered list still has cells without a name. They stay blank and ignore touches.
    const bool present = index < int(name_list.shown.size());
    if (action == MENU_DRAW) {
        if (present)
            DrawKeyText(key, 1, name_list.all[size_t(name_list.shown[size_t(index)])].c_str(), 1, 0xFFFFFF,
                        0);
        return;
    }
    if (!present) return;
    // Goes from the cell through shown back to the full list: with shown = {4, 17, 20}, the second
    // cell chooses 17.
    name_list.chosen = name_list.shown[size_t(index)];
    in_menu = 0;
}

// Pages forward and wraps to the start. With 80 names first goes 0, 36, 72, and then 108 is past
// the end and becomes 0.
void OnListForward(int action, int) {
    if (action == MENU_DRAW) return;
    name_list.first += LIST_CELLS;
    if (name_list.first >= int(name_list.shown.size())) name_list.first = 0;
    RedrawMenu(1);
}

void OnListBack(int action, int) {
    if (action == MENU_DRAW) return;
    if (name_list.first == 0) {
        const int count = int(name_list.shown.size());
        // Going back from the first screen wraps to the last one, which depends on the filtered
        // count and not on the full one.
        name_list.first = LastPageStart(count, LIST_CELLS);
    } else {
        name_list.first -= LIST_CELLS;
    }
    RedrawMenu(1);
}

// Narrows the list to the names that begin with the typed text, without regard to case. It
// searches all names again, so a second filter replaces the first instead of narrowing it. A
// cancelled prompt leaves the list as it was, but the menu is still redrawn.
void OnListFilter(int action, int) {
    if (action == MENU_DRAW) return;
    char text[FILTER_LEN + 1] = "";
    int length = 0;
    if (PromptForText(FILTER_LEN, text, &length, FN_PROMPT_OK, TXT[TXT_ENTER_START_LETTER_S_THEN])) {
        // Trailing blanks would take part in the comparison: "fo " would miss "food". If nothing
        // is left, length is 0, strncasecmp compares no characters and every name matches.
        while (length > 0 && text[length - 1] == ' ')
            text[--length] = '\0';
        std::vector<int> matches;
        for (int i = 0; i < int(name_list.all.size()); ++i)
            if (strncasecmp(name_list.all[size_t(i)].c_str(), text, size_t(length)) == 0)
                matches.push_back(i);
        // An empty list would leave the user with blank cells, so a text without matches beeps and
        // brings the whole list back.
        if (matches.empty()) {
            ErrorBeep(0);
            ShowAll();
        } else {
            name_list.shown = matches;
            name_list.first = 0;
        }
    }
    RedrawMenu(1);
}

void OnListCancel(int action, int) {
    if (action == MENU_DRAW) return;
    name_list.chosen = -1;
    in_menu = 0;
}

// The inverse of the index calculation in OnNameCell and OnCheckCell: cell 20 is row 2, column 2,
// so its key is 0x22. Both sides must use the same LIST_COLUMNS.
constexpr MenuItem ListCell(int index) {
    return {OnNameCell, -1, 1, uint8_t((index / LIST_COLUMNS) << 4 | index % LIST_COLUMNS), 1, 0, 0, 0,
            0,          0,  0};
}

constexpr int LIST_FIXED = NAME_LIST_FIRST_NAME;
// The command rows come first and the name cells last. ChooseNameFromList passes a smaller row
// count for a short list, which then cuts off name cells and leaves the commands in place.
constexpr std::array<MenuItem, LIST_FIXED + LIST_CELLS> MakeListRows() {
    std::array<MenuItem, LIST_FIXED + LIST_CELLS> rows{};
    rows[NAME_LIST_CANCEL] = {OnListCancel, -1, 1, 0x48, 9, TXT_CANCEL, 0, 0, 0, 0, 0};
    rows[NAME_LIST_PREVIOUS_ITEMS] = {OnListBack, -1, 1, 0x40, 9, TXT_PREVIOUS_ITEMS,
                                      0,          0,  0, 0,    0};  // "Previous\nItems"
    rows[NAME_LIST_MORE_ITEMS] = {
        OnListForward, -1, 1, 0x41, 9, TXT_MORE_ITEMS, 0, 0, 0, 0, 0};  // "More\nItems"
    rows[NAME_LIST_SPELL_TO_FIND] = {
        OnListFilter, -1, 1, 0x43, 9, TXT_SPELL_PAGE_TO_FIND, 0, 0, 0, 0, 0};  // "Spell page to find"
    for (int i = 0; i < LIST_CELLS; ++i)
        rows[size_t(LIST_FIXED + i)] = ListCell(i);
    return rows;
}
constexpr auto page_list_rows = MakeListRows();
// The header takes a pointer to the rows, so the table has to be a namespace constant that
// outlives each run of the menu.
const MenuHeader page_list_menu{MENU_ID_PAGE_LIST, page_list_rows.data()};

// The check list: names shown 36 a screen, a tick per name.
struct SCheckList {
    // Borrowed from the caller of SelectNamesFromList; set for the time the menu runs and null
    // otherwise.
    const std::vector<std::string>* names = nullptr;
    // One entry per name, 0 or 1. Its size also serves as the number of names in the handlers.
    std::vector<char> ticked;
    int first = 0;
    int bOk = 0;
};
SCheckList check_list;
// The text gets this value whole, while the key face gets it with the top bit masked off.
constexpr uint32_t TICKED_FACE = 0x80000000u | 0xA0A0A0;

// One handler both draws the cell and flips its tick. A touch changes the tick and then falls
// through to the drawing, so a single cell is renewed without redrawing the menu.
void OnCheckCell(int action, int key) {
    const int index = check_list.first + (key >> 4) * LIST_COLUMNS + (key & 15);
    if (index >= int(check_list.ticked.size())) return;
    // Flipping the lowest bit relies on ticks being exactly 0 or 1. A 2 would alternate between 2
    // and 3 and could never be cleared.
    if (action != MENU_DRAW) check_list.ticked[size_t(index)] ^= 1;
    const bool ticked = check_list.ticked[size_t(index)] != 0;
    // The whole face takes the tick's colour; drawing the face also tells the pressed look of the touched key
    // that its area was drawn anew, so that its release does not move the new drawing.
    int x = 0, y = 0;
    GetCellPosition(key, SM_MENU_KEY, &x, &y);
    DrawKeyFace(x, y, 1, ticked ? TICKED_FACE & 0xFFFFFF : 0xFFFFFF, 0, nullptr, 0);
    DrawKeyText(key, 1, (*check_list.names)[size_t(index)].c_str(), 1, ticked ? TICKED_FACE : 0xFFFFFF, 0);
}

// Sets the ticks of the whole list, also of the names on other screens, and therefore redraws the
// menu instead of single cells.
void TickAll(char value) {
    std::fill(check_list.ticked.begin(), check_list.ticked.end(), value);
    RedrawMenu(1);
}

void OnCheckPage(int action, int key) {
    if (action == MENU_DRAW) return;
    const int count = int(check_list.ticked.size());
    // Both paging keys share this handler and are told apart by column: 0x41 is forward, 0x40 is
    // back. Moving either key in MakeCheckRows means changing this test.
    if ((key & 15) == 1) {
        check_list.first += LIST_CELLS;
        if (check_list.first >= count) check_list.first = 0;
    } else {
        // Wraps to the start of the last screen: 80 names give 79 / 36 * 36 = 72. Counting from
        // count - 1 matters for full screens, as 72 names must give 36 and not an empty screen at
        // 72.
        check_list.first = check_list.first == 0 ? std::max(count - 1, 0) / LIST_CELLS * LIST_CELLS
                                                 : check_list.first - LIST_CELLS;
    }
    RedrawMenu(1);
}

void OnCheckButton(int action, int key) {
    if (action == MENU_DRAW) return;
    switch (key) {
        case 0x44:
            TickAll(1);
            return;
        case 0x45:
            TickAll(0);
            return;
        // Cancel (0x47) and OK (0x48) both end the menu, and just OK sets bOk. The two tick
        // commands return above, so the menu stays open after them.
        default:
            check_list.bOk = key == 0x48;
            in_menu = 0;
    }
}

constexpr int CHECK_FIXED = CHECK_LIST_FIRST_NAME;
// Follows the order of ECheckListItem, with the name cells last so that a short list can drop the
// unused ones through the row count.
constexpr std::array<MenuItem, CHECK_FIXED + LIST_CELLS> MakeCheckRows() {
    std::array<MenuItem, CHECK_FIXED + LIST_CELLS> rows{};
    rows[CHECK_LIST_CANCEL] = {OnCheckButton, -1, 1, 0x47, 9, TXT_CANCEL, 0, 0, 0, 0, 0};
    rows[CHECK_LIST_OK] = {OnCheckButton, -1, 1, 0x48, 9, TXT_OK, 0, 0, 0, 0, 0};
    rows[CHECK_LIST_PREVIOUS_ITEMS] = {OnCheckPage, -1, 1, 0x40, 9, TXT_PREVIOUS_ITEMS,
                                       0,           0,  0, 0,    0};  // "Previous\nItems"
    rows[CHECK_LIST_MORE_ITEMS] = {OnCheckPage, -1, 1, 0x41, 9, TXT_MORE_ITEMS,
                                   0,           0,  0, 0,    0};  // "More\nItems"
    rows[CHECK_LIST_SELECT_ALL] = {
        OnCheckButton, -1, 1, 0x44, 9, TXT_SELECT_ALL_506, 0, 0, 0, 0, 0};  // "Select All"
    rows[CHECK_LIST_UNSELECT_ALL] = {
        OnCheckButton, -1, 1, 0x45, 9, TXT_UNSELECT_ALL_507, 0, 0, 0, 0, 0};  // "Unselect All"
    for (int i = 0; i < LIST_CELLS; ++i) {
        rows[size_t(CHECK_FIXED + i)] = ListCell(i);
        // The cells sit where those of the name list do, but a touch must flip a tick instead of
        // ending the menu, so the handler is replaced.
        rows[size_t(CHECK_FIXED + i)].opt_fn = OnCheckCell;
    }
    return rows;
}
constexpr auto check_rows = MakeCheckRows();
const MenuHeader check_menu{MENU_ID_PAGE_CHECK_LIST, check_rows.data()};

// Asks for a page name until it is free for ownPage; false when cancelled.
bool SpellPageName(char* name, int ownPage) {
    // Asks again as long as the name is taken; bIsPageNameFree has told the user by then. An empty
    // name counts as cancelling. The buffer behind name must hold PAGE_NAME_LEN + 1 characters.
    for (;;) {
        int length = 0;
        if (!PromptForText(PAGE_NAME_LEN, name, &length, FN_PROMPT_OK, TXT[TXT_SPELL_NAME_FOR_NEW]) ||
            length == 0)
            return false;
        if (bIsPageNameFree(name, ownPage)) return true;
    }
}

// The new-page menu: its grid and the way the page is made.
enum class ENewPageWay { CANCEL, BLANK, COPY, TEMPLATE };
// grid_index is a position in NEW_PAGE_GRIDS, not a Locations value. The way starts as CANCEL, so
// a menu that ends without one of its handlers choosing creates no page.
struct SNewPage {
    int grid_index = 0;
    ENewPageWay way = ENewPageWay::CANCEL;
};
// Carries the choices from the menu handlers to CreatePage, which resets it before each run
// because it keeps its values between menus.
SNewPage new_page;

// Steps through the grids in either direction and then draws the number of keys. A plain draw
// action changes nothing and goes straight to the drawing.
void OnGrid(int action, int key) {
    constexpr int count = int(std::size(NEW_PAGE_GRIDS));
    if (action == MENU_SELECT) new_page.grid_index = (new_page.grid_index + 1) % count;
    // Adding count before subtracting keeps the value from going negative: with 6 grids, index 0
    // gives (0 + 6 - 1) % 6 = 5, the last one.
    if (action == MENU_SELECT_LEFT) new_page.grid_index = (new_page.grid_index + count - 1) % count;
    int rows = 0, columns = 0;
    // The user sees the number of keys, not the Locations value: Locations 3 is a 3 x 5 grid and
    // shows "15", and 5 is 7 x 12 and shows "84".
    GetKeyGrid(NEW_PAGE_GRIDS[new_page.grid_index], &rows, &columns);
    char text[16];
    std::snprintf(text, sizeof text, "%d", rows * columns);
    DrawKeyValue(key, text);
}
void OnNewBlank(int action, int) {
    if (action == MENU_DRAW) return;
    new_page.way = ENewPageWay::BLANK;
    in_menu = 0;
}
// The grid chosen in the menu has no effect on this way or on a template that exists, since
// CopyPage takes over the grid of its source.
void OnNewCopy(int action, int) {
    if (action == MENU_DRAW) return;
    new_page.way = ENewPageWay::COPY;
    in_menu = 0;
}
void OnNewTemplate(int action, int) {
    if (action == MENU_DRAW) return;
    new_page.way = ENewPageWay::TEMPLATE;
    in_menu = 0;
}
void OnNewCancel(int action, int) {
    if (action == MENU_DRAW) return;
    new_page.way = ENewPageWay::CANCEL;
    in_menu = 0;
}
const MenuItem new_page_rows[] = {
    {OnNewCancel, -1, 1, 0x47, 9, TXT_CANCEL, 0, 0, 0, 0, 0},
    {OnNewBlank, -1, 1, 0x48, 9, TXT_OK, 0, 0, 0, 0, 0},
    {OnGrid, TXT_PAGE_519, 2, 0x10, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0,
     0},                                                                     // "PAGE": the number of keys
    {OnNewCopy, -1, 1, 0x30, 9, TXT_COPY_FROM_ANOTHER_PAGE, 0, 0, 0, 0, 0},  // "Copy from Another Page"
    {OnNewTemplate, -1, 1, 0x32, 9, TXT_CREATE_PAGE_FROM_TEMPLATE, 0, 0, 0, 0,
     0},  // "Create Page from Template"
};
// This catches a missing or extra row, but not a wrong order; the rows must be kept in the order
// of ENewPageItem by hand.
static_assert(std::size(new_page_rows) == NEW_PAGE_ITEMS);
const MenuHeader new_page_menu{MENU_ID_NEW_PAGE, new_page_rows};

void TellNoRoom() {
    DeviceMessageBox(MSGBOX_OK,
                     TXT[TXT_NOT_ENOUGH_MEMORY_TO_STORE_THIS]);  // "Not enough memory to store this item"
}

// Copies one record of the page area from one key to another; false when the database is full. Whether
// the record has a recording goes into *hasRecording when given.
bool CopyPageAreaRecord(const char* from, const char* to, int length, int* hasRecording = nullptr) {
    // The defaults describe a record without colour, font, recording or mask. The message buffer
    // belongs to this function once fetched and is freed below on success and failure alike.
    char* message = nullptr;
    char icon[DB_ICON_NAME_LEN + 1] = "";
    char label[DB_LABEL_LEN + 1] = "";
    int recording = 0, colour = DB_NO_COLOR, font = 0, masked = 0;
    const int size = FetchDbRecord(PAGE_AREA, from, length, &message, icon, label, &recording, &colour, &font,
                                   nullptr, &masked);
    bool stored = true;
    // A negative size means there is no source record. That is not a failure: the target is left
    // alone and the result stays true, so CopyPage can try every location without checking which
    // keys exist.
    if (size >= 0) {
        // The target's old record goes first, so that the copy replaces it and nothing of it
        // remains.
        DeleteDbRecord(PAGE_AREA, to, length);
        stored = StoreDbRecord(PAGE_AREA, to, length, message, size, icon, label, recording, colour,
                               font ? &font : nullptr, nullptr, masked) == DB_OK;
    }
    if (message) FreeBuffer(&message);
    if (hasRecording) *hasRecording = size >= 0 && recording;
    return stored;
}

// A new page as a copy of another: grid, scene, keys, prompts, hidden keys, scan pattern.
bool CopyPage(int from, int to, const char* name) {
    // Copies in the order page record, keys with their prompts, hidden keys, scan pattern, and
    // stops at the first failure. What was stored up to then stays, and CreatePage decides whether
    // that is enough to open.
    int locations = 0;
    SceneDef scene;
    if (!ReadPageRecord(from, &locations, nullptr, &scene)) return false;
    if (!WritePageRecord(to, locations, name, &scene)) return false;
    // Runs over 7 x 12, the largest grid, and not over the page's own. Keys stored outside a
    // smaller grid are copied too and are there if the grid is enlarged later.
    for (int row = 0; row < 7; ++row) {
        for (int column = 0; column < 12; ++column) {
            const int location = row << 4 | column;
            // The page number is split over two bytes, low six bits first: page 200 gives 200 &
            // 0x3F = 8 and 200 >> 6 = 3, so its key at row 1, column 2 is {8, 3, 0x12}.
            const char key_from[] = {char(PageLo(from)), char(PageHi(from)), char(location)};
            const char key_to[] = {char(PageLo(to)), char(PageHi(to)), char(location)};
            int recording = 0;
            if (!CopyPageAreaRecord(key_from, key_to, 3, &recording)) return false;
            // The record carries only the flag; the recording is stored apart under its own key.
            // Without this step the new key would claim a recording that it does not have.
            if (recording) CopyPageKeyRecording(from, location, to, location);
            for (uint8_t kind : {ROW_PROMPT_KIND, QUADRANT_PROMPT_KIND}) {
                const char prompt_from[] = {key_from[0], key_from[1], char(kind), char(location)};
                const char prompt_to[] = {key_to[0], key_to[1], char(kind), char(location)};
                if (!CopyPageAreaRecord(prompt_from, prompt_to, 4)) return false;
            }
        }
    }
    // Here the kind byte comes first and the page number after it, the reverse of the key and scan
    // records.
    const char hidden_from[] = {char(HIDDEN_KEYS_KIND), char(PageLo(from)), char(PageHi(from))};
    const char hidden_to[] = {char(HIDDEN_KEYS_KIND), char(PageLo(to)), char(PageHi(to))};
    if (!CopyPageAreaRecord(hidden_from, hidden_to, 3)) return false;
    // Scan patterns are kept per grid, and the one for the grid that the copy has is taken along.
    const char scan_from[] = {char(PageLo(from)), char(PageHi(from)), char(SCAN_PATTERN_KIND),
                              char(locations)};
    const char scan_to[] = {char(PageLo(to)), char(PageHi(to)), char(SCAN_PATTERN_KIND), char(locations)};
    return CopyPageAreaRecord(scan_from, scan_to, 4);
}

// The page is made current and drawn before the editor opens on it.
void OpenNewPage(int page) {
    LoadPage(page);
    GoToPage(page, 0);
    ModifyPage(page, -1);
}

void ShowSwapPrompt(const char* text, const char* text2) {
    ShowPrompt(text, text2);
}

// Exchanges the key records (and hidden bits) of two locations of a page.
void SwapKeys(int page, int a, int b) {
    // Both records are read completely before either is written, because the first write replaces
    // a record that the second write still needs.
    char* message[2] = {nullptr, nullptr};
    char icon[2][DB_ICON_NAME_LEN + 1] = {};
    char label[2][DB_LABEL_LEN + 1] = {};
    int recording[2] = {}, colour[2] = {DB_NO_COLOR, DB_NO_COLOR}, font[2] = {}, masked[2] = {},
        length[2] = {};
    const int keys[2] = {a, b};
    for (int i = 0; i < 2; ++i)
        length[i] = ReadPageKey(page, keys[i], &message[i], icon[i], label[i], &recording[i], &colour[i],
                                &font[i], &masked[i]);
    for (int i = 0; i < 2; ++i) {
        const int j = 1 - i;
        // A key without a record reads as a negative length and is written as an empty message.
        // Nothing is stored for that, so swapping a key with an empty place moves the key there
        // and leaves its old place empty.
        const int result = WritePageKey(page, keys[i], message[j], std::max(length[j], 0), icon[j], label[j],
                                        recording[j], colour[j], font[j], masked[j]);
        if (result != DB_OK) TellNoRoom();
    }
    for (char*& m : message)
        if (m) FreeBuffer(&m);
    // Recordings are kept apart from the key records, so they have to change places as well, even
    // when just one of the keys has one.
    if (recording[0] || recording[1]) SwapPageKeyRecordings(page, a, b);
    const int hidden_a = bIsKeyHidden(page, a);
    const int hidden_b = bIsKeyHidden(page, b);
    // The hidden bits belong to the page and not to the key records. Equal bits need no writing.
    if (hidden_a != hidden_b) {
        SetKeyHidden(page, a, hidden_b);
        SetKeyHidden(page, b, hidden_a);
    }
}

// Depends on page_locations, the grid of the page shown. On a 3 x 5 grid 0x24 is inside, while
// 0x25 (column 5) and 0x30 (row 3) are not.
bool bIsPageGridKey(int key) {
    int rows = 0, columns = 0;
    GetKeyGrid(page_locations, &rows, &columns);
    return key >= 0 && (key >> 4) < rows && (key & 15) < columns;
}

}  // namespace

// The transparency is saved before it is raised, and the page is drawn after that so the raised
// value shows at once. bShowHidden serves as both the show and the mark argument.
CKeyChoosingView::CKeyChoosingView(int bShowHidden) : m_transparency(visual_scene.GetTransparency()) {
    if (m_transparency < CHOOSING_BOOST_BELOW)
        visual_scene.SetTransparency(std::min(100, m_transparency + CHOOSING_OPACITY_BOOST));
    ClearScreenAreas(0);
    DrawPageKeys(1, bShowHidden, bShowHidden, nullptr, 1);
}

CKeyChoosingView::~CKeyChoosingView() {
    visual_scene.SetTransparency(m_transparency);
}

int WaitForPageGridKey() {
    const CGridPickScope pick(page_locations);
    // The earlier mode is saved and put back instead of being cleared, so a caller that was
    // already selecting keys stays in that mode. The loop leaves only by break, so the restore
    // below is always reached.
    const int was_selecting = key_select_mode;
    key_select_mode = 1;  // hidden keys can be picked, and a touch on the message window gives the text area
    int key = -1;
    for (;;) {
        key = WaitForKey(WAIT_SPEAK_DISPLAY | WAIT_TOOLBOX | WAIT_PC_CHAR);
        // Esc arrives as key 0 with the character in pc_key_pending. Esc and the Toolbox key are
        // turned into TEXT_AREA_KEY, so callers have one value to test for cancelling.
        if ((key == 0 && pc_key_pending == PC_ESC) || key == TOOLBOX_KEY)
            key = TEXT_AREA_KEY;  // the ways out
        // Key 0 is also the location of the top left key. Without the pc_key_pending test, a typed
        // character that comes with key 0 would be taken as a pick of that key.
        if (key < 0 || key == TEXT_AREA_KEY || (!pc_key_pending && bIsPageGridKey(key))) break;
        if (key >= STATUS_KEY_CODE && key <= STATUS_KEY_CODE + 3) break;  // only a shown one arrives
        ErrorBeep(0);
    }
    key_select_mode = was_selecting;
    return key;
}

int ChooseNameFromList(const char* prompt, const std::vector<std::string>& names) {
    name_list.all = names;
    ShowAll();
    // Set before the menu runs, so that an end without a choice counts as cancelled.
    name_list.chosen = -1;
    // 10 names give 14 rows: 4 commands and 10 cells. Above 36 names the count stays at 40, and
    // paging reuses the same cells.
    const int rows = std::min(int(names.size()), LIST_CELLS) + LIST_FIXED;
    RunMenu(&page_list_menu, rows, prompt, 1, 1, 0);
    return name_list.chosen;
}

std::vector<int> ListPages(int bAllPages) {
    std::vector<int> pages;
    // With bAllPages the walk starts at 0, so the toolbox and the other low numbers are listed too
    // when they have a name.
    for (int page = bAllPages ? 0 : FIRST_USER_PAGE; page < MAX_PAGES; ++page) {
        const char* name = page_names[page];
        // An empty name marks an unused number. The test for the hidden prefix is exact about
        // case, so a page named "zz!" is listed.
        if (!name[0] || (!show_hidden_pages && std::strncmp(name, "ZZ!", 3) == 0)) continue;
        pages.push_back(page);
    }
    // Names that differ only in case compare as equal; the stable sort then keeps them in order of
    // page number.
    std::stable_sort(pages.begin(), pages.end(),
                     [](int a, int b) { return StrCmpNoCase(page_names[a], page_names[b]) < 0; });
    return pages;
}

int SelectNamesFromList(const char* prompt, const std::vector<std::string>& names, std::vector<char>* ticked,
                        const std::vector<char>* initial) {
    check_list.names = &names;
    // The initial ticks are used only if there is one per name. With another size they could not
    // be matched to the names, and the list starts unticked.
    if (initial && initial->size() == names.size())
        check_list.ticked = *initial;
    else
        check_list.ticked.assign(names.size(), 0);
    check_list.first = 0;
    check_list.bOk = 0;
    const int rows = std::min(int(names.size()), LIST_CELLS) + CHECK_FIXED;
    RunMenu(&check_menu, rows, prompt, 1, 1, 0);
    // The pointer refers to the caller's vector, which may be gone after the return.
    check_list.names = nullptr;
    // On cancel *ticked is left untouched, so callers must look at the result before reading it.
    if (!check_list.bOk) return 0;
    *ticked = check_list.ticked;
    return 1;
}

int ChoosePage(const char* prompt, int bAllPages) {
    const std::vector<int> pages = ListPages(bAllPages);
    if (pages.empty()) {
        ErrorBeep(0);
        DeviceMessageBox(MSGBOX_OK, TXT[TXT_NO_PAGES_AVAILABLE]);  // "No pages available!"
        return 0;
    }
    std::vector<std::string> names;
    for (int page : pages)
        names.emplace_back(page_names[page]);
    const int chosen = ChooseNameFromList(prompt, names);
    // The choice is a position in the sorted list and has to be mapped back to a page number. 0
    // can stand for cancelled because it is no page.
    return chosen < 0 ? 0 : pages[size_t(chosen)];
}

void ChooseTutorPages() {
    const std::vector<int> pages = ListPages(0);
    if (pages.empty()) {
        ErrorBeep(0);
        DeviceMessageBox(MSGBOX_OK, TXT[TXT_NO_PAGES_AVAILABLE]);  // "No pages available!"
        return;
    }
    std::vector<std::string> names;
    std::vector<char> marked;
    // pages, names, marked and ticked run in parallel: entry i of each belongs to the same page.
    // The order must not change before UpdateMaskMarks.
    for (int page : pages) {
        names.emplace_back(page_names[page]);
        marked.push_back(char(IsMaskMarkSet(page, PAGE_MARK_KIND)));
    }
    std::vector<char> ticked;
    if (!SelectNamesFromList(TXT[TXT_SELECT_PAGES_TO_EXCLUDE], names, &ticked, &marked)) return;
    // Gets the marks from before and after the dialog, so both states are at hand when the stored
    // marks are updated.
    UpdateMaskMarks(pages, PAGE_MARK_KIND, marked, ticked);
}

void CreatePage() {
    if (!bEditAllowed() || !CheckFreeMemory()) return;
    // Looks for a free number before any question is asked, so the user does not spell a name for
    // nothing. No number is reserved yet, as each of the dialogs that follow can still be
    // cancelled.
    if (FindFreePageNumber(0) < 0) {
        ErrorBeep(0);
        DeviceMessageBox(
            MSGBOX_OK, TXT[TXT_THE_MAXIMUM_NUMBER_OF_PAGES]);  // "The maximum number of pages already exist!"
        return;
    }
    char name[PAGE_NAME_LEN + 1] = "";
    if (!SpellPageName(name, -1)) return;
    new_page = SNewPage{};
    // Offers the current grid setting first: Locations 3 is at index 2. A value that is not in the
    // table leaves index 0, the 2 x 2 grid.
    const auto preselected =
        std::find(std::begin(NEW_PAGE_GRIDS), std::end(NEW_PAGE_GRIDS), int(status.Locations));
    if (preselected != std::end(NEW_PAGE_GRIDS))
        new_page.grid_index = int(preselected - std::begin(NEW_PAGE_GRIDS));
    RunMenu(&new_page_menu, int(std::size(new_page_rows)),
            JoinPromptsById(TXT_CHOOSE_KEYBOARD_SIZE_OF, TXT_NEW_PAGE_SELECT_OK), 1, 1, 0);
    int source = 0;
    switch (new_page.way) {
        case ENewPageWay::CANCEL:
            return;
        case ENewPageWay::COPY:
            // All pages are offered here, unlike for going to or deleting a page, so the toolbox
            // can serve as a source.
            source = ChoosePage(TXT[TXT_CHOOSE_THE_PAGE_TO_COPY], 1);  // "Choose the page to copy from."
            if (source <= 0) return;
            break;
        case ENewPageWay::TEMPLATE:
            // A template setting that is 0 or names a page that no longer exists gives source 0,
            // and the code below then makes a blank page with the grid chosen in the menu.
            source =
                status.PageTemplate > 0 && !bIsPageFree(status.PageTemplate) ? int(status.PageTemplate) : 0;
            break;
        case ENewPageWay::BLANK:
            break;
    }
    // The number is reserved only now, when nothing is left to cancel.
    const int page = FindFreePageNumber(1);
    if (!ZEPH_ASSERT(page > 0)) return;
    if (source > 0) {
        if (!CopyPage(source, page, name)) TellNoRoom();
        // After a copy that ran out of room, the page opens with the part that was stored. If even
        // its page record is missing, the number is still free and there is nothing to open.
        if (bIsPageFree(page)) return;
        OpenNewPage(page);
        return;
    }
    if (!WritePageRecord(page, NEW_PAGE_GRIDS[new_page.grid_index], name, nullptr)) {
        TellNoRoom();
        return;
    }
    // In simple mode a picture for the new page is offered before the editor opens. The page is
    // loaded first so that it is the current one by then.
    if (global_settings.SimpleMode) {
        LoadPage(page);
        OfferScenePicture(page);
    }
    OpenNewPage(page);
}

void ChooseAndGoToPage() {
    const int page = ChoosePage(TXT[TXT_CHOOSE_THE_PAGE_TO], 0);  // "Choose the page to go to."
    if (page > 0) {
        // A page chosen by hand ends a pending SET-PAGE-TEMPORARY; otherwise a later selection
        // could still lead back to the old page.
        ClearPageReturn();
        GoToPage(page, 0);
    }
}

void DeletePage() {
    if (!bEditAllowed()) return;
    const int page = ChoosePage(TXT[TXT_CHOOSE_THE_PAGE_YOU], 0);  // "Choose the page you wish to delete."
    if (page <= 0) return;
    char question[MAX_MSGBOX_LEN + 1];
    std::snprintf(question, sizeof question, TXT[TXT_DO_YOU_REALLY_WANT_TO_DELETE],
                  page_names[page]);  // "Do you really want to delete..."
    if (DeviceMessageBox(MSGBOX_YES_NO, question) != MSGBOX_YES) return;
    // Worked out before the records are deleted, while the page is certain to be intact, and
    // covers both the page shown and the pagelet over it.
    const bool current = page == status.CrntPage || page == temp_page;
    DeletePageRecords(page);
    if (current) {
        // The pagelet closes in both cases. Communication mode is entered only if the page
        // underneath was the one deleted; losing just the pagelet leaves that page current.
        temp_page = temp_page_arg = 0;
        if (!bIsCommMode() && page == status.CrntPage) EnterCommMode(1, 1);
    }
}

// Swaps pair after pair until one of the two picks is cancelled. A cancel at the second pick
// changes nothing, since SwapKeys runs only with both locations known.
void RunPageKeySwap(int page) {
    for (;;) {
        ShowSwapPrompt(
            TXT[TXT_SELECT_ONE_OF_THE],
            TXT[TXT_SELECT_THE_TEXT_AREA]);  // "Select one of the keys to swap..." / "...to cancel"
        const int first = WaitForPageGridKey();
        if (first < 0 || first == TEXT_AREA_KEY) return;
        char text[MAX_MENU_MSG + 1];
        // Locations count from 0 but the user reads rows and columns from 1: 0x23 is shown as row
        // 3, column 4.
        std::snprintf(text, sizeof text, TXT[TXT_SELECT_KEY_TO_SWAP], (first >> 4) + 1, (first & 15) + 1);
        ShowSwapPrompt(text, TXT[TXT_SELECT_THE_TEXT_AREA]);
        const int second = WaitForPageGridKey();
        if (second < 0 || second == TEXT_AREA_KEY) return;
        SwapKeys(page, first, second);
        std::snprintf(text, sizeof text, TXT[TXT_SWAPPED_ROW_COLUMN_ROW], (first >> 4) + 1, (first & 15) + 1,
                      (second >> 4) + 1, (second & 15) + 1);
        ShowSwapPrompt(text, nullptr);
        DrawPageKeys(1, 0, 0, nullptr, 1);
    }
}

void SwapPageKeys(int page) {
    // The function code passes -1, which stands for the page shown.
    if (page <= 0) page = status.CrntPage;
    if (!bEditAllowed() || bIsCommMode() || qwerty_shown || page <= SPELL_PAGE || bIsPageFree(page)) {
        ErrorBeep(0);
        return;
    }
    // The editor is hidden during the swap and comes back only if it was visible before.
    const bool editor_shown = crntedit->bIsVisible();
    crntedit->Hide();
    RunPageKeySwap(page);
    if (editor_shown) crntedit->Show();
    // Runs after a cancelled loop too, because pairs swapped earlier in the loop have already
    // changed what the keys say.
    ResetIconPrediction(0);
}

namespace {

// SET-PAGE and SET-PAGE-TEMPORARY: a masked page does nothing, a missing one beeps.
int RunSetPage(bool bTemporary) {
    const int page = FindPageByName(fn_str);
    // A masked page returns before ClearPageReturn, so a return that is already pending survives
    // the refused call.
    if (page >= 0 && IsPageMasked(page, 0, nullptr)) return 0;
    ClearPageReturn();
    if (page < 0) {
        if (bTemporary) fn_str[0] = '\0';
        return ErrorBeep(0);
    }
    if (bTemporary) {
        // Must come before GoToPage, which changes status.CrntPage, and after ClearPageReturn,
        // which would erase it. Page 0 stands for coming back to communication mode.
        SetPageReturn(bIsCommMode() ? 0 : int(status.CrntPage));
        fn_str[0] = '\0';
    }
    GoToPage(page, 0);
    return 1;
}

int RunSetPagelet(bool bTemporary) {
    // A name that is not found gives -1, which is passed on to SetTemporaryPage; unlike
    // RunSetPage, nothing beeps here.
    const int page = FindPageByName(fn_str);
    if (page >= 0 && IsPageMasked(page, 0, nullptr)) return 0;
    SetTemporaryPage(page, bTemporary ? 1 : 0);
    return 1;
}

int RunGotoToolbox() {
    ClearPageReturn();
    // The code works as a toggle: given while the toolbox is shown, it goes back to the page
    // before it.
    if (!bIsCommMode() && status.CrntPage == TOOLBOX_PAGE) {
        ReturnToPreviousPage();
        return 1;
    }
    GoToPage(TOOLBOX_PAGE, 0);
    return 1;
}

}  // namespace

namespace {

// With bExecute 0 the handler reports 1 and does nothing, as do the other handlers registered
// below. Work must stay behind that test.
int RunSetPageCode(int code, int bExecute) {
    return bExecute ? RunSetPage(code == FN_SET_PAGE_TEMPORARY) : 1;
}

int RunSetPageletCode(int code, int bExecute) {
    return bExecute ? RunSetPagelet(code == FN_SET_PAGELET_TEMPORARY) : 1;
}

int RunClosePagelet(int, int bExecute) {
    if (bExecute) ClearTemporaryPage();
    return 1;
}

int RunOk(int, int bExecute) {
    if (!bExecute) return 1;
    ClearPageReturn();
    ReturnToPreviousPage();
    return 1;
}

int RunGotoToolboxCode(int, int bExecute) {
    return bExecute ? RunGotoToolbox() : 1;
}

int RunPageEditing(int code, int bExecute) {
    if (!bExecute) return 1;
    switch (code) {
        case FN_CREATE_PAGE:
            CreatePage();
            break;
        case FN_PAGE_MENU:
            ChooseAndGoToPage();
            break;
        case FN_MODIFY_PAGE:
            // Simple mode refuses to edit an existing page, though CreatePage still opens the
            // editor on a new one.
            if (global_settings.SimpleMode) return ErrorBeep(0);
            ModifyPage(-1, -1);
            break;
        case FN_DELETE_PAGE:
            DeletePage();
            break;
        // Stands for FN_SWAP_PAGE_KEYS, the one registered code without a case. Another code
        // registered for this handler needs its own case or it will swap keys.
        default:
            SwapPageKeys(-1);
            break;
    }
    return 1;
}

// The page a link item names: "Choose the page to go to.", then the page's name as the text argument.
int ChoosePageParameter(int code, std::string* item) {
    // The link stores the page's name and not its number, matching the handlers that look the page
    // up with FindPageByName. On cancel *item stays as it was.
    const int page = ChoosePage(TXT[TXT_CHOOSE_THE_PAGE_TO], 0);
    if (page <= 0) return 0;
    *item = TextArgumentItem(code, page_names[page]);
    return 1;
}

}  // namespace

// Registers two separate things: the handlers that run a code, and the choosers that ask for a
// page when a link is made. FN_RANDOM_CHOICE gets just a chooser here.
void RegisterPageFunctions() {
    RegisterFunctionHandler(FN_SET_PAGE, RunSetPageCode);
    RegisterFunctionHandler(FN_SET_PAGE_TEMPORARY, RunSetPageCode);
    RegisterFunctionHandler(FN_SET_PAGELET, RunSetPageletCode);
    RegisterFunctionHandler(FN_SET_PAGELET_TEMPORARY, RunSetPageletCode);
    RegisterFunctionHandler(FN_CLOSE_PAGELET, RunClosePagelet);
    RegisterFunctionHandler(FN_OK, RunOk);
    RegisterFunctionHandler(FN_GOTO_TOOLBOX, RunGotoToolboxCode);
    for (int code : {FN_CREATE_PAGE, FN_PAGE_MENU, FN_MODIFY_PAGE, FN_DELETE_PAGE, FN_SWAP_PAGE_KEYS})
        RegisterFunctionHandler(code, RunPageEditing);
    for (int code :
         {FN_RANDOM_CHOICE, FN_SET_PAGE, FN_SET_PAGE_TEMPORARY, FN_SET_PAGELET, FN_SET_PAGELET_TEMPORARY})
        RegisterParameterChooser(code, ChoosePageParameter);
}

// ---- Copying pages to another user area ----

namespace {

// The kinds whose key starts with the kind byte and has the page number after it. Key records and
// prompts start with the page number itself and need no entry.
const std::vector<uint8_t> PAGE_RECORD_KINDS = {PAGE_RECORD_KIND, SCENE_RECORD_KIND, HIDDEN_KEYS_KIND};

// Holds a page completely in memory, because the source area is no longer the loaded one when the
// copy is stored.
struct SPageCopy {
    int number = 0;  // in the area it comes from
    std::string name;
    std::vector<SNumberedRecord> records;
};

// Stores a copied page under a page number of the current area; false when the database is full.
bool WritePage(const SPageCopy& copy, int page) {
    if (WriteNumberedRecords(PAGE_AREA, page, copy.records) != DB_OK) return false;
    // The name table must follow the records at once: FindPageByName works on it for the next
    // copy. A failed store leaves the table as it was.
    std::snprintf(page_names[page], sizeof page_names[page], "%s", copy.name.c_str());
    return true;
}

// The pages to copy: all of them, or those ticked in the check list; empty when cancelled.
std::vector<int> ChoosePagesToCopy(int bAll) {
    const std::vector<int> pages = ListPages(0);
    if (pages.empty()) {
        ErrorBeep(0);
        DeviceMessageBox(MSGBOX_OK, TXT[TXT_NO_PAGES_AVAILABLE]);  // "No pages available!"
        return {};
    }
    // Hidden pages are left out of "all" as well, unless they are currently shown, because the
    // list comes from ListPages.
    if (bAll) return pages;
    std::vector<std::string> names;
    for (int page : pages)
        names.emplace_back(page_names[page]);
    std::vector<char> ticked;
    if (!SelectNamesFromList(TXT[TXT_SELECT_PAGE_S_TO], names, &ticked))
        return {};  // "Select page(s) to copy, then select OK"
    std::vector<int> chosen;
    for (size_t i = 0; i < pages.size(); ++i)
        if (ticked[i]) chosen.push_back(pages[i]);
    // OK without a tick gives an empty list, which CopyPagesToArea treats like a cancel.
    return chosen;
}

// The key recordings of a copied page go from the area they were made in to the current one, under the
// page's new number. A key whose recording stays behind loses its recording flag, so that it speaks its
// text instead of nothing; *pbTooBig is set when a recording did not fit.
void CopyPageRecordings(SPageCopy& copy, int fromArea, int page, bool* pbTooBig) {
    for (SNumberedRecord& entry : copy.records) {
        // Picks out the key records {lo, hi, location}: page number at the front and three bytes
        // long. Prompts have four bytes, and the page, scene and hidden-key records start with
        // their kind.
        if (entry.number_at != 0 || entry.key.size() != 3 || !entry.record.has_recording) continue;
        const char from[] = {char(PageLo(copy.number)), char(PageHi(copy.number)), entry.key[2]};
        const char to[] = {char(PageLo(page)), char(PageHi(page)), entry.key[2]};
        const int copied = CopyRecordingFromArea(from, to, 3, 'P', fromArea);
        if (copied == RECORDING_DOES_NOT_FIT) *pbTooBig = true;
        if (copied != 1) entry.record.has_recording = 0;
    }
}

// Stores the copies, with their recordings, in the current area; false when it stopped at a full database
// or the page limit. A recording that does not fit is told once ("Not enough total memory available!").
bool StorePageCopies(std::vector<SPageCopy>& copies, int bReplace, int fromArea) {
    bool told_too_big = false;
    for (SPageCopy& copy : copies) {
        int page = FindPageByName(copy.name.c_str());
        // Names compare without case, so a page "food" in the target area makes a copy named
        // "FOOD" be skipped, or be replaced by it when bReplace is set.
        if (page >= 0 && !bReplace) continue;
        if (page >= 0) {
            // The old page is removed entirely and its number used again. Keys that the copy does
            // not have would otherwise remain on the page.
            DeletePageRecords(page);
        } else {
            page = FindFreePageNumber(1);
        }
        if (page < 0) {
            ErrorBeep(0);
            DeviceMessageBox(
                MSGBOX_OK,
                TXT[TXT_THE_MAXIMUM_NUMBER_OF_PAGES]);  // "The maximum number of pages already exist!"
            return false;
        }
        bool too_big = false;
        // Has to run before WritePage, because it clears the recording flag in those records whose
        // recording could not be taken along.
        CopyPageRecordings(copy, fromArea, page, &too_big);
        if (too_big && !told_too_big) {
            told_too_big = true;
            DeviceMessageBox(MSGBOX_OK,
                             TXT[TXT_NOT_ENOUGH_TOTAL_MEMORY]);  // "Not enough total memory available!"
        }
        if (!WritePage(copy, page)) {
            // The recordings were stored ahead of the records, so they are removed again when the
            // records do not fit. Pages stored earlier in the loop stay.
            DeletePageRecordings('P', page, 0);
            DeviceMessageBox(
                MSGBOX_OK,
                TXT[TXT_NOT_ENOUGH_MEMORY_TO_STORE_THIS]);  // "Not enough memory to store this item"
            return false;
        }
    }
    return true;
}

}  // namespace

int CopyPagesToArea(int bAll) {
    if (!bEditAllowed()) return 0;
    const std::vector<int> pages = ChoosePagesToCopy(bAll);
    if (pages.empty()) return 0;
    const int previous = global_settings.Area;
    const int target = ChooseUserArea(TXT[TXT_SELECT_AREA_TO_COPY_PAGES]);  // "Select Area to Copy Pages to."
    if (target <= 0) return 0;
    // Multiplying by 0 lets one statement sound the beep and return 0, whatever ErrorBeep gives
    // back.
    if (target == previous) return ErrorBeep(0) * 0;
    char from[AREA_NAME_LEN + 1];
    char to[AREA_NAME_LEN + 1];
    GetAreaName(previous, from);
    GetAreaName(target, to);
    char question[MAX_MSGBOX_LEN + 1];
    std::snprintf(question, sizeof question,
                  TXT[bAll ? TXT_COPY_ALL_PAGES_FROM : TXT_COPY_SELECTED_PAGES_FROM], from,
                  to);  // "Copy ... pages from %s to %s?"
    if (DeviceMessageBox(MSGBOX_YES_NO, question) != MSGBOX_YES) return 0;
    // "Do you want to replace pages with the same name?"
    const int replace = DeviceMessageBoxById(MSGBOX_YES_NO, TXT_DO_YOU_WANT_TO_REPLACE_PAGES) == MSGBOX_YES;
    // The pages are read while their own area is still loaded; page_names and the page area belong
    // to another area after LoadUserArea.
    std::vector<SPageCopy> copies;
    for (int page : pages)
        copies.push_back({page, page_names[page], ReadNumberedRecords(PAGE_AREA, page, PAGE_RECORD_KINDS)});
    ProgressPopup busy(TXT_PLEASE_WAIT, 0, PROGRESS_PLAIN, nullptr);  // "Please Wait..."
    if (!LoadUserArea(target, 0, 0)) return 0;
    // The result is kept instead of returned at once, so that the previous area is loaded again
    // even after a failed store. A result of 0 can therefore still mean that some pages were
    // copied.
    const bool stored = StorePageCopies(copies, replace, previous);
    // Leaving the target saves it; the area that was current comes back.
    const int saved = LoadUserArea(previous, 0, 0);
    return stored && saved ? 1 : 0;
}
