// Message boxes (answered from the script or by default) and the log of beeps and tones.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/beep.h"
#include "platform/msgbox.h"
#include "platform/private/tone.h"
#include "platform/sync.h"
#include "tests/support/testsupport.h"

namespace {

// Checks what a message box answers when nobody clicks it, and what the sound calls leave behind.
// The box tests first settle where answers come from, a script, the default button or an empty
// hook, then show boxes from the test thread and from a worker. The sound tests read the log of
// played beeps and tones, and count sign changes in synthesized samples to measure their
// frequency.
TEST(MessageBox, DefaultAnswersFollowTheButtonSetAndDefaultButton) {
    const struct {
        uint32_t flags;
        int answer;
    } cases[] = {
        {plat::MB_OK, plat::IDOK},
        {plat::MB_OKCANCEL | plat::MB_DEFBUTTON2, plat::IDCANCEL},
        {plat::MB_YESNO | plat::MB_ICONQUESTION, plat::IDYES},
        {plat::MB_YESNO | plat::MB_DEFBUTTON2, plat::IDNO},
        {plat::MB_YESNOCANCEL | plat::MB_DEFBUTTON3, plat::IDCANCEL},
        {plat::MB_YESNO | plat::MB_DEFBUTTON3, plat::IDYES},  // no third button: the first
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::GetDefaultAnswer(c.flags), c.answer) << c.flags;
}

TEST(MessageBox, ScriptedAnswersServeBoxesFromAnyThread) {
    // Answers are handed out in order: the first box takes IDNO, the worker's box takes IDCANCEL.
    testsupport::ScriptAnswers({plat::IDNO, plat::IDCANCEL});
    EXPECT_EQ(plat::ShowMessageBox("Save changes?", "Zeph", plat::MB_YESNO), plat::IDNO);
    int answer = 0;
    plat::CThread worker;
    worker.Start([&] { answer = plat::ShowMessageBox("Text \x80", "Title", plat::MB_YESNOCANCEL); });
    worker.Join();
    // Join comes before this read, so the plain int needs no lock.
    EXPECT_EQ(answer, plat::IDCANCEL);
    const auto shown = testsupport::GetShownBoxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, "Text \x80");
    EXPECT_EQ(shown[1].flags, plat::MB_YESNOCANCEL);
}

TEST(MessageBox, ABoxWithoutAScriptedAnswerFailsTheTest) {
    int answer = 0;
    // The macro catches failures raised on this thread, so the box is shown here and not on a
    // worker.
    EXPECT_NONFATAL_FAILURE(answer = plat::ShowMessageBox("Unexpected", "Zeph", plat::MB_OKCANCEL),
                            "no scripted answer");
    EXPECT_EQ(answer, plat::IDOK);
}

TEST(MessageBox, HeadlessWithoutScriptAnswersTheDefaultButton) {
    // With an empty hook a box without a script answers its default button instead of failing the
    // test.
    plat::SetMessageBoxHook({});
    EXPECT_EQ(plat::ShowMessageBox("Quit?", "Zeph", plat::MB_YESNO | plat::MB_DEFBUTTON2), plat::IDNO);
    int answer = 0;
    plat::CThread worker;
    worker.Start([&] { answer = plat::ShowMessageBox("Program Error!", "x", plat::MB_YESNOCANCEL); });
    worker.Join();
    EXPECT_EQ(answer, plat::IDYES);
}

TEST(Sound, BeepsAndTonesAreLoggedAndZeroHertzIsHarmless) {
    plat::PlayMessageBeep(plat::BEEP_EXCLAMATION);
    plat::PlayTone(0, 100);
    plat::PlayTone(1000000, 0);
    plat::PlayMessageBeep(plat::BEEP_SIMPLE);
    const auto log = plat::GetSoundLog();
    // Both the 0 Hz tone and the tone of no length get an entry. This is an ASSERT because log[3]
    // is read below.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_TRUE(log[0].is_beep);
    EXPECT_EQ(log[0].beep_kind, plat::BEEP_EXCLAMATION);
    EXPECT_FALSE(log[1].is_beep);
    EXPECT_EQ(log[1].frequency_hz, 0u);
    EXPECT_EQ(log[1].duration_ms, 100u);
    EXPECT_EQ(log[3].beep_kind, plat::BEEP_SIMPLE);
}

// Zero counts as not negative, so {5, -5, -5, 5} gives 2 and silence gives 0. Fewer than two
// samples give 0 as well.
int CountSignChanges(const std::vector<int16_t>& samples) {
    int changes = 0;
    for (size_t i = 1; i < samples.size(); ++i)
        changes += (samples[i - 1] < 0) != (samples[i] < 0);
    return changes;
}

TEST(Sound, TonesAreSquareWavesOfTheAskedFrequencyAndZeroHertzIsSilence) {
    const std::vector<int16_t> silence = plat::SynthesizeTone(0, 100, 8000);
    // 8000 samples a second for 0.1 s make 800: silence keeps its full length.
    EXPECT_EQ(silence.size(), 800u);
    EXPECT_TRUE(std::all_of(silence.begin(), silence.end(), [](int16_t s) { return s == 0; }));
    EXPECT_TRUE(plat::SynthesizeTone(440, 0, 8000).empty());

    // 1000 Hz for 100 ms: 100 periods, two sign changes each.
    EXPECT_NEAR(CountSignChanges(plat::SynthesizeTone(1000, 100, 8000)), 200, 2);
    // Above half the rate the tone is limited to it: the sign changes at every sample.
    EXPECT_NEAR(CountSignChanges(plat::SynthesizeTone(50000, 100, 8000)), 800, 2);
}

}  // namespace
