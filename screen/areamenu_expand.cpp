// Expanding a user area or a page to a larger key grid.
#include <cstdio>
#include <iterator>
#include <string>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/io.h"
#include "base/msgtext.h"
#include "base/txt.h"
#include "runtime/globals.h"
#include "screen/activity.h"
#include "screen/areamenu.h"
#include "screen/keygrid.h"
#include "screen/keytable.h"
#include "screen/manageactivities.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "screen/msgbox.h"
#include "screen/overlay.h"
#include "screen/page.h"
#include "screen/vscene.h"
#include "vocab/dbase.h"
#include "vocab/dbfiles.h"

namespace {

constexpr int LARGEST_LAYOUT = 5;  // 84 keys
constexpr int CATEGORY_PROMPT_KIND = 36;

// The sizes offered, smallest first: key counts and their status.Locations codes.
constexpr int SIZE_KEYS[] = {4, 8, 15, 45, 60, 84};
constexpr int SIZE_LAYOUTS[] = {4, 2, 3, 1, 7, 5};
constexpr int SIZE_COUNT = int(std::size(SIZE_KEYS));

int SizeIndexOfLayout(int layout) {
    for (int i = 0; i < SIZE_COUNT; ++i)
        if (SIZE_LAYOUTS[i] == layout) return i;
    return 0;
}

int KeyCount(int layout) {
    return SIZE_KEYS[SizeIndexOfLayout(layout)];
}

// ---- The "Overlay Size" menu ----

int size_first = 0;   // the smallest size offered
int size_index = 0;   // the size shown
int size_chosen = 0;  // the answer: a layout, 0 cancelled

void OnOverlaySize(int action, int key) {
    if (action == MENU_SELECT) size_index = std::min(size_index + 1, SIZE_COUNT - 1);
    if (action == MENU_SELECT_LEFT) size_index = std::max(size_index - 1, size_first);
    DrawKeyNumber(key, SIZE_KEYS[size_index]);
}
void OnOverlaySizeOk(int action, int) {
    if (action == MENU_DRAW) return;
    size_chosen = SIZE_LAYOUTS[size_index];
    in_menu = 0;
}
void OnOverlaySizeCancel(int action, int) {
    if (action == MENU_DRAW) return;
    size_chosen = 0;
    in_menu = 0;
}
const MenuItem overlay_size_rows[] = {
    {OnOverlaySize, TXT_OVERLAY_SIZE, 2, 0x10, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0,
     0},  // "Overlay Size", down and up
    {OnOverlaySizeOk, -1, 1, 0x48, 9, TXT_OK, 0, 0, 0, 0, 0},
    {OnOverlaySizeCancel, -1, 1, 0x47, 9, TXT_CANCEL, 0, 0, 0, 0, 0},
};
const MenuHeader overlay_size_menu{MENU_ID_OVERLAY_SIZE, overlay_size_rows};

// ---- The key grid ----

// Each old row moves down one row, the last first, with its category prompt of area 2.
void MoveKeyRowsDown(int rows, int columns) {
    for (int row = rows - 1; row >= 0; --row) {
        for (int column = 0; column < columns; ++column)
            key_table[(row + 1) << 4 | column] = key_table[row << 4 | column];
        const char from[2] = {char(CATEGORY_PROMPT_KIND), char(row << 4)};
        const char to[2] = {char(CATEGORY_PROMPT_KIND), char((row + 1) << 4)};
        SDbRecordCopy prompt;
        if (FetchDbRecordCopy(SPELL_AREA, from, 2, &prompt)) {
            StoreDbRecordCopy(SPELL_AREA, to, 2, prompt);
            DeleteDbRecord(SPELL_AREA, from, 2);
        } else {
            DeleteDbRecord(SPELL_AREA, to, 2);
        }
    }
}

// A key the larger grid adds.
void SetNewKey(KeyRecord& key, int row, int column, int columns, int layout) {
    const int location = row << 4 | column;
    ResetKeyProperties(key);
    if (!bHasActivityRow(layout)) {
        key.Icon.SetClamped(location);
    } else if (row == 0) {
        key.Icon.SetClamped(location);
        key.Contents.SetBytes(ACTIVITY_KEY_CONTENTS);
    } else {
        key.Icon.SetClamped(location - 16);
        char name[24];
        std::snprintf(name, sizeof name, "%s_%d", "ICON", (row - 1) * columns + column + 1);
        key.IconName.SetText(name);
        key.Color.SetClamped(0xFFFFFF);
    }
}

// Every named user page with fewer keys gets the new grid.
void ExpandAllPages(int layout) {
    for (int page = FIRST_USER_PAGE; page < MAX_PAGES; ++page)
        if (page_names[page][0] != 0 && !bIsPageFree(page)) ExpandPage(page, layout);
}

// "Do you want to expand all pages to %d locations?"
void OfferToExpandAllPages(int layout) {
    int rows = 0;
    int columns = 0;
    GetKeyGrid(layout, &rows, &columns);
    char question[MAX_MSGBOX_LEN + 1];
    std::snprintf(question, sizeof question, TXT[TXT_DO_YOU_WANT_TO_EXPAND], rows * columns);
    if (DeviceMessageBox(MSGBOX_YES_NO, question) == MSGBOX_YES) ExpandAllPages(layout);
}

// The expanded area is current: its files are brought up to date and the new grid is shown.
void ShowExpandedArea() {
    SaveDatabase(0, 0, 0, 0);
    RefreshAfterAreaChange(0);
}

}  // namespace

