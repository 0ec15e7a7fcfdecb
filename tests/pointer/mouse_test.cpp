// Mouse emulation: the command texts of the mouse functions, calibration, and continuous movement of this
// PC's pointer.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "access/mouse.h"
#include "app/main.h"
#include "base/Settings.h"
#include "base/fncodes.h"
#include "base/function_table.h"
#include "base/io.h"
#include "base/msgtext.h"
#include "base/timers.h"
#include "base/upcalls.h"
#include "platform/cursor.h"
#include "platform/msgbox.h"
#include "platform/window_input.h"
#include "runtime/keyqueue.h"
#include "screen/menu.h"
#include "tests/support/device_script.h"
#include "tests/support/testsupport.h"

namespace {

// Shared by the fixture's tests and the plain MouseDeviceTest ones and never emptied on its own,
// so whichever test reads it has to clear it first or it would also see texts of earlier tests.
std::vector<std::string> sent;

// Takes the place of the real sender in upcalls.SendMouseCommand, so a command ends up in sent
// rather than going out. The text is copied into a std::string, so the caller's buffer may change
// afterwards.
int CaptureCommand(const char* text) {
    sent.push_back(text);
    return 0;
}

// The texts with ESC shown as '^'.
std::vector<std::string> SentTexts() {
    // The replacement works on a copy, so sent keeps the raw ESC bytes.
    std::vector<std::string> texts = sent;
    for (std::string& text : texts)
        for (char& c : text)
            if (c == 27) c = '^';
    return texts;
}

// Puts every test on default settings with the capturing sender in place, and undoes both
// afterwards. The upcalls and test_mode are globals, so a test that left them changed would affect
// the ones run after it.
class MouseTest : public testing::Test {
protected:
    void SetUp() override {
        ResetTimers();
        status.SetDefaults();
        sent.clear();
        upcalls.SendMouseCommand = CaptureCommand;
    }
    void TearDown() override {
        // Stops a continuous movement while the capture is still installed, so a text sent by the
        // stop is caught here instead of reaching the restored sender.
        MouseStop();
        test_mode = 0;
        status.SetDefaults();
        InstallUpcalls();
        ResetTimers();
    }
};

TEST_F(MouseTest, MovementsSendTheStepOfTheRemoteType) {
    struct Case {
        int row, remote_type;
        const char* text;
    };
    // The same row gives a different step per remote type: row 0 goes up 81 on type 0 and 270 on
    // type 1. Slanted rows split about the same length over both axes: 104 and 249 make roughly
    // 270, and 74 and 31 roughly 80.
    const Case cases[] = {
        {0, 0, "^,move,+0,-81."},   {0, 1, "^,move,+0,-270."},    {1, 1, "^,move,+104,-249."},
        {11, 0, "^,move,-74,+31."}, {14, 1, "^,move,-190,-190."}, {23, 0, "^,move,-8,-8."},
        {24, 1, "^,move,+0,-4."},   {27, 0, "^,move,+1,+1."},
    };
    for (const Case& c : cases) {
        sent.clear();
        status.RemoteType.SetClamped(c.remote_type);
        RunMouseFunction(c.row);
        EXPECT_EQ(SentTexts(), (std::vector<std::string>{c.text})) << c.row;
    }
}

TEST_F(MouseTest, SettingsGoToPlacesOfTheCalibratedScreenOrSendKeys) {
    // Both remote types get the same size, so the expected places do not depend on which pair of
    // fields a case reads.
    status.MACwidth.SetClamped(1000);
    status.MACheight.SetClamped(800);
    status.IBMwidth.SetClamped(1000);
    status.IBMheight.SetClamped(800);
    struct Case {
        int row, remote_type;
        const char* text;
    };
    // Places scale with the calibrated size: row 36 is half of 1000 by 800, and row 32 is 1000 /
    // 40 and 800 / 10. Rows 42, 48 and 53 pack several commands into one text, so they still count
    // as a single send.
    const Case cases[] = {
        {32, 1, "^,goto,+25,+80."},
        {36, 1, "^,goto,+500,+400."},
        {40, 0, "^,goto,+965,+776."},
        {42, 0, "^down.^down.^down."},
        {43, 1, "^,move,-90,+0."},
        {48, 0, "^esc.^esc.^alt.^up.^right.^right."},
        {53, 1, "^,goto,+0,+0.^,moureset.^,goto,+1715,+25.^,moulock.^,move,+0,+45."},
    };
    for (const Case& c : cases) {
        sent.clear();
        status.RemoteType.SetClamped(c.remote_type);
        RunMouseFunction(c.row);
        EXPECT_EQ(SentTexts(), (std::vector<std::string>{c.text})) << c.row;
    }
    sent.clear();
    status.RemoteType.SetClamped(0);
    RunMouseFunction(55);  // NUDGER on type 0: nothing
    EXPECT_TRUE(sent.empty());
    status.RemoteType.SetClamped(1);
    // Unlike the packed rows, this one makes three separate sends, in this order; 1000 / 30 is cut
    // to 33.
    RunMouseFunction(54);  // NUDGEL: up, left by a thirtieth of the width, down
    EXPECT_EQ(SentTexts(), (std::vector<std::string>{"^,move,+0,-70.", "^,move,-33,+0.", "^,move,+0,+70."}));
}

TEST_F(MouseTest, ButtonsStopAndGoTextsAndTheirArgumentBytes) {
    struct Case {
        int code, par0, par1;
        const char* text;
    };
    // The first argument byte counts from 1 while the rows, actions and directions count from 0:
    // button byte 1 is action 0, and move byte 5 is row 4. For FN_MOUSE_GO the second byte is the
    // speed and appears unchanged in the text.
    const Case cases[] = {
        {FN_MOUSE_BUTTON, 7, 0, "^,click,right."},  // action 6
        {FN_MOUSE_BUTTON, 1, 0, "^,moulock,left."}, {FN_MOUSE_MOVE, 5, 0, "^,move,+81,+0."},
        {FN_MOUSE_GO, 5, 3, "^,mougo,down,3."},     {FN_MOUSE_STOP, 0, 0, "^,moustop."},
    };
    // Under this output method go and stop leave as command texts; the local output test uses
    // methods 1 and 2 to move this PC's pointer instead.
    status.OutMethod.SetClamped(3);
    RegisterMouseFunctions();
    // The handler is passed only the code and a 1. Its arguments come from the globals fn_code and
    // fn_par, which must be filled before the call.
    const auto execute = [](int code) { return FindFunctionHandler(code)(code, 1); };
    for (const Case& c : cases) {
        sent.clear();
        fn_code = uint8_t(c.code);
        fn_par[0] = char(c.par0);
        fn_par[1] = char(c.par1);
        execute(c.code);
        EXPECT_EQ(SentTexts(), (std::vector<std::string>{c.text})) << c.code;
    }
    sent.clear();
    fn_code = FN_MOUSE_MOVE;
    // Byte 33 would mean row 32, which RunMouseFunction treats as the first setting, so the
    // handler has to turn it down itself.
    fn_par[0] = 33;  // beyond the 32 movements
    EXPECT_EQ(execute(FN_MOUSE_MOVE), 0);
    EXPECT_TRUE(sent.empty());
}

TEST_F(MouseTest, NothingIsSentInTheRandomKeysTestMode) {
    test_mode = RANDOM_KEYS_TEST;
    SendMouseMove(1, 1);
    SendMouseGoto(1, 1);
    SendMouseButton(2);
    MouseGo(0, 1);
    EXPECT_TRUE(sent.empty());
}

// A plain test without the fixture, so it installs the capture and restores the upcalls and
// settings by hand.
TEST(MouseDeviceTest, ASettingOfAnUncalibratedRemoteBeepsAndAsksForCalibration) {
    testsupport::CDeviceScript device;
    sent.clear();
    upcalls.SendMouseCommand = CaptureCommand;
    status.RemoteType.SetClamped(1);
    status.MACwidth.SetClamped(1000);  // the height is still 0
    bool asked = false;
    // Registered before the call because RunMouseFunction does not return until the message is
    // answered; Return closes it.
    device.WhenWaiting([&asked] {
        asked = true;
        plat::PressKey("Return");
    });
    RunMouseFunction(36);
    EXPECT_TRUE(asked);
    EXPECT_EQ(device.CountBeeps(), 1);
    EXPECT_TRUE(sent.empty());
    RunMouseFunction(0);  // movements need no calibration
    EXPECT_EQ(sent.size(), 1u);
    InstallUpcalls();
    status.SetDefaults();
}

TEST(MouseDeviceTest, LocalOutputMovesThisPointerUntilStoppedOrTheOutputMethodChanges) {
    testsupport::CDeviceScript device;
    status.OutMethod.SetClamped(1);
    plat::ClearCursorMoveLog();
    MouseGo(9, 3);  // out of range: reported (the device's error panel), then up-right
    for (int tick = 0; tick < 6; ++tick)
        device.Tick();
    device.RunUntilIdle();
    const auto moves = plat::GetCursorMoveLog();
    ASSERT_EQ(moves.size(), 2u);  // one step every 12 units: ticks 3 and 6
    // At speed 3 a step is 3 pixels on each axis; y grows downwards, so up-right is a negative dy.
    EXPECT_EQ(moves[0].dx, 3);
    EXPECT_EQ(moves[0].dy, -3);

    // Changing the setting does not stop the movement by itself. It ends when the timer next comes
    // to a step, and three ticks cover one step period.
    status.OutMethod.SetClamped(3);
    for (int tick = 0; tick < 3; ++tick)
        device.Tick();
    EXPECT_FALSE(bMouseGoRunning());

    status.OutMethod.SetClamped(2);
    MouseGo(6, 2);
    EXPECT_TRUE(bMouseGoRunning());
    SendMouseMove(1, 0);  // a goto or a move stops it
    RunMouseFunction(0);
    EXPECT_FALSE(bMouseGoRunning());
    status.SetDefaults();
}

// A menu key of the running chooser: its item index (with MENU_RIGHT_BUTTON for the right-hand button).
std::function<void()> Push(int item) {
    // Returns the push instead of doing it, so the key is queued only once the chooser is up and
    // waiting.
    return [item] { PushKeyEvent(item, 1); };
}

TEST(MouseDeviceTest, ChoosersGiveTheChosenRowActionOrDirectionAndMinusOneForCancel) {
    testsupport::CDeviceScript device;
    struct Case {
        const char* name;
        int (*choose)();
        std::vector<std::function<void()>> steps;
        // Results count from 0 within each chooser. Movement 14 is row 14 of RunMouseFunction, but
        // setting 10 is row 42, since the settings follow the 32 movements.
        int expected;
    } const cases[] = {
        {"movement LRGU&L1", ChooseMouseMovement, {Push(MOUSE_CHOOSER_FIRST_CHOICE + 14)}, 14},
        {"movement cancelled", ChooseMouseMovement, {Push(MOUSE_CHOOSER_CANCEL)}, -1},
        {"setting DOWN3", ChooseMouseSetting, {Push(MOUSE_CHOOSER_FIRST_CHOICE + 10)}, 10},
        {"setting cancelled", ChooseMouseSetting, {Push(MOUSE_CHOOSER_CANCEL)}, -1},
        {"right click", ChooseMouseButtonAction, {Push(MOUSE_CHOOSER_FIRST_CHOICE + 6)}, 6},
        {"button action cancelled", ChooseMouseButtonAction, {Push(MOUSE_CHOOSER_CANCEL)}, -1},
    };
    for (const Case& c : cases) {
        device.AtIdleWaits(c.steps);
        EXPECT_EQ(c.choose(), c.expected) << c.name;
        // No steps left means the chooser took every scripted key before it returned.
        EXPECT_EQ(device.IdleStepsLeft(), 0u) << c.name;
    }

    // The keys lie where the layout puts them: the top left key of the movement chooser is LRGU&L1.
    device.WhenWaiting([&device] { device.Click(5 + 40, 146 + 40); });
    // Reaches the same choice as the first case, but by a real click that has to be matched to a
    // key by position.
    EXPECT_EQ(ChooseMouseMovement(), 14);

    // One menu item serves both ways: its right-hand button raises the speed and its left one
    // lowers it.
    constexpr int SPEED_UP = MOUSE_CHOOSER_SPEED | MENU_RIGHT_BUTTON, SPEED_DOWN = MOUSE_CHOOSER_SPEED;
    int speed = 1;
    device.AtIdleWaits({Push(SPEED_UP), Push(SPEED_UP), Push(SPEED_UP), Push(SPEED_DOWN),
                        Push(MOUSE_CHOOSER_FIRST_CHOICE + 3)});
    EXPECT_EQ(ChooseMouseSpeedAndDirection(&speed), 3);  // down-right
    // The speed is read and written through the pointer: 1, three up to 4, one down to 3.
    EXPECT_EQ(speed, 3);
    speed = 10;
    device.AtIdleWaits({Push(SPEED_UP), Push(MOUSE_CHOOSER_CANCEL)});
    EXPECT_EQ(ChooseMouseSpeedAndDirection(&speed), -1);
    EXPECT_EQ(speed, 10) << "clamped at the top";
}

TEST(MouseDeviceTest, CalibrationStoresThePointReachedOnOkAndNothingOnCancel) {
    testsupport::CDeviceScript device;
    sent.clear();
    upcalls.SendMouseCommand = CaptureCommand;
    status.RemoteType.SetClamped(1);
    // Each key moves a running point and sends it as an absolute goto. On type 1 a large step is
    // 270 and a small one 36, so each axis ends at 306. Restart returns to 0,0, and OK stores the
    // point without another send.
    device.AtIdleWaits({Push(CALIBRATION_LARGE_DOWN), Push(CALIBRATION_RESTART), Push(CALIBRATION_LARGE_DOWN),
                        Push(CALIBRATION_SMALL_DOWN), Push(CALIBRATION_LARGE_RIGHT),
                        Push(CALIBRATION_SMALL_RIGHT), Push(CALIBRATION_OK)});
    CalibrateMouse();
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    EXPECT_EQ(SentTexts(), (std::vector<std::string>{"^,goto,+0,+0.", "^,goto,+0,+270.", "^,goto,+0,+0.",
                                                     "^,goto,+0,+270.", "^,goto,+0,+306.",
                                                     "^,goto,+270,+306.", "^,goto,+306,+306."}));
    EXPECT_EQ(int(status.MACwidth), 306);
    EXPECT_EQ(int(status.MACheight), 306);
    EXPECT_EQ(int(status.IBMwidth), 0) << "only the current remote type is calibrated";

    sent.clear();
    status.RemoteType.SetClamped(0);
    // Type 0 steps are 81 and 11. The point starts from 0,0 again, not from where the previous
    // calibration ended.
    device.AtIdleWaits(
        {Push(CALIBRATION_LARGE_RIGHT), Push(CALIBRATION_SMALL_DOWN), Push(CALIBRATION_CANCEL)});
    CalibrateMouse();
    EXPECT_EQ(SentTexts(), (std::vector<std::string>{"^,goto,+0,+0.", "^,goto,+81,+0.", "^,goto,+81,+11."}));
    EXPECT_EQ(int(status.IBMwidth), 0);
    EXPECT_EQ(int(status.IBMheight), 0);
    InstallUpcalls();
    status.SetDefaults();
}

}  // namespace
