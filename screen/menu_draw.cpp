// Drawing of device menus: item faces, titles and button texts, value boxes, the title bar and the status
// keys.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/io.h"
#include "base/txt.h"
#include "base/upcalls.h"
#include "platform/font_trg.h"
#include "runtime/globals.h"
#include "runtime/io_screen.h"
#include "runtime/keyqueue.h"
#include "screen/Editor.h"
#include "screen/display.h"
#include "screen/fonts.h"
#include "screen/keydraw.h"
#include "screen/keygrid.h"
#include "screen/keytable.h"
#include "screen/menu.h"
#include "screen/msgbox.h"
#include "screen/page.h"
#include "screen/private/fittext.h"
#include "screen/private/menucell.h"
#include "screen/scanframe.h"
#include "vocab/iconpred.h"

namespace {

constexpr plat::COLORREF HIGHLIGHT_TEXT = 0xFF3300;
constexpr uint32_t FILL_FLAG = 0x80000000u;
constexpr int TITLE_FONT = 2;
constexpr int BUTTON_FONT = 2;
constexpr int LARGE_KEY_FONT = 6;
// The fonts a button text may take, largest first.
const std::vector<int> BUTTON_FONTS = {BUTTON_FONT, 8};
const std::vector<int> LARGE_KEY_FONTS = {LARGE_KEY_FONT, 5, 3, BUTTON_FONT};
constexpr int PROMPT_FONT = 5;
// The status panel beside the icon strip.
constexpr int STATUS_PANEL_LEFT_PX = 389;
constexpr int STATUS_PANEL_TOP_PX = 69;
constexpr int STATUS_PANEL_BOTTOM_PX = 138;
constexpr int VALUE_FONT = 2;
constexpr int TITLE_WIDTH_PX = 263;
constexpr int SMALL_FONT_WIDTH_PX = 8;
constexpr int SMALL_FONT_HEIGHT_PX = 12;
constexpr uint32_t CENTRED_LINES = plat::DT_CENTER | plat::DT_WORDBREAK | plat::DT_VCENTER;
constexpr uint32_t CENTRED_LINE = plat::DT_CENTER | plat::DT_SINGLELINE | plat::DT_VCENTER;

// The face bitmap slot of each menu key type; -1 for types menus do not use. The button shapes (0, 8, 9,
// 11) lie at the key type's inset in the cell, the key shapes (1, 5, 7) at the cell's corner.
int GetFaceSlot(int keytype) {
    switch (keytype) {
        case 0:
        case 9:
            return 10;
        case 8:
            return 11;
        case 11:
            return 13;
        case 1:
            return 0;
        case 5:
            return 4;
        case 7:
            return 2;
        default:
            return -1;
    }
}

bool bIsButtonShape(int keytype) {
    return keytype == 0 || keytype == 8 || keytype == 9 || keytype == 11;
}

plat::RECT GetFaceRect(int x, int y, int keytype) {
    const SRect16& face = screen_layout[keytype].face;
    return plat::RECT{x + face.x, y + face.y, x + face.x + face.width, y + face.y + face.height};
}

// Where the face bitmap of a key type lies in the cell at (x, y).
void GetFaceBitmapCorner(int x, int y, int keytype, int* left, int* top) {
    *left = bIsButtonShape(keytype) ? x + screen_layout[keytype].face.x : x;
    *top = bIsButtonShape(keytype) ? y + screen_layout[keytype].face.y : y;
}

// The face is laid over what is under it: the grey around the bitmap's rounded box is transparent.
void DrawItemFace(int x, int y, int keytype) {
    const int slot = GetFaceSlot(keytype);
    if (!ZEPH_ASSERT(slot >= 0)) return;
    const plat::CSurface& bitmap = vm_bitmaps[slot];
    int left = 0, top = 0;
    GetFaceBitmapCorner(x, y, keytype, &left, &top);
    DrawTransparentBitmap(nullptr, left, top, bitmap.GetWidth(), bitmap.GetHeight(), bitmap, 0, 0,
                          bitmap.GetWidth(), bitmap.GetHeight(), KEY_AREA_GREY);
}

// A coloured item's face: the face filled with the colour, then the frame bitmap over it with its white
// parts transparent, so that the whole inside of the face takes the colour.
void DrawColoredKeyFace(int x, int y, int keytype, plat::COLORREF colour) {
    const int slot = GetFaceSlot(keytype);
    if (!ZEPH_ASSERT(slot >= 0)) return;
    const plat::CSurface& bitmap = vm_bitmaps[slot];
    int left = 0, top = 0;
    GetFaceBitmapCorner(x, y, keytype, &left, &top);
    DrawVMBitmapOnColor(left, top, bitmap.GetWidth(), bitmap.GetHeight(), slot, colour);
}

// Key shapes whose face carries a picture; a button's face is all outline and inside.
bool bHasPictureArea(int keytype) {
    return keytype == 1 || keytype == 5 || keytype == 7 || (keytype >= 2 && keytype <= 4);
}

plat::RECT GetPictureArea(int x, int y, int keytype) {
    int width = 0, height = 0;
    GetIconPixelSize(keytype, &width, &height);
    const SKeyGeometry& geometry = screen_layout[keytype];
    return plat::RECT{x + geometry.picture_x, y + geometry.picture_y[0], x + geometry.picture_x + width,
                      y + geometry.picture_y[0] + height};
}

// One pixel in from the sides: a word of the width of a narrow face ("Occurrences") stays whole.
plat::RECT GetInnerFaceRect(int x, int y, int keytype) {
    plat::RECT rect = GetFaceRect(x, y, keytype);
    rect.left += 1, rect.top += 2, rect.right -= 1, rect.bottom -= 2;
    return rect;
}

const std::vector<int>& GetTextBoxFonts(int keytype) {
    return keytype >= 2 && keytype <= 4 ? LARGE_KEY_FONTS : BUTTON_FONTS;
}

// The picture area of key types that carry pictures, unless a word of the text is wider than it in every
// font the box may take: then the whole face, so that the word is not broken ("DELETE CHARACTER" on the
// calculator's keys).
plat::RECT ChooseTextBoxRect(int x, int y, int keytype, const std::string& text) {
    if (!bHasPictureArea(keytype)) return GetInnerFaceRect(x, y, keytype);
    const plat::RECT picture = GetPictureArea(x, y, keytype);
    for (int font : GetTextBoxFonts(keytype))
        if (bWordsFitWidth(text.c_str(), font, picture.right - picture.left)) return picture;
    return GetInnerFaceRect(x, y, keytype);
}

// Draws the laid-out text centred in its box.
void DrawFittedText(const STextBoxLayout& layout, plat::COLORREF fill, plat::COLORREF ink,
                    plat::CDeviceContext* hdc) {
    std::string joined;
    for (const std::string& line : layout.lines)
        joined += (joined.empty() ? "" : "\n") + line;
    DrawTextInRect(fill, ink, layout.font, joined.c_str(), &layout.box,
                   CENTRED_LINES | plat::DT_TRANSPARENT_BACKGROUND, -1, hdc);
}

bool bIsArrowChar(uint8_t c) {
    return c == 0x18 || c == 0x19 || (c >= 0x8E && c <= 0x90);
}

// One arrow alone (0x18 or 0x19), or a 0x8E..0x90 arrow followed by exactly one more character.
bool bIsSingleArrow(const char* text) {
    const uint8_t first = static_cast<uint8_t>(text[0]);
    const size_t length = std::strlen(text);
    if (first == 0x18 || first == 0x19) return length == 1;
    return length == 2;
}

// Text in the device's bitmap font of a size (0 small, 1 large, 2 extra large), centred in rect.
void DrawCentredBitmapText(const plat::RECT& rect, const char* text, int size, plat::COLORREF fg,
                           plat::COLORREF bg, plat::CDeviceContext* hdc) {
    const plat::STrgLayout* cell = plat::GetTrgLayout(size);
    if (!cell) return;
    const int length = static_cast<int>(std::strlen(text));
    const int x = rect.left + (rect.right - rect.left - length * cell->m_cell_width_px) / 2;
    const int y = rect.top + (rect.bottom - rect.top - cell->m_cell_height_px) / 2;
    DrawDeviceText(x, y, fg, bg, size, text, plat::SRCCOPY, hdc);
}

// A lone piece of the long arrows (the cursor keys' names "\216" and "\217") stands for its whole arrow:
// the left head with the shaft, the shaft with the right head.
std::string WholeArrow(const char* text) {
    if (text[0] != 0 && text[1] == 0) {
        if (text[0] == '\216') return "\216\217";
        if (text[0] == '\217') return "\217\220";
    }
    return text;
}

void DrawArrowText(const plat::RECT& rect, const char* text, int keytype, plat::COLORREF fg,
                   plat::COLORREF bg, plat::CDeviceContext* hdc) {
    const std::string arrow = WholeArrow(text);
    const bool large = bIsSingleArrow(arrow.c_str()) || (keytype >= 2 && keytype <= 4);
    DrawCentredBitmapText(rect, arrow.c_str(), large ? 1 : 0, fg, bg, hdc);
}

void DrawItemNumber(int x, int y, int keytype, int number, plat::COLORREF bg) {
    char text[16];
    std::snprintf(text, sizeof(text), "%d", number);
    const plat::RECT face = GetFaceRect(x, y, keytype);
    DrawSmallTextAt(face.left + 4, face.top + 3, plat::BLACK, bg, text, 0, 0);
}

void DrawItemTitle(int x, int y, int label) {
    if (!ZEPH_ASSERT(label < MAX_PROMPTS)) return;
    const std::string title = std::string(" ") + TXT[label] + " ";
    const plat::RECT rect{x, y - 1, x + TITLE_WIDTH_PX, y - 1 + GetFontHeight(TITLE_FONT) + 2};
    DrawTextInRect(KEY_AREA_GREY, plat::BLACK, TITLE_FONT, title.c_str(), &rect, CENTRED_LINE, -1);
}

void MarkItemKeys(const MenuItem& item) {
    if (item.key < KEY_TABLE_SIZE) pred_keys[item.key] = MENU_KEY_MARK;
    if (item.buttons == 2 && item.key + 2 < KEY_TABLE_SIZE) pred_keys[item.key + 2] = MENU_KEY_MARK;
}

}  // namespace

