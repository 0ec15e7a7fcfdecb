// Device I/O services of the PC edition: reporting, beeps, tones, file search, power-down and audio-route
// timers, hardware stubs.
#include "base/io.h"

#include <atomic>
#include <cstring>
#include <string>

#include "base/Settings.h"
#include "base/timers.h"
#include "base/upcalls.h"
#include "platform/app.h"
#include "platform/beep.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/msgbox.h"
#include "platform/msgpump.h"
#include "platform/paths.h"
#include "platform/window.h"

// Failed checks pass through ReportBox, which logs them and brings their display to the main
// thread. PlayTone turns the volume settings into one attenuation per channel, records them in
// tone_registers and sounds the tone if a channel is audible. FindFirst and FindNext share one
// search, so a new FindFirst ends the search before it. CheckIdleAlarm feeds one screen coordinate
// into the shared gesture state, which InitGestureInput must have filled from the settings, and
// sounds a tone when the movement is complete.
plat::CCriticalSection timer_cs;
std::atomic<int> reporting_on{1};
int device_quit = 0;
uint32_t test_mode = 0;

// Negative means no timer yet; RestartInactivityTimer then only lights the screen.
int inactivity_timer = -1;
int power_down_count = 0;
int wake_timer = -1;

int audio_route_timer = -1;
uint8_t audio_route_pending = 0;
uint8_t audio_route_applied = 0;

namespace {

constexpr const char* REPORTING_MARKER = "VOC\\REPORTING.OFF";
// Attenuation runs the other way from volume: 20 is silence, 0 is full loudness.
constexpr int SILENT_ATTENUATION = 20;
// One timer unit is therefore 10 ms.
constexpr int UNITS_PER_MINUTE = 6000;
// Minutes by status.AutoPowerDown, which must be 0..3; 0 switches the timer off.
constexpr int AUTO_POWER_DOWN_MINUTES[] = {0, 2, 5, 10};

ToneRegisters tone_registers{};
// Flags of the latest tone, reused by a call that passes 0; 3 selects speaker and earphone.
int last_tone_flags = 3;

plat::CFileFind file_find;
int find_attrib = 0;

void DoNothing() {}

const char* TextOrEmpty(const char* text) {
    return text != nullptr ? text : "";
}

// The file name without its host folders.
const char* BaseName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

bool IsRandomKeysTest() {
    return test_mode == RANDOM_KEYS_TEST;
}

// Fills fil from a search result; false when the name does not fit (reported).
bool FillFileRec(const plat::SFindEntry& entry, FileRec* fil) {
    // The comparison is strict to leave room for the NUL. NextAdmittedEntry passes over an entry
    // refused here and goes on searching.
    if (!ZEPH_ASSERT(entry.name.size() < sizeof(fil->name))) return false;
    fil->attrib = static_cast<int>(entry.attributes);
    std::memcpy(fil->name, entry.name.c_str(), entry.name.size() + 1);
    // The 64-bit size is split in two halves: 5 GiB (0x140000000) gives high 1 and low 0x40000000.
    fil->size_high = static_cast<uint32_t>(entry.size_bytes >> 32);
    fil->size_low = static_cast<uint32_t>(entry.size_bytes);
    fil->bFolder = (entry.attributes & plat::FILE_ATTR_DIRECTORY) != 0;
    return true;
}

// The next entry of the open search that the attribute mask admits (0), or 1.
int NextAdmittedEntry(plat::SFindEntry& entry, bool found, FileRec* fil) {
    for (; found; found = file_find.FindNext(entry)) {
        const bool is_folder = (entry.attributes & plat::FILE_ATTR_DIRECTORY) != 0;
        // Folders are the only entries the mask can exclude; files pass whatever their attributes.
        if (is_folder && (find_attrib & plat::FILE_ATTR_DIRECTORY) == 0) continue;
        if (FillFileRec(entry, fil)) return 0;
    }
    return 1;
}

// Shows the report on the main thread; No ends the program in order, without saving.
void AskToKeepRunning(const std::string& text) {
    // Yes and Cancel both carry on; No alone ends the program.
    if (plat::ShowMessageBox(text, "Program Error!", plat::MB_YESNOCANCEL) != plat::IDNO) return;
    EndProgramWithoutSaving();
}

// Shows a report on the main thread: the device's own panel while the device loop runs, else the box.
void ShowReport(const std::string& expr, const std::string& file, const std::string& lineText) {
    if (ShowReportOnDevice(expr.c_str(), file.c_str(), lineText.c_str())) return;
    AskToKeepRunning("File: " + file + "\nLine: " + lineText + "\nExpr: " + expr +
                     "\n\nSomething very bad has happened.\nDo you want to keep running anyway?");
}

// The gesture state. low and high start beyond any screen coordinate.
constexpr int GESTURE_LOW_START = 75000;
constexpr int ALARM_TONE_HZ = 3000;
constexpr int ALARM_TONE_MS = 500;
struct GestureState {
    int enabled = 0;
    int orientation = 0;  // 0: y, else x
    int delay_units = 0;
    int reps = 0;
    int distance_px = 0;
    int running = 0;
    int count = 0;
    int low = GESTURE_LOW_START;
    int high = 0;
    int direction = 1;  // 1: tracking the lowest point, 0: the highest
    int timer = -1;
};
GestureState gesture;

// In timer units of 10 ms: the first entry is 30 ms, the last 5 seconds.
constexpr int TIME_TABLE_UNITS[22] = {3,   10,  20,  30,  40,  50,  60,  70,  80,  90,  100,
                                      110, 120, 130, 140, 150, 170, 200, 250, 300, 400, 500};

bool bGestureTimerExpired() {
    // A gesture without a timer counts as expired, so no swing is counted when none could be
    // allocated.
    return gesture.timer < 0 || bTimerExpired(gesture.timer);
}

}  // namespace

