// The emulated screen, its lock and the drawing primitives.
#include "screen/display.h"

#include <atomic>
#include <memory>
#include <thread>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/io.h"
#include "base/timers.h"
#include "platform/datafolder.h"
#include "platform/image.h"
#include "platform/log.h"
#include "platform/sync.h"
#include "platform/window.h"
#include "runtime/globals.h"
#include "runtime/io_screen.h"
#include "screen/activity.h"
#include "screen/fonts.h"
#include "screen/keydraw.h"
#include "screen/keygrid.h"
#include "screen/menu.h"
#include "screen/msgbox.h"
#include "screen/scanframe.h"
#include "vocab/iconpred.h"
#include "vocab/wp_displ.h"

// Draws the whole device screen into one off-screen 32-bit surface that the window shows. A
// CScreenLock guards the surface, creates it on first use, collects the changed rectangle and
// reports it to the window when the lock ends. Drawing functions with an hdc parameter can take
// the device context of a lock already held, so several steps share one lock. The pressed-key
// functions work on the pressed_key_ variables and two saved strips, which must stay unchanged
// between press and release. InitDisplay hands the surface to the window and loads the key
// pictures; DeleteDisplayObjects undoes this.
int pressed_key_x = 0;
int pressed_key_y = 0;
int pressed_key_type = 1;
// NO_KEY_LOCATION stands for a pressed item outside the key layout; its face is then a fixed 784 x
// 56 pixels from pressed_key_x, pressed_key_y.
int pressed_key_location = NO_KEY_LOCATION;
// 1 while the screen shows the face moved by 4 pixels. ReleaseKeyImage does nothing without it, so
// a second release can't shift the picture again.
int key_image_pressed = 0;
int device_screen_drawn = 0;
// -1 means that no timer is allocated; DeleteDisplayObjects frees only a number of 0 or more.
int key_animation_timer = -1;
// Key pictures by slot number. A slot whose picture couldn't be loaded is an empty surface.
std::array<plat::CSurface, NUM_VM_BITMAPS> vm_bitmaps;

namespace {

plat::CCriticalSection screen_cs;
// The thread that holds a CScreenLock, or the empty id when none does; it serves only to notice a
// nested lock.
std::atomic<std::thread::id> s_idThread{};
std::unique_ptr<plat::CSurface> s_hbmpScreen;
bool display_initialised = false;
// Goes up by one each time ClearScreenAreas wipes the message window and is never reset.
std::atomic<int> message_band_clears{0};

// The strips uncovered by the pressed-key effect.
CSavedBitmap saved_right_strip;
// Both strips are 4 pixels thick and include the corner below and to the right of the face, where
// they overlap.
CSavedBitmap saved_bottom_strip;

// A RECT leaves out its right and bottom edge, so one is added: 430..510 becomes 430 to 511, which
// is 81 pixels wide.
plat::RECT InclusiveRect(int x1, int y1, int x2, int y2) {
    return plat::RECT{x1, y1, x2 + 1, y2 + 1};
}

// Given to the window by InitDisplay, with its partner below, so that window and drawing exclude
// each other. Unlike CScreenLock it records no thread and selects no surface.
void EnterScreenForWindow() {
    screen_cs.Enter();
}

void LeaveScreenForWindow() {
    screen_cs.Leave();
}

bool IsIconSequenceScreen() {
    return bIsCommMode() && !in_menu;
}

// The layouts in which ClearScreenAreas fills a band above the keys with the activity colour.
bool HasActivityRowBand() {
    const int layout = status.Locations;
    return bIsCommMode() && (layout == 1 || layout == 5 || layout == 7);
}

// The face rectangle of the pressed key.
plat::RECT GetPressedFaceRect() {
    if (pressed_key_location == NO_KEY_LOCATION) return SizedRect(pressed_key_x, pressed_key_y, 784, 56);
    // A type outside the table falls back to 1, so the index into screen_layout stays valid.
    const int type = (pressed_key_type >= 0 && pressed_key_type < KEYTYPES) ? pressed_key_type : 1;
    const SRect16& face = screen_layout[type].face;
    return SizedRect(pressed_key_x + face.x, pressed_key_y + face.y, face.width, face.height);
}

// The colour for the 4 pixels at the top and left that a moved key uncovers; it has to match what
// surrounds the key. The pop-up is tested before the activity row because its buttons can lie at
// the same height.
plat::COLORREF GetPressedEdgeColour() {
    if (pressed_key_location == NO_KEY_LOCATION) return 0xFFFFFF;
    // The buttons of a message box or the progress pop-up lie on its yellow.
    if (popup_shown) return MESSAGE_BOX_YELLOW;
    const int layout = status.Locations;
    const bool activity_layout = layout == 1 || layout == 5 || layout == 7;
    // True for keys that start above y = 211: a key at 146 gives 0 and takes the activity colour,
    // one at 211 gives 65 and takes the grey.
    if (IsIconSequenceScreen() && activity_layout && pressed_key_y - 146 < 65)
        return static_cast<plat::COLORREF>(static_cast<int>(status.ActBgColor));
    return KEY_AREA_GREY;
}

void DrawLevelBarBackground(plat::CDeviceContext& dc, int y) {
    dc.FillSolidRect(InclusiveRect(430, y, 510, y + 5), KEY_AREA_GREY);
}

// Segments are 3 pixels wide with a gap of 1: number 0 covers 431..433 and number 19 covers
// 507..509, just inside the bar's 430..510.
void DrawLevelSegment(plat::CDeviceContext& dc, int i, int y, plat::COLORREF colour) {
    dc.FillSolidRect(InclusiveRect(431 + 4 * i, y, 433 + 4 * i, y + 5), colour);
}

void DrawSegmentBar(int y, int segments) {
    DrawWithScreenDC(nullptr, InclusiveRect(430, y, 510, y + 5), [&](plat::CDeviceContext& dc) {
        // The background wipes the whole bar first; otherwise a lower volume would leave the old
        // segments standing.
        DrawLevelBarBackground(dc, y);
        for (int i = 0; i < segments; ++i)
            DrawLevelSegment(dc, i, y, VOLUME_SEGMENT_COLOUR);
    });
}

}  // namespace