int ChooseOverlaySize(int layout, const char* prompt) {
    size_first = std::min(SizeIndexOfLayout(layout) + 1, SIZE_COUNT - 1);
    size_index = size_first;
    size_chosen = 0;
    RunMenu(&overlay_size_menu, int(std::size(overlay_size_rows)), prompt, 0, 1, 1);
    return size_chosen;
}

void ExpandKeyGrid(int layout) {
    int old_rows = 0;
    int old_columns = 0;
    int rows = 0;
    int columns = 0;
    GetKeyGrid(status.Locations, &old_rows, &old_columns);
    GetKeyGrid(layout, &rows, &columns);
    const int shift = old_columns <= 8 && columns >= 9 ? 1 : 0;  // the new grid has an activity row
    if (shift) MoveKeyRowsDown(old_rows, old_columns);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const bool kept = row >= shift && row - shift < old_rows && column < old_columns;
            if (!kept) SetNewKey(key_table[row << 4 | column], row, column, columns, layout);
        }
    }
    const int old_per_row = KeysPerRow();
    status.Locations.SetClamped(layout);
    RebuildKeyIndexMap();
    keys_dirty = 1;
    // The activities were laid out for the old row: they flow into the new one.
    if (KeysPerRow() != old_per_row) ReflowAllActivities(old_per_row, KeysPerRow());
}

int ExpandPage(int page, int layout) {
    if (page < FIRST_USER_PAGE || page >= MAX_PAGES) return 0;
    int locations = 0;
    char name[PAGE_NAME_LEN + 1] = "";
    SceneDef scene{};
    if (!ReadPageRecord(page, &locations, name, &scene)) return 0;
    if (locations == layout || KeyCount(locations) >= KeyCount(layout)) return 0;
    return WritePageRecord(page, layout, name, &scene);
}

int ExpandUserArea() {
    const int area =
        ChooseUserArea(TXT[TXT_SELECT_THE_USER_AREA_TO_EXPAND]);  // "Select the User Area to Expand"
    if (area <= 0) return 0;
    const int previous = global_settings.Area;
    if (area != previous && !LoadUserArea(area, 0, 0)) return 0;
    int layout = 0;
    if (status.Locations == LARGEST_LAYOUT) {
        ErrorBeep(0);
        DeviceMessageBoxById(MSGBOX_OK, TXT_THIS_USER_AREA_CANNOT);  // "This user area cannot be expanded!"
    } else {
        layout = ChooseOverlaySize(
            status.Locations, TXT[TXT_SELECT_THE_OVERLAY_SIZE]);  // "Select the overlay size to expand to"
    }
    if (layout) {
        ExpandKeyGrid(layout);
        OfferToExpandAllPages(layout);
    }
    // Leaving the area saves it; the current area is saved in place.
    if (area != previous)
        LoadUserArea(previous, 0, 0);
    else if (layout)
        ShowExpandedArea();
    if (layout) DeviceMessageBoxById(MSGBOX_OK, TXT_EXPANSION_COMPLETE);  // "Expansion Complete"
    return layout ? 1 : 0;
}

int ExpandChosenPage() {
    const int page = ChoosePage(TXT[TXT_SELECT_THE_PAGE_TO], 0);  // "Select the Page to Expand"
    if (page <= 0) return 0;
    const int locations = GetPageLocations(page);
    if (locations == LARGEST_LAYOUT) {
        ErrorBeep(0);
        DeviceMessageBoxById(MSGBOX_OK, TXT_THIS_PAGE_CANNOT_BE);  // "This page cannot be expanded!"
        return 0;
    }
    const int layout = ChooseOverlaySize(locations, TXT[TXT_SELECT_THE_OVERLAY_SIZE]);
    return layout ? ExpandPage(page, layout) : 0;
}
