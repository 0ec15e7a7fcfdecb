// The Bluetooth phone's status: the poll thread that asks the phone for what its indicators do not report,
// and the phone's part of the status strip.
#include <chrono>

#include "base/io.h"
#include "base/timers.h"
#include "links/btphone.h"
#include "links/private/phonewait.h"
#include "runtime/globals.h"
#include "runtime/randomkeys.h"
#include "screen/display.h"
#include "screen/menu.h"
#include "vocab/wp_displ.h"

namespace {

const plat::COLORREF LIGHT_GREY = plat::MakeRgb(221, 221, 221);
const plat::COLORREF GREEN = plat::MakeRgb(0, 187, 0);
const plat::COLORREF GREY = plat::MakeRgb(128, 128, 128);
const plat::COLORREF RED = plat::MakeRgb(255, 0, 0);

// The built-in pictures of the strip.
constexpr int BMP_NO_SERVICE = 233;
constexpr int BMP_NEW_MESSAGE = 234;
constexpr int BMP_SERVICE = 237;
constexpr int BMP_BOOK_CHANGED = 238;
constexpr int BMP_PHONE_OFF = 266;
constexpr int BMP_PHONE_READY = 267;
constexpr int BMP_PHONE_IN_CALL = 268;
constexpr int BMP_PHONE_RINGING = 269;

// The phone's area of the strip.
constexpr int AREA_LEFT = 520;
constexpr int AREA_TOP = 98;
constexpr int AREA_RIGHT = 684;
constexpr int AREA_BOTTOM = 129;
constexpr int SERVICE_LEFT = 557;
constexpr int SERVICE_RIGHT = 593;

}  // namespace

// Redraws the strip when the status bits differ from those last drawn, or when bForce is set. The
// force skips only that comparison: the screen conditions below still hold the drawing back. A
// change held back is not lost, because m_iShownBits moves only in DrawStatus, so a later poll
// finds the same difference again.
void CBTPhone::PollStatus(int bForce) {
    if (!bForce && m_iStatusBits == m_iShownBits) return;
    if (wp_visible || status_keys.m_iMenuItems || !device_screen_drawn) return;
    DrawStatus();
}

void CBTPhone::DrawStatus() {
    // A second caller returns without drawing instead of waiting. Every way out below must
    // therefore clear the flag, or the strip would never be drawn again.
    if (m_bDrawing.exchange(1)) return;
    if (!bLinkUp()) {
        FillScreenRect(AREA_LEFT, AREA_TOP, AREA_RIGHT, AREA_BOTTOM, LIGHT_GREY);
        m_bDrawing = 0;
        return;
    }
    // The signal and battery bits only ask for one redraw, so they are taken and cleared in a
    // single atomic step; a bit set by another thread after this stays for the next poll. They are
    // left out of m_iShownBits too, otherwise the next comparison would find a difference and
    // redraw for nothing.
    const int bits = m_iStatusBits.fetch_and(~(PHONE_BIT_SIGNAL | PHONE_BIT_BATTERY));
    m_iShownBits = bits & ~(PHONE_BIT_SIGNAL | PHONE_BIT_BATTERY);
    const bool ready = bReady() != 0;
    const bool ringing = m_iCallSetup == 1;
    FillScreenRect(AREA_LEFT, AREA_TOP, SERVICE_LEFT, AREA_BOTTOM, LIGHT_GREY);
    // The first match wins: a call in progress hides a second one ringing, and ringing hides the
    // ready state.
    const int phone = m_iCall   ? BMP_PHONE_IN_CALL
                      : ringing ? BMP_PHONE_RINGING
                      : ready   ? BMP_PHONE_READY
                                : BMP_PHONE_OFF;
    DrawResourceBitmap(AREA_LEFT, AREA_TOP, 35, 31, phone, 0, 0);
    if (ready) {
        FillScreenRect(SERVICE_LEFT, AREA_TOP, SERVICE_RIGHT, AREA_BOTTOM, LIGHT_GREY);
        if (m_bService) {
            DrawResourceBitmap(SERVICE_LEFT, AREA_TOP, 12, 31, BMP_SERVICE, 0, 0);
            DrawSignalBars();
            // Drawn after the service picture, which covers x 557 to 568 and would otherwise wipe
            // out the letter at 560.
            if (m_bRoam) DrawSmallTextAt(SERVICE_LEFT + 3, AREA_TOP + 1, RED, LIGHT_GREY, "R", 0, 0);
        } else {
            DrawResourceBitmap(SERVICE_LEFT, AREA_TOP, 36, 31, BMP_NO_SERVICE, 0, 0);
        }
        // The battery frame lies over the top left corner of the phone picture, so it has to
        // follow that picture.
        if (!ringing) DrawBatteryBars();
    }
    // Right and bottom edges are inclusive in FillScreenRect: a picture 29 wide at 594 ends at
    // 622, so the fill clears exactly its area.
    if (bits & PHONE_BIT_MESSAGE)
        DrawResourceBitmap(594, 104, 29, 18, BMP_NEW_MESSAGE, 0, 0);
    else
        FillScreenRect(594, 104, 622, 121, LIGHT_GREY);
    if (bits & PHONE_BIT_BOOK)
        DrawResourceBitmap(625, 104, 20, 18, BMP_BOOK_CHANGED, 0, 0);
    else
        FillScreenRect(625, 104, 644, 121, LIGHT_GREY);
    m_bDrawing = 0;
}