namespace {

// OK and Cancel keep one order on every menu of the device: on the bottom row Cancel lies left of OK.
void CheckOkCancelOrder() {
    constexpr int BOTTOM_ROW = 4;
    int ok_column = -1, cancel_column = -1;
    for (int index = 0; menutab && menutab->menu_ptr && index < menuitems; ++index) {
        const MenuItem& item = menutab->menu_ptr[index];
        if (item.y || item.buttons != 1 || (item.key >> 4) != BOTTOM_ROW) continue;
        if (item.label1 == TXT_OK) ok_column = item.key & 0x0F;
        if (item.label1 == TXT_CANCEL) cancel_column = item.key & 0x0F;
    }
    if (ok_column >= 0 && cancel_column >= 0) ZEPH_ASSERT(cancel_column < ok_column && "Cancel left of OK");
}

}  // namespace

void RedrawMenu(int bClear) {
    CheckOkCancelOrder();
    ReleaseKeyImage();
    SaveScanHighlight();
    if (bClear) FillScreenRect(0, 139, 799, 599, KEY_AREA_GREY);
    std::memset(pred_keys, 0, KEY_TABLE_SIZE);
    // The menu paints over the key grid: what the grid showed before must be drawn again afterwards.
    ClearKeyGrid();
    for (int index = 0; menutab && menutab->menu_ptr && index < menuitems; ++index) {
        const MenuItem& item = menutab->menu_ptr[index];
        MarkItemKeys(item);
        DrawMenuItem(index);
        if (item.opt_fn) item.opt_fn(MENU_DRAW, item.key);
    }
    RestoreScanHighlight();
    GrayMenuBarCommands();
}

