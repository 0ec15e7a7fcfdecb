// Device message boxes.
#include "menus/msgbox.h"

#include <cstring>
#include <iterator>
#include <string>

#include "access/scan.h"
#include "base/io.h"
#include "base/txt.h"
#include "menus/menu.h"
#include "runtime/io_screen.h"
#include "runtime/keyqueue.h"
#include "screen/display.h"
#include "screen/fonts.h"
#include "screen/keydraw.h"
#include "screen/page.h"

// Shows a modal message box over whatever the device screen holds and returns the user's answer.
// DeviceMessageBox saves the state and the pixels under the box, draws it, and runs a small button
// menu chosen by the box type. The button handlers end that menu by clearing in_menu and leave
// their answer in msgbox_result, which is read once the screen has been put back.
int msgbox_result = 0;
int popup_shown = 0;

namespace {

constexpr int BOX_BUTTON = 9;
constexpr int BOX_TEXT_FONT = 5;
constexpr int BOX_TEXT_LINES = 4;
constexpr int BOX_LINE_FONT = 3;
// The longest text the screen's text drawer takes whole.
constexpr size_t DRAWN_TEXT_MAX = 253;

// The buttons sit in row 1 of the key grid; the right-hand button comes first.
const MenuItem ok_cancel_rows[] = {
    {MsgBoxButtonCancel, -1, 1, 0x15, BOX_BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0},
    {MsgBoxButtonOk, -1, 1, 0x13, BOX_BUTTON, TXT_OK, 0, 0, 0, 0, 0},
};
// A lone button takes column 4, midway between columns 3 and 5 of the two-button boxes.
const MenuItem ok_rows[] = {
    {MsgBoxButtonOk, -1, 1, 0x14, BOX_BUTTON, TXT_OK, 0, 0, 0, 0, 0},
};
// Yes and No share the OK and Cancel handlers; DeviceMessageBox translates the result afterwards.
const MenuItem yes_no_rows[] = {
    {MsgBoxButtonCancel, -1, 1, 0x15, BOX_BUTTON, TXT_NO, 0, 0, 0, 0, 0},
    {MsgBoxButtonOk, -1, 1, 0x13, BOX_BUTTON, TXT_YES, 0, 0, 0, 0, 0},
};
// Patched by the progress pop-up, which moves its Cancel button beside a progress display.
MenuItem cancel_rows[] = {
    {MsgBoxButtonCancel, -1, 1, 0x14, BOX_BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0},
};

static_assert(std::size(ok_cancel_rows) == OK_CANCEL_BOX_ITEMS);
static_assert(std::size(ok_rows) == OK_BOX_ITEMS);
static_assert(std::size(yes_no_rows) == YES_NO_BOX_ITEMS);

const MenuHeader ok_cancel_menu{OK_CANCEL_BOX_MENU_ID, ok_cancel_rows};
const MenuHeader ok_menu{OK_BOX_MENU_ID, ok_rows};
const MenuHeader yes_no_menu{YES_NO_BOX_MENU_ID, yes_no_rows};

struct SBoxKind {
    const MenuHeader* menu;
    int items;
};
// Indexed by box type, so the order must match the MSGBOX_ constants, with MSGBOX_CANCEL last
// because the range check ends there.
const SBoxKind box_kinds[] = {{&ok_cancel_menu, 2}, {&ok_menu, 1}, {&yes_no_menu, 2}, {&cancel_box_menu, 1}};

void DrawBox(const char* text) {
    FillScreenRect(MSGBOX_LEFT, MSGBOX_TOP, MSGBOX_LEFT + MSGBOX_WIDTH - 1, MSGBOX_TOP + MSGBOX_HEIGHT - 1,
                   MESSAGE_BOX_YELLOW);
    DrawKeyFrame(MSGBOX_LEFT, MSGBOX_TOP, MSGBOX_WIDTH, MSGBOX_HEIGHT);
    // Longer text is cut here to its first 253 characters, so the drawer never gets more than it
    // takes whole.
    const std::string shown = std::string(text).substr(0, DRAWN_TEXT_MAX);
    const plat::RECT rect{MSGBOX_LEFT + 5, MSGBOX_TOP + 5, MSGBOX_LEFT + MSGBOX_WIDTH - 5,
                          MSGBOX_TOP + 5 + BOX_TEXT_LINES * GetFontHeight(BOX_LINE_FONT)};
    DrawTextInRect(MESSAGE_BOX_YELLOW, 0x000000, BOX_TEXT_FONT, shown.c_str(), &rect,
                   plat::DT_CENTER | plat::DT_WORDBREAK | plat::DT_VCENTER | plat::DT_TRANSPARENT_BACKGROUND,
                   -1);
}

}  // namespace

const MenuHeader cancel_box_menu{1081, cancel_rows};

int DeviceMessageBox(int type, const char* text) {
    if (!text) text = "";
    // Kept so the page shown before the box can be set again once the menu has run.
    const int page_shown = on_page;
    ZEPH_ASSERT(std::strlen(text) <= MAX_MSGBOX_LEN);
    MenuStateSaver saver;
    saver.Save(1);
    popup_shown = 1;
    StopPressedKey();

    SaveScanHighlight();
    CSavedBitmap under_box;
    // Must come before DrawBox, or the saved pixels would be those of the box itself.
    under_box.Capture(MSGBOX_LEFT, MSGBOX_TOP, MSGBOX_WIDTH, MSGBOX_HEIGHT);
    DrawBox(text);
    RestoreScanHighlight();

    if (ZEPH_ASSERT(type >= 0 && type <= MSGBOX_CANCEL))
        RunMenuById(box_kinds[type].menu, box_kinds[type].items, 0, 0, 0, 0);

    StopKeyAnimation();
    SaveScanHighlight();
    under_box.Restore(MSGBOX_LEFT, MSGBOX_TOP);
    popup_shown = 0;
    on_page = page_shown;
    ResumeScanning();
    FlushKeyQueue();
    RestoreScanHighlight();
    // A yes/no box returns MSGBOX_YES or 0; the other types return msgbox_result as the handler
    // left it.
    if (type == MSGBOX_YES_NO) return msgbox_result == MSGBOX_RESULT_OK ? MSGBOX_YES : 0;
    return msgbox_result;
}

int DeviceMessageBoxById(int type, int textId) {
    return DeviceMessageBox(type, GetTextById(textId));
}

void MsgBoxButtonOk(int action, int) {
    // Handlers are also called to draw their item, so without this test drawing the button would
    // close the box.
    if (action != MENU_SELECT) return;
    in_menu = 0;
    msgbox_result = MSGBOX_RESULT_OK;
}

void MsgBoxButtonCancel(int action, int) {
    if (action != MENU_SELECT) return;
    in_menu = 0;
    msgbox_result = MSGBOX_RESULT_CANCEL;
}

void SetCancelButtonKey(int key) {
    // The key is row << 4 | column, such as 0x14 for row 1, column 4. The change lasts for later
    // Cancel boxes until it is set again.
    cancel_rows[0].key = static_cast<uint8_t>(key);
}
