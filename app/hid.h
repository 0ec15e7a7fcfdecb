// The main window procedure and input translation: PC keys, menu-bar commands, accelerators and the mouse
// become device key codes (PostKey, runtime/keyqueue.h) or PC character codes queued with PostPcChar. The
// mouse is the device's touch screen: TouchAt applies the touch timing (acceptance delay, release time,
// use-key-release) with the deferred-touch timer and delivers presses and releases through TouchKey.
//
//     plat::SetWindowProc(MainWndProc);     // done by the start-up
//
// With the pointer technique, mouse moves over the screen feed the head pointer's position path
// (access/headptr.h); WM_MOUSE_STEP (access/mouse.h) moves the PC's own pointer by one step of continuous
// mouse movement.
//
// MainWndProc runs on the main thread inside the message pump; it never does device work itself.
// DeliverTouch runs on the timer thread; the acceptance timer is started and stopped under timer_cs, so a
// touch is delivered at most once.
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

// A pointer event in client coordinates (device pixels).
void TouchAt(int x, int y, int bDown);
// Hit test and key delivery.
void TouchKey(int x, int y, int bDown);
// Callback of the acceptance timer.
void DeliverTouch();
// Called around modal dialogs so that no touch stays pending.
void CancelTouch();
void SelectKbdLayout(int index);
// Forgets the touch state: for a fresh start.
void ResetTouchState();
// The window side of the head pointer's position path (installed as its upcalls, base/upcalls.h): the key
// under a point of the key area (the keyboard screen's touch button with bTouchButton; -1 none), the
// pressed look of the key under a point (bPressed 0 ends it), a key code posted with the device loop woken,
// and the pointer frame put on a key code (-1 removes it). Timer thread too (the dwell tick).
int KeyAreaKeyAtPoint(int x, int y, int bTouchButton);
void DrawPressLookAt(int x, int y, int bPressed);
int PostKeyAndWake(int code);
void FrameKeyInKeyArea(int key);
