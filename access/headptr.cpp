// Head pointers and dwell selection: the position path, the dwell timer, the packet decoders of the serial
// trackball and head tracker, and the head-pointer function codes.
#include "access/headptr.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iterator>

#include "access/access.h"
#include "access/scan.h"
#include "access/touch.h"
#include "base/Settings.h"
#include "base/fncodes.h"
#include "base/function_table.h"
#include "base/io.h"
#include "base/timers.h"
#include "base/txt_ids.h"
#include "platform/window.h"
#include "runtime/globals.h"
#include "runtime/io_screen.h"
#include "runtime/keyqueue.h"
#include "screen/display.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "screen/msgbox.h"
#include "screen/page.h"
#include "screen/scanframe.h"
#include "vocab/iconpred.h"
#include "vocab/wp_displ.h"

// Turns pointing-device samples into a pointer on the screen and into key presses made by resting
// on a key. The feed functions convert their input to a position or a movement and pass it to
// RunPath, which updates the smoother, shows the pointer and records the key under it. Separately,
// DwellTick runs on a timer, lets CDwell judge how long that key has been pointed at, and posts
// the presses and releases. Both sides work under timer_cs. InitHeadPointerDwell has to come
// before StartHeadPointer, which can restart just a dwell timer that was already allocated.
int head_pointer_active = 0;
CTracker head_tracker;

