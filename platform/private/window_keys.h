// PC key codes for Qt keys: the virtual-key code, the PC scan code and the extended-key flag that the
// window procedure sees in WM_KEYDOWN / WM_KEYUP (platform/window_msg.h). Pure functions.
#pragma once

#include <cstdint>

namespace plat {

struct SPcKey {
    unsigned virtual_key = 0;
    unsigned scan_code = 0;  // set-1 make code of a US keyboard
    bool extended = false;   // right-hand Ctrl/Alt, the arrow and editing block, keypad Enter and "/"
};

// qt_key is a Qt::Key value; keypad is true for keys of the numeric keypad; native_keysym is the X keysym
// the desktop reported (0 when unknown), used to tell the right Shift, Ctrl and Alt from the left ones.
// False for keys the device has no code for.
bool TranslateQtKey(int qt_key, bool keypad, uint32_t native_keysym, SPcKey* key);

// The lParam of a key message: repeat count 1, scan code, extended, Alt, previous state and transition.
intptr_t MakeKeyLParam(const SPcKey& key, bool alt_down, bool was_down, bool releasing);

}  // namespace plat
