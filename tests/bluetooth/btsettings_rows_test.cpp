// The Bluetooth rows of the device's settings menus, with a scripted module: the output menu pairs, shows
// and disconnects the computer-access adapter (its status panel beside the items, the link lamp green while
// it is connected), the access-method settings offer the BlueTooth Switch Menu only while a module is set
// up, and the diagnostics' switch test pairs a switch.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "access/accessmenu.h"
#include "base/Settings.h"
#include "base/txt_ids.h"
#include "links/BTDevice.h"
#include "links/BTDeviceList.h"
#include "links/BTMenus.h"
#include "links/BTModule.h"
#include "links/BTPairMenus.h"
#include "links/BTPanels.h"
#include "menus/diagnostics.h"
#include "menus/feedback.h"
#include "platform/window_input.h"
#include "runtime/globals.h"
#include "runtime/io_screen.h"
#include "runtime/keyqueue.h"
#include "screen/Editor.h"
#include "screen/display.h"
#include "screen/menu.h"
#include "screen/msgbox.h"
#include "tests/support/bt_module_peer.h"
#include "tests/support/device_script.h"
#include "tests/support/testsupport.h"

namespace {

using testsupport::CDeviceScript;

constexpr const char* ADAPTER = "00:11:22:33:44:20";
constexpr const char* ADAPTER_CLASS = "21fba";  // 139194: a computer-access adapter

plat::COLORREF LinkLamp() {
    return GetScreenSurface().GetPixel(770, 110) & 0xFFFFFF;
}

// Black text in the adapter's status panel (beside the output menu's Bluetooth items).
int StatusPanelInk() {
    int ink = 0;
    for (int y = 455; y < 491; ++y)
        for (int x = 549; x < 790; ++x)
            ink += (GetScreenSurface().GetPixel(x, y) & 0xFFFFFF) == 0;
    return ink;
}

class BTSettingsRowsTest : public testing::Test {
protected:
    void SetUp() override {
        std::memset(bt_devices, 0, sizeof bt_devices);
        ForgetBTFramingChoice();
    }
    void TearDown() override {
        bt_module1.Close(1);
        // A link the module did not report closed in time stays with the adapter: the next test's
        // connection would be taken as a second one on it.
        bt_comp_access.Drop();
        bt_module_ok = 0;
        std::memset(bt_devices, 0, sizeof bt_devices);
        DropBTFilter();
    }
    CDeviceScript device;
    testsupport::CBTModulePeer module{"COM1"};
};

TEST_F(BTSettingsRowsTest, TheOutputMenuPairsTheAdapterShowsItAndDisconnectsIt) {
    module.AddDevice(ADAPTER, ADAPTER_CLASS, "Desk PC");
    ASSERT_EQ(bt_module1.Setup(), 1);
    status.OutMethod.SetClamped(2);
    status.Output.SetClamped(1);
    int panel_ink = 0, listed_rows = 0;
    plat::COLORREF lamp_connected = 0;
    std::string connected_text;
    device.AtIdleWaits({[&] {
                            panel_ink = StatusPanelInk();
                            PushKeyEvent(FindMenuItemByLabel(TXT_PAIR_WITH_BT_ADAPTER), 1);
                        },
                        [&] {
                            lamp_connected = LinkLamp();
                            connected_text = BluetoothStatusText(BT_COMP_ACCESS);
                            PushKeyEvent(FindMenuItemByLabel(TXT_PAIRED_DEVICES), 1);
                        },
                        [&] {
                            listed_rows = menuitems - BT_PAIRED_FIRST_DEVICE;
                            PushKeyEvent(BT_PAIRED_OK, 1);
                        },
                        [&] { PushKeyEvent(FindMenuItemByLabel(TXT_DISCONNECT), 1); },
                        [&] { PushKeyEvent(FindMenuItemByLabel(TXT_OK), 1); }});
    ShowOutputMenu();
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    EXPECT_GT(panel_ink, 0) << "the status panel stands beside the Bluetooth items";
    EXPECT_EQ(connected_text, "Paired, Connected");
    EXPECT_EQ(lamp_connected, LAMP_GREEN) << "Bluetooth output with its adapter connected";
    EXPECT_EQ(listed_rows, 1) << "the paired adapter";
    EXPECT_EQ(BluetoothStatusText(BT_COMP_ACCESS), "Paired, Not Connected");
    EXPECT_EQ(LinkLamp(), LAMP_RED) << "the adapter is gone";
    EXPECT_GE(FindPairedBTDevice(ADAPTER, BT_MODULE1, nullptr, nullptr), 0);
}

// Message text goes to the connected computer adapter. With its link down nothing goes out, and the user is
// told once (the text stays in the message window) until text goes out again.
TEST_F(BTSettingsRowsTest, MessagesGoToTheConnectedAdapterAndADownLinkIsToldOnce) {
    constexpr int KEY_YES = 0x16, KEY_NO = 0x17, KEY_HELLO = 0x38;  // of the starter's core keys
    const auto play = [this](int key) {
        PostKey(key);
        PostKey(key | KEY_RELEASE);
        device.RunUntilIdle();
    };
    module.AddDevice(ADAPTER, ADAPTER_CLASS, "Desk PC");
    ASSERT_EQ(bt_module1.Setup(), 1);
    status.OutMethod.SetClamped(OUT_METHOD_BLUETOOTH);
    status.Output.SetClamped(1);
    output_pending = 1;
    PairWithBTAdapter();
    ASSERT_EQ(bt_comp_access.bIsConnected(), 1);
    module.Peer().ClearReceived();
    play(KEY_HELLO);
    EXPECT_TRUE(module.Peer().WaitForBytes(7));
    EXPECT_NE(module.Peer().ReceivedBytes().find("Hello! "), std::string::npos)
        << module.Peer().ReceivedBytes();

    DisconnectBTAdapter();
    ASSERT_EQ(bt_comp_access.bIsConnected(), 0);
    module.Peer().ClearReceived();
    int boxes = 0;
    device.AtIdleWaits({[&boxes] {
        boxes += popup_shown;
        plat::PressKey("Return");
    }});
    play(KEY_YES);
    play(KEY_NO);
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    EXPECT_EQ(boxes, 1) << "told once: \"BlueTooth Status\" with \"Paired, Not Connected\"";
    EXPECT_EQ(module.Peer().ReceivedBytes().find("Yes."), std::string::npos);
    const std::string shown(crntedit->GetText(), size_t(crntedit->iTextLen()));
    EXPECT_NE(shown.find("Yes. No."), std::string::npos) << shown;
    status.OutMethod.SetDefault();
    status.Output.SetDefault();
}

// Without a module set up the Bluetooth rows do nothing but redraw: nothing is paired and nothing hangs.
TEST_F(BTSettingsRowsTest, WithoutAModuleTheOutputMenusBluetoothRowsDoNothing) {
    status.OutMethod.SetClamped(2);
    status.Output.SetClamped(1);
    device.AtIdleWaits({[] { PushKeyEvent(FindMenuItemByLabel(TXT_PAIR_WITH_BT_ADAPTER), 1); },
                        [] { PushKeyEvent(FindMenuItemByLabel(TXT_DISCONNECT), 1); },
                        [] { PushKeyEvent(SWITCH_TEST_CANCEL, 1); }});
    ShowOutputMenu();
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    EXPECT_EQ(BluetoothStatusText(BT_COMP_ACCESS), "Not Paired");
    EXPECT_EQ(LinkLamp(), LAMP_RED);
}

// "BlueTooth Switch" is the last item of the switch pages while a module is set up, and opens the BlueTooth
// Switch Menu; without a module the page has one item fewer.
TEST_F(BTSettingsRowsTest, TheAccessMethodPagesOfferTheBluetoothSwitchOnlyWithAModule) {
    bt_module_ok = 0;
    status.SelTech.SetClamped(1);
    status.ScanType.SetClamped(0);
    int items_without = 0, items_with = 0, switch_menu_up = 0, items_after = 0;
    device.AtIdleWaits({[&] {
        items_without = menuitems;
        PushKeyEvent(SWITCH_TEST_CANCEL, 1);
    }});
    ShowAccessMethodMenu();
    ASSERT_EQ(bt_module1.Setup(), 1);
    device.AtIdleWaits({[&] {
                            items_with = menuitems;
                            PushKeyEvent(FindMenuItemByLabel(TXT_BLUETOOTH_SWITCH), 1);
                        },
                        [&] {
                            switch_menu_up = bBTSwitchMenuUp();
                            PushKeyEvent(FindMenuItemByLabel(TXT_OK), 1);
                        },
                        [&] {
                            items_after = menuitems;
                            PushKeyEvent(SWITCH_TEST_CANCEL, 1);
                        }});
    ShowAccessMethodMenu();
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    EXPECT_EQ(items_with, items_without + 1);
    EXPECT_EQ(switch_menu_up, 1);
    EXPECT_EQ(items_after, items_with) << "back on the access-method page";
    status.SelTech.SetClamped(0);
}

// "Pair with Switch" of the switch test searches, pairs and connects the switch, and the test goes on.
TEST_F(BTSettingsRowsTest, TheSwitchTestPairsABluetoothSwitch) {
    constexpr const char* SWITCH = "00:11:22:33:44:40";
    module.AddDevice(SWITCH, "21fb5", "Big Switch");  // 139189: a switch
    ASSERT_EQ(bt_module1.Setup(), 1);
    int connected = 0, still_testing = 0;
    device.AtIdleWaits({CDeviceScript::PushStep(DIAG_SWITCH_TEST), CDeviceScript::PushStep(SWITCH_TEST_PAIR),
                        [&] {
                            connected = bt_switch1.bIsConnected();
                            still_testing = bSwitchTestRunning();
                            PushKeyEvent(SWITCH_TEST_CANCEL, 1);
                        },
                        CDeviceScript::PushStep(DIAG_OK)});
    ShowDiagnosticsMenu(1);
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    EXPECT_EQ(connected, 1);
    EXPECT_EQ(still_testing, 1);
    EXPECT_GE(FindPairedBTDevice(SWITCH, BT_MODULE1, nullptr, nullptr), 0);
}

}  // namespace
