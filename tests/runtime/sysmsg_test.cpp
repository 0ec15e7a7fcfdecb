// The system message: length limit, showing, hiding by its timer.
#include "runtime/sysmsg.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/msgbox.h"
#include "runtime/timers.h"
#include "screen/display.h"
#include "tests/support/testsupport.h"

namespace {

class SysMsgTest : public testing::Test {
protected:
    void SetUp() override {
        ResetTimers();
        ResetSysMsg();
    }
    void TearDown() override {
        ResetTimers();
        ResetSysMsg();
    }
};

TEST_F(SysMsgTest, AMessageOf256CharactersIsTakenWhole) {
    const std::string text(256, 'm');
    ShowSysMsg(text.c_str());
    EXPECT_EQ(std::string(sysmsgbuf), text);
    EXPECT_TRUE(testsupport::GetShownBoxes().empty());
}

TEST_F(SysMsgTest, ALongerMessageIsReportedAndCut) {
    testsupport::ScriptAnswers({plat::IDYES});
    const std::string text(300, 'm');
    ShowSysMsg(text.c_str());
    EXPECT_EQ(std::string(sysmsgbuf), std::string(256, 'm'));
    ASSERT_EQ(testsupport::GetShownBoxes().size(), 1u);
    EXPECT_NE(testsupport::GetShownBoxes()[0].text.find("strlen(text) < sizeof(sysmsgbuf)"),
              std::string::npos);
}

TEST_F(SysMsgTest, APendingMessageIsShownOnceAndHiddenByItsTimer) {
    EXPECT_EQ(ShowPendingSysMsg(), 0);
    const uint32_t before = GetScreenSurface().GetPixel(150, 76);
    ShowSysMsg(std::string(256, 'w').c_str());
    EXPECT_EQ(ShowPendingSysMsg(), 1);
    EXPECT_NE(GetScreenSurface().GetPixel(150, 76), before) << "the box is drawn";
    int ticks = 0;
    for (; ticks < 200 && sysmsg_pending; ++ticks)
        TimerTick();
    EXPECT_EQ(ticks, 100) << "hidden after 5 s";
    EXPECT_EQ(GetScreenSurface().GetPixel(150, 76), before) << "the strip was restored";
    EXPECT_EQ(ShowPendingSysMsg(), 0);
}

TEST_F(SysMsgTest, AKeyPressForgetsAPendingMessageAndAShownOneSkipsOneRefresh) {
    ShowSysMsg("gone");
    ClearSysMsgShown();
    EXPECT_EQ(ShowPendingSysMsg(), 0);
    ShowSysMsg("shown");
    ShowPendingSysMsg();
    RefreshMsgOrPrediction();
    EXPECT_EQ(sysmsg_shown, 0);
}

}  // namespace
