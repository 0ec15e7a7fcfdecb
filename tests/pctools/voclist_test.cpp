// Word lists: which folder entries are lists, and the default lists taking the place of the user's.
#include "pctools/VocList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/paths.h"
#include "tests/support/testsupport.h"

namespace {

// Checks which names a folder search yields and what RestoreDefaultWordLists leaves in WordLists.
// Each test writes small files through testsupport, makes its call and then compares the names
// found or the bytes read back. The expected names are complete lists, so a stray file left in
// WordLists by another test would make the first test fail.
const std::string LONG_NAME(MAX_WORD_LIST_NAME + 1, 'x');

TEST(WordLists, EntriesAreNamedWithoutTheirLastExtensionAndOddNamesAreLeftOut) {
    // a.b.txt loses only its last extension and gives a.b, and noext has none to lose. Two entries
    // must drop out: .hidden, with nothing before its dot, and LONG_NAME, one character over the
    // limit. The name of 32 characters is still accepted.
    const std::vector<std::string> files = {"food.txt", "a.b.txt",          "noext",
                                            ".hidden",  LONG_NAME + ".txt", std::string(32, 'y') + ".txt"};
    for (const std::string& name : files)
        ASSERT_TRUE(testsupport::WriteDataFile("WordLists\\" + name, "w\r\n"));
    std::vector<std::string> names = FindWordListNames("WordLists\\*.*");
    // Sorted because the test does not rely on the order in which the search returns entries.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.b", "food", "noext", std::string(32, 'y')}));
}

TEST(WordLists, TheDefaultsReplaceEveryListOfTheUser) {
    ASSERT_TRUE(testsupport::WriteDataFile("WordLists\\mine.txt", "mine\r\n"));
    ASSERT_TRUE(testsupport::WriteDataFile("WordLists\\food.txt", "old food\r\n"));
    ASSERT_TRUE(testsupport::WriteDataFile("WordLists\\locked.txt", "locked\r\n"));
    // A read-only list has to go like the others, so locked must be missing from the names below.
    ASSERT_TRUE(plat::SetFileAttributes("WordLists\\locked.txt", plat::FILE_ATTR_READONLY));
    ASSERT_TRUE(testsupport::WriteDataFile("VOC\\DEFAULT\\WordLists\\food.txt", "apple\r\npear\r\n"));
    ASSERT_TRUE(testsupport::WriteDataFile("VOC\\DEFAULT\\WordLists\\colours.txt", "red\r\n"));
    // The search with *.* would show this as notes if it were copied, so its absence below proves
    // that it stayed behind.
    ASSERT_TRUE(testsupport::WriteDataFile("VOC\\DEFAULT\\WordLists\\notes.dat", "not a list\r\n"));
    EXPECT_TRUE(RestoreDefaultWordLists());
    std::vector<std::string> names = FindWordListNames("WordLists\\*.*");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"colours", "food"}));
    // food existed on both sides, and the default's text must have replaced "old food".
    EXPECT_EQ(testsupport::ReadDataFile("WordLists\\food.txt"), "apple\r\npear\r\n");
    EXPECT_EQ(testsupport::ReadDataFile("WordLists\\colours.txt"), "red\r\n");
}

TEST(WordLists, WithoutDefaultsNoListIsLeftAndTheFolderNeedNotExist) {
    EXPECT_TRUE(RestoreDefaultWordLists()) << "no folders at all";
    ASSERT_TRUE(testsupport::WriteDataFile("WordLists\\mine.txt", "mine\r\n"));
    // The user's list is removed even though no default takes its place, and that still counts as
    // success.
    EXPECT_TRUE(RestoreDefaultWordLists());
    EXPECT_TRUE(FindWordListNames("WordLists\\*.*").empty());
}

TEST(WordLists, ACopyThatFailsIsReportedAndTheOtherListsAreStillRestored) {
    ASSERT_TRUE(testsupport::WriteDataFile("VOC\\DEFAULT\\WordLists\\food.txt", "apple\r\n"));
    ASSERT_TRUE(testsupport::WriteDataFile("VOC\\DEFAULT\\WordLists\\toys.txt", "ball\r\n"));
    ASSERT_TRUE(plat::CreateFolder("WordLists\\food.txt"));  // a folder where the copy goes
    // One failed copy makes the whole result false, but the lists that could be copied stay in
    // place.
    EXPECT_FALSE(RestoreDefaultWordLists());
    EXPECT_EQ(testsupport::ReadDataFile("WordLists\\toys.txt"), "ball\r\n");
}

}  // namespace
