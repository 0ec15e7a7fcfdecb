// The busy / progress pop-up and its animation frames.
#include "screen/progress.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/GlobalSettings.h"
#include "base/crt.h"
#include "base/io.h"
#include "base/timers.h"
#include "base/txt.h"
#include "base/upcalls.h"
#include "platform/files.h"
#include "runtime/globals.h"
#include "runtime/io_screen.h"
#include "runtime/keyqueue.h"
#include "screen/fonts.h"
#include "screen/icon.h"
#include "screen/keydraw.h"
#include "screen/keytable.h"
#include "screen/msgbox.h"
#include "screen/scanframe.h"
#include "vocab/iconpred.h"

// Shows a pop-up over the device screen by borrowing the global menu state and returning it
// afterwards. Begin saves the menu, the pixels under the panel and, with a Cancel button, the
// selectable keys; it then draws the panel and installs a menu of its own. SetText and Step redraw
// parts of the panel, while a timer callback moves the animation on through StepAnimation; all of
// them draw progress through DrawProgress. End undoes what Begin did. Each pop-up remembers its
// predecessor, so nested pop-ups must end in reverse order. The decoded frames are shared by all
// pop-ups and outlive them.
ProgressPopup* current_progress_popup = nullptr;
int progress_popup_active = 0;

namespace {

// The pop-up shown last and still up; each keeps the one shown before it.
ProgressPopup* shown_progress_popup = nullptr;

}  // namespace

// The result points into the pop-up's own buffer: SetText changes it in place, and it is invalid
// once that object is gone.
const char* GetShownProgressText() {
    return shown_progress_popup ? shown_progress_popup->GetText() : "";
}

namespace {

constexpr int PANEL_LEFT = 220;
constexpr int PROGRESS_PANEL_WIDTH = 360;
constexpr int TALL_TOP = 140;
constexpr int TALL_HEIGHT = 200;
constexpr int SHORT_TOP = 198;
constexpr int SHORT_HEIGHT = 132;
constexpr int TEXT_FONT = 5;
constexpr int CANCEL_KEY = 0x14;
constexpr int CANCEL_KEY_BESIDE_PROGRESS = 0x15;
// 200 / 10 = 20 timer units for one period.
constexpr int TIMER_UNITS = PROGRESS_PERIOD / 10;
// An animation stands still after 30 seconds without a sign of life from its caller.
constexpr int MAX_SILENT_FRAMES = 1000 / PROGRESS_PERIOD * 30;
constexpr int MAX_FRAME_FILES = 999;
constexpr int FRAME_WIDTH_OFFSET = 6;
constexpr int FRAME_HEIGHT_OFFSET = 10;
// A frame holds at most the largest frame in 32-bit pixels, after its header.
constexpr uint64_t MAX_FRAME_FILE_BYTES =
    64 + uint64_t(PROGRESS_FRAME_MAX_WIDTH) * PROGRESS_FRAME_MAX_HEIGHT * 4;
// The animation's last row lies above the panel's bottom edge.
constexpr int PROGRESS_AREA_BOTTOM = 336;

std::vector<SIconImage> progress_frames;
// Set even when no frame file was found, so the files are not looked for again with each pop-up.
bool frames_loaded = false;

void ProgressPopupTimerCallback() {
    if (current_progress_popup) current_progress_popup->StepAnimation();
}

// Reads four bytes, lowest first: E6 00 00 00 gives 230. Each byte goes through uint8_t because a
// signed char of 0x80 or more would otherwise fill the higher bits. Too few bytes give 0.
int ReadInt32(const std::string& bytes, size_t at) {
    if (bytes.size() < at + 4) return 0;
    return int(uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
               uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24);
}

std::string GetFrameName(int index) {
    return "SYSTEM\\PROGIND\\" + std::to_string(index) + ".HOC";
}

// The frame on the yellow of the panel: white pixels of the frame let the yellow through.
plat::CSurface ComposeFrame(const SIconImage& frame) {
    plat::CSurface surface(frame.width_px, frame.height_px, plat::EPixelFormat::RGB_32);
    for (int y = 0; y < frame.height_px; ++y)
        for (int x = 0; x < frame.width_px; ++x) {
            // Rows are stride_bytes apart, which need not equal the frame's width; each byte is a
            // palette index.
            const plat::COLORREF colour =
                plat::GetDevicePaletteColor(frame.pixels[size_t(y) * size_t(frame.stride_bytes) + size_t(x)]);
            surface.SetPixel(x, y, colour == 0xFFFFFF ? MESSAGE_BOX_YELLOW : colour);
        }
    return surface;
}

}  // namespace

