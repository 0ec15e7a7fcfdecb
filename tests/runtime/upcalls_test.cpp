// The calls that go up a floor: one left uninstalled is a fault that is reported, and the call answers as
// its comment says.
#include "base/upcalls.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/msgbox.h"
#include "tests/support/testsupport.h"

namespace {

// Puts the installed calls back whatever the test took out.
class UpcallsTest : public testing::Test {
protected:
    void TearDown() override { upcalls = m_installed; }

    const SUpcalls m_installed = upcalls;
};

TEST_F(UpcallsTest, AnUninstalledCallIsReportedByNameAndAnswersItsDefault) {
    upcalls.AppendToOutput = nullptr;
    upcalls.SendMouseCommand = nullptr;
    upcalls.RestoreWordListDefaults = nullptr;
    testsupport::ScriptAnswers({plat::IDYES, plat::IDYES, plat::IDYES});

    EXPECT_EQ(AppendToOutput("hello"), 0);
    EXPECT_EQ(SendMouseCommand("\x1b,move,+1,+0."), -1);
    EXPECT_TRUE(RestoreWordListDefaults());

    const auto boxes = testsupport::GetShownBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    const char* const names[] = {"AppendToOutput", "SendMouseCommand", "RestoreWordListDefaults"};
    for (size_t i = 0; i < boxes.size(); ++i)
        EXPECT_NE(boxes[i].text.find(std::string("upcall ") + names[i] + " installed"), std::string::npos)
            << boxes[i].text;
}

}  // namespace
