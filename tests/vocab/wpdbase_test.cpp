// The word-prediction dictionary: numbering, lookup, learning, insertion and deletion with their recency
// renumbering, the limits of the block, and the files with their repair.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "runtime/globals.h"
#include "tests/support/testsupport.h"
#include "vocab/wpdbase.h"

namespace {

// Builds small dictionaries word by word and checks the numbers, recency lists and saved bytes
// that come out. A word's number is its place in the sorted order, so inserting or deleting a word
// shifts the numbers of those after it. The expected numbers below are therefore counted from the
// sorted list, not from the order of the calls. The dictionary is global: WpDictTest resets it
// before each test, and WpDictFilesTest then adds files on disk. An insertion returns the new
// word's number, or a negative code when it is refused.
const char* const WORDS[] = {"want",  "was",  "wash", "wall",  "water",   "carry{i",
                             "apple", "able", "zoo",  "can't", "well-off"};

class WpDictTest : public ::testing::Test {
protected:
    void SetUp() override {
        crnt_language = 0;
        ResetPredictionDict(1);
    }
    // An ASSERT in a helper ends only the helper: after a failed insertion the test goes on with
    // fewer words, and later number mismatches follow from that.
    static void InsertAll(std::initializer_list<const char*> words, int counter = 0) {
        for (const char* w : words)
            ASSERT_GT(InsertPredictionWord(w, WpHeader(0, 0, 0, counter)), 0) << w;
    }
    static std::string Word(int number) {
        char text[WP_MAX_WORD + 1] = "";
        uint32_t header = 0;
        return GetWordByNumber(number, &header, text) ? text : "<none>";
    }
    static uint32_t Header(int number) {
        uint32_t header = 0;
        GetWordByNumber(number, &header, nullptr);
        return header;
    }
    // Copies the entries newest first. A list that is not full ends at its first 0, which is free
    // for this because word numbers start at 1; a full list has no 0 and ends at its size.
    static std::vector<int> List(char letter) {
        int size = 0;
        const uint16_t* list = RecencyList(WpLetterIndex(uint8_t(letter)), &size);
        std::vector<int> out;
        for (int i = 0; i < size && list[i]; ++i)
            out.push_back(list[i]);
        return out;
    }
};

TEST_F(WpDictTest, NumbersFollowAlphabetOrderWhateverTheInsertionOrder) {
    std::vector<std::string> words(std::begin(WORDS), std::end(WORDS));
    std::shuffle(words.begin(), words.end(), std::mt19937(7));
    for (const std::string& w : words)
        ASSERT_GT(InsertPredictionWord(w.c_str(), 0), 0) << w;
    // Apostrophe and hyphen sort before the letters; "{" and the stem are not part of the word.
    const std::vector<std::string> order = {"able", "apple", "can't", "carry{i",  "wall", "want",
                                            "was",  "wash",  "water", "well-off", "zoo"};
    ASSERT_EQ(WordCount(), int(order.size()));
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(Word(int(i) + 1), order[i]);
        // Without a "{", find gives npos and substr keeps the whole word; "carry{i" is looked up
        // as "carry".
        const std::string part = order[i].substr(0, order[i].find('{'));
        EXPECT_EQ(GetWordNumber(part.c_str()), int(i) + 1) << part;
    }
    EXPECT_EQ(GetWordNumber("WANT"), 6) << "case is ignored";
    EXPECT_EQ(Word(12), "<none>");
}

TEST_F(WpDictTest, LookupAndInsertionRefusals) {
    InsertAll({"want", "wanted"});
    struct Case {
        const char* word;
        int number;
        int insert;
    };
    const Case cases[] = {
        {"wa", 0, -4},                                   // two letters
        {"want", 1, -1},                                 // exists
        {"wan", 0, 0},                                   // a prefix only
        {"w\xE9nt", 0, -5},                              // a letter outside the English alphabet
        {"abcdefghijklmnopqrstuvwxyzabcdefghi", 0, -3},  // 35 letters
        {"carry{ieeeeeee", 0, -3},                       // a stem of 8
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetWordNumber(c.word), c.number) << c.word;
        // The 0 of "wan" means "do not insert". If it were stored it would sort before "want" and
        // shift the numbers expected after the loop.
        if (c.insert) {
            EXPECT_EQ(InsertPredictionWord(c.word, 0), c.insert) << c.word;
        }
    }
    EXPECT_EQ(FindFirstWithPrefix("wan"), 1);
    EXPECT_EQ(FindFirstWithPrefix("wante"), 2);
    EXPECT_EQ(FindFirstWithPrefix("x"), 0);
}