namespace {

constexpr int SWITCH_POINTER_BUTTON = 4;
constexpr int DWELL_PERIOD_UNITS = 2;
constexpr int PRESS_LOOK_UNITS = 20;
constexpr int DWELL_GAIN = 8;
constexpr int FRAME_TIMEOUT_TICKS = 30;
constexpr int TOP_STRIP_HEIGHT_PX = 146;

// The position may run past the edges of the 800 by 600 screen. RunPath and ShowPointer clamp
// copies of it, while the smoother keeps the outside value.
constexpr int X_MIN = -150, X_MAX = 950;
constexpr int Y_MIN = -100, Y_MAX = 700;
constexpr int Y_PUSH_LIMIT = 750;
// The tracker's raw reading of the screen's centre (400, 300).
constexpr int TRACKER_CENTRE_RAW_X = 0x5800, TRACKER_CENTRE_RAW_Y = 0x4D00;

constexpr double TRACKBALL_GAIN[11] = {1.0, 1.0, 1.0, 1.1, 1.2, 1.4, 1.7, 2.1, 2.7, 3.5, 5.0};
// Raw units per pixel, so a smaller divisor gives a faster pointer. At index 4, a change of 1280
// raw units moves it 1280 / 12.8 = 100 pixels.
constexpr double TRACKER_X_DIVISOR[11] = {65.70666666666666,
                                          25.6,
                                          17.936305732484076,
                                          15.346049046321525,
                                          12.8,
                                          11.196819085487078,
                                          9.98581560283688,
                                          8.968152866242038,
                                          6.4,
                                          4.480509148766905,
                                          2.0};
constexpr double TRACKER_Y_DIVISOR[11] = {51.873684210526314,
                                          29.866666666666667,
                                          20.92569002123142,
                                          17.903723887375115,
                                          14.933333333333334,
                                          13.062955599734924,
                                          11.650118203309693,
                                          10.46284501061571,
                                          7.466666666666667,
                                          5.227260673561389,
                                          2.0};
// The tracker test's fixed divisors, whatever the adjust settings.
constexpr int TRACKER_TEST_X_DIVISOR = 56;
constexpr int TRACKER_TEST_Y_DIVISOR = 65;
// The tracker's commands: the field of view by status.FieldOfView (low, default, high), and start.
constexpr uint8_t FIELD_OF_VIEW_BYTES[3] = {'L', 'D', 'H'};
constexpr uint8_t TRACKER_START = 'A';

int AdjustIndex(int adjust) {
    return std::clamp(adjust, 0, 10);
}

// The state of the path and the dwell, guarded by timer_cs (the dwell tick runs inside it).
CPointerSmoother smoother;
CDwell dwell;
CTrackerOffsets tracker_offsets;
CTrackballDecoder trackball_decoder;
CTrackerDecoder tracker_decoder;
int tracker_raw_x = TRACKER_CENTRE_RAW_X;
int tracker_raw_y = TRACKER_CENTRE_RAW_Y;
int button_down = 0;
int button_pulse = 0;
int key_under_pointer = -1;
// The key the pointer frame is on (-1 none); set by the path and the dwell tick.
std::atomic<int> framed_key{-1};
int hit_x = 0;
int hit_y = 0;
int dwell_timer = -1;
int press_look_timer = -1;
int release_owed = 0;
int selecting = 0;
std::atomic<bool> in_path{false};
// A sample placed the pointer since the technique started: it is shown.
bool pointer_placed = false;

enum class ESampleKind { PLACED, RELATIVE_SCALED, ABSOLUTE };

PointerAdjust CurrentAdjust() {
    PointerAdjust adjust;
    adjust.horiz = status.HorizAdjust;
    adjust.vert = status.VertAdjust;
    adjust.averaging = status.Averaging;
    return adjust;
}

int PostKeyCode(int code) {
    return PostKeyAndWake(code);
}

void ShowPressLook(int bPressed) {
    DrawPressLookAt(hit_x, hit_y, bPressed);
}

bool bIsTopStripUserKey(int key) {
    return key == 209 || key == 210 || key == 212;
}

// The key under a point of the screen (clamped to it), in the device's hit-test order.
int FindKeyUnderPointer(int x, int y) {
    // The right and bottom margins hold no key. RunPath clamps its point to 799, 599, so a pointer
    // pushed off the screen on those sides ends up here and selects nothing.
    if (y >= 580 || x >= 780) return -1;
    if (y < TOP_STRIP_HEIGHT_PX) {
        int key = HitTestPredictionBar(x, y);
        if (key < 0) key = status_keys.HitTest(x, y, nullptr);
        if (key >= 0) return key;
        // Rows 0 to 2 act as the top-strip buttons, and a pointer pushed off the top is clamped to
        // row 0, so it reaches them. They are tried after the prediction bar and status keys,
        // which win where they overlap.
        if (y < 3 && status.HPUserKeys) return GetTopStripKeyAtX(x);
        if (bIsOnTextArea(x, y) && !hp_input_ignored) return SPEAK_DISPLAY_KEY;
        return -1;
    }
    if (in_menu) {
        const int item = HitTestMenuItem(x, y);
        return item == NO_MENU_ITEM ? -1 : item;
    }
    return KeyAreaKeyAtPoint(x, y);
}

void FrameKey(int key) {
    framed_key = key;
    FrameKeyInKeyArea(key);
}

void MoveFrameTo(int key) {
    if (key < 0 || (!status.Highlight && !bIsTopStripUserKey(key))) {
        FrameKey(-1);
    } else {
        FrameKey(key);
    }
}

// Shows the pointer where the path left it, kept on the screen, or takes it away once the technique
// stopped or before a sample placed it.
void ShowPointer() {
    plat::SScreenPointer pointer;
    pointer.shown = head_pointer_active && pointer_placed;
    pointer.x = std::clamp(smoother.X(), 0, SCREEN_WIDTH - 1);
    pointer.y = std::clamp(smoother.Y(), 0, SCREEN_HEIGHT - 1);
    pointer.size = status.HpSize;
    pointer.colour = POINTER_COLOURS[HpColorIndex(plat::COLORREF(int(status.HpColor)))];
    plat::SetScreenPointer(pointer);
}

// Reports the start of a press as a one-sample pulse. For samples down, down, up it posts 1 at the
// first, 0 at the second and nothing at the third, because the pulse had already ended.
void ReportButton(int bDown) {
    const int pulse = bDown && !button_down ? 1 : 0;
    button_down = bDown;
    if (pulse == button_pulse) return;
    button_pulse = pulse;
    PostSwitchEvent(SWITCH_POINTER_BUTTON, pulse);
}

// One sample through the path. A second sample arriving while one runs (another thread) is dropped.
void RunPath(ESampleKind kind, int x, int y, int bButton) {
    if (in_path.exchange(true)) return;
    {
        plat::CScopedLock lock(timer_cs);
        switch (kind) {
            case ESampleKind::PLACED:
                smoother.Place(x, y);
                break;
            case ESampleKind::RELATIVE_SCALED:
                smoother.RelativeScaled(x, y, CurrentAdjust());
                break;
            case ESampleKind::ABSOLUTE:
                smoother.Absolute(x, y, CurrentAdjust());
                break;
        }
        pointer_placed = true;
        ShowPointer();
        ReportButton(bButton);
        // While the button is held, the hit point and the key stay as they were when it went down,
        // although the pointer itself keeps moving.
        if (!button_down) {
            hit_x = std::clamp(smoother.X(), 0, 799);
            hit_y = std::clamp(smoother.Y(), 0, 599);
            const int key = FindKeyUnderPointer(hit_x, hit_y);
            if (key != key_under_pointer) {
                key_under_pointer = key;
                MoveFrameTo(key);
            }
        }
    }
    in_path = false;
}

// Timer thread: the press look of a dwell selection ends.
void EndDwellPress() {
    ShowPressLook(0);
    RestoreScanHighlight();
    FreeTimer(&press_look_timer);
}

bool bSelectable(int key) {
    return in_menu || on_page || GetKeyScanMark(key);
}

// On the pointer's own settings page a resting pointer must not repeat the button that changes the dwell.
bool bPointerSettingsOpen() {
    return in_menu && menutab && menutab->id == MENU_ID_ACCESS_POINTER;
}

void SelectByDwell(int key) {
    if (selecting) return;
    selecting = 1;
    if (bSelectable(key)) {
        SaveScanHighlight();
        ShowPressLook(1);
        PostKeyCode(key);
        // Without auto repeat, or on the pointer's own settings page, press and release are posted
        // together and a timer ends the press look. Otherwise the key stays pressed: release_owed
        // is set, and DwellTick posts the release when the pointer leaves the key.
        if (!status.AutoRepeat || bPointerSettingsOpen()) {
            if (AllocTimerOnce(&press_look_timer) >= 0) {
                InitTimer(press_look_timer, PRESS_LOOK_UNITS, EndDwellPress);
                RestartTimer(press_look_timer);
            }
            PostKeyCode(key | KEY_RELEASE);
        } else {
            RestoreScanHighlight();
            release_owed = 1;
        }
    }
    // Also told of keys that are not selectable, so a pointer resting on one does not try again
    // until it has left the key.
    dwell.Selected(key);
    selecting = 0;
}

// Timer thread, inside timer_cs: one dwell tick, then the timer re-arms itself.
void DwellTick() {
    if (doing_mti) {
        // The early return must re-arm the timer as well, or dwelling would stop for good.
        RestartTimer(dwell_timer);
        return;
    }
    const DwellTickResult result = dwell.Tick(key_under_pointer, status.Manual == 0, press_look_timer >= 0,
                                              TimeTableUnits(status.AccTimeHp), release_owed != 0);
    // The release is handled before a new selection, so the key that was left goes up before
    // another goes down.
    if (result.release_key >= 0) {
        ShowPressLook(0);
        PostKeyCode(result.release_key | KEY_RELEASE);
        release_owed = 0;
    }
    if (result.stop_repeat) StopKeyTimer();
    if (result.select_key >= 0) SelectByDwell(result.select_key);
    if (result.remove_frame) FrameKey(-1);
    RestartTimer(dwell_timer);
}

void FeedTrackballPacket(const TrackballPacket& packet) {
    RestartInactivityTimer();
    {
        plat::CScopedLock lock(timer_cs);
        // An age of -1 switches off the silence checks in CDwell::Tick. A resting trackball sends
        // nothing, and its dwell must still count.
        dwell.SetAbsoluteAge(-1);
    }
    RunPath(ESampleKind::RELATIVE_SCALED, packet.dx, packet.dy, packet.bButton);
}

void FeedTrackerPacket(const TrackerPacket& packet) {
    int x = 0, y = 0;
    {
        plat::CScopedLock lock(timer_cs);
        dwell.SetAbsoluteAge(0);
        tracker_raw_x = packet.x;
        tracker_raw_y = packet.y;
        // While hp_paused is set the fixed test scale applies and no offsets. In CCHPMode the
        // offsets set by Centre are added unchanged; otherwise Apply may shift them whenever the
        // pointer is pushed past a limit.
        if (hp_paused) {
            x = TrackerTestScreenX(packet.x);
            y = TrackerTestScreenY(packet.y);
        } else if (status.CCHPMode) {
            x = TrackerScreenX(packet.x, status.HorizAdjust) + tracker_offsets.XOffset();
            y = TrackerScreenY(packet.y, status.VertAdjust) + tracker_offsets.YOffset();
        } else {
            x = TrackerScreenX(packet.x, status.HorizAdjust);
            y = TrackerScreenY(packet.y, status.VertAdjust);
            tracker_offsets.Apply(&x, &y);
        }
    }
    RestartInactivityTimer();
    CheckIdleAlarm(x, y);
    RunPath(ESampleKind::ABSOLUTE, x, y, 0);
}

int RunDisableHeadPointer(int, int bExecute) {
    if (bExecute) ShowDisableHeadPointerBox();
    return 1;
}

int RunCCHPModeOn(int, int bExecute) {
    if (bExecute) SetCCHPModeOn();
    return 1;
}

int RunCCHPModeOff(int, int bExecute) {
    if (bExecute) SetCCHPModeOff();
    return 1;
}

}  // namespace

