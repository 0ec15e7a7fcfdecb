// The deferred-touch timer and the top-strip buttons.
#include "access/access.h"

#include "access/touch.h"
#include "base/timers.h"

// Sets up the timer whose callback is DeliverTouch and maps an x position in the top strip to a
// key code, a mapping that hp_input_ignored switches off.
int touch_timer = -1;
int hp_input_ignored = 0;

void CreateDeferredTouchTimer() {
    if (AllocTimerOnce(&touch_timer) >= 0) InitTimer(touch_timer, 0, DeliverTouch);
}

int GetTopStripKeyAtX(int x) {
    if (hp_input_ignored) return -1;
    if (x >= 95 && x <= 189) return 208;
    if (x >= 190 && x <= 284) return 209;
    if (x >= 285 && x <= 644) return 210;
    if (x >= 645 && x <= 799) return 212;
    return -1;
}
