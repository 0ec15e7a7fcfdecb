// Pages of keys: numbered screens of keys that the user stores and edits, kept as records of the page area
// (PAGE_AREA) of the vocabulary database; the page-name table; going to a page; the pagelet (a second page
// shown over the current one); the return after a temporary page; drawing a page's keys; and the page
// operations of the function codes (create, go to, delete, swap keys).
//
// Records of page n (lo = n & 0x3F, hi = n >> 6):
//   {0x40, lo, hi}        page record: 1 byte, the grid (Locations value); label = the page name
//   {0xD0, lo, hi}        scene record: the 32-byte scene definition (screen/vscene.h)
//   {0xE0, lo, hi}        hidden keys: 7 little-endian 16-bit row masks, bit = column
//   {lo, hi, location}    key record: the key's message, icon name, label, colour, font, flags
//   {lo, hi, 240|241, location}  the key's category prompt; {lo, hi, 197, Locations} scan blocks;
//   {lo, hi, 198}         mask mark.
// Page 0 is no page (icon-sequence mode), page 1 stands for the spell page and is never stored, page 3 is
// the toolbox (its records live in the tools area). The spell area's record 'B' holds the last number
// handed out.
//
//     WritePageRecord(12, 1, "FOOD", nullptr);                      // a 5 x 9 page named FOOD
//     WritePageKey(12, 0x00, "apple ", 6, "apple", "apple", 0, DB_NO_COLOR, 0, 0);
//     GoToPage(FindPageByName("food"), 0);                          // names compare without case
//
// Everything here runs on the main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "screen/vscene.h"

constexpr int MAX_PAGES = 4000;
constexpr int SPELL_PAGE = 1;
constexpr int TOOLBOX_PAGE = 3;
constexpr int FIRST_USER_PAGE = 4;
constexpr int LAST_NUMBERED_PAGE = 3949;  // 3950..3999 are never handed out
constexpr int PAGE_NAME_LEN = 32;
constexpr uint8_t PAGE_RECORD_KIND = 0x40;
constexpr int PAGE_KEY_LIMIT = 144;  // page key records {lo, hi, location} have locations below this
constexpr uint8_t SCENE_RECORD_KIND = 0xD0;
constexpr uint8_t HIDDEN_KEYS_KIND = 0xE0;
constexpr uint8_t ROW_PROMPT_KIND = 240;
constexpr uint8_t QUADRANT_PROMPT_KIND = 241;
constexpr uint8_t SCAN_PATTERN_KIND = 197;
constexpr uint8_t MASK_MARK_KIND = 198;
constexpr int HIDDEN_KEYS_BYTES = 14;
constexpr char LAST_PAGE_KEY = 'B';  // spell area: the last page number handed out
constexpr int TEXT_AREA_KEY = 127;   // selecting the message window ends the key loops

// 1 while a page of keys is shown (0 while a device menu or another screen covers it).
extern int on_page;

// The names of the current user area's pages by number ("" no page).
extern char page_names[MAX_PAGES][PAGE_NAME_LEN + 1];
// The grid (Locations value) of the page shown.
extern int page_locations;
extern int prev_page;
// The pagelet (0 none), whether it closes after one selection, and whether it was just opened.
extern int temp_page;
extern int temp_page_arg;
extern int pagelet_fresh;
// The return after SET-PAGE-TEMPORARY (-1 idle).
extern int return_page;
extern int return_seen;
extern int return_target;
// 0 hides pages whose names begin with "ZZ!" from page lists and titles.
extern int show_hidden_pages;

// The key bytes of a page's records.
inline uint8_t PageLo(int page) {
    return uint8_t(page & 0x3F);
}
inline uint8_t PageHi(int page) {
    return uint8_t(page >> 6);
}

// Rows and columns of a grid: 2 -> 2 x 4, 3 -> 3 x 5, 4 -> 2 x 2, 5 -> 7 x 12, 7 -> 6 x 10, others 5 x 9.
// (GetKeyGrid of screen/keygrid.h.)

