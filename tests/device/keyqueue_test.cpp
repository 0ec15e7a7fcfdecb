// The key event queue: ring order and overflow, pushed-back keys, PC characters, the waits' filters and
// auto-repeat.
#include "runtime/keyqueue.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/main.h"
#include "base/Settings.h"
#include "base/timers.h"
#include "platform/msgpump.h"

namespace {

// Puts the message pump, the timers, the loop state and the settings back before each test,
// because the tests share them as globals. TearDown does the same for the state that would
// otherwise reach the next test.
class KeyQueueTest : public testing::Test {
protected:
    void SetUp() override {
        plat::ResetMessagePump();
        ResetTimers();
        ResetDeviceLoopState();
        status.SetDefaults();
        // The wait tests expect -1 once nothing acceptable is left, so a wait has to come back
        // when idle instead of blocking.
        SetReturnWhenIdle(true);
    }
    void TearDown() override {
        SetReturnWhenIdle(false);
        ResetDeviceLoopState();
        ResetTimers();
        status.SetDefaults();
    }

    // Stops at the first negative result, which means an empty queue; key 0 would count as a key.
    static std::vector<int> PopAll() {
        std::vector<int> keys;
        for (int key = PopKeyEvent(1); key >= 0; key = PopKeyEvent(1))
            keys.push_back(key);
        return keys;
    }
};

TEST_F(KeyQueueTest, SevenCodesFitAndAnEighthIsDroppedWithoutLosingThem) {
    for (int key = 1; key <= 7; ++key)
        EXPECT_EQ(PushKeyEvent(key, 1), 1) << key;
    // The ring holds seven codes, so the eighth push returns 0 and the count stays at 7.
    EXPECT_EQ(PushKeyEvent(8, 1), 0);
    EXPECT_EQ(GetQueuedKeyCount(), 7);
    EXPECT_EQ(PopAll(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    // The ring keeps working after wrapping round.
    for (int key = 20; key < 25; ++key)
        PushKeyEvent(key, 1);
    EXPECT_EQ(PopAll(), (std::vector<int>{20, 21, 22, 23, 24}));
}

TEST_F(KeyQueueTest, PushedBackKeysAreReadFirstInTheirOrder) {
    PushKeyEvent(9, 1);
    const unsigned short keys[] = {5, 6};
    // The result is the first key pushed back, not a count, and that key stays queued: PopAll
    // still reads 5 first.
    EXPECT_EQ(PushBackKeys(keys, 2), 5);
    EXPECT_EQ(PopAll(), (std::vector<int>{5, 6, 9}));

    // A push-back into a nearly full ring keeps the queued keys and drops what does not fit.
    for (int key = 1; key <= 6; ++key)
        PushKeyEvent(key, 1);
    // Six keys leave room for one, so 5 goes in front and 6 is dropped; the 5 and 6 at the end of
    // the expected list are the ones queued earlier.
    PushBackKeys(keys, 2);
    EXPECT_EQ(PopAll(), (std::vector<int>{5, 1, 2, 3, 4, 5, 6}));
}

TEST_F(KeyQueueTest, APcCharacterComesAfterTheQueuedKeysAsKeyZero) {
    PushKeyEvent(3, 1);
    PostPcChar('a');
    EXPECT_EQ(PopKeyEvent(0), 3);
    EXPECT_EQ(pc_key_pending, 0);
    // Key 0 announces the character, which pc_key_pending holds until the next pop clears it.
    EXPECT_EQ(PopKeyEvent(0), 0);
    EXPECT_EQ(pc_key_pending, 'a');
    EXPECT_EQ(PeekPcChar(), 0);
    EXPECT_EQ(PopKeyEvent(0), -1);
    EXPECT_EQ(pc_key_pending, 0);
}

TEST_F(KeyQueueTest, FlushEmptiesTheRing) {
    PushKeyEvent(1, 1);
    PushKeyEvent(2, 1);
    EXPECT_EQ(FlushKeyQueue(), 2);
    EXPECT_FALSE(bIsInputPending());
}

TEST_F(KeyQueueTest, WaitForKeyNeverReturnsReleasesAndTakesSpecialKeysOnlyWithTheirFlag) {
    struct SCase {
        int key;
        int flags;
        int expected;
    };
    const SCase cases[] = {
        {5 | KEY_RELEASE, 0xFA, -1},
        {TOOLBOX_KEY, 0, -1},
        {TOOLBOX_KEY, WAIT_TOOLBOX, TOOLBOX_KEY},
        {USER_KEY1, WAIT_USER_KEY1, 209},
        {USER_KEY1, WAIT_USER_KEY2, -1},
        {USER_KEY2, WAIT_USER_KEY2, 210},
        {USER_KEY3, WAIT_USER_KEY3, 212},
        {SPEAK_DISPLAY_KEY, 0, -1},
        {SPEAK_DISPLAY_KEY, WAIT_SPEAK_DISPLAY, 127},
        {WP_FIRST_KEY, 0xFF, -1},  // consumed while the prediction bar is hidden
    };
    for (const SCase& c : cases) {
        // A key left over from one case could otherwise answer the wait of the next.
        FlushKeyQueue();
        PushKeyEvent(c.key, 1);
        EXPECT_EQ(WaitForKey(c.flags), c.expected) << "key " << c.key << " flags " << c.flags;
    }
}

TEST_F(KeyQueueTest, APcCharacterEndsTheWaitOnlyWhenAsked) {
    PostPcChar('x');
    EXPECT_EQ(WaitForKey(0), -1);
    // Posted anew so that the second wait has a character whether or not the first used it up.
    PostPcChar('x');
    EXPECT_EQ(WaitForKey(WAIT_PC_CHAR), 0);
    EXPECT_EQ(pc_key_pending, 'x');
}

TEST_F(KeyQueueTest, PopKeyRawMapsThePcFunctionKeys) {
    const int cases[][2] = {{PC_F1, 208}, {PC_F2, 209}, {PC_F7, 210}, {PC_F3, 211}, {'a', 0}};
    for (const auto& c : cases) {
        PostPcChar(c[0]);
        EXPECT_EQ(PopKeyRaw(), c[1]) << c[0];
    }
}

TEST_F(KeyQueueTest, AHeldKeyRepeatsAfterTheFirstDelayThenAtTheRepeatPeriod) {
    CreateKeyTimer();
    status.AutoRepeat.SetClamped(1);  // 800 ms, then every 100 ms
    PostKey(7);
    EXPECT_EQ(GetQueuedKeyCount(), 1);
    // A tick stands for 50 ms, so these 15 ticks reach 750 ms and the 16th brings the first repeat
    // at 800 ms.
    for (int tick = 1; tick < 16; ++tick)
        TimerTick();
    EXPECT_EQ(GetQueuedKeyCount(), 1) << "no repeat before 800 ms";
    TimerTick();
    EXPECT_EQ(GetQueuedKeyCount(), 2);
    TimerTick();
    TimerTick();
    EXPECT_EQ(GetQueuedKeyCount(), 3);
    PostKey(7 | KEY_RELEASE);
    // Ten ticks are 500 ms, time for five more repeats had the release not ended them.
    for (int tick = 0; tick < 10; ++tick)
        TimerTick();
    EXPECT_EQ(PopAll(), (std::vector<int>{7, 7, 7, 7 | KEY_RELEASE}));
}

TEST_F(KeyQueueTest, AutoRepeatTableEnds) {
    int first = 0;
    int period = 0;
    GetAutoRepeatTimes(21, &first, &period);
    EXPECT_EQ(first, 1000);
    EXPECT_EQ(period, 500);
    GetAutoRepeatTimes(0, &first, &period);
    // Both variables still hold 1000 and 500 here, so a sum of 0 also shows that the call wrote
    // them.
    EXPECT_EQ(first + period, 0);
}

}  // namespace
