// The overlay list menu: the names of the overlays of Maps.def (or of one category of them) in
// three-key-wide cells, five to a column, fourteen to a page with "More Items" and Cancel. A category's cell
// shows its name with an arrow. The menu has at most 16 rows.
//
//     const int chosen = ChooseOverlayListEntry("Replace with:", names, categories);   // -1: Cancel
//
// Main thread.
#pragma once

#include <string>
#include <vector>

// The rows of the menu: Cancel, More Items, then the cells of a page (cell n at OVERLAY_LIST_FIRST_CELL + n,
// down each column first).
enum EOverlayListItem { OVERLAY_LIST_CANCEL, OVERLAY_LIST_MORE_ITEMS, OVERLAY_LIST_FIRST_CELL };
constexpr int OVERLAY_LIST_CELLS = 14;

// Shows the names under the prompt and returns the index of the one chosen, -1 for Cancel. bCategory[i]
// (as long as names) marks the names that open a category: their cells show an arrow.
int ChooseOverlayListEntry(const char* prompt, const std::vector<std::string>& names,
                           const std::vector<bool>& bCategory);
