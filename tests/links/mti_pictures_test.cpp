// Imported icons and scene pictures in memory images: they travel with the entire device and, in a save of
// one user area, as far as its keys, sequences and pages show them; "Load Icons from MTI File" takes them
// and nothing else; a damaged or hostile picture record refuses the whole load.
#include <string>

#include "links/private/mti_image.h"
#include "pctools/imprtico.h"
#include "screen/activity.h"
#include "screen/erasevocab.h"
#include "screen/icon.h"
#include "tests/links/mti_fixture.h"
#include "tests/support/pictures.h"

namespace {

// Only the leading bytes look like a PNG, and those of BEACH like a JPEG. The tests compare these
// bytes and never draw them, so the rest is filler: 18 bytes and 70 times z make 88.
const std::string ZEBRA = std::string("\x89PNG zebra picture") + std::string(70, 'z');
const std::string BEACH = std::string("\xFF\xD8\xFF beach picture") + std::string(50, 'b');

// SetUp leaves two imported icons, zebra with a category and unused without one, and two scenes on
// disk. A round trip saves, calls RemovePictures, loads and reads the files back, so a picture
// that returns can only have come from the stream.
class MtiPicturesTest : public MtiTest {
protected:
    void SetUp() override {
        MtiTest::SetUp();
        icon_store.Reset();  // no icon library: every icon of a stream is an imported one
        FillVocabulary();
        WritePictures();
    }

    static void WritePictures() {
        // A list line is the name, a tab and the category, or the name alone, and ends in CR LF.
        // The second line covers an icon without a category.
        ASSERT_TRUE(testsupport::WriteDataFile(IMPORTED_ICONS_LIST, "zebra\tAnimals\r\nunused\r\n"));
        ASSERT_TRUE(testsupport::WriteDataFile("ICONS\\z\\EH\\zebra.HOC", ZEBRA));
        ASSERT_TRUE(testsupport::WriteDataFile("ICONS\\u\\IN\\unused.HOC", "unused picture"));
        ASSERT_TRUE(testsupport::WriteDataFile("SCENES\\BEACH.HOC", BEACH));
        ASSERT_TRUE(testsupport::WriteDataFile("SCENES\\PARK.HOC", "park picture"));
    }

    // The results of the deletes are ignored, so a picture that is already gone does not fail the
    // test.
    static void RemovePictures() {
        for (const char* name : {IMPORTED_ICONS_LIST, "ICONS\\z\\EH\\zebra.HOC", "ICONS\\u\\IN\\unused.HOC",
                                 "SCENES\\BEACH.HOC", "SCENES\\PARK.HOC"})
            plat::DeleteFile(name);
    }

    static size_t Count(const std::string& bytes, const std::string& what) {
        size_t count = 0;
        // The search resumes one character after each hit, so overlapping matches count too. The
        // streams are hex text, so callers pass the hex digits of the bytes they look for.
        for (size_t at = bytes.find(what); at != std::string::npos; at = bytes.find(what, at + 1))
            ++count;
        return count;
    }

    // The 'N' record of an imported icon as the writer makes it: the name in 8 bytes, then the category.
    static std::string IconHeader(const std::string& name, const std::string& category) {
        std::string padded = name;
        // resize pads a short name with zeros, but would also cut one longer than 8 bytes, so
        // tests must keep icon names within 8.
        padded.resize(8, '\0');
        const std::string fields = padded + category;
        // The length byte counts the 0x1C marker as well as the fields: zebra with Animals gives 1
        // + 8 + 7 = 16, so the record starts N101C. It is a single byte, so the fields may take
        // 254 bytes at most.
        return MtiRecord('N', std::string(1, char(fields.size() + 1)) + "\x1C" + fields);
    }

