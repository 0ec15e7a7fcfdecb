// The system message: length limit, showing, hiding by its timer.
#include "runtime/sysmsg.h"
#include "runtime/globals.h"

#include <gtest/gtest.h>

#include <string>

#include "base/Settings.h"
#include "base/timers.h"
#include "platform/msgbox.h"
#include "screen/display.h"
#include "tests/support/testsupport.h"
#include "vocab/wp_displ.h"

namespace {

class SysMsgTest : public testing::Test {
protected:
    // Earlier tests may leave a message box drawn on the strip (their timers were reset before it was
    // hidden) and the prediction bar shown, which moves the box: the strip starts blank, the box at the left.
    void SetUp() override {
        ResetTimers();
        ResetSysMsg();
        status.SetDefaults();
        wp_visible = 0;
        FillScreenRect(4, 73, 670, 142, 0xFFFFFF);
    }
    void TearDown() override {
        ResetTimers();
        ResetSysMsg();
        status.SetDefaults();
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
