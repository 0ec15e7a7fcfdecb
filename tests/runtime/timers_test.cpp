// Software timers: periods in ticks, expiry and callbacks, slot allocation and refused ids.
#include "base/timers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "base/io.h"
#include "platform/clock.h"
#include "platform/msgpump.h"
#include "platform/sync.h"
#include "tests/support/testsupport.h"

namespace {

class TimersTest : public testing::Test {
protected:
    void SetUp() override { ResetTimers(); }
    void TearDown() override { ResetTimers(); }

    // Ticks until the timer has expired; the number of ticks it took (at most limit).
    static int TicksToExpire(int id, int limit = 100) {
        for (int ticks = 1; ticks <= limit; ticks++) {
            TimerTick();
            if (bTimerExpired(id)) return ticks;
        }
        return -1;
    }
};

TEST_F(TimersTest, PeriodsExpireOnTheTickWhereAtMostFiveUnitsAreLeft) {
    struct Case {
        int period_units;
        int ticks;
    };
    const Case cases[] = {{0, 1}, {1, 1}, {5, 1}, {6, 2}, {10, 2}, {11, 3}, {100, 20}};
    for (const Case& c : cases) {
        int id = AllocTimer();
        ASSERT_GE(id, 0);
        EXPECT_EQ(StartTimer(id, c.period_units), c.period_units == 0 ? 1 : c.period_units);
        EXPECT_EQ(TicksToExpire(id), c.ticks) << "period " << c.period_units;
        EXPECT_EQ(GetTimerCount(id), 0);
        FreeTimer(&id);
        EXPECT_EQ(id, -1);
    }
}

int callback_calls = 0;
bool callback_held_lock = false;

void CountingCallback() {
    callback_calls++;
    callback_held_lock = timer_cs.IsOwnedByCurrentThread() && in_timerint == 1;
}

TEST_F(TimersTest, CallbackRunsOnceAtExpiryInsideTheTimerLockAndAgainAfterRestart) {
    callback_calls = 0;
    int id = AllocTimer();
    InitTimer(id, 10, CountingCallback);
    EXPECT_EQ(GetTimerCount(id), 0);  // initialised but not running
    TimerTick();
    EXPECT_EQ(callback_calls, 0);

    EXPECT_EQ(RestartTimer(id), 10);
    TimerTick();
    EXPECT_EQ(GetTimerCount(id), 5);
    EXPECT_EQ(callback_calls, 0);
    TimerTick();
    TimerTick();
    EXPECT_EQ(callback_calls, 1);
    EXPECT_TRUE(callback_held_lock);
    EXPECT_EQ(in_timerint, 0);

    RestartTimer(id);
    EXPECT_FALSE(bTimerExpired(id));
    EXPECT_EQ(TicksToExpire(id), 2);
    EXPECT_EQ(callback_calls, 2);
}

TEST_F(TimersTest, StopClearsTheExpiredFlagAndKeepsTheSlotAllocated) {
    const int id = AllocTimer();
    StartTimer(id, 1);
    TimerTick();
    ASSERT_TRUE(bTimerExpired(id));
    StopTimer(id);
    EXPECT_FALSE(bTimerExpired(id));

    StartTimer(id, 50);
    StopTimer(id);
    EXPECT_EQ(GetTimerCount(id), 0);
    TimerTick();
    EXPECT_FALSE(bTimerExpired(id));
    EXPECT_NE(AllocTimer(), id);
}

TEST_F(TimersTest, AllocationTakesTheLowestFreeSlotAndReportsWhenAllAreInUse) {
    for (int i = 0; i < TIMERS; i++)
        ASSERT_EQ(AllocTimer(), i);
    testsupport::ScriptAnswers({plat::IDYES});
    EXPECT_EQ(AllocTimer(), -1);
    const auto boxes = testsupport::GetShownBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("Expr: i < TIMERS\n"), std::string::npos);

    int id = 7;
    FreeTimer(&id);
    EXPECT_EQ(AllocTimer(), 7);
}

// A component's own timer survives until the table is reset: a reset makes it allocate anew rather than
// stop a slot that another timer was given meanwhile.
TEST_F(TimersTest, AnOwnTimerIsAllocatedOnceAndForgottenByAReset) {
    static int own = -1;
    const int first = AllocTimerOnce(&own);
    ASSERT_GE(first, 0);
    EXPECT_EQ(AllocTimerOnce(&own), first);
    ResetTimers();
    EXPECT_EQ(own, -1);
    const int other = AllocTimer();
    EXPECT_EQ(other, first);
    EXPECT_NE(AllocTimerOnce(&own), other);
    StartTimer(other, 100);
    StopTimer(own);
    EXPECT_EQ(GetTimerCount(other), 100);
}

