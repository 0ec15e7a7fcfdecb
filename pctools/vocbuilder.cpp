// The device-style Vocabulary Builder: its menu, the masking screen and the display options.
#include "pctools/vocbuilder.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "base/Settings.h"
#include "base/crt.h"
#include "base/fncodes.h"
#include "base/io.h"
#include "base/paging.h"
#include "base/txt.h"
#include "pctools/VocMask.h"
#include "pctools/VocMaskDraw.h"
#include "pctools/vocbuilder_panel.h"
#include "pctools/vocmgmt.h"
#include "runtime/globals.h"
#include "runtime/keyqueue.h"
#include "screen/display.h"
#include "screen/fonts.h"
#include "screen/keydraw.h"
#include "screen/keygrid.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "screen/progress.h"
#include "screen/prompt.h"
#include "screen/store.h"

namespace {

// The list captions by order: words, first icons, last icons.
constexpr int VISIBLE_CAPTIONS[] = {TXT_VISIBLE_WORDS_AND_PHRASES, TXT_VISIBLE_WORDS_AND_PHRASES_FIRST,
                                    TXT_VISIBLE_WORDS_AND_PHRASES_LAST};
constexpr int HIDDEN_CAPTIONS[] = {TXT_HIDDEN_WORDS_AND_PHRASES, TXT_HIDDEN_WORDS_AND_PHRASES_FIRST,
                                   TXT_HIDDEN_WORDS_AND_PHRASES_LAST};
constexpr int STANDARD_KEY_TYPE = 1;
constexpr int ROW_TEXT_FONT = 3;
constexpr int CAPTION_Y_PX = 510;
constexpr int FIND_MAX_CHARS = 32;
constexpr int MIN_TEXT_WIDTH_PX = 80;  // room kept for the text beside the keys
constexpr plat::COLORREF FOCUS_COLOUR = 0x9BE3EB;
constexpr plat::COLORREF PANEL_COLOUR = 0xDDDDDD;
constexpr plat::COLORREF SELECTED_COLOUR = 0xFF3300;
constexpr int TRACK_BITMAP = 255;
constexpr int THUMB_BITMAP = 253;
constexpr int TRACK_WIDTH_PX = 19;
constexpr int THUMB_WIDTH_PX = 18;

constexpr uint8_t NO_KEY = 0xFF;
constexpr int OFF_SCREEN_PX = -1000;

// The masking screen's state while it is open.
struct SMaskScreen {
    SMaskPanel panels[2];  // 0 the visible list, 1 the hidden list
    int focus = 0;
};
SMaskScreen screen;

// The last choice on the lists, from the touch handling or scanning (any thread) to the list item: a click,
// or a row chosen by scanning.
std::mutex pending_click_lock;
struct SClick {
    int x, y;
};
struct SListChoice {
    SClick click{-1, -1};
    int list = -1;  // a scanned row: its list and index
    int row = -1;
};
SListChoice pending_choice;
SClick last_asked{-1, -1};

std::vector<SeqMaskItem*>& ListOf(int list) {
    return list ? LBDisabledSeqs : LBActiveSeqs;
}

int WordsOnly() {
    return GetVocabWordsOnly();
}

SMaskPanelGeometry Geometry() {
    return MaskPanelGeometry(screen_layout[STANDARD_KEY_TYPE].key_width, WordsOnly());
}

int Count(int list) {
    return int(ListOf(list).size());
}

// A list's panel on the screen.
plat::RECT PanelRect(const SMaskPanelGeometry& g, int list) {
    return list ? plat::RECT{g.right_left_px, MASK_PANEL_TOP_PX, SCREEN_WIDTH - 5, MASK_PANEL_BOTTOM_PX}
                : plat::RECT{5, MASK_PANEL_TOP_PX, g.left_right_px, MASK_PANEL_BOTTOM_PX};
}

// A row of a list whose top is y: from just inside the panel to the scroll bar.
plat::RECT RowRect(const SMaskPanelGeometry& g, int list, int y) {
    return plat::RECT{PanelRect(g, list).left + 4, y, MaskScrollBarX(g, list) - 2, y + g.row_height_px};
}

// ---- drawing ----

void DrawRow(const SMaskPanelGeometry& g, int list, int index, int y) {
    const bool selected = screen.panels[list].selected == index;
    const plat::COLORREF bg = selected ? SELECTED_COLOUR : list == screen.focus ? FOCUS_COLOUR : PANEL_COLOUR;
    const plat::RECT row = RowRect(g, list, y);
    const int left = int(row.left), right = int(row.right);
    FillScreenRect(left, y, right, y + g.row_height_px - 1, bg);
    int x = left;
    if (!WordsOnly()) DrawItemSequence(nullptr, index, y, &x, list, right - MIN_TEXT_WIDTH_PX);
    const plat::RECT text_rect{x + 4, y, right, y + g.row_height_px};
    DrawTextInRect(bg, selected ? 0xFFFFFF : 0x000000, ROW_TEXT_FONT, ListOf(list)[size_t(index)]->text,
                   &text_rect, plat::DT_SINGLELINE | plat::DT_VCENTER | plat::DT_END_ELLIPSIS, -1);
}

void DrawScrollBar(const SMaskPanelGeometry& g, int list) {
    const int count = Count(list);
    if (count <= g.rows_per_page) return;
    const int x = MaskScrollBarX(g, list);
    DrawResourceBitmap(x, MASK_TRACK_TOP_PX, TRACK_WIDTH_PX, MASK_TRACK_HEIGHT_PX, TRACK_BITMAP, 0, 0);
    const int thumb = MaskThumbTop(std::max(screen.panels[list].first, 0), count, g.rows_per_page);
    DrawResourceBitmap(x, thumb, THUMB_WIDTH_PX, MASK_THUMB_HEIGHT_PX, THUMB_BITMAP, 0, 0);
}

void DrawPanel(int list) {
    const SMaskPanelGeometry g = Geometry();
    const plat::RECT rect = PanelRect(g, list);
    const int left = int(rect.left), right = int(rect.right);
    const int width = right - left, height = MASK_PANEL_BOTTOM_PX - MASK_PANEL_TOP_PX;
    FillScreenRect(left, MASK_PANEL_TOP_PX, right - 1, MASK_PANEL_BOTTOM_PX - 1,
                   list == screen.focus ? FOCUS_COLOUR : PANEL_COLOUR);
    DrawKeyFrame(left, MASK_PANEL_TOP_PX, width, height);
    SMaskPanel& panel = screen.panels[list];
    if (panel.first < 0) panel.first = 0;
    const int pitch = g.row_height_px + MASK_ROW_GAP_PX;
    for (int row = 0; row < g.rows_per_page && panel.first + row < Count(list); ++row)
        DrawRow(g, list, panel.first + row, MASK_ROWS_TOP_PX + row * pitch);
    DrawScrollBar(g, list);
}

void DrawCaptions() {
    const SMaskPanelGeometry g = Geometry();
    const int order = GetVocabOrder();
    const plat::RECT band{0, CAPTION_Y_PX, SCREEN_WIDTH, CAPTION_Y_PX + 16};
    FillScreenRect(band.left, band.top, band.right - 1, band.bottom - 1, KEY_AREA_GREY);
    const plat::RECT left{10, CAPTION_Y_PX, g.left_right_px, band.bottom};
    const plat::RECT right{405 + g.key_width_px / 2, CAPTION_Y_PX, SCREEN_WIDTH, band.bottom};
    DrawTextInRect(KEY_AREA_GREY, 0x000000, 2, TXT[VISIBLE_CAPTIONS[order]], &left, plat::DT_SINGLELINE, -1);
    DrawTextInRect(KEY_AREA_GREY, 0x000000, 2, TXT[HIDDEN_CAPTIONS[order]], &right, plat::DT_SINGLELINE, -1);
}

void OnPageUp(int, int);
void OnPageDown(int, int);
void OnSaveWordList(int, int);
void OnSaveSequenceList(int, int);

// Greys what cannot be used now: paging past the ends of the focused list, saving no visible item.
void DimUnusableKeys() {
    const SMaskPanelGeometry g = Geometry();
    const int count = Count(screen.focus);
    const int first = std::max(screen.panels[screen.focus].first, 0);
    if (first == 0) DimMenuItem(OnPageUp);
    if (first >= LastPageStart(count, g.rows_per_page)) DimMenuItem(OnPageDown);
    if (LBActiveSeqs.empty()) {
        DimMenuItem(OnSaveWordList);
        DimMenuItem(OnSaveSequenceList);
    }
}

void DrawMaskScreen() {
    DrawPanel(0);
    DrawPanel(1);
    DrawCaptions();
    DimUnusableKeys();
}

void RedrawMaskScreen() {
    RedrawMenu(1);
}

// ---- moves ----

// Moves the selected item of a list to the other list, where the order puts it.
void MoveSelected(int from) {
    SMaskPanel& panel = screen.panels[from];
    if (panel.selected < 0 || panel.selected >= Count(from)) {
        ErrorBeep(0);
        return;
    }
    MoveMaskItems(from == 0 ? 1 : 0, {panel.selected}, GetVocabOrder());
    masking_changed = 1;
    AfterMaskItemLeft(&panel, Count(from), Geometry().rows_per_page);
    if (Count(from) == 0) screen.focus = 1 - from;
    RedrawMaskScreen();
}

// Every item to one side; the item selected before stays selected where it went.
void MoveAll(int bToHidden) {
    const SMaskPanel& focused = screen.panels[screen.focus];
    const SeqMaskItem* kept = focused.selected >= 0 && focused.selected < Count(screen.focus)
                                  ? ListOf(screen.focus)[size_t(focused.selected)]
                                  : nullptr;
    if (bToHidden)
        HideAllItems(GetVocabOrder());
    else
        ShowAllItems(GetVocabOrder());
    masking_changed = 1;
    const int to = bToHidden ? 1 : 0;
    const std::vector<SeqMaskItem*>& list = ListOf(to);
    const auto at = std::find(list.begin(), list.end(), kept);
    const int rows = Geometry().rows_per_page;
    SelectMaskRow(&screen.panels[to], at == list.end() ? -1 : int(at - list.begin()), rows);
    SelectMaskRow(&screen.panels[1 - to], -1, rows);
    screen.focus = to;
    RedrawMaskScreen();
}

// The selected items of both lists, to be found again after a re-sort.
void ReselectAfter(void (*change)()) {
    const SeqMaskItem* kept[2] = {};
    for (int list = 0; list < 2; ++list) {
        const int selected = screen.panels[list].selected;
        if (selected >= 0 && selected < Count(list)) kept[list] = ListOf(list)[size_t(selected)];
    }
    change();
    const int rows = Geometry().rows_per_page;
    for (int list = 0; list < 2; ++list) {
        const std::vector<SeqMaskItem*>& items = ListOf(list);
        const auto at = std::find(items.begin(), items.end(), kept[list]);
        SelectMaskRow(&screen.panels[list], at == items.end() || !kept[list] ? -1 : int(at - items.begin()),
                      rows);
    }
}

// ---- the masking screen's items ----

void OnShowOne(int action, int) {
    if (action != MENU_DRAW) MoveSelected(1);
}
void OnHideOne(int action, int) {
    if (action != MENU_DRAW) MoveSelected(0);
}
void OnShowAllItems(int action, int) {
    if (action != MENU_DRAW) MoveAll(0);
}
void OnHideAllItems(int action, int) {
    if (action != MENU_DRAW) MoveAll(1);
}

void OnPageUp(int action, int) {
    if (action == MENU_DRAW) return;
    if (PageMaskPanel(&screen.panels[screen.focus], -1, Count(screen.focus), Geometry().rows_per_page))
        RedrawMaskScreen();
}

void OnPageDown(int action, int) {
    if (action == MENU_DRAW) return;
    if (PageMaskPanel(&screen.panels[screen.focus], 1, Count(screen.focus), Geometry().rows_per_page))
        RedrawMaskScreen();
}

void RunDisplayOptions();

void OnDisplayOptions(int action, int) {
    if (action == MENU_DRAW) return;
    {
        MenuPointerHookScope no_clicks(nullptr);
        RunDisplayOptions();
    }
    RedrawMaskScreen();
}

void OnSaveWordList(int action, int) {
    if (action == MENU_DRAW || LBActiveSeqs.empty()) return;
    {
        MenuPointerHookScope no_clicks(nullptr);
        SaveWordListOnDevice();
    }
    RedrawMaskScreen();
}

void OnSaveSequenceList(int action, int) {
    if (action == MENU_DRAW || LBActiveSeqs.empty()) return;
    {
        MenuPointerHookScope no_clicks(nullptr);
        SaveSequenceListOnDevice();
    }
    RedrawMaskScreen();
}

// "Spell word to find in current list": the first item of the focused list that begins with the letters.
void OnSpellFind(int action, int) {
    if (action == MENU_DRAW) return;
    char letters[FIND_MAX_CHARS + 1] = "";
    int length = 0;
    int spelled = 0;
    {
        MenuPointerHookScope no_clicks(nullptr);
        spelled =
            PromptForText(FIND_MAX_CHARS, letters, &length, FN_PROMPT_OK, TXT[TXT_ENTER_START_LETTER_S]);
    }
    if (spelled && length > 0) {
        const std::vector<SeqMaskItem*>& list = ListOf(screen.focus);
        const auto at = std::find_if(list.begin(), list.end(), [&](const SeqMaskItem* item) {
            return StrNCmpNoCase(item->text, letters, unsigned(length)) == 0;
        });
        if (at == list.end())
            ErrorBeep(0);
        else
            SelectMaskRow(&screen.panels[screen.focus], int(at - list.begin()), Geometry().rows_per_page);
    }
    RedrawMaskScreen();
}

void OnMaskScreenDone(int action, int) {
    if (action == MENU_DRAW) {
        DrawMaskScreen();
        return;
    }
    in_menu = 0;
}

// A row chosen by scanning: its list gets the focus and the row is selected, as a click on the row does.
void ApplyScannedRow(int list, int row) {
    if (list < 0 || list > 1 || row < 0 || row >= Count(list)) return;
    SMaskPanel& panel = screen.panels[list];
    if (screen.focus == list && panel.selected == row) return;
    screen.focus = list;
    panel.selected = row;
    DrawMaskScreen();
}

// The list item: a row selected or a list scrolled by the click the touch handling queued, or the row
// scanning chose.
void OnListClick(int action, int) {
    if (action == MENU_DRAW) return;
    SListChoice choice;
    {
        std::lock_guard lock(pending_click_lock);
        choice = pending_choice;
    }
    if (choice.list >= 0) {
        ApplyScannedRow(choice.list, choice.row);
        return;
    }
    const SClick click = choice.click;
    const int counts[2] = {Count(0), Count(1)};
    const SMaskPanelGeometry g = Geometry();
    const SMaskClick hit = HitTestMaskPanels(g, click.x, click.y, counts);
    if (hit.kind == EMaskClick::NONE) return;
    const int focus_was = screen.focus;
    screen.focus = hit.list;
    const bool changed = ApplyMaskClick(g, hit, click.y, counts[hit.list], &screen.panels[hit.list]);
    if (changed || focus_was != screen.focus) DrawMaskScreen();
}

const MenuItem mask_screen_rows[] = {
    {OnShowOne, -1, 1, 0x04, BUTTON, TXT_SHOW_1900, 0, 0, 0, 0, 0},           // "<-- Show"
    {OnHideOne, -1, 1, 0x14, BUTTON, TXT_HIDE_1901, 0, 0, 0, 0, 0},           // "Hide -->"
    {OnShowAllItems, -1, 1, 0x24, BUTTON, TXT_SHOW_ALL_1950, 0, 0, 0, 0, 0},  // "<<--\nShow All"
    {OnHideAllItems, -1, 1, 0x34, BUTTON, TXT_HIDE_ALL_1959, 0, 0, 0, 0, 0},  // "-->>\nHide All"
    {OnDisplayOptions, -1, 1, 0x44, BUTTON, TXT_VOCABULARY_DISPLAY_OPTIONS, 0, 0, 0, 0,
     0},  // "Vocabulary Display Options"
    {OnPageUp, -1, 1, 0x40, BUTTON, TXT_ARROW_UP, 0, 0, 0, 0, 0},
    {OnPageDown, -1, 1, 0x41, BUTTON, TXT_ARROW_DOWN, 0, 0, 0, 0, 0},
    {OnSaveWordList, -1, 1, 0x42, BUTTON, TXT_SAVE_WORD_LIST, 0, 0, 0, 0, 0},          // "Save Word List"
    {OnSaveSequenceList, -1, 1, 0x43, BUTTON, TXT_SAVE_SEQUENCE_LIST, 0, 0, 0, 0, 0},  // "Save Sequence List"
    {OnSpellFind, -1, 1, 0x45, BUTTON, TXT_SPELL_WORD_TO_FIND, 0, 0, 0, 0, 0},  // "Spell word to find..."
    {OnMaskScreenDone, -1, 1, 0x47, BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0},
    {OnMaskScreenDone, -1, 1, 0x48, BUTTON, TXT_OK, 0, 0, 0, 0, 0},  // drawn: the lists
    // No key of its own: placed off the screen and out of the scan, it takes the queued list clicks.
    {OnListClick, -1, 1, NO_KEY, BUTTON, 0, 0, OFF_SCREEN_PX, OFF_SCREEN_PX, 0, 0},
};
static_assert(std::size(mask_screen_rows) == MASKING_ITEMS);
const MenuHeader mask_screen_menu{MENU_ID_MASK_SCREEN, mask_screen_rows};

// A click on the lists. The touch handling asks on the timer thread as well as on the main thread, and
// more than once a touch (press, release): a point asked about twice in a row is a touch that began and
// ended there (the release of the touch that opened the screen comes alone and is passed over). It is
// queued as a choice of the screen's list-click item, which applies it on the main thread (applying it
// again changes nothing).
int OnMaskScreenClick(int x, int y) {
    if (menutab != &mask_screen_menu) return 0;
    const int any[2] = {1, 1};
    if (HitTestMaskPanels(Geometry(), x, y, any).kind == EMaskClick::NONE) return 0;
    bool same_touch = false;
    {
        std::lock_guard lock(pending_click_lock);
        same_touch = last_asked.x == x && last_asked.y == y;
        last_asked = {x, y};
        if (same_touch) pending_choice = SListChoice{{x, y}};
    }
    if (same_touch) PushKeyEvent(MASKING_LIST_CLICK, 1);
    return 1;
}

// ---- scanning the lists ----

// The rows each list shows, for scanning: a group a list, the rows of its page its entries. The value of an
// entry is its list and row.
constexpr int ROW_VALUE_LIST_BIT = 1 << 20;

std::vector<MenuScanGroup> ShownListRows() {
    std::vector<MenuScanGroup> groups;
    if (!in_menu || menutab != &mask_screen_menu) return groups;
    const SMaskPanelGeometry g = Geometry();
    const int pitch = g.row_height_px + MASK_ROW_GAP_PX;
    for (int list = 0; list < 2; ++list) {
        const int count = Count(list);
        if (count == 0) continue;
        MenuScanGroup group;
        group.frame = PanelRect(g, list);
        const int first = std::max(screen.panels[list].first, 0);
        for (int row = 0; row < g.rows_per_page && first + row < count; ++row) {
            const int value = (list ? ROW_VALUE_LIST_BIT : 0) | (first + row);
            group.entries.push_back({RowRect(g, list, MASK_ROWS_TOP_PX + row * pitch), value});
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

// A scanned row is applied by the list item, as a click is.
int ChooseListRow(int value) {
    std::lock_guard lock(pending_click_lock);
    pending_choice.list = value & ROW_VALUE_LIST_BIT ? 1 : 0;
    pending_choice.row = value & (ROW_VALUE_LIST_BIT - 1);
    return MASKING_LIST_CLICK;
}

const MenuScanGroups list_rows{ShownListRows, ChooseListRow};

// ---- display options ----

int option_order = 0;  // 0 Words, 1 First Icons, 2 Last Icons
int option_words_only = 0;

void OnDisplayKind(int action, int key) {
    if (action == MENU_SELECT_LEFT) {
        option_words_only = 1;
        option_order = MASK_ORDER_WORDS;
        RedrawMenu(0);
    } else if (action == MENU_SELECT) {
        option_words_only = 0;
        RedrawMenu(0);
    }
    DrawKeyValue(key, TXT[option_words_only ? TXT_WORDS_ONLY_1919 : TXT_ICONS_WORDS_1920]);
}

void OnSortBy(int action, int key) {
    if (action == MENU_SELECT) option_order = std::min(option_order + 1, int(MASK_ORDER_LAST_ICONS));
    if (action == MENU_SELECT_LEFT) option_order = std::max(option_order - 1, int(MASK_ORDER_WORDS));
    if (action != MENU_DRAW && option_order != MASK_ORDER_WORDS && option_words_only) {
        option_words_only = 0;
        RedrawMenu(0);
    }
    static const int NAMES[] = {TXT_WORDS_1908, TXT_FIRST_ICONS_1925, TXT_LAST_ICONS_1921};
    DrawKeyValue(key, TXT[NAMES[option_order]]);
}

int options_ok = 0;
void OnOptionsOk(int action, int) {
    if (action == MENU_DRAW) return;
    options_ok = 1;
    in_menu = 0;
}
void OnOptionsCancel(int action, int) {
    if (action == MENU_DRAW) return;
    options_ok = 0;
    in_menu = 0;
}

const MenuItem display_rows[] = {
    {OnDisplayKind, TXT_DISPLAY, 2, 0x00, SM_MENU_KEY, TXT_WORDS_ONLY_1919, TXT_ICONS_WORDS_1920, 0, 0, 0,
     0},  // "Display..."
    {OnSortBy, TXT_SORT_LIST_BY, 2, 0x10, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0,
     0},  // "Sort List by..."
    {OnOptionsCancel, -1, 1, 0x47, BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0},
    {OnOptionsOk, -1, 1, 0x48, BUTTON, TXT_OK, 0, 0, 0, 0, 0},
};
const MenuHeader display_menu{MENU_ID_VOCABULARY_DISPLAY, display_rows};

void ApplyDisplayOptions() {
    SetVocabOrder(EMaskOrder(option_order));
    SetVocabWordsOnly(option_words_only);
    SortMaskList(LBActiveSeqs, GetVocabOrder());
    SortMaskList(LBDisabledSeqs, GetVocabOrder());
}

void RunDisplayOptions() {
    option_order = GetVocabOrder();
    option_words_only = WordsOnly();
    options_ok = 0;
    RunMenu(&display_menu, int(std::size(display_rows)), nullptr, 0, 1, 0);
    if (options_ok && (option_order != GetVocabOrder() || option_words_only != WordsOnly()))
        ReselectAfter(ApplyDisplayOptions);
}

// ---- the Vocabulary Builder Menu ----

void OnSelectVocabulary(int action, int) {
    if (action == MENU_DRAW) return;
    RunMaskingScreen();
    RedrawMenu(1);
}

void OnUseWordLists(int action, int) {
    if (action == MENU_DRAW) return;
    RunMaskListMenu(1);
    RedrawMenu(1);
}

void OnUseSequenceLists(int action, int) {
    if (action == MENU_DRAW) return;
    RunMaskListMenu(0);
    RedrawMenu(1);
}

void OnImportNewList(int action, int) {
    if (action == MENU_DRAW) return;
    ImportNewListsOnDevice();
    RedrawMenu(1);
}

void OnBuilderOnOff(int action, int key) {
    if (action == MENU_SELECT) {
        pending_masking = 1;
        BuildMaskItemLists(1);
    }
    if (action == MENU_SELECT_LEFT) pending_masking = 0;
    DrawKeyOnOff(key, pending_masking);
}

void OnBuilderCancel(int action, int) {
    if (action == MENU_DRAW) return;
    pending_masking = status.VocabMasking;
    masking_cancelled = 1;
    in_menu = 0;
}

const MenuItem builder_rows[] = {
    {OnSelectVocabulary, -1, 1, 0x00, WIDE, TXT_SELECT_VOCABULARY_TO_HIDE, 0, 0, 0, 0,
     0},  // "Select Vocabulary to Hide/Show"
    {OnUseWordLists, -1, 1, 0x10, WIDE, TXT_USE_WORD_LISTS, 0, 0, 0, 0, 0},  // "Use Word Lists..."
    {OnUseSequenceLists, -1, 1, 0x20, WIDE, TXT_USE_SEQUENCE_LISTS, 0, 0, 0, 0,
     0},                                                                       // "Use Sequence Lists..."
    {OnImportNewList, -1, 1, 0x30, WIDE, TXT_IMPORT_NEW_LIST, 0, 0, 0, 0, 0},  // "Import New List..."
    {OnBuilderOnOff, TXT_VOCABULARY_BUILDER, 2, 0x44, SM_MENU_KEY, TXT_OFF, TXT_ON, 0, 0, 0,
     0},  // "Vocabulary Builder"
    {OnBuilderCancel, -1, 1, 0x47, BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0},
    {CloseMenu, -1, 1, 0x48, BUTTON, TXT_SAVE_MASK_INFO, 0, 0, 0, 0,
     0},  // "Save Mask Info": the commit follows
};
static_assert(std::size(builder_rows) == BUILDER_ITEMS);
const MenuHeader builder_menu{MENU_ID_VOCABULARY_BUILDER, builder_rows};

}  // namespace

void RunMaskingScreen() {
    BuildMaskItemLists(1);
    for (SMaskPanel& panel : screen.panels)
        panel = SMaskPanel{};
    screen.focus = LBActiveSeqs.empty() && !LBDisabledSeqs.empty() ? 1 : 0;
    {
        std::lock_guard lock(pending_click_lock);
        last_asked = {-1, -1};
    }
    MenuPointerHookScope clicks(OnMaskScreenClick);
    MenuScanGroupsScope scanned_rows(&list_rows);
    RunMenuById(&mask_screen_menu, int(std::size(mask_screen_rows)), TXT_VOCABULARY_BUILDER_SETUP, 0, 1, 0);
}

void RunVocabularyBuilderMenu() {
    masking_cancelled = 0;
    RunMenuById(&builder_menu, int(std::size(builder_rows)), TXT_VOCABULARY_BUILDER_MENU, 1, 1, 0);
}