void RefreshMenuScreen() {
    on_page = 0;
    SaveScanHighlight();
    RedrawMenu(1);
    FlushKeyQueue();
    ResumeScanningOnScreen();
    RestoreScanHighlight();
}

namespace {

// A button of the item shown pressed (the key-press look, screen/display.h) lost that look to the new face:
// the look is drawn again over it, so that the release puts back the new face.
void PressAgainIfShownPressed(int x, int y, int buttons) {
    for (int button = 0; button < buttons; ++button)
        if (key_image_pressed && pressed_key_x == x + button * MENU_RIGHT_BUTTON_OFFSET_PX &&
            pressed_key_y == y)
            PressKeyImageOverNewFace();
}

}  // namespace

void DrawMenuItem(int index) {
    if (!menutab || !menutab->menu_ptr || index < 0 || index >= menuitems) return;
    const MenuItem& item = menutab->menu_ptr[index];
    int x = 0, y = 0;
    GetMenuItemCell(item, &x, &y);
    if (!ZEPH_ASSERT(item.keytype < KEYTYPES && GetFaceSlot(item.keytype) >= 0)) return;
    ZEPH_ASSERT(item.buttons == 1 || (item.buttons == 2 && item.keytype == SM_MENU_KEY));
    const int buttons = item.buttons == 2 ? 2 : 1;
    // A button off the screen can be neither seen nor touched nor scanned.
    const plat::RECT last_face =
        GetFaceRect(x + (buttons - 1) * MENU_RIGHT_BUTTON_OFFSET_PX, y, item.keytype);
    ZEPH_ASSERT(last_face.right <= SCREEN_WIDTH && last_face.bottom <= SCREEN_HEIGHT &&
                "menu item on the screen");
    const uint32_t box_colour = item.colour ? (item.colour | FILL_FLAG) : plat::WHITE;
    for (int button = 0; button < buttons; ++button) {
        const int button_x = x + button * MENU_RIGHT_BUTTON_OFFSET_PX;
        if (item.colour) {
            DrawColoredKeyFace(button_x, y, item.keytype, item.colour & 0xFFFFFF);
        } else {
            DrawItemFace(button_x, y, item.keytype);
        }
        DrawTextBox(button_x, y, item.keytype, GetTextById(button ? item.label2 : item.label1), 1, box_colour,
                    0);
    }
    if (item.label >= 0) DrawItemTitle(x, y, item.label);
    if (item.number)
        DrawItemNumber(x, y, item.keytype, item.number, item.colour ? item.colour & 0xFFFFFF : plat::WHITE);
    PressAgainIfShownPressed(x, y, buttons);
}

