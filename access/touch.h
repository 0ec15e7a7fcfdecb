// The touch screen: pointer events on the device screen (the PC mouse's left button, from the window
// procedure) become key presses. TouchAt applies the touch timing (acceptance delay, release time,
// use-key-release, the press guard after a wake-up) with the deferred-touch timer (access/access.h), whose
// callback DeliverTouch presses or releases the key under the touch through TouchKey, or posts switch 4
// while the screen is a switch. The same hit test serves the head pointer's path (access/headptr.h): the key
// under a point, the pressed look and the pointer frame.
//
//     TouchAt(x, y, 1);  ...  TouchAt(x, y, 0);   // a touch at (x, y) of the device screen
//
// TouchAt, CancelTouch and EndTouchWhoseReleaseWasLost run on the main thread; DeliverTouch runs on the timer
// thread, and the acceptance timer is started and stopped under timer_cs, so a touch is delivered at most
// once. The pointer side is called from the dwell tick on the timer thread too.
#pragma once

// A pointer event in client coordinates (device pixels).
void TouchAt(int x, int y, int bDown);
// Hit test and key delivery.
void TouchKey(int x, int y, int bDown);
// Callback of the acceptance timer.
void DeliverTouch();
// Called around modal dialogs so that no touch stays pending.
void CancelTouch();
// A press while the last touch is still down: that touch's release went to a window shown over the device
// (a PC file dialog opened by the key it entered). The touch ends here, its key released, so that the new
// press is taken as a touch of its own.
void EndTouchWhoseReleaseWasLost();
// Forgets the touch state: for a fresh start.
void ResetTouchState();

// The pointer path's view of the key area: the key under a point of the key area (y 146 and below) outside
// menus, as a touch there finds it (the keyboard screen's touch button, else the grid location; -1 none), the
// pressed look of the key under a point (bPressed 0 ends it), a key code posted with the device loop woken
// (the result of PostKey), and the pointer frame put on a key code (-1 removes it).
int KeyAreaKeyAtPoint(int x, int y);
void DrawPressLookAt(int x, int y, int bPressed);
int PostKeyAndWake(int code);
void FrameKeyInKeyArea(int key);
