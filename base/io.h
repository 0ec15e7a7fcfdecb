// Device I/O services: assertion reporting, the two beeps, the tone generator, the head-movement alarm
// gesture, DOS-style file search, the inactivity (power-down) and audio-route timers, the time table of the
// time settings, and the hardware stubs of the PC edition. It also owns
// timer_cs, the io lock under which the timer tick and every timer callback run.
//
// Consistency checks report through ReportAssertion and then go on to handle the bad case themselves:
//
//     if (!ZEPH_ASSERT(index < count)) return -1;   // reported with expression text, file and line
//
// Call InitReporting() once at start-up (after the data folder is set): while "VOC\REPORTING.OFF" exists no
// report is shown. A report shows the PC message box "Program Error!"; answering No asks for an orderly
// shutdown (EndProgramWithoutSaving, base/upcalls.h: ShutDownDevice without saving). Any thread may report:
// off the main thread the box is queued to the main thread and the reporting thread goes on at once; once
// shutdown has begun such reports are only logged.
#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>

#include "platform/sync.h"

// The io lock: the timer tick and every timer callback run inside it; device code takes it when it starts or
// stops timers whose callbacks share its data. Lock order: timer_cs before the screen lock.
extern plat::CCriticalSection timer_cs;

// 1 unless "VOC\REPORTING.OFF" exists.
extern std::atomic<int> reporting_on;

// 0 while running; 1 once a shutdown was requested. Only goes from 0 to 1 (ResetDeviceLoopState aside).
extern int device_quit;
// True once a shutdown was requested (by the device or by the platform).
bool bIsDeviceQuitting();

// Reports a failed consistency check: the line number becomes text, then ReportBox.
void ReportAssertion(const char* expr, const char* file, int line);
// Shows the error report (unless reporting is off). A No answer ends the program in order without saving
// (EndProgramWithoutSaving, base/upcalls.h); a report the device loop can show goes on its own screen.
void ReportBox(const char* expr, const char* file, const char* lineText);

// The expression's value; when false it is reported first. The caller goes on either way.
#define ZEPH_ASSERT(expr) (static_cast<bool>(expr) || (ReportAssertion(#expr, __FILE__, __LINE__), false))

// reporting_on := the marker file is absent.
void InitReporting();
// Flips reporting_on and creates (off) or deletes (on) the marker file.
void ToggleReporting();

// The error beep (a user error). While status.NoRasp is set only when bForce. Returns 1.
int ErrorBeep(int bForce);
// The plain beep; 0 (silent) during the random-keys test, else 1.
int SimpleBeep(int kind = 0, int unused = 0);

// The device's tone generator: frequency in Hz, duration in ms, flags 1 speaker, 2 earphone, 3 both, 0 the
// last flags; bit 0x08 takes the attenuations straight from the volume settings. bScan selects the scan
// beep level. Writes the two register words and makes the tone audible.
void PlayTone(int freqHz, int duration, int flags, int bScan);
// Attenuation (0 loud .. 20 silent) for a beep level and a volume setting.
int ToneLevel(int level, int volume);
// The emulated tone-generator register words written by the last PlayTone.
struct ToneRegisters {
    uint32_t levels;  // byte 0..2: channel attenuations (20 = silent)
    uint32_t timing;  // low 16 bits: period = 100000 / freqHz (0 for 0 Hz); high 16 bits: duration * 10
};
ToneRegisters GetToneRegisters();

// The head-movement alarm gesture: a head-tracker user calls for help by moving the head back and forth
// along one axis. Every head-tracker sample goes to CheckIdleAlarm; after status.GestReps swings of at
// least status.GestDistance pixels, all inside the delay (the time-table entry of status.GestDelayTime,
// timed from the first move), the alarm tone sounds while status.Gesturing is on.
//
//     InitGestureInput();              // at start-up and whenever the gesture settings change
//     CheckIdleAlarm(x, y);            // each tracker sample, in screen pixels
//
// Called by the tracker's reader thread, and once at start-up (the timer table is fresh then); the gesture
// timer is a software timer.
void InitGestureInput();
// Forgets the swing in progress and frees the gesture timer.
void ResetGesture();
// Feeds one coordinate; 1 when the gesture is complete (the state is then reset), else 0.
int GestureSample(int v);
// With the alarm on, feeds the y coordinate (x with status.GestOrientation set) and sounds the alarm tone
// (3000 Hz, 500 ms, speaker and earphone) when the gesture is complete.
void CheckIdleAlarm(int x, int y);