void RedrawItemByHandler(MenuHandler handler) {
    for (int index = 0; menutab && menutab->menu_ptr && index < menuitems; ++index) {
        const MenuItem& item = menutab->menu_ptr[index];
        if (item.opt_fn != handler) continue;
        DrawMenuItem(index);
        handler(MENU_DRAW, item.key);  // the value the handler shows on the face
        return;
    }
}

void DrawTextBox(int x, int y, int keytype, const char* text, int bClear, uint32_t colour, int bHighlight,
                 plat::CDeviceContext* hdc) {
    if (keytype < 0 || keytype >= KEYTYPES) return;
    if (!text) text = "";
    const plat::COLORREF fill = (colour & FILL_FLAG) ? (colour & 0xFFFFFF) : plat::WHITE;
    const plat::COLORREF ink = bHighlight ? HIGHLIGHT_TEXT : GetContrastColor(fill);
    if (bIsArrowChar(static_cast<uint8_t>(text[0]))) {
        const plat::RECT rect =
            bHasPictureArea(keytype) ? GetPictureArea(x, y, keytype) : GetInnerFaceRect(x, y, keytype);
        if (bClear) FillScreenRect(rect.left, rect.top, rect.right - 1, rect.bottom - 1, fill, hdc);
        DrawArrowText(rect, text, keytype, ink, fill, hdc);
        return;
    }
    const STextBoxLayout layout = LayOutTextBox(x, y, keytype, text);
    FillScreenRect(layout.box.left, layout.box.top, layout.box.right - 1, layout.box.bottom - 1, fill, hdc);
    DrawFittedText(layout, fill, ink, hdc);
}