    static std::string Block(int number, const std::string& bytes) {
        // After the length come a zero byte, the block number and the picture bytes, and the
        // length counts the first two as well: the 11 bytes of "owl picture" give 13. The zero is
        // added as a char because a "\0" literal would append nothing. One length byte limits a
        // block to 253 picture bytes.
        return MtiRecord('n', std::string(1, char(bytes.size() + 2)) + '\0' + char(number) + bytes);
    }
};

TEST(MtiIconPath, FollowsTheGroupOfTheSecondCharacter) {
    EXPECT_EQ(IconLibraryPath("apple"), "ICONS\\a\\OS\\apple.HOC");
    EXPECT_EQ(IconLibraryPath("Bear"), "ICONS\\B\\EH\\Bear.HOC");
    EXPECT_EQ(IconLibraryPath("cI"), "ICONS\\c\\IN\\cI.HOC");
    EXPECT_EQ(IconLibraryPath("x"), "ICONS\\x\\AD\\x.HOC");
    EXPECT_EQ(IconLibraryPath("ma\xF1o"), "ICONS\\m\\AD\\ma~o.HOC");
}

TEST_F(MtiPicturesTest, EntireDeviceCarriesEveryImportedIconAndSceneAndSavesTheSameBytesAgain) {
    testsupport::CopyBuiltInContent();
    ASSERT_EQ(EraseVocabulary(1), 1);  // every user area has its files
    icon_store.Reset();
    // The erase also clears what SetUp stored, so the vocabulary and the pictures are put in place
    // again before the save.
    FillVocabulary();
    WritePictures();
    const std::string saved = SaveToBytes(0);
    RemovePictures();

    std::string message;
    ASSERT_EQ(LoadMtiBytes(saved, MTI_MODE_LOAD, 0, &message), 1) << message;
    EXPECT_EQ(testsupport::ReadDataFile("ICONS\\z\\EH\\zebra.HOC"), ZEBRA);
    EXPECT_EQ(testsupport::ReadDataFile("ICONS\\u\\IN\\unused.HOC"), "unused picture");
    EXPECT_EQ(testsupport::ReadDataFile(IMPORTED_ICONS_LIST), "zebra\tAnimals\r\nunused\r\n");
    EXPECT_EQ(testsupport::ReadDataFile("SCENES\\BEACH.HOC"), BEACH);
    EXPECT_EQ(testsupport::ReadDataFile("SCENES\\PARK.HOC"), "park picture");

    // Equal bytes also require that the load keeps the order of icons and scenes, which comparing
    // the files one by one would not show.
    EXPECT_EQ(SaveToBytes(0), saved);
}

TEST_F(MtiPicturesTest, OneUserAreaCarriesTheIconsAndScenesItShowsOnce) {
    Store(ORV_AREA, "\x08", "a zebra", "zebra", "zebra");
    // The page's scene record is 32 bytes with the scene name from byte 2. Replacing 5 characters
    // by 5 keeps the length, and the zeros left behind end the name.
    std::string scene(32, '\0');
    scene[0] = 1;
    scene.replace(2, 5, "BEACH");
    ClearArea(PAGE_AREA);
    Store(PAGE_AREA, std::string("\xD0\x04\x00", 3), scene);
    // The capitals are deliberate: ZEBRA here and zebra in the sequence must count as one icon, or
    // the picture would go twice.
    Store(PAGE_AREA, std::string("\x04\x00\x14", 3), "another zebra", "ZEBRA", "stripes");
    const std::string saved = SaveToBytes(1);

    // The sequence and the page key both show zebra: its picture goes once, with its category.
    EXPECT_EQ(Count(saved, "N101C7A65627261000000416E696D616C73"), 1u);
    // These are the hex digits of "unused". They would match the icon's name as well as the start
    // of its picture, so zero hits rules out both.
    EXPECT_EQ(Count(saved, "756E75736564"), 0u) << "no unused icon";
    // Unlike an icon header, a scene header's length counts the name without the 0x5C marker: 05
    // for the five letters of BEACH.
    EXPECT_EQ(Count(saved, "N055C4245414348"), 1u) << "the page's scene";
    EXPECT_EQ(Count(saved, "5041524B"), 0u) << "no other scene";
}

// An activity key's imported icon goes with the user area and with an activity image, and comes back in a
// data folder that does not have it.
TEST_F(MtiPicturesTest, AnActivityKeysImportedIconTravelsWithItsAreaAndItsActivity) {
    // The explicit length keeps the zero byte in the key; built from the literal alone, the string
    // would end after \x02.
    const std::string key("\x02\x00\x01\x06", 4);
    Store(ACT_AREA, key, "a zebra", "zebra", "zebra");
    struct Case {
        const char* what;
        std::string saved;
        int mode;
    } cases[] = {{"one user area", SaveToBytes(1), MTI_MODE_LOAD}, {"an activity", "", MTI_MODE_PAGES}};
    int error = 1;
    // Both images are made before the loop, while the icon is still on disk, because each pass
    // starts by removing the pictures.
    ASSERT_EQ(SavePagesToHostFile(HostPath("act.mti"), {{}, {2}, true}, &error), 1);
    ASSERT_TRUE(plat::ReadHostFile(HostPath("act.mti"), cases[1].saved, 1u << 20));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Count(c.saved, "N101C7A65627261000000416E696D616C73"), 1u) << "zebra, with its category";
        RemovePictures();
        // With activity 2 gone, the load must bring back its key, and the page mode finds no
        // activity of the same name to ask about.
        DeleteActivity(2);
        std::string message;
        ASSERT_EQ(LoadMtiBytes(c.saved, c.mode, 1, &message), 1) << message;
        EXPECT_EQ(testsupport::ReadDataFile("ICONS\\z\\EH\\zebra.HOC"), ZEBRA);
        // Only zebra is listed: the unused icon was not in the stream, so the load has no line to
        // add for it.
        EXPECT_EQ(testsupport::ReadDataFile(IMPORTED_ICONS_LIST), "zebra\tAnimals\r\n");
        WritePictures();
    }
}

