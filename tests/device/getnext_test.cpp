// The next input item for functions that read their argument: PC characters and keys decoded, key texts
// played item by item, and the character wait's filter.
#include "runtime/getnext.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "access/scan.h"
#include "base/Settings.h"
#include "base/fncodes.h"
#include "base/msgtext.h"
#include "platform/msgbox.h"
#include "platform/window_input.h"
#include "runtime/keyqueue.h"
#include "screen/activity.h"
#include "screen/keytable.h"
#include "tests/support/device_script.h"
#include "tests/support/testsupport.h"
#include "vocab/dbase.h"
#include "vocab/orvndl.h"

namespace {

using testsupport::CDeviceScript;

TEST(GetNextInputTest, PcKeysBecomeCharactersOrTheirFunctions) {
    CDeviceScript device;
    struct SCase {
        const char* key;
        int result;
        int code;
    };
    const SCase cases[] = {
        {"a", 'a', 0}, {"Return", 45, 45}, {"Esc", 112, 112}, {"Backspace", 55, 55}, {"Left", 52, 52}};
    for (const SCase& c : cases) {
        ASSERT_TRUE(plat::PressKey(c.key)) << c.key;
        EXPECT_EQ(GetNextInput(GET_NEXT_ANY), c.result) << c.key;
        EXPECT_EQ(fn_code, c.code) << c.key;
    }
}

TEST(GetNextInputTest, AUserKeyTextIsPlayedItemByItem) {
    CDeviceScript device;
    const std::string text = std::string("h") + char(FUNC_MARK) + char(93) + "i";
    status.Udk1.SetBytes(reinterpret_cast<const uint8_t*>(text.c_str()));
    PostKey(USER_KEY1);
    EXPECT_EQ(GetNextInput(GET_NEXT_ANY), 'h');
    EXPECT_EQ(GetNextInput(GET_NEXT_ANY), 93);
    EXPECT_EQ(GetNextInput(GET_NEXT_ANY), 'i');
    EXPECT_EQ(GetNextInput(GET_NEXT_ANY), -1) << "nothing left";
}

// A key of the activity row read for a function gives its text and starts the icon sequence afresh, as the
// device loop does.
TEST(GetNextInputTest, AnActivityKeyGivesItsTextAndEndsTheSequenceBegun) {
    CDeviceScript device;
    int column = 0;
    while (column < 16 && (!bIsActivityKey(column) || bIsActTool(column)))
        ++column;
    ASSERT_LT(column, 16);
    char key[4];
    ActivityKeyBytes(status.CrntActivity, status.CrntActRow, column, key);
    DeleteDbRecord(ACT_AREA, key, 4);
    ASSERT_EQ(StoreDbRecord(ACT_AREA, key, 4, "ok", 2, nullptr, nullptr, 0, DB_NO_COLOR, nullptr, nullptr, 0),
              DB_OK);
    int icon_key = 0x10;
    while (key_table[icon_key].bHasText() || bIsActivityKey(icon_key))
        ++icon_key;
    PostKey(icon_key);
    PostKey(icon_key | KEY_RELEASE);
    device.RunUntilIdle();
    ASSERT_EQ(icon_seq_len, 1);
    PushKeyEvent(column, 1);  // the key as given, whatever the prediction marks after the icon
    EXPECT_EQ(GetNextInput(GET_NEXT_ANY), 'o');
    EXPECT_EQ(icon_seq_len, 0);
}

TEST(GetNextInputTest, TheCharacterWaitBeepsAtOtherFunctionsAndGoesOn) {
    CDeviceScript device;
    const std::string text = std::string(1, char(FUNC_MARK)) + char(2) + char(FUNC_MARK) + char(45) + "x";
    status.Udk1.SetBytes(reinterpret_cast<const uint8_t*>(text.c_str()));
    PostKey(USER_KEY1);
    EXPECT_EQ(GetNextInput(GET_NEXT_CHARACTER), 45);  // DIC-TIONARY-MENU refused, OK accepted
    EXPECT_EQ(device.CountBeeps(), 1);
    EXPECT_EQ(GetNextInput(GET_NEXT_CHARACTER), 'x');
    EXPECT_TRUE(bAcceptedInCharacterWait(239));
    EXPECT_FALSE(bAcceptedInCharacterWait(2));
}

TEST(GetNextInputTest, AnUnknownModeIsReportedAndDoesNotWaitForEver) {
    CDeviceScript device;
    // The device loop runs: the report is the device's own error panel (it ends when the script has no
    // input left), not the PC box.
    device.AtIdleWaits({[] { plat::PressKey("z"); }});
    EXPECT_EQ(GetNextInput(7), 'z');
    EXPECT_TRUE(testsupport::GetShownBoxes().empty());
}

}  // namespace

namespace {

// WAIT-ANY-KEY in a playing key text ends on a key or a switch press; a switch release alone does not end
// it, and the switches scan as before afterwards.
TEST(WaitAnyKeyTest, AKeyTextWaitsForAKeyOrASwitchPress) {
    const std::string text = std::string("a") + char(FUNC_MARK) + char(FN_WAIT_ANY_KEY) + "b";
    struct SCase {
        const char* how;
        std::function<void()> end;
    } const cases[] = {
        {"switch press", [] { PostSwitchEvent(1, 1); }},
        {"key", [] { PushKeyEvent(0x11, 1); }},
    };
    for (const SCase& c : cases) {
        CDeviceScript device;
        status.Udk1.SetBytes(reinterpret_cast<const uint8_t*>(text.c_str()));
        std::string while_waiting;
        device.AtIdleWaits({[] { PostSwitchEvent(1, 0); },
                            [&] {
                                while_waiting = device.GetPlayedText();
                                c.end();
                            }});
        PostKey(USER_KEY1);
        device.RunUntilIdle();
        EXPECT_EQ(device.IdleStepsLeft(), 0u) << c.how;
        EXPECT_EQ(while_waiting, "a") << c.how << ": the release alone did not end the wait";
        EXPECT_EQ(device.GetPlayedText().substr(0, 2), "ab") << c.how;
        EXPECT_EQ(GetSwitchEvent(), -1) << c.how << ": the press was the wait's";
    }
    status.Udk1.SetDefault();
}

}  // namespace
