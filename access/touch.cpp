// The touch screen, and the window side of the pointer path.
#include "access/touch.h"

#include "access/access.h"
#include "access/headptr.h"
#include "access/keyfilter.h"
#include "access/scan.h"
#include "base/Settings.h"
#include "base/io.h"
#include "base/timers.h"
#include "runtime/globals.h"
#include "runtime/io_screen.h"
#include "runtime/keyqueue.h"
#include "screen/Editor.h"
#include "screen/display.h"
#include "screen/keygrid.h"
#include "screen/menu.h"
#include "screen/page.h"
#include "vocab/iconpred.h"
#include "vocab/wp_displ.h"

namespace {

constexpr int PRESS_GUARD_UNITS = 75;

// The touch state. last_* is the latest pointer event; recorded_down the state the timing last acted on.
int last_x = 0;
int last_y = 0;
int last_down = 0;
int recorded_down = 0;
int touch_down = 0;
int touch_key = -1;
int guard_timer = -1;
// The menu pointer hook that was installed when the current touch began. Only a touch that began under the
// hook reaches it: the release of the touch that opened a screen with a hook is no touch on that screen.
bool touch_begun = false;
MenuPointerHook hook_at_touch_begin = nullptr;

// True while the press guard after a wake-up holds touches back.
bool bTouchGuarded(int power_downs_before) {
    if (power_downs_before > 0) {
        if (AllocTimerOnce(&guard_timer) >= 0) StartTimer(guard_timer, PRESS_GUARD_UNITS);
        return true;
    }
    if (guard_timer < 0) return false;
    if (!bTimerExpired(guard_timer) && GetTimerCount(guard_timer) > 0) return true;
    FreeTimer(&guard_timer);
    return false;
}

// A menu button placed by pixels above the key area (as the key chooser's Cancel); -1 none.
int MenuButtonAboveKeyArea(int x, int y, KeyHit* hit) {
    const int item = HitTestMenuItem(x, y, hit);
    return item == NO_MENU_ITEM ? -1 : item;
}

// While a text prompt is up its entry line is the text area: a touch there speaks what was entered (the
// pronunciation prompt asks for it).
bool bIsOnPromptEntry(int x, int y) {
    if (!crntedit || crntedit->iType() != EDITOR_TEXT_ENTRY || !crntedit->bIsVisible()) return false;
    int offset = 0;
    return crntedit->HitTestPointer(x, y, &offset) != CEditor::EPointer::NONE;
}

// The key under a point, in the hit-test order of the device; -1 none. *hit gets the cell the pressed look
// is drawn on (inside a device menu the key is an item index, so its cell comes from the menu). A point of a
// touch that began before the menu's pointer hook was installed goes neither to the hook nor to the items.
int HitTest(int x, int y, KeyHit* hit, bool bTouchBegunUnderHook = true) {
    int key = -1;
    *hit = KeyHit{0, 0, 0, -1, 0};
    if (y < KEY_AREA_TOP_PX && head_pointer_active) {
        key = GetTopStripKeyAtX(x);
    } else if (y < KEY_AREA_TOP_PX) {
        key = HitTestPredictionBar(x, y);
        if (key < 0) key = status_keys.HitTest(x, y, hit);
        if (key < 0 && in_menu) key = MenuButtonAboveKeyArea(x, y, hit);
        // While a key is being picked the message window stands for the text area (cancel, or the end of
        // a loop of picks).
        if (key < 0 && key_select_mode && !in_menu && bIsOnTextArea(x, y)) key = SPEAK_DISPLAY_KEY;
        if (key < 0 && !in_menu && bIsOnPromptEntry(x, y)) key = SPEAK_DISPLAY_KEY;
    } else if (in_menu && menu_pointer_hook && (!bTouchBegunUnderHook || menu_pointer_hook(x, y))) {
        key = -1;
    } else if (in_menu) {
        const int item = HitTestMenuItem(x, y, hit);
        key = item == NO_MENU_ITEM ? -1 : item;
    } else {
        key = KeyAreaKeyAtPoint(x, y);
    }
    if (hit->iKey != key) *hit = KeyHit{0, 0, 0, key, 0};
    return key;
}

void TouchKeyOnRelease(int key, KeyHit hit, int bDown) {
    if (bDown) {
        if (key >= 0 && key < 112 && status.SelTech == 0 && GetKeyScanMark(key) == 0) key = -1;
        if (key == touch_key) return;
        if (key < 0) {
            DrawKey3D(1, nullptr);
        } else {
            DrawKey3D(0, &hit);
        }
        touch_key = key;
        return;
    }
    if (touch_key < 0) return;
    DrawKey3D(1, nullptr);
    StopScanning();
    PostKeyIfSelectable(touch_key);
    PostKeyIfSelectable(touch_key | KEY_RELEASE);
    ResetDirectedScan();
    touch_key = -1;
}

void TouchKeyOnPress(int key, KeyHit hit, int bDown) {
    if (bDown) {
        if (touch_down) return;
        touch_down = 1;
        if (key < 0) return;
        DrawKey3D(0, &hit);
        StopScanning();
        PostKeyIfSelectable(key);
        if (in_menu) ResetDirectedScan();
        touch_key = key;
        return;
    }
    touch_down = 0;
    if (touch_key < 0) return;
    DrawKey3D(1, nullptr);
    PostKeyIfSelectable(touch_key | KEY_RELEASE);
    touch_key = -1;
}

}  // namespace

