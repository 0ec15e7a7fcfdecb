// The system message.
#include "runtime/sysmsg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/Settings.h"
#include "base/io.h"
#include "base/popups.h"
#include "base/timers.h"
#include "base/txt.h"
#include "base/upcalls.h"
#include "runtime/devio.h"
#include "runtime/globals.h"
#include "screen/display.h"
#include "screen/fonts.h"
#include "screen/page.h"
#include "vocab/wp_displ.h"

char sysmsgbuf[SYSMSG_MAX_LEN + 1] = {};
std::atomic<int> sysmsg_pending{0};
int sysmsg_shown = 0;

namespace {

constexpr int SYSMSG_TIME_UNITS = 500;
constexpr int SYSTEM_LOCK_MESSAGE_MS = 5000;
// The message box inside the status strip.
constexpr int BOX_TOP = 73, BOX_BOTTOM = 134, BOX_WIDTH = 242, BOX_MARGIN = 5;
constexpr uint32_t BOX_COLOUR = 0xFFFF;
constexpr uint32_t STRIP_COLOUR = 0xFFFFFF;
constexpr int SYSMSG_FONT = 3;

int sysmsg_timer = -1;
CSavedBitmap saved_strip;

// The box's left edge: right of the prediction bar when the bar is shown outside the toolbox.
int BoxLeft() {
    const bool bar_shown = wp_visible && status.CrntPage != TOOLBOX_PAGE;
    return (bar_shown ? 420 : 139) + 4;
}

void DrawSysMsg() {
    CScreenLock lock;
    saved_strip.Capture(STATUS_STRIP_LEFT, STATUS_STRIP_TOP, STATUS_STRIP_RIGHT - STATUS_STRIP_LEFT + 1,
                        STATUS_STRIP_BOTTOM - STATUS_STRIP_TOP + 1, lock.m_hDC);
    FillScreenRect(STATUS_STRIP_LEFT, STATUS_STRIP_TOP, STATUS_STRIP_RIGHT, STATUS_STRIP_BOTTOM, STRIP_COLOUR,
                   lock.m_hDC);
    const int left = BoxLeft();
    FillScreenRect(left, BOX_TOP, left + BOX_WIDTH, BOX_BOTTOM, BOX_COLOUR, lock.m_hDC);
    const plat::RECT text_rect{left + BOX_MARGIN, BOX_TOP + BOX_MARGIN, left + BOX_WIDTH - BOX_MARGIN,
                               BOX_BOTTOM - BOX_MARGIN};
    // The box holds far less than the drawer's limit of 254 characters; a longer text is cut here.
    char shown[BUF256 - 1] = {};
    std::memcpy(shown, sysmsgbuf, std::min(std::strlen(sysmsgbuf), sizeof shown - 1));
    DrawTextInRect(BOX_COLOUR, 0, SYSMSG_FONT, shown, &text_rect, plat::DT_CENTER | plat::DT_WORDBREAK, -1,
                   lock.m_hDC);
    lock.Invalidate(STATUS_STRIP_LEFT, STATUS_STRIP_TOP, STATUS_STRIP_RIGHT - STATUS_STRIP_LEFT + 1,
                    STATUS_STRIP_BOTTOM - STATUS_STRIP_TOP + 1);
}

}  // namespace

int FormatTxt(char* buf, int textId, int value) {
    return std::snprintf(buf, 256, GetTextById(textId), value);
}

void ShowSysMsg(const char* text) {
    // A longer text is a programming error: it is reported and cut rather than run over the buffer.
    ZEPH_ASSERT(std::strlen(text) < sizeof(sysmsgbuf));
    std::strncpy(sysmsgbuf, text, SYSMSG_MAX_LEN);
    sysmsgbuf[SYSMSG_MAX_LEN] = 0;
    sysmsg_pending = 1;
}

void ShowSysMsgById(int textId) {
    ShowSysMsg(GetTextById(textId));
}

void ShowSystemLockMessage() {
    // "System lock is turned on! To use this tool, turn System Lock off in the Maintenance Menu."
    const std::unique_ptr<BusyPopup> told = ShowBusyPopup(TXT_SYSTEM_LOCK_IS_TURNED_ON, 0, PROGRESS_PLAIN);
    ErrorBeep(0);
    DelayMs(SYSTEM_LOCK_MESSAGE_MS);
}

int ShowPendingSysMsg() {
    // The timer thread hides the message: the strip copy and the timer are changed under the timer lock
    // (taken before the screen lock, as everywhere).
    plat::CScopedLock lock(timer_cs);
    if (!sysmsg_pending) return 0;
    DrawSysMsg();
    sysmsg_shown = 1;
    if (sysmsg_timer < 0) {
        sysmsg_timer = AllocTimer();
        if (sysmsg_timer >= 0) InitTimer(sysmsg_timer, SYSMSG_TIME_UNITS, HideSysMsg);
    }
    if (sysmsg_timer >= 0) StartTimer(sysmsg_timer, SYSMSG_TIME_UNITS);
    return 1;
}

void HideSysMsg() {
    plat::CScopedLock lock(timer_cs);
    sysmsg_pending = 0;
    saved_strip.Restore(STATUS_STRIP_LEFT, STATUS_STRIP_TOP);
    if (sysmsg_timer >= 0) StopTimer(sysmsg_timer);
}

void ClearSysMsgShown() {
    sysmsg_pending = 0;
}

void RefreshMsgOrPrediction() {
    if (sysmsg_shown) {
        sysmsg_shown = 0;
    } else if (!in_menu) {
        FillPredictionBar();
    }
}

void ResetSysMsg() {
    sysmsg_timer = -1;
    sysmsg_pending = 0;
    sysmsg_shown = 0;
    sysmsgbuf[0] = 0;
}
