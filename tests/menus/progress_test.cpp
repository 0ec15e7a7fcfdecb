// The progress pop-up in the started device: the panel and what it gives back, stepped progress, the Cancel
// button, and the animation with its frames.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/GlobalSettings.h"
#include "base/txt_ids.h"
#include "base/upcalls.h"
#include "platform/files.h"
#include "runtime/globals.h"
#include "runtime/keyqueue.h"
#include "screen/display.h"
#include "screen/icon_pack.h"
#include "screen/keytable.h"
#include "screen/menu.h"
#include "screen/msgbox.h"
#include "screen/progress.h"
#include "tests/support/device_script.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/testsupport.h"
#include "vocab/iconpred.h"

namespace {

using testsupport::CDeviceScript;

constexpr int FRAME_WIDTH = 40;
constexpr int FRAME_HEIGHT = 30;

// A single row, to agree with the menuitems of 1 that the first test sets by hand for this menu.
const MenuItem progress_outer_rows[] = {{CloseMenu, -1, 1, 0x17, 9, TXT_OK, 0, 0, 0, 0, 0}};
const MenuHeader progress_outer_menu{MenuId::Unlisted(0), progress_outer_rows};

// Takes away the built-in animation frames of the data folder.
void RemoveFrames() {
    // Deletes from number 0 upwards and ends at the first number without a file, so a frame behind
    // a gap in the numbering would stay.
    for (int index = 0; testsupport::DataFileExists("SYSTEM\\PROGIND\\" + std::to_string(index) + ".HOC");
         ++index)
        plat::DeleteFile("SYSTEM\\PROGIND\\" + std::to_string(index) + ".HOC");
}

// Animation frames of one palette colour each, in place of the built-in ones.
void WriteFrames(std::initializer_list<int> colours) {
    // The old frames go first: two colours written over eight files would leave numbers 2 to 7 in
    // place, and the frame count would not be the number of colours given.
    RemoveFrames();
    int index = 0;
    for (int colour : colours) {
        // One byte for a pixel, holding its palette index: 40 * 30 = 1200 equal bytes.
        const std::vector<uint8_t> pixels(FRAME_WIDTH * FRAME_HEIGHT, uint8_t(colour));
        testsupport::WriteDataFile("SYSTEM\\PROGIND\\" + std::to_string(index++) + ".HOC",
                                   EncodeIconImage(pixels.data(), FRAME_WIDTH, FRAME_HEIGHT));
    }
}

// Where a frame of the test size shows in a tall pop-up without Cancel.
plat::COLORREF FramePixel() {
    // For the 40 pixel wide frame the left edge is (360 - 40 - 16) / 2 + 228 = 380 and the top is
    // 262. The 5 added to both puts the probe at (385, 267), inside the frame and clear of its
    // edge.
    return ScreenTest::Pixel((360 - FRAME_WIDTH - 16) / 2 + 228 + 5, 262 + 5);
}

class ProgressTest : public testing::Test {
protected:
    // Freed before and after a test, so that it does not go on with frame images loaded by the
    // test before it.
    void SetUp() override { FreeProgressImages(); }
    void TearDown() override {
        FreeProgressImages();
        // The setting and the menu globals outlive a test, and the tests write them directly. They
        // are put back here because TearDown also runs after a failed expectation.
        global_settings.WWUseAnimation.SetClamped(1, 0);
        in_menu = 0;
        menutab = nullptr;
        menuitems = 0;
    }
};

// The menu globals are set by hand as if a one-row menu were open. The inner block ends the pop-up
// through its destructor, so the checks below it see what was given back.
TEST_F(ProgressTest, APopupInsideAMenuShowsItsTextAndGivesBackScreenAndMenu) {
    CDeviceScript device;
    menutab = &progress_outer_menu;
    menuitems = 1;
    in_menu = 1;
    const plat::CSurface before = ScreenTest::CopyScreen();
    {
        ProgressPopup busy(TXT_PLEASE_WAIT, 0, PROGRESS_PLAIN, nullptr);
        EXPECT_EQ(popup_shown, 1);
        EXPECT_EQ(menuitems, 0) << "nothing can be chosen";
        EXPECT_EQ(ScreenTest::Pixel(230, 210), MESSAGE_BOX_YELLOW);
        EXPECT_GT(ScreenTest::CountPixels(228, 203, 345, 117, 0x000000), 100) << "the text";
        busy.SetText("Saving");
        EXPECT_STREQ(busy.GetText(), "Saving");
        busy.SetText(std::string(MAX_MENU_MSG + 1, 'x').c_str());  // reported on the device's error panel
        EXPECT_STREQ(busy.GetText(), "Saving") << "a text over the limit is refused";
        ScreenTest::DumpScreenForReview("progress");
    }
    EXPECT_TRUE(ScreenTest::SameScreen(before));
    EXPECT_EQ(menutab, &progress_outer_menu);
    EXPECT_EQ(menuitems, 1);
    EXPECT_EQ(in_menu, 1);
    EXPECT_EQ(popup_shown, 0);
}

TEST_F(ProgressTest, SteppedProgressRedrawsAtMostEveryPeriodAndGetsItsNumberAppended) {
    CDeviceScript device;
    ProgressPopup copying(TXT_PLEASE_WAIT, 0, PROGRESS_STEPPED, "Copied");
    const plat::CSurface shown_at_zero = ScreenTest::CopyScreen();
    // This call falls within the period and is dropped. After four ticks the same call is taken,
    // and a value of 40, not 80, shows that nothing of the first one was saved up.
    copying.Step(40);
    EXPECT_EQ(copying.GetValue(), 0) << "the period has not run out";
    for (int tick = 0; tick < 4; ++tick)
        device.Tick();
    copying.Step(40);
    EXPECT_EQ(copying.GetValue(), 40);
    EXPECT_FALSE(ScreenTest::SameScreen(shown_at_zero)) << "\"Copied 40\" replaced \"Copied 0\"";
    copying.End();
    EXPECT_FALSE(copying.bIsActive());
}

// While the document window covers the device screen the progress is not drawn over it.
TEST_F(ProgressTest, NoProgressIsDrawnWhileTheDocumentWindowIsShown) {
    CDeviceScript device;
    // The hook is global, so the installed one is kept and put back. That happens after the inner
    // block, so the pop-up also closes while the document window counts as shown.
    const auto installed = upcalls.DocumentWindowShown;
    upcalls.DocumentWindowShown = [] { return 1; };
    {
        ProgressPopup copying(TXT_PLEASE_WAIT, 0, PROGRESS_STEPPED, "Copied");
        const plat::CSurface shown_at_start = ScreenTest::CopyScreen();
        for (int tick = 0; tick < 4; ++tick)
            device.Tick();
        copying.Step(40);
        // The value moves on although nothing is drawn: the hook holds back the drawing, not the
        // counting.
        EXPECT_EQ(copying.GetValue(), 40);
        EXPECT_TRUE(ScreenTest::SameScreen(shown_at_start)) << "\"Copied 40\" is not drawn";
    }
    upcalls.DocumentWindowShown = installed;
}

TEST_F(ProgressTest, TheCancelButtonIsTheOnlyItemAndArrivesAsKeyZero) {
    CDeviceScript device;
    // Filled with 1 beforehand, a value the pop-up gives to neither key checked below. Its own 0
    // and MENU_KEY_MARK stand out, and a 1 afterwards proves that the old marks were restored.
    for (int key = 0; key < KEY_TABLE_SIZE; ++key)
        pred_keys[key] = 1;
    {
        ProgressPopup search(TXT_PLEASE_WAIT, 1, PROGRESS_STEPPED, nullptr);
        EXPECT_EQ(menuitems, 1);
        EXPECT_EQ(pred_keys[0x15], MENU_KEY_MARK) << "beside the progress text";
        EXPECT_EQ(pred_keys[0x14], 0);
        // Key 0x15 is row 1, column 5: x = 5 * 88 + 45 = 485 and y = 91 + 146 + 40 = 277, a point
        // on the Cancel button.
        device.Click(0x5 * 88 + 5 + 40, 91 + 146 + 40);
        EXPECT_EQ(PopKeyEvent(0), 0);
    }
    EXPECT_EQ(pred_keys[0x15], 1) << "the marks of the screen come back";
    EXPECT_EQ(in_menu, 0);
}

TEST_F(ProgressTest, TheAnimationStepsByItsTimerAndStandsStillWithoutSignsOfLife) {
    CDeviceScript device;
    WriteFrames({4, 200});
    ProgressPopup busy(TXT_PLEASE_WAIT, 0, PROGRESS_ANIMATED, nullptr);
    EXPECT_EQ(GetProgressFrameCount(), 2);
    for (int tick = 0; tick < 4; ++tick)
        device.Tick();
    EXPECT_EQ(busy.GetValue(), 1);
    EXPECT_EQ(FramePixel(), GetPaletteColor(200));
    // The ticks above already took one animation step, so these 149 calls make it 150 without a
    // sign of life, five for each of the 30 seconds. The next call must leave the frame as it is.
    for (int step = 1; step < 150; ++step)
        busy.Step(-1);
    const int still = busy.GetValue();
    busy.Step(-1);
    EXPECT_EQ(busy.GetValue(), still) << "30 seconds without a sign of life";
    // Step(0) is the sign of life here, while Step(-1) asks for an animation step. After it the
    // animation moves again.
    busy.Step(0);
    busy.Step(-1);
    EXPECT_NE(busy.GetValue(), still);
}

// The built-in frames (made at build time) load whole and fit the pop-up; the animation runs through them.
TEST_F(ProgressTest, TheBuiltInFramesAnimateThePopup) {
    CDeviceScript device;
    ProgressPopup busy(TXT_PLEASE_WAIT, 1, PROGRESS_ANIMATED, nullptr);
    EXPECT_EQ(GetProgressFrameCount(), 8);
    for (int tick = 0; tick < 4; ++tick)
        device.Tick();
    EXPECT_EQ(busy.GetValue(), 1);
}

TEST_F(ProgressTest, WithoutFramesOrWithAnimationsOffNothingIsAnimated) {
    CDeviceScript device;
    RemoveFrames();
    {
        ProgressPopup busy(TXT_PLEASE_WAIT, 0, PROGRESS_ANIMATED, nullptr);
        plat::COLORREF panel_pixel = 0;
        // Set up after the constructor and before Step: the panel waits for input during that
        // call, and the pixel has to be read while the panel is still up.
        device.WhenWaiting([&panel_pixel] { panel_pixel = GetScreenSurface().GetPixelColor(240, 210); });
        busy.Step(-1);
        EXPECT_EQ(panel_pixel, 0x0033FFu) << "no frames is reported on the device's error panel";
        EXPECT_TRUE(testsupport::GetShownBoxes().empty());
    }
    WriteFrames({4});
    // Drops what the first half left, so the frame just written can be loaded and the setting
    // alone keeps the pop-up still.
    FreeProgressImages();
    global_settings.WWUseAnimation.SetClamped(0, 0);
    ProgressPopup busy(TXT_PLEASE_WAIT, 0, PROGRESS_ANIMATED, nullptr);
    busy.Step(-1);
    for (int tick = 0; tick < 4; ++tick)
        device.Tick();
    EXPECT_EQ(busy.GetValue(), 0);
    EXPECT_NE(FramePixel(), GetPaletteColor(4));
}

}  // namespace
