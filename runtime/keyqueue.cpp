// The key event queue, the key auto-repeat timer, the blocking waits and the message-pump step.
#include "runtime/keyqueue.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>

#include "base/Settings.h"
#include "base/clock.h"
#include "base/fncodes.h"
#include "base/io.h"
#include "base/timers.h"
#include "base/upcalls.h"
#include "platform/app.h"
#include "platform/beep.h"
#include "platform/clock.h"
#include "platform/msgpump.h"
#include "runtime/globals.h"
#include "runtime/randomkeys.h"
#include "runtime/sysmsg.h"
#include "runtime/timetext.h"
#include "screen/Editor.h"
#include "screen/menu.h"
#include "speech/speech.h"
#include "vocab/iconpred.h"

plat::CEvent key_event(plat::CEvent::EReset::AUTO);
int pc_key_pending = 0;
int app_command = 0;
uint8_t user_activity = 0;
int wait_flag40 = 0;
int key_select_mode = 0;
int power_key_disabled = 0;

namespace {

constexpr int POWER_KEY_RELEASE = POWER_KEY | KEY_RELEASE;
// A power key whose release never arrives still turns the device off after this long.
constexpr uint32_t POWER_RELEASE_WAIT_MS = 3000;

// Write index in bits 0-2, read index in bits 3-5 of one index byte; empty when the two are equal, so at
// most seven codes are unread.
struct KeyEventQueue {
    KEYCODE keys[KEY_QUEUE_SIZE] = {};
    uint8_t index = 0;
};

std::mutex queue_mutex;
KeyEventQueue queue;
// The PC characters typed and not yet taken, oldest first (under queue_mutex).
std::deque<int> pc_chars;
std::atomic<int> last_key{0};
int key_timer = -1;
std::atomic<bool> return_when_idle{false};
IdleInputHook idle_input_hook = nullptr;
BetweenKeysWork between_keys_work = nullptr;
IdleStep idle_step = nullptr;
// The clock on the status strip shows the minute: it is checked just after each minute begins, and once a
// second while its text could not be drawn (a menu covered it) or was drawn over. The check may wait up to
// half a second for another timer's wake-up (the caret's blink), so that it seldom wakes the device alone.
constexpr int CLOCK_CHECK_UNITS = 100;
constexpr int CLOCK_CHECK_SLACK_UNITS = 50;
constexpr int UNITS_PER_SECOND = 100;
constexpr int SECONDS_PER_MINUTE = 60;
// Every producer of input wakes the wait (see WaitIdle); the limit only bounds a wake-up that never comes.
constexpr uint32_t IDLE_WAIT_LIMIT_MS = 60000;
int clock_timer = -1;
char shown_clock_text[TIME_TEXT_SIZE] = "";
bool clock_covered = false;

// {first delay, repeat period} in 10 ms units, by status.AutoRepeat.
constexpr int AUTO_REPEAT_TIMES[22][2] = {
    {0, 0},     {80, 10},   {100, 20},  {100, 30},  {125, 40},  {150, 50},  {150, 60},  {150, 70},
    {200, 80},  {200, 90},  {200, 100}, {275, 110}, {300, 120}, {325, 130}, {350, 140}, {400, 150},
    {450, 170}, {500, 200}, {600, 250}, {700, 300}, {800, 400}, {1000, 500}};

int WriteIndex(uint8_t index) {
    return index & 7;
}
int ReadIndex(uint8_t index) {
    return (index >> 3) & 7;
}
uint8_t MakeIndex(int write, int read) {
    return uint8_t((write & 7) | ((read & 7) << 3));
}
int CountUnread(uint8_t index) {
    return (WriteIndex(index) - ReadIndex(index) + KEY_QUEUE_SIZE) % KEY_QUEUE_SIZE;
}

void SignalKeyEvent() {
    key_event.Set();
    plat::WakeMessagePump();
}

// Appends one code; false (nothing changed) when seven codes already wait.
bool AppendToRing(int code) {
    std::lock_guard lock(queue_mutex);
    if (CountUnread(queue.index) == KEY_QUEUE_SIZE - 1) return false;
    const int write = WriteIndex(queue.index);
    queue.keys[write] = KEYCODE(code);
    queue.index = MakeIndex(write + 1, ReadIndex(queue.index));
    return true;
}

// The next code of the ring, or -1.
int TakeFromRing() {
    std::lock_guard lock(queue_mutex);
    if (CountUnread(queue.index) == 0) return -1;
    const int read = ReadIndex(queue.index);
    queue.index = MakeIndex(WriteIndex(queue.index), read + 1);
    return queue.keys[read];
}

// The oldest PC character waiting, taken; 0 when none.
int TakePcChar() {
    std::lock_guard lock(queue_mutex);
    if (pc_chars.empty()) return 0;
    const int code = pc_chars.front();
    pc_chars.pop_front();
    return code;
}

void StartRepeat(int bFromPc) {
    if (key_timer < 0 || status.AutoRepeat == 0) return;
    int first_units = 0;
    int period_units = 0;
    GetAutoRepeatTimes(status.AutoRepeat, &first_units, &period_units);
    StartTimer(key_timer, bFromPc ? first_units : period_units);
}

// A code into the ring with the activation beep; a device key (re)starts the auto-repeat, with the first
// delay after a press (bFromPc) and the repeat period after a repeat.
int QueueCode(int code, int bFromPc) {
    if (status.Beeps && ActivationBeepsWanted()) SimpleBeep(int(plat::BEEP_INFORMATION));
    if (code < TOOLBOX_KEY) {
        user_activity = 1;
        StartRepeat(bFromPc);
    }
    ClearSysMsgShown();
    if (!AppendToRing(code)) return 0;
    SignalKeyEvent();
    return 1;
}

// The key timer ran out: the held key comes again, unless predictive selection no longer offers it.
int RepeatHeldKey() {
    WakeCaret();
    const int code = last_key;
    if (!in_menu && !qwerty_shown && GetKeyScanMark(code) == 0) {
        StopKeyTimer();
        return 0;
    }
    return QueueCode(code, 0);
}

void KeyTimerDone() {
    RepeatHeldKey();
}

// Waits (pumping) for the power key's release, then turns the device off.
void HandlePowerKey() {
    const uint32_t start_ms = plat::GetTickCountMs();
    while (!bIsDeviceQuitting()) {
        if (TakeFromRing() == POWER_KEY_RELEASE) break;
        if (plat::GetTickCountMs() - start_ms >= POWER_RELEASE_WAIT_MS) break;
        if (return_when_idle && GetQueuedKeyCount() == 0 && PumpMessage(0, 0) == 0) break;
        RunIdleTasks(1);
    }
    const int bSave = !BatteryEmpty();
    RequestShutDown(bSave, 1);
}

bool bIsConsumedKey(int key) {
    if (key >= STATUS_KEY_CODE && key <= STATUS_KEY_CODE + 3) return !bStatusBarHasItems();
    if (key >= WP_FIRST_KEY && key <= WP_LAST_KEY) return !wp_visible;
    return false;
}

// Whether WaitForKey with these flags accepts the code.
bool bAcceptedByWait(int key, int flags) {
    switch (key) {
        case SPEAK_DISPLAY_KEY:
            if (flags & WAIT_SPEAK_DISPLAY) return true;
            SpeakVisibleText();
            return false;
        case TOOLBOX_KEY:
            return flags & WAIT_TOOLBOX;
        case USER_KEY1:
            return flags & WAIT_USER_KEY1;
        case USER_KEY2:
            return flags & WAIT_USER_KEY2;
        case USER_KEY3:
            return flags & WAIT_USER_KEY3;
        default:
            return !(key & KEY_RELEASE);
    }
}

// The units from now until just after the clock's minute changes: the part of the current second already
// gone lands the check within that second after the change.
int UnitsToNextMinute() {
    DeviceClock now{};
    ReadClock(&now);
    return (SECONDS_PER_MINUTE - std::min<int>(now.second, SECONDS_PER_MINUTE - 1)) * UNITS_PER_SECOND;
}

// Redraws the clock when its text changed and nothing covers it (a pop-up box, the prediction bar, the
// status keys of a modal screen, a screen that takes the whole display); an open menu leaves it in view,
// so it goes on ticking there.
void RefreshClock() {
    if (clock_timer < 0) {
        if (AllocTimerOnce(&clock_timer) < 0) return;
        SetTimerSlack(clock_timer, CLOCK_CHECK_SLACK_UNITS);
        StartTimer(clock_timer, CLOCK_CHECK_UNITS);
        return;
    }
    if (!bTimerExpired(clock_timer)) return;
    char text[TIME_TEXT_SIZE];
    FormatTimeDate(TIME_TEXT_CLOCK, text);
    bool shown = std::strcmp(text, shown_clock_text) == 0;
    if (!shown && !clock_covered && !popup_shown && !wp_visible && !bStatusBarHasItems()) {
        DrawClock();
        std::memcpy(shown_clock_text, text, sizeof(text));
        shown = true;
    }
    StartTimer(clock_timer, shown ? UnitsToNextMinute() : CLOCK_CHECK_UNITS);
}

bool bMayWait(int bWait) {
    return bWait && !doing_mti && test_mode != RANDOM_KEYS_TEST && !return_when_idle;
}

// Waiting for input the main thread sleeps until something happens: a window message, a queued key or
// switch event (posting one wakes the pump), a timer running out (the timer thread wakes the pump after its
// callback ran, for the flags a callback leaves for the idle work) or a quit; the limit only bounds a
// wake-up that never comes.
void WaitIdle() {
    if (plat::IsMainThread()) plat::PumpMessages(bMayWait(1) ? IDLE_WAIT_LIMIT_MS : 0);
    RunIdleTasks(0);
}

}  // namespace

