// The key pop-up menu.
#include "screen/keypopup.h"

#include <iterator>
#include <optional>
#include <vector>

#include "base/Settings.h"
#include "base/io.h"
#include "base/txt.h"
#include "base/upcalls.h"
#include "platform/menubar.h"
#include "platform/msgpump.h"
#include "platform/window_msg.h"
#include "runtime/devio.h"
#include "runtime/globals.h"
#include "runtime/io_screen.h"
#include "runtime/keyqueue.h"
#include "screen/display.h"
#include "screen/keyclip.h"
#include "screen/keygrid.h"
#include "screen/keytable.h"
#include "screen/menu.h"
#include "screen/page.h"
#include "screen/setupkey.h"
#include "vocab/iconpred.h"

int popup_key = -1;

namespace {

constexpr int FIRST_POPUP_COMMAND = 32793;  // Setup, Cut, Copy, Paste
constexpr int POPUP_TEXTS[] = {TXT_SETUP, TXT_CUT_1007, TXT_COPY_1008, TXT_PASTE_1009};
constexpr plat::COLORREF FRAME_RED = 0x0033FF;  // RGB(255, 51, 0)
constexpr int FRAME_PX = 8;
constexpr int FRAME_LEFT_MARGIN_PX = 4;
constexpr int FRAME_TOP_MARGIN_PX = 5;
constexpr int SAVED_AREA_TOP = 141;  // the key area the pop-up saves and puts back

struct SFrameInset {
    int dx;
    int dy;
};

// How far the frame's right and bottom edges lie past the cell's own edges: the key faces leave margins
// of different widths in the cells of each layout.
SFrameInset PopupFrameInset(int layout) {
    switch (layout) {
        case 2:
        case 4:
            return {-2, -2};
        case 3:
            return {-1, -1};
        case 5:
        case 7:
            return {3, 3};
        default:
            return {2, 0};
    }
}

}  // namespace

int AskForKeyToChange(const char* prompt, int waitFlags) {
    ShowPrompt(prompt);
    // Hidden and masked keys are shown, and can be chosen too.
    std::optional<CKeyChoosingView> page_view;
    if (bIsCommMode()) {
        UpdateIconPrediction(0, 0, 1, 0);
    } else if (!qwerty_shown) {
        page_view.emplace(1);
    }
    key_select_mode = 1;
    const int key = WaitForKey(waitFlags | WAIT_SPEAK_DISPLAY | WAIT_PC_CHAR);
    key_select_mode = 0;
    if (key == SPEAK_DISPLAY_KEY) return -1;
    if (key == 0 && pc_key_pending) {
        if (pc_key_pending != PC_ESC) ErrorBeep(0);
        return -1;
    }
    return key;
}

void MarkPopupKey(int location) {
    const int layout = bIsCommMode() ? int(status.Locations) : GetPageLocations(GetKeyPage(location));
    int cell_x = 0;
    int cell_y = 0;
    GetCellPosition(location, layout, &cell_x, &cell_y);
    const SKeyGeometry& geometry = screen_layout[layout];
    const SFrameInset inset = PopupFrameInset(layout);
    // Edges included: the frame starts a little above and left of the cell, so that it straddles the
    // key face's edge.
    const int left = cell_x - FRAME_LEFT_MARGIN_PX;
    const int top = cell_y - FRAME_TOP_MARGIN_PX;
    const int right = cell_x + geometry.key_width + inset.dx - 1;
    const int bottom = cell_y + geometry.key_height + inset.dy - 1;
    FillScreenRect(left, top, right, top + FRAME_PX - 1, FRAME_RED);
    FillScreenRect(left, bottom - FRAME_PX + 1, right, bottom, FRAME_RED);
    FillScreenRect(left, top, left + FRAME_PX - 1, bottom, FRAME_RED);
    FillScreenRect(right - FRAME_PX + 1, top, right, bottom, FRAME_RED);
}

void ShowKeyPopupMenu(int x, int y) {
    if (in_menu || qwerty_shown || (!bIsCommMode() && status.CrntPage == TOOLBOX_PAGE)) return;
    popup_key = KeyAtPoint(x, y, nullptr);
    if (popup_key < 0) return;
    StopScanningOnScreen();
    std::vector<plat::SMenuEntry> items;
    for (int i = 0; i < 4; ++i)
        items.push_back(plat::SMenuEntry::Item(FIRST_POPUP_COMMAND + i, TXT[POPUP_TEXTS[i]]));
    // The key area as it was, put back over the frame once the menu is gone.
    CSavedBitmap key_area;
    key_area.Capture(0, SAVED_AREA_TOP, SCREEN_WIDTH, SCREEN_HEIGHT - SAVED_AREA_TOP);
    MarkPopupKey(popup_key);
    starting_up = 1;  // touches and error reports behave as in Windows while the menu is up
    const int chosen = plat::TrackPopupMenu(items, x, y, "Verdana", 13);
    starting_up = 0;
    key_area.Restore(0, SAVED_AREA_TOP);
    if (chosen == 0) {
        popup_key = -1;
        return;
    }
    plat::PostWindowMessage(plat::WM_COMMAND, uintptr_t(chosen));
}

int RunKeyPopupCommand(int command) {
    static int (*const operations[])(int) = {SetupKey, CutKey, CopyKey, PasteKey};
    static_assert(std::size(operations) == std::size(POPUP_TEXTS));
    const int index = command - FIRST_POPUP_COMMAND;
    if (index < 0 || index >= int(std::size(operations))) return index;
    const int key = popup_key;
    popup_key = -1;
    pc_key_pending = 0;  // the program command that brought the choice is used up: no PC key is held
    return operations[index](key);
}
