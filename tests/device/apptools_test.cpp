// The device window's side of the application tools: the commands grayed while a device menu is open and
// the accelerator tables.
#include "app/apptools.h"

#include <gtest/gtest.h>

#include "platform/menubar.h"
#include "runtime/globals.h"
#include "screen/menu.h"
#include "tests/support/testsupport.h"

namespace {

class AppToolsTest : public testing::Test {
protected:
    void SetUp() override {
        InitApplicationTools();
        InitMainWindowTools();
    }
    // in_menu is global. Left at 1, it would stop EnableMainMenuCommands from enabling anything in
    // later tests.
    void TearDown() override { in_menu = 0; }
};

TEST_F(AppToolsTest, CommandsGrayedForADeviceMenuComeBackAfterItUnlessTheyCannotRun) {
    GrayMainMenuCommands();
    EXPECT_FALSE(plat::IsMenuItemEnabled(IDM_USER_KEY1));
    EXPECT_FALSE(plat::IsMenuItemEnabled(IDM_MEMORY_TRANSFER));
    in_menu = 1;
    // This call must change nothing; the commands come back only through the second call, made
    // once in_menu is 0 again.
    EnableMainMenuCommands();
    EXPECT_FALSE(plat::IsMenuItemEnabled(IDM_USER_KEY1)) << "nothing while the device menu is open";
    in_menu = 0;
    EnableMainMenuCommands();
    EXPECT_TRUE(plat::IsMenuItemEnabled(IDM_USER_KEY1));
    EXPECT_TRUE(plat::IsMenuItemEnabled(IDM_MEMORY_TRANSFER));
    EXPECT_TRUE(plat::IsMenuItemEnabled(IDM_EXIT));
    // Enabling is no plain undo of the graying: a command that cannot run now stays gray after the
    // menu has closed.
    EXPECT_FALSE(plat::IsMenuItemEnabled(IDM_SAVE)) << "the document window is not there";
    EXPECT_TRUE(plat::IsMenuItemEnabled(IDM_PREFERENCES))
        << "the Preferences dialog comes back after the menu";
    EXPECT_FALSE(plat::GetMenuBar()[MENU_POS_VOCABULARY].grayed);
    EXPECT_TRUE(plat::GetMenuBar()[MENU_POS_EDIT].grayed) << "no document to edit";
}

TEST_F(AppToolsTest, TheAcceleratorsFollowTheWindowShown) {
    UseAcceleratorTable(MAIN_ACCELERATORS);
    EXPECT_EQ(plat::FindAccelerator('1', plat::ACCEL_ALT), IDM_USER_KEY1);
    // -1 means the active table has no such key. Each table lacks the other's key, which shows
    // that a switch replaces the table and does not add to it.
    EXPECT_EQ(plat::FindAccelerator('Z', plat::ACCEL_CONTROL), -1);
    UseAcceleratorTable(WWI_ACCELERATORS);
    EXPECT_EQ(plat::FindAccelerator('Z', plat::ACCEL_CONTROL), 32707);
    EXPECT_EQ(plat::FindAccelerator('1', plat::ACCEL_ALT), -1);
    // The active table outlives the test, so the main one is put back.
    UseAcceleratorTable(MAIN_ACCELERATORS);
}

}  // namespace
