// The prediction bar on the emulated screen.
#include "vocab/wp_displ.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/Settings.h"
#include "base/crt.h"
#include "platform/gdi.h"
#include "runtime/globals.h"
#include "runtime/io_screen.h"
#include "screen/Editor.h"
#include "screen/display.h"
#include "screen/fonts.h"
#include "screen/page.h"
#include "screen/scanframe.h"
#include "vocab/wordpred.h"

namespace {

constexpr int BAR_TOP = 69;
constexpr int BAR_WIDTH = 670;
constexpr int BAR_HEIGHT = 70;
constexpr int SIDE_WIDTH = 130;
constexpr int HIDDEN_FRAME_WIDTH = 389;
constexpr int HIT_TOP = 61;
constexpr int HIT_TOP_LARGE = 5;
constexpr int HIT_BOTTOM = 134;
constexpr int HIT_LEFT = 5;
constexpr int HIT_RIGHT = 669;
constexpr int LARGE_FONT = 1;
// The arrow text is 5 characters long, the same as WP_MIN_CHARS, so it fills exactly the width
// that LayoutPredictionSlots gives a "more" slot.
constexpr char MORE_TEXT[] = " ->  ";

// What the slots were last filled for: the text before the caret and the caret.
std::string filled_for;
bool filled = false;

// Joins up to 40 characters before the caret, the caret, the text length and the editor's address.
// 40 characters cover the longest slot text (32), and the address tells two editors with equal
// text apart. Without an editor the result is empty, like filled_for at the start, so the separate
// filled flag has to say whether a fill took place.
std::string CaretSignature() {
    if (!crntedit) return {};
    const int caret = crntedit->m_iCaretLoc;
    const int from = std::max(0, caret - 40);
    return std::string(crntedit->GetText() + from, size_t(caret - from)) + '\x01' + std::to_string(caret) +
           '\x01' + std::to_string(crntedit->iTextLen()) + '\x01' +
           std::to_string(reinterpret_cast<uintptr_t>(crntedit));
}

// When bIsCommMode() holds, OrvndlPred alone decides and the page does not matter; otherwise the
// toolbox page is the one page without predictions.
bool bPredictionWanted() {
    if (!status.WpActive || in_menu) return false;
    if (bIsCommMode()) return status.OrvndlPred != 0;
    return status.CrntPage != TOOLBOX_PAGE;
}

void BarColours(plat::COLORREF* text, plat::COLORREF* background) {
    *text = plat::COLORREF(int(status.WpTxtColor));
    *background = plat::COLORREF(int(status.WpBkColor));
    // Two zeros would draw the text in its own background colour, so they count as "not set" and
    // palette entries take over.
    if (*text == 0 && *background == 0) {
        *text = plat::GetDevicePalette()[245];
        *background = plat::GetDevicePalette()[0];
    }
}

void DrawBlackFrame(int x, int y, int width, int height) {
    FillScreenRect(x, y, x + width - 1, y, plat::BLACK);
    FillScreenRect(x, y + height - 1, x + width - 1, y + height - 1, plat::BLACK);
    FillScreenRect(x, y, x, y + height - 1, plat::BLACK);
    FillScreenRect(x + width - 1, y, x + width - 1, y + height - 1, plat::BLACK);
}

// The text a slot shows: centred in 5 characters when shorter, in capitals unless lower case is chosen.
std::string ShownText(const WpSlot& slot) {
    if (slot.more) return MORE_TEXT;
    std::string text = slot.text;
    if (!status.LowerCase)
        for (char& c : text)
            c = char(ToUpperChar(uint8_t(c)));
    if (int(text.size()) < WP_MIN_CHARS) {
        // An odd blank goes to the right: "at" has pad 3 and becomes " at  ", one blank before and
        // two after.
        const size_t pad = size_t(WP_MIN_CHARS) - text.size();
        text = std::string(pad / 2, ' ') + text + std::string(pad - pad / 2, ' ');
    }
    return text;
}

}  // namespace

