// The scan frame drawn over the screen: its saved strips, its four bars, the save count and the saved
// rectangle.
#include "screen/scanframe.h"

#include "base/io.h"
#include "platform/gdi.h"
#include "platform/sync.h"
#include "screen/display.h"

namespace {

// Keeps one frame on the screen by saving the pixels under its bars before painting them and
// putting those pixels back before it moves. The public functions take timer_cs and change the
// single scan_frame; drawing goes through MoveFrame, which takes the screen lock second. While
// save_count is above 0 nothing is drawn, and new positions go to the saved rectangle.
constexpr plat::COLORREF SCAN_FRAME_COLOUR = 0x33FF;

// Under timer_cs.
struct SScanFrame {
    int x = 0, y = 0, width = 0, height = 0;  // drawn now (all 0: none)
    CSavedBitmap strips[4];                   // the screen under the top, bottom, left and right bars
    int saved_x = 0, saved_y = 0, saved_width = 0, saved_height = 0;
    int save_count = 0;
};
SScanFrame scan_frame;

// Puts the four saved strips back (the frame disappears).
void RemoveFrame(plat::CDeviceContext* hdc) {
    // Relies on the position still being the one DrawFrame captured at, so this must run before
    // MoveFrame overwrites it; the offsets here mirror the capture offsets there.
    const SScanFrame& f = scan_frame;
    scan_frame.strips[3].Restore(f.x + f.width - SCAN_FRAME_BAR_PX, f.y + SCAN_FRAME_BAR_PX, hdc);
    scan_frame.strips[2].Restore(f.x, f.y + SCAN_FRAME_BAR_PX, hdc);
    scan_frame.strips[1].Restore(f.x, f.y + f.height - 7, hdc);
    scan_frame.strips[0].Restore(f.x, f.y, hdc);
    for (CSavedBitmap& strip : scan_frame.strips)
        strip = CSavedBitmap{};
}

void DrawFrame(int x, int y, int w, int h, plat::CDeviceContext* hdc) {
    constexpr int BAR = SCAN_FRAME_BAR_PX;
    // All four captures come before the first fill, or a strip would save the frame's own colour.
    // The strips meet without overlapping: with y = 0 and h = 100, the top takes rows 0 to 7, the
    // sides 8 to 92 and the bottom 93 to 101.
    scan_frame.strips[0].Capture(x, y, w + 1, BAR, hdc);
    scan_frame.strips[1].Capture(x, y + h - 7, w + 1, 9, hdc);
    scan_frame.strips[2].Capture(x, y + BAR, 9, h - 15, hdc);
    scan_frame.strips[3].Capture(x + w - BAR, y + BAR, 9, h - 15, hdc);
    FillScreenRect(x, y, x + w, y + 7, SCAN_FRAME_COLOUR, hdc);
    FillScreenRect(x, y + h - 7, x + w, y + h + 1, SCAN_FRAME_COLOUR, hdc);
    FillScreenRect(x, y + BAR, x + 7, y + h - BAR, SCAN_FRAME_COLOUR, hdc);
    FillScreenRect(x + w - BAR, y + BAR, x + w, y + h - BAR, SCAN_FRAME_COLOUR, hdc);
}

// Moves the frame to (x, y, w, h) (all 0: none) on the screen, in one screen lock.
void MoveFrame(int x, int y, int w, int h) {
    const SScanFrame old = {scan_frame.x, scan_frame.y, scan_frame.width, scan_frame.height};
    const bool had = old.width > 0;
    const bool has = w > 0 && h > 0;
    if (!had && !has) return;
    CScreenLock lock;
    if (had) {
        // The old frame goes first, since the new strips may overlap it and would otherwise
        // capture its bars as screen content.
        RemoveFrame(lock.m_hDC);
        lock.Invalidate(old.x, old.y, old.width + 2, old.height + 2);
    }
    scan_frame.x = scan_frame.y = scan_frame.width = scan_frame.height = 0;
    if (!has) return;
    DrawFrame(x, y, w, h, lock.m_hDC);
    scan_frame.x = x, scan_frame.y = y, scan_frame.width = w, scan_frame.height = h;
    lock.Invalidate(x, y, w + 2, h + 2);
}

}  // namespace

void PlaceScanFrame(int x, int y, int width, int height) {
    plat::CScopedLock lock(timer_cs);
    if (scan_frame.save_count > 0) {
        // The latest call wins, and a zero size stored here makes the last restore draw nothing.
        scan_frame.saved_x = x, scan_frame.saved_y = y;
        scan_frame.saved_width = width, scan_frame.saved_height = height;
        return;
    }
    MoveFrame(x, y, width, height);
}

void SaveScanHighlight() {
    plat::CScopedLock lock(timer_cs);
    if (scan_frame.save_count++ > 0) return;
    // Copied before MoveFrame, which zeroes the drawn rectangle.
    scan_frame.saved_x = scan_frame.x, scan_frame.saved_y = scan_frame.y;
    scan_frame.saved_width = scan_frame.width, scan_frame.saved_height = scan_frame.height;
    MoveFrame(0, 0, 0, 0);
}

void RestoreScanHighlight() {
    plat::CScopedLock lock(timer_cs);
    if (!ZEPH_ASSERT(scan_frame.save_count > 0)) return;
    // Two nested saves count 1, 2, then 1, 0 on the way back; only the step to 0 draws.
    if (--scan_frame.save_count > 0) return;
    MoveFrame(scan_frame.saved_x, scan_frame.saved_y, scan_frame.saved_width, scan_frame.saved_height);
}

void GetScanHighlightRect(int* x, int* y, int* width, int* height) {
    plat::CScopedLock lock(timer_cs);
    const bool saved = scan_frame.save_count > 0;
    *x = saved ? scan_frame.saved_x : scan_frame.x;
    *y = saved ? scan_frame.saved_y : scan_frame.y;
    *width = saved ? scan_frame.saved_width : scan_frame.width;
    *height = saved ? scan_frame.saved_height : scan_frame.height;
}

void ResetScanFrame() {
    plat::CScopedLock lock(timer_cs);
    // Drops the strips without restoring them and zeroes save_count, so a save still open would
    // fail the assertion at its restore.
    scan_frame = SScanFrame{};
}
