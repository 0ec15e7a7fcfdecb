// Head pointers and dwell selection: the one position path of every pointer source, and the dwell timer
// that selects the key the pointer rests on.
//
// While the pointer technique runs, the pointer is shown where the path placed it (kept on the screen), in
// the colour of status.HpColor and status.HpSize pixels tall; another technique takes it away.
//
// Pointer positions come from the PC mouse over the device window (FeedPointerPosition), a serial trackball
// (three-byte relative packets, FeedTrackballBytes), a serial head tracker (five-byte absolute packets,
// FeedTrackerBytes) and the serial-keys unit (FeedSerialKeysPointerSample). The path smooths the position,
// finds the key under it (with the touch screen's hit test, press look and frame, access/touch.h), moves the
// pointer frame to that key and feeds the dwell counters; with Selection Type AUTO (status.Manual 0) a key
// the pointer rests on for the acceptance time (status.AccTimeHp) is pressed and released as a touch would.
//
//     InitHeadPointerDwell();         // at start-up: the dwell timer
//     StartHeadPointer();             // the pointer technique was chosen: the dwell timer runs
//     FeedPointerPosition(x, y);      // the window procedure, for every mouse move
//     StopHeadPointer();              // another technique
//
// The reader threads of the serial devices and the main thread feed the path; a guard makes a second
// concurrent sample return without effect. The dwell tick runs on the timer thread. The decisions (smoothing,
// packet decoding, tracker conversion, dwell) are pure classes below, tested on their own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/commport.h"
#include "platform/gdi.h"

// 1 while the head pointer is the pointer input (between StartHeadPointer and StopHeadPointer).
extern int head_pointer_active;

// Creates the dwell timer and resets the dwell state (device start-up, on a fresh timer table).
void InitHeadPointerDwell();
// The pointer technique was chosen: clears the dwell counters and runs the dwell timer.
void StartHeadPointer();
// Any other technique (or Field of View changes, Cancel): the dwell timer stops.
void StopHeadPointer();
// Clears the pointer samples, the smoothing state and the dwell counters.
void ClearPointerSamples();
// The whole path as the program starts: samples, dwell counters, the tracker's centring, half-read
// packets, the button and a pending press look.
void ResetPointerPath();
// The PC mouse at (x, y) on the device screen: user activity, then the path (unsmoothed).
void FeedPointerPosition(int x, int y);
// One pointer sample of the serial-keys unit (two unsigned 16-bit values).
void FeedSerialKeysPointerSample(unsigned x, unsigned y);
// Bytes read from the trackball's or the tracker's port; every complete packet feeds the path.
void FeedTrackballBytes(const uint8_t* bytes, size_t count);
void FeedTrackerBytes(const uint8_t* bytes, size_t count);

// The serial head pointers: their reader threads run from the port's opening to its closing and feed the
// path with every byte they receive. The tracker is first given 6 seconds to start, then its field of view
// (status.FieldOfView) and 'A' to start sending.
class CTrackball : public CCommPort {
public:
    ~CTrackball() override;

protected:
    void Run() override;
};
class CTracker : public CCommPort {
public:
    static constexpr uint32_t START_WAIT_MS = 6000;
    ~CTracker() override;

protected:
    void Run() override;
};
// The head tracker on its serial port. StartTracker opens the port (its reader gives the tracker time to
// settle, then sends the field of view and 'A'); 1 when it runs. The product maps no serial port to a host
// device, so on the PC the tracker never runs.
constexpr const char* TRACKER_PORT_NAME = "COM2";
constexpr int TRACKER_BAUD = 9600;
extern CTracker head_tracker;
int StartTracker();
void StopTracker();
int bTrackerRunning();
// The tracker's field-of-view command for status.FieldOfView 0..2: 'L', 'D' or 'H'.
uint8_t FieldOfViewByte(int field_of_view);
// Sends the current field of view to the tracker when its port is open (after Field of View changed).
void SendFieldOfView();

// The pointer colours, in the order the access menu's Pointer Color steps through them, and the index of a
// colour among them (3, red, when it is not one of them: the colour the pointer is drawn in).
constexpr plat::COLORREF POINTER_COLOURS[] = {0x000000, 0x777777, 0x00FFFF, 0x0000FF,
                                              0x00CC00, 0xFF0000, 0xCC00CC, 0xDDDDDD};
int HpColorIndex(plat::COLORREF colour);

// A menu opens under the pointer: the key it was on is forgotten, so a pointer resting there does not
// select the item that now lies under it; the pointer picks a key again once it moves. The menu loop
// reaches it through the upcall ResetPointerDwellTarget.
void ResetDwellTarget();
// The key under the pointer now (-1 none), for the manual selection of the pointer technique.
int GetPointerKey();
// The key the pointer frame was put on last (-1 none: taken off, or never put up).
int GetFramedPointerKey();
// The pointer position the path ended at last (not clamped).
void GetPointerPosition(int* x, int* y);