int bIsPageFree(int page);
// The page's grid into *pLocs (6 reads as 5), its name into name (33 bytes; may be nullptr) and, when
// scene is given, its scene definition (version 0 when it has none). 1 when the page exists.
int ReadPageRecord(int page, int* pLocs, char* name, SceneDef* scene);
// Stores the page record (renaming every stored reference when the name changed) and, with a version-1
// scene, the scene record. 1 on success.
int WritePageRecord(int page, int locations, const char* name, const SceneDef* scene);
// The grid of a page; status.Locations for a page that does not exist.
// The recording of a page key (kind 'P', the three key bytes) follows the key: copied onto another key of
// this user area (a key without a recording leaves the target without one).
void CopyPageKeyRecording(int fromPage, int fromKey, int toPage, int toKey);
// Exchanges the recordings of two keys of a page.
void SwapPageKeyRecordings(int page, int a, int b);
int GetPageLocations(int page);

// A key's record: the message into *message (a scratch buffer, FreeBuffer afterwards) and the other
// fields where asked. Returns the message length or a negative database code.
int ReadPageKey(int page, int location, char** message, char* iconName, char* label, int* hasRecording,
                int* colour, int* fontDef, int* masked);
// Replaces a key's record; nothing is stored for an empty message without recording. The store result
// (DB_OK also when nothing needed storing).
int WritePageKey(int page, int location, const char* message, int length, const char* iconName,
                 const char* label, int hasRecording, int colour, int fontDef, int masked);

int bIsKeyHidden(int page, int location);
// 1 when the current page's visual scene holds the key cell at location: its picture stands there.
int bIsSceneKey(int location);
void SetKeyHidden(int page, int location, int bHidden);
void SetAllKeysHidden(int page, int bHidden);

// Makes the page current (grid, status.CrntPage, scene) without drawing; 0 when it does not exist.
int LoadPage(int page);
// Start-up: no page shown or loaded (the core keys' layout), none to return to, no qwerty keyboard up.
void ResetPageState();
// Shows a page (1 = the spell page). A missing page falls back to the toolbox with an error beep.
void GoToPage(int page, int bNoRedraw);
// Draws "<name> PAGE" in the page-name area; a page that is not valid (e.g. -1) leaves the area blank.
void DrawPageTitle(int page);
// How many times the page-name area was drawn: what stands there meanwhile (a text prompt's second text) is
// drawn again by its owner once the count moved.
int PageTitleDraws();
void ReturnToPreviousPage();
// SET-PAGELET / SET-PAGELET-TEMPORARY and CLOSE-PAGELET.
void SetTemporaryPage(int page, int bTemporary);
void ClearTemporaryPage();
// The page a key of the screen is taken from: the pagelet unless the key is hidden there.
int GetKeyPage(int location);
// Called after every selection: the return of a temporary page and the closing of a one-shot pagelet.
void UpdatePageReturn();
void ClearPageReturn();
// SET-PAGE-TEMPORARY: remembers where to come back to.
void SetPageReturn(int page);
// 1 when vocabulary masking hides this key of the current page.
int bIsKeyMasked(int location, int bEditing, int bShowHidden, int bMarkHidden);
// Draws the keys of the current page (and pagelet); bDrawScene draws the scene picture over its cells.
void DrawPageKeys(int bEditing, int bShowHidden, int bMarkHidden, plat::CDeviceContext* hdc, int bDrawScene);

void LoadPageNames();
void DeleteAllPages();
void DeletePageRecords(int page);
// First page (from 1) with this name, case-insensitive; -1 when none.
int FindPageByName(const char* name);
// 1 when no page but ownPage has this name; else an error beep and "That name is already used!".
int bIsPageNameFree(const char* name, int ownPage);
// A free page number 4..3949 (after the last one handed out when possible); -1 when all are taken.
int FindFreePageNumber(int bReserve);
// The page menu: the chosen page, 0 when cancelled or there are none.
int ChoosePage(const char* prompt, int bAllPages);