int HpColorIndex(plat::COLORREF colour) {
    for (int i = 0; i < int(std::size(POINTER_COLOURS)); ++i)
        if (POINTER_COLOURS[i] == colour) return i;
    return 3;
}

// ---- Smoothing ----

void CPointerSmoother::Clear() {
    m_ax = Axis{};
    m_ay = Axis{};
}

// Evens out jitter in two stages, an average of three samples and then a dead band of the given
// width. With history 100, 100, bound 16 and width 4, a sample of 103 averages to 101, inside the
// band 98 to 102, so the result stays 100. A sample of 130 averages to 110, further off than the
// bound, so 130 is used directly; the band moves to 126 to 130 and the result is 128.
int CPointerSmoother::Smooth(Axis& axis, int value, int bound, int width) {
    // The first sample fills the history and centres the band on itself, so the pointer does not
    // drift in from zero.
    if (!axis.seeded) {
        axis.prev1 = axis.prev2 = value;
        axis.low = value - width / 2;
        axis.seeded = true;
    }
    const int average = (axis.prev1 + axis.prev2 + value) / 3;
    axis.prev2 = axis.prev1;
    axis.prev1 = value;
    const int smoothed = std::abs(average - value) <= bound ? average : value;
    if (smoothed < axis.low) {
        axis.low = smoothed;
    } else if (smoothed > axis.low + width) {
        axis.low = smoothed - width;
    }
    return axis.low + width / 2;
}

