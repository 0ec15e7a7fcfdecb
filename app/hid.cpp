// The main window procedure, the PC keyboard and menu-bar translation, and the touch screen.
#include "app/hid.h"

#include "access/access.h"
#include "access/headptr.h"
#include "access/mouse.h"
#include "access/scan.h"
#include "access/switches.h"
#include "app/apptools.h"
#include "app/main.h"
#include "base/Settings.h"
#include "base/io.h"
#include "base/timers.h"
#include "links/mti_stream.h"
#include "menus/diagnostics.h"
#include "menus/menu.h"
#include "pctools/ATtools.h"
#include "pctools/menucmds.h"
#include "platform/cursor.h"
#include "platform/window.h"
#include "platform/window_msg.h"
#include "runtime/io_screen.h"
#include "runtime/keypopup.h"
#include "runtime/keyqueue.h"
#include "screen/display.h"
#include "screen/iconchooser.h"
#include "screen/page.h"
#include "speech/speech.h"
#include "vocab/wp_displ.h"

int mouse_mods = 0;
int kbd_layout = 0;

namespace {

constexpr int TOP_STRIP_HEIGHT_PX = 146;
constexpr int PRESS_GUARD_UNITS = 75;
constexpr unsigned LEFT_SHIFT_SCAN_CODE = 0x2A;

// The touch state. last_* is the latest pointer event; recorded_down the state the timing last acted on.
int last_x = 0;
int last_y = 0;
int last_down = 0;
int recorded_down = 0;
int touch_down = 0;
int touch_key = -1;
int guard_timer = -1;

bool bPointerModsTracked() {
    return mouse_emulation_active && !head_pointer_active;
}

// While a scan technique or the switch test runs, PC keys stand for the switch lines: '1' and left Ctrl line
// 0 (0x10), '2' and right Ctrl line 1 (0x08), left Shift line 3 (0x02), right Shift line 2 (0x04).
bool bPcKeysAreSwitches() {
    return (bScanInputActive() || bSwitchTestRunning()) && !bWwIShown();
}

uint32_t SwitchLineOfKey(unsigned vk, intptr_t lParam) {
    switch (vk) {
        case '1':
            return 0x10;
        case '2':
            return 0x08;
        case plat::VK_CONTROL:
            return (lParam & plat::KF_EXTENDED) ? 0x08 : 0x10;
        case plat::VK_SHIFT:
            return plat::GetKeyScanCode(lParam) == LEFT_SHIFT_SCAN_CODE ? 0x02 : 0x04;
        default:
            return 0;
    }
}

void PostKeyPress(int key) {
    PostKey(key);
    PostKey(key | KEY_RELEASE);
    key_event.Set();
}

void PressToolboxKey() {
    if (bWwIShown()) ToggleWwIWindow(0);
    PostKeyPress(TOOLBOX_KEY);
}

bool bIsOnMenuCommand(int id) {
    return (id >= 32700 && id <= 32717) || (id >= 32720 && id <= 32723) || id == 32726 ||
           (id >= 32728 && id <= 32764 && id != IDM_HELP) || id == 32769 || (id >= 32775 && id <= 32787) ||
           id == 32792 || id == 32797;
}

// Key-down of a PC key; true when the key was taken (result 1 without the default handling).
bool OnKeyDown(unsigned vk, intptr_t lParam) {
    const bool wwi = bWwIShown();
    if (const uint32_t line = SwitchLineOfKey(vk, lParam); line && bPcKeysAreSwitches()) {
        SetLineRequest(line, true);
        if (vk == '1' || vk == '2') return true;
    }
    switch (vk) {
        case plat::VK_BACK:
            PostPcChar(8);
            break;
        case plat::VK_RETURN:
            PostPcChar(13);
            break;
        case plat::VK_ESCAPE:
            PostPcChar(27);
            break;
        case plat::VK_SHIFT:
            if (bPointerModsTracked())
                mouse_mods |= plat::GetKeyScanCode(lParam) == LEFT_SHIFT_SCAN_CODE ? 0x04 : 0x02;
            break;
        case plat::VK_CONTROL:
            if (bPointerModsTracked()) mouse_mods |= (lParam & plat::KF_EXTENDED) ? 0x08 : 0x10;
            break;
        case plat::VK_LEFT:
            PostPcChar(PC_LEFT);
            break;
        case plat::VK_UP:
            PostPcChar(PC_UP);
            break;
        case plat::VK_RIGHT:
            PostPcChar(PC_RIGHT);
            break;
        case plat::VK_DOWN:
            PostPcChar(PC_DOWN);
            break;
        case '1':
        case '2':
            if (wwi || !bPointerModsTracked()) break;
            mouse_mods |= vk == '1' ? 0x10 : 0x08;
            return true;
        case plat::VK_F1:
            PostPcChar(PC_F1);
            break;
        case plat::VK_F2:
            if (!wwi) PostPcChar(PC_F2);
            break;
        case plat::VK_F3:
            PostPcChar(PC_F3);
            break;
        case plat::VK_F4:
            PostPcChar(PC_F4);
            ShowMenuBar();
            break;
        case plat::VK_F5:
            if (!wwi) PostPcChar(PC_F5);
            break;
        case plat::VK_F6:
            if (!wwi) PostPcChar(PC_F6);
            break;
        case plat::VK_F7:
            if (!wwi) PostKeyPress(USER_KEY2);
            break;
        case plat::VK_F8:
            PostPcChar(PC_F8);
            if (!wwi) PostKeyPress(USER_KEY1);
            break;
        case plat::VK_F9:
            PressToolboxKey();
            break;
        case plat::VK_F11:
            PostPcChar(PC_F11);
            break;
        case plat::VK_F12:
            if (!wwi && !in_menu) PostPcChar(CMD_SETUP_KEY);
            break;
        default:
            break;
    }
    key_event.Set();
    return false;
}

intptr_t OnKeyUp(unsigned vk, intptr_t lParam) {
    if (const uint32_t line = SwitchLineOfKey(vk, lParam); line && (line_request.load() & line)) {
        SetLineRequest(line, false);
        if (vk == '1' || vk == '2') return 1;
    }
    switch (vk) {
        case plat::VK_SHIFT:
            mouse_mods &= ~0x06;
            return 0;
        case plat::VK_CONTROL:
            mouse_mods &= ~0x18;
            return 0;
        case '1':
            if (!(mouse_mods & 0x10)) return 0;
            mouse_mods &= ~0x10;
            return 1;
        case '2':
            if (!(mouse_mods & 0x08)) return 0;
            mouse_mods &= ~0x08;
            return 1;
        default:
            return 0;
    }
}

intptr_t OnChar(unsigned c) {
    if (bWwIShown() || c < 32 || c > 255) return 0;
    if ((c == '1' || c == '2') && (mouse_mods & 0x18)) return 1;
    if ((c == '1' || c == '2') && bPcKeysAreSwitches()) return 1;
    PostPcChar(int(c));
    return 0;
}

void SetAppCommand(int id, int program_command) {
    if (in_menu) return;
    app_command = id;
    PostPcChar(program_command);
}

void OnCommand(int id) {
    if (id == IDM_VOCAB_MANAGEMENT || (id >= 32801 && id <= 32816)) {
        SetAppCommand(id, CMD_VOCAB_TOOL);
    } else if (id >= 32793 && id <= 32796) {
        SetAppCommand(id, CMD_KEY_POPUP);
    } else if (bIsOnMenuCommand(id)) {
        OnMenuCommand(id);
    } else if (id == IDM_COPY_ICON || id == IDM_SAVE_ICON) {
        OnIconMenuCommand(id);
    }
    switch (id) {
        case IDM_MEMORY_TRANSFER:
            PostPcChar(CMD_TRANSFER_MEMORY);
            break;
        case IDM_MEMORY_TRANSFER2:
            PostPcChar(CMD_TRANSFER_MEMORY2);
            break;
        case IDM_LOOKUP_VOCABULARY:
            PostPcChar(CMD_LOOKUP_VOCABULARY);
            break;
        case IDM_BROWSE_ICONS:
            PostPcChar(CMD_BROWSE_ICONS);
            break;
        case IDM_WWI:
            PostPcChar(PC_F11);
            break;
        case IDM_HELP:
            PostPcChar(PC_F1);
            break;
        case IDM_EXIT:
            ShutDownDevice(0, 1, 1, 0, 0);
            break;
        case IDM_TOOLBOX:
        case IDM_TOOLBOX2:
            PressToolboxKey();
            break;
        case IDM_HIDE_MENU_BAR:
            ShowMenuBar();
            break;
        case IDM_USER_KEY1:
            if (!bWwIShown()) PostKeyPress(USER_KEY1);
            break;
        case IDM_USER_KEY2:
            if (!bWwIShown()) PostKeyPress(USER_KEY2);
            break;
        case IDM_USER_KEY3:
            if (!bWwIShown()) PostKeyPress(USER_KEY3);
            break;
        case IDM_SETUP_KEY:
            if (!bWwIShown() && !in_menu) PostPcChar(CMD_SETUP_KEY);
            break;
        case IDM_ABOUT:
            ShowAboutBox();
            break;
        default:
            break;
    }
}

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

// The key under a point, in the hit-test order of the device; -1 none. *hit gets the cell the pressed look
// is drawn on (inside a device menu the key is an item index, so its cell comes from the menu).
int HitTest(int x, int y, KeyHit* hit) {
    int key = -1;
    *hit = KeyHit{0, 0, 0, -1, 0};
    if (y < TOP_STRIP_HEIGHT_PX && head_pointer_active) {
        key = GetTopStripKeyAtX(x);
    } else if (y < TOP_STRIP_HEIGHT_PX) {
        key = HitTestPredictionBar(x, y);
        if (key < 0) key = status_keys.HitTest(x, y, hit);
    } else if (in_menu && menu_pointer_hook && menu_pointer_hook(x, y)) {
        key = -1;
    } else if (in_menu) {
        const int item = HitTestMenuItem(x, y, hit);
        key = item == NO_MENU_ITEM ? -1 : item;
    } else {
        key = qwerty_shown ? FindTouchTarget(x, y, nullptr) : KeyAtPoint(x, y, nullptr);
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
    PostKey(touch_key);
    PostKey(touch_key | KEY_RELEASE);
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
        PostKey(key);
        if (in_menu) ResetDirectedScan();
        touch_key = key;
        return;
    }
    touch_down = 0;
    if (touch_key < 0) return;
    DrawKey3D(1, nullptr);
    PostKey(touch_key | KEY_RELEASE);
    touch_key = -1;
}

// A press while the last touch is still down: that touch's release went to a window shown over the device
// (a PC file dialog opened by the key it entered). The touch ends here, its key released, so that this
// press is taken as a touch of its own.
void EndTouchWhoseReleaseWasLost() {
    plat::CScopedLock lock(timer_cs);
    if (status.UseKeyRelease || status.ScreenAsSwitch || !recorded_down) return;
    if (touch_timer >= 0 && GetTimerCount(touch_timer) > 0) StopTimer(touch_timer);
    recorded_down = 0;
    last_down = 0;
    if (touch_down) TouchKeyOnPress(-1, KeyHit{}, 0);
}

}  // namespace