int LayoutPredictionSlots() {
    int shown = 0;
    int chars = 0;
    const int first = std::max(0, wp_first_shown);
    for (int i = 0; i < TOTAL_WP_WORDS; ++i) {
        WpSlot& slot = wp_slots[i];
        // Every slot is reset first, so the slots scrolled away or past the end keep left -1,
        // which DrawPredictionBar and HitTestPredictionBar skip.
        slot.left = slot.right = -1;
        slot.more = 0;
    }
    for (int i = first; i < TOTAL_WP_WORDS && wp_slots[i].text[0]; ++i) {
        WpSlot& slot = wp_slots[i];
        const int width = std::max(WP_MIN_CHARS, int(std::strlen(slot.text)));
        // Later words leave one character free: after "the", which takes the minimum of 5, the
        // next word starts at character 6, x 13 + 6 * 15 = 103.
        const int start = chars == 0 ? 0 : chars + 1;
        // The "more" slot may itself stand past character 37. At worst it starts at 38 and covers
        // x 583 to 657, still inside the frame and the touch area.
        if (start + width > WP_LINE_CHARS) {
            slot.more = 1;
            slot.left = WP_BAR_LEFT_PX + start * WP_CHAR_PX;
            slot.right = slot.left + WP_MIN_CHARS * WP_CHAR_PX - 1;
            break;
        }
        slot.left = WP_BAR_LEFT_PX + start * WP_CHAR_PX;
        slot.right = slot.left + width * WP_CHAR_PX - 1;
        chars = start + width;
        ++shown;
    }
    return shown;
}

void InvalidatePredictionBar() {
    filled = false;
}

void FillPredictionBar() {
    if (!bPredictionWanted()) {
        if (wp_visible) HidePredictionBar();
        return;
    }
    if (!wp_visible) ShowPredictionBar();
    const std::string signature = CaretSignature();
    // A picked word forces a refill even when the signature is unchanged, because the signature
    // does not carry wp_picked_addr.
    if (!filled || signature != filled_for || wp_picked_addr > 0) {
        UpdatePredictionList();
        filled_for = signature;
        filled = true;
    }
    SaveScanHighlight();
    DrawPredictionBar();
    RestoreScanHighlight();
}

void DrawPredictionBar() {
    if (!wp_visible) return;
    plat::COLORREF text = 0, background = 0;
    BarColours(&text, &background);
    FillScreenRect(1, BAR_TOP + 1, BAR_WIDTH - 2, BAR_TOP + BAR_HEIGHT - 2, background);
    DrawBlackFrame(0, BAR_TOP, BAR_WIDTH, BAR_HEIGHT);
    // Laying out on each draw keeps the extents that HitTestPredictionBar reads equal to what is
    // on the screen.
    LayoutPredictionSlots();
    for (const WpSlot& slot : wp_slots) {
        if (slot.left < 0) continue;
        DrawDeviceText(slot.left, WP_BAR_TEXT_Y, text, background, LARGE_FONT, ShownText(slot).c_str());
        if (slot.more) break;
    }
}

void ShowPredictionBar() {
    wp_visible = 1;
    FillScreenRect(0, BAR_TOP, BAR_WIDTH + SIDE_WIDTH - 1, BAR_TOP + BAR_HEIGHT - 1, plat::WHITE);
    DrawBlackFrame(0, BAR_TOP, BAR_WIDTH, BAR_HEIGHT);
    DrawBlackFrame(BAR_WIDTH, BAR_TOP, SIDE_WIDTH, BAR_HEIGHT);
}

void HidePredictionBar() {
    wp_visible = 0;
    // Dropping the fill mark makes the next showing ask for the predictions again, even at the
    // same caret.
    filled = false;
    FillScreenRect(0, BAR_TOP, 799, 139, plat::WHITE);
    DrawBlackFrame(0, BAR_TOP, HIDDEN_FRAME_WIDTH, BAR_HEIGHT);
    RedrawDeviceScreen();
}

void SetPredictionBarVisible(int shown, int wanted) {
    if (in_menu || (status.CrntPage == TOOLBOX_PAGE && !bIsCommMode()) || !status.WpActive) wanted = 0;
    if (shown != wanted) {
        if (wanted)
            FillPredictionBar();
        else
            HidePredictionBar();
    } else if (wanted) {
        FillPredictionBar();
    } else {
        // Hidden and staying hidden: only the inside of the narrow frame drawn by
        // HidePredictionBar is wiped, and its border stays.
        FillScreenRect(4, 73, 384, 134, plat::WHITE);
    }
}

int HitTestPredictionBar(int x, int y) {
    if (!wp_visible || wp_slots[std::max(0, wp_first_shown)].text[0] == 0) return -1;
    const int top = status.ExtSelArea ? HIT_TOP_LARGE : HIT_TOP;
    if (y < top || y > HIT_BOTTOM || x < HIT_LEFT || x > HIT_RIGHT) return -1;
    // The key counts from slot 0, not from the first slot shown, so slot 2 gives 226 however far
    // the bar is scrolled. The "more" slot has an extent too and returns its own key.
    for (int i = 0; i < TOTAL_WP_WORDS; ++i)
        if (wp_slots[i].left >= 0 && x >= wp_slots[i].left && x <= wp_slots[i].right)
            return WP_FIRST_SLOT_KEY + i;
    return -1;
}