void CPointerSmoother::Absolute(int x, int y, const PointerAdjust& adjust) {
    const int horiz = AdjustIndex(adjust.horiz);
    const int vert = AdjustIndex(adjust.vert);
    const int bound = 4 * std::max(horiz, 1);
    m_x = Smooth(m_ax, x, bound, adjust.averaging * horiz);
    m_y = Smooth(m_ay, y, bound, adjust.averaging * std::max(vert, 1));
}

void CPointerSmoother::RelativeScaled(int dx, int dy, const PointerAdjust& adjust) {
    // The product is cut toward zero before it is added: a dx of 2 at gain 1.4 gives 2.8 and moves
    // 2 pixels.
    m_x = std::clamp(m_x + int(dx * TRACKBALL_GAIN[AdjustIndex(adjust.horiz)]), X_MIN, X_MAX);
    m_y = std::clamp(m_y + int(dy * TRACKBALL_GAIN[AdjustIndex(adjust.vert)]), Y_MIN, Y_MAX);
}

void CPointerSmoother::Place(int x, int y) {
    m_x = x;
    m_y = y;
}

// ---- Packet decoders ----

bool CTrackballDecoder::Feed(uint8_t byte, TrackballPacket* packet) {
    // Bit 0x40 marks the first byte of a three-byte packet and restarts collection wherever it
    // appears. Other bytes are dropped until such a byte has been seen.
    if (byte & 0x40) {
        m_count = 0;
    } else if (m_count == 0) {
        return false;
    }
    m_bytes[m_count++] = byte;
    if (m_count < 3) return false;
    m_count = 0;
    const uint8_t b1 = m_bytes[0], b2 = m_bytes[1], b3 = m_bytes[2];
    // The first byte carries the top two bits of both movements, and the cast to int8_t brings
    // back the sign: b1 = 0x43 and b2 = 0x3E give 0xFE, a dx of -2.
    packet->dx = int8_t(uint8_t((b2 & 0x3F) | ((b1 & 0x03) << 6)));
    packet->dy = int8_t(uint8_t((b3 & 0x3F) | ((b1 & 0x0C) << 4)));
    packet->bButton = (b1 & 0x20) != 0;
    return true;
}

