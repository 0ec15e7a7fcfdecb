// Hardware Diagnostics in the started device: the volume and tone values stop at their limits, the palette
// screen shows the device palette, and the tests of hardware the PC lacks say so or beep.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "menus/diagnostics.h"
#include "menus/menu.h"
#include "platform/gdi.h"
#include "runtime/GlobalSettings.h"
#include "runtime/Settings.h"
#include "runtime/keyqueue.h"
#include "tests/screen/screen_fixture.h"
#include "tests/support/device_script.h"

namespace {

using testsupport::CDeviceScript;

constexpr int MAIN_SWITCH_TEST = 1;
constexpr int MAIN_SERIAL_TEST = 2;
constexpr int MAIN_SPEECH_AMP = 3;
constexpr int MAIN_PALETTE = 4;
constexpr int MAIN_OK = 8;
constexpr int SPEECH_VOLUME = 5;
constexpr int SPEECH_CANCEL = 6;
constexpr int SPEECH_BASS = 7;
constexpr int OK_BOX_MENU_ID = 1049;

std::function<void()> Item(int index) {
    return [index] { PushKeyEvent(index, 1); };
}

TEST(DiagnosticsTest, VolumeAndToneStopAtTheirLimitsAndComeBackAfterTheTest) {
    CDeviceScript device;
    status.Volume.SetClamped(12);
    int volume_at_entry = -1, volume = -1, bass = -1;
    device.AtIdleWaits({Item(MAIN_SPEECH_AMP),
                        [&] {
                            volume_at_entry = status.Volume;
                            status.Volume.SetClamped(20);
                            global_settings.Bass.SetClamped(0);
                            PushKeyEvent(SPEECH_VOLUME | MENU_RIGHT_BUTTON, 1);
                        },
                        Item(SPEECH_BASS),  // the left button: down
                        [&] {
                            volume = status.Volume;
                            bass = global_settings.Bass;
                            PushKeyEvent(SPEECH_CANCEL, 1);
                        },
                        Item(MAIN_OK)});
    ShowDiagnosticsMenu(1);
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    EXPECT_EQ(volume_at_entry, 7);
    EXPECT_EQ(volume, 20);
    EXPECT_EQ(bass, 0);
    EXPECT_EQ(status.Volume, 12);
}

TEST(DiagnosticsTest, ThePaletteScreenShowsTheDevicePalette) {
    CDeviceScript device;
    std::vector<plat::COLORREF> shown;
    device.AtIdleWaits({Item(MAIN_PALETTE),
                        [&] {
                            for (const int colour : {0, 7, 255})
                                shown.push_back(
                                    ScreenTest::Pixel(5 + colour / 6 * 14 + 6, 150 + colour % 6 * 35 + 16));
                            PushKeyEvent(0, 1);
                        },
                        Item(MAIN_OK)});
    ShowDiagnosticsMenu(1);
    const auto& palette = plat::GetDevicePalette();
    EXPECT_EQ(shown, (std::vector<plat::COLORREF>{palette[0], palette[7], palette[255]}));
}

TEST(DiagnosticsTest, TestsOfHardwareThePcLacksSaySoOrBeep) {
    CDeviceScript device;
    int box_menu = 0;
    device.AtIdleWaits({Item(MAIN_SWITCH_TEST),
                        [&] {
                            box_menu = menutab ? menutab->id : 0;
                            PushKeyEvent(FindMenuItemByLabel(TXT_OK), 1);
                        },
                        Item(MAIN_SERIAL_TEST), Item(MAIN_OK)});
    const int beeps = device.CountBeeps();
    ShowDiagnosticsMenu(1);
    EXPECT_EQ(box_menu, OK_BOX_MENU_ID);
    EXPECT_EQ(device.CountBeeps(), beeps + 1);
}

}  // namespace
