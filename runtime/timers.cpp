// Software timers: the slot table, the tick and the timer thread.
#include "runtime/timers.h"

#include <atomic>
#include <memory>

#include "platform/app.h"
#include "platform/msgpump.h"
#include "platform/sync.h"
#include "runtime/io.h"

namespace {

// The tick thread reads the slots while the main thread changes them: every field is atomic so that each
// read and store is whole. The count and the expired flag share one word (`run`), so that a start, restart
// or stop replaces both at once and the tick changes them only by compare-and-swap: a restart made while
// the tick works on the slot is never overwritten.
constexpr uint64_t EXPIRED_BIT = uint64_t{1} << 32;

struct TimerSlot {
    std::atomic<int32_t> reload{0};
    std::atomic<uint64_t> run{0};  // count in the low 32 bits, EXPIRED_BIT
    std::atomic<uint8_t> in_use{0};
    std::atomic<TimerCallback> callback{nullptr};
};

uint64_t RunWord(int32_t count) {
    return static_cast<uint32_t>(count);
}

int32_t CountOf(uint64_t run) {
    return static_cast<int32_t>(static_cast<uint32_t>(run));
}

TimerSlot timer_table[TIMERS];

// The stop event outlives the thread: a thread still running at exit is stopped and joined before the event
// goes away.
struct TimerThread {
    plat::CEvent stop_event{plat::CEvent::EReset::MANUAL};
    plat::CThread thread;

    ~TimerThread() {
        stop_event.Set();
        thread.Join();
    }
};
std::unique_ptr<TimerThread> timer_thread;

std::atomic<TickInputHook> tick_input_hook{nullptr};

// Delivers one pending window message of the main thread without waiting; false when none was pending.
bool PumpOneMessage() {
    return plat::IsMainThread() && plat::PumpMessages(0) > 0;
}

void RunTimerThread(TimerThread* self) {
    while (!self->stop_event.IsSet()) {
        if (io_paused == 0) TimerTick();
        self->stop_event.Wait(TIMER_TICK_MS);
    }
}

}  // namespace

std::atomic<int> io_paused{0};
int in_timerint = 0;

int AllocTimer() {
    int i = 0;
    for (; i < TIMERS; i++) {
        uint8_t free_slot = 0;
        if (timer_table[i].in_use.compare_exchange_strong(free_slot, 1)) break;
    }
    if (!ZEPH_ASSERT(i < TIMERS)) return -1;
    timer_table[i].callback = nullptr;
    return i;
}

void* InitTimer(int which, int period, TimerCallback callback) {
    if (!ZEPH_ASSERT(which < TIMERS && which >= 0)) return nullptr;
    TimerSlot& slot = timer_table[which];
    slot.run = 0;
    slot.reload = period == 0 ? 1 : period;
    slot.callback = callback;
    return &slot;
}

int RestartTimer(int which) {
    if (!ZEPH_ASSERT(which < TIMERS && which >= 0)) return 0;
    TimerSlot& slot = timer_table[which];
    const int32_t reload = slot.reload;
    slot.run = RunWord(reload);
    return reload;
}

int StartTimer(int which, int period) {
    if (!ZEPH_ASSERT(which < TIMERS && which >= 0)) return 0;
    TimerSlot& slot = timer_table[which];
    const int units = period == 0 ? 1 : period;
    slot.reload = units;
    return RestartTimer(which);
}

int StopTimer(int which) {
    if (!ZEPH_ASSERT(which < TIMERS && which >= 0)) return 0;
    timer_table[which].run = 0;
    return 0;
}

void FreeTimer(int* which) {
    if (ZEPH_ASSERT(*which < TIMERS && *which >= 0)) {
        TimerSlot& slot = timer_table[*which];
        slot.run = 0;
        slot.reload = 0;
        slot.in_use = 0;
    }
    *which = -1;
}

int GetTimerCount(int which) {
    return ZEPH_ASSERT(which < TIMERS && which >= 0) ? CountOf(timer_table[which].run) : 0;
}

int bTimerExpired(int which) {
    return ZEPH_ASSERT(which < TIMERS && which >= 0) ? (timer_table[which].run & EXPIRED_BIT) != 0 : 0;
}

void DelayMs(int delay_ms) {
    int id = AllocTimer();
    if (id < 0) return;
    StartTimer(id, delay_ms / 10);
    // A shutdown ends the wait early. When no message was pending the thread rests for a millisecond
    // instead of spinning (the tick comes every 50 ms).
    while (!bTimerExpired(id) && !bIsDeviceQuitting())
        if (!PumpOneMessage()) plat::SleepMs(1);
    FreeTimer(&id);
}

void TimerTick() {
    plat::CScopedLock lock(timer_cs);
    ZEPH_ASSERT(!in_timerint);
    in_timerint = 1;
    if (TickInputHook hook = tick_input_hook) hook();
    for (TimerSlot& slot : timer_table) {
        uint64_t run = slot.run;
        const int32_t count = CountOf(run);
        if (count == 0) continue;
        const bool runs_out = count <= TIMER_TICK_UNITS;
        // A start, restart or stop since the read wins; the slot waits for the next tick.
        if (!slot.run.compare_exchange_strong(run,
                                              runs_out ? EXPIRED_BIT : RunWord(count - TIMER_TICK_UNITS)))
            continue;
        if (!runs_out) continue;
        if (TimerCallback callback = slot.callback) callback();
    }
    in_timerint = 0;
}

void SetTickInputHook(TickInputHook hook) {
    tick_input_hook = hook;
}

void ResetTimers() {
    for (int i = 0; i < TIMERS; i++) {
        int id = i;
        FreeTimer(&id);
    }
}

void StartTimerThread() {
    if (timer_thread != nullptr) return;
    timer_thread = std::make_unique<TimerThread>();
    timer_thread->thread.Start([self = timer_thread.get()] { RunTimerThread(self); },
                               plat::EThreadPriority::ABOVE_NORMAL);
}

void StopTimerThread() {
    timer_thread.reset();
}