bool CTrackerDecoder::Feed(uint8_t byte, TrackerPacket* packet) {
    if (byte & 0x80) {
        m_count = 0;
    } else if (m_count == 0 || m_count >= 5) {
        // The count stays at 5 after a complete packet, so stray bytes are dropped until the next
        // byte with bit 0x80 set.
        return false;
    }
    m_bytes[m_count++] = byte;
    if (m_count < 5) return false;
    const int b1 = m_bytes[0], b2 = m_bytes[1], b3 = m_bytes[2], b4 = m_bytes[3], b5 = m_bytes[4];
    // x is built from 4, 7 and 6 bits. A low nibble of 2 in b1, b2 = 0x60 and b3 with its low six
    // bits clear give (256 + 96) * 64 = 0x5800, the centre. b2 needs no mask, since a byte with
    // its top bit set would have started a new packet.
    packet->x = ((((b1 & 0x0F) << 7) | b2) << 6) | (b3 & 0x3F);
    packet->y = ((((b1 & 0x70) << 3) | b4) << 6) | (b5 & 0x3F);
    return true;
}

// ---- Conversions ----

int TrackerScreenX(int raw_x, int horiz) {
    return int((TRACKER_CENTRE_RAW_X - raw_x) / TRACKER_X_DIVISOR[AdjustIndex(horiz)]) + 400;
}

int TrackerScreenY(int raw_y, int vert) {
    return int((raw_y - TRACKER_CENTRE_RAW_Y) / TRACKER_Y_DIVISOR[AdjustIndex(vert)]) + 300;
}

int TrackerTestScreenX(int raw_x) {
    return (TRACKER_CENTRE_RAW_X - raw_x) / TRACKER_TEST_X_DIVISOR + 400;
}

int TrackerTestScreenY(int raw_y) {
    return (raw_y - TRACKER_CENTRE_RAW_Y) / TRACKER_TEST_Y_DIVISOR + 300;
}

// Absorbs movement past a limit into the offset, so turning back moves the pointer at once. With
// no offset, x = 1000 is held at 950 and m_x becomes -50; a following 990 then gives 940.
void CTrackerOffsets::Apply(int* x, int* y) {
    *x += m_x;
    *y += m_y;
    if (*x < X_MIN) {
        m_x += X_MIN - *x;
        *x = X_MIN;
    } else if (*x > X_MAX) {
        m_x -= *x - X_MAX;
        *x = X_MAX;
    }
    if (*y < Y_MIN) {
        m_y += Y_MIN - *y;
        *y = Y_MIN;
    } else if (*y > Y_PUSH_LIMIT) {
        m_y += Y_MAX - *y;
        *y = Y_MAX;
    }
}

void CTrackerOffsets::Centre(int x, int y) {
    m_x = 400 - x;
    m_y = 300 - y;
}

// The scale runs backwards: with horiz 0 or 1, x = 0 gives c = -512 and 819, while x = 16384 gives
// c = 0 and 409. A larger horiz multiplies the distance from the middle.
int SerialKeysScreenX(unsigned x, int horiz) {
    int c = int(x / 32) - 512;
    if (horiz != 0) c *= horiz;
    return (4096 - 8 * c) / 10;
}

int SerialKeysScreenY(unsigned y, int vert) {
    int c = int(y / 32) - 512;
    if (vert != 0) c *= vert;
    return (3072 - 6 * c) / 10;
}

// ---- Dwell ----

void CDwell::Clear() {
    std::fill(std::begin(m_counters), std::end(m_counters), 0);
}

