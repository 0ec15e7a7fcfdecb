// Icon import: names made from file names, the fit into the large icon size, the colour levels, the list of
// imported icons, the pictures refused and the raw device icons of older memory images.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "pctools/imprtico.h"
#include "platform/files.h"
#include "platform/image.h"
#include "platform/paths.h"
#include "platform/picture.h"
#include "screen/icon.h"
#include "tests/support/pictures.h"
#include "tests/support/testsupport.h"

namespace {

using testsupport::DataFileExists;
using testsupport::ReadDataFile;
using testsupport::WriteDataFile;

// Paths come in as UTF-8, but the made name holds one byte per letter, so É is C3 89 in the path
// and C9 in the name. The folder goes first, whether cut at "/" or "\". An "I" put before a digit
// counts towards the 8 characters: "2010 trip" becomes I2010TRI and loses its "p".
TEST(IconNames, AreMadeFromTheFileName) {
    struct SCase {
        const char* path;
        const char* name;
    };
    const SCase cases[] = {
        {"/home/me/2010 trip.JPG", "I2010TRI"},  // "I" before a first digit, the blank skipped
        {"C:\\pics\\_x-ray.bmp", "X-RAY"},       // leading marks skipped, "-" kept
        {"dog.png", "DOG"},
        {"Grandma Rose.jpeg", "GRANDMAR"},         // 8 characters
        {"\xC3\x89milie.png", "EMILIE"},           // an accented first vowel made plain (UTF-8 É)
        {"Jos\xC3\xA9.png", "JOS\xC9"},            // later accented letters kept, upper case
        {"\xC3\x91o\xC3\xB1o.png", "\xD1O\xD1O"},  // Ñ is a letter, not a vowel
        {"(mum)!.gif", "MUM)!"},                   // the specials after the first character
        {"a b.c.d", "AB"},                         // up to the first point
        {"___.png", ""},                           // no letter or digit
        {"%%%", ""},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(MakeBaseIconName(c.path), c.name) << c.path;
}

// Numbering starts at 2 and steps past names whose library file exists. DOG1 is taken, so its
// digit is dropped and DOG2 is tried; plain DOG is not offered although no such file was written
// here. ABCDEFGH already has 8 characters, so it is cut to ABCDEFG before the number, and with
// ABCDEFG2 taken it ends as ABCDEFG3.
TEST(IconNames, ClashesAreNumbered) {
    // A name counts as taken because its file is there; the content "png" is no real picture and
    // does not matter.
    for (const char* name : {"DOG1", "CAT", "CAT2", "ABCDEFGH", "ABCDEFG2"})
        ASSERT_TRUE(WriteDataFile(IconLibraryPath(name), "png"));
    struct SCase {
        const char* base;
        const char* free;
    };
    const SCase cases[] = {
        {"DOG1", "DOG2"},          // the last digit after a letter goes first
        {"CAT", "CAT3"},           // CAT2 is taken too
        {"BIRD", "BIRD"},          // free
        {"ABCDEFGH", "ABCDEFG3"},  // the base cut so that the number fits
        {"", ""},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(MakeFreeIconName(c.base), c.free) << c.base;
}

TEST(IconNames, LibraryPathsFollowTheSecondCharacter) {
    struct SCase {
        const char* name;
        const char* path;
    };
    const SCase cases[] = {
        {"ADAM", "ICONS\\A\\AD\\ADAM.HOC"},
        {"BE", "ICONS\\B\\EH\\BE.HOC"},
        {"MH", "ICONS\\M\\EH\\MH.HOC"},
        {"PI", "ICONS\\P\\IN\\PI.HOC"},
        {"ON", "ICONS\\O\\IN\\ON.HOC"},
        {"TO", "ICONS\\T\\OS\\TO.HOC"},
        {"US", "ICONS\\U\\OS\\US.HOC"},
        {"AT", "ICONS\\A\\TZ\\AT.HOC"},
        {"I2010TRI", "ICONS\\I\\AD\\I2010TRI.HOC"},
        {"X", "ICONS\\X\\AD\\X.HOC"},
        {"\xF1O", "ICONS\\~\\OS\\\xF1O.HOC"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(IconLibraryPath(c.name), c.path) << c.name;
}

// Codes are Latin-1 bytes. The case of the vowel is kept, so C8 gives "E" and EB gives "e".
TEST(IconNames, UnaccentVowelKnowsTheAccentedVowelsOnly) {
    const std::pair<uint8_t, char> vowels[] = {
        {0xC0, 'A'}, {0xC5, 'A'}, {0xC8, 'E'}, {0xCF, 'I'}, {0xD2, 'O'}, {0xD6, 'O'}, {0xDC, 'U'},
        {0xE0, 'a'}, {0xEB, 'e'}, {0xEC, 'i'}, {0xF6, 'o'}, {0xF9, 'u'}, {0xFC, 'u'}};
    for (const auto& [accented, plain] : vowels) {
        char out = 0;
        EXPECT_EQ(UnaccentVowel(accented, &out), 1) << int(accented);
        EXPECT_EQ(out, plain) << int(accented);
    }
    // Neighbours of the vowels in the code table that must be refused: consonants such as C7 and
    // D1, the ligature C6, the multiplication sign D7 and the accented Y in both cases.
    for (uint8_t other : {uint8_t('a'), uint8_t(0xC6), uint8_t(0xC7), uint8_t(0xD1), uint8_t(0xD7),
                          uint8_t(0xDD), uint8_t(0xF1), uint8_t(0xFD)}) {
        // The "x" set beforehand shows that a refusal leaves the caller's character untouched.
        char out = 'x';
        EXPECT_EQ(UnaccentVowel(other, &out), 0) << int(other);
        EXPECT_EQ(out, 'x');
    }
}

// With bKeep the smaller of the two scales wins and the rest becomes a margin split in half, both
// truncated. 100 x 50 could grow by 1.48 or 2.48; 1.48 gives 148 x 74, and (124 - 74) / 2 = 25 is
// its top. 144 x 200 shrinks by 0.62 to 89 x 124, with 59 / 2 = 29 on the left. A picture without
// width gives an all-zero fit instead of a division by zero.
TEST(IconFit, KeepsTheAspectOrStretches) {
    struct SCase {
        int width, height, bKeep;
        SIconFit fit;
    };
    const SCase cases[] = {
        {100, 50, 1, {0, 25, 148, 74}},   // smaller by more than 4 in both: scaled up
        {146, 121, 1, {1, 1, 146, 121}},  // at most 4 smaller: left alone, centred
        {148, 124, 1, {0, 0, 148, 124}},
        {144, 200, 1, {29, 0, 89, 124}},    // taller: scaled down by the height
        {4000, 3000, 1, {0, 6, 148, 111}},  // a camera photo (111 truncated from 111.0)
        {3000, 4000, 1, {27, 0, 93, 124}},  // the same photo turned
        {150, 100, 1, {0, 13, 148, 98}},    // only wider: scaled, 98.66 truncated
        {10, 200, 0, {0, 0, 148, 124}},     // stretched
        {0, 10, 1, {0, 0, 0, 0}},
    };
    for (const SCase& c : cases) {
        const SIconFit fit = FitIconPicture(c.width, c.height, 148, 124, c.bKeep);
        EXPECT_EQ(fit.x_px, c.fit.x_px) << c.width << "x" << c.height;
        EXPECT_EQ(fit.y_px, c.fit.y_px) << c.width << "x" << c.height;
        EXPECT_EQ(fit.width_px, c.fit.width_px) << c.width << "x" << c.height;
        EXPECT_EQ(fit.height_px, c.fit.height_px) << c.width << "x" << c.height;
    }
}

// Each function has its own table of levels, so one value can land differently: 12 stays 12 with 6
// or 16 levels but becomes 17 with 11. Values outside 0 to 63 end at the nearest end, as -5 and 70
// show.
TEST(IconColours, SnapToTheNearestLevel) {
    struct SCase {
        int value, level6, level16, level11;
    };
    // Worked for the 6 levels, between 12 and 25: half the gap is 6, so 18 - 6 = 12 is not below
    // 12 and gives 25, while 13 - 6 = 7 is below and gives 12.
    const SCase cases[] = {
        // Between two levels the rule leans up: v - (c - b) / 2 below b keeps b, else c.
        {-5, 0, 0, 0},    {0, 0, 0, 0},     {5, 0, 4, 4},     {6, 12, 8, 8},    {7, 12, 8, 8},
        {12, 12, 12, 17}, {13, 12, 12, 17}, {18, 25, 17, 17}, {19, 25, 21, 21}, {31, 38, 34, 34},
        {32, 38, 34, 34}, {60, 63, 59, 63}, {63, 63, 63, 63}, {70, 63, 63, 63},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(SnapColorLevel6(c.value), c.level6) << c.value;
        EXPECT_EQ(SnapColorLevel16(c.value), c.level16) << c.value;
        EXPECT_EQ(SnapColorLevel11(c.value), c.level11) << c.value;
    }
}

// The results are positions in the rgb array, not colour values. Equal components keep their array
// order, so {3, 9, 9} gives 1, 2, 0. The three positions must stay distinct even when the values
// tie.
TEST(IconColours, ComponentsAreOrderedBySize) {
    struct SCase {
        uint8_t rgb[3];
        int largest, middle, smallest;
    };
    const SCase cases[] = {
        {{10, 20, 30}, 2, 1, 0}, {{30, 20, 10}, 0, 1, 2}, {{5, 40, 20}, 1, 2, 0},
        {{7, 7, 7}, 0, 1, 2},    {{3, 9, 9}, 1, 2, 0},
    };
    for (const SCase& c : cases) {
        int largest = -1, middle = -1, smallest = -1;
        OrderColorComponents(c.rgb, &largest, &middle, &smallest);
        EXPECT_EQ(largest, c.largest);
        EXPECT_EQ(middle, c.middle);
        EXPECT_EQ(smallest, c.smallest);
    }
}

// A name is compared whole, up to the tab or line end, and without regard to case. It is looked up
// in both the lasting IMPORTS list and the list of the current run, and a new name is added to the
// run's list.
TEST(ImportedIconList, NamesAlreadyListedAreNotListedAgain) {
    struct SCase {
        const char* imports;  // ICONS\CATS\IMPORTS before; nullptr: missing
        const char* run;      // the run's list before; nullptr: missing
        const char* name;
        // 1 when the name was added to the run's list, 0 when one of the lists already had it.
        int result;
        const char* run_after;
    };
    const SCase cases[] = {
        {nullptr, nullptr, "DOG", 1, "DOG\r\n"},           {"CAT\tAnimals\r\n", nullptr, "DOG", 1, "DOG\r\n"},
        {"DOG\tAnimals\r\n", nullptr, "DOG", 0, nullptr},   // listed with a category
        {"dog\r\n", nullptr, "DOG", 0, nullptr},            // listed in other case
        {"CAT\r\n", "DOG\r\n", "DOG", 0, "DOG\r\n"},        // already in this run
        {"CAT\r\n", "EMU", "DOG", 1, "EMU\r\nDOG\r\n"},     // a list without its last line end
        {"DOGGY\tPets\r\n", nullptr, "DOG", 1, "DOG\r\n"},  // a longer name is another name
    };
    // Both lists are deleted first because the cases share the same two files; a list left by one
    // case would change the result of the next.
    for (const SCase& c : cases) {
        plat::DeleteFile("ICONS\\CATS\\IMPORTS");
        plat::DeleteFile(IMPORTS_TMP_LIST);
        if (c.imports) {
            ASSERT_TRUE(WriteDataFile("ICONS\\CATS\\IMPORTS", c.imports));
        }
        if (c.run) {
            ASSERT_TRUE(WriteDataFile(IMPORTS_TMP_LIST, c.run));
        }
        EXPECT_EQ(RecordImportedIconName(c.name), c.result) << c.imports;
        EXPECT_TRUE(DataFileExists("ICONS\\CATS\\IMPORTS")) << "made when missing";
        if (c.run_after) {
            EXPECT_EQ(ReadDataFile(IMPORTS_TMP_LIST), c.run_after) << c.imports;
        } else {
            // A name refused because of IMPORTS must not leave an empty run list behind.
            EXPECT_FALSE(DataFileExists(IMPORTS_TMP_LIST));
        }
    }
}

// icon_import is one global object, and its rotation outlives a single load and applies to the
// next one. FreeImages(1) drops the pictures and the rotation, so it runs on both sides of a test:
// before, against what others left, and after, for tests that do not use this fixture.
class IconImportTest : public ::testing::Test {
protected:
    void SetUp() override { icon_import.FreeImages(1); }
    void TearDown() override { icon_import.FreeImages(1); }

    // The fixed name "picture.png" is what the error texts quote, whatever format the bytes have.
    // Returns 1 when an icon was made and 0 when the picture was refused; error may be left null.
    static int Load(const std::string& bytes, int bKeep = 1, std::string* error = nullptr) {
        return icon_import.LoadAndScaleBytes(bytes, "picture.png", ICON_IMPORT_SIZE_TYPE, bKeep, error);
    }
};

TEST_F(IconImportTest, APictureIsFittedWithTransparentMarginsAndSavedAsPng) {
    // Colours given to the picture builders have red in the low byte, so 0x0000FF is red. 400 x
    // 200 is scaled by 0.37 to 148 x 74 and starts at row 25, which puts row 5 in the margin and
    // row 62 in the picture.
    ASSERT_EQ(Load(SolidJpeg(400, 200, 0x0000FF)), 1);  // red, twice as wide as high
    const plat::CPicture& icon = icon_import.GetImportedIcon();
    ASSERT_EQ(icon.GetWidth(), 148);
    ASSERT_EQ(icon.GetHeight(), 124);
    EXPECT_EQ(icon.GetArgb(74, 5) >> 24, 0u) << "the margin above stays transparent";
    EXPECT_TRUE(bRed(icon.GetArgb(74, 62)));
    std::string error;
    ASSERT_EQ(icon_import.SaveImportedIcon("RED", &error), 1) << error;
    plat::CPicture saved;
    // The saved file is decoded again, with 0, 0 for the picture's own size, to show that the
    // transparent margin survives in the PNG and not just in memory.
    ASSERT_TRUE(plat::DecodePicture(ReadDataFile(IconLibraryPath("RED")), "RED", 0, 0, saved, &error))
        << error;
    EXPECT_EQ(saved.GetWidth(), 148);
    EXPECT_EQ(saved.GetArgb(74, 5) >> 24, 0u);
    // Saving also lists the name for the run; the category step later works from that list.
    EXPECT_EQ(ReadDataFile(IMPORTS_TMP_LIST), "RED\r\n");
}

// Turned first, 400 x 200 becomes 200 x 400, which is scaled by 0.31 to 62 x 124 with (148 - 62) /
// 2 = 43 on the left. Fitted before turning it would have been 148 x 74.
TEST_F(IconImportTest, TheRotationTurnsThePictureBeforeTheFit) {
    icon_import.Rotate(IMG_ROTATE_270);  // "Rotate Left"
    ASSERT_EQ(Load(SolidJpeg(400, 200, 0x00FF00)), 1);
    const SIconFit& fit = icon_import.GetFit();
    EXPECT_EQ(fit.width_px, 62);
    EXPECT_EQ(fit.height_px, 124);
    EXPECT_EQ(fit.x_px, 43);
    // Rotations add up and wrap at a full turn: 270 + 90 and 180 + 180 both come back to no
    // rotation.
    icon_import.Rotate(IMG_ROTATE_90);
    EXPECT_FALSE(icon_import.bRotated());
    icon_import.Rotate(IMG_ROTATE_180);
    icon_import.Rotate(IMG_ROTATE_180);
    EXPECT_EQ(icon_import.GetRotation(), IMG_ROTATE_0);
}

TEST_F(IconImportTest, TransparencyOfAPngIsKept) {
    // The picture already has the icon's size, so no scaling blends the edge between its halves,
    // and the columns tested lie well inside each half.
    ASSERT_EQ(Load(HalfTransparentPng(148, 124)), 1);
    const plat::CPicture& icon = icon_import.GetImportedIcon();
    EXPECT_EQ(icon.GetArgb(10, 62) >> 24, 0u);
    EXPECT_EQ(icon.GetArgb(140, 62) >> 24, 255u);
}

// Windows metafiles (placeable WMF, EMF) are drawn at their own size, or at the size asked for, and import
// like any picture (green on the left, red on the right).
TEST_F(IconImportTest, WindowsMetafilesAreDrawnAndImported) {
    const struct {
        const char* name;
        std::string bytes;
        const char* format;
    } cases[] = {{"wmf", RightHalfRedWmf(200, 100), "wmf"}, {"emf", RightHalfRedEmf(200, 100), "emf"}};
    for (const auto& c : cases) {
        plat::SPictureHeader header;
        std::string error;
        ASSERT_TRUE(plat::ReadPictureHeader(c.bytes, c.name, header, &error)) << error;
        EXPECT_EQ(header.format, c.format);
        EXPECT_EQ(header.width_px, 200) << c.name;
        EXPECT_EQ(header.height_px, 100) << c.name;
        plat::CPicture picture;
        // Twice the own size is asked for, so the border between green and red moves from column
        // 100 to column 200, with the tested columns 100 and 300 in the middle of each half.
        ASSERT_TRUE(plat::DecodePicture(c.bytes, c.name, 400, 200, picture, &error)) << error;
        EXPECT_EQ(picture.GetWidth(), 400) << c.name;
        EXPECT_EQ(picture.GetHeight(), 200) << c.name;
        EXPECT_TRUE(bRed(picture.GetArgb(300, 100)))
            << c.name << " " << std::hex << picture.GetArgb(300, 100);
        EXPECT_TRUE(bGreen(picture.GetArgb(100, 100)))
            << c.name << " " << std::hex << picture.GetArgb(100, 100);

        ASSERT_EQ(Load(c.bytes, 1, &error), 1) << c.name << ": " << error;
        const plat::CPicture& icon = icon_import.GetImportedIcon();
        // 200 x 100 fits as 148 x 74 from row 25, with the colours meeting at column 74; columns
        // 30 and 120 lie on either side.
        EXPECT_TRUE(bRed(icon.GetArgb(120, 62))) << c.name;
        EXPECT_TRUE(bGreen(icon.GetArgb(30, 62))) << c.name;
    }
    // A metafile cut off after 120 bytes must be refused with a reason, not imported as a partly
    // drawn or blank icon.
    std::string cut = RightHalfRedEmf(200, 100);
    cut.resize(120);
    std::string error;
    EXPECT_EQ(Load(cut, 1, &error), 0);
    EXPECT_NE(error.find("cannot be read as a picture"), std::string::npos) << error;
}

TEST_F(IconImportTest, BadPicturesAreRefusedByName) {
    std::string truncated = SolidJpeg(300, 200, 0xFF0000);
    truncated.resize(truncated.size() / 2);
    struct SCase {
        std::string bytes;
        // A part of the expected error text. Where it is just the file name, the wording is left
        // open and only the refusal and the name are checked.
        const char* reason;
    };
    const SCase cases[] = {
        {"just some text, no picture", "picture.png cannot be read as a picture"},
        {"", "picture.png cannot be read as a picture"},
        {PngHeaderOnly(30000, 30000), "picture.png is too large (30000 x 30000 pixels)"},
        {PngHeaderOnly(200, 100), "picture.png"},  // a header that promises pixels the file does not hold
        {PngHeaderOnly(7000, 7000), "picture.png is damaged"},  // ... refused before memory is set aside
        {truncated, "picture.png is incomplete"},
        {BmpLyingAboutItsSize(4000, 4000), "picture.png"},
        {BmpLyingAboutItsSize(0x80000000u, 0x80000000u), "picture.png"},  // sizes whose rows pass 64 bits
    };
    for (const SCase& c : cases) {
        std::string error;
        EXPECT_EQ(Load(c.bytes, 1, &error), 0) << c.reason;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // A refused picture must leave no icon behind that a later save could store.
        EXPECT_TRUE(icon_import.GetImportedIcon().IsEmpty());
    }
}

TEST_F(IconImportTest, AFullDiskLeavesNoIconAndNoName) {
    ASSERT_EQ(Load(SolidJpeg(300, 200, 0xFF0000)), 1);
    // The first 100 bytes still go through, so the write breaks off in the middle of the icon file
    // rather than at its start.
    testsupport::FailWritesAfterBytes(100);
    std::string error;
    EXPECT_EQ(icon_import.SaveImportedIcon("FULL", &error), 0);
    EXPECT_NE(error.find("The icon FULL could not be saved"), std::string::npos) << error;
    // Writing works again before the files are checked. Neither a partial icon nor a list entry
    // may remain, since an entry without its file would reach the category step.
    testsupport::StopFailingWrites();
    EXPECT_FALSE(DataFileExists(IconLibraryPath("FULL")));
    EXPECT_FALSE(DataFileExists(IMPORTS_TMP_LIST));
}

// The icon file is written before its name is listed. When the listing fails the file is taken
// away again, so the library holds no icon that the category step does not know of.
TEST_F(IconImportTest, AnIconThatCannotBeListedIsRemovedAgain) {
    ASSERT_EQ(Load(SolidJpeg(300, 200, 0xFF0000)), 1);
    ASSERT_TRUE(plat::CreateFolder(IMPORTS_TMP_LIST));  // a folder where the run's list belongs
    std::string error;
    EXPECT_EQ(icon_import.SaveImportedIcon("LOST", &error), 0);
    EXPECT_NE(error.find("could not be listed"), std::string::npos) << error;
    EXPECT_FALSE(DataFileExists(IconLibraryPath("LOST")));
}

TEST_F(IconImportTest, AnIconFileIsDrawnOnWhite) {
    ASSERT_EQ(Load(HalfTransparentPng(148, 124)), 1);
    ASSERT_EQ(icon_import.SaveImportedIcon("HALF", nullptr), 1);
    // The surface has half the icon's size, so column 5 shows icon column 10 in the transparent
    // half, and column 70 shows column 140 in the red one.
    plat::CSurface picture(74, 62, plat::EPixelFormat::RGB_32);
    ASSERT_EQ(icon_import.DrawIconFile("HALF", picture), 1);
    EXPECT_EQ(picture.GetPixelColor(5, 31), 0xFFFFFFu) << "the transparent half shows white";
    // Surface colours have red in the low byte and no alpha, while bRed takes ARGB; hence the swap
    // and the added opaque alpha.
    EXPECT_TRUE(bRed(0xFF000000u | SwapRedBlue(picture.GetPixelColor(70, 31))));
    EXPECT_EQ(icon_import.DrawIconFile("NOSUCH", picture), 0);
    ASSERT_TRUE(WriteDataFile(IconLibraryPath("BROKEN"), "\x89PNG broken"));
    // A missing file and one that merely starts like a PNG both give 0 and do not stop the drawing
    // code.
    EXPECT_EQ(icon_import.DrawIconFile("BROKEN", picture), 0);
}

TEST_F(IconImportTest, RawDeviceIconsBecomePngInPlace) {
    // 96 pixel bytes are enough for 10 x 8 pixels of one byte each, and 5 is the palette entry the
    // pixels use. The result has the 74 x 62 size, half of an imported icon each way, and its
    // centre must show that palette colour.
    ASSERT_TRUE(WriteDataFile(IconLibraryPath("OLDICON"), RawIcon(10, 8, 96, 5)));
    std::string error;
    ASSERT_EQ(icon_import.ConvertRawIconToPng("OLDICON", &error), 1) << error;
    plat::CPicture converted;
    ASSERT_TRUE(
        plat::DecodePicture(ReadDataFile(IconLibraryPath("OLDICON")), "OLDICON", 0, 0, converted, &error));
    EXPECT_EQ(converted.GetWidth(), 74);
    EXPECT_EQ(converted.GetHeight(), 62);
    EXPECT_EQ(converted.GetArgb(37, 31) & 0xFFFFFF, SwapRedBlue(plat::GetDevicePaletteColor(5)));
    // Converting twice must be harmless, so a file that is already PNG counts as success.
    EXPECT_EQ(icon_import.ConvertRawIconToPng("OLDICON", &error), 1) << "a PNG is left alone";
}

// The sizes in the header are checked against each other and against the bytes present before
// anything is written. The file is compared byte for byte afterwards, because a refused icon must
// keep its only copy.
TEST_F(IconImportTest, RawIconsWithWrongSizesStayAsTheyAre) {
    struct SCase {
        std::string bytes;
        const char* reason;
    };
    const SCase cases[] = {
        {RawIcon(10, 8, 40, 1), "has wrong sizes"},  // fewer pixel bytes than rows
        {RawIcon(0, 8, 96, 1), "has wrong sizes"},
        {RawIcon(70000, 8, 96, 1), "has wrong sizes"},
        {RawIcon(10, 8, 5000, 1), "has wrong sizes"},  // more pixel bytes than the file holds
        {"HO\x01", "has wrong sizes"},                 // a header cut short
        {"", "is empty"},
    };
    for (const SCase& c : cases) {
        ASSERT_TRUE(WriteDataFile(IconLibraryPath("RAW"), c.bytes));
        std::string error;
        EXPECT_EQ(icon_import.ConvertRawIconToPng("RAW", &error), 0) << c.reason;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(ReadDataFile(IconLibraryPath("RAW")), c.bytes);
    }
    std::string error;
    // A missing file is a failure too, unlike a file that is already PNG.
    EXPECT_EQ(icon_import.ConvertRawIconToPng("MISSING", &error), 0);
}

// Icons of memory images older than version 350: raw device icons become PNG bytes, pictures stay as they
// are, a raw icon with wrong sizes is refused unchanged.
TEST(OldStreamIcons, RawIconsBecomePngAndOtherBytesStay) {
    // Works on bytes in memory instead of a library file: on success the string itself is replaced
    // by the PNG, and a second call returns 1 and leaves it alone.
    std::string bytes = RawIcon(10, 8, 96, 5);
    ASSERT_EQ(ConvertOldStreamIcon(bytes), 1);
    plat::CPicture converted;
    ASSERT_TRUE(plat::DecodePicture(bytes, "owl", 0, 0, converted, nullptr));
    EXPECT_EQ(converted.GetWidth(), 74);
    const std::string png = bytes;
    EXPECT_EQ(ConvertOldStreamIcon(bytes), 1);
    EXPECT_EQ(bytes, png);
    std::string broken = RawIcon(10, 8, 40, 5);
    EXPECT_EQ(ConvertOldStreamIcon(broken), 0);
    // The raw icon is built again from the same arguments for the comparison, since the call was
    // free to change the string it was given.
    EXPECT_EQ(broken, RawIcon(10, 8, 40, 5));
}

// The file is found from the name alone, here ICONS\G\OS\GONE.HOC, and its content is not looked
// at. An empty name has to return quietly.
TEST(ImportedIconFiles, DeletingAnIconRemovesItsFile) {
    ASSERT_TRUE(WriteDataFile(IconLibraryPath("GONE"), "png"));
    DeleteImportedIconFile("GONE");
    EXPECT_FALSE(DataFileExists(IconLibraryPath("GONE")));
    DeleteImportedIconFile("");  // nothing to delete
}

}  // namespace
