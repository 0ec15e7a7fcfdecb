// The error panel, the pressed-key animation, the status-area redraw and the key hit test.
#include "runtime/io_screen.h"

#include <cstring>
#include <string>

#include "base/Settings.h"
#include "base/io.h"
#include "base/timers.h"
#include "base/upcalls.h"
#include "runtime/globals.h"
#include "runtime/keyqueue.h"
#include "runtime/typedchar.h"
#include "screen/display.h"
#include "screen/fonts.h"
#include "screen/keygrid.h"
#include "screen/menu.h"
#include "screen/page.h"
#include "vocab/wp_displ.h"

namespace {

// The text area as the pointers select it.
constexpr int TEXT_AREA_TOP_PX = 5;
constexpr int TEXT_AREA_BOTTOM_PX = 60;
constexpr int TEXT_AREA_RIGHT_PX = 788;
constexpr int ANIMATION_PRESS = 0;
constexpr int ANIMATION_RELEASE = 1;
constexpr int FIRST_RESERVED_KEY = 224;  // keys 224..245 have no image to press
constexpr int LAST_RESERVED_KEY = 245;

constexpr int PANEL_X = 230;
constexpr int PANEL_Y = 200;
constexpr int PANEL_WIDTH = 340;
constexpr int PANEL_HEIGHT = 150;
constexpr plat::COLORREF PANEL_RED = 0x0033FF;
constexpr int PANEL_TEXT_X = 250;
constexpr int EXPR_CHARS_SHOWN = 32;
constexpr int KEY_F1 = 208;
constexpr int KEY_F2 = 209;
constexpr int KEY_F7 = 210;
constexpr int KEY_F3 = 211;

constexpr int QWERTY_KEY_WIDTH = 70;
constexpr int QWERTY_KEY_HEIGHT = 62;
constexpr int BUTTON_TABLE_LAYOUT = 10;

constexpr int LAMP_LEFT = 769;
constexpr int LAMP_RIGHT = 784;
constexpr int LAMP_1_TOP = 78;
constexpr int LAMP_2_TOP = 93;
constexpr int LAMP_3_TOP = 108;
constexpr int SPEECH_INDICATOR_TOP = 124;
// The blink timer flips the lamp once per period, so a full on and off cycle takes two: 100 units
// normally, 50 with caps lock.
constexpr int BLINK_PERIOD_UNITS = 50;
constexpr int CAPS_BLINK_PERIOD_UNITS = 25;

// Stays -1 until DrawIndicatorLamps first allocates the timer, which is then kept for all later
// blinking.
int lamp_timer = -1;
int lamp_1_lit = 0;

void DrawLamp(int top, plat::COLORREF colour) {
    FillScreenRect(LAMP_LEFT, top, LAMP_RIGHT, top + 5, colour);
}

// Each run restarts its own timer, so the lamp goes on blinking until DrawIndicatorLamps stops it.
void BlinkShiftLamp() {
    lamp_1_lit = !lamp_1_lit;
    DrawLamp(LAMP_1_TOP, lamp_1_lit ? LAMP_GREEN : KEY_AREA_GREY);
    RestartTimer(lamp_timer);
}

// The layout of the grid a pick shows in the key area (-1: no pick runs).
int grid_pick_layout = -1;
// Counts the starts and ends of grid picks.
int grid_pick_changes = 0;

// DrawKey3D fills this under timer_cs before it requests a step; the step reads it later on the
// timer thread.
KeyHit current_hit{0, 0, 1, NO_KEY_LOCATION, 0};
int key_anim_state = 0;  // 1 while an animation step waits for its timer
int animation_action = ANIMATION_PRESS;

// One press or release step, run by the timer. It stops its timer first, so a request draws
// exactly once.
void RunAnimationStep() {
    StopTimer(key_animation_timer);
    if (animation_action == ANIMATION_PRESS) {
        // The key shown before is put back while the pressed_key values still describe it; only
        // then do they take the new key.
        ReleaseKeyImage();
        pressed_key_x = current_hit.x;
        pressed_key_y = current_hit.y;
        pressed_key_type = current_hit.iLayout;
        pressed_key_location = current_hit.iKey;
        PressKeyImage();
        current_hit.bPressed = 1;
    } else {
        ReleaseKeyImage();
        current_hit.bPressed = 0;
    }
    // Cleared last, because WaitKeyAnimationDone takes 0 to mean that the picture is finished.
    key_anim_state = 0;
}

// The action and the state are set before the timer starts, since the step may run on the other
// thread soon after. Without a timer the state stays 0, so nobody waits for a step that cannot
// come.
void StartAnimationStep(int action) {
    if (key_animation_timer < 0) return;
    animation_action = action;
    key_anim_state = 1;
    InitTimer(key_animation_timer, 1, RunAnimationStep);
    RestartTimer(key_animation_timer);
}

// A key cell that the page's visual scene holds: its picture stands there, not a key that could move.
bool bSceneHoldsKey(const KeyHit& hit) {
    // Scene cells belong to a page's grid, so a menu, the QWERTY keyboard and icon-sequence mode
    // rule them out before the location is looked up.
    if (in_menu || qwerty_shown || bIsCommMode() || hit.iKey < 0 || hit.iKey > LAST_KEY_LOCATION)
        return false;
    return bIsSceneKey(hit.iKey);
}

// Keeps what follows the last slash of either kind: "runtime\io.cpp" gives "io.cpp". Null gives an
// empty string, and the result points into the caller's text.
const char* GetBaseName(const char* file) {
    const char* base = file ? file : "";
    for (const char* p = base; *p; ++p)
        if (*p == '\\' || *p == '/') base = p + 1;
    return base;
}

void DrawErrorPanel(const char* expr, const char* file, const char* lineText) {
    FillScreenRect(PANEL_X, PANEL_Y, PANEL_X + PANEL_WIDTH - 1, PANEL_Y + PANEL_HEIGHT - 1, PANEL_RED);
    const std::string title = "ERROR!";
    // Centred on x 400, the middle of the panel, at 8 pixels a character: the 6 letters take 48
    // pixels, so the title starts at 376.
    DrawDeviceText(400 - static_cast<int>(title.size()) * 8 / 2, 220, 0xFFFFFF, PANEL_RED, 0, title.c_str());
    const std::string file_line = std::string("File: ") + GetBaseName(file);
    const std::string line_line = std::string("Line: ") + (lineText ? lineText : "");
    // At 8 pixels a character, 32 characters and the 6 of the label end at x 554, inside the
    // panel's right edge at 569.
    const std::string expr_line = "Expr: " + std::string(expr ? expr : "").substr(0, EXPR_CHARS_SHOWN);
    DrawDeviceText(PANEL_TEXT_X, 250, 0xFFFFFF, PANEL_RED, 0, file_line.c_str());
    DrawDeviceText(PANEL_TEXT_X, 270, 0xFFFFFF, PANEL_RED, 0, line_line.c_str());
    DrawDeviceText(PANEL_TEXT_X, 290, 0xFFFFFF, PANEL_RED, 0, expr_line.c_str());
    DrawDeviceText(PANEL_TEXT_X, 320, 0xFFFFFF, PANEL_RED, 0, "F1-Continue; F3-Reset; F7-Hide Message");
}

}  // namespace

