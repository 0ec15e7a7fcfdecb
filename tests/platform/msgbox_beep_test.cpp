// Message boxes (answered from the script or by default) and the log of beeps and tones.
#include <gtest/gtest.h>

#include "platform/beep.h"
#include "platform/msgbox.h"
#include "platform/sync.h"
#include "tests/support/testsupport.h"

namespace {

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
    testsupport::ScriptAnswers({plat::IDNO, plat::IDCANCEL});
    EXPECT_EQ(plat::ShowMessageBox("Save changes?", "Zeph", plat::MB_YESNO), plat::IDNO);
    int answer = 0;
    plat::CThread worker;
    worker.Start([&] { answer = plat::ShowMessageBox("Text \x80", "Title", plat::MB_YESNOCANCEL); });
    worker.Join();
    EXPECT_EQ(answer, plat::IDCANCEL);
    const auto shown = testsupport::GetShownBoxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, "Text \x80");
    EXPECT_EQ(shown[1].flags, plat::MB_YESNOCANCEL);
}

TEST(MessageBox, HeadlessWithoutScriptAnswersTheDefaultButton) {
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
    ASSERT_EQ(log.size(), 4u);
    EXPECT_TRUE(log[0].is_beep);
    EXPECT_EQ(log[0].beep_kind, plat::BEEP_EXCLAMATION);
    EXPECT_FALSE(log[1].is_beep);
    EXPECT_EQ(log[1].frequency_hz, 0u);
    EXPECT_EQ(log[1].duration_ms, 100u);
    EXPECT_EQ(log[3].beep_kind, plat::BEEP_SIMPLE);
}

}  // namespace