ProgressPopup::ProgressPopup(int textId, int bCancel, int kind, const char* progressText) {
    Begin(GetTextById(textId), bCancel, kind, progressText);
}

ProgressPopup::ProgressPopup(const char* text, int bCancel, int kind, const char* progressText) {
    Begin(text, bCancel, kind, progressText);
}

// A pop-up already taken away by End is skipped here, since End asserts that it is still up.
ProgressPopup::~ProgressPopup() {
    if (m_bActive) End();
}

// Drawing, saving and restoring all take the panel's place from m_tall, so it must be set before
// the first use and stay unchanged until End.
int ProgressPopup::GetTop() const {
    return m_tall ? TALL_TOP : SHORT_TOP;
}

int ProgressPopup::GetHeight() const {
    return m_tall ? TALL_HEIGHT : SHORT_HEIGHT;
}

void ProgressPopup::Begin(const char* text, int bCancel, int kind, const char* progressText) {
    m_over_document = DocumentWindowShown();
    m_saved_in_menu = in_menu;
    m_cancel = bCancel ? 1 : 0;
    m_kind = kind;
    m_value = 0;
    m_steps = 0;
    m_previous = current_progress_popup;
    m_previous_shown = shown_progress_popup;
    shown_progress_popup = this;
    if (kind == PROGRESS_ANIMATED) {
        // StepAnimation takes the same lock, so the timer thread cannot step this pop-up before
        // m_timer is set.
        plat::CScopedLock lock(timer_cs);
        current_progress_popup = this;
        m_timer = AllocTimer();
        InitTimer(m_timer, TIMER_UNITS, ProgressPopupTimerCallback);
        RestartTimer(m_timer);
    } else if (kind == PROGRESS_STEPPED) {
        // This timer has no callback; Step polls its count to limit the redraws.
        m_timer = AllocTimer();
        StartTimer(m_timer, TIMER_UNITS);
    }
    popup_shown = 1;
    progress_popup_active = 1;
    // With animations switched off the timer above still runs, but StepAnimation returns at once
    // for this kind, and End frees the timer. The change must come before m_tall is worked out, so
    // that a panel without a button becomes the short one.
    if (m_kind == PROGRESS_ANIMATED && !global_settings.WWUseAnimation) m_kind = PROGRESS_PLAIN;
    m_tall = (m_cancel || m_kind) ? 1 : 0;
    if (!frames_loaded) LoadProgressImages();

    SaveScanHighlight();
    StopPressedKey();
    m_cancel_key = (m_kind && m_cancel) ? CANCEL_KEY_BESIDE_PROGRESS : CANCEL_KEY;
    if (m_kind) {
        // A format that does not fit with its terminator (256 characters or more) gives way to the
        // default text instead of being cut.
        const bool given = progressText && std::strlen(progressText) < sizeof(m_format);
        std::snprintf(m_format, sizeof(m_format), "%s", given ? progressText : TXT[TXT_COMPLETE]);
        // A format without a place for the number gets one: "Copying" becomes "Copying %d".
        if (!std::strstr(m_format, "%d"))
            std::strncat(m_format, " %d", sizeof(m_format) - std::strlen(m_format) - 1);
    }
    SetCancelButtonKey(m_cancel_key);

    const int top = GetTop(), height = GetHeight();
    // Must come before the frame is drawn, or End would put back the panel itself.
    m_under.Capture(PANEL_LEFT, top, PROGRESS_PANEL_WIDTH, height);
    m_saved_menutab = menutab;
    m_saved_menuitems = menuitems;
    DrawKeyFrame(PANEL_LEFT, top, PROGRESS_PANEL_WIDTH, height);
    FillScreenRect(PANEL_LEFT + 4, top + 4, PANEL_LEFT + PROGRESS_PANEL_WIDTH - 5, top + height - 5,
                   MESSAGE_BOX_YELLOW);

    m_text[0] = '\0';
    menutab = &cancel_box_menu;
    in_menu = 1;
    // One item with a Cancel button, otherwise none, so the menu offers nothing to choose.
    menuitems = m_cancel;
    if (m_cancel) {
        // Only the Cancel button can be chosen while the pop-up stands.
        std::memcpy(m_saved_pred_keys, pred_keys, sizeof(m_saved_pred_keys));
        std::memset(pred_keys, 0, KEY_TABLE_SIZE);
        pred_keys[m_cancel_key] = MENU_KEY_MARK;
    }
    SetText(text);
    m_bActive = 1;
    if (m_cancel) ResumeScanningOnScreen();
    RestoreScanHighlight();
}

