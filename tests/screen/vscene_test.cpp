// Visual scenes: the definition record, transparency, turning, fitting, names, the SCENES\ files, drawing
// over the keys and the fuzzed picture and page-record paths.
#include "screen/vscene.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "base/Settings.h"
#include "base/buffer.h"
#include "platform/files.h"
#include "platform/image.h"
#include "platform/paths.h"
#include "screen/page.h"
#include "tests/support/fuzz_campaign.h"
#include "tests/support/screen_fixture.h"
#include "vocab/dbase.h"

// Checks visual scenes from the stored record up to the drawn pixels. The early tests work on a
// scene object alone, for its record, turning and fitting; the later ones write small two-coloured
// pictures into the data folder, load them, save them under SCENES and read back files or screen
// pixels. Loading applies the turn and the fit, so both must be set beforehand. The last test
// calls the fuzz entry point declared here directly, with generated input, and then checks the
// database.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

class SceneTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        InitBufferPools();
        InitDbImages(1);
    }
    void TearDown() override {
        // The scene and the page layout are globals that outlive a test, so both are put back here
        // for the next one.
        visual_scene.Reset();
        page_locations = 0;
        FreeDbImages();
        ScreenTest::TearDown();
    }

    // A picture file of width x height, left half red and right half blue, saved as a PNG.
    static std::string MakePicture(const std::string& name, int width, int height) {
        plat::CSurface picture(width, height, plat::EPixelFormat::RGB_32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                picture.SetPixel(x, y, x < width / 2 ? 0x0000FF : 0xFF0000);
        std::string bytes;
        // EXPECT and not ASSERT, because a failing ASSERT returns without a value and this
        // function returns a string.
        EXPECT_TRUE(plat::EncodePicture(picture, "png", bytes, nullptr));
        EXPECT_TRUE(plat::SaveFileAtomically(name, bytes));
        return name;
    }
};

