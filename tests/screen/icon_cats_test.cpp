// Icon categories: the numbered category list, category files with imports, finding an icon's word.
#include <gtest/gtest.h>

#include <string>

#include "platform/msgbox.h"
#include "platform/paths.h"
#include "screen/fonts.h"
#include "screen/icon.h"
#include "tests/support/testsupport.h"

namespace {

using testsupport::WriteDataFile;

// Writes small category folders below ICONS\CATS in the test data folder, then lists, loads or
// searches them and compares the results. A search also sets the icon name line, a text kept
// between calls that GetIconNameLine returns and DrawIconNameLine paints. The label in that line
// and the folder searched depend on the mark at the end of the icon name, and one such mark comes
// from the global extra_icon_set.
class IconCatsTest : public ::testing::Test {
protected:
    // extra_icon_set is global, so a set loaded by one test would still be there in the next. The
    // name line is not reset here: a test must set it before reading it.
    void SetUp() override { extra_icon_set = CExtraIconSet{}; }

    static std::vector<std::string> Names(const std::vector<CatIcon>& icons) {
        std::vector<std::string> names;
        for (const CatIcon& icon : icons)
            names.push_back(icon.name);
        return names;
    }
};

TEST_F(IconCatsTest, CategoriesSitAtTheirNumbers) {
    // The number after the last dot is the position: "Mr. Men.0" splits into "Mr. Men" and 0, and
    // "Food.001" goes to 1. 300 is ignored and does not stretch the list.
    WriteDataFile("ICONS\\CATS\\Animals.3", "dog\r\n");
    WriteDataFile("ICONS\\CATS\\Food.001", "apple\r\n");
    WriteDataFile("ICONS\\CATS\\Foo.300", "ignored\r\n");
    WriteDataFile("ICONS\\CATS\\Food.NAM", "Things to eat\r\n");
    WriteDataFile("ICONS\\CATS\\Mr. Men.0", "x\r\n");
    ASSERT_TRUE(plat::CreateFolder("ICONS\\CATS\\Alphabet.5"));

    const std::vector<SIconCategory> list = ListIconCategories("ICONS\\CATS", 0);
    // The highest accepted number is 5, so the list has 5 + 1 entries. A number nobody uses, such
    // as 2, stays as an entry with an empty name, which keeps index and number equal.
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(list[0].name, "Mr. Men");
    EXPECT_EQ(list[1].name, "Food");
    EXPECT_EQ(list[2].name, "");
    EXPECT_EQ(list[3].name, "Animals");
    EXPECT_EQ(list[3].file_name, "Animals.3");
    EXPECT_FALSE(list[3].bFolder);
    EXPECT_EQ(list[5].name, "Alphabet");
    EXPECT_TRUE(list[5].bFolder);

    // The text in Food.NAM replaces the name on display. Animals has no .NAM file and shows its
    // own name.
    EXPECT_EQ(GetCategoryDisplayName("ICONS\\CATS", "Food"), "Things to eat");
    EXPECT_EQ(GetCategoryDisplayName("ICONS\\CATS", "Animals"), "Animals");
}

TEST_F(IconCatsTest, ImportsTakeTheFirstFreePosition) {
    WriteDataFile("ICONS\\CATS\\Food.0", "");
    WriteDataFile("ICONS\\CATS\\Animals.2", "");
    WriteDataFile("ICONS\\CATS\\IMPORTS", "photo\tFood\r\n");
    // With 0 as the last argument the IMPORTS file is left out, and position 1 is an empty hole
    // between 0 and 2. With 1 it fills that hole, so the size stays 3.
    EXPECT_EQ(ListIconCategories("ICONS\\CATS", 0).size(), 3u);
    const std::vector<SIconCategory> list = ListIconCategories("ICONS\\CATS", 1);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].name, "IMPORTS");

    // The four results fit a minimum of 7 rows, plus 4 when the second argument is 1: 3 gives 7 +
    // 4 = 11, 40 gives 40 + 4 = 44.
    EXPECT_EQ(GetCategoryMenuRows(3, 1), 11);
    EXPECT_EQ(GetCategoryMenuRows(40, 1), 44);
    EXPECT_EQ(GetCategoryMenuRows(3, 0), 7);
    EXPECT_EQ(GetCategoryMenuRows(40, 0), 40);
}