TEST_F(MtiPicturesTest, LoadingIconsTakesOnlyIconsAndScenes) {
    const std::string saved = SaveToBytes(0);
    RemovePictures();
    ASSERT_TRUE(testsupport::WriteDataFile("SCENES\\PARK.HOC", "a newer park"));
    // The current area must differ from the image; if both held the same sequences, a load that
    // wrongly replaced them would pass unnoticed.
    ClearArea(ORV_AREA);
    const std::vector<std::string> areas = AreaBytes();
    const std::string notebook = testsupport::ReadDataFile("Notebooks\\1\\diary.txt");
    // The image carries this notebook, so its absence after the load shows that the icon mode
    // passed over its record.
    ASSERT_TRUE(plat::DeleteFile("Notebooks\\1\\diary.txt"));

    std::string message;
    ASSERT_EQ(LoadMtiBytes(saved, MTI_MODE_ICONS, 0, &message), 1) << message;
    EXPECT_EQ(message, "Memory Transfer Complete.");
    EXPECT_TRUE(AreaBytes() == areas) << "the vocabulary stays as it was";
    EXPECT_FALSE(testsupport::DataFileExists("Notebooks\\1\\diary.txt"));
    EXPECT_EQ(testsupport::ReadDataFile("ICONS\\z\\EH\\zebra.HOC"), ZEBRA);
    EXPECT_EQ(testsupport::ReadDataFile(IMPORTED_ICONS_LIST), "zebra\tAnimals\r\nunused\r\n");
    EXPECT_EQ(testsupport::ReadDataFile("SCENES\\BEACH.HOC"), BEACH);
    EXPECT_EQ(testsupport::ReadDataFile("SCENES\\PARK.HOC"), "a newer park") << "never overwritten";
}

TEST_F(MtiPicturesTest, AnIconAlreadyListedKeepsItsLineAndANewOneIsAppended) {
    const std::string stream = "v350 1 CORVALE\r\n" + IconHeader("zebra", "Zoo") + Block(0, "new zebra") +
                               IconHeader("owl", "") + Block(0, "owl picture");
    // The listed name differs in case from the incoming zebra, and the line has no line end, so
    // the load must add one before it appends owl.
    ASSERT_TRUE(testsupport::WriteDataFile(IMPORTED_ICONS_LIST, "ZEBRA\tAnimals"));
    std::string message;
    ASSERT_EQ(LoadMtiBytes(stream, MTI_MODE_ICONS, 0, &message), 1) << message;
    // The old line keeps its spelling and its category, Animals rather than Zoo. Owl came with an
    // empty category and gets no tab.
    EXPECT_EQ(testsupport::ReadDataFile(IMPORTED_ICONS_LIST), "ZEBRA\tAnimals\r\nowl\r\n");
    // The picture itself is taken from the stream, and its path follows the listed spelling, not
    // the incoming one.
    EXPECT_EQ(testsupport::ReadDataFile("ICONS\\Z\\EH\\ZEBRA.HOC"), "new zebra");
    EXPECT_EQ(testsupport::ReadDataFile("ICONS\\o\\TZ\\owl.HOC"), "owl picture");
}