int KeyAreaKeyAtPoint(int x, int y, int bTouchButton) {
    return bTouchButton ? FindTouchTarget(x, y, nullptr) : KeyAtPoint(x, y, nullptr);
}

void DrawPressLookAt(int x, int y, int bPressed) {
    if (!bPressed) {
        DrawKey3D(1, nullptr);
        return;
    }
    // The buttons of the top strip have no key cell to show pressed.
    if (y < TOP_STRIP_HEIGHT_PX) return;
    KeyHit hit;
    if (HitTest(x, y, &hit) >= 0) DrawKey3D(0, &hit);
}

int PostKeyAndWake(int code) {
    const int queued = PostKey(code);
    key_event.Set();
    return queued;
}

// The pointer frame on the key under the pointer (menu items, prediction choices and user keys included).
void FrameKeyInKeyArea(int key) {
    FramePointedKey(key, KeyAreaLayout());
}

intptr_t MainWndProc(unsigned message, uintptr_t wParam, intptr_t lParam) {
    if (OnFindReplaceMessage(message, wParam, lParam)) return 0;
    if (message == tts_index_message && message != tts_error_message && !speech_unavailable) {
        OnSpeechIndexMark(lParam);
    }
    const int x = plat::GetMessageX(lParam);
    const int y = plat::GetMessageY(lParam);
    switch (message) {
        case plat::WM_PAINT:
            if (!bWwIShown()) PaintScreen();
            return 0;
        case plat::WM_CLOSE:
        case plat::WM_ENDSESSION:
            ShutDownDevice(1, 0, 1, 0, 0);
            return 0;
        case plat::WM_KEYDOWN:
            return OnKeyDown(unsigned(wParam), lParam) ? 1 : 0;
        case plat::WM_KEYUP:
            return OnKeyUp(unsigned(wParam), lParam);
        case plat::WM_ERASEBKGND:
            return 1;
        case plat::WM_CHAR:
            return OnChar(unsigned(wParam));
        case plat::WM_COMMAND:
            OnCommand(int(plat::GetLowWord(wParam)));
            return 0;
        case plat::WM_MOUSEMOVE:
            if (wParam & plat::MK_LBUTTON) {
                TouchAt(x, y, 1);
            } else if (head_pointer_active) {
                FeedPointerPosition(x, y);
            }
            return 0;
        case plat::WM_LBUTTONDOWN:
            ClearPointerSamples();
            EndTouchWhoseReleaseWasLost();
            TouchAt(x, y, 1);
            return 0;
        case plat::WM_LBUTTONUP:
            TouchAt(x, y, 0);
            return 0;
        case plat::WM_RBUTTONUP:
            ShowKeyPopupMenu(x, y);
            ShowIconContextMenu(x, y);
            return 0;
        case WM_MOUSE_STEP:
            plat::MovePcCursorBy(int16_t(lParam & 0xFFFF), int16_t((lParam >> 16) & 0xFFFF));
            return 0;
        case WM_SHOW_CURSOR:
            plat::ShowScreenCursor(wParam != 0);
            return 0;
        default:
            return 0;
    }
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
    KeyHit hit{};
    const int key = HitTest(x, y, &hit);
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

void SelectKbdLayout(int index) {
    if (!ZEPH_ASSERT(index < NUM_KBD_LAYOUTS) || index < 0) return;
    kbd_layout = index;
}

void ResetTouchState() {
    last_x = last_y = last_down = recorded_down = touch_down = 0;
    touch_key = -1;
    guard_timer = -1;
    mouse_mods = 0;
}