int KeyAreaKeyAtPoint(int x, int y) {
    return qwerty_shown ? FindTouchTarget(x, y, nullptr) : KeyAtPoint(x, y, nullptr);
}

void DrawPressLookAt(int x, int y, int bPressed) {
    if (!bPressed) {
        DrawKey3D(1, nullptr);
        return;
    }
    // The buttons of the top strip have no key cell to show pressed.
    if (y < KEY_AREA_TOP_PX) return;
    KeyHit hit;
    if (HitTest(x, y, &hit) >= 0) DrawKey3D(0, &hit);
}

int PostKeyAndWake(int code) {
    const int queued = PostKeyIfSelectable(code);
    key_event.Set();
    return queued;
}

// The pointer frame on the key under the pointer (menu items, prediction choices and user keys included).
void FrameKeyInKeyArea(int key) {
    FramePointedKey(key, KeyAreaLayout());
}

void EndTouchWhoseReleaseWasLost() {
    plat::CScopedLock lock(timer_cs);
    if (status.UseKeyRelease || status.ScreenAsSwitch || !recorded_down) return;
    if (touch_timer >= 0 && GetTimerCount(touch_timer) > 0) StopTimer(touch_timer);
    recorded_down = 0;
    last_down = 0;
    touch_begun = false;
    if (touch_down) TouchKeyOnPress(-1, KeyHit{}, 0);
}

void TouchAt(int x, int y, int bDown) {
    {
        // The touch timer's callback reads them on the timer thread.
        plat::CScopedLock lock(timer_cs);
        last_x = x;
        last_y = y;
        last_down = bDown;
    }
    if (starting_up) return;
    const int power_downs_before = power_down_count;
    RestartInactivityTimer();
    if (bTouchGuarded(power_downs_before)) return;
    plat::CScopedLock lock(timer_cs);
    if (touch_timer < 0) return;
    if (!status.UseKeyRelease || status.ScreenAsSwitch) {
        if (bDown == recorded_down) return;
        recorded_down = bDown;
        if (GetTimerCount(touch_timer) > 0) {
            StopTimer(touch_timer);
        } else {
            StartTimer(touch_timer, bDown ? status.AccTime : status.ReleaseTime);
        }
        return;
    }
    if (GetTimerCount(touch_timer) > 0) StopTimer(touch_timer);
    if (bDown) {
        TouchKey(x, y, 1);
    } else {
        StartTimer(touch_timer, status.ReleaseTime);
    }
}

void TouchKey(int x, int y, int bDown) {
    if (bDown && !touch_begun) {
        touch_begun = true;
        hook_at_touch_begin = menu_pointer_hook;
    }
    const bool begun_under_hook = menu_pointer_hook == hook_at_touch_begin;
    if (!bDown) touch_begun = false;
    KeyHit hit{};
    const int key = HitTest(x, y, &hit, begun_under_hook);
    if (status.UseKeyRelease) {
        TouchKeyOnRelease(key, hit, bDown);
    } else {
        TouchKeyOnPress(key, hit, bDown);
    }
}

void DeliverTouch() {
    if (status.ScreenAsSwitch) {
        PostSwitchEvent(4, last_down);
    } else {
        TouchKey(last_x, last_y, last_down);
    }
}

void CancelTouch() {
    if (!status.UseKeyRelease) TouchAt(0, 0, 0);
}

void ResetTouchState() {
    last_x = last_y = last_down = recorded_down = touch_down = 0;
    touch_key = -1;
    touch_begun = false;
    hook_at_touch_begin = nullptr;
    guard_timer = -1;
}