CScreenLock::CScreenLock() : m_hDC(&m_dc) {
    screen_cs.Enter();
    // Checked after entering, when another thread has already cleared its id on leaving. A match
    // therefore means that this same thread holds a lock already; it should have passed its device
    // context on instead.
    if (s_idThread.load() == std::this_thread::get_id())
        ReportAssertion("idThread != s_idThread", __FILE__, __LINE__);
    s_idThread = std::this_thread::get_id();
    // Created while the lock is held, so two threads can't both create it.
    if (!s_hbmpScreen)
        s_hbmpScreen =
            std::make_unique<plat::CSurface>(SCREEN_WIDTH, SCREEN_HEIGHT, plat::EPixelFormat::RGB_32);
    m_dc.SelectSurface(s_hbmpScreen.get());
}

CScreenLock::~CScreenLock() {
    // The id is cleared before leaving, since after that another thread may already have written
    // its own.
    s_idThread = std::thread::id();
    screen_cs.Leave();
    // The window is told only after this lock has left the critical section, which the window's
    // own callbacks also enter.
    if (!plat::IsRectEmpty(m_invalid))
        plat::InvalidateScreenRect(m_invalid.left, m_invalid.top, m_invalid.right - m_invalid.left,
                                   m_invalid.bottom - m_invalid.top);
}

void CScreenLock::Invalidate(int x, int y, int width, int height) {
    // One rectangle grows to cover all changes: 0..10 and 100..110 side by side become 0..110,
    // with the part between them included.
    m_invalid = plat::UniteRects(m_invalid, plat::RECT{x, y, x + width, y + height});
}