bool bIsDeviceQuitting() {
    return device_quit || plat::IsQuitRequested();
}

void ReportAssertion(const char* expr, const char* file, int line) {
    const std::string line_text = std::to_string(line);
    ReportBox(expr, BaseName(TextOrEmpty(file)), line_text.c_str());
}

void ReportBox(const char* expr, const char* file, const char* lineText) {
    // Switching reporting off silences the log entry as well as the box.
    if (!reporting_on) return;
    ZLOG_ERROR(plat::ELogChannel::RUNTIME, "assertion: %s (%s, line %s)", TextOrEmpty(expr),
               TextOrEmpty(file), TextOrEmpty(lineText));
    // The texts are copied because a queued report runs after this call has returned, when the
    // caller's buffers, such as line_text in ReportAssertion, may be gone.
    const std::string expr_text = TextOrEmpty(expr);
    const std::string file_text = TextOrEmpty(file);
    const std::string line_text = TextOrEmpty(lineText);
    if (plat::IsMainThread()) {
        ShowReport(expr_text, file_text, line_text);
        return;
    }
    // Once shutdown has begun the main thread no longer answers boxes for other threads (it may be joining
    // them): their reports are only logged.
    if (bIsDeviceQuitting()) return;
    // The failing thread may hold a lock the main thread is waiting for (the timer thread holds timer_cs
    // around every callback), so the report is queued and the failing thread goes on at once.
    plat::PostToMainThread(
        [expr_text, file_text, line_text] { ShowReport(expr_text, file_text, line_text); });
}

void InitReporting() {
    // The marker's presence means off, which carries the choice over to the next start.
    reporting_on = plat::FileExists(REPORTING_MARKER) ? 0 : 1;
}

void ToggleReporting() {
    if (reporting_on) {
        // The flag changes before the file work, so the choice holds for this run even if the
        // marker cannot be written; that failure is only logged.
        reporting_on = 0;
        plat::CreateFolder("VOC");
        if (!plat::SaveFileAtomically(REPORTING_MARKER, ""))
            ZLOG_WARN(plat::ELogChannel::RUNTIME, "%s", plat::GetLastFileError().c_str());
    } else {
        reporting_on = 1;
        if (plat::FileExists(REPORTING_MARKER) && !plat::DeleteFile(REPORTING_MARKER))
            ZLOG_WARN(plat::ELogChannel::RUNTIME, "%s", plat::GetLastFileError().c_str());
    }
}

int ErrorBeep(int bForce) {
    if (IsRandomKeysTest()) return 1;
    // bForce overrides the NoRasp setting, but not the silence of the random-keys test above.
    if (status.NoRasp && !bForce) return 1;
    plat::PlayMessageBeep(plat::BEEP_EXCLAMATION);
    return 1;
}

int SimpleBeep(int, int) {
    if (IsRandomKeysTest()) return 0;
    plat::PlayMessageBeep(plat::BEEP_SIMPLE);
    return 1;
}

// Gives a loudness that PlayTone subtracts from 20. Level 2 at volume 5 gives 1.6 + 1.8 + 15.9 -
// 4.5 + 0.5 = 15.3, cut to 15, thus attenuation 5. From level 5 up the result is 20, which leaves
// no attenuation.
int ToneLevel(int level, int volume) {
    if (level < 1 || volume == 0) return 0;
    if (level >= 5) return SILENT_ATTENUATION;
    return static_cast<int>(0.16 * level * volume + 0.9 * level + 15.9 - 0.9 * volume + 0.5);
}

