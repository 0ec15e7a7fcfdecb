/*
 * Translates a Qt key into the virtual-key code, scan code and extended flag of a PC keyboard, and
 * packs these into the lParam of a key message. TranslateQtKey tries the keypad first, then the
 * ranges that can be computed (letters, digits, F1 to F12), then the shifted digits and last the
 * table of named keys. MakeKeyLParam takes the key it filled in. The code keeps no state and reads
 * constant tables, so the caller must supply whether Alt is down and whether the key was already
 * down.
 */
#include "platform/private/window_keys.h"

#include <Qt>

#include <array>
#include <utility>

#include "platform/window_msg.h"

namespace plat {
namespace {

// X keysyms of the right-hand modifier keys.
constexpr uint32_t KEYSYM_SHIFT_R = 0xFFE2;
constexpr uint32_t KEYSYM_CONTROL_R = 0xFFE4;
constexpr uint32_t KEYSYM_ALT_R = 0xFFEA;
constexpr uint32_t KEYSYM_ISO_LEVEL3_SHIFT = 0xFE03;  // AltGr

// Scan codes of the letters A..Z and the digits 0..9.
constexpr std::array<uint8_t, 26> LETTER_SCAN = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                                 0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                                 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
// Indexed by digit value, not by position on the keyboard: 0 sits to the right of 9 and so has the
// highest code.
constexpr std::array<uint8_t, 10> DIGIT_SCAN = {0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};
// F11 and F12 do not follow on from F10 (0x44), which is why the codes are listed and not
// computed.
constexpr std::array<uint8_t, 12> FKEY_SCAN = {0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40,
                                               0x41, 0x42, 0x43, 0x44, 0x57, 0x58};
// Keypad 0..9 (number lock on).
constexpr std::array<uint8_t, 10> KEYPAD_SCAN = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};

// One row of the table below: the Qt key code and the PC key it stands for.
struct SNamedKey {
    int qt_key;
    SPcKey key;
};

// Both symbols of a key map to the same entry, since Qt reports the symbol and the PC the key; Qt
// likewise reports Shift+Tab as Backtab. The extended flag separates keys that share a scan code:
// Home and keypad 7 are both 0x47, Num Lock and Pause both 0x45.
constexpr SNamedKey NAMED_KEYS[] = {
    {Qt::Key_Backspace, {VK_BACK, 0x0E, false}},
    {Qt::Key_Tab, {VK_TAB, 0x0F, false}},
    {Qt::Key_Backtab, {VK_TAB, 0x0F, false}},
    {Qt::Key_Return, {VK_RETURN, 0x1C, false}},
    {Qt::Key_Enter, {VK_RETURN, 0x1C, true}},
    {Qt::Key_Shift, {VK_SHIFT, 0x2A, false}},
    {Qt::Key_Control, {VK_CONTROL, 0x1D, false}},
    {Qt::Key_Alt, {VK_MENU, 0x38, false}},
    {Qt::Key_AltGr, {VK_MENU, 0x38, true}},
    {Qt::Key_Pause, {VK_PAUSE, 0x45, false}},
    {Qt::Key_CapsLock, {VK_CAPITAL, 0x3A, false}},
    {Qt::Key_Escape, {VK_ESCAPE, 0x01, false}},
    {Qt::Key_Space, {VK_SPACE, 0x39, false}},
    {Qt::Key_PageUp, {VK_PRIOR, 0x49, true}},
    {Qt::Key_PageDown, {VK_NEXT, 0x51, true}},
    {Qt::Key_End, {VK_END, 0x4F, true}},
    {Qt::Key_Home, {VK_HOME, 0x47, true}},
    {Qt::Key_Left, {VK_LEFT, 0x4B, true}},
    {Qt::Key_Up, {VK_UP, 0x48, true}},
    {Qt::Key_Right, {VK_RIGHT, 0x4D, true}},
    {Qt::Key_Down, {VK_DOWN, 0x50, true}},
    {Qt::Key_Insert, {VK_INSERT, 0x52, true}},
    {Qt::Key_Delete, {VK_DELETE, 0x53, true}},
    {Qt::Key_NumLock, {VK_NUMLOCK, 0x45, true}},
    {Qt::Key_ScrollLock, {VK_SCROLL, 0x46, false}},
    {Qt::Key_Semicolon, {VK_OEM_1, 0x27, false}},
    {Qt::Key_Colon, {VK_OEM_1, 0x27, false}},
    {Qt::Key_Equal, {VK_OEM_PLUS, 0x0D, false}},
    {Qt::Key_Plus, {VK_OEM_PLUS, 0x0D, false}},
    {Qt::Key_Comma, {VK_OEM_COMMA, 0x33, false}},
    {Qt::Key_Less, {VK_OEM_COMMA, 0x33, false}},
    {Qt::Key_Minus, {VK_OEM_MINUS, 0x0C, false}},
    {Qt::Key_Underscore, {VK_OEM_MINUS, 0x0C, false}},
    {Qt::Key_Period, {VK_OEM_PERIOD, 0x34, false}},
    {Qt::Key_Greater, {VK_OEM_PERIOD, 0x34, false}},
    {Qt::Key_Slash, {VK_OEM_2, 0x35, false}},
    {Qt::Key_Question, {VK_OEM_2, 0x35, false}},
    {Qt::Key_QuoteLeft, {VK_OEM_3, 0x29, false}},
    {Qt::Key_AsciiTilde, {VK_OEM_3, 0x29, false}},
    {Qt::Key_BracketLeft, {VK_OEM_4, 0x1A, false}},
    {Qt::Key_BraceLeft, {VK_OEM_4, 0x1A, false}},
    {Qt::Key_Backslash, {VK_OEM_5, 0x2B, false}},
    {Qt::Key_Bar, {VK_OEM_5, 0x2B, false}},
    {Qt::Key_BracketRight, {VK_OEM_6, 0x1B, false}},
    {Qt::Key_BraceRight, {VK_OEM_6, 0x1B, false}},
    {Qt::Key_Apostrophe, {VK_OEM_7, 0x28, false}},
    {Qt::Key_QuoteDbl, {VK_OEM_7, 0x28, false}},
};

// Shifted digits of a US keyboard reach Qt as their symbols.
constexpr std::pair<int, int> SHIFTED_DIGITS[] = {
    {Qt::Key_Exclam, 1},    {Qt::Key_At, 2},          {Qt::Key_NumberSign, 3}, {Qt::Key_Dollar, 4},
    {Qt::Key_Percent, 5},   {Qt::Key_AsciiCircum, 6}, {Qt::Key_Ampersand, 7},  {Qt::Key_Asterisk, 8},
    {Qt::Key_ParenLeft, 9}, {Qt::Key_ParenRight, 0},
};

// False, with the key untouched, for anything not listed here. The caller then goes on to the
// general tables, which is how keypad Enter gets its extended entry.
bool TranslateKeypadKey(int qt_key, SPcKey* key) {
    if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) {
        // Keypad 7 becomes 0x67 (VK_NUMPAD0 + 7) with scan code 0x47.
        const int digit = qt_key - Qt::Key_0;
        *key = {VK_NUMPAD0 + unsigned(digit), KEYPAD_SCAN[size_t(digit)], false};
        return true;
    }
    switch (qt_key) {
        case Qt::Key_Asterisk:
            *key = {VK_MULTIPLY, 0x37, false};
            return true;
        case Qt::Key_Plus:
            *key = {VK_ADD, 0x4E, false};
            return true;
        case Qt::Key_Minus:
            *key = {VK_SUBTRACT, 0x4A, false};
            return true;
        case Qt::Key_Period:
            *key = {VK_DECIMAL, 0x53, false};
            return true;
        // Shares scan code 0x35 with the main slash key, so it needs the extended flag.
        case Qt::Key_Slash:
            *key = {VK_DIVIDE, 0x35, true};
            return true;
        default:
            return false;
    }
}

