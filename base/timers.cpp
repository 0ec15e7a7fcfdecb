// Software timers: the slot table, the tick and the timer thread.
#include "base/timers.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "base/io.h"
#include "base/upcalls.h"
#include "platform/app.h"
#include "platform/clock.h"
#include "platform/msgpump.h"
#include "platform/sync.h"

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
    std::atomic<uint64_t> due_ms{0};      // a short timer started between ticks runs out then (0: none)
    std::atomic<int32_t> slack_ticks{0};  // it may run out this many ticks late (see SetTimerSlack)
};

uint64_t RunWord(int32_t count) {
    return static_cast<uint32_t>(count);
}

int32_t CountOf(uint64_t run) {
    return static_cast<int32_t>(static_cast<uint32_t>(run));
}

TimerSlot timer_table[TIMERS];

// The holders given to AllocTimerOnce.
std::mutex holders_mutex;
std::vector<int*> timer_holders;

// The timer thread keeps ticks on a fixed 50 ms grid from its start (tick k is due k x 50 ms after the
// epoch) but sleeps through the ticks at which nothing can happen: while no timer runs and the input hook has
// nothing pending it sleeps until a timer is started, and while timers run it sleeps until the first tick at
// which one of them can run out, then applies the ticks it slept through in one go. A timer started between
// two ticks carries the number of the last tick due before its start, so that the ticks applied late never
// count against it. A timer of at most one tick (1..5 units) started between two ticks runs out at the next
// tick or after its own period, whichever comes first: the grid's phase is arbitrary, and waiting up to 50 ms
// for it would only delay a 10 ms step such as the pressed look of a key. The events outlive the thread: a
// thread still running at exit is stopped and joined before they go away.
plat::CEvent stop_event{plat::CEvent::EReset::MANUAL};
plat::CEvent change_event{plat::CEvent::EReset::AUTO};  // a timer was started: sleep no longer than needed
std::atomic<bool> poll_requested{false};                // the input hook has work: run the next tick
std::atomic<bool> thread_running{false};
std::atomic<uint64_t> epoch_ms{0};
plat::CThread timer_thread;

// When the sleeping thread wakes next (ms of plat::GetTickCount64Ms; NEVER while it sleeps until a timer is
// started). A timer started elsewhere wakes the thread only when it can run out before that.
constexpr uint64_t NEVER = ~uint64_t{0};
std::mutex plan_mutex;
uint64_t planned_wake_ms = 0;  // under plan_mutex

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
constexpr uint64_t UNIT_MS = 10;

// The number of the last tick due now (0 while no thread runs: every timer is counted by every tick).
uint64_t DueTick() {
    if (!thread_running.load()) return 0;
    return (plat::GetTickCount64Ms() - epoch_ms.load()) / TIMER_TICK_MS;
}

// Delivers one pending window message of the main thread without waiting; false when none was pending.
bool PumpOneMessage() {
    return plat::IsMainThread() && plat::PumpMessages(0) > 0;
}

struct STickResult {
    bool bRanOut = false;        // a timer ran out
    bool bInputPending = false;  // the input hook wants the next tick
};

// The timer lock and the in-tick flag, held while the thread counts or expires timers.
class CTickScope {
public:
    CTickScope() : m_lock(timer_cs) {
        ZEPH_ASSERT(!in_timerint);
        in_timerint = 1;
    }
    ~CTickScope() { in_timerint = 0; }
    CTickScope(const CTickScope&) = delete;
    CTickScope& operator=(const CTickScope&) = delete;

private:
    plat::CScopedLock m_lock;
};

// A slot whose count has just run out: its callback runs; the main thread is woken after the tick.
void RunOut(const TimerSlot& slot, STickResult* result) {
    if (TimerCallback callback = slot.callback) callback();
    result->bRanOut = true;
}