int PushKeyEvent(int code, int bFromPc) {
    if (!bFromPc) return RepeatHeldKey();
    WakeCaret();
    if (code & KEY_RELEASE)
        StopKeyTimer();
    else
        last_key = code;
    return QueueCode(code, 1);
}

int GetCaretFunctionOfPcKey(int pc) {
    switch (pc) {
        case PC_UP:
            return FN_ARROW_UP;
        case PC_LEFT:
            return FN_ARROW_LEFT;
        case PC_RIGHT:
            return FN_ARROW_RIGHT;
        case PC_DOWN:
            return FN_ARROW_DOWN;
        case PC_HOME:
            return FN_HOME;
        case PC_END:
            return FN_END;
        case PC_PAGE_UP:
            return FN_PAGE_UP;
        case PC_PAGE_DOWN:
            return FN_PAGE_DOWN;
        default:
            return 0;
    }
}

void PostPcChar(int code) {
    if (code == 0) return;
    {
        std::lock_guard lock(queue_mutex);
        pc_chars.push_back(code);
    }
    SignalKeyEvent();
}

int PeekPcChar() {
    std::lock_guard lock(queue_mutex);
    return pc_chars.empty() ? 0 : pc_chars.front();
}

void ClearPcChars() {
    std::lock_guard lock(queue_mutex);
    pc_chars.clear();
}