TEST_F(MtiPicturesTest, DamagedOrHostilePictureRecordsRefuseTheWholeLoad) {
    const std::string header = "v350 6 CORVALE\r\n";
    const std::string good = IconHeader("owl", "Birds") + Block(0, "owl picture");
    std::string bad_block = Block(0, "owl picture");
    // A record ends in CR LF, so the third character from the end is the last digit of the check
    // value. Changing it leaves the picture data intact.
    bad_block[bad_block.size() - 3] ^= 1;
    // Length 5, the scene marker and the five characters ..\.. make 7 bytes. The record's check
    // value is right, so only the name can cause the refusal.
    const std::string scene_name_up = MtiRecord('N', std::string("\x05\x5C..\\..", 7));
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"icon block with a wrong check value", header + IconHeader("owl", "Birds") + bad_block},
        {"icon name with ..\\", header + IconHeader("..\\evil", "") + Block(0, "x") + good},
        {"icon name with a drive", header + IconHeader("C:evil", "") + Block(0, "x")},
        {"category with a line end", header + IconHeader("owl", "Birds\r\nfox\tFoxes") + Block(0, "x")},
        {"scene name with ..\\", header + scene_name_up + Block(0, "x")},
        {"icon block out of order", header + IconHeader("owl", "") + Block(1, "x")},
        {"icon cut short", header + good.substr(0, good.size() - 5)},
    };
    const std::vector<std::string> areas = AreaBytes();
    const std::string list = testsupport::ReadDataFile(IMPORTED_ICONS_LIST);
    for (const auto& c : cases) {
        for (int mode : {MTI_MODE_LOAD, MTI_MODE_ICONS}) {
            std::string message;
            EXPECT_EQ(LoadMtiBytes(c.bytes, mode, 0, &message), 0) << c.what;
            EXPECT_FALSE(message.empty()) << c.what;
            // This matters most where a good owl record follows the bad one: no picture may be
            // written from a stream that is refused.
            EXPECT_FALSE(testsupport::DataFileExists("ICONS\\o\\TZ\\owl.HOC")) << c.what;
            EXPECT_EQ(testsupport::ReadDataFile(IMPORTED_ICONS_LIST), list) << c.what;
            EXPECT_TRUE(AreaBytes() == areas) << c.what;
        }
    }
}

// An icon imported from a photo and shown on a sequence goes with a save of its user area and comes back,
// picture and category, in a data folder that never had it.
TEST_F(MtiPicturesTest, AnImportedPhotoTravelsWithItsUserAreaIntoACleanDataFolder) {
    std::string error;
    icon_import.FreeImages(1);
    ASSERT_EQ(icon_import.LoadAndScaleBytes(SolidJpeg(640, 480, 0x0000FF), "grandma.jpg",
                                            ICON_IMPORT_SIZE_TYPE, 1, &error),
              1)
        << error;
    ASSERT_EQ(icon_import.SaveImportedIcon("GRANDMA", &error), 1) << error;
    icon_import.FreeImages(1);
    // The list is written by hand to give the icon a category and to drop the lines from SetUp, so
    // the list after the load can be compared whole.
    ASSERT_TRUE(testsupport::WriteDataFile(IMPORTED_ICONS_LIST, "GRANDMA\tPeople\r\n"));
    ASSERT_TRUE(plat::DeleteFile(IMPORTS_TMP_LIST));
    Store(ORV_AREA, "\x08", "grandma", "GRANDMA", "Grandma");
    const std::string png = testsupport::ReadDataFile(IconLibraryPath("GRANDMA"));
    const std::string saved = SaveToBytes(1);
    // The picture is deleted along with the list below, so both must be rebuilt from the stream
    // alone.
    ASSERT_TRUE(plat::DeleteFile(IconLibraryPath("GRANDMA")));
    ASSERT_TRUE(plat::DeleteFile(IMPORTED_ICONS_LIST));

    std::string message;
    ASSERT_EQ(LoadMtiBytes(saved, MTI_MODE_LOAD, 1, &message), 1) << message;
    EXPECT_EQ(testsupport::ReadDataFile(IconLibraryPath("GRANDMA")), png);
    EXPECT_EQ(testsupport::ReadDataFile(IMPORTED_ICONS_LIST), "GRANDMA\tPeople\r\n");
    plat::CSurface drawn(74, 62, plat::EPixelFormat::RGB_32);
    ASSERT_EQ(icon_import.DrawIconFile("GRANDMA", drawn), 1);
    // Pixel 37, 31 is the middle of the 74 by 62 surface, away from its edges. Red and blue are
    // swapped and the alpha byte is set before the colour is tested for red.
    EXPECT_TRUE(bRed(0xFF000000u | SwapRedBlue(drawn.GetPixelColor(37, 31))));
}

}  // namespace