// A device menu of names, 36 a screen, with paging, a start-letter filter and Cancel: the index chosen, -1
// when cancelled.
int ChooseNameFromList(const char* prompt, const std::vector<std::string>& names);
// The rows of the name list (also the page menu's), in table order (a menu key is the index of its row):
// its command keys, then one row per name cell of the screen.
enum ENameListItem {
    NAME_LIST_CANCEL,
    NAME_LIST_PREVIOUS_ITEMS,
    NAME_LIST_MORE_ITEMS,
    NAME_LIST_SPELL_TO_FIND,
    NAME_LIST_FIRST_NAME
};
// The check list of names, 36 a screen, with Select All, Unselect All, paging, Cancel and OK; a ticked name
// is dimmed. The list starts with the ticks of initial (one per name), else none ticked. 1 on OK with one
// tick per name in *ticked; 0 when cancelled.
int SelectNamesFromList(const char* prompt, const std::vector<std::string>& names, std::vector<char>* ticked,
                        const std::vector<char>* initial = nullptr);
// The rows of the check list, in table order: its command keys, then one row per name cell of the screen.
enum ECheckListItem {
    CHECK_LIST_CANCEL,
    CHECK_LIST_OK,
    CHECK_LIST_PREVIOUS_ITEMS,
    CHECK_LIST_MORE_ITEMS,
    CHECK_LIST_SELECT_ALL,
    CHECK_LIST_UNSELECT_ALL,
    CHECK_LIST_FIRST_NAME
};
// The user pages (from FIRST_USER_PAGE) sorted by name; hidden pages only while they are shown.
std::vector<int> ListPages(int bAllPages);
// "Select Pages to exclude from Icon Tutor": the check list of the user pages, ticked where a page's mask
// mark keeps it out of the icon tutor; on OK the marks follow the ticks. "No pages available!" without pages.
void ChooseTutorPages();
// Copying pages to another user area: the pages (every page with bAll, else a check list), the target
// area, the question, whether same-named pages are replaced; then the pages' records are stored in the
// target area (under the number of a same-named page that is replaced, else a new one) and the area that
// was current is made current again. Stops at a full database after telling the user. 1 when copied.
int CopyPagesToArea(int bAll);

// The rows of the new-page menu, in table order (a menu key is the index of its row).
enum ENewPageItem {
    NEW_PAGE_CANCEL,
    NEW_PAGE_OK,
    NEW_PAGE_GRID,
    NEW_PAGE_COPY,
    NEW_PAGE_TEMPLATE,
    NEW_PAGE_ITEMS
};

// The operations of the function codes.
void CreatePage();
void ChooseAndGoToPage();
void DeletePage();
void SwapPageKeys(int page);
// The key swap loop on a page shown for it (also an item of the page editor).
void RunPageKeySwap(int page);
// For as long as it lives, the page is drawn for choosing keys: hidden keys shown (and marked) when asked,
// the scene made more opaque so the keys under it can be told apart; the scene's own transparency comes back
// at the end.
class CKeyChoosingView {
public:
    explicit CKeyChoosingView(int bShowHidden);
    ~CKeyChoosingView();
    CKeyChoosingView(const CKeyChoosingView&) = delete;
    CKeyChoosingView& operator=(const CKeyChoosingView&) = delete;

private:
    int m_transparency;
};
// A key picked on the page's grid (hidden keys too): its location, a status key of the bar shown with the
// grid, TEXT_AREA_KEY for the message window, Esc or the Toolbox key, -1 when the device stops. Other keys
// and PC characters sound the error beep and are waited past.
int WaitForPageGridKey();
// Registers the handlers of the page function codes: SET-PAGE, SET-PAGE-TEMPORARY, SET-PAGELET,
// SET-PAGELET-TEMPORARY, CLOSE-PAGELET, OK, GOTO-TOOLBOX, CREATE-PAGE, PAGE-MENU, MODIFY-PAGE, DELETE-PAGE
// and SWAP-PAGE-KEYS, and the chooser of the page named by those and RANDOM-CHOICE.
void RegisterPageFunctions();
