// The phone's service and configuration screens in the started device: the diagnostics' "Phone Test" and
// "Phone Configuration" rows, the Bluetooth phone's configuration menu (the beep output, pairing a phone
// through the scripted module, a phone that does not connect) and the air-card modem's menu.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "base/GlobalSettings.h"
#include "links/BTDevice.h"
#include "links/BTDeviceList.h"
#include "links/BTModule.h"
#include "links/aircard.h"
#include "links/btphone.h"
#include "links/phone.h"
#include "links/phonemenus.h"
#include "menus/diagnostics.h"
#include "runtime/keyqueue.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "screen/msgbox.h"
#include "tests/support/device_script.h"
#include "tests/support/phone_peer.h"
#include "tests/support/testsupport.h"

namespace {

using testsupport::CDeviceScript;
using testsupport::WaitUntil;

using testsupport::Push;

// Notes the rows and the title of the screen up now (the diagnostics have none: only the rows), then gives
// the next input.
std::function<void()> Note(std::string* seen, int next, bool titled = true) {
    return [seen, next, titled] {
        *seen += std::to_string(menuitems) + (titled ? std::string(" ") + GetPromptLine() : "") + ";";
        PushKeyEvent(next, 1);
    };
}

class PhoneScreens : public testing::Test {
protected:
    void TearDown() override {
        ClosePhone(0);  // a modem made by a test goes with it
        bt_module1.Close(1);
        bt_module_ok = 0;
        std::memset(bt_devices, 0, sizeof bt_devices);
        bt_found = BTFoundList();
        DropBTFilter();
    }
    // The scripted module on COM1 set up, with the phone to be found but not yet paired.
    void SetUpModule() {
        ForgetBTFramingChoice();
        std::memset(bt_devices, 0, sizeof bt_devices);
        ASSERT_EQ(bt_module1.Setup(), 1);
        bt_module_ok = 1;
    }

    CDeviceScript device;
    testsupport::CPhonePeer phone{"COM1"};
};

// Without a module the device starts with the modem; the module found gives it the Bluetooth phone.
TEST_F(PhoneScreens, ThePhoneIsTheBluetoothPhoneOnceAModuleIsFound) {
    EXPECT_EQ(crnt_phone, CSWModem::s_GlobalObj);
    SetUpModule();
    EXPECT_EQ(crnt_phone, &bt_phone);
    EXPECT_EQ(CSWModem::s_GlobalObj, nullptr);
}

TEST_F(PhoneScreens, DiagnosticsOpenThePhoneTestAndThePhonesConfiguration) {
    ASSERT_EQ(OpenPhone(1), 1);  // the Bluetooth phone, which a module gives
    global_settings.BTPhBeep.SetClamped(0);
    std::string seen;
    device.AtIdleWaits({Push(DIAG_PHONE_TEST), Note(&seen, PHONE_TEST_MIC_OUT | MENU_RIGHT_BUTTON),
                        Push(PHONE_TEST_SHUT_UP), Push(PHONE_TEST_CANCEL),
                        Note(&seen, DIAG_PHONE_CONFIGURATION, false),
                        Note(&seen, PHONE_CONFIG_BEEP_OUTPUT | MENU_RIGHT_BUTTON), Push(PHONE_CONFIG_OK),
                        Note(&seen, DIAG_OK, false)});
    ShowDiagnosticsMenu(1);
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    EXPECT_EQ(seen, "7 Phone Test;14;9 Phone Configuration;14;");
    EXPECT_EQ(int(global_settings.BTPhBeep), 1) << "the beep output row sets the setting";
}

TEST_F(PhoneScreens, WithoutAPhoneTheConfigurationRowStaysInTheDiagnostics) {
    ClosePhone(0);
    EXPECT_EQ(CSWModem::s_GlobalObj, nullptr)
        << "the closed modem is gone: the next start-up makes the only one";
    std::string seen;
    device.AtIdleWaits({Push(DIAG_PHONE_CONFIGURATION), Note(&seen, DIAG_OK, false)});
    ShowDiagnosticsMenu(1);
    EXPECT_EQ(seen, "14;");
}

// The connected phone's module routes the device's beeps as "Bluetooth Beep Output" says, on connect and
// when the row changes.
TEST_F(PhoneScreens, PairToPhoneFindsPairsAndProbesThePhone) {
    SetUpModule();
    global_settings.PhoneToneIn.SetClamped(8);
    global_settings.BTPhBeep.SetClamped(1);
    device.AtIdleWaits({Push(PHONE_CONFIG_PAIR), Push(PHONE_CONFIG_INPUT_VOLUME | MENU_RIGHT_BUTTON),
                        Push(PHONE_CONFIG_BEEP_OUTPUT), Push(PHONE_CONFIG_OK)});
    crnt_phone->ShowConfigMenu();
    EXPECT_EQ(device.IdleStepsLeft(), 0u) << "no box: the phone connected";
    EXPECT_EQ(bt_phone.bReady(), 1);
    EXPECT_TRUE(WaitUntil([] { return bt_phone.bSupportsMessages() == 1; }));
    EXPECT_EQ(int(global_settings.PhoneToneIn), 7) << "the up arrow lowers the stored value";
    EXPECT_EQ(int(global_settings.BTPhBeep), 0);
    EXPECT_TRUE(phone.Module().Peer().WaitForLine("PIO SET 40 40")) << "on connect";
    EXPECT_TRUE(phone.Module().Peer().WaitForLine("PIO SET 40 0")) << "the row set OFF";
    global_settings.BTPhBeep.SetDefault();
}

TEST_F(PhoneScreens, APhoneThatDoesNotConnectIsTold) {
    SetUpModule();
    phone.Module().DoNotConnect(true);
    int box = 0;
    device.AtIdleWaits({Push(PHONE_CONFIG_PAIR),
                        [&] {
                            box = menutab ? int(menutab->id) : 0;
                            PushKeyEvent(OK_BOX_OK, 1);
                        },
                        Push(PHONE_CONFIG_OK)});
    crnt_phone->ShowConfigMenu();
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    EXPECT_EQ(box, MENU_ID_OK_BOX) << "\"Device failed to connect.\"";
    EXPECT_EQ(bt_phone.bLinkUp(), 0);
}

TEST_F(PhoneScreens, TheModemMenuChangesThePhoneSettings) {
    ASSERT_EQ(OpenPhone(0), 1);
    global_settings.PhoneDetect.SetClamped(0);
    global_settings.PhoneToneIn.SetClamped(0);
    std::string seen;
    device.AtIdleWaits({Push(MODEM_DETECT_AIRCARD | MENU_RIGHT_BUTTON),
                        Push(MODEM_DETECT_AIRCARD | MENU_RIGHT_BUTTON), Push(MODEM_BAND | MENU_RIGHT_BUTTON),
                        Push(MODEM_BAND), Push(MODEM_INPUT_VOLUME | MENU_RIGHT_BUTTON),
                        Push(MODEM_INPUT_VOLUME), Push(MODEM_INPUT_VOLUME), Push(MODEM_RINGER_MENU),
                        Note(&seen, RINGER_MENU_OK), Note(&seen, MODEM_OK)});
    crnt_phone->ShowConfigMenu();
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    EXPECT_EQ(int(global_settings.PhoneDetect), 1);
    EXPECT_EQ(int(global_settings.PhoneToneIn), 2) << "up stops at 0, down adds";
    EXPECT_EQ(seen, "11 Ringer Menu;10 Phone Configuration;") << "back in the modem's menu";
    EXPECT_EQ(crnt_phone, CSWModem::s_GlobalObj);
}

}  // namespace
