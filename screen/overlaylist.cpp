// The overlay list menu.
#include "screen/overlaylist.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "base/txt.h"
#include "base/txt_ids.h"
#include "platform/gdi.h"
#include "runtime/globals.h"
#include "screen/display.h"
#include "screen/fonts.h"
#include "screen/keygrid.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"

namespace {

// Runs a paged menu over a caller's list of names and returns the index picked.
// ChooseOverlayListEntry puts pointers to the caller's vectors into overlay_list and starts the
// menu; the row handlers share that state, turning a pressed or drawn key into an index by adding
// the page start to the cell number. Picking a name or Cancel stores the result in
// overlay_list.chosen and clears in_menu, and the result is read once RunMenu returns.
constexpr int CELLS_PER_COLUMN = 5;
constexpr int CELL_COLUMNS = 3;  // the grid columns a cell takes
constexpr int NAME_FONT = 7;
constexpr int SMALLEST_NAME_FONT = 2;
constexpr int ARROW_FONT_SIZE = 1;  // the large device font: 15 x 25 pixels a character
constexpr int ARROW_WIDTH_PX = 2 * 15;
constexpr int ARROW_HEIGHT_PX = 25;
constexpr int ARROW_MARGIN_PX = 8;

struct SOverlayList {
    const std::vector<std::string>* names = nullptr;
    const std::vector<bool>* categories = nullptr;
    int first = 0;
    int chosen = -1;
};
SOverlayList overlay_list;

// Key codes hold the row in the high four bits and the column in the low four. Cell 7 is row 2 of
// the second cell column, so its key is 0x23. Cell 14 would be 0x46, the place of More Items,
// which is why a page stops at fourteen.
constexpr uint8_t CellKey(int cell) {
    return uint8_t((cell % CELLS_PER_COLUMN) << 4 | (cell / CELLS_PER_COLUMN) * CELL_COLUMNS);
}

// The inverse of CellKey. The division drops the column within a cell, so 0x23, 0x24 and 0x25 all
// give cell 7.
int CellOfKey(int key) {
    return (key & 15) / CELL_COLUMNS * CELLS_PER_COLUMN + (key >> 4);
}

// A category's cell: its name left of a right-pointing arrow.
void DrawCategoryCell(int key, const char* name) {
    int x = 0, y = 0;
    GetCellPosition(key, WIDE, &x, &y);
    const SRect16& face = screen_layout[WIDE].face;
    const int left = x + face.x + 4, top = y + face.y + 3;
    const int right = x + face.x + face.width - 4, bottom = y + face.y + face.height - 3;
    FillScreenRect(left, top, right - 1, bottom - 1, MESSAGE_WINDOW_WHITE);
    // The name's rectangle ends 38 pixels before the right edge: 30 for the two arrow characters
    // and 8 of margin, half of it on either side of the arrow.
    const plat::RECT text{left, top, right - ARROW_WIDTH_PX - ARROW_MARGIN_PX, bottom};
    DrawTextInRect(MESSAGE_WINDOW_WHITE, plat::BLACK, NAME_FONT, name, &text,
                   plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE, SMALLEST_NAME_FONT);
    DrawDeviceText(right - ARROW_WIDTH_PX - ARROW_MARGIN_PX / 2, top + (bottom - top - ARROW_HEIGHT_PX) / 2,
                   plat::BLACK, MESSAGE_WINDOW_WHITE, ARROW_FONT_SIZE, TXT[TXT_ARROW_RIGHT], plat::SRCCOPY);
}

void OnOverlayCell(int action, int key) {
    const int index = overlay_list.first + CellOfKey(key);
    // The row count is fixed by the first page, so a shorter last page still has rows without a
    // name. With 20 names the second page starts at 14, and its cells from 6 on stop here.
    if (index >= int(overlay_list.names->size())) return;
    if (action != MENU_DRAW) {
        overlay_list.chosen = index;
        in_menu = 0;
        return;
    }
    const char* name = (*overlay_list.names)[size_t(index)].c_str();
    if ((*overlay_list.categories)[size_t(index)])
        DrawCategoryCell(key, name);
    else
        DrawKeyText(key, WIDE, name, 1, MESSAGE_WINDOW_WHITE, 0);
}

// The next fourteen names; after the last page the first again.
void OnOverlayMore(int action, int) {
    if (action == MENU_DRAW) return;
    overlay_list.first += OVERLAY_LIST_CELLS;
    // With 30 names the page starts run 0, 14, 28 and back to 0. With fourteen names or fewer the
    // first page is simply drawn again.
    if (overlay_list.first >= int(overlay_list.names->size())) overlay_list.first = 0;
    RedrawMenu(1);
}

void OnOverlayCancel(int action, int) {
    if (action == MENU_DRAW) return;
    overlay_list.chosen = -1;
    in_menu = 0;
}

constexpr int ROWS = OVERLAY_LIST_FIRST_CELL + OVERLAY_LIST_CELLS;
constexpr std::array<MenuItem, ROWS> MakeOverlayRows() {
    std::array<MenuItem, ROWS> rows{};
    rows[OVERLAY_LIST_CANCEL] = {OnOverlayCancel, -1, 1, 0x48, BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0};
    rows[OVERLAY_LIST_MORE_ITEMS] = {
        OnOverlayMore, -1, 1, 0x46, BUTTON, TXT_MORE_ITEMS, 0, 0, 0, 0, 0};  // "More\nItems"
    for (int cell = 0; cell < OVERLAY_LIST_CELLS; ++cell)
        rows[size_t(OVERLAY_LIST_FIRST_CELL + cell)] = {
            OnOverlayCell, -1, 1, CellKey(cell), WIDE, 0, 0, 0, 0, 0, 0};
    return rows;
}
constexpr auto overlay_rows = MakeOverlayRows();
const MenuHeader overlay_menu{MENU_ID_OVERLAY_LIST, overlay_rows.data()};

}  // namespace

int ChooseOverlayListEntry(const char* prompt, const std::vector<std::string>& names,
                           const std::vector<bool>& bCategory) {
    overlay_list = SOverlayList{&names, &bCategory, 0, -1};
    const int cells = std::min(int(names.size()), OVERLAY_LIST_CELLS);
    RunMenu(&overlay_menu, OVERLAY_LIST_FIRST_CELL + cells, prompt, 1, 1, 0);
    const int chosen = overlay_list.chosen;
    // Drops the pointers to the caller's vectors, which are only borrowed while the menu runs.
    overlay_list = SOverlayList{};
    return chosen;
}
