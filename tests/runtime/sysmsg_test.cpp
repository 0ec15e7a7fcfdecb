// The system message: length limit, showing, hiding by its timer.
#include "runtime/sysmsg.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/msgbox.h"
#include "runtime/timers.h"
#include "standins/display.h"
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
    ShowSysMsgById(1347);
    EXPECT_EQ(ShowPendingSysMsg(), 1);
    EXPECT_EQ(last_drawn_text, "AM");
    for (int tick = 0; tick < 110 && sysmsg_pending; ++tick)
        TimerTick();
    EXPECT_EQ(sysmsg_pending, 0) << "hidden after 5 s";
    EXPECT_EQ(last_drawn_text, "") << "the strip was restored";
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