DwellTickResult CDwell::Tick(int key_under, bool bAuto, bool bBusy, int threshold_units, bool bReleaseOwed) {
    DwellTickResult result;
    // Leaving the last selected key, even for no key at all, makes it selectable again and hands
    // back the release it still owes.
    if (m_last_key >= 0 && key_under != m_last_key) {
        if (bReleaseOwed) result.release_key = m_last_key;
        m_last_key = -1;
    }
    for (int& counter : m_counters)
        if (counter) --counter;
    // After more than two ticks without a new absolute sample the position is stale, so repeating
    // stops and nothing is selected.
    if (m_ticks_since_absolute > 2) {
        result.stop_repeat = true;
    } else if (bAuto && !bBusy && key_under >= 0 && key_under < DWELL_KEYS && key_under != m_last_key) {
        // A key that is pointed at gains 8 and loses 1 per tick. With a threshold of 20 its
        // counter reads 8, 15 and 22, so the third tick selects it. Slipping off briefly costs 1
        // per tick, not the whole count.
        m_counters[key_under] += DWELL_GAIN;
        if (m_counters[key_under] > threshold_units) result.select_key = key_under;
    }
    // Tests for equality because the age goes on counting, so the frame is removed once per
    // silence.
    if (m_ticks_since_absolute == FRAME_TIMEOUT_TICKS) result.remove_frame = true;
    if (m_ticks_since_absolute >= 0) ++m_ticks_since_absolute;
    return result;
}

void CDwell::Selected(int key) {
    m_last_key = key;
    Clear();
}

// ---- The path's entry points ----

void InitHeadPointerDwell() {
    plat::CScopedLock lock(timer_cs);
    dwell_timer = AllocTimer();
    press_look_timer = -1;
    if (dwell_timer >= 0) InitTimer(dwell_timer, DWELL_PERIOD_UNITS, DwellTick);
    key_under_pointer = -1;
    dwell.Selected(-1);
    selecting = 0;
    release_owed = 0;
}

void StartHeadPointer() {
    plat::CScopedLock lock(timer_cs);
    head_pointer_active = 1;
    dwell.Clear();
    key_under_pointer = -1;
    if (dwell_timer >= 0) RestartTimer(dwell_timer);
    ShowPointer();  // a new colour or size of the pointer shows at once
}

void StopHeadPointer() {
    plat::CScopedLock lock(timer_cs);
    head_pointer_active = 0;
    pointer_placed = false;
    if (dwell_timer >= 0) StopTimer(dwell_timer);
    ShowPointer();
}

void ClearPointerSamples() {
    plat::CScopedLock lock(timer_cs);
    // Forgets the sample history but keeps the position, so the pointer stays put and the next
    // absolute sample seeds the smoothing afresh.
    smoother.Clear();
    dwell.Clear();
}

void ResetPointerPath() {
    plat::CScopedLock lock(timer_cs);
    smoother = CPointerSmoother{};
    dwell = CDwell{};
    tracker_offsets = CTrackerOffsets{};
    trackball_decoder = CTrackballDecoder{};
    tracker_decoder = CTrackerDecoder{};
    tracker_raw_x = TRACKER_CENTRE_RAW_X;
    tracker_raw_y = TRACKER_CENTRE_RAW_Y;
    button_down = 0;
    button_pulse = 0;
    key_under_pointer = -1;
    release_owed = 0;
    selecting = 0;
    pointer_placed = false;
    if (press_look_timer >= 0) FreeTimer(&press_look_timer);
    ShowPointer();
}

void FeedPointerPosition(int x, int y) {
    RestartInactivityTimer();
    {
        plat::CScopedLock lock(timer_cs);
        dwell.SetAbsoluteAge(-1);
    }
    RunPath(ESampleKind::PLACED, x + 1, y + 1, 0);
}

void FeedSerialKeysPointerSample(unsigned x, unsigned y) {
    RunPath(ESampleKind::ABSOLUTE, SerialKeysScreenX(x, status.HorizAdjust),
            SerialKeysScreenY(y, status.VertAdjust), 0);
}

// The decoder keeps a partial packet between calls, so a packet may be split over two reads.
void FeedTrackballBytes(const uint8_t* bytes, size_t count) {
    TrackballPacket packet{};
    for (size_t i = 0; i < count; ++i)
        if (trackball_decoder.Feed(bytes[i], &packet)) FeedTrackballPacket(packet);
}

void FeedTrackerBytes(const uint8_t* bytes, size_t count) {
    TrackerPacket packet{};
    for (size_t i = 0; i < count; ++i)
        if (tracker_decoder.Feed(bytes[i], &packet)) FeedTrackerPacket(packet);
}

