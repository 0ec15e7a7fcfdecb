// The list panels of the device-style masking screen: scrolling, selecting and clicks.
#include "pctools/vocbuilder_panel.h"

#include <algorithm>
#include <cmath>

#include "base/paging.h"

namespace {

constexpr int SCREEN_MIDDLE_PX = 400;
constexpr int ICON_ROWS_PER_PAGE = 11;
constexpr int ICON_ROW_HEIGHT_PX = 29;
constexpr int WORD_ROWS_PER_PAGE = 19;
constexpr int WORD_ROW_HEIGHT_PX = 15;
constexpr int RIGHT_SCROLL_BAR_PX = 773;
constexpr int RIGHT_SCROLL_CLICK_PX = 754;  // clicks right of this are on the hidden list's bar
constexpr int LEFT_SCROLL_BAR_PX = 378;     // less half a key width
constexpr int LEFT_SCROLL_CLICK_PX = 360;   // less half a key width; clicks from here are on the bar
constexpr int TRACK_CLICK_TOP_PX = 141;     // the track's position 0 (clicks above row 0 count as 0)

// Rounds up, so 23 items at 11 rows need 3 pages. An empty list still counts as one page.
int PageCount(int count, int rowsPerPage) {
    return std::max(1, (count + rowsPerPage - 1) / rowsPerPage);
}

}  // namespace

SMaskPanelGeometry MaskPanelGeometry(int keyWidthPx, int bWordsOnly) {
    SMaskPanelGeometry g;
    g.key_width_px = keyWidthPx;
    g.rows_per_page = bWordsOnly ? WORD_ROWS_PER_PAGE : ICON_ROWS_PER_PAGE;
    g.row_height_px = bWordsOnly ? WORD_ROW_HEIGHT_PX : ICON_ROW_HEIGHT_PX;
    // The key column is one key width wide, centred on the screen. A width of 88 puts the panel
    // edges at 356 and 444.
    g.left_right_px = SCREEN_MIDDLE_PX - keyWidthPx / 2;
    g.right_left_px = SCREEN_MIDDLE_PX + keyWidthPx / 2;
    return g;
}

bool PageMaskPanel(SMaskPanel* panel, int step, int count, int rowsPerPage) {
    // A first row of -1 means the list was not scrolled yet and counts as row 0.
    const int first = std::max(panel->first, 0);
    const int moved = std::clamp(first + step * rowsPerPage, 0, LastPageStart(count, rowsPerPage));
    if (moved == panel->first) return false;
    panel->first = moved;
    return true;
}

// The first and last pages pin the thumb to the ends of its range, and between them it moves in
// proportion. With 100 items, 11 rows a page and first row 55, the top is 151 + 55 * 352 / 100 =
// 344.
int MaskThumbTop(int first, int count, int rowsPerPage) {
    if (first < rowsPerPage || count <= 0) return MASK_ROWS_TOP_PX;
    if (first >= LastPageStart(count, rowsPerPage)) return MASK_THUMB_LOWEST_PX;
    return std::min(MASK_ROWS_TOP_PX + first * MASK_TRACK_HEIGHT_PX / count, MASK_THUMB_LOWEST_PX);
}

int MaskScrollBarX(const SMaskPanelGeometry& g, int list) {
    // The left bar moves with the edge of its panel, which depends on the key width, while the
    // right bar is fixed.
    return list ? RIGHT_SCROLL_BAR_PX : LEFT_SCROLL_BAR_PX - g.key_width_px / 2;
}

SMaskClick HitTestMaskPanels(const SMaskPanelGeometry& g, int x, int y, const int counts[2]) {
    SMaskClick click;
    if (y < MASK_PANEL_TOP_PX || y >= MASK_PANEL_BOTTOM_PX) return click;
    if (x > g.left_right_px && x <= g.right_left_px) return click;  // the key column
    const int list = x > g.right_left_px ? 1 : 0;
    if (counts[list] <= 0) return click;
    click.list = list;
    const bool on_bar = list ? x > RIGHT_SCROLL_CLICK_PX : x >= LEFT_SCROLL_CLICK_PX - g.key_width_px / 2;
    click.kind = on_bar ? EMaskClick::SCROLL_BAR : EMaskClick::ROW;
    return click;
}

namespace {

bool ApplyScrollClick(const SMaskPanelGeometry& g, int y, int count, SMaskPanel* panel) {
    const int rows = g.rows_per_page;
    if (count <= rows) return false;
    const int pages = PageCount(count, rows);
    // Maps the click to a fraction of the track. At y = 317 it is 176 / 352 = 0.5, which with 5
    // pages gives ceil(2.5) - 1 = page 2, starting at row 22 when a page has 11.
    const double position = std::clamp(double(y - TRACK_CLICK_TOP_PX) / MASK_TRACK_HEIGHT_PX, 0.0, 1.0);
    const int page = std::clamp(int(std::ceil(position * pages)) - 1, 0, pages - 1);
    // The page depends only on the click's position, not on the current one, so applying the same
    // click again finds nothing to change.
    if (page * rows == std::max(panel->first, 0)) return false;
    panel->first = page * rows;
    return true;
}

bool ApplyRowClick(const SMaskPanelGeometry& g, int y, int count, SMaskPanel* panel) {
    const int pitch = g.row_height_px + MASK_ROW_GAP_PX;
    const int first = std::max(panel->first, 0);
    for (int row = 0; row < g.rows_per_page; ++row) {
        // The first row whose bottom edge lies below the click takes it, so a gap belongs to the
        // row under it. With icon rows of 29 pixels row 0 ends at 180, and a click at 181 selects
        // row 1.
        if (MASK_ROWS_TOP_PX + row * pitch + g.row_height_px <= y) continue;
        const int index = first + row;
        // Space below the last item and the row already selected both leave the panel as it is.
        if (index >= count || panel->selected == index) return false;
        panel->first = first;
        panel->selected = index;
        return true;
    }
    return false;
}

}  // namespace

bool ApplyMaskClick(const SMaskPanelGeometry& g, const SMaskClick& click, int y, int count,
                    SMaskPanel* panel) {
    if (click.kind == EMaskClick::SCROLL_BAR) return ApplyScrollClick(g, y, count, panel);
    if (click.kind == EMaskClick::ROW) return ApplyRowClick(g, y, count, panel);
    return false;
}

void AfterMaskItemLeft(SMaskPanel* panel, int count, int rowsPerPage) {
    const int first = std::max(panel->first, 0);
    // Once an item is removed, the same index points at the item that followed it. That selection
    // is kept only if the index still exists and lies on the page shown, so this test must come
    // before the first row is moved.
    if (panel->selected >= count || panel->selected / rowsPerPage != first / rowsPerPage)
        panel->selected = -1;
    if (count == 0) panel->selected = -1;
    panel->first = std::min(first, LastPageStart(count, rowsPerPage));
}

void SelectMaskRow(SMaskPanel* panel, int row, int rowsPerPage) {
    panel->selected = row;
    // Integer division finds the start of the page: row 24 at 11 rows a page gives 22.
    panel->first = row < 0 ? 0 : row / rowsPerPage * rowsPerPage;
}