// "{" is a higher byte than "z", so comparing raw bytes would put "abcd{xy" last. Number 1 shows
// that the stem is cut off first: "abcd" sorts before "abcde" and "abcdz".
TEST_F(WpDictTest, AStemlessTypedWordFindsItsStoredWordBeforeLongerNeighbours) {
    InsertAll({"abcde", "abcd{xy", "abcdz"});
    EXPECT_EQ(GetWordNumber("abcd"), 1);
    EXPECT_EQ(GetWordNumber("abcde"), 2);
    EXPECT_EQ(GetWordNumber("abcdz"), 3);
}

// The prefixes stop at different depths of the index: "w" spans a whole letter, "wa" one
// second-letter group, "want" and "wante" a part of the third-letter group "wan". The callback
// looks words up during the walk, so a lookup must not disturb it.
TEST_F(WpDictTest, PrefixWalksVisitEveryMatchInOrder) {
    InsertAll({"wall", "want", "wanted", "wants", "was", "water", "well", "whale"});
    auto visit = [](const char* prefix) {
        std::vector<std::string> seen;
        VisitWordsWithPrefix(prefix, [&](const WpWord& w) {
            EXPECT_EQ(GetWordNumber(w.text), w.number);
            seen.push_back(w.text);
            return true;
        });
        return seen;
    };
    EXPECT_EQ(visit("w").size(), 8u);
    EXPECT_EQ(visit("wa"), (std::vector<std::string>{"wall", "want", "wanted", "wants", "was", "water"}));
    EXPECT_EQ(visit("want"), (std::vector<std::string>{"want", "wanted", "wants"}));
    EXPECT_EQ(visit("wante"), (std::vector<std::string>{"wanted"}));
    EXPECT_TRUE(visit("wx").empty());
}

TEST_F(WpDictTest, LearningMovesOnlyTheEntriesAboveTheWord) {
    InsertAll({"aaa", "aab", "aac", "aad", "aae", "aaf"});
    for (int n : {1, 2, 3, 4, 5})
        LearnWord(n);
    ASSERT_EQ(List('a'), (std::vector<int>{5, 4, 3, 2, 1}));
    LearnWord(2);  // at position 3
    EXPECT_EQ(List('a'), (std::vector<int>{2, 5, 4, 3, 1}));
    // Word 2 was learned twice, once in the loop and once on its own, starting from 0.
    EXPECT_EQ(WpCounter(Header(2)), 2);
    EXPECT_TRUE(Header(1) & WP_USED) << "the last entry stays in the list";
}

// The WP_USED mark and the list must agree: when word 8 enters the full list at the front, word 1
// drops off the end and has to lose its mark.
TEST_F(WpDictTest, TheEntryThatFallsOutIsNoLongerRecent) {
    InsertAll({"xaa", "xab", "xac", "xad", "xae", "xaf", "xag", "xah"});  // the 'x' list holds 7 words
    for (int n = 1; n <= 8; ++n)
        LearnWord(n);
    EXPECT_EQ(List('x'), (std::vector<int>{8, 7, 6, 5, 4, 3, 2}));
    EXPECT_FALSE(Header(1) & WP_USED);
    EXPECT_TRUE(Header(2) & WP_USED);
}

