// The Bluetooth set-up menus: paging of the device rows, the BlueTooth Menu's gains with Cancel on a
// scripted module, and the menu refused without a module.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "links/BTDeviceList.h"
#include "links/BTMenus.h"
#include "links/BTModule.h"
#include "menus/menu.h"
#include "runtime/GlobalSettings.h"
#include "tests/support/bt_module_peer.h"
#include "tests/support/device_script.h"
#include "tests/support/testsupport.h"

namespace {

using testsupport::CDeviceScript;

TEST(BTMenuPages, FourteenRowsAPageAndMoreItemsWrapsToTheFirst) {
    struct Case {
        int start;
        int count;
        int next_start;
        int rows;
    } const cases[] = {
        {0, 15, 14, 1}, {14, 15, 0, 14}, {0, 14, 0, 14}, {0, 16, 14, 2}, {0, 3, 0, 3}, {14, 28, 0, 14},
    };
    for (const Case& c : cases) {
        const BTListPage page = NextBTListPage(c.start, c.count);
        EXPECT_EQ(page.start, c.next_start) << c.start << "/" << c.count;
        EXPECT_EQ(page.rows, c.rows) << c.start << "/" << c.count;
    }
    EXPECT_EQ(BTDeviceRowIndex(0x00, 0), 0);
    EXPECT_EQ(BTDeviceRowIndex(0x06, 0), 2);
    EXPECT_EQ(BTDeviceRowIndex(0x13, 0), 4);
    EXPECT_EQ(BTDeviceRowIndex(0x43, 0), 13);
    EXPECT_EQ(BTDeviceRowIndex(0x00, 14), 14);
}

TEST(BTMenus, WithoutAModuleTheBluetoothMenuIsNotShown) {
    bt_module_ok = 0;
    EXPECT_EQ(ShowBluetoothMenu(), 0);
}

TEST(BTMenus, CancelPutsTheModuleGainsBackAndLeavesTheDeviceFileAlone) {
    CDeviceScript device;
    testsupport::CBTModulePeer module("COM1");
    ForgetBTFramingChoice();
    ASSERT_EQ(bt_module1.Setup(), 1);
    ReadBTDeviceFile();
    const std::string file_before = testsupport::ReadDataFile("BTDEVICES");
    global_settings.BTInputGainA.SetClamped(10);
    const auto push = CDeviceScript::PushStep;
    constexpr int INPUT_GAIN_A = 4;
    constexpr int CANCEL = 8;
    device.AtIdleWaits(
        {push(INPUT_GAIN_A | MENU_RIGHT_BUTTON), push(INPUT_GAIN_A | MENU_RIGHT_BUTTON), push(CANCEL)});
    ASSERT_EQ(ShowBluetoothMenu(), 1);
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    EXPECT_EQ(int(global_settings.BTInputGainA), 10);
    ASSERT_TRUE(module.Peer().WaitForLine("SET CONTROL GAIN c"));
    int in = 0, out = 0;
    bt_module1.GetGains(&in, &out);
    EXPECT_EQ(in, 10) << "the module is given the gains back";
    EXPECT_EQ(testsupport::ReadDataFile("BTDEVICES"), file_before);
    bt_module1.Close(1);
    bt_module_ok = 0;
}

}  // namespace
