// Critical sections, events, threads and tick counters.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>

#include "platform/clock.h"
#include "platform/sync.h"
#include "tests/support/testsupport.h"

namespace {

using plat::CEvent;

// Checks the locks, events, threads and tick counters that the platform layer offers. Most tests
// start a second thread, let it act on a shared object and join it before reading what it left, so
// plain variables are enough there; counters that threads change while others run are atomic. This
// helper asks from a new thread whether a section is free, because the owner itself could always
// enter again, and it leaves the section at once if it got in.
bool TryEnterOnAnotherThread(plat::CCriticalSection& section) {
    bool entered = false;
    plat::CThread thread;
    thread.Start([&] {
        entered = section.TryEnter();
        if (entered) section.Leave();
    });
    thread.Join();
    return entered;
}

TEST(CriticalSection, IsRecursiveAndKnowsItsOwner) {
    plat::CCriticalSection section;
    EXPECT_FALSE(section.IsOwnedByCurrentThread());
    section.Enter();
    // The owner enters a second time, so two calls of Leave are needed before another thread gets
    // in.
    EXPECT_TRUE(section.TryEnter());
    EXPECT_TRUE(section.IsOwnedByCurrentThread());
    EXPECT_FALSE(TryEnterOnAnotherThread(section));

    section.Leave();
    EXPECT_TRUE(section.IsOwnedByCurrentThread());  // still held once
    EXPECT_FALSE(TryEnterOnAnotherThread(section));

    // A thread that does not own the section cannot release it.
    plat::CThread intruder;
    intruder.Start([&] { section.Leave(); });
    intruder.Join();
    EXPECT_TRUE(section.IsOwnedByCurrentThread());

    section.Leave();
    EXPECT_FALSE(section.IsOwnedByCurrentThread());
    EXPECT_TRUE(TryEnterOnAnotherThread(section));
    {
        plat::CScopedLock lock(section);
        EXPECT_TRUE(section.IsOwnedByCurrentThread());
    }
    EXPECT_FALSE(section.IsOwnedByCurrentThread());
}

TEST(Event, AutoResetIsTakenByOneWaitManualResetStaysSet) {
    CEvent automatic(CEvent::EReset::AUTO);
    // A wait of 0 ms only polls: it returns at once and takes the event if it is set.
    EXPECT_FALSE(automatic.Wait(0));
    automatic.Set();
    EXPECT_TRUE(automatic.Wait(0));
    EXPECT_FALSE(automatic.Wait(0));

    CEvent manual(CEvent::EReset::MANUAL, true);
    EXPECT_TRUE(manual.Wait(0));
    EXPECT_TRUE(manual.Wait(0));
    manual.Reset();
    EXPECT_FALSE(manual.Wait(1));
}

TEST(Event, AutoResetSetWakesExactlyOneWaiter) {
    CEvent event(CEvent::EReset::AUTO);
    // Tells the test thread that a waiter has got through, so it need not sleep and guess.
    CEvent woke(CEvent::EReset::AUTO);
    std::atomic<int> woken{0};
    plat::CThread waiters[2];
    for (plat::CThread& waiter : waiters) {
        waiter.Start([&] {
            event.Wait();
            ++woken;
            woke.Set();
        });
    }
    // It does not matter if no waiter has reached its wait yet: the event stays set until one
    // takes it.
    event.Set();
    ASSERT_TRUE(woke.Wait(10000));
    // The waiter counts before it sets woke, so the count is already in place here.
    EXPECT_EQ(woken, 1);
    EXPECT_FALSE(event.IsSet());  // the one wake took it; the other waiter still waits
    // Without this second Set the other waiter would never end, and Join would hang.
    event.Set();
    for (plat::CThread& waiter : waiters)
        waiter.Join();
    EXPECT_EQ(woken, 2);
}

TEST(Event, WaitForAnyReturnsTheLowestSetEventOrATimeOut) {
    CEvent first(CEvent::EReset::AUTO), second(CEvent::EReset::MANUAL);
    EXPECT_EQ(plat::WaitForAnyEvent({&first, &second}, 1), plat::WAIT_TIMED_OUT);
    second.Set();
    // Set last but listed first: the place in the list decides, not the order of setting.
    first.Set();
    EXPECT_EQ(plat::WaitForAnyEvent({&first, &second}, 0), 0);
    EXPECT_EQ(plat::WaitForAnyEvent({&first, &second}, 0), 1);  // first was taken, second is manual
    EXPECT_TRUE(second.IsSet());

    CEvent late(CEvent::EReset::AUTO);
    plat::CThread setter;
    setter.Start([&] { late.Set(); });
    // The first event was taken above and is no longer set, so this wait without a time limit ends
    // only through late, at index 1.
    EXPECT_EQ(plat::WaitForAnyEvent({&first, &late}), 1);
}

TEST(Thread, RunsItsBodyOnceAndRefusesASecondStart) {
    plat::CThread thread;
    std::atomic<int> runs{0};
    EXPECT_TRUE(thread.Start([&] { ++runs; }, plat::EThreadPriority::ABOVE_NORMAL));
    // Refused until Join has been called, even if the first body has already finished; after the
    // Join the same object can start again.
    EXPECT_FALSE(thread.Start([&] { ++runs; }));
    thread.Join();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(thread.Start([&] { ++runs; }, plat::EThreadPriority::LOW));
    thread.Join();
    EXPECT_EQ(runs, 2);
}

TEST(TickCount, ReadsTheTestClockAndWrapsAt32Bits) {
    testsupport::CTestClock& clock = testsupport::UseTestClock();
    EXPECT_EQ(plat::GetTickCountMs(), 0u);
    clock.AdvanceMs(1234);
    EXPECT_EQ(plat::GetTickCountMs(), 1234u);
    // 2^32 + 5 does not fit in 32 bits: the short counter starts over and shows 5, while the
    // 64-bit one keeps it all.
    clock.SetNowMs((uint64_t{1} << 32) + 5);
    EXPECT_EQ(plat::GetTickCountMs(), 5u);
    EXPECT_EQ(plat::GetTickCount64Ms(), (uint64_t{1} << 32) + 5);
}

// The raise lasts while the object lives; the thread's own priority comes back after it. An unprivileged
// process may not raise at all, and the thread then keeps its priority throughout.
TEST(RaisedThreadPriority, LastsWhileItLivesAndIsPutBack) {
    // On Linux a thread id given to PRIO_PROCESS selects that one thread. A lower nice value means
    // a higher priority.
    const auto nice_now = [] { return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())); };
    plat::CThread thread;
    thread.Start([&] {
        // Starting from 3 instead of the usual 0 shows that the thread's own value comes back, not
        // a fixed default. Raising the nice value needs no privilege.
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 3);
        const int before = nice_now();
        {
            plat::CRaisedThreadPriority raised;
            // Holds with and without the privilege: the nice value drops exactly when the object
            // says it raised it.
            EXPECT_EQ(nice_now() < before, raised.IsRaised());
        }
        EXPECT_EQ(nice_now(), before);
    });
    thread.Join();
}

}  // namespace
