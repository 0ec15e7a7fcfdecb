// Hardware Diagnostics in the started device: the volume and tone values stop at their limits, the palette
// screen shows the device palette, the switch test lights what the PC keys press and shows a Bluetooth
// switch's data, the test recording, the on / off rows, the serial test the PC cannot run beeps, and the
// tracker test runs a scripted tracker.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "access/headptr.h"
#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/txt_ids.h"
#include "menus/diagnostics.h"
#include "platform/gdi.h"
#include "platform/msgpump.h"
#include "platform/sync.h"
#include "platform/window_msg.h"
#include "runtime/globals.h"
#include "runtime/keyqueue.h"
#include "screen/menu.h"
#include "tests/pointer/pointer_packets.h"
#include "tests/support/device_script.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/serial_peer.h"

namespace {

using testsupport::CDeviceScript;

using testsupport::Push;

// The test works at a volume of its own: it starts at 7 although the user's is 12, and the 12 is
// back once the menu is left.
TEST(DiagnosticsTest, VolumeAndToneStopAtTheirLimitsAndComeBackAfterTheTest) {
    CDeviceScript device;
    status.Volume.SetClamped(12);
    int volume_at_entry = -1, volume = -1, bass = -1;
    // Each step runs at one wait of the device, so the list must follow the screens in order: a
    // step too many or too few would send its key to the wrong menu.
    device.AtIdleWaits({Push(DIAG_SPEECH_AMP_TEST),
                        [&] {
                            volume_at_entry = status.Volume;
                            // Both values are put at their limits first, volume at 20 and bass at
                            // 0, so that one press further in the same direction must change
                            // nothing.
                            status.Volume.SetClamped(20);
                            global_settings.Bass.SetClamped(0);
                            PushKeyEvent(AMP_SPEAKER_VOLUME | MENU_RIGHT_BUTTON, 1);
                        },
                        Push(AMP_BASS),  // the left button: down
                        [&] {
                            volume = status.Volume;
                            bass = global_settings.Bass;
                            PushKeyEvent(AMP_CANCEL, 1);
                        },
                        Push(DIAG_OK)});
    ShowDiagnosticsMenu(1);
    // No steps left means the whole script was played; the values below would otherwise still be
    // the -1 they started with.
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    EXPECT_EQ(volume_at_entry, 7);
    EXPECT_EQ(volume, 20);
    EXPECT_EQ(bass, 0);
    EXPECT_EQ(status.Volume, 12);
}

TEST(DiagnosticsTest, TheListIsTitledHardwareDiagnostics) {
    CDeviceScript device;
    std::string prompt;
    device.AtIdleWaits({[&prompt] {
        prompt = GetPromptLine();
        PushKeyEvent(DIAG_OK, 1);
    }});
    ShowDiagnosticsMenu(1);
    // rfind from position 0 matches only at the start of the line, so text may follow the title.
    EXPECT_EQ(prompt.rfind("Hardware Diagnostics", 0), 0u) << prompt;
}

TEST(DiagnosticsTest, ThePaletteScreenShowsTheDevicePalette) {
    CDeviceScript device;
    std::vector<plat::COLORREF> shown;
    device.AtIdleWaits({Push(DIAG_PALETTE_TEST),
                        [&] {
                            // The colours fill columns of six, each cell 14 wide and 35 high, and
                            // the sample lies inside the cell. Colour 7 is in the second column
                            // and second row, at x = 5 + 14 + 6 = 25 and y = 150 + 35 + 16 = 201.
                            for (const int colour : {0, 7, 255})
                                shown.push_back(
                                    ScreenTest::Pixel(5 + colour / 6 * 14 + 6, 150 + colour % 6 * 35 + 16));
                            PushKeyEvent(0, 1);
                        },
                        Push(DIAG_OK)});
    ShowDiagnosticsMenu(1);
    const auto& palette = plat::GetDevicePalette();
    EXPECT_EQ(shown, (std::vector<plat::COLORREF>{palette[0], palette[7], palette[255]}));
}

TEST(DiagnosticsTest, TheSerialTestThePcCannotRunBeeps) {
    CDeviceScript device;
    device.AtIdleWaits({Push(DIAG_SERIAL_TEST), Push(DIAG_OK)});
    // The count is taken before the menu opens and compared as a difference, so earlier beeps do
    // not matter. The beep leaves the list open, and the next step closes it.
    const int beeps = device.CountBeeps();
    ShowDiagnosticsMenu(1);
    EXPECT_EQ(device.CountBeeps(), beeps + 1);
}

// The tracker test starts a scripted tracker on its port and shows, on a black screen, where the tracker's
// own reading puts the pointer (fixed divisors, no offsets); Cancel stops the tracker and puts the method
// back.
TEST(DiagnosticsTest, TheTrackerTestRunsTheTrackerOnABlackScreenAndStopsIt) {
    CDeviceScript device;
    // The scripted tracker is set up before the menu opens, so it is there to receive what the
    // test sends when it starts.
    testsupport::CSerialPeer tracker(TRACKER_PORT_NAME);
    status.FieldOfView.SetClamped(2);
    status.SelTech.SetClamped(1);
    int menu_id = 0, running = 0, paused = 0, x = 0, y = 0;
    std::string sent;
    int black = 0;
    device.AtIdleWaits({Push(DIAG_TRACKER_TEST),
                        [&] {
                            // The table pointer may be null if no menu is shown; 0 then fails the
                            // check on the id instead of crashing the test.
                            menu_id = menutab ? int(menutab->id) : 0;
                            running = bTrackerRunning();
                            paused = hp_paused;
                            black = ScreenTest::CountPixels(0, 146, 600, 300, 0x000000);
                            // The start command arrives at the peer some time later, so the step
                            // waits for its two bytes before it takes them.
                            if (tracker.WaitForBytes(2)) sent = tracker.ReceivedBytes();
                            // Drops earlier samples, so that the position read below comes from
                            // this packet alone.
                            ClearPointerSamples();
                            // The packet lies 100 steps of 56 below 0x5800 and 50 steps of 65
                            // above 0x4D00. That must read as 100 pixels right of x = 400 and 50
                            // below y = 300, the point (500, 350).
                            const auto packet =
                                pointertest::TrackerPacketBytes(0x5800 - 56 * 100, 0x4D00 + 65 * 50);
                            tracker.Send(std::string(packet.begin(), packet.end()));
                            // The packet also needs time to arrive, so the position is polled, up
                            // to 5,000 times with a sleep of 1 ms. If the point never comes, the
                            // last reading stays in x and y and fails the checks.
                            for (int wait = 0; wait < 5000 && !(x == 500 && y == 350); ++wait) {
                                plat::SleepMs(1);
                                GetPointerPosition(&x, &y);
                            }
                            PushKeyEvent(0, 1);  // Cancel
                        },
                        Push(DIAG_OK)});
    ShowDiagnosticsMenu(1);
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    EXPECT_EQ(menu_id, 0x404);
    EXPECT_EQ(running, 1);
    EXPECT_EQ(paused, 1);
    // Nine tenths of the area is enough, which leaves room for what is drawn over the black.
    EXPECT_GT(black, 600 * 300 * 9 / 10) << "a black screen";
    EXPECT_EQ(sent, "HA");
    EXPECT_EQ(x, 500);
    EXPECT_EQ(y, 350);
    EXPECT_FALSE(bTrackerRunning());
    EXPECT_EQ(hp_paused, 0);
    EXPECT_EQ(head_pointer_active, 0) << "the method chosen anew: scanning, no pointer";
    // Puts the changed method and field of view back for the tests that follow.
    status.SetDefaults();
}

// The touch-screen and tracker tests cover the whole screen; after each the status panel (its volume bars,
// level scale and lamps below the clock's line) is as it was. The tracker test's black screen shows its
// Cancel key.
TEST(DiagnosticsTest, AfterTheScreenTestsTheStatusPanelIsBackAndTheTrackerTestShowsItsCancelKey) {
    CDeviceScript device;
    constexpr int LEFT = 420, TOP = 92, WIDTH = 380, HEIGHT = 46;
    // Copies the panel's pixels row by row, so that two copies are equal only if no pixel of the
    // 380 by 46 area differs.
    auto panel = [] {
        std::vector<plat::COLORREF> pixels;
        for (int y = TOP; y < TOP + HEIGHT; ++y)
            for (int x = LEFT; x < LEFT + WIDTH; ++x)
                pixels.push_back(ScreenTest::Pixel(x, y));
        return pixels;
    };
    std::vector<plat::COLORREF> before, after_touch, after_tracker;
    int cancel_face_pixels = 0, black_in_face = -1;
    // The panel is copied at the list's first wait and again at the first wait after each screen
    // test, when the list is back.
    device.AtIdleWaits({[&] {
                            before = panel();
                            PushKeyEvent(DIAG_TOUCH_TEST, 1);
                        },
                        Push(1),  // the touch test's Cancel
                        [&] {
                            after_touch = panel();
                            PushKeyEvent(DIAG_TRACKER_TEST, 1);
                        },
                        [&] {
                            // Item 0 is the tracker test's only key used here, its Cancel. Its
                            // face is measured while the black screen is up, before the key is
                            // pressed.
                            const plat::RECT face = GetMenuButtonFace(0);
                            cancel_face_pixels = (face.right - face.left) * (face.bottom - face.top);
                            black_in_face =
                                ScreenTest::CountPixels(face.left, face.top, face.right - face.left,
                                                        face.bottom - face.top, plat::BLACK);
                            PushKeyEvent(0, 1);
                        },
                        [&] {
                            after_tracker = panel();
                            PushKeyEvent(DIAG_OK, 1);
                        }});
    ShowDiagnosticsMenu(1);
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    // At least a quarter of the 17,480 pixels must have the panel's grey. Without this an empty
    // panel would equal itself and the comparisons below would prove nothing.
    EXPECT_GT(std::count(before.begin(), before.end(), plat::COLORREF(0xDDDDDD)), WIDTH * HEIGHT / 4)
        << "the panel was shown";
    EXPECT_TRUE(after_touch == before) << "after the touch-screen test";
    EXPECT_TRUE(after_tracker == before) << "after the tracker test";
    EXPECT_GT(cancel_face_pixels, 0);
    EXPECT_LT(black_in_face, cancel_face_pixels / 4) << "the Cancel key is drawn on the black screen";
    status.SetDefaults();
}

// In the switch test the PC key '1' stands in for a switch and the device keys arrive raw: a press lights its
// box until its release.
TEST(DiagnosticsTest, TheSwitchTestLightsTheSwitchesAndKeysWhileTheyAreHeld) {
    CDeviceScript device;
    // With both times at 0 a press and a release count without having to be held for a while.
    status.AccTime.SetClamped(0);
    status.ReleaseTime.SetClamped(0);
    // Sends the key to the window as the PC keyboard would, then lets four device ticks pass so
    // that the change is taken in before the step ends.
    const auto switch_key = [&](bool down) {
        plat::SendWindowMessage(down ? plat::WM_KEYDOWN : plat::WM_KEYUP, '1', 0);
        for (int tick = 0; tick < 4; ++tick)
            device.Tick();
    };
    constexpr int SWITCH_RIGHT = 0x10;
    // The lights are one bit mask: the switches use low bits, and the device keys start at 0x100
    // for TOOLBOX_KEY, one bit further for each key after it.
    constexpr int USER_KEY1_LIGHT = 0x100 << (USER_KEY1 - TOOLBOX_KEY);
    int held = -1, released = -1;
    // A press is made in one step and its light read in the next, because the test handles the
    // queued key only between two waits. The release is checked in the same way.
    device.AtIdleWaits({Push(DIAG_SWITCH_TEST),
                        [&] {
                            PushKeyEvent(USER_KEY1, 1);
                            switch_key(true);
                        },
                        [&] {
                            held = GetSwitchTestLights();
                            PushKeyEvent(USER_KEY1 | KEY_RELEASE, 1);
                            switch_key(false);
                        },
                        [&] {
                            released = GetSwitchTestLights();
                            // The Cancel item is looked up by its label while the switch test's
                            // menu is shown.
                            PushKeyEvent(FindMenuItemByLabel(TXT_CANCEL), 1);
                        },
                        Push(DIAG_OK)});
    ShowDiagnosticsMenu(1);
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    EXPECT_EQ(held, SWITCH_RIGHT | USER_KEY1_LIGHT);
    EXPECT_EQ(released, 0);
    EXPECT_FALSE(bSwitchTestRunning());
    status.SetDefaults();
}

// "Joystick" starts ON with a joystick method; its left button is not the test's Cancel, Esc is.
TEST(DiagnosticsTest, TheSwitchTestsJoystickRowFollowsTheMethodAndEscLeaves) {
    CDeviceScript device;
    status.SelTech.SetClamped(4);
    std::vector<int> shown;
    // Makes a step that notes the row's state before it presses the key, so each noted value is
    // the outcome of the step before. The key is copied because the step outlives this call.
    const auto note_then = [&](int key) {
        return [&shown, key] {
            shown.push_back(bSwitchTestJoystick());
            PushKeyEvent(key, 1);
        };
    };
    int running_after_esc = -1;
    // The row starts at 1 with the joystick method, the left button turns it off and the right
    // button on again: 1, 0, 1. That the later steps still find the test running shows that the
    // left button did not cancel it.
    device.AtIdleWaits({Push(DIAG_SWITCH_TEST), note_then(SWITCH_TEST_JOYSTICK),
                        note_then(SWITCH_TEST_JOYSTICK | MENU_RIGHT_BUTTON),
                        [&] {
                            shown.push_back(bSwitchTestJoystick());
                            device.PressKey("Escape");
                        },
                        [&] {
                            // Read at the wait after Esc, when the list is shown again and takes
                            // DIAG_OK.
                            running_after_esc = bSwitchTestRunning();
                            PushKeyEvent(DIAG_OK, 1);
                        }});
    ShowDiagnosticsMenu(1);
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    EXPECT_EQ(shown, (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(running_after_esc, 0);
    status.SetDefaults();
}

// With a Bluetooth module the switch test shows the Bluetooth switch's panel: its title, then the version and
// data of the switch's last packet once one came.
TEST(DiagnosticsTest, TheSwitchTestShowsTheBluetoothSwitchsDataWhileAModuleIsThere) {
    CDeviceScript device;
    // The module and packet globals are set by hand in place of a real module; -1 means that no
    // packet has come yet.
    bt_module_ok = 1;
    bt_switch_data = -1;
    // Counts the black pixels in the panel's area, a measure of how much text is drawn there
    // without reading it.
    const auto panel_ink = [] { return ScreenTest::CountPixels(590, 230, 210, 90, 0x000000); };
    int title_ink = -1, data_ink = -1;
    device.AtIdleWaits({Push(DIAG_SWITCH_TEST),
                        [&] {
                            title_ink = panel_ink();
                            bt_switch_data = 0x0100C812;
                            // The key event gives the test something to handle between the change
                            // of the data and the next count.
                            PushKeyEvent(USER_KEY1, 1);
                        },
                        [&] {
                            data_ink = panel_ink();
                            PushKeyEvent(FindMenuItemByLabel(TXT_CANCEL), 1);
                        },
                        Push(DIAG_OK)});
    ShowDiagnosticsMenu(1);
    // These globals are not part of the settings, so they are put back here by hand.
    bt_module_ok = 0;
    bt_switch_data = -1;
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    EXPECT_GT(title_ink, 0) << "\"BlueTooth Switch\"";
    // Asking for more than twice the title's ink rules out that the title was merely redrawn.
    EXPECT_GT(data_ink, title_ink * 2) << "the version and the switch data below it";
}

// The codes handed to Play, in order. The list is shared by the whole file, so the test clears it
// before use.
std::vector<int> played;
// Reports success for code 0 only, so a recording asked for under another code would count as
// failed.
int RecordSomething(int code) {
    return code == 0;
}
void Play(int code) {
    played.push_back(code);
}

// Listen plays the test recording only once one was recorded; the two on / off rows set their settings.
TEST(DiagnosticsTest, TheTestRecordingAndTheOnOffRows) {
    CDeviceScript device;
    // Replaces the real recorder with the two functions above, so no sound device is needed.
    SetDiagnosticsRecorder({RecordSomething, Play});
    played.clear();
    // The item is looked up when the step runs, not when the list is built: the menu that holds
    // the key is not yet shown at that time.
    const auto Key = [](int key, int keytype, int button = 0) {
        return [=] { PushKeyEvent(FindMenuItemByKey(key, keytype) | button, 1); };
    };
    int speaker_on = -1;
    // Inside the amplifier test the wide keys are pressed in the order Listen, Record, Listen.
    // Only the second Listen may play, so one entry with code 0 is expected. The right button on
    // the two small keys turns their rows on.
    device.AtIdleWaits({Key(0x06, SM_MENU_KEY, MENU_RIGHT_BUTTON), Push(DIAG_SPEECH_AMP_TEST),
                        Key(0x16, WIDE), Key(0x06, WIDE), Key(0x16, WIDE),
                        Key(0x26, SM_MENU_KEY, MENU_RIGHT_BUTTON),
                        [&] {
                            // Read while the amplifier test is still open, before its Cancel.
                            speaker_on = status.ExtSpeaker;
                            PushKeyEvent(AMP_CANCEL, 1);
                        },
                        Push(DIAG_OK)});
    // Starts from off, so the 1 found at the end can only come from the row's press.
    global_settings.WWUseAnimation.SetClamped(0);
    ShowDiagnosticsMenu(1);
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    EXPECT_EQ(played, std::vector<int>{0}) << "nothing to listen to before the recording";
    EXPECT_EQ(speaker_on, 1);
    EXPECT_EQ(global_settings.WWUseAnimation, 1);
    status.SetDefaults();
}

}  // namespace