// Tick number `tick`: every running timer started before it is due loses 5 units.
STickResult ApplyTick(uint64_t tick) {
    STickResult result;
    CTickScope scope;
    result.bInputPending = ReadInputLinesOnTick() != 0;
    for (TimerSlot& slot : timer_table) {
        uint64_t run = slot.run;
        const int32_t count = CountOf(run);
        if (count == 0 || slot.start_tick.load() >= tick) continue;
        const bool runs_out = count <= TIMER_TICK_UNITS;
        // A start, restart or stop since the read wins; the slot waits for the next tick.
        if (!slot.run.compare_exchange_strong(run,
                                              runs_out ? EXPIRED_BIT : RunWord(count - TIMER_TICK_UNITS)))
            continue;
        if (runs_out) RunOut(slot, &result);
    }
    return result;
}

// The ticks a running count lasts: it runs out at the first tick that finds at most 5 units left.
int32_t TicksOfPeriod(int32_t count) {
    return (count + TIMER_TICK_UNITS - 1) / TIMER_TICK_UNITS;
}

// How many ticks after the last applied one the thread must wake: the first tick at which a running timer
// runs out, or a timer with slack must have run out; EVERY_TICK when none runs. A timer with slack that
// falls due before that wake runs out at it, with the ticks slept through.
uint64_t TicksToFirstExpiry() {
    uint64_t ticks = EVERY_TICK;
    for (const TimerSlot& slot : timer_table) {
        const int32_t count = CountOf(slot.run);
        if (count > 0) ticks = std::min<uint64_t>(ticks, uint64_t(TicksOfPeriod(count) + slot.slack_ticks));
    }
    return ticks;
}

// The slot that ExpireShortTimers is at and the time of its pass (-1: no pass under way); timer thread only.
int short_pass_slot = -1;
uint64_t short_pass_ms = 0;

// The short timers (see due_ms) whose period is over run out now, as they would at a tick; like a tick, the
// pass also counts a short timer that a callback of an earlier slot starts during it (see RestartTimer).
STickResult ExpireShortTimers(uint64_t now_ms) {
    STickResult result;
    CTickScope scope;
    short_pass_ms = now_ms;
    for (int i = 0; i < TIMERS; ++i) {
        TimerSlot& slot = timer_table[i];
        short_pass_slot = i;
        const uint64_t due = slot.due_ms;
        if (due == 0 || due > now_ms) continue;
        uint64_t run = slot.run;
        if (CountOf(run) == 0) continue;
        if (slot.run.compare_exchange_strong(run, EXPIRED_BIT)) RunOut(slot, &result);
    }
    short_pass_slot = -1;
    return result;
}

// The end of a short timer started by the thread itself: one that a pass of short timers has still to reach
// runs out in that pass; any other waits for the ticks.
uint64_t ShortDueOfStartByTheThread(int which, int32_t reload) {
    const bool pass_reaches_it = short_pass_slot >= 0 && which > short_pass_slot;
    return reload <= TIMER_TICK_UNITS && pass_reaches_it ? short_pass_ms : 0;
}

// The earliest end of a running short timer's period; NEVER when none runs.
uint64_t FirstShortTimerDue() {
    uint64_t first = NEVER;
    for (const TimerSlot& slot : timer_table) {
        const uint64_t due = slot.due_ms;
        if (due != 0 && CountOf(slot.run) > 0) first = std::min(first, due);
    }
    return first;
}

// When the thread must run next, after `applied` ticks; published for RestartTimer.
uint64_t PlanWake(uint64_t applied, bool input_pending) {
    std::lock_guard plan(plan_mutex);
    const uint64_t ahead = input_pending ? 1 : TicksToFirstExpiry();
    uint64_t wake_ms = FirstShortTimerDue();
    if (ahead != EVERY_TICK) wake_ms = std::min(wake_ms, epoch_ms.load() + (applied + ahead) * TIMER_TICK_MS);
    planned_wake_ms = wake_ms;
    return wake_ms;
}

