// The list panels of the device-style masking screen ("Vocabulary Builder SetUp"): where each list is
// scrolled, which row is selected, and what a click on the screen does to them. Pure decisions on numbers,
// apart from the drawing (pctools/vocbuilder.cpp), so they are tested as tables.
//
//     SMaskPanelGeometry g = MaskPanelGeometry(key_width_px, bWordsOnly);
//     SMaskClick click = HitTestMaskPanels(g, x, y, counts);       // which list, scroll bar or row
//     ApplyMaskClick(g, click, y, count, &panels[click.list]);     // the panel scrolled or its row chosen
#pragma once

// One list's state: the first row shown and the selected row (-1: none).
struct SMaskPanel {
    int first = -1;
    int selected = -1;
};

// The screen's layout for the key width of the current grid and the display (words only or icons).
struct SMaskPanelGeometry {
    int key_width_px = 0;
    int rows_per_page = 11;
    int row_height_px = 29;  // a row's pitch is this plus MASK_ROW_GAP_PX
    int left_right_px = 0;   // right edge of the visible list's panel
    int right_left_px = 0;   // left edge of the hidden list's panel
};

constexpr int MASK_PANEL_TOP_PX = 146;
constexpr int MASK_PANEL_BOTTOM_PX = 506;
constexpr int MASK_ROWS_TOP_PX = 151;
constexpr int MASK_ROW_GAP_PX = 3;
constexpr int MASK_TRACK_TOP_PX = 150;
constexpr int MASK_TRACK_HEIGHT_PX = 352;
constexpr int MASK_THUMB_HEIGHT_PX = 20;
constexpr int MASK_THUMB_LOWEST_PX = 481;

SMaskPanelGeometry MaskPanelGeometry(int keyWidthPx, int bWordsOnly);

// Pages up (step -1) or down (+1) within the list; false when the first row did not change.
bool PageMaskPanel(SMaskPanel* panel, int step, int count, int rowsPerPage);
// The scroll thumb's top for the list's first row.
int MaskThumbTop(int first, int count, int rowsPerPage);
// The left edge of a list's scroll bar (list 0 visible, 1 hidden).
int MaskScrollBarX(const SMaskPanelGeometry& g, int list);

enum class EMaskClick { NONE, SCROLL_BAR, ROW };
struct SMaskClick {
    EMaskClick kind = EMaskClick::NONE;
    int list = 0;  // 0 visible, 1 hidden
};
// What a click at (x, y) means; counts are the two lists' sizes. A click on an empty list, above or below
// the panels or in the key column between them means nothing.
SMaskClick HitTestMaskPanels(const SMaskPanelGeometry& g, int x, int y, const int counts[2]);
// Applies a click to the clicked list: the scroll bar shows the page under the click, a row is selected.
// The touch handling asks about one touch more than once (its press look, press and release), so a click
// must give the same result however often it is applied. True when the list changed.
bool ApplyMaskClick(const SMaskPanelGeometry& g, const SMaskClick& click, int y, int count,
                    SMaskPanel* panel);

// After the selected item left a list that now has count rows: the next item is selected when it is on
// the same page, the first row stays on a page that still has rows.
void AfterMaskItemLeft(SMaskPanel* panel, int count, int rowsPerPage);
// Shows row `row` selected, on its page (-1: nothing selected, the first page).
void SelectMaskRow(SMaskPanel* panel, int row, int rowsPerPage);