// The PC's tone output is always enabled; the channels are the internal speaker (byte 0), the earphone
// (byte 1) and the external speaker (byte 2).
void PlayTone(int freqHz, int duration, int flags, int bScan) {
    if (flags == 0) flags = last_tone_flags;
    last_tone_flags = flags;
    const int level = bScan ? status.ScanBeepVolume : status.BeepVolume;
    int ear_level = status.EarVolume;
    int speaker_level = status.Volume;
    // Flag 0x08 uses the volume settings as they are; without it the beep level scales them.
    if ((flags & 0x08) == 0) {
        ear_level = ToneLevel(level, status.EarVolume);
        // Adding 0.9 before the cut keeps small settings audible: level 1 at volume 1 gives 0.2 +
        // 0.9 = 1.1, so 1, while level 0 stays 0.
        speaker_level = static_cast<int>(level / 5.0 * status.Volume + 0.9);
    }
    int channels[3] = {SILENT_ATTENUATION, SILENT_ATTENUATION, SILENT_ATTENUATION};
    if (flags & 1) channels[status.ExtSpeaker ? 2 : 0] = SILENT_ATTENUATION - speaker_level;
    if (flags & 2) channels[1] = SILENT_ATTENUATION - ear_level;

    // The period is in steps of 10 microseconds: 3000 Hz gives 33. The test also avoids dividing
    // by zero.
    const uint32_t period = freqHz > 0 ? static_cast<uint32_t>(100000 / freqHz) : 0;
    const uint32_t duration_ms = duration > 0 ? static_cast<uint32_t>(duration) : 0;
    tone_registers.levels = static_cast<uint32_t>(channels[0] & 0xFF) |
                            static_cast<uint32_t>(channels[1] & 0xFF) << 8 |
                            static_cast<uint32_t>(channels[2] & 0xFF) << 16;
    // Period in the low half, duration in tenths of a millisecond in the high half: 500 ms is
    // stored as 5000. Above 6,553 ms the stored duration wraps; the tone played below uses the
    // full duration.
    tone_registers.timing = (period & 0xFFFF) | ((duration_ms * 10) & 0xFFFF) << 16;

    const bool audible = channels[0] < SILENT_ATTENUATION || channels[1] < SILENT_ATTENUATION ||
                         channels[2] < SILENT_ATTENUATION;
    // The registers above are updated even when nothing is sounded.
    if (audible && freqHz > 0 && duration_ms > 0) plat::PlayTone(static_cast<uint32_t>(freqHz), duration_ms);
}

ToneRegisters GetToneRegisters() {
    return tone_registers;
}

int FindFirst(const char* pattern, int attrib, FileRec* fil) {
    file_find.Close();
    // Kept for FindNext, which takes no mask of its own.
    find_attrib = attrib;
    plat::SFindEntry entry;
    const bool found = file_find.FindFirst(TextOrEmpty(pattern), entry);
    return NextAdmittedEntry(entry, found, fil);
}

int FindNext(FileRec* fil) {
    plat::SFindEntry entry;
    const bool found = file_find.FindNext(entry);
    return NextAdmittedEntry(entry, found, fil);
}

void CloseFind() {
    file_find.Close();
}

int RestartInactivityTimer() {
    plat::SetScreenDark(false);
    const int setting = status.AutoPowerDown;
    if (setting == 0 || inactivity_timer < 0) return 0;
    // The first restart after a power-down also starts the wake timer, for 10 units (100 ms). The
    // count is cleared below, so later restarts skip this.
    if (power_down_count > 0) {
        plat::CScopedLock lock(timer_cs);
        AllocTimerOnce(&wake_timer);
        InitTimer(wake_timer, 10, DoNothing);
        RestartTimer(wake_timer);
    }
    power_down_count = 0;
    // Setting 2, for example, means 5 minutes, or 30,000 units.
    return StartTimer(inactivity_timer, AUTO_POWER_DOWN_MINUTES[setting] * UNITS_PER_MINUTE);
}

void PowerDownDevice() {
    // Nothing is really switched off: the screen goes dark and the count tells WakeFromPowerDown
    // that a wake-up is due.
    ++power_down_count;
    plat::SetScreenDark(true, "Powered down to save energy.\nTouch the screen or press a key to wake it.");
}

int WakeFromPowerDown() {
    // Must be read before the restart, which can clear the count.
    const int powered_down = power_down_count > 0;
    RestartInactivityTimer();
    return powered_down;
}

void CreateAudioRouteTimer() {
    AllocTimerOnce(&audio_route_timer);
    InitTimer(audio_route_timer, UNITS_PER_MINUTE, DoNothing);
}