void RunTimerThread() {
    uint64_t applied = 0;
    bool input_pending = false;
    while (!stop_event.IsSet()) {
        const uint64_t due = DueTick();
        bool ran_out = false;
        for (; applied < due; ++applied) {
            if (io_paused != 0) continue;
            const STickResult result = ApplyTick(applied + 1);
            ran_out = ran_out || result.bRanOut;
            input_pending = result.bInputPending;
        }
        if (io_paused == 0 && ExpireShortTimers(plat::GetTickCount64Ms()).bRanOut) ran_out = true;
        // A timer that ran out ends the main thread's wait for input: a polled one is seen there, and a
        // callback may have left work for its idle tasks (a scan to start, a prompt to speak).
        if (ran_out) plat::WakeMessagePump();
        const uint64_t wake_ms = PlanWake(applied, input_pending);
        uint32_t wait_ms = plat::WAIT_INFINITE;
        if (wake_ms != NEVER) {
            const uint64_t now_ms = plat::GetTickCount64Ms();
            wait_ms = wake_ms > now_ms ? uint32_t(std::min<uint64_t>(wake_ms - now_ms, 0x7FFFFFFF)) : 0;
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
    timer_table[i].slack_ticks = 0;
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
    if (bStartedByTheTick() || !thread_running.load()) {
        slot.due_ms = bStartedByTheTick() ? ShortDueOfStartByTheThread(which, reload) : 0;
        slot.start_tick = 0;
        slot.run = RunWord(reload);
        return reload;
    }
    // Under the plan lock: either the thread's next plan sees this start, or the start sees that plan.
    std::lock_guard plan(plan_mutex);
    const uint64_t start_tick = DueTick();
    const uint64_t next_tick_ms = epoch_ms.load() + (start_tick + 1) * TIMER_TICK_MS;
    uint64_t runs_out_ms = next_tick_ms + uint64_t(TicksOfPeriod(reload) - 1) * TIMER_TICK_MS;
    const bool short_timer = reload <= TIMER_TICK_UNITS;
    if (short_timer)
        runs_out_ms = std::min(runs_out_ms, plat::GetTickCount64Ms() + uint64_t(reload) * UNIT_MS);
    slot.due_ms = short_timer ? runs_out_ms : 0;
    slot.start_tick = start_tick;
    slot.run = RunWord(reload);
    const uint64_t slack_ms = short_timer ? 0 : uint64_t(slot.slack_ticks.load()) * TIMER_TICK_MS;
    if (runs_out_ms + slack_ms < planned_wake_ms) change_event.Set();
    return reload;
}

int StartTimer(int which, int period) {
    if (!ZEPH_ASSERT(which < TIMERS && which >= 0)) return 0;
    TimerSlot& slot = timer_table[which];
    const int units = period == 0 ? 1 : period;
    slot.reload = units;
    return RestartTimer(which);
}

void SetTimerSlack(int which, int slack_units) {
    if (!ZEPH_ASSERT(which < TIMERS && which >= 0 && slack_units >= 0)) return;
    timer_table[which].slack_ticks = slack_units / TIMER_TICK_UNITS;
}

int TicksUntilTimerThreadWakes() {
    const uint64_t ticks = TicksToFirstExpiry();
    return ticks == EVERY_TICK ? -1 : int(ticks);
}

int StopTimer(int which) {
    if (!ZEPH_ASSERT(which < TIMERS && which >= 0)) return 0;
    timer_table[which].run = 0;
    return 0;
}

int AllocTimerOnce(int* holder) {
    if (*holder >= 0) return *holder;
    *holder = AllocTimer();
    std::lock_guard lock(holders_mutex);
    if (std::find(timer_holders.begin(), timer_holders.end(), holder) == timer_holders.end())
        timer_holders.push_back(holder);
    return *holder;
}

void FreeTimer(int* which) {
    if (ZEPH_ASSERT(*which < TIMERS && *which >= 0)) {
        TimerSlot& slot = timer_table[*which];
        slot.run = 0;
        slot.reload = 0;
        slot.slack_ticks = 0;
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

void ResetTimers() {
    for (int i = 0; i < TIMERS; i++) {
        int id = i;
        FreeTimer(&id);
    }
    std::lock_guard lock(holders_mutex);
    for (int* holder : timer_holders)
        *holder = -1;
}

void StartTimerThread() {
    if (thread_running.load()) return;
    stop_event.Reset();
    epoch_ms = plat::GetTickCount64Ms();
    for (TimerSlot& slot : timer_table) {
        slot.start_tick = 0;
        slot.due_ms = 0;
    }
    thread_running = true;
    if (!timer_thread.Start(RunTimerThread, plat::EThreadPriority::ABOVE_NORMAL)) thread_running = false;
}

void StopTimerThread() {
    StopAndJoin();
}
