// The window procedure's touch timing and key translation, read straight from the key queue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "access/keyfilter.h"
#include "app/hid.h"
#include "base/Settings.h"
#include "base/io.h"
#include "platform/msgbox.h"
#include "platform/msgpump.h"
#include "platform/window.h"
#include "platform/window_input.h"
#include "platform/window_msg.h"
#include "runtime/globals.h"
#include "runtime/keyqueue.h"
#include "screen/keytable.h"
#include "screen/menu.h"
#include "screen/page.h"
#include "tests/support/device_script.h"
#include "tests/support/testsupport.h"

namespace {

using testsupport::CDeviceScript;

// Pops until PopKeyEvent answers a negative code, so the queue is empty afterwards and a later
// call returns just what was queued in between. The tests rely on that to check one step at a
// time.
std::vector<int> TakeQueuedKeys() {
    std::vector<int> keys;
    for (int key = PopKeyEvent(1); key >= 0; key = PopKeyEvent(1))
        keys.push_back(key);
    return keys;
}

// Sends the press or release straight to the window procedure. A press carries MK_LBUTTON as the
// button state and a release carries 0, as Windows itself reports them.
void Touch(int x, int y, bool down) {
    plat::SendWindowMessage(down ? plat::WM_LBUTTONDOWN : plat::WM_LBUTTONUP, down ? plat::MK_LBUTTON : 0,
                            plat::MakeMouseLParam(x, y));
}

class TouchTest : public testing::Test {
protected:
    // The touch positions below lie in the 5 x 9 grid (the starter vocabulary has another layout).
    static void UseFiveByNineGrid() { status.Locations.SetClamped(1); }