// The period of a time setting (ScanSpeed, AccTime, AccTimeHp, GestDelayTime ...; index 0..21, clamped) in
// timer units of 10 ms.
int TimeTableUnits(int index);

// One entry of a file search.
struct FileRec {
    int attrib;  // FILE_ATTR_* bits (platform/paths.h)
    char name[260];
    uint32_t size_high;
    uint32_t size_low;
    int bFolder;  // attrib has 0x10
};
// 0 found, 1 none. Folders are skipped unless attrib has 0x10. A second FindFirst ends the previous search.
int FindFirst(const char* pattern, int attrib, FileRec* fil);
// 0 found, 1 at the end or when no search is open.
int FindNext(FileRec* fil);
void CloseFind();

// The power-down countdown: a timer allocated at start-up (-1 before), and the number of power-downs since
// the last user activity (the power-down code counts them).
extern int inactivity_timer;
extern int power_down_count;
// Runs for 10 units after a wake-up from power-down (allocated on first use, -1 before).
extern int wake_timer;
// Records user activity: restarts the power-down countdown from status.AutoPowerDown (0 when it is off)
// and lights a dark screen again.
int RestartInactivityTimer();
// Auto power-down, the inactivity timer's callback (any thread): the device screen goes dark (the window
// shows black; nothing drawn is lost and the program runs on) and power_down_count counts it.
void PowerDownDevice();
// For an input (a PC key, a switch): records the activity; 1 when the device was powered down, and the
// input, which only woke it, is then dropped by its caller.
int WakeFromPowerDown();
// The audio-route timer (6000 units, empty callback) and its re-programming after an earphone or external
// speaker change: the new route goes into audio_route_pending and the timer restarts (1 unit when the
// earphone is used, else 200); when it has expired the speech front end moves the pending route into
// audio_route_applied. The PC has no earphone jack: the use-earphone option stands for a present earphone.
constexpr uint8_t AUDIO_ROUTE_EXT_SPEAKER = 0x01;
constexpr uint8_t AUDIO_ROUTE_EARPHONE = 0x02;
extern int audio_route_timer;
extern uint8_t audio_route_pending;
extern uint8_t audio_route_applied;
void CreateAudioRouteTimer();
int RestartAudioRouteTimer();

// PC stubs of the device hardware.
int GetFreeMemory(int unused);
int CheckFreeMemory();
int bEditAllowed();
int ReadHwRegister(int reg);

// The audio registers: the earphone's and the speaker's codec, the audio chip's mixer, and the audio output
// route with its two routes.
constexpr int EAR_CODEC_REGISTER = 130;
constexpr int SPEAKER_CODEC_REGISTER = 132;
constexpr int AUDIO_MIXER_REGISTER = 216;
constexpr int AUDIO_OUTPUT_REGISTER = 134;
constexpr int AUDIO_OUTPUT_TO_BLUETOOTH = 224;
constexpr int AUDIO_OUTPUT_TO_DEVICE = 225;

// The device's audio and display registers (130 and 132 audio levels and brightness, 134 the audio output
// route, 216 the audio chip's mixer). The PC has no such hardware: a write reaches the installed sink, none
// by default, and answers 1. Tests install a sink that records the writes.
class CRegisterBus {
public:
    using Sink = void (*)(int reg, const uint8_t* data, int count);
    int WriteRegs(int reg, const uint8_t* data, int count);
    int WriteRegs(int reg, std::initializer_list<uint8_t> bytes) {
        return WriteRegs(reg, bytes.begin(), int(bytes.size()));
    }
    // One byte (the low byte of value).
    int WriteReg(int reg, int value);
    // Any thread may write; the sink is called on the writer's thread. nullptr removes it.
    static void InstallSink(Sink sink);
};

// The random-keys test mode word (0 off); while it is set the beeps stay silent.
constexpr uint32_t RANDOM_KEYS_TEST = 0x8437843B;
extern uint32_t test_mode;
