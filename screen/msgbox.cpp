// Device message boxes.
#include "screen/msgbox.h"

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "base/io.h"
#include "base/txt.h"
#include "base/upcalls.h"
#include "runtime/globals.h"
#include "runtime/io_screen.h"
#include "runtime/keyqueue.h"
#include "screen/display.h"
#include "screen/fonts.h"
#include "screen/keydraw.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "screen/page.h"
#include "screen/private/fittext.h"
#include "screen/scanframe.h"

int msgbox_result = 0;

namespace {

constexpr int BOX_BUTTON = 9;
// The fonts a box text may take, largest first.
const std::vector<int> BOX_TEXT_FONTS = {5, 3, 1, 8};
constexpr int TEXT_MARGIN = 5;
// The buttons' faces begin at the top of row 1 of the key grid; the text ends a little above them.
constexpr int BUTTON_FACE_TOP = 91 + 146;
constexpr int TEXT_BOTTOM = BUTTON_FACE_TOP - 3;
// The wider panel of a text the standard one cannot show whole.
constexpr int WIDE_BOX_LEFT = 100;
constexpr int WIDE_BOX_WIDTH = 600;
constexpr int TALLER_STEP = 20;

// The buttons sit in row 1 of the key grid; the right-hand button comes first.
const MenuItem ok_cancel_rows[] = {
    {MsgBoxButtonCancel, -1, 1, 0x15, BOX_BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0},
    {MsgBoxButtonOk, -1, 1, 0x13, BOX_BUTTON, TXT_OK, 0, 0, 0, 0, 0},
};
const MenuItem ok_rows[] = {
    {MsgBoxButtonOk, -1, 1, 0x14, BOX_BUTTON, TXT_OK, 0, 0, 0, 0, 0},
};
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

const MenuHeader ok_cancel_menu{MENU_ID_OK_CANCEL_BOX, ok_cancel_rows};
const MenuHeader ok_menu{MENU_ID_OK_BOX, ok_rows};
const MenuHeader yes_no_menu{MENU_ID_YES_NO_BOX, yes_no_rows};

struct SBoxKind {
    const MenuHeader* menu;
    int items;
};
const SBoxKind box_kinds[] = {{&ok_cancel_menu, 2}, {&ok_menu, 1}, {&yes_no_menu, 2}, {&cancel_box_menu, 1}};

SMessageBoxLayout LayOutIn(const std::string& text, int left, int width, int top) {
    SMessageBoxLayout layout;
    layout.box = plat::RECT{left, top, left + width, MSGBOX_TOP + MSGBOX_HEIGHT};
    layout.text = plat::RECT{left + TEXT_MARGIN, top + TEXT_MARGIN, left + width - TEXT_MARGIN, TEXT_BOTTOM};
    layout.font = ChooseFittingFont(text, BOX_TEXT_FONTS, layout.text.right - layout.text.left,
                                    layout.text.bottom - layout.text.top, &layout.lines);
    return layout;
}

bool bFits(const SMessageBoxLayout& layout, const std::string& text) {
    const int width = layout.text.right - layout.text.left;
    return int(layout.lines.size()) * GetFontHeight(layout.font) <= layout.text.bottom - layout.text.top &&
           bWordsFitWidth(text.c_str(), layout.font, width);
}

void DrawBox(const SMessageBoxLayout& layout) {
    const plat::RECT& box = layout.box;
    FillScreenRect(box.left, box.top, box.right - 1, box.bottom - 1, MESSAGE_BOX_YELLOW);
    DrawKeyFrame(box.left, box.top, box.right - box.left, box.bottom - box.top);
    // The lines one by one, the block centred in the text area.
    const int line_height = GetFontHeight(layout.font);
    int top = (layout.text.top + layout.text.bottom - int(layout.lines.size()) * line_height) / 2;
    for (const std::string& line : layout.lines) {
        const plat::RECT rect{layout.text.left, top, layout.text.right, top + line_height};
        DrawTextInRect(MESSAGE_BOX_YELLOW, 0x000000, layout.font, line.c_str(), &rect,
                       plat::DT_CENTER | plat::DT_SINGLELINE | plat::DT_TRANSPARENT_BACKGROUND, -1);
        top += line_height;
    }
}

}  // namespace

SMessageBoxLayout LayOutMessageBox(const char* text) {
    std::string shown = std::string(text ? text : "").substr(0, MAX_MSGBOX_LEN);
    std::erase(shown, '\r');
    const SMessageBoxLayout standard = LayOutIn(shown, MSGBOX_LEFT, MSGBOX_WIDTH, MSGBOX_TOP);
    if (bFits(standard, shown)) return standard;
    // Wider, then taller upwards over the status area, until the text shows whole.
    SMessageBoxLayout wide;
    for (int top = MSGBOX_TOP; top >= 0; top -= TALLER_STEP) {
        wide = LayOutIn(shown, WIDE_BOX_LEFT, WIDE_BOX_WIDTH, top);
        if (bFits(wide, shown)) break;
    }
    return wide;
}

const MenuHeader cancel_box_menu{MENU_ID_BUSY_CANCEL, cancel_rows};

int DeviceMessageBox(int type, const char* text) {
    if (!text) text = "";
    const int page_shown = on_page;
    ZEPH_ASSERT(std::strlen(text) <= MAX_MSGBOX_LEN);
    MenuStateSaver saver;
    saver.Save(1);
    popup_shown = 1;
    StopPressedKey();

    SaveScanHighlight();
    const SMessageBoxLayout layout = LayOutMessageBox(text);
    CSavedBitmap under_box;
    under_box.Capture(layout.box.left, layout.box.top, layout.box.right - layout.box.left,
                      layout.box.bottom - layout.box.top);
    DrawBox(layout);
    RestoreScanHighlight();

    if (ZEPH_ASSERT(type >= 0 && type <= MSGBOX_CANCEL))
        RunMenuOverSavedScreen(box_kinds[type].menu, box_kinds[type].items);

    // The button still pressed under the finger comes up now, inside the box: its release would otherwise
    // move it over the screen given back below.
    StopPressedKey();
    SaveScanHighlight();
    under_box.Restore(layout.box.left, layout.box.top);
    // A box raised over the status area gives back the clock of when it opened: the time is drawn anew.
    if (layout.box.top < MSGBOX_TOP) ForgetShownClock();
    popup_shown = 0;
    on_page = page_shown;
    ResumeScanningOnScreen();
    FlushKeyQueue();
    RestoreScanHighlight();
    if (type == MSGBOX_YES_NO) return msgbox_result == MSGBOX_RESULT_OK ? MSGBOX_YES : 0;
    return msgbox_result;
}

int DeviceMessageBoxById(int type, int textId) {
    return DeviceMessageBox(type, GetTextById(textId));
}

void MsgBoxButtonOk(int action, int) {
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
    cancel_rows[0].key = static_cast<uint8_t>(key);
}
