// Typed characters and the modifier state.
#include "runtime/typedchar.h"

#include <cstring>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/crt.h"
#include "base/fncodes.h"
#include "base/io.h"
#include "base/msgtext.h"
#include "runtime/globals.h"
#include "runtime/io_screen.h"
#include "vocab/wpdbase.h"

// Applies the one-shot shift, caps lock and CTRL to a character about to be output.
// TranslateTypedChar runs the stages in a fixed order, shift or caps lock first and CTRL on the
// result, and clears each pending flag as it uses it. The first stage consults the QWERTY table
// and the keyboard layout setting and falls back to upper-casing. Apart from that, KeepIfStateCode
// filters a value by function code, and FindModeChar looks a character up in the current
// language's alphabet.
int shift_pending = 0;
int opt_pending = 0;
int edit_step = 0;

// The closing zero is no code of its own: KeepIfStateCode searches only the 30 entries before it.
const unsigned char state_keep_funcs[31] = {FN_CAPS_LOCK,
                                            FN_EDIT_MODE,
                                            FN_CTRL,
                                            FN_ARROW_DOWN,
                                            FN_IR,
                                            FN_RUV_MARKER,
                                            FN_ARROW_LEFT,
                                            FN_GOTO_CORE,
                                            FN_MORE_ITEMS,
                                            FN_OK,
                                            FN_PROMPT_MARKER,
                                            FN_ARROW_RIGHT,
                                            FN_OUTPUT_MARKER,
                                            FN_OUTPUT_OFF,
                                            FN_OUTPUT_ON,
                                            FN_OUTPUT_ON_OFF,
                                            FN_SET_PAGE_TEMPORARY,
                                            FN_SET_PAGE,
                                            FN_SET_PAGELET,
                                            FN_SET_PAGELET_TEMPORARY,
                                            FN_SHIFT,
                                            FN_SPEECH_MARKER,
                                            FN_SPEECH_OFF,
                                            FN_SPEECH_ON,
                                            FN_SPEECH_ON_OFF,
                                            FN_GOTO_SPELL,
                                            FN_GOTO_TOOLBOX,
                                            FN_TEXT_MARKER,
                                            FN_TEXT_SPEECH_MARKER,
                                            FN_ARROW_UP,
                                            0};

namespace {

constexpr int CTRL_AT_SIGN = 250;

// The shifted character of c on the QWERTY keyboard; 0 when its key has none or c has no key.
int QwertyShiftedChar(int c) {
    for (const uint8_t* entry : qwerty_table) {
        // An entry with FUNC_MARK in this place is passed over, even when c has that same value.
        if (entry[4] == c && entry[4] != FUNC_MARK) return entry[5];
    }
    return 0;
}

int ShiftChar(int c) {
    const bool on_qwerty = qwerty_shown != 0;
    const int layout = global_settings.KbdLayout;
    if (!status.CapsLock) {
        const int shifted = on_qwerty ? QwertyShiftedChar(c) : 0;
        return shifted ? shifted : ToUpperChar(c);
    }
    // Shift while caps lock is on gives the unshifted character, except where the layout's own shifted
    // characters apply.
    if (on_qwerty && layout != 2 && layout != 4) {
        const int shifted = QwertyShiftedChar(c);
        if (shifted) return shifted;
    }
    return c;
}

int CapsLockChar(int c) {
    const int layout = global_settings.KbdLayout;
    // Layout 4 takes the table's shifted characters whether or not the QWERTY keyboard is shown,
    // layout 2 only while it is. Otherwise caps lock just upper-cases.
    if ((qwerty_shown && layout == 2) || layout == 4) {
        const int shifted = QwertyShiftedChar(c);
        if (shifted) return shifted;
    }
    return ToUpperChar(c);
}

int ControlChar(int c) {
    if (c == ' ' || c == NO_BREAK_SPACE) return NO_BREAK_SPACE;
    if (c == '@') return CTRL_AT_SIGN;
    // Keeping the low five bits gives both cases the same code: 'A' (65) and 'a' (97) become 1.
    // The value 96 lies in neither range and beeps.
    if ((c >= 65 && c <= 95) || (c >= 97 && c <= 127)) return c & 0x1F;
    ErrorBeep(0);
    return c;
}

}  // namespace

int KeepIfStateCode(int value, int code) {
    if (code == 0) return 0;
    return std::memchr(state_keep_funcs, code, sizeof state_keep_funcs - 1) != nullptr ? value : 0;
}

unsigned char TranslateTypedChar(int c) {
    // Brings a negative char into 0 to 255, the range the table bytes are compared in.
    c &= 0xFF;
    if (shift_pending) {
        // A pending shift replaces the caps lock step instead of adding to it, as ShiftChar looks
        // at caps lock itself.
        shift_pending = 0;
        c = ShiftChar(c);
    } else if (status.CapsLock) {
        c = CapsLockChar(c);
    }
    // CTRL works on the shifted character, so a sign that needs SHIFT can be combined too.
    if (opt_pending) {
        opt_pending = 0;
        c = ControlChar(c);
    }
    DrawIndicatorLamps();
    return static_cast<unsigned char>(c);
}

int FindModeChar(int c) {
    const char* alphabet = lang_def[crnt_language].pAlphabet;
    if (!alphabet || !*alphabet) return -1;
    const char lower = char(ToLowerChar(c & 0xFF));
    // strchr would find the terminator for a zero and so return the alphabet's length as an index.
    if (lower == 0) return -1;
    const char* found = std::strchr(alphabet, lower);
    return found ? int(found - alphabet) : -1;
}
