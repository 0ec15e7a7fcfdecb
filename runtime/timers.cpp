// Software timers: the slot table, the tick and the timer thread.
#include "runtime/timers.h"

#include <algorithm>
#include <atomic>

#include "platform/app.h"
#include "platform/clock.h"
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
    std::atomic<uint64_t> start_tick{0};  // the last tick due when it was started (see RunTimerThread)
};

uint64_t RunWord(int32_t count) {
    return static_cast<uint32_t>(count);
}

int32_t CountOf(uint64_t run) {
    return static_cast<int32_t>(static_cast<uint32_t>(run));
}

TimerSlot timer_table[TIMERS];

// The timer thread keeps ticks on a fixed 50 ms grid from its start (tick k is due k x 50 ms after the
// epoch) but sleeps through the ticks at which nothing can happen: while no timer runs and the input hook has
// nothing pending it sleeps until a timer is started, and while timers run it sleeps until the first tick at
// which one of them can run out, then applies the ticks it slept through in one go. A timer started between
// two ticks carries the number of the last tick due before its start, so that the ticks applied late never
// count against it. The events outlive the thread: a thread still running at exit is stopped and joined
// before they go away.
plat::CEvent stop_event{plat::CEvent::EReset::MANUAL};
plat::CEvent change_event{plat::CEvent::EReset::AUTO};  // a timer was started: sleep no longer than needed
std::atomic<bool> poll_requested{false};                // the input hook has work: run the next tick
std::atomic<bool> thread_running{false};
std::atomic<uint64_t> epoch_ms{0};
plat::CThread timer_thread;

void StopAndJoin() {
    if (!thread_running.load()) return;
    stop_event.Set();
    timer_thread.Join();
    thread_running = false;
}

// A thread still running at exit is stopped before the events and the thread object go away.
struct STimerThreadGuard {
    ~STimerThreadGuard() { StopAndJoin(); }
} timer_thread_guard;

constexpr uint64_t EVERY_TICK = ~uint64_t{0};

// The number of the last tick due now (0 while no thread runs: every timer is counted by every tick).
uint64_t DueTick() {
    if (!thread_running.load()) return 0;
    return (plat::GetTickCount64Ms() - epoch_ms.load()) / TIMER_TICK_MS;
}

std::atomic<TickInputHook> tick_input_hook{nullptr};

// Delivers one pending window message of the main thread without waiting; false when none was pending.
bool PumpOneMessage() {
    return plat::IsMainThread() && plat::PumpMessages(0) > 0;
}

struct STickResult {
    bool bExpired = false;       // a timer ran out
    bool bInputPending = false;  // the input hook wants the next tick
};

// Tick number `tick`: every running timer started before it is due loses 5 units.
STickResult ApplyTick(uint64_t tick) {
    STickResult result;
    plat::CScopedLock lock(timer_cs);
    ZEPH_ASSERT(!in_timerint);
    in_timerint = 1;
    if (TickInputHook hook = tick_input_hook) result.bInputPending = hook() != 0;
    for (TimerSlot& slot : timer_table) {
        uint64_t run = slot.run;
        const int32_t count = CountOf(run);
        if (count == 0 || slot.start_tick.load() >= tick) continue;
        const bool runs_out = count <= TIMER_TICK_UNITS;
        // A start, restart or stop since the read wins; the slot waits for the next tick.
        if (!slot.run.compare_exchange_strong(run,
                                              runs_out ? EXPIRED_BIT : RunWord(count - TIMER_TICK_UNITS)))
            continue;
        if (!runs_out) continue;
        result.bExpired = true;
        if (TimerCallback callback = slot.callback) callback();
    }
    in_timerint = 0;
    return result;
}

// How many ticks after the last applied one the first running timer can run out; EVERY_TICK when none runs.
uint64_t TicksToFirstExpiry() {
    uint64_t ticks = EVERY_TICK;
    for (const TimerSlot& slot : timer_table) {
        const int32_t count = CountOf(slot.run);
        if (count > 0)
            ticks = std::min<uint64_t>(ticks, uint64_t((count + TIMER_TICK_UNITS - 1) / TIMER_TICK_UNITS));
    }
    return ticks;
}

void RunTimerThread() {
    uint64_t applied = 0;
    bool input_pending = false;
    while (!stop_event.IsSet()) {
        const uint64_t due = DueTick();
        bool expired = false;
        for (; applied < due; ++applied) {
            if (io_paused != 0) continue;
            const STickResult result = ApplyTick(applied + 1);
            expired = expired || result.bExpired;
            input_pending = result.bInputPending;
        }
        // Polled timers end the main thread's wait for input.
        if (expired) plat::WakeMessagePump();
        const uint64_t ahead = input_pending ? 1 : TicksToFirstExpiry();
        uint32_t wait_ms = plat::WAIT_INFINITE;
        if (ahead != EVERY_TICK) {
            const uint64_t wake_ms = epoch_ms.load() + (applied + ahead) * TIMER_TICK_MS;
            const uint64_t now_ms = plat::GetTickCount64Ms();
            // One millisecond more: a wait that ends a little early would only wake the thread twice.
            wait_ms = wake_ms > now_ms ? uint32_t(std::min<uint64_t>(wake_ms - now_ms + 1, 0x7FFFFFFF)) : 0;
        }
        if (wait_ms == 0) continue;
        // A timer started: the plan is made again; new input for the hook: the next tick is run.
        plat::WaitForAnyEvent({&stop_event, &change_event}, wait_ms);
        if (poll_requested.exchange(false)) input_pending = true;
    }
}

// A timer started by the tick itself (the input hook, a callback) is counted by the tick under way, as every
// later one, and the thread plans its sleep after the tick anyway; one started elsewhere is counted from the
// next tick due and wakes the thread to plan again (see RestartTimer).
bool bStartedByTheTick() {
    return timer_thread.IsCurrentThread();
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
    const bool by_tick = bStartedByTheTick();
    slot.start_tick = by_tick ? 0 : DueTick();
    slot.run = RunWord(reload);
    if (!by_tick && thread_running.load()) change_event.Set();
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
    ApplyTick(EVERY_TICK);
}

void WakeTimerThread() {
    if (!thread_running.load()) return;
    poll_requested = true;
    change_event.Set();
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
    if (thread_running.load()) return;
    stop_event.Reset();
    epoch_ms = plat::GetTickCount64Ms();
    for (TimerSlot& slot : timer_table)
        slot.start_tick = 0;
    thread_running = true;
    if (!timer_thread.Start(RunTimerThread, plat::EThreadPriority::ABOVE_NORMAL)) thread_running = false;
}

void StopTimerThread() {
    StopAndJoin();
}