TEST_F(TimersTest, EveryCallRefusesBadIdsAfterReportingThem) {
    for (const int bad : {-1, TIMERS}) {
        testsupport::ScriptAnswers(
            {plat::IDYES, plat::IDYES, plat::IDYES, plat::IDYES, plat::IDYES, plat::IDYES, plat::IDYES});
        EXPECT_EQ(InitTimer(bad, 10, CountingCallback), nullptr);
        EXPECT_EQ(RestartTimer(bad), 0);
        EXPECT_EQ(StartTimer(bad, 10), 0);
        StopTimer(bad);
        EXPECT_EQ(GetTimerCount(bad), 0);
        EXPECT_EQ(bTimerExpired(bad), 0);
        int id = bad;
        FreeTimer(&id);
        EXPECT_EQ(id, -1);
    }
    const auto boxes = testsupport::GetShownBoxes();
    ASSERT_EQ(boxes.size(), 14u);
    EXPECT_NE(boxes[0].text.find("Expr: which < TIMERS && which >= 0\n"), std::string::npos);
    EXPECT_NE(boxes[6].text.find("Expr: *which < TIMERS && *which >= 0\n"), std::string::npos);
    // No slot was touched: the first allocation still gets slot 0, stopped.
    const int id = AllocTimer();
    EXPECT_EQ(id, 0);
    EXPECT_EQ(GetTimerCount(id), 0);
}

// The thread sleeps until the first timer must run out; a timer with slack does not cut that sleep short
// while another timer wakes the thread within its slack, and alone it waits at most its slack. The ticks
// themselves are not changed by slack: applied tick by tick, it runs out after its own period.
TEST_F(TimersTest, ATimerWithSlackSharesTheWakeUpOfAnotherTimer) {
    struct Case {
        int blink_units;  // a plain timer running beside it (0: none)
        int slack_units;
        int wake_ticks;
    };
    const Case cases[] = {
        {0, 0, 20},    // the one-second timer alone
        {0, 50, 30},   // alone, at most its slack late
        {0, 52, 30},   // slack counts in whole ticks
        {50, 50, 10},  // the blink wakes first, and the check runs out with a later blink
        {50, 0, 10},  {200, 50, 30},
    };
    for (const Case& c : cases) {
        ResetTimers();
        EXPECT_EQ(TicksUntilTimerThreadWakes(), -1);
        int check = AllocTimer();
        SetTimerSlack(check, c.slack_units);
        StartTimer(check, 100);
        if (c.blink_units > 0) StartTimer(AllocTimer(), c.blink_units);
        EXPECT_EQ(TicksUntilTimerThreadWakes(), c.wake_ticks) << c.blink_units << " " << c.slack_units;
        EXPECT_EQ(TicksToExpire(check), 20);
        FreeTimer(&check);
        EXPECT_EQ(AllocTimer(), 0);
        StartTimer(0, 100);
        EXPECT_EQ(TicksUntilTimerThreadWakes(), 20) << "a freed slot forgets its slack";
    }
}

TEST_F(TimersTest, DelayOfFiveMillisecondsWaitsForOneTickAndFreesItsTimer) {
    std::thread waiter([] { DelayMs(5); });
    // The delay takes slot 0; wait until it has started it (it never expires without a tick).
    while (GetTimerCount(0) == 0)
        std::this_thread::yield();
    EXPECT_EQ(GetTimerCount(0), 1);
    TimerTick();
    waiter.join();
    EXPECT_EQ(AllocTimer(), 0);  // freed again
}

TEST_F(TimersTest, DelayEndsWhenShutdownIsRequested) {
    plat::RequestQuit();
    DelayMs(1000);  // would never return without ticks
    plat::ClearQuitRequest();
    EXPECT_EQ(AllocTimer(), 0);
}

plat::CEvent* thread_expiry = nullptr;
std::thread::id callback_thread;

void SignallingCallback() {
    callback_thread = std::this_thread::get_id();
    callback_held_lock = timer_cs.IsOwnedByCurrentThread() && in_timerint == 1;
    thread_expiry->Set();
}

