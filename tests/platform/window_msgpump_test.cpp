// The message pump: posting from other threads, waking a wait, window timers, quitting.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/app.h"
#include "platform/msgpump.h"
#include "platform/sync.h"
#include "tests/support/testsupport.h"

namespace {

// Pairs each message with the kind of thread that delivered it, since handlers must run on the
// main thread whoever posted.
struct SReceived {
    plat::SWindowMessage message;
    bool on_main_thread = false;
};

// Filled by the window procedure during a pump. The other threads in these tests only post, wake
// or quit, so the list needs no lock.
std::vector<SReceived> pumped;
// Set while the window procedure should pump for the next message itself (a modal wait inside a handler).
bool wait_inside_handler = false;

intptr_t PumpRecordingProc(unsigned message, uintptr_t wParam, intptr_t lParam) {
    pumped.push_back({{message, wParam, lParam}, plat::IsMainThread()});
    if (wait_inside_handler && message == plat::WM_USER) {
        // Cleared before the inner pump, so another WM_USER arriving there does not start a
        // further wait.
        wait_inside_handler = false;
        // Taken after this message was recorded, so the loop ends with the next one. A negative
        // result from the pump ends it too, which keeps a quit from trapping the handler.
        const size_t before = pumped.size();
        while (pumped.size() == before && plat::PumpMessages(1000) >= 0) {
        }
    }
    return 0;
}

std::vector<unsigned> GetMessageNumbers() {
    std::vector<unsigned> numbers;
    for (const SReceived& r : pumped)
        numbers.push_back(r.message.message);
    return numbers;
}

class MessagePumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        pumped.clear();
        plat::ResetMessagePump();
        plat::SetWindowProc(PumpRecordingProc);
    }
    void TearDown() override { plat::ResetMessagePump(); }

    // Pumps until count messages arrived (or a generous bound of waits passed).
    static void PumpUntil(size_t count) {
        // At most 200 waits of 50 ms, about ten seconds. Running out is not reported here, so
        // callers check the count themselves.
        for (int i = 0; i < 200 && pumped.size() < count; ++i)
            plat::PumpMessages(50);
    }
};

TEST_F(MessagePumpTest, PostsFromOtherThreadsArriveInOrderOnTheMainThread) {
    constexpr int COUNT = 500;
    std::thread poster([] {
        // The index goes up in wParam and down in lParam, which checks both the order and that
        // negative values survive. WM_USER itself is avoided because the procedure can react to
        // it.
        for (int i = 0; i < COUNT; ++i)
            plat::PostWindowMessage(plat::WM_USER + 1, uintptr_t(i), -i);
    });
    // All 500 messages are queued before the first pump, so none may be dropped while nobody is
    // receiving.
    poster.join();
    PumpUntil(COUNT);
    ASSERT_EQ(pumped.size(), size_t(COUNT));
    for (int i = 0; i < COUNT; ++i) {
        EXPECT_EQ(pumped[size_t(i)].message.wParam, uintptr_t(i));
        EXPECT_EQ(pumped[size_t(i)].message.lParam, intptr_t(-i));
        EXPECT_TRUE(pumped[size_t(i)].on_main_thread);
    }
}

TEST_F(MessagePumpTest, WaitEndsWhenAMessageIsPostedOrThePumpIsWoken) {
    plat::CEvent waiting(plat::CEvent::EReset::MANUAL);
    std::thread poster([&waiting] {
        // Holds the post back until the main thread is about to wait. Whether it lands just before
        // or during the wait is left to chance, and the pump must return 1 either way.
        waiting.Wait();
        plat::PostWindowMessage(plat::WM_USER + 2, 7, 0);
    });
    waiting.Set();
    EXPECT_EQ(plat::PumpMessages(plat::PUMP_WAIT_FOREVER), 1);
    poster.join();
    ASSERT_EQ(pumped.size(), 1u);
    EXPECT_EQ(pumped[0].message.wParam, 7u);

    // A wake-up without a message (a key queued elsewhere) ends the wait too, even one that came early.
    std::thread waker([] { plat::WakeMessagePump(); });
    // The wake-up is over before the pump is called, so it has to be remembered or the next line
    // would wait forever.
    waker.join();
    EXPECT_EQ(plat::PumpMessages(plat::PUMP_WAIT_FOREVER), 0);
}

TEST_F(MessagePumpTest, NothingPendingAnswersZero) {
    EXPECT_EQ(plat::PumpMessages(0), 0);
}