// Learning a word whose counter is at 255 first lowers the counters of its whole letter. The
// expected values fit counter - 8 * (counter / 16) in whole numbers: 243 - 120 = 123, 255 - 120 =
// 135, 16 - 8 = 8, and 15 stays as it is.
TEST_F(WpDictTest, AFullCounterAgesEveryWordOfItsLetter) {
    struct Case {
        int counter;
        int aged;
    };
    const Case cases[] = {{243, 123}, {255, 136}, {16, 8}, {15, 15}};
    InsertAll({"xaa", "yaa"});
    ASSERT_GT(InsertPredictionWord("aaa", WpHeader(0, 0, 0, 255)), 0);
    int number = 2;
    for (const Case& c : cases) {
        // The number runs from 2 to 5, so the words are "abc" (243), "abd" (255), "abe" (16) and
        // "abf" (15).
        const std::string word = "ab" + std::string(1, char('a' + number));
        ASSERT_GT(InsertPredictionWord(word.c_str(), WpHeader(0, 0, 0, c.counter)), 0);
        ++number;
    }
    // The counter has to be one that ageing would change, or the last check would prove nothing:
    // 200 would drop to 104.
    SetWordHeader(GetWordNumber("xaa"), WpHeader(0, 0, 0, 200));
    LearnWord(GetWordNumber("aaa"));
    EXPECT_EQ(WpCounter(Header(GetWordNumber("aaa"))), 136) << "255 ages to 135, then counts the use";
    EXPECT_EQ(WpCounter(Header(GetWordNumber("abc"))), 123);
    EXPECT_EQ(WpCounter(Header(GetWordNumber("abd"))), 135);
    EXPECT_EQ(WpCounter(Header(GetWordNumber("abe"))), 8);
    EXPECT_EQ(WpCounter(Header(GetWordNumber("abf"))), 15);
    EXPECT_EQ(WpCounter(Header(GetWordNumber("xaa"))), 200) << "other letters keep their counters";
}

// The sorted words are numbered "baa" 1 to "bad" 4 and "cab" 5 to "cah" 10. "caga" lands between
// "cag" 9 and "cah", so "cah" goes from 10 to 11, and back to 10 once "cab" is deleted. The 'b'
// list keeps its 4, which lies below both changes.
TEST_F(WpDictTest, InsertingAndDeletingRenumberTheListsOfLaterWords) {
    InsertAll({"baa", "bab", "bac", "bad", "cab", "cac", "cad", "cae", "cag", "cah"});
    LearnWord(GetWordNumber("bad"));  // 4
    LearnWord(GetWordNumber("cah"));  // 10
    LearnWord(GetWordNumber("cab"));  // 5
    ASSERT_EQ(List('c'), (std::vector<int>{5, 10}));
    // A word that becomes number 10 moves every entry of 10 or more, in its letter and the later ones.
    ASSERT_EQ(InsertPredictionWord("caga", 0), 10);
    EXPECT_EQ(List('b'), (std::vector<int>{4}));
    EXPECT_EQ(List('c'), (std::vector<int>{5, 11}));
    EXPECT_EQ(Word(11), "cah");
    // Deleting a recent word takes it out of its list; later numbers move down.
    ASSERT_EQ(DeletePredictionWord("cab"), 1);
    EXPECT_EQ(List('c'), (std::vector<int>{10}));
    EXPECT_EQ(Word(10), "cah");
    EXPECT_EQ(DeletePredictionWord("cab"), 0);
    EXPECT_EQ(DeletePredictionWord("ca"), 0);
}

// An empty index is 29 nodes of 6 bytes, from the apostrophe to "{". The last two bytes of a node
// are its length with all that lies below it, low byte first, so an empty node says 6. The strings
// are built with a length because they contain zeros.
TEST_F(WpDictTest, DeletingEveryWordGivesBackTheEmptyIndex) {
    const std::string empty = MakePredictionDictBytes();
    ASSERT_EQ(empty.size(), 29u * 6u);
    EXPECT_EQ(empty.substr(0, 6), std::string("'\0\0\0\6\0", 6));
    EXPECT_EQ(empty.substr(174 - 6), std::string("{\0\0\0\6\0", 6));
    InsertAll({"want", "was", "zebra", "wanted"});
    for (const char* w : {"wanted", "zebra", "was", "want"})
        ASSERT_EQ(DeletePredictionWord(w), 1) << w;
    EXPECT_EQ(MakePredictionDictBytes(), empty);
}

