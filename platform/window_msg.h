// Window messages: the numbers, virtual-key codes and parameter packing the device's window procedure
// was designed on, delivered by the platform window layer (platform/window.h, platform/msgpump.h).
//
// A message is a number plus two parameters, as on the system the device code was written for:
//
//     intptr_t MainWndProc(unsigned message, uintptr_t wParam, intptr_t lParam) {
//         switch (message) {
//         case plat::WM_LBUTTONDOWN: TouchAt(plat::GetMessageX(lParam), plat::GetMessageY(lParam), 1); ...
//         case plat::WM_KEYDOWN: if (wParam == plat::VK_F7) ...
//
// Mouse messages carry the point in device pixels (0..799, 0..599) in lParam (x low word, y high word) and
// the button state (MK_*) in wParam. Key messages carry the virtual-key code in wParam and, in lParam, the
// repeat count (bits 0-15), the PC scan code (bits 16-23), the extended-key flag (bit 24), the Alt flag
// (bit 29, WM_SYSKEYDOWN), the previous key state (bit 30) and the transition flag (bit 31, key up).
// WM_CHAR carries one Windows-1252 character in wParam. WM_COMMAND carries the menu or accelerator id in the
// low word of wParam (high word 0 for menus, 1 for accelerators). WM_TIMER carries the timer id in wParam.
#pragma once

#include <cstdint>

