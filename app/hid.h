// The main window procedure and input translation: PC keys, menu-bar commands and accelerators become
// device key codes (PostKey, runtime/keyqueue.h) or PC character codes queued with PostPcChar. The mouse is
// the device's touch screen (access/touch.h); with the pointer technique, mouse moves over the screen feed
// the head pointer's position path (access/headptr.h); WM_MOUSE_STEP (access/mouse.h) moves the PC's own
// pointer by one step of continuous mouse movement.
//
//     plat::SetWindowProc(MainWndProc);     // done by the start-up
//
// MainWndProc runs on the main thread inside the message pump; it never does device work itself.
#pragma once

#include <cstdint>

constexpr int NUM_KBD_LAYOUTS = 12;
// Shows or hides the mouse pointer (wParam 1 / 0).
constexpr unsigned WM_SHOW_CURSOR = 0x0400 + 100;

// Pointer-emulation modifier bits: 0x02 right Shift, 0x04 left Shift, 0x08 right Ctrl or "2", 0x10 left
// Ctrl or "1".
extern int mouse_mods;
// The current HID keyboard layout, 0..NUM_KBD_LAYOUTS - 1.
extern int kbd_layout;

intptr_t MainWndProc(unsigned message, uintptr_t wParam, intptr_t lParam);

// The HID keyboard layout (installed as the upcall SelectKeyboardLayout); one out of range is reported.
void SelectKbdLayout(int index);