STextBoxLayout LayOutTextBox(int x, int y, int keytype, const char* text) {
    std::string shown = text ? text : "";
    for (char& c : shown)
        if (c == '|') c = '\n';
    STextBoxLayout layout;
    layout.box = ChooseTextBoxRect(x, y, keytype, shown);
    const int width = layout.box.right - layout.box.left;
    const int height = layout.box.bottom - layout.box.top;
    layout.font = ChooseFittingFont(shown, GetTextBoxFonts(keytype), width, height, &layout.lines);
    // When the lines do not all fit, as many as fit, the last one ending in "...".
    const int fitting = std::max(1, height / std::max(1, GetFontHeight(layout.font)));
    if (int(layout.lines.size()) > fitting)
        layout.lines = WrapTextToWidth(shown.c_str(), layout.font, width, fitting);
    return layout;
}

void DrawSmallTextAt(int x, int y, plat::COLORREF fg, plat::COLORREF bg, const char* text, int bClear,
                     int margin, plat::CDeviceContext* hdc) {
    if (!text) return;
    if (bClear && margin) {
        const int length = static_cast<int>(std::strlen(text));
        FillScreenRect(x - margin, y, x + SMALL_FONT_WIDTH_PX * length + margin - 1,
                       y + SMALL_FONT_HEIGHT_PX - 1, bg, hdc);
    }
    DrawDeviceText(x, y, fg, bg, 0, text, plat::SRCCOPY, hdc);
}

void DrawKeyOnOff(int key, int on) {
    DrawKeyValue(key, TXT[value_text_ids[on ? 1 : 0]]);
}

void DrawKeyNumber(int key, int value) {
    DrawKeyValue(key, std::to_string(value).c_str());
}

void DrawKeyValue(int key, const char* text) {
    const int column = key & 0x0F, row = (key >> 4) & 0x0F;
    const int left = column * 88 + 95, top = row * 91 + 179;
    const int right = column * 88 + 177, bottom = row * 91 + 206;
    FillScreenRect(left, top, right, bottom, MESSAGE_BOX_YELLOW);
    const plat::RECT rect{left, top, right + 1, bottom + 1};
    // A value of two lines ("Letters\nand Words") is drawn as two.
    const uint32_t lines = text && std::strchr(text, '\n') ? CENTRED_LINES : CENTRED_LINE;
    DrawTextInRect(MESSAGE_BOX_YELLOW, plat::BLACK, VALUE_FONT, text ? text : "", &rect,
                   lines | plat::DT_TRANSPARENT_BACKGROUND, -1);
}

void DrawValueForHandler(MenuHandler handler, const char* text) {
    for (int index = 0; menutab && menutab->menu_ptr && index < menuitems; ++index)
        if (menutab->menu_ptr[index].opt_fn == handler) DrawKeyValue(menutab->menu_ptr[index].key, text);
}

namespace {

// The cell of a key of a key type: inside a menu at the position of the item with that key and key type
// when it has one.
void GetKeyTextCell(int key, int keytype, int* x, int* y) {
    GetCellPosition(key, SM_MENU_KEY, x, y);
    for (int index = 0; in_menu && menutab && menutab->menu_ptr && index < menuitems; ++index) {
        const MenuItem& item = menutab->menu_ptr[index];
        if (item.key != key || item.keytype != keytype || !item.y) continue;
        *x = item.x, *y = item.y;
        return;
    }
}

}  // namespace