void ProgressPopup::SetText(const char* text) {
    if (!text) text = "";
    if (!ZEPH_ASSERT(std::strlen(text) <= MAX_MENU_MSG)) return;
    // An unchanged text costs no redraw.
    if (std::strcmp(text, m_text) == 0) return;
    std::strcpy(m_text, text);
    const int top = GetTop();
    // On the short panel this reaches the bottom of the yellow (198 + 127 = 325). On the tall one
    // it ends at 140 + 127 = 267, past the start of the progress row at 262, which is why the
    // progress is drawn again below.
    FillScreenRect(PANEL_LEFT + 4, top + 4, PANEL_LEFT + PROGRESS_PANEL_WIDTH - 5, top + 127,
                   MESSAGE_BOX_YELLOW);
    if (m_cancel) DrawMenuItem(0);
    // Only the drawn copy is cut; GetText still returns the whole message.
    const std::string shown = std::string(m_text).substr(0, 253);
    const plat::RECT rect{228, top + 5, 573, top + (m_tall ? 112 : 122)};
    DrawTextInRect(MESSAGE_BOX_YELLOW, 0x000000, TEXT_FONT, shown.c_str(), &rect,
                   plat::DT_CENTER | plat::DT_WORDBREAK | plat::DT_VCENTER | plat::DT_TRANSPARENT_BACKGROUND,
                   -1);
    if (m_kind) {
        PumpMessage(0, 0);
        DrawProgress();
    }
}

void ProgressPopup::Step(int value) {
    if (m_kind == PROGRESS_STEPPED) {
        // A value that arrives before the period is over is dropped, not kept for later; m_value
        // holds the value last taken for drawing.
        if (GetTimerCount(m_timer) == 0) {
            if (value != m_value) {
                m_value = value;
                DrawProgress();
            }
            RestartTimer(m_timer);
        }
        PumpMessage(0, 0);
    } else if (m_kind == PROGRESS_ANIMATED && value >= 0) {
        {
            plat::CScopedLock lock(timer_cs);
            // The timer has run out if the animation had reached its silent limit, because
            // StepAnimation then returns without restarting it. Restarting it here and clearing
            // m_steps sets the frames moving again.
            if (GetTimerCount(m_timer) == 0) RestartTimer(m_timer);
            m_steps = 0;
        }
        PumpMessage(0, 0);
    } else if (m_kind == PROGRESS_ANIMATED) {
        // A negative value advances one frame from the caller's own thread; it does not count as a
        // sign of life and pumps no message.
        StepAnimation();
    }
}

void ProgressPopup::StepAnimation() {
    // Held through the drawing, so End cannot free the timer or unhook the pop-up in the middle of
    // a frame.
    plat::CScopedLock lock(timer_cs);
    // The limit is 1000 / 200 * 30 = 150 frames.
    if (m_kind != PROGRESS_ANIMATED || m_steps >= MAX_SILENT_FRAMES) return;
    const int frames = GetProgressFrameCount();
    if (!ZEPH_ASSERT(frames > 0)) return;
    m_value = (m_value + 1) % frames;
    DrawProgress();
    RestartTimer(m_timer);
    ++m_steps;
}

