// Scripted runs of the device loop: PC keys, typed text, menu commands and touches go in through the main
// window; the text played, the functions run and the beeps come out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/main.h"
#include "base/Settings.h"
#include "base/msgtext.h"
#include "platform/msgbox.h"
#include "platform/msgpump.h"
#include "platform/window_msg.h"
#include "runtime/globals.h"
#include "runtime/keyqueue.h"
#include "runtime/typedchar.h"
#include "screen/Editor.h"
#include "screen/activity.h"
#include "screen/display.h"
#include "screen/keytable.h"
#include "screen/page.h"
#include "tests/support/device_script.h"
#include "tests/support/testsupport.h"
#include "vocab/orvndl.h"

namespace {

using testsupport::CDeviceScript;

const std::string FUNC_MARK_TEXT(1, char(FUNC_MARK));

void SetKeyText(int location, const std::string& text) {
    key_table[location].Contents.SetBytes(reinterpret_cast<const uint8_t*>(text.c_str()));
}

// The icon the sequence engine took last (-1 when the sequence is empty).
int LastSequenceIcon() {
    return icon_seq_len > 0 ? icon_seq[icon_seq_len - 1] : -1;
}

class DeviceLoopTest : public testing::Test {
protected:
    void TearDown() override {
        qwerty_shown = 0;
        opt_pending = 0;
        ResetKeyTable();
        status.SetDefaults();
    }