void DrawKeyText(int key, int keytype, const char* text, int bClear, uint32_t colour, int bHighlight,
                 plat::CDeviceContext* hdc) {
    int x = 0, y = 0;
    GetKeyTextCell(key, keytype, &x, &y);
    DrawTextBox(x, y, keytype, text, bClear, colour, bHighlight, hdc);
}

void DrawKeyBitmapLabel(int key, int keytype, const char* text) {
    if (!text) text = "";
    int x = 0, y = 0;
    GetKeyTextCell(key, keytype, &x, &y);
    const plat::RECT box = LayOutTextBox(x, y, keytype, text).box;
    FillScreenRect(box.left, box.top, box.right - 1, box.bottom - 1, plat::WHITE);
    DrawCentredBitmapText(box, text, std::strlen(text) == 1 ? 2 : 1, plat::BLACK, plat::WHITE, nullptr);
}

void DrawMenuTitleBar() {
    const char* prompt = GetPromptLine();
    if (popup_shown || prompt[0] == '\0') return;
    FillScreenRect(0, 0, 799, 68, KEY_AREA_GREY);
    DrawKeyFrame(20, 5, 759, 58);
    const plat::RECT rect{40, 9, 760, 60};
    DrawTextInRect(KEY_AREA_GREY, plat::BLACK, PROMPT_FONT, prompt, &rect,
                   plat::DT_WORDBREAK | plat::DT_VCENTER | plat::DT_TRANSPARENT_BACKGROUND, -1);
}

void CStatusKeyMenu::DrawKeys() const {
    const int keys_left = m_iMenuItems == MAX_STATUS_KEYS ? 393 : 520;
    // The status panel is not live while status keys stand in its place: the part of it the keys leave
    // free is cleared, not left over from the screen before.
    FillScreenRect(STATUS_PANEL_LEFT_PX, STATUS_PANEL_TOP_PX, keys_left - 1, STATUS_PANEL_BOTTOM_PX,
                   plat::WHITE);
    FillScreenRect(keys_left, STATUS_KEY_TOP_PX, STATUS_KEYS_RIGHT_PX, 134, KEY_AREA_GREY);
    const plat::CSurface& face = vm_bitmaps[GetFaceSlot(SM_MENU_KEY)];
    for (int i = 0; i < m_iMenuItems; ++i) {
        const int x = KeyFace(i).left;
        DrawTransparentBitmap(nullptr, x, STATUS_KEY_TOP_PX, face.GetWidth(), face.GetHeight(), face, 0, 0,
                              face.GetWidth(), face.GetHeight(), KEY_AREA_GREY);
        const plat::RECT rect{x + 2, STATUS_KEY_TOP_PX + 2, x + face.GetWidth() - 8,
                              STATUS_KEY_TOP_PX + face.GetHeight() - 8};
        FillScreenRect(rect.left, rect.top, rect.right - 1, rect.bottom - 1, plat::WHITE);
        DrawTextInRect(plat::WHITE, plat::BLACK, BUTTON_FONT, GetTextById(m_pMenuTab[i].textId), &rect,
                       CENTRED_LINES | plat::DT_TRANSPARENT_BACKGROUND, -1);
    }
}

int ChooseFittingFont(const std::string& text, const std::vector<int>& fonts, int width, int height,
                      std::vector<std::string>* lines) {
    int fitting = -1;
    for (int candidate : fonts) {
        const std::vector<std::string> wrapped = WrapTextToWidth(text.c_str(), candidate, width, 0);
        if (int(wrapped.size()) * GetFontHeight(candidate) > height) continue;
        if (fitting < 0) fitting = candidate;
        if (bWordsFitWidth(text.c_str(), candidate, width)) {
            *lines = wrapped;
            return candidate;
        }
    }
    const int font = fitting >= 0 ? fitting : fonts.back();
    *lines = WrapTextToWidth(text.c_str(), font, width, 0);
    return font;
}
