// The screen side of the device I/O layer: key hit test, pressed-key animation, status redraw, error panel.
#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

#include "base/io.h"
#include "platform/files.h"
#include "platform/image.h"
#include "runtime/globals.h"
#include "runtime/io_screen.h"
#include "runtime/keyqueue.h"
#include "runtime/typedchar.h"
#include "screen/page.h"
#include "screen/vscene.h"
#include "tests/support/screen_fixture.h"

namespace {

using IoScreenTest = ScreenTest;

TEST_F(IoScreenTest, PointsMapToTheCellsOfTheCurrentLayout) {
    status.Locations.SetClamped(1);
    KeyHit hit{};
    EXPECT_EQ(KeyAtPoint(4, 200, &hit), -1);
    EXPECT_EQ(KeyAtPoint(5, 145, &hit), -1);
    EXPECT_EQ(KeyAtPoint(5, 146, &hit), 0);
    EXPECT_EQ(hit.x, 5);
    EXPECT_EQ(hit.y, 146);
    EXPECT_EQ(hit.iLayout, 1);
    EXPECT_EQ(KeyAtPoint(5 + 88 * 2 + 10, 146 + 91 + 3, &hit), 0x12);
    EXPECT_EQ(KeyAtPoint(797, 599, &hit), 0x48);  // the last cell reaches the screen's edge
    status.Locations.SetClamped(5);
    EXPECT_EQ(KeyAtPoint(731 + 10, 536 + 10, nullptr), 0x6B);
    status.Locations.SetClamped(6);  // no layout of its own: the 5 x 9 grid of type 6's zero cells is refused
    EXPECT_EQ(KeyAtPoint(100, 300, nullptr), -1);
}

TEST_F(IoScreenTest, TouchesFindTheFirstQwertyKeyWhoseCellHoldsThePoint) {
    for (auto& entry : qwerty_table)
        std::fill(std::begin(entry), std::end(entry), uint8_t{0});
    const uint8_t first[6] = {0x2C, 0x01, 200, 0, 'a', 'A'};   // x 300, y 200
    const uint8_t second[6] = {0x60, 0x01, 200, 0, 'b', 'B'};  // x 352: overlaps the first
    std::copy(std::begin(first), std::end(first), qwerty_table[3]);
    std::copy(std::begin(second), std::end(second), qwerty_table[4]);
    KeyHit hit{};
    EXPECT_EQ(FindTouchTarget(300, 200, &hit), 3);
    EXPECT_EQ(hit.x, 300);
    EXPECT_EQ(hit.iLayout, 10);
    EXPECT_EQ(FindTouchTarget(370, 262, &hit), 3);  // inclusive corner, the first entry wins
    EXPECT_EQ(FindTouchTarget(371, 230, &hit), 4);
    EXPECT_EQ(FindTouchTarget(371, 263, &hit), -1);
    EXPECT_EQ(FindTouchTarget(10, 10, nullptr), -1);
}

TEST_F(IoScreenTest, PointsOffTheScreenAreReported) {
    testsupport::ScriptAnswers({plat::IDYES, plat::IDYES});
    EXPECT_EQ(KeyAtPoint(100, 600, nullptr), -1);
    EXPECT_EQ(KeyAtPoint(-1, 300, nullptr), -1);
    EXPECT_EQ(testsupport::GetShownBoxes().size(), 2u);
}

TEST_F(IoScreenTest, KeyAnimationPressesOnTheTimerAndReleasesAgain) {
    status.Locations.SetClamped(1);
    status.SpCom.SetClamped(1);
    ClearScreenAreas(1);
    FillScreenRect(5, 146, 84, 227, 0x0000FF);
    const plat::CSurface before = CopyScreen();
    KeyHit hit{};
    KeyAtPoint(10, 150, &hit);
    DrawKey3D(0, &hit);
    EXPECT_TRUE(SameScreen(before));  // nothing until the timer step runs
    TimerTick();
    EXPECT_EQ(key_image_pressed, 1);
    EXPECT_EQ(Pixel(88, 231), 0x0000FFu);
    DrawKey3D(1, nullptr);
    TimerTick();
    EXPECT_EQ(key_image_pressed, 0);
    EXPECT_TRUE(SameScreen(before));
    EXPECT_EQ(StopKeyAnimation(), 0);
}

TEST_F(IoScreenTest, PressingAnotherKeyReleasesTheFirst) {
    status.Locations.SetClamped(1);
    status.SpCom.SetClamped(1);
    ClearScreenAreas(1);
    const plat::CSurface before = CopyScreen();
    KeyHit first{}, second{};
    KeyAtPoint(10, 150, &first);
    KeyAtPoint(300, 400, &second);
    DrawKey3D(0, &first);
    TimerTick();
    DrawKey3D(0, &second);
    TimerTick();
    DrawKey3D(1, nullptr);
    TimerTick();
    EXPECT_TRUE(SameScreen(before));
}

// The cells a page's visual scene holds show its picture: a touch there moves nothing.
TEST_F(IoScreenTest, KeysUnderAPagesVisualSceneAreNotShownPressed) {
    status.SpCom.SetClamped(PAGE_MODE);
    page_locations = 1;
    plat::CSurface picture(40, 40, plat::EPixelFormat::RGB_32);
    std::string bytes;
    ASSERT_TRUE(plat::EncodePicture(picture, "png", bytes, nullptr));
    ASSERT_TRUE(plat::SaveFileAtomically("scene.png", bytes));
    visual_scene.SetActive(1);
    visual_scene.SetBlock(0, 0, 1, 1);
    ASSERT_TRUE(visual_scene.LoadFromFile("scene.png", 1));
    for (const auto& [location, pressed] : {std::pair{0x11, 0}, {0x12, 1}}) {
        KeyHit hit{0, 0, 1, location, 0};
        DrawKey3D(0, &hit);
        TimerTick();
        EXPECT_EQ(key_image_pressed, pressed) << std::hex << location;
        DrawKey3D(1, nullptr);
        TimerTick();
    }
    visual_scene.Reset();
    page_locations = 0;
}

TEST_F(IoScreenTest, RedrawShowsTheStatusArea) {
    status.Volume.SetClamped(5);
    ClearScreenAreas(1);
    RedrawDeviceScreen();
    EXPECT_EQ(Pixel(431, 103), VOLUME_SEGMENT_COLOUR);
    EXPECT_EQ(Pixel(431, 83), LEVEL_RED);
    EXPECT_NE(Pixel(425, 75), 0xFFFFFFu);  // the status panel
}

// The clock is checked a second after the device starts waiting, then only as each minute begins; a clock
// that was drawn over (the status panel drawn again) is drawn again at the next second's check.
TEST_F(IoScreenTest, TheClockIsDrawnAfterASecondAndAgainASecondAfterItWasDrawnOver) {
    auto clock_ink = [&] { return CountPixels(537, 74, 672 - 537, 91 - 74, 0x000000); };
    auto run_ticks = [](int ticks) {
        for (int i = 0; i < ticks; ++i) {
            TimerTick();
            RunIdleTasks(0);
        }
    };
    RedrawDeviceScreen();
    RunIdleTasks(0);  // the first wait starts the clock's check
    EXPECT_EQ(clock_ink(), 0);
    run_ticks(20);
    EXPECT_GT(clock_ink(), 0);
    const int next_check = TicksUntilTimerThreadWakes();
    EXPECT_GT(next_check, 0);
    EXPECT_LE(next_check, 60 * 20 + 10);  // within the minute, up to half a second late
    RedrawDeviceScreen();
    EXPECT_EQ(clock_ink(), 0);
    run_ticks(20);
    EXPECT_GT(clock_ink(), 0);
}

TEST_F(IoScreenTest, LampsShowTheModifiersAndTheLink) {
    opt_pending = 1;
    shift_pending = 0;
    status.CapsLock.SetClamped(1);
    DrawIndicatorLamps();
    EXPECT_EQ(Pixel(769, 93), 0x33FF00u);
    EXPECT_EQ(Pixel(784, 83), 0x33FF00u);
    opt_pending = 0;
    status.CapsLock.SetClamped(0);
    shift_pending = 1;
    DrawIndicatorLamps();
    EXPECT_EQ(Pixel(769, 93), KEY_AREA_GREY);
    int changes = 0;
    plat::COLORREF last = Pixel(770, 80);
    for (int tick = 0; tick < 40; ++tick) {
        TimerTick();
        changes += Pixel(770, 80) != last ? 1 : 0;
        last = Pixel(770, 80);
    }
    EXPECT_GE(changes, 3);  // blinks every 50 units (10 ticks)
    shift_pending = 0;
    DrawIndicatorLamps();
    EXPECT_EQ(Pixel(770, 80), KEY_AREA_GREY);
    status.Output.SetClamped(0);
    DrawLinkLamp();
    EXPECT_EQ(Pixel(770, 110), KEY_AREA_GREY);
    status.Output.SetClamped(1);
    status.OutMethod.SetClamped(2);
    DrawLinkLamp();
    EXPECT_EQ(Pixel(770, 110), 0xFF3300u);
    for (const int speech_on : {1, 0}) {
        status.SpeechOn.SetClamped(speech_on);
        RedrawDeviceScreen();
        EXPECT_EQ(Pixel(770, 126), speech_on ? 0x33FF00u : KEY_AREA_GREY) << "the speech indicator";
    }
}

TEST_F(IoScreenTest, ErrorPanelShowsTheReportAndGivesTheScreenBack) {
    ClearScreenAreas(1);
    const plat::CSurface before = CopyScreen();
    PostKey(208);  // F1: continue
    ShowDeviceErrorPanel("a < b", "C:\\src\\page.cpp", "42");
    EXPECT_TRUE(SameScreen(before));
    EXPECT_EQ(reporting_on.load(), 1);
}

TEST_F(IoScreenTest, F2OnTheErrorPanelSwitchesReportingOff) {
    PostKey(209);
    ShowDeviceErrorPanel("a < b", "page.cpp", "42");
    EXPECT_EQ(reporting_on.load(), 0);
    EXPECT_TRUE(testsupport::DataFileExists("VOC\\REPORTING.OFF"));
    ToggleReporting();
}

}  // namespace
