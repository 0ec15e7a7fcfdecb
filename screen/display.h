// The emulated screen: one 800 x 600 image that every part of the device draws into, the screen lock that
// guards it, and the drawing primitives everything else rests on (fills, inversion, moving and saving
// areas, the pressed-key effect, the level bars of the status area, the screen's bands, the bitmap slots
// made from the built-in bitmaps, masked copies).
//
// Every primitive takes an optional device context as its last argument. Without one it takes the screen
// lock itself, draws and marks the changed rectangle for repainting; with one it draws into that context
// only (callers compose into their own surfaces, or hand down the context of the lock they hold):
//
//     {
//         CScreenLock lock;                               // not re-entrant: one per drawing step
//         FillScreenRect(0, 0, 799, 139, 0xFFFFFF, lock.m_hDC);
//         lock.Invalidate(0, 0, 800, 140);
//     }
//     FillScreenRect(0, 140, 799, 599, 0xDDDDDD);        // locks and invalidates by itself
//
// Rectangles written (x1, y1)-(x2, y2) are inclusive; (x, y, width, height) ones are not. Drawing is
// clipped to the screen, so off-screen coordinates are harmless. Any thread may draw (the timer thread
// does); lock order: timer_cs before the screen lock.
#pragma once

#include <array>
#include <string>

#include "platform/gdi.h"

constexpr int SCREEN_WIDTH = 800;
constexpr int SCREEN_HEIGHT = 600;
constexpr int NUM_VM_BITMAPS = 15;
// The status strip under the message window, where system messages and the tutor's path show.
constexpr int STATUS_STRIP_LEFT = 4, STATUS_STRIP_TOP = 73, STATUS_STRIP_RIGHT = 670,
              STATUS_STRIP_BOTTOM = 142;

constexpr plat::COLORREF KEY_AREA_GREY = 0xDDDDDD;
constexpr plat::COLORREF MESSAGE_WINDOW_WHITE = 0xFFFFFF;
constexpr plat::COLORREF VOLUME_SEGMENT_COLOUR = 0x999900;
constexpr plat::COLORREF LEVEL_GREEN = 0x00BB00;
constexpr plat::COLORREF LEVEL_RED = 0x0033FF;
constexpr plat::COLORREF LEVEL_AMBER = 0x00CCFF;
constexpr plat::COLORREF MESSAGE_BOX_YELLOW = 0x00FFFF;

// The scoped screen lock. Building a second lock on a thread that holds one is reported
// ("idThread != s_idThread"); another thread waits until the lock is released.
class CScreenLock {
public:
    CScreenLock();
    ~CScreenLock();
    CScreenLock(const CScreenLock&) = delete;
    CScreenLock& operator=(const CScreenLock&) = delete;

    // Marks (x, y, x + width, y + height) of the window for repainting (right and bottom exclusive). The
    // window learns of it when the lock is released, so that its repaint never waits for this lock.
    void Invalidate(int x, int y, int width, int height);
    void InvalidateRect(const plat::RECT* rect);

    // Draws into the screen image for the lifetime of the lock.
    plat::CDeviceContext* m_hDC;

private:
    plat::CDeviceContext m_dc;
    plat::RECT m_invalid{};  // what this lock's drawing changed
};

// The screen image (created by the first lock). Tests and screen dumps read it; drawing goes through a lock.
const plat::CSurface& GetScreenSurface();
// Saves the screen image as a picture file (host path; format by extension, .bmp or .png).
bool SaveScreenDump(const std::string& host_path, std::string* error);

// Runs draw(dc) on hdc, or under a new screen lock whose changed rectangle `changed` is then invalidated.
template <class FDraw>
void DrawWithScreenDC(plat::CDeviceContext* hdc, const plat::RECT& changed, FDraw draw) {
    if (hdc) {
        draw(*hdc);
        return;
    }
    CScreenLock lock;
    draw(*lock.m_hDC);
    lock.InvalidateRect(&changed);
}

// The window's paint request: 0 before InitDisplay, else the whole screen is marked for repainting and 1.
int PaintScreen();

// Bytes of an 8-bit pixel buffer: rows x (cols rounded up to 4) + 7.
int GetBitmapBufferSize(int cols, int rows);

// The rectangle of width x height pixels at (x, y), right and bottom exclusive.
inline plat::RECT SizedRect(int x, int y, int width, int height) {
    return plat::RECT{x, y, x + width, y + height};
}