TEST_F(IconCatsTest, CategoryFileWithImportsIsSortedByName) {
    // Lines may end in CR LF, LF or CR, and the empty line is skipped. The name runs to the first
    // space, the word from there to a tab or the line end.
    WriteDataFile("ICONS\\CATS\\Food.1",
                  "pear a pear\r\n\r\nApple apple\tignored\nbread\rcake sweet cake\r\n");
    WriteDataFile("ICONS\\CATS\\IMPORTS", "photo\tfood\r\nother\tAnimals\r\n");
    std::vector<CatIcon> icons;
    // Four icons come from the file and one from IMPORTS: "photo" is filed under "food", which
    // matches Food whatever its case, while "other" belongs to Animals.
    ASSERT_EQ(LoadCategoryIcons("ICONS\\CATS", {"Food", "Food.1", false}, icons), 5);
    EXPECT_EQ(Names(icons), (std::vector<std::string>{"Apple", "bread", "cake", "pear", "photo"}));
    EXPECT_STREQ(icons[0].word, "apple");
    EXPECT_STREQ(icons[2].word, "sweet cake");
    EXPECT_STREQ(icons[1].word, "");
}

TEST_F(IconCatsTest, PcsCategoryKeepsItsOrder) {
    // Sorting by name would put "ant!" first, so this order shows that the PCS category is left as
    // written.
    WriteDataFile("ICONS\\CATS\\PCS.4", "zebra!\r\nant!\r\n");
    std::vector<CatIcon> icons;
    LoadCategoryIcons("ICONS\\CATS", {"PCS", "PCS.4", false}, icons);
    EXPECT_EQ(Names(icons), (std::vector<std::string>{"zebra!", "ant!"}));
}

// An icon name of more than 12 characters is reported and skipped; a long word is cut to 32.
// A damaged category file is told once, naming it; its other lines are read.
TEST_F(IconCatsTest, OverlongNamesAreToldOnceAndSkipped) {
    // The first name has 13 letters, one too many. The second line's word has 26 + 10 = 36
    // characters and keeps 32, ending at "5".
    WriteDataFile("ICONS\\CATS\\Food.1", "abcdefghijklm word\r\nok abcdefghijklmnopqrstuvwxyz0123456789\r\n" +
                                             std::string(90, 'x') + "\r\n");
    // One answer for one message box: the second load below must not ask again.
    testsupport::ScriptAnswers({plat::IDOK});
    std::vector<CatIcon> icons;
    ASSERT_EQ(LoadCategoryIcons("ICONS\\CATS", {"Food", "Food.1", false}, icons), 1);
    EXPECT_STREQ(icons[0].word, "abcdefghijklmnopqrstuvwxyz012345");
    ASSERT_EQ(LoadCategoryIcons("ICONS\\CATS", {"Food", "Food.1", false}, icons), 1);
    const std::vector<plat::SMessageBoxRequest> boxes = testsupport::GetShownBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("ICONS\\CATS\\Food.1"), std::string::npos) << boxes[0].text;
}