// Qt gives the same key code for the left and right modifier, so the X keysym has to tell them
// apart. Right Shift has a scan code of its own, while right Ctrl and right Alt reuse the left
// one's code with the extended flag.
void MarkRightHandModifier(uint32_t native_keysym, SPcKey* key) {
    if (key->virtual_key == VK_SHIFT && native_keysym == KEYSYM_SHIFT_R) key->scan_code = 0x36;
    if (key->virtual_key == VK_CONTROL && native_keysym == KEYSYM_CONTROL_R) key->extended = true;
    if (key->virtual_key == VK_MENU &&
        (native_keysym == KEYSYM_ALT_R || native_keysym == KEYSYM_ISO_LEVEL3_SHIFT))
        key->extended = true;
}

}  // namespace

bool TranslateQtKey(int qt_key, bool keypad, uint32_t native_keysym, SPcKey* key) {
    // Must come first: Qt uses the same codes for keypad and main-row digits, so a keypad 5 would
    // otherwise be taken for '5'.
    if (keypad && TranslateKeypadKey(qt_key, key)) return true;
    // Qt's letter codes are the upper-case ASCII codes, which are also the virtual-key codes, so
    // the value passes through unchanged.
    if (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) {
        *key = {unsigned(qt_key), LETTER_SCAN[size_t(qt_key - Qt::Key_A)], false};
        return true;
    }
    if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) {
        *key = {unsigned(qt_key), DIGIT_SCAN[size_t(qt_key - Qt::Key_0)], false};
        return true;
    }
    // F12 has index 11 and gives 0x7B with scan code 0x58. Keys from F13 up match nothing and end
    // in false.
    if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F12) {
        const size_t index = size_t(qt_key - Qt::Key_F1);
        *key = {VK_F1 + unsigned(index), FKEY_SCAN[index], false};
        return true;
    }
    // An exclamation mark becomes '1' with scan code 0x02. An asterisk that gets this far is
    // Shift+8, since the keypad's was handled above.
    for (const auto& [symbol, digit] : SHIFTED_DIGITS) {
        if (symbol == qt_key) {
            *key = {'0' + unsigned(digit), DIGIT_SCAN[size_t(digit)], false};
            return true;
        }
    }
    for (const SNamedKey& named : NAMED_KEYS) {
        if (named.qt_key == qt_key) {
            *key = named.key;
            // The modifier keys appear in this table alone, so no other branch needs the left or
            // right check.
            MarkRightHandModifier(native_keysym, key);
            return true;
        }
    }
    return false;
}

// The repeat count is always 1. Releasing F7 (scan code 0x41) with was_down and releasing set and
// Alt up gives 0xC0410001.
intptr_t MakeKeyLParam(const SPcKey& key, bool alt_down, bool was_down, bool releasing) {
    intptr_t lParam = 1 | intptr_t(key.scan_code & 0xFF) << 16;
    if (key.extended) lParam |= KF_EXTENDED;
    if (alt_down) lParam |= KF_ALTDOWN;
    if (was_down) lParam |= KF_REPEAT;
    if (releasing) lParam |= KF_UP;
    return lParam;
}

}  // namespace plat
