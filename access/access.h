// The access-method services the touch path uses: the deferred-touch timer and the buttons of the top
// strip.
//
//     CreateDeferredTouchTimer();           // once at start-up; its callback is DeliverTouch
//     (access/touch.h) int key = GetTopStripKeyAtX(x);       // 208 Toolbox, 209/210/212 the user keys, -1
//     none
//
// Main thread, except that the timer callback runs on the timer thread.
#pragma once

// The acceptance timer of the touch screen (-1 before CreateDeferredTouchTimer).
extern int touch_timer;
// While set, head-pointer input is ignored (the DISABLE-HEADPTR box is up).
extern int hp_input_ignored;

// Creates the zero-period timer whose callback delivers a deferred touch; a second call keeps the timer.
void CreateDeferredTouchTimer();

// The key code of the top-strip button under x: 95..189 -> 208 (Toolbox), 190..284 -> 209 (User Key 1),
// 285..644 -> 210 (User Key 2), 645..799 -> 212 (User Key 3); -1 elsewhere or while head-pointer input is
// ignored.
int GetTopStripKeyAtX(int x);
