// The overlay list read from "Maps.def", and user-area names.
#include "screen/overlay.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <random>
#include <string>

#include "base/GlobalSettings.h"
#include "base/io.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "tests/support/fuzz_campaign.h"
#include "tests/support/testsupport.h"
#include "vocab/dbfiles.h"

// Checks how the text of an overlay list becomes entries, categories and a start area, and where
// the name of a user area comes from. ParseMapsDef returns its result, while ReadMapsDef works on
// the file and fills the global vocabulary_maps, which the fixture resets after each test. The
// mutation test sends damaged lists through the fuzz entry point declared here.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// An odd key count raises an assertion report: reports are off in these tests.
class MapsDefTest : public testing::Test {
protected:
    void SetUp() override {
        // The marker file has to be there before InitReporting runs; TearDown deletes it and calls
        // InitReporting again to undo the effect.
        testsupport::WriteDataFile("VOC\\REPORTING.OFF", "");
        InitReporting();
    }
    void TearDown() override {
        plat::DeleteFile("VOC\\REPORTING.OFF");
        InitReporting();
        vocabulary_maps = SVocabularyMaps{};
    }
};

TEST_F(MapsDefTest, EntriesCategoriesAndFilteredLines) {
    const SVocabularyMaps maps = ParseMapsDef(
        "; comment\r\n"
        "\r\n"
        "StartInArea=3\r\n"
        "#IFDEVICE\r\nDeviceOnly\r\nDevice\r\n45\r\n0\r\n#endif\r\n"
        "#IFPC\r\n"
        "Travel\r\nTravel words\r\n45\r\n2\r\n"
        "#CATEGORY School\r\n"
        "Maths\r\nMaths\r\n60\r\n0\r\n"
        "Hidden\r\nnobutton\r\n84\r\n4\r\n"
        "#endcat\r\n"
        "Silent\r\nnobutton\r\n8\r\n0\r\n"
        "Odd\nOdd keys\n13\n0\n");
    // An entry takes four lines: reference, button text, key count and user area. Travel, Maths,
    // Hidden, Silent and Odd make five; Odd has bare line feeds and is read the same way.
    ASSERT_EQ(maps.entries.size(), 5u);
    EXPECT_EQ(maps.entries[0].reference, "Travel") << "the #IFDEVICE block and #IFPC lines are dropped";
    EXPECT_EQ(maps.entries[0].layout, 1);
    EXPECT_EQ(maps.entries[0].user_area, 2);
    EXPECT_FALSE(maps.entries[0].in_category);
    EXPECT_EQ(maps.entries[1].layout, 7);
    EXPECT_TRUE(maps.entries[2].in_category);
    EXPECT_EQ(maps.entries[2].layout, 5);
    EXPECT_FALSE(maps.entries[3].in_category);
    EXPECT_EQ(maps.entries[4].layout, 0) << "an unknown key count";
    EXPECT_EQ(maps.start_area, 3);
    // Travel and Odd count here; Silent is outside a category as well, but its nobutton line gives
    // it no button.
    EXPECT_EQ(maps.uncategorised_buttons, 2);
    ASSERT_EQ(maps.categories.size(), 2u);
    EXPECT_EQ(maps.categories[0].name, "School");
    EXPECT_EQ(maps.categories[0].buttons, 1);
    EXPECT_EQ(maps.categories[0].first_entry, 1);
    EXPECT_EQ(maps.categories[0].entry_count, 2);
    EXPECT_EQ(maps.categories[1].name, BLANK_CATEGORY_NAME);
    EXPECT_EQ(maps.categories[1].buttons, BLANK_LAYOUT_COUNT);
}

TEST_F(MapsDefTest, StartAreaKeysAndAMissingFile) {
    EXPECT_EQ(ParseMapsDef("StartInArea=9\r\n").start_area, 1);
    // In lower case the line is no setting but the reference line of an entry, which counts even
    // though its other three lines are missing.
    EXPECT_EQ(ParseMapsDef("startinarea=4\r\n").entries.size(), 1u) << "the key is case-sensitive";
    const struct {
        int keys, layout;
    } layouts[] = {{4, 4}, {8, 2}, {15, 3}, {45, 1}, {60, 7}, {84, 5}, {12, 0}};
    for (const auto& c : layouts)
        EXPECT_EQ(LayoutForKeyCount(c.keys), c.layout) << c.keys;
    // A missing or unreadable list is put back from the program's own content, with a word to the user.
    for (const bool folder : {false, true}) {
        // The missing file comes first: the folder round leaves Maps.def.BAD behind, so in the
        // other order the check for no such folder would fail.
        plat::DeleteFile("Maps.def");
        if (folder) plat::CreateFolder("Maps.def");
        testsupport::ScriptAnswers({plat::IDOK});
        ReadMapsDef();
        EXPECT_FALSE(vocabulary_maps.categories.empty()) << folder;
        EXPECT_NE(testsupport::GetShownBoxes().back().text.find("Maps.def"), std::string::npos);
        EXPECT_EQ(std::filesystem::is_directory(testsupport::GetDataFolder() + "/Maps.def.BAD"), folder);
    }
    testsupport::WriteDataFile("Maps.def", "Travel\r\nTravel\r\n15\r\n0\r\n");
    ReadMapsDef();
    EXPECT_EQ(vocabulary_maps.entries.size(), 1u);
}

TEST_F(MapsDefTest, MutatedListsNeverCrash) {
    std::mt19937 random(fuzz::Seed(163));
    const std::string valid =
        "StartInArea=2\r\n#CATEGORY "
        "A\r\nx\r\ny\r\n45\r\n1\r\n#ENDCAT\r\n#IFDEVICE\r\nq\r\n#ENDIF\r\nz\r\nnobutton\r\n";
    for (int round = 0, rounds = fuzz::Rounds(3000); round < rounds; ++round) {
        std::string input = valid;
        // One to six characters are replaced, often by ones with a meaning in the format. The cut
        // has to come afterwards: it may leave an empty string, and random() % input.size() needs
        // a size above zero.
        for (int changes = 1 + int(random() % 6); changes > 0; --changes)
            input[random() % input.size()] = "\r\n#;x5 "[random() % 7];
        if (random() % 3 == 0) input.resize(random() % input.size());
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    }
}

TEST_F(MapsDefTest, AreaNamesComeFromMemoryOrTheirFiles) {
    // Area 1 becomes the current area, whose name is taken from area_name instead of a file.
    global_settings.Area.SetClamped(1, 0);
    std::snprintf(area_name, sizeof area_name, "Home");
    ASSERT_EQ(WriteAreaName(3, "School"), 1);
    ASSERT_EQ(WriteAreaName(4, ""), 1);
    plat::DeleteFile(MakeVocPath("AREA.X", 5));
    const struct {
        int area;
        const char* name;
    } cases[] = {{1, "Home"}, {3, "School"}, {4, "Area 4"}, {5, "Area 5"}};
    for (const auto& c : cases) {
        char name[AREA_NAME_LEN + 1];
        GetAreaName(c.area, name);
        EXPECT_STREQ(name, c.name) << c.area;
    }
    // A null name puts back the numbered default, and for the current area area_name changes at
    // once.
    ASSERT_EQ(SetAreaName(1, nullptr), 1);
    EXPECT_STREQ(area_name, "Area 1");
    ASSERT_EQ(SetAreaName(6, "Outings"), 1);
    char name[AREA_NAME_LEN + 1];
    ReadAreaName(6, name);
    EXPECT_STREQ(name, "Outings");
}

}  // namespace