int PostKey(int code) {
    return PushKeyEvent(code, 1);
}

int PopKeyEvent(int bRaw) {
    pc_key_pending = 0;
    const int code = TakeFromRing();
    if (code < 0) {
        pc_key_pending = TakePcChar();
        return pc_key_pending ? 0 : -1;
    }
    if (bIsConsumedKey(code)) return -1;
    if (code < TOOLBOX_KEY) user_activity = 1;
    if (code == POWER_KEY && !bRaw) {
        if (!power_key_disabled) HandlePowerKey();
        return -1;
    }
    return code;
}

int PopKeyRaw() {
    const int key = PopKeyEvent(1);
    if (key != 0 || pc_key_pending == 0) return key;
    switch (pc_key_pending) {
        case PC_F1:
            return TOOLBOX_KEY;
        case PC_F2:
            return USER_KEY1;
        case PC_F7:
            return USER_KEY2;
        case PC_F3:
            return POWER_KEY;
        default:
            return 0;
    }
}

unsigned char PushBackKeys(const unsigned short* keys, int count) {
    if (count <= 0) return 0;
    {
        std::lock_guard lock(queue_mutex);
        const int room = KEY_QUEUE_SIZE - 1 - CountUnread(queue.index);
        int read = ReadIndex(queue.index);
        for (int i = (count < room ? count : room) - 1; i >= 0; --i) {
            read = (read + KEY_QUEUE_SIZE - 1) % KEY_QUEUE_SIZE;
            queue.keys[read] = keys[i];
        }
        queue.index = MakeIndex(WriteIndex(queue.index), read);
    }
    SignalKeyEvent();
    return static_cast<unsigned char>(keys[0] & 0xFF);
}

