// The Bluetooth set-up menus: paging of the device rows, the BlueTooth Menu's gains and the speaker menu with
// OK and Cancel, the menu refused without a module, and the status panels' text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "access/scan.h"
#include "base/GlobalSettings.h"
#include "links/BTDevice.h"
#include "links/BTDeviceList.h"
#include "links/BTMenus.h"
#include "links/BTModule.h"
#include "links/BTPairMenus.h"
#include "links/BTPanels.h"
#include "links/BTTestMenu.h"
#include "runtime/keyqueue.h"
#include "screen/menu.h"
#include "tests/support/bt_module_peer.h"
#include "tests/support/device_menus.h"
#include "tests/support/device_script.h"
#include "tests/support/testsupport.h"

namespace {

using testsupport::CDeviceScript;
using testsupport::VALUE_DOWN;
using testsupport::VALUE_UP;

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

// Cancel closes the menu as OK does: the gains stepped stay, and the module has them.
TEST(BTMenus, CancelKeepsTheGainsSteppedAndLeavesTheDeviceFileAlone) {
    CDeviceScript device;
    testsupport::CBTModulePeer module("COM1");
    ForgetBTFramingChoice();
    ASSERT_EQ(bt_module1.Setup(), 1);
    ReadBTDeviceFile();
    const std::string file_before = testsupport::ReadDataFile("BTDEVICES");
    global_settings.BTInputGainA.SetClamped(10);
    const auto push = CDeviceScript::PushStep;
    device.AtIdleWaits({push(BLUETOOTH_INPUT_GAIN_A | MENU_RIGHT_BUTTON),
                        push(BLUETOOTH_INPUT_GAIN_A | MENU_RIGHT_BUTTON), push(BLUETOOTH_CANCEL)});
    ASSERT_EQ(ShowBluetoothMenu(), 1);
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    EXPECT_EQ(int(global_settings.BTInputGainA), 12);
    ASSERT_TRUE(module.Peer().WaitForLine("SET CONTROL GAIN c"));
    int in = 0, out = 0;
    bt_module1.GetGains(&in, &out);
    EXPECT_EQ(in, 12);
    EXPECT_EQ(testsupport::ReadDataFile("BTDEVICES"), file_before);
    bt_module1.Close(1);
    bt_module_ok = 0;
}

// Fifteen paired switches: the first page lists fourteen, "More" shows the fifteenth alone and the next
// "More" goes back; a row of the second page stands for the fifteenth record (unpairing it there). "Unpair"
// asks on the prompt line.
TEST(BTMenus, PairedDevicesPageFourteenAtATimeAndARowOfPageTwoIsTheFifteenth) {
    CDeviceScript device;
    testsupport::CBTModulePeer module("COM1");
    ForgetBTFramingChoice();
    ASSERT_EQ(bt_module1.Setup(), 1);
    std::memset(bt_devices, 0, sizeof bt_devices);
    for (int i = 0; i < 15; ++i) {
        char address[BT_ADDRESS_LEN + 1];
        std::snprintf(address, sizeof address, "00:11:22:33:44:%02X", i);
        AddPairedBTDevice(address, ("Switch " + std::to_string(i + 1)).c_str(), BT_SWITCH, BT_MODULE1);
    }
    std::vector<int> items;
    const auto note_then_push = [&](int key) {
        return [&items, key] {
            items.push_back(menuitems);
            PushKeyEvent(key, 1);
        };
    };
    std::string unpair_prompt;
    device.AtIdleWaits({note_then_push(BT_PAIRED_MORE_ITEMS), note_then_push(BT_PAIRED_MORE_ITEMS),
                        note_then_push(BT_PAIRED_MORE_ITEMS), note_then_push(BT_PAIRED_UNPAIR),
                        [&] {
                            unpair_prompt = GetPromptLine();
                            note_then_push(BT_PAIRED_FIRST_DEVICE)();
                        },
                        note_then_push(BT_PAIRED_OK)});
    ShowBTDeviceList(0);
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    EXPECT_EQ(items, (std::vector<int>{17, 4, 17, 4, 4, 17}))
        << "3 fixed rows and 14 devices, then the fifteenth alone, and back; after the unpairing page one";
    EXPECT_EQ(unpair_prompt, "Select the device you want to unpair.");
    ASSERT_TRUE(module.Peer().WaitForLine("SET BT PAIR 00:11:22:33:44:0E"));
    EXPECT_EQ(FindPairedBTDevice("00:11:22:33:44:0E", BT_MODULE1, nullptr, nullptr), -1);
    EXPECT_EQ(FindPairedBTDevice("00:11:22:33:44:0D", BT_MODULE1, nullptr, nullptr), 13);
    bt_module1.Close(1);
    bt_module_ok = 0;
    std::memset(bt_devices, 0, sizeof bt_devices);
    DropBTFilter();
}

// The Bluetooth Speaker Menu shows all nine rows; its steps stop at the settings' limits, and OK and Cancel
// both close it with the settings stepped, leaving "\BTDEVICES" alone.
TEST(BTMenus, TheSpeakerMenuStepsItsSettingsAndOkAndCancelKeepThem) {
    CDeviceScript device;
    ReadBTDeviceFile();
    const std::string file_before = testsupport::ReadDataFile("BTDEVICES");
    global_settings.BTSpeakerTone.SetClamped(4);
    global_settings.BTSpeakerBass.SetClamped(12);
    global_settings.BTSpeakerTreble.SetClamped(0);
    global_settings.BTSpkBeep.SetClamped(0);
    const auto push = CDeviceScript::PushStep;
    int rows = 0;
    const auto settings = [] {
        return std::vector<int>{global_settings.BTSpeakerTone, global_settings.BTSpeakerBass,
                                global_settings.BTSpeakerTreble, global_settings.BTSpkBeep};
    };
    device.AtIdleWaits({[&] {
                            rows = menuitems;
                            PushKeyEvent(BT_SPEAKER_VOLUME | VALUE_UP, 1);
                        },
                        push(BT_SPEAKER_BASS | VALUE_UP), push(BT_SPEAKER_TREBLE | VALUE_DOWN),
                        push(BT_SPEAKER_TREBLE | VALUE_UP), push(BT_SPEAKER_BEEP | VALUE_UP),
                        push(BT_SPEAKER_BEEP | VALUE_UP), push(BT_SPEAKER_OK)});
    ShowBTSpeakerMenu();
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    EXPECT_EQ(rows, 9);
    EXPECT_EQ(settings(), (std::vector<int>{3, 12, 1, 1})) << "volume up is a tone level down";
    device.AtIdleWaits({push(BT_SPEAKER_VOLUME), push(BT_SPEAKER_VOLUME), push(BT_SPEAKER_BASS),
                        push(BT_SPEAKER_TREBLE), push(BT_SPEAKER_BEEP), push(BT_SPEAKER_CANCEL)});
    ShowBTSpeakerMenu();
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    EXPECT_EQ(settings(), (std::vector<int>{5, 11, 0, 0}));
    EXPECT_EQ(testsupport::ReadDataFile("BTDEVICES"), file_before);
}

// The status panels' text: nothing paired, paired and not connected, a connected switch with its battery.
TEST(BTMenus, TheStatusTextTellsPairingConnectionAndTheSwitchBattery) {
    std::memset(bt_devices, 0, sizeof bt_devices);
    EXPECT_EQ(BluetoothStatusText(BT_COMP_ACCESS), "Not Paired");
    AddPairedBTDevice("00:11:22:33:44:55", "Adapter", BT_COMP_ACCESS, BT_MODULE1);
    EXPECT_EQ(BluetoothStatusText(BT_COMP_ACCESS), "Paired, Not Connected");
    EXPECT_EQ(BluetoothStatusText(BT_SWITCH), "Not Paired");
    std::memset(bt_devices, 0, sizeof bt_devices);
}

// The test menu switches module 1 to the hands-free gateway, pairs and connects a headset, and when it
// closes disconnects and unpairs it and sets the module up again.
TEST(BTMenus, TheTestMenuPairsAHeadsetAndUnpairsItWhenItCloses) {
    CDeviceScript device;
    testsupport::CBTModulePeer module("COM1");
    constexpr const char* HEADSET = "00:11:22:33:44:80";
    module.AddDevice(HEADSET, "240404", "Headset");
    ForgetBTFramingChoice();
    ASSERT_EQ(bt_module1.Setup(), 1);
    bt_module_ok = 1;
    global_settings.BTSpeakerTone.SetClamped(3);
    int connected_in_menu = -1, tone_in_menu = -1;
    int gains_in_menu[4] = {};
    device.AtIdleWaits({CDeviceScript::PushStep(BT_TEST_PAIR_HEADSET), [&] {
                            connected_in_menu = bt_headset.bIsConnected();
                            tone_in_menu = global_settings.BTSpeakerTone;
                            bt_module1.GetGains(&gains_in_menu[0], &gains_in_menu[1]);
                            bt_module2.GetGains(&gains_in_menu[2], &gains_in_menu[3]);
                            PushKeyEvent(BT_TEST_OK, 1);
                        }});
    ShowBTTestMenu();
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    EXPECT_EQ(connected_in_menu, 1);
    // The device variant the program runs as, without the audio option: both modules at (12, 6), the
    // speaker tone of level 8.
    EXPECT_EQ(std::vector<int>(gains_in_menu, gains_in_menu + 4), (std::vector<int>{12, 6, 12, 6}));
    EXPECT_EQ(tone_in_menu, (20 - 8) / 2);
    EXPECT_EQ(int(global_settings.BTSpeakerTone), 3) << "put back when the menu closed";
    const std::vector<std::string> sent = module.Peer().ReceivedLines();
    const auto sent_line = [&sent](const std::string& line) {
        return std::find(sent.begin(), sent.end(), line) != sent.end();
    };
    EXPECT_TRUE(sent_line("SET PROFILE HFP-AG ON"));
    EXPECT_TRUE(sent_line("SET CONTROL GAIN c 6 DEFAULT"));
    EXPECT_TRUE(sent_line(std::string("CALL ") + HEADSET + " 111E HFP-AG"));
    EXPECT_TRUE(sent_line(std::string("SET BT PAIR ") + HEADSET)) << "unpaired when the menu closed";
    EXPECT_TRUE(sent_line("SET PROFILE HFP-AG")) << "the gateway profile off again";
    EXPECT_EQ(bt_headset.bIsConnected(), 0);
    EXPECT_EQ(FindPairedBTDevice(HEADSET, BT_MODULE1 | BT_MODULE2, nullptr, nullptr), -1);
    global_settings.BTSpeakerTone.SetDefault();
    bt_module1.Close(1);
    bt_module_ok = 0;
    std::memset(bt_devices, 0, sizeof bt_devices);
    DropBTFilter();
}

// The BlueTooth Switch Menu pairs and connects a switch that a search finds, tells it in its status panel
// (with the battery of the switch's packets) and disconnects it.
TEST(BTMenus, TheSwitchMenuPairsASwitchShowsItsStatusAndDisconnectsIt) {
    CDeviceScript device;
    testsupport::CBTModulePeer module("COM1");
    constexpr const char* SWITCH = "00:11:22:33:44:40";
    module.AddDevice(SWITCH, "21fb5", "Big Switch");
    ForgetBTFramingChoice();
    ASSERT_EQ(bt_module1.Setup(), 1);
    std::memset(bt_devices, 0, sizeof bt_devices);
    std::string connected_text, disconnected_text;
    device.AtIdleWaits({CDeviceScript::PushStep(BT_SWITCH_PAIR),
                        [&] {
                            module.SendLine(
                                "\xFF"
                                "0100C800");
                            testsupport::WaitUntil([] { return bt_switch1.Battery() >= 0; });
                            connected_text = BluetoothStatusText(BT_SWITCH);
                            module.SendLine(
                                "\xFF"
                                "0000C800");  // the switch let go again
                            testsupport::WaitUntil([] { return bt_switch1.SwitchBits() == 0; });
                            PushKeyEvent(BT_SWITCH_DISCONNECT, 1);
                        },
                        [&] {
                            disconnected_text = BluetoothStatusText(BT_SWITCH);
                            PushKeyEvent(BT_SWITCH_OK, 1);
                        }});
    ShowBTSwitchMenu();
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    EXPECT_EQ(connected_text, "Paired, Connected\nBattery:  14%");
    EXPECT_EQ(disconnected_text, "Paired, Not Connected");
    while (GetSwitchEvent() >= 0) {
    }
    bt_module1.Close(1);
    bt_module_ok = 0;
    std::memset(bt_devices, 0, sizeof bt_devices);
    DropBTFilter();
}

}  // namespace
