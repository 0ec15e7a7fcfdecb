// The head-movement alarm gesture as tables of tracker samples and timer ticks.
#include <gtest/gtest.h>

#include <vector>

#include "base/Settings.h"
#include "base/io.h"
#include "base/timers.h"
#include "platform/beep.h"

namespace {

// A steady head swinging between two heights: low, up in 2-pixel steps to low + travel, back down, per swing.
std::vector<int> Swings(int count, int low, int travel) {
    std::vector<int> samples{low, low};
    for (int swing = 0; swing < count; ++swing) {
        for (int v = low + 2; v <= low + travel; v += 2)
            samples.push_back(v);
        for (int v = low + travel - 2; v >= low; v -= 2)
            samples.push_back(v);
    }
    return samples;
}

class GestureTest : public testing::Test {
protected:
    void SetUp() override {
        ResetTimers();
        status.SetDefaults();
        status.Gesturing.SetClamped(1);
        status.GestReps.SetClamped(3);
        status.GestDistance.SetClamped(14);
        status.GestDelayTime.SetClamped(21);  // 5 seconds: 100 ticks
        InitGestureInput();
        plat::ClearSoundLog();
    }
    void TearDown() override {
        ResetGesture();
        status.SetDefaults();
        ResetTimers();
    }

    // Feeds the samples as y values, ticks_between timer ticks after each; the indexes of completions.
    static std::vector<int> Completions(const std::vector<int>& samples, int ticks_between = 0) {
        std::vector<int> done;
        for (size_t i = 0; i < samples.size(); ++i) {
            if (GestureSample(samples[i])) done.push_back(int(i));
            for (int t = 0; t < ticks_between; ++t)
                TimerTick();
        }
        return done;
    }

    static int AlarmTones() {
        int tones = 0;
        for (const plat::SSoundRecord& sound : plat::GetSoundLog())
            if (!sound.is_beep && sound.frequency_hz == 3000 && sound.duration_ms == 500) ++tones;
        return tones;
    }
};

TEST_F(GestureTest, ThreeSwingsOfTheDistanceInsideTheDelaySoundOneAlarm) {
    for (int v : Swings(3, 300, 20))
        CheckIdleAlarm(400, v);
    EXPECT_EQ(AlarmTones(), 1);
}

TEST_F(GestureTest, TheOrientationSettingPicksTheAxis) {
    status.GestOrientation.SetClamped(1);
    InitGestureInput();
    for (int v : Swings(3, 300, 20))
        CheckIdleAlarm(400, v);  // y stands still
    EXPECT_EQ(AlarmTones(), 0);
    for (int v : Swings(3, 300, 20))
        CheckIdleAlarm(v, 400);
    EXPECT_EQ(AlarmTones(), 1);
}

TEST_F(GestureTest, SwingsShorterThanTheDistanceNeverCount) {
    EXPECT_TRUE(Completions(Swings(10, 300, 12)).empty());
}

TEST_F(GestureTest, TheAlarmOptionOffStaysSilent) {
    status.Gesturing.SetClamped(0);
    InitGestureInput();
    for (int v : Swings(3, 300, 20))
        CheckIdleAlarm(400, v);
    EXPECT_EQ(AlarmTones(), 0);
}

TEST_F(GestureTest, SwingsSpreadBeyondTheDelayStartOver) {
    // 1 tick (50 ms) per sample: a swing of 20 pixels takes 20 samples, three take 60 ticks; with a delay of
    // 10 ticks (index 6 of the time table: 60 units, 12 ticks) the gesture never completes.
    status.GestDelayTime.SetClamped(6);
    InitGestureInput();
    EXPECT_TRUE(Completions(Swings(6, 300, 20), 1).empty());
    // Quick swings still complete after the slow ones.
    EXPECT_EQ(Completions(Swings(3, 300, 20)).size(), 1u);
}

TEST_F(GestureTest, CompletingResetsSoTheNextGestureNeedsAllItsSwingsAgain) {
    const auto done = Completions(Swings(7, 300, 20));
    EXPECT_EQ(done.size(), 2u);
}

}  // namespace