// A running pick comes before everything else. A page that gives no layout of its own
// (page_locations 0) falls back to the device's setting.
int KeyAreaLayout() {
    if (grid_pick_layout >= 0) return grid_pick_layout;
    return bIsCommMode() || page_locations == 0 ? int(status.Locations) : page_locations;
}

int GridPickChanges() {
    return grid_pick_changes;
}

// The old values are saved before anything changes, so scopes can nest: an inner pick hands the
// key area back to the outer one. They must end in reverse order, as local objects do.
CGridPickScope::CGridPickScope(int layout)
    : m_in_menu(in_menu), m_key_select_mode(key_select_mode), m_layout(grid_pick_layout) {
    grid_pick_layout = layout;
    ++grid_pick_changes;
    // Outside a menu the two mode variables are left alone, here and in the destructor.
    if (!bFromMenu()) return;
    in_menu = 0;
    key_select_mode = 1;
}

CGridPickScope::~CGridPickScope() {
    grid_pick_layout = m_layout;
    ++grid_pick_changes;
    if (!bFromMenu()) return;
    in_menu = m_in_menu;
    key_select_mode = m_key_select_mode;
}

int KeyAtPoint(int x, int y, KeyHit* out) {
    if (!ZEPH_ASSERT(y >= 0 && y < SCREEN_HEIGHT) || !ZEPH_ASSERT(x >= 0 && x < SCREEN_WIDTH)) return -1;
    if (x < KEY_AREA_LEFT_PX || x > 797 || y < KEY_AREA_TOP_PX || y > 601) return -1;
    const int layout = KeyAreaLayout();
    const SKeyGeometry& geometry = screen_layout[layout];
    // A layout without cell sizes has no keys, and the divisions below would divide by zero.
    if (geometry.key_width <= 0 || geometry.key_height <= 0) return -1;
    int rows = 0, columns = 0;
    GetKeyGrid(layout, &rows, &columns);
    int column = (x - KEY_AREA_LEFT_PX) / geometry.key_width;
    int row = (y - KEY_AREA_TOP_PX) / geometry.key_height;
    // Cells rarely fill the area exactly; the pixels left over at the right and bottom edges count
    // as the last column and row.
    if (column >= columns) column = columns - 1;
    if (row >= rows) row = rows - 1;
    // Row 2, column 5 gives 2 * 16 + 5 = 37. InjectKeyAtLocation takes locations apart the same
    // way.
    const int location = row << 4 | column;
    if (out)
        *out = KeyHit{column * geometry.key_width + KEY_AREA_LEFT_PX,
                      row * geometry.key_height + KEY_AREA_TOP_PX, layout, location, 0};
    return location;
}