void FillScreenRect(int x1, int y1, int x2, int y2, plat::COLORREF colour,
                    plat::CDeviceContext* hdc = nullptr);
void FillScreenArea(int x1, int y1, int x2, int y2, plat::COLORREF colour,
                    plat::CDeviceContext* hdc = nullptr);
// Right and bottom exclusive.
void InvertScreenRect(int left, int top, int right, int bottom);
// Copies (x, y, width, height) to (x + dx, y + dy); overlapping areas are safe.
void MoveScreenArea(int x, int y, int width, int height, int dx, int dy);

// A copy of a screen area.
class CSavedBitmap {
public:
    void Capture(int x, int y, int width, int height, plat::CDeviceContext* hdc = nullptr);
    // Puts the copy back at (x, y); 0 when nothing is held.
    int Restore(int x, int y, plat::CDeviceContext* hdc = nullptr);
    bool IsHeld() const { return !m_bitmap.IsEmpty(); }

private:
    plat::CSurface m_bitmap;
    int m_width = 0;
    int m_height = 0;
};

// The key shown pressed: its cell, key type and location (NO_KEY_LOCATION: a fixed 784 x 56 area at the
// cell position). Set by the pointer handling before PressKeyImage.
extern int pressed_key_x;
extern int pressed_key_y;
extern int pressed_key_type;
extern int pressed_key_location;
extern int key_image_pressed;

// The pressed-key effect: the key face moves 4 pixels right and down; ReleaseKeyImage puts it back
// (nothing unless pressed).
void PressKeyImage();
void ReleaseKeyImage();
// The pressed key's face was drawn anew at its own place, under the pressed look: the look is drawn again
// over the new face, the edges beside it as they were before the press (nothing unless pressed).
void PressKeyImageOverNewFace();
// A key drawn again over the area of the pressed look has lost that look: ReleaseKeyImage must not move
// its new face. Every drawing of a key face calls this with the area it covered.
void ForgetPressedKeyImage(const plat::RECT& redrawn);

// The fixed indicators of the status area.
void DrawVolumeBar();
void DrawEarVolumeBar();
void DrawLevelScale();
void DrawStatusPanelMark();
// Set once the whole device screen has been drawn (the level scale waits for it).
extern int device_screen_drawn;

// Clears the message window (bMessageWindow) or the key marks, then the activity row band and the key area.
void ClearScreenAreas(int bMessageWindow);
// How many times ClearScreenAreas cleared the message window band: what stands there (a text prompt's
// title) is drawn again by its owner once the count moved.
int MessageBandClears();

// The built-in bitmap `resourceId` (BITMAPS\<id>.BMP of the built-in content) as a 32-bit surface; false
// when it is missing or unreadable.
bool LoadResourceBitmap(int resourceId, plat::CSurface& bitmap);
// Copies part (srcX, srcY, width, height) of a built-in bitmap to (x, y).
void DrawResourceBitmap(int x, int y, int width, int height, int resourceId, int srcX, int srcY);

// The bitmap slots: copies of built-in bitmaps, some laid on the activity row colour.
extern std::array<plat::CSurface, NUM_VM_BITMAPS> vm_bitmaps;
void DrawVMBitmap(int x, int y, int width, int height, int index, int srcY,
                  plat::CDeviceContext* hdc = nullptr);
// Fills (x, y, width, height) with colour, then copies the slot over it with white transparent.
void DrawVMBitmapOnColor(int x, int y, int width, int height, int index, plat::COLORREF colour,
                         plat::CDeviceContext* hdc = nullptr);
// background -1 copies the bitmap as it is; else it is laid on background with 0xDDDDDD transparent.
int LoadVMBitmap(int index, int resourceId, int background);
void LoadVMBitmaps();

// Masked copy: source pixels of transparentColour leave the destination unchanged; the source part is
// stretched to dstWidth x dstHeight.
void DrawTransparentBitmap(plat::CDeviceContext* hdc, int x, int y, int dstWidth, int dstHeight,
                           const plat::CSurface& bitmap, int srcX, int srcY, int srcWidth, int srcHeight,
                           plat::COLORREF transparentColour);

// The key-animation timer (allocated by InitDisplay; -1 before).
extern int key_animation_timer;

// Start-up (main thread, after the window exists): the key-animation timer, the screen, the bitmap slots.
void InitDisplay();
// Shutdown: frees the screen, the fonts' bitmaps, the picture buffers and the bitmap slots.
void DeleteDisplayObjects();