// The real timer thread: a started timer expires by itself, its callback runs on that thread under the
// timer lock, and stopping the thread twice is harmless. The test waits for the callback's event, so it
// takes about one period, whatever the machine's load.
TEST_F(TimersTest, TheTimerThreadRunsCallbacksOnItsOwnThreadUnderTheTimerLock) {
    plat::CEvent expired(plat::CEvent::EReset::AUTO);
    thread_expiry = &expired;
    callback_held_lock = false;
    int id = AllocTimer();
    InitTimer(id, 10, SignallingCallback);
    StartTimerThread();
    StartTimerThread();
    RestartTimer(id);
    const bool fired = expired.Wait(10000);
    StopTimerThread();
    StopTimerThread();
    thread_expiry = nullptr;
    ASSERT_TRUE(fired);
    EXPECT_NE(callback_thread, std::this_thread::get_id());
    EXPECT_TRUE(callback_held_lock);
    EXPECT_TRUE(bTimerExpired(id));
    FreeTimer(&id);
}

// The thread sleeps through ticks at which nothing can run out: with only a one-minute timer running it
// sleeps towards that one, and a short timer started meanwhile still runs out after its own period, while the
// long one goes on running.
TEST_F(TimersTest, TheSleepingTimerThreadWakesForATimerStartedWhileItSleeps) {
    plat::CEvent expired(plat::CEvent::EReset::AUTO);
    thread_expiry = &expired;
    int long_id = AllocTimer();
    StartTimer(long_id, 6000);
    int id = AllocTimer();
    InitTimer(id, 10, SignallingCallback);
    StartTimerThread();
    plat::SleepMs(120);
    RestartTimer(id);
    const bool fired = expired.Wait(10000);
    const int long_left = GetTimerCount(long_id);
    StopTimerThread();
    thread_expiry = nullptr;
    ASSERT_TRUE(fired);
    EXPECT_TRUE(bTimerExpired(id));
    EXPECT_FALSE(bTimerExpired(long_id));
    EXPECT_GT(long_left, 5000);
    FreeTimer(&id);
    FreeTimer(&long_id);
}

// A callback that ran on the timer thread ends the main thread's wait (it may have left work for the idle
// tasks, which no longer run on a short poll): the wait returns without a message, although the only message
// that could end it otherwise is a window timer half a minute away.
TEST_F(TimersTest, ACallbackOnTheTimerThreadEndsTheMainThreadsWait) {
    plat::CEvent expired(plat::CEvent::EReset::AUTO);
    thread_expiry = &expired;
    int id = AllocTimer();
    InitTimer(id, 1, SignallingCallback);
    plat::PumpMessages(1);  // forgets an earlier wake-up
    StartTimerThread();
    RestartTimer(id);
    const bool fired = expired.Wait(10000);
    StopTimerThread();  // the thread has woken the pump once the callback's tick is over
    thread_expiry = nullptr;
    ASSERT_TRUE(fired);
    constexpr uintptr_t BOUND_TIMER = 77;
    plat::SetWindowTimer(BOUND_TIMER, 30000);
    EXPECT_EQ(plat::PumpMessages(plat::PUMP_WAIT_FOREVER), 0);
    plat::KillWindowTimer(BOUND_TIMER);
    FreeTimer(&id);
}

// A clock the test moves by hand; the timer thread reads it.
class CHandClock : public plat::IClock {
public:
    uint64_t GetNowMs() const override { return now_ms.load(); }
    std::atomic<uint64_t> now_ms{1000};
};

// A timer of one unit started between two ticks runs out after its own 10 ms, before the next tick of the
// 50 ms grid: the one-minute timer running alongside is not counted down meanwhile. (Without the early end
// the hand clock never reaches that tick and the wait fails.)
TEST_F(TimersTest, AShortTimerStartedBetweenTicksRunsOutAfterItsOwnPeriod) {
    CHandClock clock;
    plat::SetClock(&clock);
    plat::CEvent expired(plat::CEvent::EReset::AUTO);
    thread_expiry = &expired;
    int long_id = AllocTimer();
    StartTimer(long_id, 6000);
    int id = AllocTimer();
    InitTimer(id, 1, SignallingCallback);
    StartTimerThread();
    clock.now_ms = 1001;
    RestartTimer(id);
    clock.now_ms = 1011;
    const bool fired = expired.Wait(10000);
    const int long_left = GetTimerCount(long_id);
    StopTimerThread();
    plat::SetClock(nullptr);
    thread_expiry = nullptr;
    ASSERT_TRUE(fired);
    EXPECT_TRUE(bTimerExpired(id));
    EXPECT_EQ(long_left, 6000);
    FreeTimer(&id);
    FreeTimer(&long_id);
}

}  // namespace