// The lengths nest: 'a' takes 6 + 4 + 4 + 1 = 15 (0x0F) and 'c' 6 + 15 = 21 (0x15). After "t"
// comes 0x1201, low byte first: the low nine bits count 1 word, the rest gives the group's length,
// 4 + 4 + 1 = 9. Only "s" is stored as text, since the index already spells "cat".
TEST_F(WpDictTest, GoldenBytesOfOneWord) {
    ASSERT_EQ(InsertPredictionWord("cats", WpHeader(3, 1, 1, 7)), 1);
    const std::string bytes = MakePredictionDictBytes();
    // 'c' holds one second-letter group 'a' (6 + 4 + 4 + 1 bytes) below its own 6.
    const std::string c_node = bytes.substr(4 * 6, 6);
    EXPECT_EQ(c_node, std::string("c\1\1\0\x15\0", 6));
    const std::string below = bytes.substr(5 * 6, 15);
    const std::string expected = std::string("a\1\1\0\x0F\0", 6) + std::string("t\1\x12\0", 4) +
                                 std::string("\x03\x90\x07\x01", 4) + "s";
    EXPECT_EQ(below, expected);
}

TEST_F(WpDictTest, AFullGroupAndAFullBlockRefuseInsertion) {
    // A third-letter group holds at most 511 words.
    int added = 0;
    for (int i = 0; i < 600; ++i) {
        std::string word = "qqq";
        // Writes i in base 26, lowest digit first, with at least one letter, so that the words all
        // differ: 0 gives "qqqa", 26 gives "qqqab".
        for (int n = i; n > 0 || word.size() == 3; n /= 26)
            word += char('a' + n % 26);
        const int result = InsertPredictionWord(word.c_str(), 0);
        if (result > 0) ++added;
        if (result == -2) break;
    }
    EXPECT_EQ(added, 511);
    // The block: long words until it is full; everything stays readable.
    ResetPredictionDict(0);
    int result = 0;
    std::mt19937 random(3);
    // A full group returns -2 as well. Random first letters spread the words over 26 * 26 * 26 =
    // 17576 groups, so none comes near 511 and the -2 here means the block.
    for (int i = 0; i < 40000 && result != -2; ++i) {
        std::string word;
        for (int k = 0; k < 34; ++k)
            word += char('a' + random() % 26);
        result = InsertPredictionWord(word.c_str(), 0);
    }
    EXPECT_EQ(result, -2);
    EXPECT_LE(PredictionDictBytes(), WP_MAX_MEM);
    std::string reason;
    EXPECT_EQ(LoadPredictionDictBytes(MakePredictionDictBytes(), &reason), 1) << reason;
}

TEST_F(WpDictTest, FileLimitsAreRefused) {
    InsertAll({"want"});
    std::string reason;
    EXPECT_EQ(LoadPredictionDictBytes(std::string(size_t(WP_MAX_MEM) + 1, '\0'), &reason), 0);
    // The recency file has one exact size; 2 bytes are one list entry too few or too many.
    EXPECT_EQ(LoadRecencyBytes(std::string(TOTAL_RECENCY_LIST_SIZE - 2, '\0'), &reason), 0);
    EXPECT_EQ(LoadRecencyBytes(std::string(TOTAL_RECENCY_LIST_SIZE + 2, '\0'), &reason), 0);
    std::string recency(TOTAL_RECENCY_LIST_SIZE, '\0');
    EXPECT_EQ(LoadRecencyBytes(recency, &reason), 1) << reason;
    recency[0] = 1;  // word 1 ("want") in the apostrophe list
    EXPECT_EQ(LoadRecencyBytes(recency, &reason), 0);
    EXPECT_EQ(WordCount(), 1) << "a refused file changes nothing";
}

// Writes a default dictionary of three words with counter 10. The words also stay in memory, so a
// test's own insertions add to them; a test that needs the user's files saves or writes them
// itself.
class WpDictFilesTest : public WpDictTest {
protected:
    void SetUp() override {
        WpDictTest::SetUp();
        InsertAll({"apple", "want", "was"}, 10);
        testsupport::WriteDataFile("VOC\\DEFAULT\\WP_DICT", MakePredictionDictBytes());
        testsupport::WriteDataFile("VOC\\DEFAULT\\WP_REC", MakeRecencyBytes());
    }
};

