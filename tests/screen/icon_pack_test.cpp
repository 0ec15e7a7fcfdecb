// Icon libraries made by the packer from PNG pictures, and the built-in libraries rendered at build time.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/image.h"
#include "screen/icon.h"
#include "screen/icon_pack.h"
#include "tests/support/testsupport.h"

namespace {

// Packs pictures into an icon library, an index file plus a data file, and reads the icons back
// through icon_store as a program would. The same path then checks the built-in libraries, whose
// index files are also walked record by record. The store is shared by all tests in the process,
// so it is reset around each one.
class IconPackTest : public ::testing::Test {
protected:
    void SetUp() override { icon_store.Reset(); }
    void TearDown() override { icon_store.Reset(); }

    // A folder of pictures below the test's data folder.
    std::string MakePictureFolder() {
        // This is a real path for std::filesystem, unlike the backslash names of the library
        // files, which are relative to the data folder. Creating a folder that exists is no error.
        const std::string folder = testsupport::GetDataFolder() + "/pictures";
        std::filesystem::create_directories(folder);
        return folder;
    }

    // The ASSERT ends this helper alone, not the test that called it. Colours are COLORREF values
    // with red in the low byte, so 0x0000FF is red.
    static void SavePng(const std::string& path, int width, int height, plat::COLORREF colour) {
        plat::CSurface picture(width, height, plat::EPixelFormat::RGB_32);
        plat::CDeviceContext dc(&picture);
        dc.FillSolidRect({0, 0, width, height}, colour);
        std::string error;
        ASSERT_TRUE(plat::SavePicture(picture, path, &error)) << error;
    }

    static bool Load(const char* name, int size, SIconImage& image) {
        // `found` goes in as the wanted size, and the final 1 refuses a fallback to another size.
        // The record therefore belongs to `size`, and the image can be read with it.
        IconIndexRecord record{};
        int found = size;
        return icon_store.LoadIconRecord(name, &found, &record, 1) &&
               icon_store.LoadIconImage(record, size, image);
    }
};

TEST_F(IconPackTest, FolderOfPngsBecomesALibraryInTheDevicePalette) {
    const std::string folder = MakePictureFolder();
    SavePng(folder + "/red.png", 74, 62, 0x0000FF);
    SavePng(folder + "/Wide.PNG", 148, 31, 0x00FF00);  // fitted: 74 x 16 of green, centred on white
    std::string error;
    ASSERT_TRUE(PackIconFolder(folder, ICON_SIZE_M, "ICONS\\ICONSM.tbl", "ICONS\\ICONSM.hoc", &error))
        << error;

    SIconImage image;
    // File "red.png" is found as "RED", since lookups ignore case. Pixels are palette indices and
    // must go through GetDevicePaletteColor before a colour can be compared.
    ASSERT_TRUE(Load("RED", ICON_SIZE_M, image));
    EXPECT_EQ(image.width_px, 74);
    EXPECT_EQ(image.height_px, 62);
    EXPECT_EQ(plat::GetDevicePaletteColor(image.pixels[0]), 0x0000FFu);

    ASSERT_TRUE(Load("wide", ICON_SIZE_M, image));
    // 62 - 16 = 46 spare rows leave 23 white ones above the green, which fills rows 23 to 38. Row
    // 31, column 37 is near the middle and so green.
    EXPECT_EQ(plat::GetDevicePaletteColor(image.pixels[0]), 0xFFFFFFu);
    EXPECT_EQ(plat::GetDevicePaletteColor(image.pixels[31 * image.stride_bytes + 37]), 0x00FF00u);
}

TEST_F(IconPackTest, BadNamesAndEmptyFoldersAreRefused) {
    const std::string folder = MakePictureFolder();
    std::string error;
    EXPECT_FALSE(PackIconFolder(folder, ICON_SIZE_S, "ICONS\\ICONSS.tbl", "ICONS\\ICONSS.hoc", &error));
    EXPECT_NE(error.find("No PNG"), std::string::npos);

    // Nine characters do not fit: the index has nine bytes for a name, the last needed for the
    // terminator. A refused folder must leave no index file behind.
    SavePng(folder + "/ninechars.png", 53, 44, 0);
    EXPECT_FALSE(PackIconFolder(folder, ICON_SIZE_S, "ICONS\\ICONSS.tbl", "ICONS\\ICONSS.hoc", &error));
    EXPECT_NE(error.find("ninechars"), std::string::npos);
    EXPECT_FALSE(testsupport::DataFileExists("ICONS\\ICONSS.tbl"));

    // The names differ in case alone, and lookups ignore case, so they count as the same icon.
    std::vector<SIconLibraryEntry> twice = {{"Cat", "x"}, {"cat", "y"}};
    EXPECT_FALSE(WriteIconLibrary("ICONS\\ICONSS.tbl", "ICONS\\ICONSS.hoc", twice, &error));
    EXPECT_NE(error.find("twice"), std::string::npos);
}

// The libraries installed with the program: every icon in all three sizes, the names vocabularies use, and
// each icon filed in the Alphabet tree with its word.
TEST_F(IconPackTest, BuiltInLibrariesHoldEveryIconInEverySize) {
    testsupport::CopyBuiltInContent();
    size_t counts[NUM_ICON_SIZES] = {};
    for (int size = 0; size < NUM_ICON_SIZES; ++size) {
        const std::string index =
            testsupport::ReadDataFile(CIconStore::GetLibraryFileName(ICON_SET_MAIN, size, false));
        counts[size] = index.size() / ICON_INDEX_RECORD_BYTES;
        EXPECT_EQ(index.size() % ICON_INDEX_RECORD_BYTES, 0u);
        for (size_t i = 0; i < counts[size]; ++i) {
            // Record i starts at byte i * ICON_INDEX_RECORD_BYTES. Its name is then looked up
            // through the store, so a record that the store's search cannot reach fails here too.
            const IconIndexRecord record = ParseIconIndexRecord(
                reinterpret_cast<const uint8_t*>(index.data()) + i * ICON_INDEX_RECORD_BYTES);
            SIconImage image;
            ASSERT_TRUE(Load(record.name, size, image)) << record.name << " size " << size;
            // Decoding accepts pictures narrower than the size class; built-in icons must have its
            // exact width.
            EXPECT_EQ(image.width_px, GetIconClassSize(size).width_px);
        }
    }
    EXPECT_GE(counts[ICON_SIZE_S], 300u);
    EXPECT_EQ(counts[ICON_SIZE_M], counts[ICON_SIZE_S]);
    EXPECT_EQ(counts[ICON_SIZE_ML], counts[ICON_SIZE_S]);

    // Names have at most 8 characters, hence "fastfwrd"; the category file supplies the readable
    // word.
    for (const char* name : {"apple", "house", "eat", "drink", "i", "you", "go", "stop", "more", "fastfwrd",
                             "lettera", "letterz", "0", "10", "happy", "mom", "school", "rain", "red"}) {
        EXPECT_EQ(icon_store.bIconExists(name), 1) << name;
    }
    std::string word;
    EXPECT_EQ(FindIconCategory("fastfwrd", &word), 1);
    EXPECT_EQ(word, "fast forward");
    const std::vector<SIconCategory> list = ListIconCategories("ICONS\\CATS", 0);
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list[0].name, "Alphabet");
    EXPECT_TRUE(list[0].bFolder);
}

}  // namespace