int RestartAudioRouteTimer() {
    if (audio_route_timer < 0) return 0;
    const bool ext_speaker = status.ExtSpeaker != 0;
    const bool earphone = status.UseEarphone != 0;
    // Records the wanted route only; audio_route_applied is left as it is.
    audio_route_pending = static_cast<uint8_t>((ext_speaker ? AUDIO_ROUTE_EXT_SPEAKER : 0) |
                                               (earphone ? AUDIO_ROUTE_EARPHONE : 0));
    // The earphone alone waits 1 unit (10 ms); every other combination waits 200 units (2
    // seconds).
    const int period = !ext_speaker && earphone ? 1 : 200;
    return StartTimer(audio_route_timer, period);
}

int GetFreeMemory(int) {
    return 5000000;
}

int CheckFreeMemory() {
    return 1;
}

int bEditAllowed() {
    return 1;
}

int ReadHwRegister(int) {
    return 0;
}

namespace {
std::atomic<CRegisterBus::Sink> register_sink{nullptr};
}  // namespace

void CRegisterBus::InstallSink(Sink sink) {
    register_sink = sink;
}

int CRegisterBus::WriteRegs(int reg, const uint8_t* data, int count) {
    // The sink is loaded once, so the test and the call use the same pointer even if it is
    // replaced meanwhile. Without a sink the write is dropped and still answers 1.
    if (Sink sink = register_sink.load(); sink && count > 0) sink(reg, data, count);
    return 1;
}

int CRegisterBus::WriteReg(int reg, int value) {
    // Only the low byte is sent: 0x1FF goes out as 0xFF.
    const uint8_t byte = uint8_t(value);
    return WriteRegs(reg, &byte, 1);
}

int TimeTableUnits(int index) {
    if (index < 0) index = 0;
    if (index > 21) index = 21;
    return TIME_TABLE_UNITS[index];
}

// For start-up only, since a timer still held would be forgotten without being freed. The settings
// are copied, so later changes to status do not reach the gesture until this runs again.
void InitGestureInput() {
    gesture.timer = -1;  // start-up: the timer table is fresh
    gesture.enabled = status.Gesturing;
    gesture.orientation = status.GestOrientation;
    gesture.delay_units = TimeTableUnits(status.GestDelayTime);
    gesture.reps = status.GestReps;
    gesture.distance_px = status.GestDistance;
    ResetGesture();
}

// Clears the progress of a gesture and frees its timer, but keeps the copied settings.
void ResetGesture() {
    gesture.count = 0;
    gesture.running = 0;
    gesture.direction = 1;
    gesture.low = GESTURE_LOW_START;
    gesture.high = 0;
    if (gesture.timer >= 0) FreeTimer(&gesture.timer);
}

// Counts rises of at least distance_px, with a fall of that size between them, and returns 1 once
// reps are reached in time. With distance 50 and reps 2, samples 100, 160, 105, 105, 160 count a
// rise at the first 160, accept the fall at the second 105 and complete at the last 160.
int GestureSample(int v) {
    if (v < gesture.low) {
        // A new lowest point before any counted rise starts the gesture afresh, so the time runs
        // from the latest low.
        if (gesture.running && gesture.count == 0) ResetGesture();
        gesture.low = v;
        return 0;
    }
    // The timer starts once per attempt and is not restarted by later swings: delay_units limits
    // the whole gesture, not each swing.
    if (!gesture.running) {
        gesture.running = 1;
        gesture.timer = AllocTimer();
        if (gesture.timer >= 0) StartTimer(gesture.timer, gesture.delay_units);
    }
    if (gesture.direction == 1) {
        if (v - gesture.low < gesture.distance_px) return 0;
        if (bGestureTimerExpired()) {
            // Too late: the count is lost and this sample becomes the new starting point. low is
            // set after the reset, which would otherwise leave it at 75000.
            ResetGesture();
            gesture.high = v;
        } else {
            ++gesture.count;
            gesture.high = v;
            gesture.direction = 0;
        }
        gesture.low = v;
    } else {
        if (v > gesture.high) gesture.high = v;
        // Reached only by a sample not below low, so a fall is accepted when the movement pauses
        // or turns, not while it still sinks.
        if (gesture.high - v < gesture.distance_px) return 0;
        if (bGestureTimerExpired()) {
            ResetGesture();
            gesture.high = v;
        } else {
            gesture.direction = 1;
        }
        gesture.low = v;
    }
    if (gesture.count < gesture.reps) return 0;
    ResetGesture();
    return 1;
}

void CheckIdleAlarm(int x, int y) {
    if (!gesture.enabled) return;
    // Follows a single axis, y for orientation 0 and x otherwise. Flags 3 sound speaker and
    // earphone, at the beep volume rather than the scan beep volume.
    if (GestureSample(gesture.orientation ? x : y)) PlayTone(ALARM_TONE_HZ, ALARM_TONE_MS, 3, 0);
}
