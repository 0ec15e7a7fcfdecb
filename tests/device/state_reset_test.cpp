// Every test starts from the state the program starts with: what one test leaves in the program-wide state
// (a temporary activity, consistency reports switched off) is put back before the next one. The two tests
// run in either order; in the declared order the second meets what the first left.
#include <gtest/gtest.h>

#include "base/io.h"
#include "screen/activity.h"

namespace {

TEST(StateResetTest, ATestLeavesProgramWideStateChanged) {
    temp_activity = 3;
    act_frame = 2;
    act_first_choice = 5;
    act_row_drawn = 1;
    reporting_on = 0;
    SUCCEED();
}

TEST(StateResetTest, TheNextTestStartsAsTheProgramDoes) {
    EXPECT_EQ(temp_activity, -1);
    EXPECT_EQ(act_frame, 0);
    EXPECT_EQ(act_first_choice, -1);
    EXPECT_EQ(act_row_drawn, 0);
    EXPECT_EQ(reporting_on, 1);
}

}  // namespace
