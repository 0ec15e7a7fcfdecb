// The insert-tool menu.
#include "screen/inserttool.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

#include "base/fncodes.h"
#include "base/msgtext.h"
#include "base/paging.h"
#include "base/txt.h"
#include "runtime/globals.h"
#include "screen/dispfunc.h"
#include "screen/display.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "screen/prompt.h"

namespace {

constexpr int TOOL_COLUMNS = 9;
constexpr int TOOL_BUTTON = 9;

struct SToolList {
    std::vector<int> codes;
    int first = 0;   // the index of the screen's first tool
    int chosen = 0;  // 0 while none
};
SToolList tools;

// Tool names sort case-insensitively with line breaks, '-' and '|' as blanks; names beginning with an
// arrow glyph sort last.
std::string SortKey(const char* name) {
    const uint8_t first = uint8_t(name[0]);
    std::string key = (first == 24 || first == 25 || first == 142 || first == 143) ? "\x7F" : "";
    for (const char* p = name; *p; ++p) {
        const char c = *p;
        key += (c == '\n' || c == '-' || c == '|') ? ' ' : char(std::tolower(uint8_t(c)));
    }
    return key;
}

// Function codes that are no tools of their own: the prompt's OK and Cancel, the storing keyboard's own
// keys (this menu, the links it asks for) and the activity row's key marker.
constexpr int NOT_TOOLS[] = {FN_PROMPT_OK, FN_PROMPT_CANCEL, FN_INSERT_TOOL,
                             FN_PAGE_LINK, FN_ACTIVITY_LINK, FN_ACTIVITY_KEY};

bool bInsertable(int code) {
    if (!isfunc(code) || code == FN_LOAD_MAP ||
        std::find(std::begin(NOT_TOOLS), std::end(NOT_TOOLS), code) != std::end(NOT_TOOLS))
        return false;
    const char* name = fcode_names[code];
    return name != nullptr && name[0] != '\0' && std::strcmp(name, "UNKNOWN") != 0 &&
           !bIsFunctionLocked(code);
}

void OnToolCell(int action, int key) {
    const int index = tools.first + (key >> 4) * TOOL_COLUMNS + (key & 15);
    if (index >= int(tools.codes.size())) return;
    if (action == MENU_DRAW) {
        std::string name = fcode_names[tools.codes[size_t(index)]];
        std::replace(name.begin(), name.end(), '-', '\n');
        DrawKeyText(key, TOOL_BUTTON, name.c_str(), 1, 0, 0);
        return;
    }
    tools.chosen = tools.codes[size_t(index)];
    in_menu = 0;
}

void OnNextScreen(int action, int) {
    if (action == MENU_DRAW) return;
    tools.first += INSERT_TOOLS_PER_SCREEN;
    if (tools.first >= int(tools.codes.size())) tools.first = 0;
    RedrawMenu(1);
}

void OnPreviousScreen(int action, int) {
    if (action == MENU_DRAW) return;
    if (tools.first == 0) {
        const int count = int(tools.codes.size());
        tools.first = LastPageStart(count, INSERT_TOOLS_PER_SCREEN);
    } else {
        tools.first -= INSERT_TOOLS_PER_SCREEN;
    }
    RedrawMenu(1);
}

void OnCancel(int action, int) {
    if (action == MENU_DRAW) return;
    tools.chosen = 0;
    in_menu = 0;
}

// Four rows of nine tools; the command keys on the bottom row, where the other lists of names have them.
constexpr std::array<MenuItem, INSERT_TOOL_ITEMS> MakeToolRows() {
    std::array<MenuItem, INSERT_TOOL_ITEMS> rows{};
    rows[INSERT_TOOL_CANCEL] = {OnCancel, -1, 1, 0x48, TOOL_BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0};
    rows[INSERT_TOOL_PREVIOUS_SCREEN] = {
        OnPreviousScreen, -1, 1, 0x40, TOOL_BUTTON, TXT_PREVIOUS_ITEMS, 0, 0, 0, 0, 0};  // "Previous\nItems"
    rows[INSERT_TOOL_NEXT_SCREEN] = {
        OnNextScreen, -1, 1, 0x41, TOOL_BUTTON, TXT_MORE_ITEMS, 0, 0, 0, 0, 0};  // "More\nItems"
    for (int i = 0; i < INSERT_TOOLS_PER_SCREEN; ++i)
        rows[size_t(INSERT_TOOL_FIRST_TOOL + i)] = {
            OnToolCell, -1, 1, uint8_t((i / TOOL_COLUMNS) << 4 | i % TOOL_COLUMNS), TOOL_BUTTON, 0, 0, 0,
            0,          0,  0};
    return rows;
}
constexpr std::array<MenuItem, INSERT_TOOL_ITEMS> tool_rows = MakeToolRows();
const MenuHeader tool_menu{MENU_ID_INSERT_TOOL, tool_rows.data()};

}  // namespace

std::vector<int> InsertableTools() {
    std::vector<int> codes;
    for (int code = 2; code < NUM_FCODE_NAMES; ++code)
        if (bInsertable(code)) codes.push_back(code);
    std::stable_sort(codes.begin(), codes.end(),
                     [](int a, int b) { return SortKey(fcode_names[a]) < SortKey(fcode_names[b]); });
    return codes;
}

int ShowInsertToolMenu() {
    tools = SToolList{InsertableTools(), 0, 0};
    RunMenuById(&tool_menu, INSERT_TOOL_ITEMS, TXT_CHOOSE_THE_TOOL_YOU, 0, 1, 0);
    return tools.chosen;
}