TEST_F(MessagePumpTest, HandlerThatWaitsStillReceivesLaterPosts) {
    wait_inside_handler = true;
    // Both messages are queued first. The handler of the first then receives the second from its
    // own pump, and the order stays right because each message is recorded before any waiting.
    plat::PostWindowMessage(plat::WM_USER);
    plat::PostWindowMessage(plat::WM_USER + 3);
    PumpUntil(2);
    EXPECT_EQ(GetMessageNumbers(), (std::vector<unsigned>{plat::WM_USER, plat::WM_USER + 3}));
}

TEST_F(MessagePumpTest, WindowTimersFireByTheClock) {
    // Timers are measured on this clock, so time passes only through AdvanceMs and the limits can
    // be checked to the millisecond.
    testsupport::CTestClock& clock = testsupport::UseTestClock();
    plat::SetWindowTimer(1, 100);
    plat::SetWindowTimer(2, 250);
    clock.AdvanceMs(99);
    plat::PumpMessages(0);
    EXPECT_TRUE(pumped.empty());

    clock.AdvanceMs(1);
    plat::PumpMessages(0);
    ASSERT_EQ(pumped.size(), 1u);
    EXPECT_EQ(pumped[0].message.message, plat::WM_TIMER);
    EXPECT_EQ(pumped[0].message.wParam, 1u);

    // Far behind: each timer fires once, not once per missed period.
    pumped.clear();
    // Both timers are overdue by several periods at 1100 ms. Their order is left open: two
    // messages whose ids add up to 3 can only be one from timer 1 and one from timer 2.
    clock.AdvanceMs(1000);
    plat::PumpMessages(0);
    plat::PumpMessages(0);
    ASSERT_EQ(pumped.size(), 2u);
    EXPECT_EQ(pumped[0].message.wParam + pumped[1].message.wParam, 3u);

    pumped.clear();
    EXPECT_TRUE(plat::KillWindowTimer(1));
    // The second call finds no such timer and says so.
    EXPECT_FALSE(plat::KillWindowTimer(1));
    clock.AdvanceMs(250);
    plat::PumpMessages(0);
    ASSERT_EQ(pumped.size(), 1u);
    EXPECT_EQ(pumped[0].message.wParam, 2u);
}

TEST_F(MessagePumpTest, SettingATimerAgainRestartsIt) {
    testsupport::CTestClock& clock = testsupport::UseTestClock();
    plat::SetWindowTimer(5, 100);
    clock.AdvanceMs(90);
    // Set again at 90 ms, so it is due at 190. Nothing may come at 180, although the first setting
    // would have fired at 100.
    plat::SetWindowTimer(5, 100);
    clock.AdvanceMs(90);
    plat::PumpMessages(0);
    EXPECT_TRUE(pumped.empty());
    clock.AdvanceMs(10);
    plat::PumpMessages(0);
    EXPECT_EQ(pumped.size(), 1u);
}

TEST_F(MessagePumpTest, QuitEndsEveryWaitFromAnyThread) {
    plat::PostWindowMessage(plat::WM_USER);
    std::thread quitter([] { plat::RequestQuit(); });
    quitter.join();
    EXPECT_TRUE(plat::IsQuitRequested());
    // Quitting goes ahead of the message already queued, which is kept, not lost: once the request
    // is cleared the next pump delivers it and returns 1.
    EXPECT_EQ(plat::PumpMessages(plat::PUMP_WAIT_FOREVER), plat::PUMP_QUIT);
    EXPECT_TRUE(pumped.empty());
    plat::ClearQuitRequest();
    EXPECT_EQ(plat::PumpMessages(0), 1);
}

TEST_F(MessagePumpTest, RegisteredMessagesAreStablePerName) {
    const unsigned error = plat::RegisterWindowMessage("TtsErrorMessage");
    const unsigned index = plat::RegisterWindowMessage("TtsIndexMessage");
    EXPECT_GE(error, plat::FIRST_REGISTERED_MESSAGE);
    EXPECT_NE(error, index);
    // Asking for the same name again gives the same number, while an empty name gets 0, which is
    // no message.
    EXPECT_EQ(plat::RegisterWindowMessage("TtsErrorMessage"), error);
    EXPECT_EQ(plat::RegisterWindowMessage(""), 0u);
    // A registered number travels through the queue like a built-in one, with its lParam intact.
    plat::PostWindowMessage(index, 0, 42);
    plat::PumpMessages(0);
    ASSERT_EQ(pumped.size(), 1u);
    EXPECT_EQ(pumped[0].message.message, index);
    EXPECT_EQ(pumped[0].message.lParam, 42);
}

}  // namespace
