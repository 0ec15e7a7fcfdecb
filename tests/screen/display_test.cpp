// The screen image, its lock and the drawing primitives.
#include <string>

#include "access/headptr.h"
#include "base/GlobalSettings.h"
#include "base/txt_ids.h"
#include "platform/gdi_dirty.h"
#include "platform/image.h"
#include "runtime/globals.h"
#include "runtime/io_screen.h"
#include "runtime/keyqueue.h"
#include "screen/keydraw.h"
#include "screen/menu.h"
#include "screen/msgbox.h"
#include "screen/scanframe.h"
#include "tests/support/screen_fixture.h"

namespace {

using DisplayTest = ScreenTest;

TEST_F(DisplayTest, FillsAreInclusiveAndClippedToTheScreen) {
    // Both corners belong to the area, so rows 0 to 139 are filled. The count below takes a width
    // and a height instead and looks one row further, which shows that row 140 was not touched.
    FillScreenRect(0, 0, 799, 139, 0xFFFFFF);
    EXPECT_EQ(Pixel(799, 139), 0xFFFFFFu);
    EXPECT_EQ(Pixel(0, 140), 0x000000u);
    EXPECT_EQ(CountPixels(0, 0, 800, 141, 0xFFFFFF), 800 * 140);
    // Off-screen parts are dropped, never written.
    FillScreenRect(-100, 590, 5000, 5000, 0x123456);
    EXPECT_EQ(Pixel(0, 599), 0x123456u);
    MoveScreenArea(700, 500, 200, 200, 150, 150);
    // The corner was white from the first fill. One inversion makes it black, so the part on the
    // screen is still handled when the rest is cut off.
    InvertScreenRect(-10, -10, 10, 10);
    EXPECT_EQ(Pixel(0, 0), 0x000000u);
}

TEST_F(DisplayTest, BufferSizeRoundsRowsToFourBytes) {
    // 53 rounds up to 56, giving 2471 bytes with the 7 extra; 148 is already a multiple of four
    // and stays.
    EXPECT_EQ(GetBitmapBufferSize(53, 44), 56 * 44 + 7);
    EXPECT_EQ(GetBitmapBufferSize(148, 124), 148 * 124 + 7);
}

TEST_F(DisplayTest, MovingAnOverlappingAreaKeepsItsPixels) {
    FillScreenRect(10, 10, 19, 19, 0x0000FF);
    // The source covers 10 to 19 and the target 14 to 23 in both directions. Copied in the wrong
    // order, the shared 6 by 6 pixels would be overwritten before they are read.
    MoveScreenArea(10, 10, 10, 10, 4, 4);
    EXPECT_EQ(CountPixels(14, 14, 10, 10, 0x0000FF), 100);
}

TEST_F(DisplayTest, VolumeBarShowsOneSegmentPerStep) {
    status.Volume.SetClamped(0);
    DrawVolumeBar();
    EXPECT_EQ(CountPixels(430, 101, 81, 6, KEY_AREA_GREY), 81 * 6);
    // Segments start every 4 pixels from x 431 and are 3 wide: the first covers 431 to 433, and
    // the twentieth starts at 431 + 4 * 19 = 507 and ends at 509.
    status.Volume.SetClamped(20);
    DrawVolumeBar();
    EXPECT_EQ(Pixel(431, 103), VOLUME_SEGMENT_COLOUR);
    EXPECT_EQ(Pixel(509, 103), VOLUME_SEGMENT_COLOUR);
    EXPECT_EQ(Pixel(510, 103), KEY_AREA_GREY);
    EXPECT_EQ(Pixel(434, 103), KEY_AREA_GREY);  // the gap between segments
    // The third segment covers 439 to 441; a fourth would start at 443, which has to stay grey.
    status.EarVolume.SetClamped(3);
    DrawEarVolumeBar();
    EXPECT_EQ(Pixel(441, 123), VOLUME_SEGMENT_COLOUR);
    EXPECT_EQ(Pixel(443, 123), KEY_AREA_GREY);
}

TEST_F(DisplayTest, LevelScaleWaitsForTheFirstWholeScreenTheStatusKeysAndAPausedHeadPointer) {
    device_screen_drawn = 0;
    DrawLevelScale();
    EXPECT_EQ(Pixel(431, 83), 0x000000u);
    device_screen_drawn = 1;
    static const StatusKeyEntry keys[] = {{STATUS_KEY_CODE, TXT_HIDE_ALL}};
    status_keys.SetKeys(keys, 1);
    // The strip is blacked out before each attempt, so a scale drawn by mistake shows up as a
    // coloured pixel.
    FillScreenRect(430, 81, 510, 86, 0x000000);
    DrawLevelScale();
    EXPECT_EQ(Pixel(431, 83), 0x000000u) << "status keys shown";
    status_keys.ClearKeys();
    hp_paused = 1;
    FillScreenRect(430, 81, 510, 86, 0x000000);
    DrawLevelScale();
    hp_paused = 0;
    EXPECT_EQ(Pixel(431, 83), 0x000000u) << "head pointer paused";
    // All three conditions are lifted now. With the same pitch of 4, the samples hit segments 0, 3
    // and 19, one for each colour.
    DrawLevelScale();
    EXPECT_EQ(Pixel(431, 83), LEVEL_RED);
    EXPECT_EQ(Pixel(431 + 4 * 3, 83), LEVEL_AMBER);
    EXPECT_EQ(Pixel(431 + 4 * 19, 83), LEVEL_GREEN);
}

TEST_F(DisplayTest, StatusPanelMarkFollowsDataLogging) {
    global_settings.DataLogging.SetClamped(1);
    DrawStatusPanelMark();
    // Two points of the mark are sampled, so a single lit pixel is not enough.
    EXPECT_EQ(Pixel(691, 122), LEVEL_GREEN);
    EXPECT_EQ(Pixel(697, 131), LEVEL_GREEN);
    global_settings.DataLogging.SetClamped(0);
    DrawStatusPanelMark();
    EXPECT_EQ(Pixel(691, 122), KEY_AREA_GREY);
}

TEST_F(DisplayTest, ClearingShowsTheActivityRowBandOnlyForItsLayouts) {
    status.SpCom.SetClamped(2);
    status.ActBgColor.SetClamped(0x00FFFF);
    status.Locations.SetClamped(1);
    ClearScreenAreas(1);
    // The band covers rows 139 to 236; the checks sit on its first and last row and on the row
    // just outside each.
    EXPECT_EQ(Pixel(400, 139), 0x00FFFFu);
    EXPECT_EQ(Pixel(400, 236), 0x00FFFFu);
    EXPECT_EQ(Pixel(400, 237), KEY_AREA_GREY);
    EXPECT_EQ(Pixel(400, 138), 0xFFFFFFu);
    status.Locations.SetClamped(2);
    ClearScreenAreas(0);
    EXPECT_EQ(Pixel(400, 139), KEY_AREA_GREY);
}

TEST_F(DisplayTest, ReleaseWithoutPressChangesNothing) {
    ClearScreenAreas(1);
    const plat::CSurface before = CopyScreen();
    // With no press there is no saved picture to put back, so the release must not draw anything.
    key_image_pressed = 0;
    ReleaseKeyImage();
    EXPECT_TRUE(SameScreen(before));
}

TEST_F(DisplayTest, PressedKeyMovesTheFaceAndReleaseRestoresTheScreen) {
    status.SpCom.SetClamped(1);
    ClearScreenAreas(1);
    FillScreenRect(5, 146, 84, 227, 0x0000FF);  // the face of location 0 in layout 1
    const plat::CSurface before = CopyScreen();
    // PressKeyImage takes no arguments and finds its key through these globals, so they must be
    // set before the press.
    pressed_key_x = 5, pressed_key_y = 146, pressed_key_type = 1, pressed_key_location = 0;
    PressKeyImage();
    EXPECT_EQ(Pixel(5, 146), KEY_AREA_GREY);  // uncovered edge
    EXPECT_EQ(Pixel(9, 150), 0x0000FFu);
    // The face covered 5 to 84 across and 146 to 227 down, so 4 further its last pixel is at 88,
    // 231.
    EXPECT_EQ(Pixel(88, 231), 0x0000FFu);  // moved 4 right and down
    ReleaseKeyImage();
    // The whole screen is compared, so both the moved face and the strips it uncovered must be
    // restored.
    EXPECT_TRUE(SameScreen(before));
    EXPECT_EQ(key_image_pressed, 0);
}

// Over a message box or the progress pop-up the pressed key's uncovered edge is the pop-up's yellow.
TEST_F(DisplayTest, APressedKeyOverAPopUpHasAYellowEdge) {
    ClearScreenAreas(1);
    pressed_key_x = 5, pressed_key_y = 146, pressed_key_type = 1, pressed_key_location = 0;
    // Set only around the press, which picks the edge colour; it is global and would otherwise
    // stay on for later drawing.
    popup_shown = 1;
    PressKeyImage();
    popup_shown = 0;
    EXPECT_EQ(Pixel(5, 146), MESSAGE_BOX_YELLOW);
    EXPECT_EQ(Pixel(5, 200), MESSAGE_BOX_YELLOW);
    ReleaseKeyImage();
}

// The scan frame stays where the scanner puts it: the press takes none of it along and the strips it
// uncovered come back without it.
TEST_F(DisplayTest, TheScanFrameIsKeptOutOfThePressedKey) {
    status.SpCom.SetClamped(1);
    ClearScreenAreas(1);
    // Copied before the frame is placed, so any piece of the frame that the press saved and the
    // release put back would show as a difference.
    const plat::CSurface before = CopyScreen();
    pressed_key_x = 5, pressed_key_y = 146, pressed_key_type = 1, pressed_key_location = 0;
    PlaceScanFrame(3, 144, 84, 86);
    PressKeyImage();
    PlaceScanFrame(300, 300, 84, 86);  // the scanner moves on
    ReleaseKeyImage();
    // An empty rectangle takes the frame off the screen, which has to happen before the
    // comparison.
    PlaceScanFrame(0, 0, 0, 0);
    EXPECT_TRUE(SameScreen(before));
}

TEST_F(DisplayTest, ClearingTheKeyAreaStopsTheKeyAnimation) {
    KeyHit hit{5, 146, 1, 0, 0};
    DrawKey3D(0, &hit);
    ClearScreenAreas(0);
    // The call returns 0 when no animation is running, so the clearing must already have ended the
    // one started by DrawKey3D.
    EXPECT_EQ(StopKeyAnimation(), 0) << "already stopped";
}

// A key drawn again while it looks pressed (a finished sequence redraws the keys) keeps its new face when
// the touch ends; a neighbour drawn again does not take the pressed look away from the key.
TEST_F(DisplayTest, AKeyDrawnAgainWhilePressedKeepsItsNewFaceOnRelease) {
    status.SpCom.SetClamped(1);
    ClearScreenAreas(1);
    pressed_key_x = 5, pressed_key_y = 146, pressed_key_type = 1, pressed_key_location = 0;
    PressKeyImage();
    // It starts at x 93, beyond the pressed face's right edge at 88, so the two do not overlap.
    DrawKeyFace(93, 146, 1, 0xFFFFFF, 0, nullptr, 0);  // the neighbour
    EXPECT_EQ(key_image_pressed, 1);
    DrawKeyFace(5, 146, 1, 0xFFFFFF, 0, nullptr, 0);
    // Taken after the redraw: a release that put back the pixels saved at the press would bring
    // the old face back and fail.
    const plat::CSurface redrawn = CopyScreen();
    ReleaseKeyImage();
    EXPECT_TRUE(SameScreen(redrawn));
}

TEST_F(DisplayTest, SavedAreaComesBack) {
    FillScreenRect(100, 100, 109, 109, 0x00FF00);
    CSavedBitmap saved;
    // With nothing captured, Restore reports 0.
    EXPECT_EQ(saved.Restore(0, 0), 0);
    saved.Capture(100, 100, 10, 10);
    // The original is blacked out and the restore goes to another place, so the green can come
    // only from the saved copy.
    FillScreenRect(100, 100, 109, 109, 0x000000);
    EXPECT_EQ(saved.Restore(200, 200), 1);
    EXPECT_EQ(CountPixels(200, 200, 10, 10, 0x00FF00), 100);
}

TEST_F(DisplayTest, ASecondLockOnTheSameThreadIsReported) {
    testsupport::ScriptAnswers({plat::IDYES});
    {
        CScreenLock outer;
        CScreenLock inner;
    }
    const auto boxes = testsupport::GetShownBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The text is the lock's own checked expression, so renaming those variables means changing
    // this line too.
    EXPECT_NE(boxes[0].text.find("idThread != s_idThread"), std::string::npos);
}

// The window learns of a lock's changes when the lock is released, all of them at once, so that its repaint
// never waits for the drawing thread.
TEST_F(DisplayTest, ALocksChangesReachTheWindowWhenItIsReleased) {
    // Take also empties the region; this call throws away what earlier drawing left there.
    plat::GetScreenDirtyRegion().Take(nullptr);
    {
        CScreenLock lock;
        lock.Invalidate(10, 20, 5, 5);
        lock.Invalidate(30, 40, 10, 10);
        EXPECT_FALSE(plat::GetScreenDirtyRegion().Take(nullptr));
    }
    plat::RECT dirty;
    // The region is the rectangle around both changes: 30 + 10 = 40 and 40 + 10 = 50 give its
    // right and bottom, which lie just outside.
    ASSERT_TRUE(plat::GetScreenDirtyRegion().Take(&dirty));
    EXPECT_EQ(dirty.left, 10);
    EXPECT_EQ(dirty.top, 20);
    EXPECT_EQ(dirty.right, 40);
    EXPECT_EQ(dirty.bottom, 50);
}

TEST_F(DisplayTest, PaintingWaitsForTheDisplay) {
    DeleteDisplayObjects();
    EXPECT_EQ(PaintScreen(), 0);
    // The display objects are created again, so painting works once more.
    InitDisplay();
    EXPECT_EQ(PaintScreen(), 1);
}

TEST_F(DisplayTest, BitmapSlotsAreLaidOnTheActivityColour) {
    // Set before loading, because the colour is worked into the slots as they are loaded.
    status.ActBgColor.SetClamped(0x00FF00);
    LoadVMBitmaps();
    for (const plat::CSurface& slot : vm_bitmaps)
        EXPECT_FALSE(slot.IsEmpty());
    // The key face's grey surround takes the activity colour; its white inside stays.
    EXPECT_EQ(vm_bitmaps[0].GetPixelColor(85, 0), KEY_AREA_GREY);
    EXPECT_EQ(vm_bitmaps[1].GetPixelColor(85, 0), 0x00FF00u);
    EXPECT_EQ(vm_bitmaps[1].GetPixelColor(40, 40), 0xFFFFFFu);
}

TEST_F(DisplayTest, TransparentCopyKeepsTheBackgroundUnderTheTransparentColour) {
    plat::CSurface picture(2, 1, plat::EPixelFormat::RGB_32);
    picture.SetPixel(0, 0, 0xFFFFFF);
    picture.SetPixel(1, 0, 0x0000FF);
    FillScreenRect(0, 0, 9, 9, 0x00FF00);
    // The 2 by 1 picture is stretched to 4 by 2, so each of its pixels covers 2 by 2 on the
    // screen. The white one is the transparent colour and leaves the green; the other one is
    // drawn.
    DrawTransparentBitmap(nullptr, 0, 0, 4, 2, picture, 0, 0, 2, 1, 0xFFFFFF);
    EXPECT_EQ(Pixel(0, 0), 0x00FF00u);
    EXPECT_EQ(Pixel(1, 1), 0x00FF00u);
    EXPECT_EQ(Pixel(2, 0), 0x0000FFu);
    EXPECT_EQ(Pixel(3, 1), 0x0000FFu);
}

TEST_F(DisplayTest, ScreenDumpSavesTheScreenImage) {
    FillScreenRect(0, 0, 799, 599, 0x336699);
    const std::string path = testsupport::GetDataFolder() + "/dump.png";
    std::string error;
    ASSERT_TRUE(SaveScreenDump(path, &error)) << error;
    plat::CSurface loaded;
    ASSERT_TRUE(plat::LoadPicture(path, loaded, &error)) << error;
    EXPECT_EQ(loaded.GetWidth(), 800);
    // The last pixel is checked, so a picture cut short or saved with another colour order fails.
    EXPECT_EQ(loaded.GetPixelColor(799, 599), 0x336699u);
}

}  // namespace