TEST_F(SceneTest, DefinitionsRoundTripAndAnyOtherVersionGivesTheDefaults) {
    CVisualScene scene;
    scene.SetName("PARK");
    scene.SetBlock(1, 2, 3, 4);
    scene.SetTransparency(25);
    uint8_t bytes[SCENE_DEF_BYTES];
    scene.WriteDef(bytes);
    // The version is byte 0, the name starts at byte 2, and the block's first row is at byte 12,
    // low byte first. Four block values of four bytes each end at byte 28, where the transparency
    // is found.
    const uint8_t expected_head[] = {1, 0, 'P', 'A', 'R', 'K', 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(std::memcmp(bytes, expected_head, sizeof expected_head), 0);
    EXPECT_EQ(bytes[28], 25);
    CVisualScene read;
    read.ReadDef(bytes);
    EXPECT_STREQ(read.GetName(), "PARK");
    EXPECT_EQ(read.GetLastColumn(), 4);
    EXPECT_EQ(read.GetTransparency(), 25);
    EXPECT_TRUE(read.bIsActive());

    for (int layout : {1, 3}) {
        status.Locations.SetClamped(layout);
        bytes[0] = 2;  // version 2
        read.ReadDef(bytes);
        // The record still holds 25 at byte 28, so getting the default shows that nothing is taken
        // from a record of another version.
        EXPECT_EQ(read.GetTransparency(), SCENE_DEFAULT_TRANSPARENCY);
        EXPECT_EQ(read.GetFirstRow(), layout == 1 ? 1 : 0);
        EXPECT_EQ(read.GetLastColumn(), 0);
    }
    // A name that could never be a scene's names no file.
    bytes[0] = 1;
    // Seven bytes, with the closing null, overwrite PARK from byte 2. The version is 1 again, so
    // it is the name itself that is refused.
    std::memcpy(bytes + 2, "..\\VOC\0", 7);
    read.ReadDef(bytes);
    EXPECT_STREQ(read.GetName(), "");
}

TEST_F(SceneTest, TransparencyIsClampedAndTurningFourTimesComesBack) {
    CVisualScene scene;
    testsupport::ScriptAnswers({plat::IDYES});
    scene.SetTransparency(150);
    EXPECT_EQ(scene.GetTransparency(), 100);
    // Rotate(angle) from the unturned state: the state afterwards.
    const int cases[][2] = {{IMG_ROTATE_90, 0}, {IMG_ROTATE_180, 1}, {IMG_ROTATE_270, 2}, {IMG_ROTATE_0, 3}};
    // The state counts from 0 for a quarter turn to 3 for unturned, so an angle of 0 gives 3.
    for (const auto& c : cases) {
        // Turns add up, so without this the 180 case would start from the 90 before it and end in
        // state 2, not 1.
        scene.ReleaseImage();
        scene.Rotate(c[0]);
        EXPECT_EQ(scene.GetRotation(), c[1]) << c[0];
    }
    scene.ReleaseImage();
    for (int turn = 0; turn < 4; ++turn)
        scene.Rotate(IMG_ROTATE_90);
    EXPECT_FALSE(scene.bRotated());
}

TEST_F(SceneTest, PicturesAreFittedIntoTheKeyArea) {
    struct SCase {
        int width, height, bFit, fitted_width, fitted_height;
    };
    // The smaller of the two ratios to the 800 x 454 box decides: 1600 x 400 gives 0.5 and 1.135,
    // so 0.5 is used and the result is 800 x 200.
    const SCase cases[] = {
        {1600, 400, 1, 800, 200},  // too wide: scaled down
        {400, 227, 1, 800, 454},   // smaller in both: scaled up
        {800, 300, 1, 800, 300},   // touches the box in one dimension: kept
        {100, 50, 0, 800, 454},    // not fitted: stretched to the box
    };
    CVisualScene scene;
    for (const SCase& c : cases) {
        scene.FitToBox(c.width, c.height, c.bFit, SCENE_BOX_WIDTH_PX, SCENE_BOX_HEIGHT_PX);
        EXPECT_EQ(scene.GetFittedWidth(), c.fitted_width) << c.width << " x " << c.height;
        EXPECT_EQ(scene.GetFittedHeight(), c.fitted_height) << c.width << " x " << c.height;
    }
    MakePicture("photo.png", 40, 20);
    scene.Rotate(IMG_ROTATE_90);
    // The turn makes 40 x 20 into 20 x 40. The height then limits the scale to 454 / 40 = 11.35,
    // and 20 x 11.35 is 227.
    ASSERT_TRUE(scene.LoadFromFile("photo.png", 1));
    EXPECT_EQ(scene.GetImage().GetWidth(), 227) << "turned upright, then fitted to the box height";
    EXPECT_EQ(scene.GetImage().GetHeight(), 454);
}

TEST_F(SceneTest, NamesComeFromTheFileNameAndAreNeverTaken) {
    char name[SCENE_NAME_LEN + 1];
    // Folder and extension are dropped and letters become capitals; a name starting with a digit
    // gets an S in front.
    MakeSceneName("C:\\photos\\1photo.jpg", name);
    EXPECT_STREQ(name, "S1PHOTO");
    CVisualScene scene;
    ASSERT_TRUE(scene.LoadFromFile(MakePicture("p.png", 20, 10).c_str(), 1));
    ASSERT_TRUE(scene.Save(name, 0));
    // The same path now meets the scene saved above, so a 2 is appended.
    MakeSceneName("C:\\photos\\1photo.jpg", name);
    EXPECT_STREQ(name, "S1PHOTO2");
    // Blanks and the comma are left out, giving MYBEACHDAY1, which is cut to eight characters.
    MakeSceneName("/home/me/my beach, day 1.jpeg", name);
    EXPECT_STREQ(name, "MYBEACHD");
    EXPECT_TRUE(bSceneExists("S1PHOTO"));
    std::string list[4];
    ASSERT_EQ(ListScenePictures(list, 4), 2);
    EXPECT_EQ(list[0], "PARK") << "the built-in scene, sorted first";
    EXPECT_EQ(list[1], "S1PHOTO");
}

TEST_F(SceneTest, SavedScenesGetAThumbnailOnFirstUseAndAreDeletedWithIt) {
    CVisualScene scene;
    ASSERT_TRUE(scene.LoadFromFile(MakePicture("wide.png", 160, 40).c_str(), 1));
    ASSERT_TRUE(scene.Save("BEACH", 0));
    plat::CSurface stored;
    ASSERT_TRUE(plat::LoadPicture(plat::ResolvePathOrEmpty("SCENES\\BEACH.HOC"), stored, nullptr));
    // Save stores the fitted picture, not the source: 160 x 40 grows by 5 to the box width.
    EXPECT_EQ(stored.GetWidth(), 800);
    EXPECT_EQ(stored.GetHeight(), 200);
    EXPECT_FALSE(plat::FileExists("SCENES\\BEACH.THB"));
    ASSERT_TRUE(scene.DrawThumbnail(10, 10, "BEACH", nullptr));
    plat::CSurface thumb;
    ASSERT_TRUE(plat::LoadPicture(plat::ResolvePathOrEmpty("SCENES\\BEACH.THB"), thumb, nullptr));
    EXPECT_EQ(thumb.GetWidth(), SCENE_THUMB_WIDTH_PX);
    EXPECT_EQ(thumb.GetHeight(), SCENE_THUMB_HEIGHT_PX);
    const plat::COLORREF drawn = Pixel(20, 40);  // JPEG colours are close, not exact
    EXPECT_GT(plat::GetRed(drawn), 200) << "the red half, drawn at once";
    EXPECT_LT(plat::GetBlue(drawn), 60);
    EXPECT_TRUE(DeleteScene("BEACH"));
    EXPECT_FALSE(plat::FileExists("SCENES\\BEACH.THB"));
    EXPECT_FALSE(bSceneExists("BEACH"));
}

TEST_F(SceneTest, ADamagedPictureIsRefusedWithAReason) {
    // The first bytes are those of a JPEG, so the file looks like a picture until it is decoded.
    ASSERT_TRUE(plat::SaveFileAtomically("SCENES\\BAD.HOC", std::string("\xFF\xD8\xFF\xE0 not a picture")));
    CVisualScene scene;
    std::string error;
    EXPECT_FALSE(scene.LoadFromFile("SCENES\\BAD.HOC", 1, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(scene.bHasImage());
    EXPECT_FALSE(scene.DrawThumbnail(0, 0, "BAD", nullptr));
    EXPECT_FALSE(scene.LoadFromFile("..\\..\\outside.png", 1, &error)) << "no name leaves the data folder";
}

// The scene is drawn over its block only, and only a held picture covers keys (the hot spots).
TEST_F(SceneTest, TheSceneCoversItsBlockOfKeys) {
    page_locations = 3;  // 3 x 5, cells of 159 x 149
    CVisualScene scene;
    scene.SetActive(1);
    // First row, first column, last row, last column, both ends included: two rows of three keys.
    scene.SetBlock(1, 1, 2, 3);
    EXPECT_FALSE(scene.bCoversKey(0x11)) << "no picture yet";
    ASSERT_TRUE(scene.LoadFromFile(MakePicture("s.png", 80, 40).c_str(), 1));
    // A key location has its row in the high four bits and its column in the low four: 0x23 is the
    // block's last corner, 0x24 one column too far.
    const int cases[][2] = {{0x11, 1}, {0x23, 1}, {0x10, 0}, {0x01, 0}, {0x24, 0}, {0x22, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(scene.bCoversKey(c[0]), c[1]) << std::hex << c[0];
    ASSERT_TRUE(scene.DrawOverKeys(nullptr));
    const int left = 159 + KEY_AREA_LEFT_PX;
    const int top = 149 + KEY_AREA_TOP_PX;
    EXPECT_EQ(Pixel(left + 5, top + 5), 0x0000FFu);
    // Blue this close to the far corner shows that the picture is stretched over the whole 477 x
    // 298 block.
    EXPECT_EQ(Pixel(left + 3 * 159 - 5, top + 2 * 149 - 5), 0xFF0000u);
    EXPECT_EQ(Pixel(left - 5, top + 5), 0x000000u) << "outside the block nothing is drawn";
    EXPECT_EQ(Pixel(left + 5, top - 5), 0x000000u);
}

// The fuzz entry point replayed: random and mutated pictures and page records are refused or used, never
// read past their end.
TEST_F(SceneTest, MutatedPicturesAndPageRecordsNeverCrash) {
    std::mt19937 random(fuzz::Seed(18));
    std::string png;
    {
        plat::CSurface picture(30, 20, plat::EPixelFormat::RGB_32);
        ASSERT_TRUE(plat::EncodePicture(picture, "png", png, nullptr));
    }
    const int rounds = fuzz::Rounds(300);
    for (int round = 0; round < rounds; ++round) {
        std::string input(1, char(round & 1));
        if (round & 1) {
            input += png;
            // The index runs from 1 to the PNG's size, so the leading byte, which carries the
            // round's parity, is never changed.
            for (int flips = 1 + int(random() % 8); flips > 0; --flips)
                input[1 + random() % png.size()] = char(random());
            // Cuts off at least the last byte, and may leave the leading byte alone.
            if (round % 7 == 1) input.resize(1 + random() % png.size());
        } else {
            for (int length = int(random() % 90); length > 0; --length)
                input.push_back(char(random()));
        }
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    }
    EXPECT_EQ(CheckDbConsistency(), 1);
}

}  // namespace