void CScreenLock::InvalidateRect(const plat::RECT* rect) {
    Invalidate(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
}

const plat::CSurface& GetScreenSurface() {
    // A short lock creates the surface if there is none. No lock is held on return, and the
    // reference is valid only until DeleteDisplayObjects frees the surface.
    if (!s_hbmpScreen) CScreenLock lock;
    return *s_hbmpScreen;
}

bool SaveScreenDump(const std::string& host_path, std::string* error) {
    // Held until the file is written, so no drawing can change the picture halfway; it also makes
    // sure that the surface exists.
    CScreenLock lock;
    return plat::SavePicture(*s_hbmpScreen, host_path, error);
}

int PaintScreen() {
    if (!display_initialised) return 0;
    plat::InvalidateScreen();
    return 1;
}

int GetBitmapBufferSize(int cols, int rows) {
    ZEPH_ASSERT(cols <= SCREEN_WIDTH);
    ZEPH_ASSERT(rows <= SCREEN_HEIGHT);
    // Rounds each row up to a multiple of 4 bytes and adds 7 in all: 70 columns and 62 rows give
    // 72 * 62 + 7 = 4471.
    return rows * ((cols + 3) & ~3) + 7;
}

// x2 and y2 are the last pixels filled, not the first ones left out.
void FillScreenRect(int x1, int y1, int x2, int y2, plat::COLORREF colour, plat::CDeviceContext* hdc) {
    const plat::RECT rect = InclusiveRect(x1, y1, x2, y2);
    DrawWithScreenDC(hdc, rect, [&](plat::CDeviceContext& dc) { dc.FillSolidRect(rect, colour); });
}

void FillScreenArea(int x1, int y1, int x2, int y2, plat::COLORREF colour, plat::CDeviceContext* hdc) {
    FillScreenRect(x1, y1, x2, y2, colour, hdc);
}

// Here right and bottom are left out, unlike in FillScreenRect. Inverting the same rectangle twice
// brings the old pixels back.
void InvertScreenRect(int left, int top, int right, int bottom) {
    const plat::RECT rect{left, top, right, bottom};
    DrawWithScreenDC(nullptr, rect, [&](plat::CDeviceContext& dc) { dc.InvertRect(rect); });
}

// Only the target rectangle changes; parts of the source that the target doesn't cover keep their
// old pixels.
void MoveScreenArea(int x, int y, int width, int height, int dx, int dy) {
    DrawWithScreenDC(nullptr, SizedRect(x + dx, y + dy, width, height), [&](plat::CDeviceContext& dc) {
        dc.BitBlt(x + dx, y + dy, width, height, dc, x, y, plat::SRCCOPY);
    });
}

void CSavedBitmap::Capture(int x, int y, int width, int height, plat::CDeviceContext* hdc) {
    m_bitmap = plat::CSurface(width, height, plat::EPixelFormat::RGB_32);
    m_width = width;
    m_height = height;
    if (m_bitmap.IsEmpty()) return;
    plat::CDeviceContext copy(&m_bitmap);
    auto capture = [&](plat::CDeviceContext& dc) {
        copy.BitBlt(0, 0, width, height, dc, x, y, plat::SRCCOPY);
    };
    // A caller that holds the screen lock passes its device context, as a second lock on the same
    // thread would be reported.
    if (hdc) {
        capture(*hdc);
    } else {
        CScreenLock lock;
        capture(*lock.m_hDC);
    }
}

int CSavedBitmap::Restore(int x, int y, plat::CDeviceContext* hdc) {
    // Nothing was captured, or the surface couldn't be made: 0 and the screen unchanged.
    if (m_bitmap.IsEmpty()) return 0;
    plat::CDeviceContext source(&m_bitmap);
    DrawWithScreenDC(hdc, SizedRect(x, y, m_width, m_height), [&](plat::CDeviceContext& dc) {
        dc.BitBlt(x, y, m_width, m_height, source, 0, 0, plat::SRCCOPY);
    });
    if (hdc) plat::InvalidateScreenRect(x, y, m_width, m_height);
    return 1;
}

// Shows the key as pressed by moving its face 4 pixels right and down. A 63 x 56 face at 5, 146
// then covers 9..71 and 150..205, and the uncovered pixels at the top and left get the edge
// colour.
void PressKeyImage() {
    const plat::RECT face = GetPressedFaceRect();
    const int x = face.left, y = face.top;
    const int width = face.right - face.left, height = face.bottom - face.top;
    const plat::COLORREF edge = GetPressedEdgeColour();
    // The scan highlight is taken away while the key moves and drawn again over the moved key.
    SaveScanHighlight();
    {
        CScreenLock lock;
        // The strips hold what the moved face is about to cover, so they have to be taken before
        // the copy; ReleaseKeyImage puts them back.
        saved_bottom_strip.Capture(x, y + height, width + 4, 4, lock.m_hDC);
        saved_right_strip.Capture(x + width, y, 4, height + 4, lock.m_hDC);
        lock.m_hDC->BitBlt(x + 4, y + 4, width, height, *lock.m_hDC, x, y, plat::SRCCOPY);
        // These two fills cover the uncovered L shape, 4 pixels thick along the top and the left.
        // They must follow the copy, which still reads those pixels.
        FillScreenRect(x, y, x + width + 3, y + 3, edge, lock.m_hDC);
        FillScreenRect(x, y, x + 3, y + height + 3, edge, lock.m_hDC);
        lock.Invalidate(x, y, width + 4, height + 4);
    }
    RestoreScanHighlight();
    key_image_pressed = 1;
}

// For a key whose face was drawn anew in its normal place while it is pressed. The strips go back
// first; otherwise PressKeyImage would capture the rim of the moved face as if it were the
// surroundings, and the release would leave that rim on the screen.
void PressKeyImageOverNewFace() {
    if (!key_image_pressed) return;
    const plat::RECT face = GetPressedFaceRect();
    {
        CScreenLock lock;
        saved_bottom_strip.Restore(face.left, face.bottom, lock.m_hDC);
        saved_right_strip.Restore(face.right, face.top, lock.m_hDC);
    }
    // Comes after the block because PressKeyImage takes a screen lock of its own.
    PressKeyImage();
}

// Call it when an area has been drawn over. If it overlaps the face the press is forgotten,
// because a later release would copy the new content 4 pixels up and left. Rectangles that only
// touch don't count: a face ending at 68 and a redrawn area starting at 68 leave the press as it
// is.
void ForgetPressedKeyImage(const plat::RECT& redrawn) {
    if (!key_image_pressed) return;
    const plat::RECT face = GetPressedFaceRect();
    if (redrawn.left < face.right && face.left < redrawn.right && redrawn.top < face.bottom &&
        face.top < redrawn.bottom)
        key_image_pressed = 0;
}

void ReleaseKeyImage() {
    if (!key_image_pressed) return;
    const plat::RECT face = GetPressedFaceRect();
    const int x = face.left, y = face.top;
    const int width = face.right - face.left, height = face.bottom - face.top;
    SaveScanHighlight();
    {
        CScreenLock lock;
        // The face moves back before the strips are restored, since they overwrite the part of the
        // moved face that sticks out at the right and bottom.
        lock.m_hDC->BitBlt(x, y, width, height, *lock.m_hDC, x + 4, y + 4, plat::SRCCOPY);
        saved_bottom_strip.Restore(x, y + height, lock.m_hDC);
        saved_right_strip.Restore(x + width, y, lock.m_hDC);
        lock.Invalidate(x, y, width + 4, height + 4);
    }
    RestoreScanHighlight();
    key_image_pressed = 0;
}

// Draws nothing while wp_visible is set, as the prediction bar then takes this part of the screen,
// nor for a volume outside 0..20. Each volume step is one segment.
void DrawVolumeBar() {
    if (wp_visible) return;
    const int volume = status.Volume;
    if (!ZEPH_ASSERT((volume >= 0) && (volume < 21))) return;
    DrawSegmentBar(101, volume);
}

void DrawEarVolumeBar() {
    if (wp_visible) return;
    const int volume = status.EarVolume;
    if (!ZEPH_ASSERT((volume >= 0) && (volume < 21))) return;
    DrawSegmentBar(121, volume);
}

void DrawLevelScale() {
    // The status keys stand where the scale is drawn; a paused head pointer is being tested.
    if (wp_visible || !device_screen_drawn || bStatusBarHasItems() || hp_paused) return;
    DrawWithScreenDC(nullptr, InclusiveRect(430, 81, 510, 86), [](plat::CDeviceContext& dc) {
        DrawLevelBarBackground(dc, 81);
        for (int i = 0; i < 20; ++i) {
            // All 20 segments are drawn, whatever the level: 0..2 red, 3..6 amber and 7..19 green.
            const plat::COLORREF colour = i < 3 ? LEVEL_RED : (i < 7 ? LEVEL_AMBER : LEVEL_GREEN);
            DrawLevelSegment(dc, i, 81, colour);
        }
    });
}

void DrawStatusPanelMark() {
    // Without data logging the mark is drawn in the background grey, which erases an earlier one.
    const plat::COLORREF colour = global_settings.DataLogging ? LEVEL_GREEN : KEY_AREA_GREY;
    DrawWithScreenDC(nullptr, InclusiveRect(691, 122, 697, 131), [&](plat::CDeviceContext& dc) {
        // Two bars make an L: 2 pixels wide from 122 to 130, then 2 pixels high along the bottom.
        // Both use the context already open, so they appear together.
        FillScreenRect(691, 122, 692, 130, colour, &dc);
        FillScreenRect(691, 130, 697, 131, colour, &dc);
    });
}

int MessageBandClears() {
    return message_band_clears;
}

// The area below the message window is cleared in either case; bMessageWindow adds the message
// window itself. Otherwise the key animation is stopped and the key marks are cleared.
void ClearScreenAreas(int bMessageWindow) {
    if (bMessageWindow) {
        ++message_band_clears;
        FillScreenRect(0, 0, SCREEN_WIDTH - 1, 139, MESSAGE_WINDOW_WHITE);
        // The white fill has just wiped the bar, so it must be drawn again.
        if (wp_visible) DrawPredictionBar();
    } else {
        StopKeyAnimation();
        ClearKeyMarks();
    }
    // What was drawn there is gone: the activity row and every key are drawn whole next time.
    act_row_drawn = 0;
    ClearKeyGrid();
    // Row 139 belongs to the keys: the white fill ends on it too, but the later fill wins.
    int key_area_top = 139;
    if (HasActivityRowBand()) {
        const int h = screen_layout[static_cast<int>(status.Locations)].key_height;
        // The band ends at h + 145 and the grey starts one row below: with a key height of 65 the
        // band is 139..210 and the grey begins at 211.
        FillScreenRect(0, 139, SCREEN_WIDTH - 1, h + 145,
                       static_cast<plat::COLORREF>(static_cast<int>(status.ActBgColor)));
        key_area_top = h + 146;
    }
    FillScreenRect(0, key_area_top, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1, KEY_AREA_GREY);
}

// Number 150 is read from BITMAPS/150.BMP in the built-in content. A failure is only returned; the
// callers log it.
bool LoadResourceBitmap(int resourceId, plat::CSurface& bitmap) {
    const std::string path =
        plat::GetBuiltInContentFolder() + "/BITMAPS/" + std::to_string(resourceId) + ".BMP";
    return plat::LoadPicture(path, bitmap, nullptr);
}

// Reads the picture from its file at each call, so it suits rare drawing; keys that are drawn
// often use the slots of vm_bitmaps. A missing picture is logged and the screen stays as it was.
void DrawResourceBitmap(int x, int y, int width, int height, int resourceId, int srcX, int srcY) {
    plat::CSurface bitmap;
    if (!LoadResourceBitmap(resourceId, bitmap)) {
        ZLOG_ERROR(plat::ELogChannel::SCREEN, "built-in bitmap %d is missing", resourceId);
        return;
    }
    plat::CDeviceContext source(&bitmap);
    DrawWithScreenDC(nullptr, SizedRect(x, y, width, height), [&](plat::CDeviceContext& dc) {
        dc.BitBlt(x, y, width, height, source, srcX, srcY, plat::SRCCOPY);
    });
}

// Copies from the slot's left edge; srcY picks the row to start at, so one slot can hold several
// faces below each other.
void DrawVMBitmap(int x, int y, int width, int height, int index, int srcY, plat::CDeviceContext* hdc) {
    const int bmp_index = index;
    if (!ZEPH_ASSERT(bmp_index >= 0 && bmp_index < NUM_VM_BITMAPS)) return;
    plat::CDeviceContext source(&vm_bitmaps[bmp_index]);
    DrawWithScreenDC(hdc, SizedRect(x, y, width, height), [&](plat::CDeviceContext& dc) {
        dc.BitBlt(x, y, width, height, source, 0, srcY, plat::SRCCOPY);
    });
}

void DrawVMBitmapOnColor(int x, int y, int width, int height, int index, plat::COLORREF colour,
                         plat::CDeviceContext* hdc) {
    const int bmp_index = index;
    if (!ZEPH_ASSERT(bmp_index >= 0 && bmp_index < NUM_VM_BITMAPS)) return;
    const plat::CSurface& bitmap = vm_bitmaps[bmp_index];
    DrawWithScreenDC(hdc, SizedRect(x, y, width, height), [&](plat::CDeviceContext& dc) {
        // The colour goes down first and shows through the white pixels of the picture. If the
        // slot is empty, the plain coloured area remains.
        dc.FillSolidRect(SizedRect(x, y, width, height), colour);
        if (bitmap.IsEmpty()) return;
        DrawTransparentBitmap(&dc, x, y, width, height, bitmap, 0, 0, width, height, 0xFFFFFF);
    });
}

int LoadVMBitmap(int index, int resourceId, int background) {
    const int dest = index;
    if (!ZEPH_ASSERT(dest >= 0 && dest < NUM_VM_BITMAPS)) return 0;
    // Emptied before loading, so a failure leaves an empty slot and not the picture of an earlier
    // load.
    vm_bitmaps[dest] = plat::CSurface();
    plat::CSurface resource;
    if (!LoadResourceBitmap(resourceId, resource)) {
        // The built-in content is incomplete: the faces of this slot stay empty, the device keeps working.
        ZLOG_ERROR(plat::ELogChannel::SCREEN, "built-in bitmap %d is missing", resourceId);
        return 0;
    }
    plat::CSurface slot(resource.GetWidth(), resource.GetHeight(), plat::EPixelFormat::RGB_32);
    plat::CDeviceContext dc(&slot);
    plat::CDeviceContext source(&resource);
    const int width = resource.GetWidth(), height = resource.GetHeight();
    // -1 copies the picture as it is. With a colour, the picture's KEY_AREA_GREY pixels are left
    // out, so the key's surroundings take that colour.
    if (background == -1) {
        dc.BitBlt(0, 0, width, height, source, 0, 0, plat::SRCCOPY);
    } else {
        dc.FillSolidRect(SizedRect(0, 0, width, height), static_cast<plat::COLORREF>(background));
        dc.TransparentBlt(0, 0, width, height, source, 0, 0, width, height, KEY_AREA_GREY);
    }
    vm_bitmaps[dest] = std::move(slot);
    return 1;
}

void LoadVMBitmaps() {
    // Slots 1, 3 and 5 repeat the pictures of 0, 2 and 4 with the activity colour fixed into them.
    // After a change of status.ActBgColor they keep the old colour until they are loaded again.
    const int activity_colour = status.ActBgColor;
    LoadVMBitmap(0, 151, -1);
    LoadVMBitmap(1, 151, activity_colour);
    LoadVMBitmap(2, 242, -1);
    LoadVMBitmap(3, 242, activity_colour);
    LoadVMBitmap(4, 216, -1);
    LoadVMBitmap(5, 216, activity_colour);
    LoadVMBitmap(6, 241, -1);
    LoadVMBitmap(7, 240, -1);
    LoadVMBitmap(8, 239, -1);
    LoadVMBitmap(9, 150, -1);
    LoadVMBitmap(10, 159, -1);
    LoadVMBitmap(11, 163, -1);
    LoadVMBitmap(12, 160, -1);
    LoadVMBitmap(13, 158, -1);
    LoadVMBitmap(14, 157, -1);
}

void DrawTransparentBitmap(plat::CDeviceContext* hdc, int x, int y, int dstWidth, int dstHeight,
                           const plat::CSurface& bitmap, int srcX, int srcY, int srcWidth, int srcHeight,
                           plat::COLORREF transparentColour) {
    // Sizes of zero or less and an empty bitmap draw nothing. Where source and target sizes
    // differ, the picture is scaled.
    if (dstWidth <= 0 || dstHeight <= 0 || srcWidth <= 0 || srcHeight <= 0 || bitmap.IsEmpty()) return;
    // The device context wants a surface it may change; here it is only read from, which is why
    // the const is cast away.
    plat::CDeviceContext source(const_cast<plat::CSurface*>(&bitmap));
    DrawWithScreenDC(hdc, SizedRect(x, y, dstWidth, dstHeight), [&](plat::CDeviceContext& dc) {
        dc.TransparentBlt(x, y, dstWidth, dstHeight, source, srcX, srcY, srcWidth, srcHeight,
                          transparentColour);
    });
}

void InitDisplay() {
    AllocTimerOnce(&key_animation_timer);
    { CScreenLock lock; }
    // The short lock above has created the surface; without it a null pointer would go to the
    // window.
    plat::SetScreenSurface(s_hbmpScreen.get(), EnterScreenForWindow, LeaveScreenForWindow);
    display_initialised = true;
    LoadVMBitmaps();
}

void DeleteDisplayObjects() {
    if (key_animation_timer >= 0) FreeTimer(&key_animation_timer);
    // The window lets go of the surface before it is freed at the end.
    plat::SetScreenSurface(nullptr, nullptr, nullptr);
    display_initialised = false;
    DeleteIconPictureBuffers();
    DeleteBitmapFonts();
    for (plat::CSurface& slot : vm_bitmaps)
        slot = plat::CSurface();
    // The surface is freed under the lock, so no other thread can be drawing on it at that moment.
    CScreenLock lock;
    s_hbmpScreen.reset();
}