void CBTPhone::DrawBatteryBars() {
    FillScreenRect(520, 98, 538, 98, GREY);
    FillScreenRect(520, 105, 538, 105, GREY);
    FillScreenRect(520, 98, 520, 105, GREY);
    FillScreenRect(538, 98, 538, 105, GREY);
    FillScreenRect(521, 99, 537, 104, LIGHT_GREY);
    // A level of 3 fills x 522-523, 525-526 and 528-529. Levels above 5 stop at five bars, and 0
    // or less leaves the frame empty.
    for (int i = 0; i < m_iBattery && i < 5; ++i)
        FillScreenRect(522 + 3 * i, 100, 523 + 3 * i, 103, GREEN);
}

// ----- the poll thread -----

void CBTPhone::StartPollThread() {
    // Assigning to a std::thread that is still joinable would terminate the program, so the former
    // thread is stopped first.
    StopPollThread();
    m_bBatteryByIndicator = m_bSignalByIndicator = m_bMessageByIndicator = 0;
    {
        // The block ends the busy mark before the thread starts, since PollLoop sends nothing
        // while m_bBusy is set.
        BusyFlag busy(m_bBusy);
        Command("AT+CIND?", REPLY_STEPS);
    }
    const bool needed =
        !m_bBatteryByIndicator || !m_bSignalByIndicator || (m_bMessaging && !m_bMessageByIndicator);
    if (!needed) return;
    {
        std::lock_guard<std::mutex> lock(m_poll_mutex);
        // Reset before the thread exists; a stop request left over from the last run would end
        // PollLoop at its first test.
        m_bStopPoll = false;
    }
    m_bPollEnded = 0;
    m_poll_thread = std::thread([this] {
        PollLoop();
        // Set under the mutex as the thread's last step, so that StopPollThread can join without a
        // long wait once it sees the flag.
        std::lock_guard<std::mutex> lock(m_poll_mutex);
        m_bPollEnded = 1;
        m_poll_wake.notify_all();
    });
}

void CBTPhone::StopPollThread() {
    if (!m_poll_thread.joinable()) return;
    std::unique_lock<std::mutex> lock(m_poll_mutex);
    m_bStopPoll = true;
    m_poll_wake.notify_all();
    // The wait releases the mutex, which the poll thread needs to see the stop request and to
    // report its end.
    const bool ended = m_poll_wake.wait_for(lock, std::chrono::milliseconds(POLL_STOP_WAIT_MS),
                                            [&] { return m_bPollEnded != 0; });
    lock.unlock();
    if (ended) {
        m_poll_thread.join();
        return;
    }
    // A poll stuck on the link is left to end by itself (it only reads this object, which lives on).
    if (!bRandomKeysRunning()) ReportAssertion("FALSE", "BTPhone", __LINE__);
    m_poll_thread.detach();
}

// Waits the given number of checks and returns true to go on, false as soon as a stop is
// requested. With 0 it only tests the flag, and a request made before the call is seen as well.
bool CBTPhone::PollPause(int checks) {
    std::unique_lock<std::mutex> lock(m_poll_mutex);
    return !m_poll_wake.wait_for(lock, std::chrono::milliseconds(int64_t(checks) * POLL_CHECK_MS),
                                 [&] { return m_bStopPoll; });
}

void CBTPhone::PollLoop() {
    while (PollPause(0)) {
        if (io_paused) {
            // The result can be ignored because the loop condition tests the stop flag again.
            PollPause(1);
            continue;
        }
        if (!m_bBusy) PollOnce();
        if (!PollPause(POLL_PERIOD_CHECKS)) return;
    }
}

void CBTPhone::PollOnce() {
    // m_bBusy is read again before each command, because another command may have begun while the
    // previous reply was awaited.
    if (!m_bBatteryByIndicator && !m_bBusy) Command("AT+CBC", POLL_REPLY_STEPS);
    if (!m_bSignalByIndicator && !m_bBusy) Command("AT+CSQ", POLL_REPLY_STEPS);
    if (m_bMessaging && !m_bMessageByIndicator && !m_bBusy) {
        const int before = m_iStorageUsed;
        Command("AT+CPMS?", POLL_REPLY_STEPS);
        // Only a rise from a known count is a new message: 7 to 8 marks it and sounds the tone,
        // while -1 to 7 or 8 to 6 does neither.
        if (before >= 0 && m_iStorageUsed > before) {
            SetBits(PHONE_BIT_MESSAGE, true);
            StartNotifyTone();
        }
    }
    PollStatus(0);
}
