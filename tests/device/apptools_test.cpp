// The application tools of the device window: registry key and preferences, window position, the menu
// bar's user-key items and the commands grayed while a device menu is open.
#include "runtime/apptools.h"

#include <gtest/gtest.h>

#include "menus/menu.h"
#include "platform/menubar.h"
#include "platform/registry.h"
#include "runtime/Settings.h"
#include "tests/support/testsupport.h"

namespace {

using plat::ERegistryRoot;

class AppToolsTest : public testing::Test {
protected:
    void SetUp() override { InitApplicationTools(); }
    void TearDown() override {
        status.SetDefaults();
        in_menu = 0;
    }
};

TEST_F(AppToolsTest, RegKeyTxtNamesTheProgramKey) {
    EXPECT_EQ(GetProgramRegistryKey(), "Software\\Corvale\\Corvale(Lite) - Talveron ZEPH");
    testsupport::WriteDataFile("RegKey.txt", "Software\\Other\\Device\r\n");
    InitApplicationTools();
    EXPECT_EQ(GetProgramRegistryKey(), "Software\\Other\\Device");
}

TEST_F(AppToolsTest, TheWindowPositionIsStoredAndReadBack) {
    WindowRect rect{};
    EXPECT_EQ(LoadSaveWindowPosition(&rect, 1), 0) << "nothing stored yet";
    rect = WindowRect{120, 41, 0, 0};
    EXPECT_EQ(LoadSaveWindowPosition(&rect, 0), 1);
    WindowRect read{};
    ASSERT_EQ(LoadSaveWindowPosition(&read, 1), 1);
    EXPECT_EQ(read.left, 120);
    EXPECT_EQ(read.top, 41);
    EXPECT_EQ(read.right, 120 + 799);
    EXPECT_EQ(read.bottom, 41 + 599);
}

TEST_F(AppToolsTest, PreferencesHaveTheirDefaultsAndActivationBeepsIsCreated) {
    EXPECT_EQ(GetShowTips(), 1);
    EXPECT_EQ(GetActivationBeeps(), 0);
    uint8_t value = 9;
    EXPECT_TRUE(plat::ReadRegistryByte(ERegistryRoot::CURRENT_USER, GetProgramRegistryKey() + "\\Preferences",
                                       "ActivationBeeps", value));
    EXPECT_EQ(value, 0);
    plat::WriteRegistryByte(ERegistryRoot::CURRENT_USER, GetProgramRegistryKey() + "\\Preferences",
                            "ShowTips", 0);
    EXPECT_EQ(GetShowTips(), 0);
}

TEST_F(AppToolsTest, UserKeyItemsShowTheUserKeysTexts) {
    LocalizeMainMenu();
    status.Udk1.SetBytes(reinterpret_cast<const uint8_t*>("Hello"));
    status.Udk2.SetBytes(reinterpret_cast<const uint8_t*>(""));
    const std::string long_text(265, 'w');
    status.Udk3.SetBytes(reinterpret_cast<const uint8_t*>(long_text.c_str()));
    SetUserKeyMenuTexts(0);
    EXPECT_EQ(plat::GetMenuItemText(IDM_USER_KEY1), "User Key &1\tHello");
    EXPECT_EQ(plat::GetMenuItemText(IDM_USER_KEY2), "User Key &2\tAlt+2");
    EXPECT_EQ(plat::GetMenuItemText(IDM_USER_KEY3).size(), 255u);
}

TEST_F(AppToolsTest, CommandsGrayedForADeviceMenuComeBackAfterIt) {
    LocalizeMainMenu();
    GrayMainMenuCommands();
    EXPECT_FALSE(plat::IsMenuItemEnabled(IDM_USER_KEY1));
    EXPECT_FALSE(plat::IsMenuItemEnabled(IDM_MEMORY_TRANSFER));
    in_menu = 1;
    EnableMainMenuCommands();
    EXPECT_FALSE(plat::IsMenuItemEnabled(IDM_USER_KEY1)) << "nothing while the device menu is open";
    in_menu = 0;
    EnableMainMenuCommands();
    EXPECT_TRUE(plat::IsMenuItemEnabled(IDM_USER_KEY1));
    EXPECT_TRUE(plat::IsMenuItemEnabled(IDM_MEMORY_TRANSFER));
    EXPECT_TRUE(plat::IsMenuItemEnabled(IDM_EXIT));
}

TEST_F(AppToolsTest, TheAcceleratorsFollowTheWindowShown) {
    UseAcceleratorTable(MAIN_ACCELERATORS);
    EXPECT_EQ(plat::FindAccelerator('1', plat::ACCEL_ALT), IDM_USER_KEY1);
    EXPECT_EQ(plat::FindAccelerator('Z', plat::ACCEL_CONTROL), -1);
    UseAcceleratorTable(WWI_ACCELERATORS);
    EXPECT_EQ(plat::FindAccelerator('Z', plat::ACCEL_CONTROL), 32707);
    EXPECT_EQ(plat::FindAccelerator('1', plat::ACCEL_ALT), -1);
    UseAcceleratorTable(MAIN_ACCELERATORS);
}

}  // namespace
