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
constexpr int SAVED_AREA_TOP = 141;  // the key area the pop-up saves and puts back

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
    int x = 0;
    int y = 0;
    GetCellPosition(location, layout, &x, &y);
    const SKeyGeometry& geometry = screen_layout[layout];
    const int right = x + geometry.key_width;
    const int bottom = y + geometry.key_height;
    FillScreenRect(x, y, right, y + FRAME_PX, FRAME_RED);
    FillScreenRect(x, bottom - FRAME_PX, right, bottom, FRAME_RED);
    FillScreenRect(x, y, x + FRAME_PX, bottom, FRAME_RED);
    FillScreenRect(right - FRAME_PX, y, right, bottom, FRAME_RED);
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
