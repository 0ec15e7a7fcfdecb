// The phone screens in the started device on the PC, where the phone's link never comes up: the dial pad
// opened by its function code (dialling keys, Clear, the 40-character limit, a level row), the Ringer Menu
// (volume, the ringer test and its expiry, the imported tone file), the air-card modem, and the function
// codes doing nothing harmful without a link.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/GlobalSettings.h"
#include "base/fncodes.h"
#include "base/function_table.h"
#include "base/msgtext.h"
#include "links/aircard.h"
#include "links/btphone.h"
#include "links/phone.h"
#include "links/phonemenus.h"
#include "runtime/keyqueue.h"
#include "screen/menu.h"
#include "tests/support/device_script.h"
#include "tests/support/testsupport.h"

namespace {

using testsupport::CDeviceScript;

using testsupport::Push;

// The argument goes into fn_str, where the handler finds it, cut to that buffer's size. A code
// without a handler gives -1, so a check for 1 also fails when the code is not in the table.
int RunCode(int code, const char* argument = "") {
    std::snprintf(fn_str, sizeof fn_str, "%s", argument);
    FunctionHandler handler = FindFunctionHandler(code);
    return handler ? handler(code, 1) : -1;
}

TEST(PhoneMenus, TheDialPadEditsTheDialStringWithoutALink) {
    CDeviceScript device;
    ASSERT_EQ(crnt_phone, CSWModem::s_GlobalObj) << "without a Bluetooth module the start-up opens the modem";
    global_settings.PhoneMicPh.SetClamped(3);
    std::string after_editing;
    // 1, 2, Clear, 2 and comma give "12," only if Clear takes off just the last character; had it
    // emptied the string, the result would be "2,".
    std::vector<std::function<void()>> steps = {Push(DIAL_PAD_1),
                                                Push(DIAL_PAD_2),
                                                Push(DIAL_PAD_CLEAR),
                                                Push(DIAL_PAD_2),
                                                Push(DIAL_PAD_COMMA),
                                                [&] {
                                                    after_editing = DialText();
                                                    PushKeyEvent(DIAL_PAD_CLEAR_ALL, 1);
                                                }};
    // 42 presses: the last two exceed the limit and must be dropped without touching the 40
    // already there.
    for (int i = 0; i < PHONE_DIAL_MAX + 2; ++i)
        steps.push_back(Push(DIAL_PAD_1));
    // The button flag is added to the row's id; with it the level rises from 3 to 4.
    steps.push_back(Push(DIAL_PAD_MIC_LEVEL | MENU_RIGHT_BUTTON));
    steps.push_back(Push(DIAL_PAD_OK));
    device.AtIdleWaits(steps);
    EXPECT_EQ(RunCode(FN_PHONE_DIAL_PAD), 1);
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    EXPECT_EQ(after_editing, "12,");
    EXPECT_EQ(DialText(), std::string(PHONE_DIAL_MAX, '1')) << "the dial string stops at 40";
    EXPECT_EQ(int(global_settings.PhoneMicPh), 4);
    EXPECT_EQ(phone_menu_open, 0);
}

TEST(PhoneMenus, TheRingerMenuTestsTheRingerUntilItsTimerRunsOut) {
    CDeviceScript device;
    // Put there for the clear row to delete; the check near the end shows it gone.
    ASSERT_TRUE(testsupport::WriteDataFile("\\PHONE\\ringers\\ringer.mp3", "ID3"));
    global_settings.PhoneRingerVol.SetClamped(5);
    bool rang = false, stopped_by_timer = false;
    device.AtIdleWaits({Push(RINGER_MENU_VOLUME), Push(RINGER_MENU_RINGER_TEST),
                        [&] {
                            rang = !crnt_phone->bRingerStopped();
                            // 3000 / 5 + 1 is 601 ticks: 600 use up the 30 seconds and one more
                            // passes the end. No key is pressed meanwhile, so only the timer can
                            // have stopped the ringer.
                            for (int tick = 0; tick < 3000 / 5 + 1; ++tick)
                                device.Tick();
                            stopped_by_timer = crnt_phone->bRingerStopped();
                            PushKeyEvent(RINGER_MENU_CLEAR_RING_TONE, 1);
                        },
                        Push(RINGER_MENU_OK)});
    ShowRingerMenu();
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    // One press without the right-button flag lowers the volume by one, from 5 to 4.
    EXPECT_EQ(int(global_settings.PhoneRingerVol), 4);
    EXPECT_TRUE(rang);
    EXPECT_TRUE(stopped_by_timer) << "the 30-second test ends the ringer";
    EXPECT_FALSE(testsupport::DataFileExists("\\PHONE\\ringers\\ringer.mp3"));
    EXPECT_TRUE(crnt_phone->bRingerStopped());
}

TEST(PhoneMenus, FunctionCodesDoNothingHarmfulWithoutALink) {
    CDeviceScript device;
    // The result 1 says that a handler ran, not that anything was sent; RunCode would give -1 for
    // a missing one.
    EXPECT_EQ(RunCode(FN_PHONE_SEND_END), 1);
    EXPECT_EQ(RunCode(FN_PHONE_DIAL_NUMBER, "123;ATH"), 1);
    EXPECT_EQ(RunCode(FN_PHONE_TEXT_MESSAGES), 1) << "no messaging: no list";
    EXPECT_EQ(RunCode(FN_PHONE_SEND_TEXT_MESSAGE), 1);
    EXPECT_EQ(bt_phone.bInCall(), 0);
}

// The first close lets the test start with no phone, whatever earlier tests left open. The modem
// lives from its opening to its closing, and s_GlobalObj goes null with it, while bt_phone is a
// lasting object whose closing leaves crnt_phone null.
TEST(PhoneKinds, TheModemIsMadeOnRequestAndDestroyedOnClose) {
    ClosePhone(1);
    ASSERT_EQ(OpenPhone(0), 1);
    ASSERT_NE(CSWModem::s_GlobalObj, nullptr);
    EXPECT_EQ(crnt_phone, CSWModem::s_GlobalObj);
    EXPECT_EQ(crnt_phone->SendTextMessage("hi", "123"), 0) << "the modem sends nothing";
    EXPECT_EQ(crnt_phone->bLinkUp(), 0);
    ASSERT_EQ(OpenPhone(1), 1);
    EXPECT_EQ(CSWModem::s_GlobalObj, nullptr) << "opening another kind closed and destroyed it";
    EXPECT_EQ(crnt_phone, &bt_phone);
    ClosePhone(1);
    EXPECT_EQ(crnt_phone, nullptr);
}

TEST(PhoneKinds, BandNames) {
    EXPECT_EQ(FormatBandName(0), "No Band");
    EXPECT_EQ(FormatBandName(5), "Ext 900\n1800");
    EXPECT_EQ(FormatBandName(10), "850\n1900");
    EXPECT_EQ(FormatBandName(0xFFFF), "Auto Band");
    // A number without a name gives an empty string. The names with two bands part them by a
    // newline.
    EXPECT_EQ(FormatBandName(11), "");
}

}  // namespace