bool bIsOnTextArea(int x, int y) {
    return y >= TEXT_AREA_TOP_PX && y <= TEXT_AREA_BOTTOM_PX && x >= KEY_AREA_LEFT_PX &&
           x <= TEXT_AREA_RIGHT_PX;
}

int InjectKeyAtLocation(int location) {
    if (qwerty_shown) return 0;
    const int layout = in_menu ? SM_MENU_KEY : KeyAreaLayout();
    // A location from another vocabulary's grid (or none) presses nothing.
    if (location < 0 || location > LAST_KEY_LOCATION) return -1;
    if (!in_menu) {
        int rows = 0, columns = 0;
        GetKeyGrid(layout, &rows, &columns);
        // KeyAtPoint would pull a cell outside the grid back to the last column or row and so
        // press another key. In a grid of 4 rows and 8 columns, location 44 (row 2, column 12) is
        // refused here.
        if ((location >> 4) >= rows || (location & 15) >= columns) return -1;
    }
    int x = 0, y = 0;
    // The location is turned into a screen point and goes through the same hit test as a touch.
    GetCellPosition(location, layout, &x, &y);
    int key = -1;
    if (in_menu) {
        // Menu keys have their face inset in the cell: the middle of the cell is on the face.
        const SKeyGeometry& geometry = screen_layout[SM_MENU_KEY];
        const int item = HitTestMenuItem(x + geometry.key_width / 2, y + geometry.key_height / 2);
        key = item == NO_MENU_ITEM ? -1 : item;
    } else {
        // One pixel in from the corner is enough, as grid cells have no inset.
        key = KeyAtPoint(x + 1, y + 1, nullptr);
    }
    if (key < 0) return key;
    // Pressed and released, read before anything already waiting.
    const unsigned short codes[2] = {static_cast<unsigned short>(key),
                                     static_cast<unsigned short>(key | KEY_RELEASE)};
    PushBackKeys(codes, 2);
    return key;
}

// Walks the table in order, so where cells meet or overlap the earlier entry wins.
int FindTouchTarget(int x, int y, KeyHit* out) {
    for (int index = 0; index < N_QWRTY_KEYS; ++index) {
        const uint8_t* entry = qwerty_table[index];
        // Positions are stored low byte first: the bytes 44 and 1 make 44 + 256 = 300.
        const int left = entry[0] | entry[1] << 8;
        const int top = entry[2] | entry[3] << 8;
        // Without this test a zero entry would claim the 70 x 62 pixels at the top left corner of
        // the screen.
        if (left == 0 && top == 0 && entry[4] == 0) continue;  // an unused entry
        if (x < left || x > left + QWERTY_KEY_WIDTH || y < top || y > top + QWERTY_KEY_HEIGHT) continue;
        if (out) *out = KeyHit{left, top, BUTTON_TABLE_LAYOUT, index, 0};
        return index;
    }
    return -1;
}

// Only requests the change; RunAnimationStep draws it. A press needs pkey3d, while a release
// ignores it and may pass null.
void DrawKey3D(int iAction, KeyHit* pkey3d) {
    if (iAction == ANIMATION_PRESS) {
        if (!ZEPH_ASSERT(pkey3d)) return;
        if (pkey3d->iKey >= FIRST_RESERVED_KEY && pkey3d->iKey <= LAST_RESERVED_KEY) return;
        if (bSceneHoldsKey(*pkey3d)) return;
        plat::CScopedLock lock(timer_cs);
        // Copied, because the step runs after this call has returned and the caller's KeyHit may
        // be gone.
        current_hit = *pkey3d;
        // A hit without a cell position takes the cell of its location in the layout of the key area.
        if (current_hit.x == 0 && current_hit.y == 0 && current_hit.iKey >= 0 && current_hit.iKey < 0x70) {
            current_hit.iLayout = KeyAreaLayout();
            GetCellPosition(current_hit.iKey, current_hit.iLayout, &current_hit.x, &current_hit.y);
        }
        StartAnimationStep(ANIMATION_PRESS);
        return;
    }
    plat::CScopedLock lock(timer_cs);
    // With no key image down there is nothing to release, but a press may still be waiting for its
    // timer. It is cancelled, or the key would go down after its release and stay there.
    // StopKeyAnimation takes timer_cs again, so the lock must let its own thread re-enter.
    if (!key_image_pressed) {
        StopKeyAnimation();
        return;
    }
    StartAnimationStep(ANIMATION_RELEASE);
}

