// The parameter choosers of the codes whose parameter names no thing of another component: the key
// location of ACTIVATE-KEY, the punctuation mark of SMART-PUNCT-UATION and the macro of OUTPUT-MACRO.
#include <iterator>
#include <string>
#include <vector>

#include "base/fncodes.h"
#include "base/msgtext.h"
#include "base/txt.h"
#include "runtime/globals.h"
#include "screen/display.h"
#include "screen/keygrid.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "screen/page.h"
#include "screen/store.h"

namespace {

// ---- ACTIVATE-KEY: a key of a grid of 45, 60 or 84 keys ----

constexpr int KEY_SIZES[] = {45, 60, 84};
constexpr int KEY_SIZE_LAYOUTS[] = {1, 7, 5};
constexpr int CANCEL_BUTTON_TYPE = 9;
constexpr int CANCEL_X = 600;  // above the key area, clear of the message window
constexpr int CANCEL_Y = 70;
constexpr int CANCEL_CELL_WIDTH = 88;

int key_chosen = -1;
std::vector<MenuItem> key_rows;

void OnGridKey(int action, int key) {
    if (action == MENU_DRAW) return;
    key_chosen = key;
    in_menu = 0;
}

void OnGridCancel(int action, int) {
    if (action == MENU_DRAW) return;
    key_chosen = -1;
    in_menu = 0;
}

// Cancel first, then one numbered cell for every key of the layout's grid. Cancel stands above the top row
// and holds the cell after its last key, so that scanning visits it with that row.
void BuildKeyGrid(int layout) {
    int rows = 0;
    int columns = 0;
    GetKeyGrid(layout, &rows, &columns);
    key_rows.clear();
    key_rows.push_back(
        {OnGridCancel, -1, 1, uint8_t(columns), CANCEL_BUTTON_TYPE, TXT_CANCEL, 0, CANCEL_X, CANCEL_Y, 0, 0});
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const int location = row << 4 | column;
            int x = 0;
            int y = 0;
            GetCellPosition(location, layout, &x, &y);
            key_rows.push_back({OnGridKey, -1, 1, uint8_t(location), uint8_t(layout), 0, 0, x, y, 0,
                                row * columns + column + 1});
        }
    }
}

// "Select key size for Activate-Key", then "Activate the key you wish to insert.": the key's location,
// -1 when cancelled.
int ChooseKeyPosition() {
    std::vector<std::string> sizes;
    for (const int keys : KEY_SIZES)
        sizes.push_back(std::to_string(keys));
    const int size = ChooseNameFromList(TXT[TXT_SELECT_KEY_SIZE_FOR], sizes);
    if (size < 0) return -1;
    BuildKeyGrid(KEY_SIZE_LAYOUTS[size]);
    key_chosen = -1;
    const MenuHeader menu{MENU_ID_KEY_CHOOSER, key_rows.data()};
    // Cancel stands over the status panel, which no menu draws again: what it covers comes back after.
    CSavedBitmap under_cancel;
    under_cancel.Capture(CANCEL_X, CANCEL_Y, CANCEL_CELL_WIDTH, KEY_AREA_TOP_PX - CANCEL_Y);
    RunMenu(&menu, int(key_rows.size()), TXT[TXT_ACTIVATE_THE_KEY_YOU], 0, 1, 0);
    under_cancel.Restore(CANCEL_X, CANCEL_Y);
    return key_chosen;
}

int ChooseActivateKeyParameter(int code, std::string* item) {
    const int location = ChooseKeyPosition();
    if (location < 0) return 0;
    *item = ByteArgumentItem(code, location + 1);  // the argument byte is the location + 1
    return 1;
}

// ---- SMART-PUNCT-UATION: the punctuation mark ----

int ChoosePunctuationParameter(int code, std::string* item) {
    std::vector<std::string> marks;
    for (const char* mark = SMART_PUNCTUATION_MARKS; *mark; ++mark)
        marks.emplace_back(1, *mark);
    const int chosen = ChooseNameFromList(fcode_names[code], marks);
    if (chosen < 0) return 0;
    *item = ByteArgumentItem(code, SMART_PUNCTUATION_MARKS[chosen]);
    return 1;
}

// ---- OUTPUT-MACRO: one of the output macros, by number ----

int ChooseOutputMacroParameter(int code, std::string* item) {
    std::vector<std::string> numbers;
    for (int macro = 1; macro <= OUTPUT_MACROS; ++macro)
        numbers.push_back(std::to_string(macro));
    const int chosen = ChooseNameFromList(fcode_names[code], numbers);
    if (chosen < 0) return 0;
    *item = ByteArgumentItem(code, chosen + 1);
    return 1;
}

}  // namespace

void RegisterStoreParameterChoosers() {
    RegisterParameterChooser(FN_ACTIVATE_KEY, ChooseActivateKeyParameter);
    RegisterParameterChooser(FN_SMART_PUNCT_UATION, ChoosePunctuationParameter);
    RegisterParameterChooser(FN_OUTPUT_MACRO, ChooseOutputMacroParameter);
}