int FlushKeyQueue() {
    int dropped = 0;
    {
        std::lock_guard lock(queue_mutex);
        dropped = CountUnread(queue.index);
        queue.index = MakeIndex(WriteIndex(queue.index), WriteIndex(queue.index));
    }
    StopKeyTimer();
    return dropped;
}

int GetQueuedKeyCount() {
    std::lock_guard lock(queue_mutex);
    return CountUnread(queue.index);
}

bool bIsReleaseQueued() {
    std::lock_guard lock(queue_mutex);
    for (int i = 0, read = ReadIndex(queue.index); i < CountUnread(queue.index); ++i)
        if (queue.keys[(read + i) % KEY_QUEUE_SIZE] & KEY_RELEASE) return true;
    return false;
}

bool bIsInputPending() {
    return GetQueuedKeyCount() > 0 || PeekPcChar() != 0;
}

short WaitForKey(int flags) {
    wait_flag40 = flags & WAIT_FLAG40;
    int key = -1;
    while (!bIsDeviceQuitting()) {
        if (bRandomKeysRunning() && (key = NextRandomKey(flags)) >= 0) break;
        key = PopKeyEvent(flags & WAIT_RAW);
        if (key == 0 && pc_key_pending && !(flags & WAIT_PC_CHAR)) key = -1;
        if (key > 0 && !bAcceptedByWait(key, flags)) key = -1;
        if (key >= 0) break;
        if ((flags & WAIT_BETWEEN_KEYS) && between_keys_work) between_keys_work();
        if (bScriptInputUsedUp()) {
            if (idle_input_hook && idle_input_hook()) continue;
            break;
        }
        WaitIdle();
    }
    wait_flag40 = 0;
    return short(bIsDeviceQuitting() ? -1 : key);
}

int PumpMessage(int, int bWait) {
    if (!plat::IsMainThread()) return 0;
    return plat::PumpMessages(bMayWait(bWait) ? 50 : 0) > 0 ? 1 : 0;
}

void SetClockCovered(bool covered) {
    clock_covered = covered;
    if (!covered) ForgetShownClock();
}

void ForgetShownClock() {
    shown_clock_text[0] = 0;
    if (clock_timer >= 0) StartTimer(clock_timer, CLOCK_CHECK_UNITS);
}

int RunIdleTasks(int bPump) {
    if (bPump) PumpMessage(50, 1);
    RefreshClock();
    RunAccessIdleCycle();
    return 0;
}

int RunIdleStep(int bPump) {
    return idle_step ? idle_step(bPump) : RunIdleTasks(bPump);
}

void SetIdleStep(IdleStep step) {
    idle_step = step;
}

void CreateKeyTimer() {
    if (AllocTimerOnce(&key_timer) >= 0) InitTimer(key_timer, 0, KeyTimerDone);
}

void StopKeyTimer() {
    if (key_timer >= 0) StopTimer(key_timer);
}

void GetAutoRepeatTimes(int setting, int* first_units, int* period_units) {
    if (setting < 0 || setting > 21) setting = 0;
    *first_units = AUTO_REPEAT_TIMES[setting][0];
    *period_units = AUTO_REPEAT_TIMES[setting][1];
}

void SetBetweenKeysWork(BetweenKeysWork work) {
    between_keys_work = work;
}

void SetIdleInputHook(IdleInputHook hook) {
    idle_input_hook = hook;
}

bool bScriptInputUsedUp() {
    return return_when_idle && !bIsInputPending() && PumpMessage(0, 0) == 0 && !bIsInputPending();
}

bool bScriptInputEnded() {
    return bScriptInputUsedUp() && !(idle_input_hook && idle_input_hook());
}

void SetReturnWhenIdle(bool on) {
    return_when_idle = on;
}

void ResetKeyQueue() {
    {
        std::lock_guard lock(queue_mutex);
        queue = KeyEventQueue{};
        pc_chars.clear();
    }
    pc_key_pending = 0;
    app_command = 0;
    last_key = 0;
    key_timer = -1;
    clock_timer = -1;
    shown_clock_text[0] = 0;
    user_activity = 0;
    key_event.Reset();
}
