// Input given to the main window as if the user gave it: for scripted tests and demonstrations. Each call
// goes through the same translation as real input, so the window procedure (platform/msgpump.h) receives
// exactly what a real click, key or menu choice would give, before the call returns (menu choices and the
// close box post their message: pump to receive it). Keys and text go where a user's would: to an open
// menu, else to the widget of the window that holds the keys (the device screen, or a document shown on
// it). Main thread; false without a main window or for a key name that is not understood.
//
//     plat::ClickScreenAt(100, 50);     // WM_LBUTTONDOWN / WM_LBUTTONUP at device pixel (100, 50)
//     plat::PressKey("F7");             // WM_KEYDOWN VK_F7, then WM_KEYUP
//     plat::PressKey("Alt+1");          // an accelerator's WM_COMMAND, or WM_SYSKEYDOWN '1' + WM_SYSCHAR
//     plat::TypeText("héllo");          // WM_CHAR for each character (Windows-1252)
#pragma once

#include <cstdint>
#include <string_view>

namespace plat {

// A mouse button at a point of the screen area in window pixels (below the menu bar, before the device
// zoom is divided out).
bool InjectMouseButton(double window_x, double window_y, bool right_button, bool down);
bool InjectMouseMove(double window_x, double window_y, bool left_button_held);
// Press and release of the left button at the middle of a device pixel.
bool ClickScreenAt(int device_x, int device_y);
// Notches of the mouse wheel over a device pixel; positive turns away from the user.
bool TurnWheelAt(int device_x, int device_y, int notches);

// A key by name, with modifiers: "a", "Shift+A", "Ctrl+Shift+Q", "F12", "Backspace", "Return", "Esc",
// "Left", "Alt+2". KeyDown / KeyUp give one half; PressKey both.
bool KeyDown(std::string_view key_name);
bool KeyUp(std::string_view key_name);
bool PressKey(std::string_view key_name);

// Text as an input method delivers it (UTF-8).
bool TypeText(std::string_view utf8);

// The window's close box.
bool ClickCloseBox();

// Another window of the desktop takes the keyboard, as when the user turns to another program, or when no
// window manager makes the main window active again after a dialog closed: the main window is no longer
// active but keeps its own focus widget. RaiseMainWindow (platform/window.h) makes it active again. False
// without a main window or when the other window could not be made active.
bool TurnToAnotherWindow();

// The colour (0x00BBGGRR) the window shows now at a device pixel, read back from what was last painted;
// false without a window or when the desktop cannot be read.
bool ReadShownPixel(int device_x, int device_y, uint32_t* colour);

}  // namespace plat
