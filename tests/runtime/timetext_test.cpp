// Time and date texts in both hour modes and both date orders.
#include "runtime/timetext.h"

#include <gtest/gtest.h>

#include <string>

#include "base/Settings.h"
#include "base/buffer.h"
#include "runtime/typedchar.h"
#include "screen/Editor.h"
#include "speech/speech.h"
#include "tests/support/speech_tap.h"

namespace {

// Formats fixed clock values into time and date texts, then checks that the speaking and inserting
// commands reach the speech output and the editor. The hour mode and date order are not passed to
// the formatter but come from the shared status settings, so the fixture resets those before and
// after each test. The command test also has to set up the buffer pools and an editor before it
// calls anything.
class TimeTextTest : public testing::Test {
protected:
    void SetUp() override { status.SetDefaults(); }
    void TearDown() override { status.SetDefaults(); }
};

std::string Text(int kind, const DeviceClock& clock) {
    char buf[TIME_TEXT_SIZE];
    FormatClockText(kind, clock, buf);
    return buf;
}

TEST_F(TimeTextTest, EveryKindInBothModes) {
    const DeviceClock morning{0, 5, 0, 20, 26, 3, 9};  // 0:05 on 9 March 2026
    // After the first field come minute, hour, century, year, month and day: 15:07 on 31 December
    // 2006.
    const DeviceClock evening{0, 7, 15, 20, 6, 12, 31};
    struct SCase {
        int twelve_hours, day_first, kind;
        const DeviceClock* clock;
        const char* expected;
    };
    const SCase cases[] = {
        {1, 0, TIME_TEXT_CLOCK, &morning, "3/9/26 12:05AM"},
        {0, 0, TIME_TEXT_CLOCK, &morning, "3/9/26 0:05"},
        {1, 1, TIME_TEXT_CLOCK, &evening, "31/12/06 3:07PM"},
        {1, 0, TIME_TEXT_SPOKEN_TIME, &evening, "3 07 PM "},
        {0, 0, TIME_TEXT_SPOKEN_TIME, &evening, "15 07 "},
        {1, 0, TIME_TEXT_SPOKEN_DATE, &morning, "MARCH 9 2026 "},
        {1, 1, TIME_TEXT_SPOKEN_DATE, &evening, "31 DECEMBER 2006 "},
        {1, 0, TIME_TEXT_INSERT_TIME, &morning, "12:05AM "},
        {0, 0, TIME_TEXT_INSERT_TIME, &evening, "15:07 "},
        {1, 0, TIME_TEXT_INSERT_DATE, &morning, "3/9/2026 "},
        {1, 1, TIME_TEXT_INSERT_DATE, &evening, "31/12/2006 "},
    };
    for (const SCase& c : cases) {
        status.TimeFormat.SetClamped(c.twelve_hours);
        status.DateFormat.SetClamped(c.day_first);
        EXPECT_EQ(Text(c.kind, *c.clock), c.expected) << c.kind << " " << c.twelve_hours << c.day_first;
    }
    // Twelve-hour mode is still on from the last table row. Hour 12 stays 12 and turns PM, while
    // hour 0 above becomes 12 AM.
    const DeviceClock noon{0, 0, 12, 20, 26, 1, 1};
    EXPECT_EQ(Text(TIME_TEXT_INSERT_TIME, noon), "12:00PM ");
}

TEST_F(TimeTextTest, SpeakingNeedsSpeechAndInsertingGoesToTheEditor) {
    InitBufferPools();
    InitEditors(1);
    testsupport::CSpeechTap speech;
    opt_pending = 1;
    status.SpeechOn.SetClamped(0);
    SpeakTimeOrDate(TIME_TEXT_SPOKEN_TIME);
    EXPECT_EQ(opt_pending, 0);
    EXPECT_TRUE(speech.Utterances().empty());
    status.SpeechOn.SetClamped(1);
    SpeakTimeOrDate(TIME_TEXT_SPOKEN_DATE);
    EXPECT_EQ(speech.Utterances().size(), 1u);
    InsertTimeOrDate(TIME_TEXT_INSERT_TIME);
    // No clock is passed in, so only the parts that hold at any hour are checked.
    EXPECT_NE(std::string(workspace->GetText()).find(':'), std::string::npos);
    EXPECT_EQ(workspace->GetText()[workspace->iTextLen() - 1], ' ');
}

}  // namespace
