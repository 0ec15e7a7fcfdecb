// The insert-tool menu of the text prompt: every function a message may hold, by name, 36 a screen with
// previous and more screens and Cancel; the function chosen is then inserted with its parameter
// (InsertFunctionCall, screen/store).
//
//     const int code = ShowInsertToolMenu();   // 0 when cancelled
//
// Main thread only.
#pragma once

#include <vector>

// The menu: the chosen function code, 0 when cancelled.
int ShowInsertToolMenu();
// The codes the menu offers, in its order: the tools sorted by name without regard to case (line breaks,
// '-' and '|' as blanks; names beginning with an arrow glyph last), without LOAD-MAP, the prompt's own OK
// and Cancel and the functions locked for this user.
std::vector<int> InsertableTools();

constexpr int INSERT_TOOLS_PER_SCREEN = 36;
// The rows of the menu, in table order (a menu key is the index of its row): its command keys, then one
// row per tool cell of the screen.
enum EInsertToolItem {
    INSERT_TOOL_CANCEL,
    INSERT_TOOL_PREVIOUS_SCREEN,
    INSERT_TOOL_NEXT_SCREEN,
    INSERT_TOOL_FIRST_TOOL,
    INSERT_TOOL_ITEMS = INSERT_TOOL_FIRST_TOOL + INSERT_TOOLS_PER_SCREEN
};