namespace {

constexpr uint32_t HEAD_POINTER_WAIT_MS = 1000;

}  // namespace

CTrackball::~CTrackball() {
    ClosePort(1);
}

void CTrackball::Run() {
    while (!m_shutdown) {
        // The wait is limited to a second so that m_shutdown is looked at even when the port is
        // silent.
        if (!(WaitPortEvent(HEAD_POINTER_WAIT_MS) & plat::SERIAL_EV_RXCHAR)) continue;
        uint8_t bytes[64];
        for (int count = 0; !m_shutdown && (count = ReadPort(bytes, int(sizeof bytes))) > 0;)
            FeedTrackballBytes(bytes, size_t(count));
    }
}

CTracker::~CTracker() {
    ClosePort(1);
}

void CTracker::Run() {
    const auto start = std::chrono::steady_clock::now();
    // Port events do not end this wait early; the loop goes on until START_WAIT_MS has passed or
    // shutdown is asked for. The commands are sent after it.
    while (!m_shutdown && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(START_WAIT_MS))
        WaitPortEvent(HEAD_POINTER_WAIT_MS / 2);
    if (m_shutdown) return;
    WriteByte(FieldOfViewByte(status.FieldOfView));
    WriteByte(TRACKER_START);
    while (!m_shutdown) {
        if (!(WaitPortEvent(HEAD_POINTER_WAIT_MS) & plat::SERIAL_EV_RXCHAR)) continue;
        uint8_t bytes[64];
        for (int count = 0; !m_shutdown && (count = ReadPort(bytes, int(sizeof bytes))) > 0;)
            FeedTrackerBytes(bytes, size_t(count));
    }
}

uint8_t FieldOfViewByte(int field_of_view) {
    return FIELD_OF_VIEW_BYTES[std::clamp(field_of_view, 0, 2)];
}

void SendFieldOfView() {
    // With the port closed nothing is lost: Run sends the stored field of view when the tracker
    // next starts.
    if (head_tracker.bIsOpen()) head_tracker.WriteByte(FieldOfViewByte(status.FieldOfView));
}

int StartTracker() {
    if (head_tracker.bIsOpen()) return 1;
    return head_tracker.Open(TRACKER_PORT_NAME, TRACKER_BAUD, 1);
}

void StopTracker() {
    if (head_tracker.bIsOpen()) head_tracker.ClosePort(1);
}

int bTrackerRunning() {
    return head_tracker.bIsOpen();
}

void ResetDwellTarget() {
    plat::CScopedLock lock(timer_cs);
    key_under_pointer = -1;
}

int GetPointerKey() {
    plat::CScopedLock lock(timer_cs);
    return key_under_pointer;
}

int GetFramedPointerKey() {
    return framed_key;
}

void GetPointerPosition(int* x, int* y) {
    plat::CScopedLock lock(timer_cs);
    *x = smoother.X();
    *y = smoother.Y();
}

void SetCCHPModeOn() {
    status.CCHPMode.SetClamped(1);
    plat::CScopedLock lock(timer_cs);
    // Uses the last raw reading, so wherever the head points now becomes 400, 300. After
    // ResetPointerPath and before a new packet that reading is the centre itself, and both offsets
    // come out 0.
    tracker_offsets.Centre(TrackerScreenX(tracker_raw_x, status.HorizAdjust),
                           TrackerScreenY(tracker_raw_y, status.VertAdjust));
}

void SetCCHPModeOff() {
    // The offsets are kept, so the pointer does not jump; Apply carries on from them.
    status.CCHPMode.SetClamped(0);
}

void ShowDisableHeadPointerBox() {
    hp_input_ignored = 1;
    DeviceMessageBoxById(MSGBOX_OK, TXT_DISABLE_HEADPTR_SELECT_OK);
    hp_input_ignored = 0;
}

void RegisterHeadPointerFunctions() {
    RegisterFunctionHandler(FN_DISABLE_HEADPTR, RunDisableHeadPointer);
    RegisterFunctionHandler(FN_CC_HP_MODE_ON, RunCCHPModeOn);
    RegisterFunctionHandler(FN_CC_HP_MODE_OFF, RunCCHPModeOff);
}
