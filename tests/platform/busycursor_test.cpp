// The busy pointer: sets never pile up on the application's cursor stack and scopes give back what was
// before.
#include <gtest/gtest.h>

#include "platform/busycursor.h"

namespace {

// Sets the busy pointer directly and through scope objects, and after each step asks whether the
// wait pointer is shown. A direct set replaces the one before it, while a scope puts back at its
// end the pointer that was set when it began. The pointer is shared by the whole program, so each
// test ends with the arrow.
TEST(BusyCursorTest, OneArrowEndsAnyNumberOfWaits) {
    plat::SetBusyCursor(plat::BUSY_CURSOR_WAIT);
    plat::SetBusyCursor(plat::BUSY_CURSOR_WAIT);
    EXPECT_TRUE(plat::bWaitCursorShown());
    plat::SetBusyCursor(plat::BUSY_CURSOR_ARROW);
    EXPECT_FALSE(plat::bWaitCursorShown()) << "a second wait must not leave a pointer behind";
    EXPECT_EQ(plat::GetBusyCursor(), plat::BUSY_CURSOR_ARROW);
    plat::SetBusyCursor(plat::BUSY_CURSOR_ARROW);
    EXPECT_FALSE(plat::bWaitCursorShown());
}

TEST(BusyCursorTest, ScopesNestAndGiveBackThePointerBefore) {
    {
        plat::CBusyCursorScope outer(plat::BUSY_CURSOR_WAIT);
        EXPECT_TRUE(plat::bWaitCursorShown());
        {
            plat::CBusyCursorScope inner(plat::BUSY_CURSOR_WAIT);
            EXPECT_TRUE(plat::bWaitCursorShown());
        }
        EXPECT_TRUE(plat::bWaitCursorShown()) << "the inner scope ended the outer one's wait";
        {
            // A scope can also interrupt a wait with the arrow; its end must bring back the wait,
            // not merely drop its own pointer.
            plat::CBusyCursorScope answering(plat::BUSY_CURSOR_ARROW);
            EXPECT_FALSE(plat::bWaitCursorShown());
        }
        EXPECT_TRUE(plat::bWaitCursorShown()) << "a box answered in the middle of the work ended the wait";
        EXPECT_EQ(plat::GetBusyCursor(), plat::BUSY_CURSOR_WAIT);
    }
    EXPECT_FALSE(plat::bWaitCursorShown());
    EXPECT_EQ(plat::GetBusyCursor(), plat::BUSY_CURSOR_ARROW);
}

}  // namespace
