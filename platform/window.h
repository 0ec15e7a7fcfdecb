// The main window: the device's 800 x 600 screen in a desktop window, with the menu bar above it.
//
// The window shows the device's 32-bit screen surface (platform/gdi.h) and repaints only what was marked
// dirty in the screen's dirty region (platform/gdi_dirty.h, or InvalidateScreenRect here). Input on the
// screen reaches the window procedure of platform/msgpump.h as window messages (platform/window_msg.h) with
// points in device pixels; closing the window sends WM_CLOSE (the window stays open: the device decides).
// Main thread only, except InvalidateScreenRect / InvalidateScreen, which any thread may call (the repaint
// happens on the main thread).
//
//     plat::SetWindowProc(MainWndProc);
//     plat::SMainWindowSetup setup;
//     setup.title = "ZEPH";
//     setup.has_saved_position = LoadPosition(&setup.saved_x, &setup.saved_y);
//     plat::CreateMainWindow(setup);
//     plat::SetScreenSurface(&screen_surface, LockScreen, UnlockScreen);
//     ... draw, then plat::InvalidateScreenRect(x, y, w, h) ...
//     plat::GetMainWindowPosition(&x, &y); SavePosition(x, y); plat::DestroyMainWindow();
//
// The client area is always the 800 x 600 screen (times the zoom); showing or hiding the menu bar
// (platform/menubar.h) resizes the window around it. The position is the top-left corner of the client
// area including the menu bar, in desktop coordinates.
//
// Scaling: the screen is drawn at an integer zoom (1 by default; SetWindowZoom) and the desktop's own scale
// factor on top. Integer total scales copy each device pixel to a whole block of screen pixels; a
// fractional desktop scale (1.5) first enlarges by whole pixels and then scales down smoothly, which keeps
// edges crisp without uneven pixel widths. Mouse points are mapped back to device pixels by dividing by the
// zoom and rounding down, so every screen pixel of a device pixel's block reports that device pixel. With
// SMainWindowSetup::auto_zoom the zoom is chosen from the screen (ChooseAutoZoom) when the desktop does not
// scale by itself on a high-density screen.
//
// The window names itself with the desktop entry's id ("zeph", data/zeph.desktop) and carries the program's
// icon, so desktops show the installed name and icon. Destroy the window before the platform application.
#pragma once

#include <cstdint>
#include <string>

namespace plat {

class CSurface;

constexpr int SCREEN_WIDTH_PX = 800;
constexpr int SCREEN_HEIGHT_PX = 600;
constexpr int MAX_WINDOW_ZOOM = 4;

struct SMainWindowSetup {
    std::string title;  // Windows-1252
    bool has_saved_position = false;
    int saved_x = 0;  // desktop pixels, client-area top-left (see IsSavedPositionUsable)
    int saved_y = 0;
    bool auto_zoom = true;  // choose the zoom from the screen density
};

// Creates and shows the main window; false when there is no Qt application (or the window exists).
// A saved position that is not usable on any screen is ignored and the window is centred.
bool CreateMainWindow(const SMainWindowSetup& setup);
void DestroyMainWindow();
bool HasMainWindow();

void SetMainWindowTitle(const std::string& title_cp1252);
// The client-area top-left in desktop pixels; false without a window.
bool GetMainWindowPosition(int* x, int* y);
// Shows the window normally (not minimised) and brings it to the front.
void RaiseMainWindow();

// The saved-position rule: usable when, on a screen at (screen_x, screen_y) of that size, the point is
// left of its right edge, above its bottom edge, at most 800 pixels off its left edge and at least 41
// pixels below its top (so the title bar and menu above the client area are reachable).
bool IsSavedPositionUsable(int x, int y, int screen_x, int screen_y, int screen_width, int screen_height);

// The screen surface (32-bit, at least 800 x 600; other surfaces show black) and the lock that guards it
// while the window copies from it (the functions may be null). The surface must stay valid until it is
// replaced (nullptr: none) or the window is destroyed.
using ScreenLockFn = void (*)();
void SetScreenSurface(const CSurface* surface, ScreenLockFn lock, ScreenLockFn unlock);

// While dark the window shows black in place of the screen surface, which is kept as it is (the device's
// power-down), with the hint (if any) in grey in its middle; any thread.
void SetScreenDark(bool dark, const std::string& hint = "");
bool IsScreenDark();
// The hint shown while dark ("" when not dark).
std::string GetDarkScreenHint();

// The pointer a head pointer or trackball moves: an arrow with its tip at (x, y) (device pixels), `size`
// pixels tall, filled with `colour` (0x00BBGGRR) inside a black outline. The window draws it over the
// screen surface as it shows it, never into the surface, so taking it away or moving it leaves the screen
// exactly as the device drew it. Any thread; the window repaints the places it left and took.
struct SScreenPointer {
    bool shown = false;
    int x = 0;
    int y = 0;
    int size = 32;
    uint32_t colour = 0;
};
void SetScreenPointer(const SScreenPointer& pointer);
SScreenPointer GetScreenPointer();

// Marks part of the screen for repainting (device pixels; clipped); any thread.
void InvalidateScreenRect(int x, int y, int width, int height);
void InvalidateScreen();

// Whole-pixel zoom of the screen, 1..MAX_WINDOW_ZOOM (clamped); the window resizes.
void SetWindowZoom(int zoom);
int GetWindowZoom();
// The zoom for a screen of this density when the desktop scales by desktop_scale: 1 when the desktop
// already scales or the density is normal, else whole multiples of 96 dpi that fit the available size.
int ChooseAutoZoom(double dots_per_inch, double desktop_scale, int available_width, int available_height);

// The size of the primary desktop screen in desktop pixels; false without one.
bool GetPrimaryScreenSize(int* width, int* height);

// Whether VK_SHIFT, VK_CONTROL or VK_MENU (Alt) is held down now; false for other keys.
bool IsModifierKeyHeld(unsigned virtual_key);

// Shows or hides the mouse pointer over the screen.
void ShowScreenCursor(bool shown);

// The widget (a QWidget) that shows the screen, for the PC windows that lie over it as its children;
// nullptr without a main window. Only pctools/ may use it, as a QWidget.
void* GetScreenWidgetHandle();

// The device pixel under a point of the client area below the menu bar (logical pixels), for zoom.
void MapWindowPointToScreen(double window_x, double window_y, int zoom, int* device_x, int* device_y);

}  // namespace plat