    // Core mode with the icon sequence, or page mode.
    static void UsePageMode() { status.SpCom.SetClamped(0); }
};

TEST_F(DeviceLoopTest, TypingHelloPlaysTheFiveCharacters) {
    CDeviceScript device;
    ASSERT_TRUE(device.TypeText("hello"));
    EXPECT_EQ(device.GetPlayedText(), "hello");
    EXPECT_EQ(device.CountBeeps(), 0);
}

TEST_F(DeviceLoopTest, ABlankTypedWithCtrlPendingBecomesTheNoBreakSpace) {
    CDeviceScript device;
    device.TypeText("a");
    device.RunUntilIdle();
    opt_pending = 1;  // CTRL applies to the next typed character only
    device.TypeText(" b");
    EXPECT_EQ(device.GetPlayedText(),
              "a\xA0"
              "b");
}

TEST_F(DeviceLoopTest, PcKeysAndFunctionKeysBecomeFunctionsAndPcTools) {
    CDeviceScript device;
    for (const char* key : {"Backspace", "F12", "F9", "F1", "F11"}) {
        ASSERT_TRUE(device.PressKey(key)) << key;
        device.RunUntilIdle();
    }
    EXPECT_EQ(device.GetExecutedFunctions(), (std::vector<int>{55, 101, 149, 30}));  // F1: the manual
    EXPECT_EQ(device.GetDocumentCommands(), (std::vector<int>{32727}));
    EXPECT_EQ(device.GetPlayedText(), "");
}

TEST_F(DeviceLoopTest, FunctionKeysAndAltDigitsPostTheUserKeysAndTheToolbox) {
    CDeviceScript device;
    status.Udk1.SetBytes(reinterpret_cast<const uint8_t*>("one"));
    status.Udk2.SetBytes(reinterpret_cast<const uint8_t*>("two"));
    status.Udk3.SetBytes(reinterpret_cast<const uint8_t*>("three"));
    struct SCase {
        const char* key;
        const char* played;
    };
    const SCase cases[] = {
        {"F8", "one"}, {"F7", "two"}, {"Alt+1", "one"}, {"Alt+2", "two"}, {"Alt+3", "three"}};
    for (const SCase& c : cases) {
        device.ClearLogs();
        ASSERT_TRUE(device.PressKey(c.key)) << c.key;
        device.RunUntilIdle();
        EXPECT_EQ(device.GetPlayedText(), c.played) << c.key;
        EXPECT_TRUE(device.GetExecutedFunctions().empty()) << c.key;
    }
    device.ClearLogs();
    device.ChooseMenu(40002);  // Go to Toolbox
    device.RunUntilIdle();
    EXPECT_EQ(device.GetExecutedFunctions(), (std::vector<int>{149}));
}

TEST_F(DeviceLoopTest, UserKeyTextsAreCutTo265BytesAndEmptyOnesAreIgnoredSilently) {
    const std::string long_text(300, 'x');
    CDeviceScript device;
    status.Udk1.SetBytes(reinterpret_cast<const uint8_t*>(long_text.c_str()));
    status.Udk2.SetBytes(reinterpret_cast<const uint8_t*>(""));
    device.PressKey("F8");
    device.PressKey("F7");
    device.RunUntilIdle();
    EXPECT_EQ(device.GetPlayedText(), std::string(265, 'x'));
    EXPECT_EQ(device.CountBeeps(), 0);
}

TEST_F(DeviceLoopTest, MenuCommandsBecomeProgramCommandsOrPcToolCommands) {
    CDeviceScript device;
    struct SCase {
        int command;
        std::vector<int> functions;
        std::vector<int> pc_tools;
    };
    ASSERT_TRUE(device.ChooseMenu(32718));
    device.RunUntilIdle();
    EXPECT_EQ(device.GetExecutedFunctions(), (std::vector<int>{14}));
    const SCase cases[] = {
        {32718, {14}, {}},     // Memory Transfer (MTI): TRANSFER-MEMORY-MENU
        {32719, {20}, {}},     // its second form: USER-AREA-MENU
        {40006, {101}, {}},    // Setup Key: SETUP-KEY
        {32724, {}, {32724}},  // Look up Vocabulary Location
        {32739, {30}, {}},     // Help: ONLINE-MANUAL
        {32700, {}, {32700}},  // New...
        {32727, {}, {32727}},  // Ruzod uver Ivero
        {1047, {}, {}},        // Vocabulary Management (the PC tools' own window)
    };
    testsupport::ScriptAnswers({plat::IDNO});  // New: the default word processor is taken
    for (const SCase& c : cases) {
        device.ClearLogs();
        plat::PostWindowMessage(plat::WM_COMMAND, uintptr_t(c.command));
        device.RunUntilIdle();
        EXPECT_EQ(device.GetExecutedFunctions(), c.functions) << c.command;
        EXPECT_EQ(device.GetDocumentCommands(), c.pc_tools) << c.command;
    }
}

TEST_F(DeviceLoopTest, KeysOutsideTheGridEndTheCycleWithoutOutput) {
    CDeviceScript device;
    int keys_played = 0;
    for (int key : {108, 109, 110, 111, 150, 200}) {
        PostKey(key);
        PostKey(key | KEY_RELEASE);
        keys_played += device.RunUntilIdle();
    }
    EXPECT_EQ(keys_played, 6);
    EXPECT_EQ(device.GetPlayedText(), "");
    EXPECT_TRUE(device.GetExecutedFunctions().empty());
    EXPECT_EQ(device.CountBeeps(), 0);
}

TEST_F(DeviceLoopTest, GridKeysInCoreModeJoinTheSequenceOrPlayTheirToolText) {
    CDeviceScript device;
    SetKeyText(0x12, "tool text");
    PostKey(0x11);
    device.RunUntilIdle();
    EXPECT_EQ(LastSequenceIcon(), key_table[0x11].Icon);
    PostKey(0x12);
    device.RunUntilIdle();
    EXPECT_EQ(device.GetPlayedText(), "tool text");
    EXPECT_EQ(workspace->iUndoSteps(), 1);
}

TEST_F(DeviceLoopTest, KeyTextsOfDeleteFunctionsRunTheFunctionInsteadOfPlaying) {
    struct SCase {
        std::string text;
        std::vector<int> functions;
        std::string played;
    };
    const SCase cases[] = {
        {FUNC_MARK_TEXT + char(57), {57}, ""},
        {FUNC_MARK_TEXT + char(138), {138}, ""},
        {FUNC_MARK_TEXT + char(58), {58}, ""},  // played: the output dispatcher runs the function
        {"hi", {}, "hi"},
    };
    // Activity keys (the activity row of core mode; its first places hold the starter's tools).
    constexpr int ACTIVITY_KEY = 0x05;
    for (const SCase& c : cases) {
        CDeviceScript device;
        SetKeyText(ACTIVITY_KEY, FUNC_MARK_TEXT + "*");
        status.GetActivity.SetClamped(0);
        status.CrntActivity.SetClamped(0);
        WriteActivityKey(0, 0, ACTIVITY_KEY, c.text.data(), int(c.text.size()), "", "", 0, 0xFFFFFF, 0,
                         nullptr, 0);
        PostKey(ACTIVITY_KEY);
        device.RunUntilIdle();
        EXPECT_EQ(device.GetExecutedFunctions(), c.functions) << "activity key " << c.text;
        EXPECT_EQ(device.GetPlayedText(), c.played) << "activity key " << c.text;
    }
}

TEST_F(DeviceLoopTest, PageKeysPlayTheirTextRunAFunctionOrBeepWhenEmpty) {
    CDeviceScript device;
    UsePageMode();
    testsupport::SetPageKeyText(0x00, FUNC_MARK_TEXT + char(57));
    testsupport::SetPageKeyText(0x01, "page");
    testsupport::SetPageKeyText(0x02, "");  // the page shown may be the toolbox, whose key is cleared
    PostKey(0x00);
    PostKey(0x01);
    PostKey(0x02);  // no text, no recording
    device.RunUntilIdle();
    EXPECT_EQ(device.GetExecutedFunctions(), (std::vector<int>{57}));
    EXPECT_EQ(device.GetPlayedText(), "page");
    EXPECT_EQ(device.CountBeeps(), 1);
}

TEST_F(DeviceLoopTest, QwertyKeysPlayTheirCharacterAndAKeyPastTheTableIsReportedNotRead) {
    CDeviceScript device;  // starting draws the keyboard, which fills the table: set the keys after it
    qwerty_table[2][4] = 'q';
    qwerty_table[3][4] = FUNC_MARK;
    qwerty_table[3][5] = 38;
    qwerty_shown = 1;
    PostKey(2);
    PostKey(3);
    device.RunUntilIdle();
    EXPECT_EQ(device.GetPlayedText(), "q");
    EXPECT_EQ(device.GetExecutedFunctions(), (std::vector<int>{38}));

    // The device loop runs: the report shows the device's own panel (F1 goes on), not the PC box.
    plat::COLORREF panel_pixel = 0;
    device.WhenWaiting([&panel_pixel] {
        panel_pixel = GetScreenSurface().GetPixelColor(240, 210);
        PostKey(208);
    });
    PushKeyEvent(N_QWRTY_KEYS + 10, 1);
    device.RunUntilIdle();
    EXPECT_EQ(device.GetPlayedText(), "q");
    EXPECT_TRUE(testsupport::GetShownBoxes().empty());
    EXPECT_EQ(panel_pixel, 0x0033FFu);
    EXPECT_NE(GetScreenSurface().GetPixelColor(240, 210), 0x0033FFu);  // the screen under the panel is back
    qwerty_table[2][4] = qwerty_table[3][4] = qwerty_table[3][5] = 0;
}

TEST_F(DeviceLoopTest, ATouchOnTheQwertyKeyboardTypesTheKeyUnderIt) {
    // Two keys of 70 x 62 side by side at y 300: x 100..170 and 171..241.
    const uint8_t keys[2][6] = {{100, 0, 44, 1, 'a', 0}, {171, 0, 44, 1, 's', 0}};
    CDeviceScript device;  // starting fills the keyboard's table: the test's keys go in after it
    for (auto& key : qwerty_table)
        std::fill(std::begin(key), std::end(key), uint8_t{0});
    std::copy(std::begin(keys[0]), std::end(keys[0]), qwerty_table[5]);
    std::copy(std::begin(keys[1]), std::end(keys[1]), qwerty_table[6]);
    qwerty_shown = 1;
    ASSERT_TRUE(device.Click(200, 320));
    ASSERT_TRUE(device.Click(120, 350));
    device.RunUntilIdle();
    EXPECT_EQ(device.GetPlayedText(), "sa");
    ASSERT_TRUE(device.Click(400, 500));  // no key there
    device.RunUntilIdle();
    EXPECT_EQ(device.GetPlayedText(), "sa");
    std::fill(&qwerty_table[5][0], &qwerty_table[7][0], uint8_t{0});
}

TEST_F(DeviceLoopTest, ATouchOnAKeyPressesItAndAShorterTouchSelectsNothing) {
    CDeviceScript device;
    status.Locations.SetClamped(1);
    ASSERT_TRUE(device.Click(150, 300));  // row 1, column 1 of the 5 x 9 grid
    device.RunUntilIdle();
    EXPECT_EQ(LastSequenceIcon(), key_table[0x11].Icon);

    ResetSequence(0, 0, 0);
    device.Click(250, 400);  // row 2, column 2
    device.RunUntilIdle();
    EXPECT_EQ(LastSequenceIcon(), key_table[0x22].Icon);

    // Released before the acceptance timer ran out: cancelled.
    ResetSequence(0, 0, 0);
    plat::SendWindowMessage(plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, plat::MakeMouseLParam(150, 300));
    plat::SendWindowMessage(plat::WM_LBUTTONUP, 0, plat::MakeMouseLParam(150, 300));
    device.Tick();
    device.Tick();
    device.RunUntilIdle();
    EXPECT_EQ(LastSequenceIcon(), -1);
}

TEST_F(DeviceLoopTest, ThePowerKeyTurnsTheDeviceOffEvenWhenItsReleaseNeverComes) {
    CDeviceScript device;
    PostKey(POWER_KEY);
    device.RunUntilIdle();
    EXPECT_TRUE(device.bHasQuit());
    EXPECT_TRUE(testsupport::DataFileExists("VOC\\SETTINGS.1"));
}

TEST_F(DeviceLoopTest, ThePowerKeyIsIgnoredWhileDisabled) {
    CDeviceScript device;
    power_key_disabled = 1;
    PostKey(POWER_KEY);
    PostKey(POWER_KEY | KEY_RELEASE);
    device.TypeText("a");
    power_key_disabled = 0;
    EXPECT_FALSE(device.bHasQuit());
    EXPECT_EQ(device.GetPlayedText(), "a");
}

TEST_F(DeviceLoopTest, ExitShutsDownWithExitCodeZeroAndWritesTheSettings) {
    CDeviceScript device;
    EXPECT_EQ(device.Exit(), 0);
    EXPECT_TRUE(testsupport::DataFileExists("VOC\\SETTINGS.1"));
    EXPECT_TRUE(testsupport::DataFileExists("Voc\\QJ.INI"));
    EXPECT_NE(testsupport::ReadDataFile("VOC\\SETTINGS.1").find("[Settings]\r\n"), std::string::npos);
}

// The output method chosen is for this run: the next start begins with the first method again (the serial
// port, method 0, is not offered on the PC, so the first is USB).
TEST_F(DeviceLoopTest, EveryStartBeginsWithTheFirstOutputMethod) {
    {
        CDeviceScript device;
        status.OutMethod.SetClamped(OUT_METHOD_IRDA);
        EXPECT_EQ(device.Exit(), 0);
    }
    ASSERT_NE(testsupport::ReadDataFile("VOC\\SETTINGS.1").find("OutMethod=3\r\n"), std::string::npos);
    CDeviceScript device;
    EXPECT_EQ(int(status.OutMethod), OUT_METHOD_USB);
}

TEST_F(DeviceLoopTest, TheCloseBoxSavesAndAFailedSaveIsReported) {
    CDeviceScript device;
    const std::string settings = testsupport::ReadDataFile("VOC\\SETTINGS.1");  // the built-in one
    status.Volume.SetClamped(status.Volume + 1);
    testsupport::FailWritesAfterBytes(0);
    testsupport::ScriptAnswers({plat::IDOK});
    plat::PostWindowMessage(plat::WM_CLOSE);
    device.RunUntilIdle();
    testsupport::StopFailingWrites();
    EXPECT_TRUE(device.bHasQuit());
    ASSERT_EQ(testsupport::GetShownBoxes().size(), 1u);
    EXPECT_EQ(testsupport::ReadDataFile("VOC\\SETTINGS.1"), settings);
}

TEST_F(DeviceLoopTest, TheProgramRunsUntilExitAndReturnsZero) {
    testsupport::CopyBuiltInContent();
    plat::ResetMessagePump();
    ResetDeviceLoopState();
    SetReturnWhenIdle(true);
    plat::PostWindowMessage(plat::WM_COMMAND, 40001);
    EXPECT_EQ(WinMain(1), 0);
    SetReturnWhenIdle(false);
    EXPECT_TRUE(testsupport::DataFileExists("VOC\\SETTINGS.1"));
    ResetDeviceLoopState();
}

TEST(ScreenSizeTest, AScreenSmallerThanTheDeviceIsToldAndRefused) {
    struct SCase {
        int width;
        int height;
        int fits;
    };
    const SCase cases[] = {{800, 600, 1}, {1920, 1080, 1}, {799, 600, 0}, {800, 599, 0}, {640, 480, 0}};
    for (const SCase& c : cases) {
        if (!c.fits) testsupport::ScriptAnswers({plat::IDOK});
        const size_t boxes_before = testsupport::GetShownBoxes().size();
        EXPECT_EQ(CheckScreenSize(c.width, c.height), c.fits) << c.width << " x " << c.height;
        const auto boxes = testsupport::GetShownBoxes();
        ASSERT_EQ(boxes.size() - boxes_before, c.fits ? 0u : 1u);
        if (c.fits) continue;
        const std::string first_line = "Your current screen resolution is " + std::to_string(c.width) + "x" +
                                       std::to_string(c.height) + ".\n";
        EXPECT_EQ(boxes.back().text.rfind(first_line, 0), 0u) << boxes.back().text;
        EXPECT_EQ(boxes.back().title, class_name);
    }
}

}  // namespace