namespace plat {

// A message as it is queued and delivered.
struct SWindowMessage {
    unsigned message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

// Message numbers.
constexpr unsigned WM_NULL = 0x0000;
constexpr unsigned WM_SIZE = 0x0005;
constexpr unsigned WM_ACTIVATE = 0x0006;
constexpr unsigned WM_SETFOCUS = 0x0007;
constexpr unsigned WM_PAINT = 0x000F;
constexpr unsigned WM_CLOSE = 0x0010;
constexpr unsigned WM_QUERYENDSESSION = 0x0011;
constexpr unsigned WM_ERASEBKGND = 0x0014;
constexpr unsigned WM_ENDSESSION = 0x0016;
constexpr unsigned WM_KEYDOWN = 0x0100;
constexpr unsigned WM_KEYUP = 0x0101;
constexpr unsigned WM_CHAR = 0x0102;
constexpr unsigned WM_SYSKEYDOWN = 0x0104;
constexpr unsigned WM_SYSKEYUP = 0x0105;
constexpr unsigned WM_SYSCHAR = 0x0106;
constexpr unsigned WM_COMMAND = 0x0111;
constexpr unsigned WM_TIMER = 0x0113;
constexpr unsigned WM_MOUSEMOVE = 0x0200;
constexpr unsigned WM_LBUTTONDOWN = 0x0201;
constexpr unsigned WM_LBUTTONUP = 0x0202;
constexpr unsigned WM_RBUTTONDOWN = 0x0204;
constexpr unsigned WM_RBUTTONUP = 0x0205;
// The wheel: the high word of wParam is the signed turn, WHEEL_DELTA (120) a notch, positive away from the
// user; lParam holds the pointer's position as the button messages do.
constexpr unsigned WM_MOUSEWHEEL = 0x020A;
constexpr int WHEEL_DELTA = 120;
constexpr unsigned WM_USER = 0x0400;
// RegisterWindowMessage hands out numbers from here up.
constexpr unsigned FIRST_REGISTERED_MESSAGE = 0xC000;

// WM_ACTIVATE wParam.
constexpr uintptr_t WA_INACTIVE = 0;
constexpr uintptr_t WA_ACTIVE = 1;

// Mouse wParam: buttons and modifier keys held.
constexpr uintptr_t MK_LBUTTON = 0x0001;
constexpr uintptr_t MK_RBUTTON = 0x0002;
constexpr uintptr_t MK_SHIFT = 0x0004;
constexpr uintptr_t MK_CONTROL = 0x0008;

// Key lParam bits.
constexpr intptr_t KF_EXTENDED = 1 << 24;
constexpr intptr_t KF_ALTDOWN = 1 << 29;
constexpr intptr_t KF_REPEAT = 1 << 30;
constexpr intptr_t KF_UP = intptr_t(1) << 31;

// Virtual-key codes. Letters and digits are their upper-case ASCII codes ('A', '1').
constexpr unsigned VK_BACK = 0x08;
constexpr unsigned VK_TAB = 0x09;
constexpr unsigned VK_RETURN = 0x0D;
constexpr unsigned VK_SHIFT = 0x10;
constexpr unsigned VK_CONTROL = 0x11;
constexpr unsigned VK_MENU = 0x12;  // Alt
constexpr unsigned VK_PAUSE = 0x13;
constexpr unsigned VK_CAPITAL = 0x14;
constexpr unsigned VK_ESCAPE = 0x1B;
constexpr unsigned VK_SPACE = 0x20;
constexpr unsigned VK_PRIOR = 0x21;  // Page Up
constexpr unsigned VK_NEXT = 0x22;   // Page Down
constexpr unsigned VK_END = 0x23;
constexpr unsigned VK_HOME = 0x24;
constexpr unsigned VK_LEFT = 0x25;
constexpr unsigned VK_UP = 0x26;
constexpr unsigned VK_RIGHT = 0x27;
constexpr unsigned VK_DOWN = 0x28;
constexpr unsigned VK_INSERT = 0x2D;
constexpr unsigned VK_DELETE = 0x2E;
constexpr unsigned VK_NUMPAD0 = 0x60;  // up to VK_NUMPAD9 = 0x69
constexpr unsigned VK_MULTIPLY = 0x6A;
constexpr unsigned VK_ADD = 0x6B;
constexpr unsigned VK_SUBTRACT = 0x6D;
constexpr unsigned VK_DECIMAL = 0x6E;
constexpr unsigned VK_DIVIDE = 0x6F;
constexpr unsigned VK_F1 = 0x70;
constexpr unsigned VK_F2 = 0x71;
constexpr unsigned VK_F3 = 0x72;
constexpr unsigned VK_F4 = 0x73;
constexpr unsigned VK_F5 = 0x74;
constexpr unsigned VK_F6 = 0x75;
constexpr unsigned VK_F7 = 0x76;
constexpr unsigned VK_F8 = 0x77;
constexpr unsigned VK_F9 = 0x78;
constexpr unsigned VK_F10 = 0x79;
constexpr unsigned VK_F11 = 0x7A;
constexpr unsigned VK_F12 = 0x7B;
constexpr unsigned VK_NUMLOCK = 0x90;
constexpr unsigned VK_SCROLL = 0x91;
constexpr unsigned VK_OEM_1 = 0xBA;       // ;:
constexpr unsigned VK_OEM_PLUS = 0xBB;    // =+
constexpr unsigned VK_OEM_COMMA = 0xBC;   // ,<
constexpr unsigned VK_OEM_MINUS = 0xBD;   // -_
constexpr unsigned VK_OEM_PERIOD = 0xBE;  // .>
constexpr unsigned VK_OEM_2 = 0xBF;       // /?
constexpr unsigned VK_OEM_3 = 0xC0;       // `~
constexpr unsigned VK_OEM_4 = 0xDB;       // [{
constexpr unsigned VK_OEM_5 = 0xDC;       // \|
constexpr unsigned VK_OEM_6 = 0xDD;       // ]}
constexpr unsigned VK_OEM_7 = 0xDE;       // '"

// Parameter packing.
constexpr intptr_t MakeMouseLParam(int x, int y) {
    return intptr_t(uint32_t(uint16_t(int16_t(x))) | (uint32_t(uint16_t(int16_t(y))) << 16));
}
constexpr int GetMessageX(intptr_t lParam) {
    return int16_t(uint16_t(uintptr_t(lParam) & 0xFFFF));
}
constexpr int GetMessageY(intptr_t lParam) {
    return int16_t(uint16_t((uintptr_t(lParam) >> 16) & 0xFFFF));
}
constexpr unsigned GetLowWord(uintptr_t value) {
    return unsigned(value & 0xFFFF);
}
constexpr unsigned GetHighWord(uintptr_t value) {
    return unsigned((value >> 16) & 0xFFFF);
}
constexpr unsigned GetKeyScanCode(intptr_t lParam) {
    return unsigned((uintptr_t(lParam) >> 16) & 0xFF);
}

}  // namespace plat