// Cancels a waiting step but leaves a key that is already drawn pressed as it is; StopPressedKey
// also puts that back.
int StopKeyAnimation() {
    plat::CScopedLock lock(timer_cs);
    const int was_running = key_anim_state;
    if (key_animation_timer >= 0) StopTimer(key_animation_timer);
    key_anim_state = 0;
    return was_running;
}

void StopPressedKey() {
    // Stopped first, so that a waiting press step cannot draw the key down again after the
    // release.
    StopKeyAnimation();
    ReleaseKeyImage();
}

void WaitKeyAnimationDone(int) {
    // The shutdown test ends the wait even if the step never runs.
    while (key_anim_state && !bIsDeviceQuitting())
        PumpMessage(0, 1);
}

void DrawIndicatorLamps() {
    DrawLamp(LAMP_2_TOP, opt_pending ? LAMP_GREEN : KEY_AREA_GREY);
    // The blink step changes lamp_1_lit and restarts the same timer on the timer thread, so lamp 1
    // is handled under the lock.
    plat::CScopedLock lock(timer_cs);
    if (AllocTimerOnce(&lamp_timer) < 0) return;
    if (shift_pending) {
        // The lamp keeps its present look until the first period has passed.
        InitTimer(lamp_timer, status.CapsLock ? CAPS_BLINK_PERIOD_UNITS : BLINK_PERIOD_UNITS, BlinkShiftLamp);
        RestartTimer(lamp_timer);
        return;
    }
    // Stopped before the steady state is drawn, or a late blink would flip it.
    StopTimer(lamp_timer);
    lamp_1_lit = status.CapsLock ? 1 : 0;
    DrawLamp(LAMP_1_TOP, lamp_1_lit ? LAMP_GREEN : KEY_AREA_GREY);
}

// Output being off decides first. Red is possible only with the Bluetooth method; other methods
// show green whenever output is on.
void DrawLinkLamp() {
    plat::COLORREF colour = LAMP_GREEN;
    if (!status.Output)
        colour = KEY_AREA_GREY;
    else if (status.OutMethod == OUT_METHOD_BLUETOOTH && !BluetoothOutputReady())
        colour = LAMP_RED;
    DrawLamp(LAMP_3_TOP, colour);
}

void DrawSpeechIndicator() {
    DrawLamp(SPEECH_INDICATOR_TOP, status.SpeechOn ? LAMP_GREEN : KEY_AREA_GREY);
}

void RedrawDeviceScreen() {
    if (in_menu) return;
    DrawStatusArea();
}

void DrawStatusArea() {
    if (bStatusBarHasItems()) {
        // A modal screen's status keys stand where the panel would: they are what acts there.
        status_keys.DrawKeys();
        return;
    }
    if (!wp_visible) {
        // The panel's picture goes first, because it covers the whole area that the following
        // calls draw on.
        DrawResourceBitmap(420, 72, 380, 66, 161, 0, 0);
        ForgetShownClock();
        DrawVolumeBar();
        DrawEarVolumeBar();
        device_screen_drawn = 1;
        DrawLevelScale();
        DrawStatusPanelMark();
    }
    DrawIndicatorLamps();
    DrawSpeechIndicator();
    DrawLinkLamp();
}

void ShowDeviceErrorPanel(const char* expr, const char* file, const char* lineText) {
    // No report while the panel is being drawn: a fault in the drawing would only report itself again.
    const int was_reporting = reporting_on.exchange(0);
    CSavedBitmap under_panel;
    under_panel.Capture(PANEL_X, PANEL_Y, PANEL_WIDTH, PANEL_HEIGHT);
    DrawErrorPanel(expr, file, lineText);
    // Put back before the wait, so faults in whatever the message pump runs are reported again.
    reporting_on = was_reporting;
    bool shown = true;
    while (!bIsDeviceQuitting()) {
        PumpMessage(100, 1);
        const int key = PopKeyRaw();
        // A scripted run has nobody to press F1, so the end of its input counts as F1.
        if (key == KEY_F1 || (key < 0 && bScriptInputUsedUp())) break;
        if (key == KEY_F3) {
            RequestShutDown(0, 1);
            break;
        }
        if (key == KEY_F2) {
            ToggleReporting();
            break;
        }
        if (key == KEY_F7) {
            shown = !shown;
            if (shown) {
                // Captured anew, because the pumped messages may have changed the screen while the
                // panel was hidden.
                under_panel.Capture(PANEL_X, PANEL_Y, PANEL_WIDTH, PANEL_HEIGHT);
                DrawErrorPanel(expr, file, lineText);
            } else {
                under_panel.Restore(PANEL_X, PANEL_Y);
            }
        }
    }
    // A hidden panel was already taken off the screen; restoring again would put an old picture
    // over newer drawing.
    if (shown) under_panel.Restore(PANEL_X, PANEL_Y);
}