    // These globals outlive a test, so they go back to their resting values here. key_table is not
    // among them; a test that changes it has to undo that itself.
    void TearDown() override {
        status.SetDefaults();
        power_down_count = 0;
        in_menu = 0;
        key_select_mode = 0;
    }
};

// A press of a grid key that the screen does not offer never reaches the queue.
TEST_F(TouchTest, PressesOfHiddenKeysStayOutOfTheQueue) {
    CDeviceScript device;
    constexpr int HIDDEN = 0x12;
    key_table[HIDDEN].Hidden.SetClamped(1);
    EXPECT_EQ(PostKeyIfSelectable(HIDDEN), 0) << "a hidden core key";
    EXPECT_EQ(PostKeyIfSelectable(0x13), 1);
    // The hidden flag is still set here. The two modes lift the refusal one after the other, and
    // each is cleared again before the next check.
    key_select_mode = 1;
    EXPECT_EQ(PostKeyIfSelectable(HIDDEN), 1) << "keys picked for editing";
    key_select_mode = 0;
    in_menu = 1;
    EXPECT_EQ(PostKeyIfSelectable(HIDDEN), 1) << "a menu item's code";
    in_menu = 0;
    // TearDown does not restore the key table, so the flag is taken back by hand.
    key_table[HIDDEN].Hidden.SetClamped(0);
    // Of the four posts above, the refused first one leaves no trace: 0x13 comes first, then the
    // hidden key twice, once for each mode.
    EXPECT_EQ(TakeQueuedKeys(), (std::vector<int>{0x13, HIDDEN, HIDDEN}));

    const int food = FindPageByName("FOOD");
    GoToPage(food, 0);
    // A page keeps hidden flags of its own. Key 0x01 is hidden on FOOD while the core table's flag
    // for 0x12 has already been cleared.
    SetKeyHidden(food, 0x01, 1);
    EXPECT_EQ(PostKeyIfSelectable(0x01), 0) << "a hidden key of the page shown";
    EXPECT_EQ(PostKeyIfSelectable(0x00), 1);
    EXPECT_EQ(TakeQueuedKeys(), (std::vector<int>{0x00}));
}

TEST_F(TouchTest, WithAuditoryPromptsTheFirstPressSpeaksTheKeyAndTheSecondSelectsIt) {
    CDeviceScript device;
    status.AudPrompts.SetClamped(1);
    EXPECT_EQ(PostKeyIfSelectable(0x12), 0);
    EXPECT_EQ(PostKeyIfSelectable(0x12 | KEY_RELEASE), 0) << "a release only ends the prompt";
    // The release in between did not forget the prompted key, so the same code counts as the
    // second press and goes into the queue.
    EXPECT_EQ(PostKeyIfSelectable(0x12), 1);
    EXPECT_EQ(PostKeyIfSelectable(0x13), 0) << "another key has its prompt spoken first";
    EXPECT_EQ(TakeQueuedKeys(), (std::vector<int>{0x12}));
}

TEST_F(TouchTest, AKeyIsPressedAfterTheAcceptanceDelayAndReleasedAfterTheReleaseTime) {
    CDeviceScript device;
    UseFiveByNineGrid();
    status.AccTime.SetClamped(10);  // 100 ms: two ticks
    // The position falls in row 1, column 1 of the grid. Codes hold the row in the high four bits
    // and the column in the low four, which gives 0x11.
    Touch(150, 300, true);
    device.Tick();
    // One tick is 50 ms, half of the acceptance delay, so the key must not have been taken yet.
    EXPECT_TRUE(TakeQueuedKeys().empty());
    device.Tick();
    EXPECT_EQ(TakeQueuedKeys(), (std::vector<int>{0x11}));
    Touch(150, 300, false);
    device.Tick();
    // A release is queued as the same key code with KEY_RELEASE added.
    EXPECT_EQ(TakeQueuedKeys(), (std::vector<int>{0x11 | KEY_RELEASE}));
}

// The key opened a PC dialog that took the release: the next touch is a touch of its own.
TEST_F(TouchTest, ATouchWhoseReleaseWasLostEndsAtTheNextPress) {
    CDeviceScript device;
    UseFiveByNineGrid();
    status.AccTime.SetClamped(10);  // 100 ms: two ticks
    Touch(150, 300, true);
    device.Tick();
    device.Tick();
    ASSERT_EQ(TakeQueuedKeys(), (std::vector<int>{0x11}));
    // No release was sent for the first touch. This press, one column further right, must first
    // end the old key, and it does so at once, without waiting for a tick.
    Touch(250, 300, true);
    EXPECT_EQ(TakeQueuedKeys(), (std::vector<int>{0x11 | KEY_RELEASE}));
    // The new touch waits out its own acceptance delay of two ticks; the time the lost touch had
    // run does not count for it.
    device.Tick();
    device.Tick();
    EXPECT_EQ(TakeQueuedKeys(), (std::vector<int>{0x12})) << "the first press after the dialog is taken";
    Touch(250, 300, false);
    device.Tick();
    EXPECT_EQ(TakeQueuedKeys(), (std::vector<int>{0x12 | KEY_RELEASE}));
}

TEST_F(TouchTest, WithKeyReleaseTheKeyIsTakenWhenTheFingerLifts) {
    CDeviceScript device;
    UseFiveByNineGrid();
    status.UseKeyRelease.SetClamped(1);
    Touch(150, 300, true);
    EXPECT_TRUE(TakeQueuedKeys().empty());
    Touch(150, 300, false);
    device.Tick();
    // Press and release are queued together after the lift, so a reader of the queue still gets a
    // complete pair.
    EXPECT_EQ(TakeQueuedKeys(), (std::vector<int>{0x11, 0x11 | KEY_RELEASE}));
}

TEST_F(TouchTest, WithKeyReleaseSlidingOffTheKeyBeforeLiftingEntersNothing) {
    CDeviceScript device;
    UseFiveByNineGrid();
    status.UseKeyRelease.SetClamped(1);
    Touch(150, 300, true);
    // The finger moves up into the strip above the grid while the button is still held, so the
    // lift finds it off the key it started on.
    plat::SendWindowMessage(plat::WM_MOUSEMOVE, plat::MK_LBUTTON, plat::MakeMouseLParam(400, 100));
    Touch(400, 100, false);
    device.Tick();
    EXPECT_TRUE(TakeQueuedKeys().empty());
}

TEST_F(TouchTest, TheTouchThatWakesTheDeviceAndThoseDuringTheGuardSelectNothing) {
    CDeviceScript device;
    UseFiveByNineGrid();
    // A count other than zero marks the device as powered down. The first click below wakes it,
    // and the second one falls within the guard that follows.
    power_down_count = 1;
    device.Click(150, 300);
    device.Click(150, 300);
    EXPECT_TRUE(TakeQueuedKeys().empty());
    for (int tick = 0; tick < 15; ++tick)
        device.Tick();  // the 750 ms guard
    device.Click(150, 300);
    EXPECT_EQ(TakeQueuedKeys(), (std::vector<int>{0x11, 0x11 | KEY_RELEASE}));
}

// After the minutes of status.AutoPowerDown without input the screen goes dark; the next key or touch only
// lights it again (nothing typed, no key pressed), and the input after it acts.
TEST_F(TouchTest, AutoPowerDownDarkensTheScreenUntilTheNextInputWhichOnlyWakesIt) {
    CDeviceScript device;
    UseFiveByNineGrid();
    status.AutoPowerDown.SetClamped(1);  // two minutes
    // Lets the device run dark by itself. The timer is restarted first so that ticks from earlier
    // steps do not count towards the two minutes.
    const auto PowerDown = [&device] {
        RestartInactivityTimer();
        // A minute is 6000 hundredths of a second and a tick is 5, so two minutes are 2400 ticks.
        // The loop runs 2399 of them and the tick after it must darken the screen.
        for (int tick = 0; tick < 2 * 6000 / 5 - 1; ++tick)
            device.Tick();
        EXPECT_FALSE(plat::IsScreenDark()) << "not before the two minutes";
        device.Tick();
        EXPECT_TRUE(plat::IsScreenDark());
        EXPECT_NE(plat::GetDarkScreenHint().find("Touch the screen or press a key to wake it."),
                  std::string::npos)
            << "the dark window tells how to wake it";
        EXPECT_EQ(power_down_count, 1);
    };
    PowerDown();
    // The log is emptied so that the text checked below can come just from the keys pressed after
    // waking.
    device.ClearLogs();
    device.PressKey("a");
    device.RunUntilIdle();
    EXPECT_FALSE(plat::IsScreenDark());
    EXPECT_EQ(plat::GetDarkScreenHint(), "");
    EXPECT_EQ(power_down_count, 0);
    EXPECT_EQ(device.GetPlayedText(), "") << "the key only woke the device";
    device.PressKey("b");
    device.RunUntilIdle();
    EXPECT_EQ(device.GetPlayedText(), "b");

    PowerDown();
    device.Click(150, 300);
    EXPECT_FALSE(plat::IsScreenDark());
    EXPECT_TRUE(TakeQueuedKeys().empty()) << "the touch only woke the device";
}

TEST_F(TouchTest, TheTopStripHoldsNoKeyWhileItsBarsAreEmpty) {
    CDeviceScript device;
    device.Click(400, 100);
    EXPECT_TRUE(TakeQueuedKeys().empty());
}

TEST_F(TouchTest, SetupKeyIsIgnoredWhileADeviceMenuIsOpen) {
    CDeviceScript device;
    // The flag alone stands for an open menu; no menu is drawn here.
    in_menu = 1;
    plat::PressKey("F12");
    EXPECT_EQ(PeekPcChar(), 0);
    in_menu = 0;
    plat::PressKey("F12");
    EXPECT_EQ(PeekPcChar(), CMD_SETUP_KEY);
}

TEST_F(TouchTest, TypedCharactersWaitInTheHolderNotInTheQueue) {
    CDeviceScript device;
    plat::TypeText("a");
    EXPECT_EQ(PeekPcChar(), 'a');
    EXPECT_EQ(GetQueuedKeyCount(), 0);
    // A waiting typed character ends the wait with 0, which is not its code; the character itself
    // is handed over in pc_key_pending.
    EXPECT_EQ(WaitForKey(0xFA), 0);
    EXPECT_EQ(pc_key_pending, 'a');
}

TEST_F(TouchTest, AKeyboardLayoutPastTheTablesIsReportedAndNotSelected) {
    CDeviceScript device;
    SelectKbdLayout(3);
    // The count is the first number past the tables, so layout 3 chosen before it must stay
    // selected.
    SelectKbdLayout(NUM_KBD_LAYOUTS);  // reported on the device's own panel
    EXPECT_EQ(kbd_layout, 3);
    EXPECT_TRUE(testsupport::GetShownBoxes().empty());
}

}  // namespace