TEST_F(WpDictFilesTest, SavedFilesLoadBackWithTheirRecentWords) {
    InsertAll({"zeph"});
    LearnWord(GetWordNumber("zeph"));
    std::string message;
    ASSERT_EQ(SavePredictionDict(&message), 1) << message;
    EXPECT_EQ(wp_dict_dirty, 0);
    const std::string dict = MakePredictionDictBytes();
    // Empties the memory, so that what is checked next can only have come from the files.
    ResetPredictionDict(0);
    EXPECT_EQ(LoadPredictionDict(nullptr, &message), int(dict.size()));
    EXPECT_TRUE(message.empty()) << message;
    EXPECT_EQ(MakePredictionDictBytes(), dict);
    EXPECT_EQ(List('z'), (std::vector<int>{GetWordNumber("zeph")}));
}

TEST_F(WpDictFilesTest, AMissingUserDictionaryIsTheBuiltInOne) {
    std::string message;
    ResetPredictionDict(0);
    EXPECT_GT(LoadPredictionDict(nullptr, &message), 0);
    EXPECT_EQ(WordCount(), 3);
    EXPECT_EQ(wp_dict_dirty, 1) << "saved as the user's at the next save";
}

// The false count makes the apostrophe claim 9 words where there are none, while the words
// themselves are intact. All five come back, and the counter 42 can only be from the user's file,
// as the default one has no "zorb".
TEST_F(WpDictFilesTest, ADamagedDictionaryIsRebuiltKeepingTheUsersWords) {
    InsertAll({"zeph", "zorb"}, 42);
    std::string damaged = MakePredictionDictBytes();
    damaged[2] = 9;  // the apostrophe's word count
    testsupport::WriteDataFile("VOC\\WP_DICT", damaged);
    testsupport::WriteDataFile("VOC\\WP_REC", MakeRecencyBytes());
    std::string message;
    ResetPredictionDict(0);
    EXPECT_GT(LoadPredictionDict(nullptr, &message), 0);
    EXPECT_NE(message.find("5 words recovered"), std::string::npos) << message;
    EXPECT_EQ(WordCount(), 5);
    EXPECT_EQ(WpCounter(Header(GetWordNumber("zorb"))), 42);
    EXPECT_EQ(testsupport::ReadDataFile("VOC\\WP_DICT.BAD"), damaged);
    EXPECT_EQ(wp_dict_dirty, 1);
}

// The dictionary file still carries the WP_USED mark of "zeph". With its list refused the mark
// must go too, or it would claim a place in an empty list.
TEST_F(WpDictFilesTest, ADamagedRecencyFileOnlyEmptiesTheLists) {
    InsertAll({"zeph"});
    LearnWord(GetWordNumber("zeph"));
    testsupport::WriteDataFile("VOC\\WP_DICT", MakePredictionDictBytes());
    testsupport::WriteDataFile("VOC\\WP_REC", "short");
    ResetPredictionDict(0);
    std::string message;
    EXPECT_GT(LoadPredictionDict(nullptr, &message), 0);
    EXPECT_EQ(WordCount(), 4);
    EXPECT_TRUE(List('z').empty());
    EXPECT_FALSE(Header(GetWordNumber("zeph")) & WP_USED);
}

TEST_F(WpDictFilesTest, AFailedSaveKeepsTheOldFiles) {
    std::string message;
    ASSERT_EQ(SavePredictionDict(&message), 1);
    const std::string old = testsupport::ReadDataFile("VOC\\WP_DICT");
    InsertAll({"zeph"});
    // Even an empty dictionary takes 174 bytes, so the write breaks off inside the file. The old
    // file must survive whole, and the dirty flag stays set for another try.
    testsupport::FailWritesAfterBytes(100);
    EXPECT_EQ(SavePredictionDict(&message), 0);
    testsupport::StopFailingWrites();
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(wp_dict_dirty, 1);
    EXPECT_EQ(testsupport::ReadDataFile("VOC\\WP_DICT"), old);
}

}  // namespace