void ProgressPopup::DrawProgress() {
    // The document window covers the device screen: the progress would be drawn over the document.
    if (m_over_document) return;
    const int p = m_tall ? 262 : 330;
    const int right = m_cancel ? 442 : 572;
    if (m_kind == PROGRESS_STEPPED) {
        char text[300];
        // The format receives a single int, so a caller's text may hold one %d and no other
        // conversion; a literal percent sign is written %%.
        std::snprintf(text, sizeof(text), m_format, m_value);
        FillScreenRect(228, p, right, p + 60, MESSAGE_BOX_YELLOW);
        const plat::RECT rect{228, p, right + 1, p + 61};
        DrawTextInRect(
            MESSAGE_BOX_YELLOW, 0x000000, TEXT_FONT, text, &rect,
            plat::DT_CENTER | plat::DT_SINGLELINE | plat::DT_VCENTER | plat::DT_TRANSPARENT_BACKGROUND, -1);
        return;
    }
    if (m_kind != PROGRESS_ANIMATED || m_value < 0 || m_value >= GetProgressFrameCount()) return;
    const plat::CSurface frame = ComposeFrame(progress_frames[size_t(m_value)]);
    const int area_width = m_cancel ? PROGRESS_FRAME_MAX_WIDTH : PROGRESS_PANEL_WIDTH;
    // Centres the frame in an area that begins at the panel's left edge, 220. Without Cancel, a
    // frame 200 wide gives (360 - 200 - 16) / 2 + 228 = 300, so its middle lies at 400, as the
    // panel's does.
    const int left = (area_width - frame.GetWidth() - 16) / 2 + 228;
    // A tall frame moves up to end at 336: height 75 gives 262 + 75 = 337, so top becomes 261;
    // height 60 stays at 262.
    const int top =
        p + frame.GetHeight() >= PROGRESS_AREA_BOTTOM ? PROGRESS_AREA_BOTTOM - frame.GetHeight() : p;
    plat::CDeviceContext source(const_cast<plat::CSurface*>(&frame));
    DrawWithScreenDC(nullptr, plat::RECT{left, top, left + frame.GetWidth(), top + frame.GetHeight()},
                     [&](plat::CDeviceContext& dc) {
                         dc.BitBlt(left, top, frame.GetWidth(), frame.GetHeight(), source, 0, 0,
                                   plat::SRCCOPY);
                     });
}

void ProgressPopup::End() {
    if (!ZEPH_ASSERT(m_bActive)) return;
    {
        // Waits for a step in progress on the timer thread; after this block the timer no longer
        // reaches this pop-up.
        plat::CScopedLock lock(timer_cs);
        if (m_timer >= 0) FreeTimer(&m_timer);
        current_progress_popup = m_previous;
    }
    shown_progress_popup = m_previous_shown;
    StopPressedKey();
    SaveScanHighlight();
    popup_shown = 0;
    progress_popup_active = 0;
    m_under.Restore(PANEL_LEFT, GetTop());
    menutab = m_saved_menutab;
    menuitems = m_saved_menuitems;
    in_menu = m_saved_in_menu;
    if (m_cancel) {
        std::memcpy(pred_keys, m_saved_pred_keys, sizeof(m_saved_pred_keys));
        ResumeScanningOnScreen();
    }
    // Drops choices still queued, such as a Cancel (key 0) that the menu now restored would take
    // for its own item. A caller must therefore poll for Cancel before End.
    FlushKeyQueue();
    RestoreScanHighlight();
    m_bActive = 0;
}

void LoadProgressImages() {
    progress_frames.clear();
    for (int index = 0; index < MAX_FRAME_FILES; ++index) {
        const std::string name = GetFrameName(index);
        // The first missing file ends the animation, so frames must be numbered from 0 without
        // gaps: with 0, 1 and 3 present, two are loaded. An unreadable or undecodable file ends it
        // too, keeping the frames before it.
        if (FileAccess(name.c_str(), 0) != 0) break;
        std::string bytes;
        SIconImage frame;
        if (!plat::ReadWholeFile(name, bytes, MAX_FRAME_FILE_BYTES)) break;
        ZEPH_ASSERT(ReadInt32(bytes, FRAME_HEIGHT_OFFSET) <= PROGRESS_FRAME_MAX_HEIGHT);
        ZEPH_ASSERT(ReadInt32(bytes, FRAME_WIDTH_OFFSET) <= PROGRESS_FRAME_MAX_WIDTH);
        if (!DecodeIconImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), SCREEN_WIDTH,
                             SCREEN_HEIGHT, frame))
            break;
        progress_frames.push_back(std::move(frame));
    }
    frames_loaded = true;
}

void FreeProgressImages() {
    progress_frames.clear();
    // Lets the next pop-up load the frames again.
    frames_loaded = false;
}

int GetProgressFrameCount() {
    return static_cast<int>(progress_frames.size());
}
