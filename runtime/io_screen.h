// The screen side of the device I/O layer: the "ERROR!" panel of assertion reports, the pressed-key
// animation, the redraw of the status area, and turning a screen point into a key of the grid.
//
//     KeyHit hit;
//     if (KeyAtPoint(x, y, &hit) >= 0) DrawKey3D(0, &hit);   // the touched key is shown pressed
//     ...
//     DrawKey3D(1, nullptr);                                  // and released
//
// The animation steps run on the timer thread (one timer unit after the request); everything else runs on
// the main thread.
#pragma once

#include "platform/gdi.h"

// A key under a point: the top-left corner of its cell in screen pixels, the layout (a status.Locations
// value, 10 for the button table), the location (row << 4 | column, or a button index; -1 none), and
// whether it is shown pressed.
struct KeyHit {
    int x;
    int y;
    int iLayout;
    int iKey;
    int bPressed;
};

// The grid location under (x, y) in the current layout, and its cell in *out (when given); -1 outside the
// key area. Points off the screen are reported.
int KeyAtPoint(int x, int y, KeyHit* out);
// Whether (x, y) lies on the message window, the text area a pointer selects as key 127.
bool bIsOnTextArea(int x, int y);
// The layout of the key area: outside icon-sequence mode the keys are the current page's; while a grid pick
// holds the key area, the pick's.
int KeyAreaLayout();

// A key of the grid picked by the user (the next key to define, the corners of a scene on the page shown for
// them, the icon a dependent icon depends on ...). For as long as the scope lives the key area holds the grid
// of that layout, whatever the interface mode. A pick made from inside a running menu also takes the key area
// from the menu: in_menu is cleared, so touches, the pointer and the switches give grid keys rather than menu
// items, and key_select_mode lets every key through, as the menu did. All of it is put back at the end.
class CGridPickScope {
public:
    explicit CGridPickScope(int layout);
    ~CGridPickScope();
    CGridPickScope(const CGridPickScope&) = delete;
    CGridPickScope& operator=(const CGridPickScope&) = delete;

    // The pick was made from inside a menu (which covers the grid until it is drawn again).
    bool bFromMenu() const { return m_in_menu != 0; }

private:
    int m_in_menu;
    int m_key_select_mode;
    int m_layout;
};

// Grows by one each time a grid pick starts or ends: whoever follows the key area (the scan engine) compares
// it with the value it last saw to learn that the key area changed hands.
int GridPickChanges();

// The QWERTY keyboard key under (x, y): the first entry of the current QWERTY key table whose 70 x 62 cell
// holds the point; *out = {left, top, 10, index}. -1 when none.
int FindTouchTarget(int x, int y, KeyHit* out);
// The last location of the largest key grid (9 rows of 12).
constexpr int LAST_KEY_LOCATION = 107;
// Presses and releases the key at a grid location (in a device menu: the menu item there) ahead of the
// waiting input, as if it were touched. 0 while the QWERTY keyboard is shown; the key, or -1 when no key is
// there (a location outside 0..LAST_KEY_LOCATION or off the current grid is refused without a report).
int InjectKeyAtLocation(int location);

// iAction 0 shows the key of pkey3d pressed (releasing the key shown before); 1 releases it.
void DrawKey3D(int iAction, KeyHit* pkey3d);
// Stops the animation; 1 when it was running.
int StopKeyAnimation();
// Stops the animation and puts the pressed key's face back.
void StopPressedKey();
// Pumps messages until the animation step has run.
void WaitKeyAnimationDone(int bStopScan);

// The status lamps at x 769..784: lamp 1 (y 78..83) the shift state, blinking while the one-shot shift is
// pending, green with caps lock; lamp 2 (y 93..98) green while CTRL is pending.
void DrawIndicatorLamps();
// Lamp 3 (y 108..113): grey while the output link is off, red while the Bluetooth output has no ready
// device, green otherwise.
void DrawLinkLamp();
// The speech indicator (y 124..129): green while speech is on, grey while it is off.
void DrawSpeechIndicator();
// The colours of a lit lamp and of the link lamp's missing device.
constexpr plat::COLORREF LAMP_GREEN = 0x33FF00;
constexpr plat::COLORREF LAMP_RED = 0xFF3300;

// Redraws the status area: the status panel, the volume bars and the level scale (unless a device menu is up
// or the prediction bar covers them), then the lamps and the speech indicator.
void RedrawDeviceScreen();
// The same drawing under a device menu too: for a menu's own screen that covered the whole screen.
void DrawStatusArea();

// The device's error panel: a red box with the report over the screen until F1 (continue), F2 (reporting off,
// continue), F3 (orderly shutdown without saving); F7 hides and shows it. The screen under it comes back.
void ShowDeviceErrorPanel(const char* expr, const char* file, const char* lineText);