TEST_F(IconCatsTest, FindIconCategorySearchesTheAlphabetTree) {
    WriteDataFile("ICONS\\CATS\\Alphabet.000\\A.001", "ant an ant\r\napple red apple\r\n");
    WriteDataFile("ICONS\\CATS\\Alphabet.000\\B.002", "bus\r\n");
    WriteDataFile("ICONS\\CATS\\Food.1", "pizza pizza\r\n");
    std::string word;
    // The search ignores case and also sets the name line as a side effect.
    EXPECT_EQ(FindIconCategory("APPLE", &word), 1);
    EXPECT_EQ(word, "red apple");
    EXPECT_EQ(GetIconNameLine(), "HOC ICON: red apple");

    // "bus" has no word in its file, so the line shows the icon's name instead.
    EXPECT_EQ(FindIconCategory("bus", &word), 1);
    EXPECT_EQ(GetIconNameLine(), "HOC ICON: bus");

    EXPECT_FALSE(testsupport::DataFileExists("IconCats.log"));
    // Food lies outside the Alphabet folder, so the result is 0, yet the name line is still
    // updated.
    EXPECT_EQ(FindIconCategory("pizza", &word), 0);
    EXPECT_EQ(GetIconNameLine(), "HOC ICON: pizza");
    EXPECT_FALSE(testsupport::DataFileExists("IconCats.log"));

    // The mere presence of this file turns the log on. The log then holds one line, so the earlier
    // miss was not recorded. The word pointer may be null.
    WriteDataFile("WriteDebugLogs.txt", "");
    FindIconCategory("pizza", nullptr);
    EXPECT_EQ(testsupport::ReadDataFile("IconCats.log"), "pizza not in Alphabet category\r\n");
}

TEST_F(IconCatsTest, SetLabelsNameTheIconSet) {
    WriteDataFile("ICONS\\XTRA.def", "#\r\nSymbols\r\n\r\n\r\nnotice\r\n");
    extra_icon_set.LoadDef();
    SetIconNameLine("cat!", "cat");
    EXPECT_EQ(GetIconNameLine(), "PCS ICON: cat");
    SetIconNameLine("star#", nullptr);
    EXPECT_EQ(GetIconNameLine(), "Symbols ICON: star#");

    // A name with the extra mark is searched in the folder named after its set, here Symbols,
    // whatever number that folder carries.
    WriteDataFile("ICONS\\CATS\\Symbols.07\\S.0", "star# shining star\r\n");
    std::string word;
    EXPECT_EQ(FindIconCategory("star#", &word), 1);
    EXPECT_EQ(word, "shining star");
}

TEST_F(IconCatsTest, RemoveImportedIconDropsItsLine) {
    // The name must match whole, apart from case: removing "photo" leaves "PHOTO2". The remaining
    // lines keep their bytes.
    WriteDataFile("ICONS\\CATS\\IMPORTS", "photo\tFood\r\nselfie\tPeople\nPHOTO2\tFood\r\n");
    EXPECT_EQ(RemoveImportedIcon("SELFIE"), 1);
    EXPECT_EQ(testsupport::ReadDataFile("ICONS\\CATS\\IMPORTS"), "photo\tFood\r\nPHOTO2\tFood\r\n");
    EXPECT_EQ(RemoveImportedIcon("photo"), 1);
    EXPECT_EQ(testsupport::ReadDataFile("ICONS\\CATS\\IMPORTS"), "PHOTO2\tFood\r\n");
}

// The line is drawn on grey inside its rectangle only, in black.
TEST_F(IconCatsTest, IconNameLineIsDrawnInItsRectangle) {
    plat::CSurface surface(800, 600, plat::EPixelFormat::RGB_32);
    plat::CDeviceContext dc(&surface);
    // The background is neither grey nor black, so a stray pixel outside the rectangle would show.
    // The columns are 15 to 265 inclusive, and 14 and 266 must keep this colour.
    dc.FillSolidRect({0, 0, 800, 600}, 0x123456);
    SetIconNameLine("apple", "a very long word for an apple that will not fit on one line at all");
    DrawIconNameLine(&dc);
    int ink = 0;
    for (int y = 497; y < 497 + GetFontHeight(2); ++y)
        for (int x = 15; x <= 265; ++x)
            ink += surface.GetPixel(x, y) == 0x000000 ? 1 : 0;
    EXPECT_GT(ink, 0);
    EXPECT_EQ(surface.GetPixel(15, 497), 0xDDDDDDu);
    EXPECT_EQ(surface.GetPixel(14, 497), 0x123456u);
    EXPECT_EQ(surface.GetPixel(266, 497), 0x123456u);
    EXPECT_EQ(surface.GetPixel(100, 497 + GetFontHeight(2) + 1), 0x123456u);
}

}  // namespace