// CC-HP-MODE-ON: CC-HP mode on, and the tracker's current position becomes the centre (400, 300).
void SetCCHPModeOn();
// CC-HP-MODE-OFF.
void SetCCHPModeOff();
// DISABLE-HEADPTR: head-pointer input is ignored while message box 742 is up.
void ShowDisableHeadPointerBox();

void RegisterHeadPointerFunctions();

// ---- The decisions of the path, free of side effects ----

// The settings the smoothing reads.
struct PointerAdjust {
    int horiz = 5;      // status.HorizAdjust 0..10
    int vert = 5;       // status.VertAdjust 0..10
    int averaging = 1;  // status.Averaging 0..5
};

// Smoothing of pointer samples. Positions stay within -150..950 by -100..700 (relative sources); the key
// under the pointer is looked up at the position clamped to the 800 x 600 screen.
class CPointerSmoother {
public:
    void Clear();
    // An absolute sample (tracker, serial keys): averaged with the two samples before it when close to them,
    // then held in a hysteresis window per axis so small jitter does not move the pointer.
    void Absolute(int x, int y, const PointerAdjust& adjust);
    // A relative move (trackball), scaled by the gain of the adjust setting.
    void RelativeScaled(int dx, int dy, const PointerAdjust& adjust);
    // A position taken as it is (PC mouse).
    void Place(int x, int y);
    int X() const { return m_x; }
    int Y() const { return m_y; }

private:
    struct Axis {
        int prev1 = 0, prev2 = 0;
        int low = 0;
        bool seeded = false;
    };
    static int Smooth(Axis& axis, int value, int bound, int width);
    Axis m_ax, m_ay;
    int m_x = 400;
    int m_y = 300;
};

// One trackball packet (three-byte serial mouse protocol): a relative move and the button.
struct TrackballPacket {
    int dx;
    int dy;
    int bButton;
};
// Trackball bytes to packets: a byte with bit 6 set starts a packet, the third byte completes it; a byte
// that cannot start a packet is dropped.
class CTrackballDecoder {
public:
    bool Feed(uint8_t byte, TrackballPacket* packet);

private:
    uint8_t m_bytes[3] = {};
    int m_count = 0;
};

// One tracker packet: the raw head angles.
struct TrackerPacket {
    int x;  // 0 .. 0x1FFFF
    int y;  // 0 .. 0xFFFF
};
// Tracker bytes to packets: a byte with bit 7 set starts a packet (even in the middle of one), the fifth
// byte completes it; bytes after a complete packet until the next start are dropped.
class CTrackerDecoder {
public:
    bool Feed(uint8_t byte, TrackerPacket* packet);

private:
    uint8_t m_bytes[5] = {};
    int m_count = 0;
};

// The screen position of raw tracker angles (before offsets), for the adjust settings 0..10.
int TrackerScreenX(int raw_x, int horiz);
int TrackerScreenY(int raw_y, int vert);
// The same during the tracker test (hp_paused): fixed divisors 56 and 65.
int TrackerTestScreenX(int raw_x);
int TrackerTestScreenY(int raw_y);

// The offsets that keep the tracker's picture of the head on the screen: moving the head beyond an edge
// pushes the offset, so turning back moves the pointer at once.
class CTrackerOffsets {
public:
    // Adds the offsets to a converted position and keeps it within -150..950 by -100..700.
    void Apply(int* x, int* y);
    // Centres: the converted position (x, y) becomes (400, 300).
    void Centre(int x, int y);
    int XOffset() const { return m_x; }
    int YOffset() const { return m_y; }

private:
    int m_x = 0;
    int m_y = 0;
};

// The serial-keys unit's pointer sample in screen pixels.
int SerialKeysScreenX(unsigned x, int horiz);
int SerialKeysScreenY(unsigned y, int vert);

// The dwell counters (one per key code 0..245) and what one dwell tick decides.
constexpr int DWELL_KEYS = 246;
struct DwellTickResult {
    int release_key = -1;  // the owed release of the last dwell-selected key
    int select_key = -1;   // the key to select now
    bool stop_repeat = false;
    bool remove_frame = false;
};
class CDwell {
public:
    void Clear();
    // A new absolute sample arrived (0), or the source is relative (-1).
    void SetAbsoluteAge(int ticks) { m_ticks_since_absolute = ticks; }
    // One tick: key_under the key under the pointer (-1 none), bAuto Selection Type AUTO, bBusy a selection
    // still running, threshold_units the acceptance time, bReleaseOwed the last key still waits for its
    // release.
    DwellTickResult Tick(int key_under, bool bAuto, bool bBusy, int threshold_units, bool bReleaseOwed);
    // The key was selected: it becomes the last dwell-selected key and every counter is cleared.
    void Selected(int key);
    int LastKey() const { return m_last_key; }
    int Counter(int key) const { return key >= 0 && key < DWELL_KEYS ? m_counters[key] : 0; }

private:
    int m_counters[DWELL_KEYS] = {};
    int m_last_key = -1;
    int m_ticks_since_absolute = -1;
};
