// The icon tutor: its area's records, adding paths, the word of a message, the rebuild from a vocabulary
// and its file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/buffer.h"
#include "runtime/keyqueue.h"
#include "screen/activity.h"
#include "screen/erasevocab.h"
#include "screen/keytable.h"
#include "screen/page.h"
#include "tests/support/testsupport.h"
#include "tests/support/vocab_fixture.h"
#include "vocab/dbfiles.h"
#include "vocab/tutor.h"

namespace {

// Joins the paths of one word in the expected lists, so n paths show n - 1 separators: the tests
// read 9 of them as ten paths.
const std::string SEP(1, char(PATH_SEPARATOR));

// The number is split into its low six bits and the rest, and each part gets + 1 so that no byte
// is zero: AddTutorPath takes the path as a C string and would stop there. Page 12, key 3 gives
// the mark, then 13, 1, 4; page 70 would give 7, 2 for the page.
std::string PageStep(int page, int key) {
    return {char(PAGE_STEP), char((page & 0x3F) + 1), char((page >> 6) + 1), char(key + 1)};
}

// As PageStep, but the row is added to the mark byte itself instead of taking a byte of its own:
// activity 40, row 1, key 2 gives ACTIVITY_STEP + 1, then 41, 1, 3.
std::string ActivityStep(int activity, int row, int key) {
    return {char(ACTIVITY_STEP + row), char((activity & 0x3F) + 1), char((activity >> 6) + 1), char(key + 1)};
}

// Works on the one global tutor area, which SetUp leaves empty. The helpers wrap the
// pointer-and-length calls so that tests can compare whole strings, and AreaWords also checks the
// area's structure.
class TutorTest : public VocabTest {
protected:
    void SetUp() override {
        VocabTest::SetUp();
        global_settings.Area.SetClamped(1, 0);
        // A build that ran out of room stays cancelled until the next one: a build of the empty vocabulary
        // starts the paths added here afresh.
        BuildSearchDatabaseArea(nullptr);
        // Must follow the build above, which uses the same area; the words a test adds then start
        // in an empty one.
        ResetItArea(0);
        status.SetDefaults();
        LoadPageNames();
    }
    // Undoes the settings and page names while the database images still exist; the base class
    // frees them last.
    void TearDown() override {
        status.SetDefaults();
        LoadPageNames();
        VocabTest::TearDown();
    }

    // The word's paths, or "<none>".
    static std::string Paths(const std::string& word) {
        char* data = nullptr;
        const int len = FindTutorWord(word.data(), int(word.size()), &data);
        std::string paths = len >= 0 ? std::string(data, size_t(len)) : "<none>";
        if (data) FreeBuffer(&data);
        return paths;
    }
    // Stores the data as it is, without the ordering and limits that Add applies to paths. The
    // result is 1 when stored, -1 when the word is there already and -10 when its length is not
    // allowed.
    static int Insert(const std::string& word, const std::string& data = "\x01") {
        return InsertTutorWord(word.data(), int(word.size()), data.data(), int(data.size()));
    }
    // Merges one path into the word's list. A result of 1 does not mean that the path was kept:
    // one that the rules leave out also gives 1, and 0 means the build was given up.
    static int Add(const std::string& word, const std::string& path) {
        return AddTutorPath(word.data(), int(word.size()), path.c_str());
    }
    // The words of the area in order, with "|" after each one that ends its group.
    static std::string AreaWords() {
        // Reads the raw bytes instead of asking the tutor's own lookup. A group is 0x80, the first
        // letter of its words and a 32-bit little-endian length that counts these 6 header bytes
        // too; its records follow directly.
        std::string words;
        const uint8_t* p = ITAreaStart;
        while (p[0] == 0x80) {
            const uint32_t length = p[2] | p[3] << 8 | p[4] << 16 | uint32_t(p[5]) << 24;
            // A record starts with its own 16-bit length, whose top bit marks the last record of
            // the group, so 0x7FFF masks that bit off before stepping on.
            for (const uint8_t* r = p + 6; r < p + length; r += (r[0] | r[1] << 8) & 0x7FFF) {
                words += char(p[1]);
                // The first letter stands in the group header, so a record holds just the rest of
                // the word. Five bits count it: at most 31, which makes 32 characters with the
                // first letter.
                words.append(reinterpret_cast<const char*>(r + 4), r[3] & 0x1F);
                words += (r[1] & 0x80) ? "|" : ",";
            }
            p += length;
        }
        EXPECT_EQ(p[0], 0xFF) << "the end marker ends the area";
        // Catches an insert or delete that moved the end of the area without keeping the count of
        // used bytes in step.
        EXPECT_EQ(it_mem_used, EndOfIT - ITAreaStart);
        return words;
    }
    // For tests that want the word alone: the activity and page results are declined with null
    // pointers.
    static std::string Word(const char* msg) {
        char word[IT_MAX_WORD + 1];
        const int len = MakeTutorWord(msg, word, nullptr, nullptr);
        EXPECT_EQ(len, int(std::strlen(word)));
        return word;
    }
};

// Inserts out of order and expects sorted groups. The \xE9 group comes after "b", so bytes compare
// as unsigned; as signed characters it would come first.
TEST_F(TutorTest, WordsAreKeptInGroupsInByteOrder) {
    EXPECT_EQ(Insert("a"), 1);
    EXPECT_EQ(Insert("ab"), 1);
    EXPECT_EQ(Insert("aa"), 1);
    EXPECT_EQ(Insert("b"), 1);
    EXPECT_EQ(Insert("\xE9t\xE9"), 1);
    EXPECT_EQ(Insert("ab"), -1);
    EXPECT_EQ(AreaWords(), "a,aa,ab|b|\xE9t\xE9|");
    EXPECT_EQ(it_dirty, 1);

    EXPECT_EQ(DeleteTutorWord("b", 1), 1) << "the only word of its group takes the link along";
    EXPECT_EQ(AreaWords(), "a,aa,ab|\xE9t\xE9|");
    // The last-record bit has to move from "ab" to "aa", or a walk through the group would find no
    // end mark.
    EXPECT_EQ(DeleteTutorWord("ab", 2), 1) << "the word before the last one becomes the last";
    EXPECT_EQ(AreaWords(), "a,aa|\xE9t\xE9|");
    EXPECT_EQ(DeleteTutorWord("ab", 2), -1);
    EXPECT_EQ(Paths("aa"), "\x01");
    EXPECT_EQ(Paths("x"), "<none>");

    // The empty word and the 33-character word each raise one report. The count must be exact,
    // since an unused answer fails the test as well.
    ExpectReports(2);
    EXPECT_EQ(Insert(""), -10);
    EXPECT_EQ(Insert(std::string(33, 'a')), -10);
    EXPECT_EQ(Insert(std::string(32, 'a')), 1);
}

TEST_F(TutorTest, AFullAreaRefusesAWordItCannotHold) {
    const std::string data(8000, '\x05');
    int inserted = 0;
    for (int i = 0; Insert("w" + std::to_string(i), data) == 1; ++i)
        ++inserted;
    // The 12 bytes are the 6 an empty area already counts plus the 6 of the one group header. A
    // record takes 8000 bytes of data, 4 of header and up to three digits; the "w" is held once,
    // in the group.
    EXPECT_EQ(inserted, (IT_MAX_MEM - 12) / (8000 + 4 + 3));
    EXPECT_LE(it_mem_used, IT_MAX_MEM);
    EXPECT_FALSE(bTutorRecordFits("zz", 2, data.data(), int(data.size())));
    // Called for its checks alone: the refused insert must leave the end marker and the byte count
    // intact.
    AreaWords();
}

// Adds the longest path first, so each further one has to be placed before those already there.
TEST_F(TutorTest, PathsAreKeptInOrderOfTheirStepsUpToTen) {
    // Ten paths of 2 to 11 steps (each its own first icon, so no two have the same ends).
    for (int i = 10; i >= 1; --i) {
        std::string path(size_t(i + 1), char(i));
        ASSERT_EQ(Add("word", path), 1);
    }
    const std::string ten = Paths("word");
    EXPECT_EQ(std::count(ten.begin(), ten.end(), SEP[0]), 9);
    EXPECT_EQ(ten.substr(0, 3), "\x01\x01" + SEP) << "fewest steps first";

    // Returns 1 although nothing is added: twelve steps are more than the eleven of the longest
    // path kept, and the list is full.
    EXPECT_EQ(Add("word", std::string(12, char(20))), 1);
    EXPECT_EQ(Paths("word"), ten) << "an eleventh path longer than all ten is not added";
    EXPECT_EQ(Add("word", Icons({30})), 1);
    const std::string now = Paths("word");
    EXPECT_EQ(now.substr(0, 2), Icons({30}) + SEP) << "a shorter one goes first";
    // Eleven bytes of value 10 were the longest of the first ten paths, the one that has to make
    // room for the one-step path.
    EXPECT_EQ(now.find(std::string(11, char(10))), std::string::npos) << "and drops the longest";
    EXPECT_EQ(std::count(now.begin(), now.end(), SEP[0]), 9);
}

// The rule looks one way: a longer path is left out when a shorter one with the same first and
// last step is there, but a shorter one that comes later does not remove the longer.
TEST_F(TutorTest, APathWithTheSameEndsAsAShorterOneIsNotAdded) {
    ASSERT_EQ(Add("dog", Icons({1, 2, 3})), 1);
    EXPECT_EQ(Add("dog", Icons({1, 5, 6, 3})), 1);
    EXPECT_EQ(Paths("dog"), Icons({1, 2, 3})) << "same first and last step, more steps";
    EXPECT_EQ(Add("dog", Icons({1, 3})), 1);
    EXPECT_EQ(Paths("dog"), Icons({1, 3}) + SEP + Icons({1, 2, 3})) << "a shorter one is added before";
    EXPECT_EQ(Add("dog", PageStep(7, 2)), 1);
    EXPECT_EQ(Add("dog", ActivityStep(9, 3, 1)), 1);
    // The order follows from the step counts 1, 2, 3 and 4: the activity step in row 3 counts 3 +
    // 1.
    EXPECT_EQ(Paths("dog"),
              PageStep(7, 2) + SEP + Icons({1, 3}) + SEP + Icons({1, 2, 3}) + SEP + ActivityStep(9, 3, 1))
        << "a page step counts 1, an activity step its row + 1";
    // One icon, one page step and an activity step in row 3 make 1 + 1 + 4 = 6, although the path
    // is nine bytes long.
    EXPECT_EQ(CountPathSteps((Icons({4}) + PageStep(7, 2) + ActivityStep(9, 3, 1)).c_str()), 6);
}

TEST_F(TutorTest, TheSearchDatabaseKeepsFortyPathsAndEverySequence) {
    // This global switch makes AddTutorPath follow the search database's rules: paths with the
    // same ends are all kept, and the limit per word is higher. It is put back by hand at the end.
    search_db_in_area = 1;
    ASSERT_EQ(Add("cat", Icons({1, 2, 3})), 1);
    EXPECT_EQ(Add("cat", Icons({1, 5, 6, 3})), 1);
    EXPECT_EQ(Paths("cat"), Icons({1, 2, 3}) + SEP + Icons({1, 5, 6, 3}));
    // Offers 45 different two-step paths, five more than are kept.
    for (int i = 0; i < 45; ++i)
        Add("many", Icons({i, i + 1}));
    const std::string many = Paths("many");
    EXPECT_EQ(std::count(many.begin(), many.end(), SEP[0]), IT_MAX_SEARCH_PATHS - 1);
    search_db_in_area = 0;
}

TEST_F(TutorTest, TheWordOfAMessage) {
    WritePageRecord(12, 1, "Food", nullptr);
    ASSERT_EQ(CreateActivityHeader("", "Games", "", 1, 0, 33, 0xFFFFFF, 0), DB_OK);
    struct SCase {
        const char* msg;
        const char* word;
        int activity, page;
    };
    // -1 stands for no activity or no page. The cases cover dropped quotes and end punctuation,
    // text from "[" on, and codes that hide or show text. One literal is split before "both"
    // because "b" is a hex digit and would be read as part of \x76.
    const SCase cases[] = {
        {"Hello there!", "hello there", -1, -1},
        {"  \"Quoted\"", "quoted", -1, -1},
        {"I want [that]", "i want", -1, -1},
        {"Eat \xA4\x8C(Food)", "eat", -1, 12},
        {"\xA4\x8B(Games)", "", 33, -1},
        {"\xA4\x8D(Food)\xA4\xB3(Food)", "", -1, 12},
        {"\xA4\x10secret\xA4\x10open", "open", -1, -1},
        {"\xA4\x75spoken\xA4\x74shown", "shown", -1, -1},
        {"\xA4\x75spoken\xA4\x76"
         "both",
         "both", -1, -1},
        {"Hi\xA4\x37", "hi", -1, -1},
        {"...", "", -1, -1},
    };
    for (const SCase& c : cases) {
        char word[IT_MAX_WORD + 1];
        // Both start at 0, so the expected -1 shows that the call writes them even when the
        // message names neither.
        int activity = 0, page = 0;
        const int len = MakeTutorWord(c.msg, word, &activity, &page);
        EXPECT_STREQ(word, c.word) << c.msg;
        EXPECT_EQ(len, int(std::strlen(c.word))) << c.msg;
        EXPECT_EQ(activity, c.activity) << c.msg;
        EXPECT_EQ(page, c.page) << c.msg;
    }
    const std::string forty(40, 'x');
    // A word that is too long is cut to 31 characters and closed with the mark, 32 in all, which
    // is the longest word Insert accepts.
    EXPECT_EQ(Word(forty.c_str()), std::string(31, 'x') + char(LONG_WORD_MARK));
    EXPECT_EQ(status.ITShowActKey, 0);
    // The result is not used: making the word of this message switches the setting on as a side
    // effect.
    Word("\xA4\x2B");
    EXPECT_EQ(status.ITShowActKey, 1) << "CHOOSE-ACTIVITY shows activity keys in the tutor";
    EXPECT_EQ(CountDeleteCharCodes("\xA4\x37\xA4\x37ing"), 2);
}

// Unlike the word of a message, the text keeps its capitals, and one that is too long is cut at 32
// characters without a mark.
TEST_F(TutorTest, ListItemTextsShowFunctionsByName) {
    char text[IT_MAX_WORD + 1];
    GetListItemText("\xA4\x5E", text);
    EXPECT_STREQ(text, "ICON\nTUTOR");
    GetListItemText("Plain", text);
    EXPECT_STREQ(text, "Plain");
    GetListItemText(std::string(40, 'y').c_str(), text);
    EXPECT_EQ(std::string(text), std::string(32, 'y'));
}

TEST_F(TutorTest, TheLinkDepthFollowsTheLayout) {
    // Each row is a Locations value, the depth for pages and the depth for activities, which is
    // one more. A step of another kind gives 3 whatever the layout.
    const int cases[][3] = {{1, 3, 4}, {2, 5, 6}, {4, 5, 6}, {5, 2, 3}, {7, 2, 3}};
    for (const auto& c : cases) {
        status.Locations.SetClamped(c[0]);
        EXPECT_EQ(GetMaxLinkDepth(PAGE_STEP), c[1]) << c[0];
        EXPECT_EQ(GetMaxLinkDepth(ACTIVITY_STEP), c[2]) << c[0];
        EXPECT_EQ(GetMaxLinkDepth(0), 3);
    }
}

TEST_F(TutorTest, MarksKeepPagesAndActivitiesApart) {
    EXPECT_EQ(SetMaskMark(70, PAGE_STEP), DB_OK);
    EXPECT_EQ(IsMaskMarkSet(70, PAGE_STEP), 1);
    EXPECT_EQ(IsMaskMarkSet(70, ACTIVITY_STEP), 0);
    // The mark is an ordinary record under key 198 of the page. Page 70 splits into 6 and 1,
    // without the + 1 of path bytes, because record keys carry a length and may hold zeros.
    EXPECT_EQ(FetchMessage(PAGE_AREA, std::string{char(70 & 0x3F), char(70 >> 6), char(198)}), "\x01");
    EXPECT_EQ(ClearMaskMark(70, PAGE_STEP), DB_OK);
    EXPECT_EQ(IsMaskMarkSet(70, PAGE_STEP), 0);
    EXPECT_EQ(SetMaskMark(70, 3), DB_BAD_KEY);
}

// A small vocabulary: core sequences, a page behind a sequence and behind a tool key, an activity behind
// a sequence link record, and a page that links back to itself.
class TutorRebuildTest : public TutorTest {
protected:
    void SetUp() override {
        TutorTest::SetUp();
        // GetMaxLinkDepth gives 2 for pages and 3 for activities here, and "round" lies two pages
        // deep: Food, then Loop.
        status.Locations.SetClamped(7);
        WritePageRecord(12, 1, "Food", nullptr);
        WritePageRecord(13, 1, "Loop", nullptr);
        ASSERT_EQ(CreateActivityHeader("", "Games", "", 1, 0, 40, 0xFFFFFF, 0), DB_OK);
        Store(ORV_AREA, "\x01", "Yes.");
        // This message and the one of icon 4 alone become the same word once the capitals are
        // gone, so "i want that" ends up with two paths.
        Store(ORV_AREA, "\x02\x03", "I want that");
        Store(ORV_AREA, "\x04\x05", "want that");
        Store(ORV_AREA, "\x04", "I WANT THAT");
        Store(ORV_AREA, "\x06", "\xA4\x8C(Food)");
        Store(ORV_AREA, "\x8F", "icon 143");
        StorePageKey(12, 3, "Apple");
        StorePageKey(12, 4, "\xA4\x8C(Loop)");
        StorePageKey(13, 0, "\xA4\x8C(Loop)");
        StorePageKey(13, 1, "Round");
        Store(ACT_AREA, "L\x02", "\xA4\x8C(Food)");
        // The key is the activity's low six bits and the rest, then row 1 and key 2. In the record
        // below, "0" is character 48 and "(" is character 40, the number of this activity.
        Store(ACT_AREA, std::string{char(40), 0, 1, 2}, "Ball");
        Store(SPELL_AREA, "0\x07\x08", "(");  // {48} + sequence: activity 40
        // The stores above set these flags. Cleared, they make the vocabulary look saved, so a
        // rebuild neither saves it first nor builds the search database.
        orv_area_dirty = page_area_dirty = act_area_dirty = spell_area_dirty = keys_dirty = 0;
        search_db_due = 0;
    }
    // Returns nothing because ASSERT_EQ needs a void function; a failure leaves this helper but
    // not the test that called it.
    static void StorePageKey(int page, int key, const std::string& msg) {
        ASSERT_EQ(Store(PAGE_AREA, std::string{char(page & 0x3F), char(page >> 6), char(key)}, msg), DB_OK);
    }
};

TEST_F(TutorRebuildTest, EveryWordOfTheVocabularyCanBeFound) {
    RebuildIconTutor(nullptr);
    EXPECT_EQ(status.ITNeedsBuilt, 0);
    EXPECT_EQ(it_dirty, 1);
    EXPECT_EQ(Paths("yes"), Icons({1}));
    // One step goes before two, although the two-icon sequence was stored first.
    EXPECT_EQ(Paths("i want that"), Icons({4}) + SEP + Icons({2, 3}));
    EXPECT_EQ(Paths("want that"), Icons({4, 5}));
    // Stands for the tool key record "L\x02". The key number is added to the mark, so this step is
    // a single byte.
    const std::string tool(1, char(TOOL_STEP + 2));
    EXPECT_EQ(Paths("apple"), tool + PageStep(12, 3) + SEP + Icons({6}) + PageStep(12, 3))
        << "of two paths with as many steps the one found first comes first";
    EXPECT_EQ(Paths("round"),
              tool + PageStep(12, 4) + PageStep(13, 1) + SEP + Icons({6}) + PageStep(12, 4) + PageStep(13, 1))
        << "the page that links to itself is walked once per path";
    // The shown activity costs 2 steps for row 1; going through icons 7 and 8 first makes it 4, so
    // that path comes second.
    EXPECT_EQ(Paths("ball"), ActivityStep(40, 1, 2) + SEP + Icons({7, 8}) + ActivityStep(40, 1, 2))
        << "a shown activity is reached from its row, and from the sequence that sets it";
    EXPECT_EQ(Paths("icon 143"), "<none>") << "icon 143 + 1 would read as a page step";
    AreaWords();
}

TEST_F(TutorRebuildTest, MarkedPagesAndActivitiesAreLeftOut) {
    SetMaskMark(13, PAGE_STEP);
    SetMaskMark(40, ACTIVITY_STEP);
    // Marks are stored as records and so count as changes; without this the rebuild would save the
    // vocabulary first.
    page_area_dirty = act_area_dirty = 0;
    RebuildIconTutor(nullptr);
    EXPECT_EQ(Paths("round"), "<none>");
    EXPECT_EQ(Paths("ball"), "<none>");
    EXPECT_NE(Paths("apple"), "<none>");
}

// Goes through SaveDatabase alone: a save rebuilds when a store has made the tutor due, and leaves
// it alone otherwise.
TEST_F(TutorRebuildTest, ASaveRebuildsTheTutorAfterAStoreAndAnErase) {
    ASSERT_EQ(SaveDatabase(0, 0, 0, 0), 1);
    EXPECT_EQ(Paths("yes"), "<none>") << "nothing changed, nothing due";
    ASSERT_EQ(Store(ORV_AREA, "\x09", "New word"), DB_OK);
    ASSERT_EQ(SaveDatabase(0, 0, 0, 0), 1);
    EXPECT_EQ(Paths("new word"), Icons({9}));
    EXPECT_EQ(testsupport::ReadDataFile("VOC\\TUTOR.1"), MakeTutorFileBytes());
    EXPECT_EQ(it_dirty, 0);

    EXPECT_EQ(EraseVocabulary(0), 1);
    // The erase empties the tutor at once, before any save; the save then writes a file of just
    // the end marker.
    EXPECT_EQ(Paths("new word"), "<none>");
    ASSERT_EQ(SaveDatabase(0, 0, 0, 0), 1);
    EXPECT_EQ(testsupport::ReadDataFile("VOC\\TUTOR.1"), std::string(1, char(0xFF)))
        << "the emptied tutor replaces the old file";
}

TEST_F(TutorRebuildTest, UnsavedChangesAreSavedBeforeTheRebuild) {
    ASSERT_EQ(Store(ORV_AREA, "\x0A", "Fresh"), DB_OK);
    status.ITManualUpd.SetClamped(1);
    RebuildIconTutor(nullptr);
    EXPECT_EQ(orv_area_dirty, 0);
    EXPECT_TRUE(testsupport::DataFileExists("VOC\\ORVANDEL.1"));
    EXPECT_EQ(Paths("fresh"), Icons({10}))
        << "asked for by hand, the rebuild happens also with manual update";
}

TEST_F(TutorRebuildTest, TheFileIsSavedAndLoadedByteForByte) {
    RebuildIconTutor(nullptr);
    const std::string bytes = MakeTutorFileBytes();
    ASSERT_EQ(SaveTutorFile(), 1);
    EXPECT_EQ(testsupport::ReadDataFile("VOC\\TUTOR.1"), bytes);
    // Empties the area so that what is compared next can come from the file alone.
    ResetItArea(0);
    EXPECT_EQ(LoadTutorFile(1), 1);
    EXPECT_EQ(MakeTutorFileBytes(), bytes);
    EXPECT_EQ(it_dirty, 0);
    EXPECT_EQ(Paths("apple").empty(), false);
    ASSERT_EQ(SaveTutorFile(), 1);
    EXPECT_EQ(testsupport::ReadDataFile("VOC\\TUTOR.1"), bytes);

    ResetItArea(0);
    // Loading gives 1 for a sound file, 0 for a missing one and -1 for a refused one; the last two
    // leave the tutor marked to be built.
    EXPECT_EQ(LoadTutorFile(2), 0) << "missing";
    EXPECT_EQ(status.ITNeedsBuilt, 1);
}

// Bytes of a sound file with one damage each.
TEST_F(TutorRebuildTest, DamagedFilesAreRefusedAndTheTutorBuiltAgain) {
    RebuildIconTutor(nullptr);
    const std::string sound = MakeTutorFileBytes();
    ResetItArea(0);
    // Overwrites bytes in place, so the file keeps its length and the damage lies in the content.
    auto damaged = [&](size_t at, const std::string& with) {
        return sound.substr(0, at) + with + sound.substr(at + with.size());
    };
    // The offsets fall in the first group: 0 to 5 are its header with the length from 2, 6 and 7
    // the first record's length, 9 the length of the rest of its word. The last byte of the file
    // belongs to a path list.
    const std::string cases[] = {
        "",
        "\x00" + sound.substr(1),
        sound.substr(0, sound.size() - 1),
        sound + "\x80",
        damaged(1, "\x81"),                                     // not a link
        damaged(3, "\x07"),                                     // a group length past the end
        damaged(7, std::string(1, char(sound[7] ^ 0x80))),      // the last-record bit moved
        damaged(9, "\x3F"),                                     // a rest length past the record
        damaged(sound.size() - 1, std::string(1, '\0')),        // a zero byte in a path
        damaged(sound.size() - 1, std::string(1, char(0xFF))),  // a path list ending in a separator
    };
    for (const std::string& bytes : cases) {
        std::string why;
        EXPECT_EQ(LoadTutorFileBytes(bytes, 0, &why), 0) << testing::PrintToString(bytes);
        EXPECT_FALSE(why.empty());
        // 6 is what an empty area counts.
        EXPECT_EQ(it_mem_used, 6) << "nothing of a refused file enters the area";
    }
    // Writes the case with the group length past the end, to take a refusal through the file, its
    // message box and the build that follows.
    testsupport::WriteDataFile("VOC\\TUTOR.1", cases[5]);
    testsupport::ScriptAnswers({plat::IDOK});
    EXPECT_EQ(LoadTutorFile(1), -1);
    EXPECT_EQ(status.ITNeedsBuilt, 1);
    ASSERT_EQ(SaveDatabase(0, 0, 0, 0), 1);
    EXPECT_EQ(testsupport::ReadDataFile("VOC\\TUTOR.1"), sound) << "the next save builds it again";
    EXPECT_EQ(status.ITNeedsBuilt, 0);
}

// The word search database follows the vocabulary: every stored or deleted record makes it due, and a due
// one is built again before a tutor rebuild and before the one in the area is saved or gives the area back.
TEST_F(TutorRebuildTest, ADueSearchDatabaseIsBuiltBeforeTheTutorAndBeforeItIsSaved) {
    // Whether "DASEARCH.1" holds the word (the file is read into the area, which it replaces).
    auto search_file_holds = [](const std::string& word) {
        // Loading puts the search database in the tutor's place, so the steps after a call start
        // with it in the area.
        return LoadSearchDatabaseFile(1) == 1 && Paths(word) != "<none>";
    };
    ASSERT_EQ(Store(PAGE_AREA, std::string{char(TOOLBOX_PAGE), 0, 1}, "Tool"), DB_OK);
    EXPECT_EQ(search_db_due, 0) << "a toolbox key: every start loads the toolbox";
    ASSERT_EQ(DeleteDbRecord(ORV_AREA, "\x8F", 1), DB_OK);
    EXPECT_EQ(search_db_due, 1) << "a deleted record";
    search_db_due = 0;
    ASSERT_EQ(Store(ORV_AREA, "\x09", "Zebra"), DB_OK);
    EXPECT_EQ(search_db_due, 1) << "a stored record";
    // Makes the store look saved, so that the rebuilds below do not save the vocabulary first.
    orv_area_dirty = 0;

    status.NoZEPHSearch.SetClamped(1);
    RebuildIconTutor(nullptr);
    EXPECT_FALSE(testsupport::DataFileExists("VOC\\DASEARCH.1"))
        << "a database that does not fit is not tried";
    status.NoZEPHSearch.SetClamped(0);
    RebuildIconTutor(nullptr);
    EXPECT_EQ(search_db_due, 0);
    EXPECT_EQ(search_db_in_area, 0);
    EXPECT_EQ(Paths("zebra"), Icons({9})) << "the tutor is built after the search database";
    ASSERT_EQ(SaveTutorFile(), 1);
    EXPECT_TRUE(search_file_holds("zebra"));

    ASSERT_EQ(Store(ORV_AREA, "\x0A", "Yak"), DB_OK);
    ASSERT_EQ(SaveTutorFile(), 1);
    EXPECT_EQ(search_db_due, 0);
    EXPECT_TRUE(search_file_holds("yak")) << "saved after it was built again";

    ASSERT_EQ(Store(ORV_AREA, "\x0B", "Gnu"), DB_OK);
    EXPECT_EQ(it_dirty, 0);
    // Has to build and save the due database before it loads the tutor back, since both use the
    // same area; the file is checked for "gnu" below.
    RestoreTutorArea();
    EXPECT_EQ(search_db_in_area, 0);
    EXPECT_EQ(Paths("yes"), Icons({1})) << "the tutor is back";
    EXPECT_TRUE(search_file_holds("gnu"));

    // A build cancelled from its pop-up leaves the file as it was and the database due; nothing is saved
    // in its place.
    const std::string tutor_file = testsupport::ReadDataFile("VOC\\TUTOR.1");
    const std::string search_file = testsupport::ReadDataFile("VOC\\DASEARCH.1");
    // Gives 1500 different two-icon keys: the first byte runs from 20 to 119, the second from 20
    // to 34, so number 1499 is 119, 34. The long walk is what the key press below cancels.
    for (int i = 0; i < 1500; ++i)
        Store(ORV_AREA, std::string{char(20 + i % 100), char(20 + i / 100)}, "word " + std::to_string(i));
    PushKeyEvent(0, 1);
    // The save still reports success although the build was cancelled; the flag that stays set is
    // what tells that the database is out of date.
    EXPECT_EQ(SaveTutorFile(), 1);
    EXPECT_EQ(search_db_due, 1);
    EXPECT_EQ(testsupport::ReadDataFile("VOC\\DASEARCH.1"), search_file);
    EXPECT_EQ(testsupport::ReadDataFile("VOC\\TUTOR.1"), tutor_file);
}

TEST_F(TutorRebuildTest, ASearchDatabaseFileMayHoldFortyPaths) {
    search_db_in_area = 1;
    // Twenty paths lie between the two limits, ten for the tutor and forty for the search
    // database, so the same bytes are refused as the one and accepted as the other.
    for (int i = 0; i < 20; ++i)
        Add("many", Icons({i, i + 1}));
    search_db_in_area = 0;
    const std::string bytes = MakeTutorFileBytes();
    ResetItArea(0);
    std::string why;
    EXPECT_EQ(LoadTutorFileBytes(bytes, 0, &why), 0) << "too many paths for the tutor";
    EXPECT_EQ(LoadTutorFileBytes(bytes, 1, &why), 1);
}

TEST_F(TutorTest, AFullAreaTurnsTheTutorOff) {
    const std::string data(8000, '\x05');
    for (int i = 0; Insert("w" + std::to_string(i), data) == 1; ++i) {
    }
    // The large records stop while a gap of up to some 8000 bytes may remain; short words fill it
    // until even a small record no longer fits.
    for (int i = 0; Insert("x" + std::to_string(i), "\x01") == 1; ++i) {
    }
    EXPECT_EQ(Add("another", Icons({1})), 0);
    EXPECT_EQ(Paths("another"), "<none>");
    EXPECT_EQ(status.NoIconTutor, 1);
    EXPECT_EQ(status.ITManualUpd, 1);
    // "w1" is already there, yet it gets no path either. The cancelled state lasts until the next
    // build, which is why SetUp runs one.
    EXPECT_EQ(Add("w1", Icons({2})), 0) << "the build stays cancelled";
}

TEST_F(TutorRebuildTest, ACancelledRebuildStaysDue) {
    for (int i = 0; i < 1500; ++i)
        Store(ORV_AREA, std::string{char(20 + i % 100), char(20 + i / 100)}, "word " + std::to_string(i));
    // Without this the rebuild would first save the stores above.
    orv_area_dirty = 0;
    search_db_due = 0;  // the Cancel is for the tutor's own walk
    PushKeyEvent(0, 1);
    RebuildIconTutor(nullptr);
    EXPECT_EQ(status.ITNeedsBuilt, 1);
    EXPECT_EQ(Paths("word 1499"), "<none>");
    // The key press was used up by the first try, so this one runs to its end and finds the last
    // word stored.
    RebuildIconTutor(nullptr);
    EXPECT_EQ(status.ITNeedsBuilt, 0);
    EXPECT_NE(Paths("word 1499"), "<none>");
}

}  // namespace
