// The word search database: its file, the lookup of typed words, the sequences offered and the plural rules
// of written words.
#include "pctools/wwisearch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "pctools/prefs.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "screen/activity.h"
#include "screen/keytable.h"
#include "screen/page.h"
#include "tests/pctools/wwi_fixture.h"
#include "tests/support/testsupport.h"
#include "vocab/dbfiles.h"
#include "vocab/tutor.h"

namespace {

class SearchTest : public WwiVocabularyTest {
protected:
    // Each item gives one token and a trailing space, so two core icons read "3 4 ". A core item
    // prints the last byte of its core_codes, which must not be empty; going through uint8_t keeps
    // bytes above 127 from printing as negative numbers. Every other kind prints "ref ", so a test
    // that must tell MORE from ACTIVITY_KEY has to look at the kinds itself.
    static std::string Codes(const SSequenceDescription& d) {
        std::string codes;
        for (const SSequenceItem& item : d.items)
            codes += item.kind == ESequenceItem::CORE
                         ? std::to_string(int(uint8_t(item.core_codes.back()))) + " "
                         : std::string("ref ");
        return codes;
    }
};

TEST_F(SearchTest, TheDatabaseIsBuiltSavedAndLoadedFromItsFile) {
    ASSERT_EQ(EnsureSearchDatabase(), 1);
    EXPECT_TRUE(plat::FileExists("VOC\\DASEARCH.1"));
    EXPECT_EQ(search_database.plural_marker, std::string("\x07"));
    const std::string file = testsupport::ReadDataFile("VOC\\DASEARCH.1");
    // Both the area and the state are emptied, so the second EnsureSearchDatabase cannot succeed
    // on what the first left in memory. The file bytes were read before this and serve as the
    // reference.
    ResetItArea(0);
    search_database = SSearchDatabaseState{};
    ASSERT_EQ(EnsureSearchDatabase(), 1);
    EXPECT_EQ(MakeTutorFileBytes(), file) << "loaded, not rebuilt";
    // The braces switch the first five options off explicitly, whereas SLookupOptions{} takes the
    // defaults the struct declares.
    EXPECT_TRUE(LookUpWord("pear", SLookupOptions{false, false, false, false, false}))
        << "a page-first word is found by the vocabulary search";
    EXPECT_FALSE(LookUpWord("pear ", SLookupOptions{})) << "but not while typing";
}

TEST_F(SearchTest, DamagedTruncatedAndOversizedFilesAreRefusedAndRebuilt) {
    ASSERT_EQ(EnsureSearchDatabase(), 1);
    const std::string good = testsupport::ReadDataFile("VOC\\DASEARCH.1");
    // In order: an empty file, the first half, a changed first byte, and a tail of IT_MAX_MEM
    // bytes that takes the size past that limit however small the good file is.
    const std::vector<std::string> bad = {
        std::string(),
        good.substr(0, good.size() / 2),
        std::string("\x01") + good.substr(1),
        good + std::string(IT_MAX_MEM, '\x80'),
    };
    for (const std::string& bytes : bad) {
        SCOPED_TRACE(bytes.size());
        ASSERT_TRUE(testsupport::WriteDataFile("VOC\\DASEARCH.1", bytes));
        // Every pass starts from empty memory, otherwise the database of the previous pass could
        // answer the lookup below.
        ResetItArea(0);
        search_database = SSearchDatabaseState{};
        // The OK answer has to be in place before the call that may ask for it.
        testsupport::ScriptAnswers({plat::IDOK});
        ASSERT_EQ(EnsureSearchDatabase(), 1);
        // Comparing with the first file also requires that building twice from the same vocabulary
        // gives the same bytes.
        EXPECT_EQ(testsupport::ReadDataFile("VOC\\DASEARCH.1"), good) << "rebuilt and saved again";
        EXPECT_TRUE(LookUpWord("eat ", SLookupOptions{}));
    }
}

TEST_F(SearchTest, TypedWordsAreFoundOnlyThroughUsableSequences) {
    ASSERT_EQ(EnsureSearchDatabase(), 1);
    // Capitals and a closing space or comma make no difference, and "eat" needs no separator at
    // all. Empty text finds nothing, and neither does the last entry, 26 letters plus 7.
    struct Case {
        const char* text;
        bool found;
    } cases[] = {
        {"want ", true},   {"WANT,", true},  {"eat", true},
        {"i want ", true}, {"pear ", false}, {"nothing ", false},
        {"", false},       {"ball ", true},  {"abcdefghijklmnopqrstuvwxyzabcdefg", false},  // 33 characters
    };
    for (const Case& c : cases)
        EXPECT_EQ(LookUpWord(c.text, SLookupOptions{}), c.found) << c.text;
    // "ball " was found with the defaults in the table above, so core_only is the one thing that
    // turns the result round.
    SLookupOptions core_only;
    core_only.core_only = true;
    EXPECT_FALSE(LookUpWord("ball ", core_only)) << "an activity-first sequence with Core Only";
}

TEST_F(SearchTest, ChoicesComeFewestItemsFirstAndTheChooserPicks) {
    ASSERT_EQ(EnsureSearchDatabase(), 1);
    std::vector<SSequenceDescription> choices = CollectSequenceChoices("want ", SLookupOptions{});
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_EQ(Codes(choices[0]), "2 ");
    EXPECT_EQ(Codes(choices[1]), "3 4 ");
    int asked = 0;
    // The chooser returns a zero-based index into the offered list, so 1 picks "3 4 ". It holds a
    // reference to the local asked and must not be called after this test ends; the last chooser
    // set below captures nothing.
    SetSequenceChooser([&](const std::string& word, const std::vector<SSequenceDescription>& offered) {
        ++asked;
        EXPECT_EQ(word, "want ");
        EXPECT_EQ(offered.size(), 2u);
        return 1;
    });
    SSequenceDescription chosen;
    // The preference can only be flipped here, so it is read first to make sure it is on. The
    // toggle further down then surely turns it off.
    if (!GetPreference(PREF_SHOW_SEQUENCE_CHOICES)) TogglePreference(PREF_SHOW_SEQUENCE_CHOICES);
    ASSERT_TRUE(ChooseSequence("want ", SLookupOptions{}, false, &chosen));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Codes(chosen), "3 4 ");
    TogglePreference(PREF_SHOW_SEQUENCE_CHOICES);
    ASSERT_TRUE(ChooseSequence("want ", SLookupOptions{}, false, &chosen));
    EXPECT_EQ(asked, 1) << "without choices the fewest items are taken";
    EXPECT_EQ(Codes(chosen), "2 ");
    // The preference is still off at this point; the true argument is what brings the chooser in.
    // Its -1 is no index but a refusal, and ChooseSequence passes that on as false.
    SetSequenceChooser([](const std::string&, const std::vector<SSequenceDescription>&) { return -1; });
    EXPECT_FALSE(ChooseSequence("eat ", SLookupOptions{}, true, &chosen)) << "a phrase always asks; Cancel";
}

TEST_F(SearchTest, AnActivityKeyOnALaterFrameIsReachedThroughMoreSteps) {
    // The braced list keeps all four bytes, zeros included; a plain literal converted to a string
    // would stop at the first zero. The third byte is the frame.
    Store(ACT_AREA, std::string{char(40), 0, 0, 3}, "\xA4\x2C");  // MORE-ITEMS on frame 0
    Store(ACT_AREA, std::string{char(40), 0, 2, 1}, "kite ");
    act_area_dirty = 0;
    // The entries are stored before the build, since the lookups work on the database and not on
    // the areas.
    ASSERT_EQ(BuildSearchDatabase(nullptr), 1);
    std::vector<SSequenceDescription> choices = CollectSequenceChoices("kite ", SLookupOptions{});
    ASSERT_EQ(choices.size(), 1u);
    std::vector<ESequenceItem> kinds;
    for (const SSequenceItem& item : choices[0].items)
        kinds.push_back(item.kind);
    // "kite " sits on frame 2, yet only one MORE is expected before its key.
    EXPECT_EQ(kinds, (std::vector<ESequenceItem>{ESequenceItem::MORE, ESequenceItem::ACTIVITY_KEY}))
        << "frame 1 has no MORE key; frame 0 has one";
}

// The choices are ordered by the steps of their sequences: an activity key counts once, however many MORE
// steps are drawn before it.
TEST_F(SearchTest, ChoicesAreOrderedByStepsNotByDrawnKeys) {
    Store(ACT_AREA, std::string{char(40), 0, 0, 3}, "\xA4\x2C");  // MORE-ITEMS on frames 0 and 1
    Store(ACT_AREA, std::string{char(40), 0, 1, 3}, "\xA4\x2C");
    Store(ACT_AREA, std::string{char(40), 0, 2, 1}, "kite ");
    // The rival sequence is two core icons, bytes 0x11 and 0x12, which Codes prints as 17 and 18.
    Store(ORV_AREA, "\x11\x12", "kite ");
    orv_area_dirty = act_area_dirty = 0;
    ASSERT_EQ(BuildSearchDatabase(nullptr), 1);
    const std::vector<SSequenceDescription> choices = CollectSequenceChoices("kite ", SLookupOptions{});
    ASSERT_EQ(choices.size(), 2u);
    // Three drawn items come ahead of two. Sorting by items.size() would swap these choices,
    // because 3 is more than 2, while the step count compares 1 with 2.
    EXPECT_EQ(Codes(choices[0]), "ref ref ref ") << "two MORE steps and the key: one step";
    EXPECT_EQ(Codes(choices[1]), "17 18 ");
}

TEST_F(SearchTest, SequencesLongerThanTheDatabaseTakesAreNotUsable) {
    SSequenceDescription description;
    // Five icons are the longest sequence accepted and six the first refused, so the pair pins the
    // limit from both sides.
    EXPECT_TRUE(DescribeSequence(std::string(5, '\x02'), "",
                                 SLookupOptions{false, false, false, false, false}, &description));
    EXPECT_FALSE(DescribeSequence(std::string(6, '\x02'), "",
                                  SLookupOptions{false, false, false, false, false}, &description))
        << "six core icons: no record can be read for them";
    // At three bytes this is well within the length limit; it fails because the step begun by 0x90
    // is incomplete.
    EXPECT_FALSE(DescribeSequence(std::string("\x02\x90\x01"), "", SLookupOptions{}, &description))
        << "a page step cut short";
}

TEST(SearchText, MatchingCutsSeparatorsAndHonoursTheChoices) {
    struct Case {
        const char* spelled;
        const char* search;
        bool whole, match_case, matches;
    } cases[] = {
        {"Want. ", "want", true, false, true},     {"Want", "want", true, true, false},
        {"I want it", "want", true, false, false}, {"I want it", "WANT", false, false, true},
        {"I want it", "WANT", false, true, false}, {"I want it\xA0", "it", false, true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchSequenceText(c.spelled, c.search, c.whole, c.match_case), c.matches)
            << c.spelled << " / " << c.search;
    EXPECT_EQ(NormaliseSearchText("Big Dog. ", true), "big dog");
    // Leading blanks go and the bar becomes a line break.
    EXPECT_EQ(NormaliseSearchText("  two|lines", false), "two\nlines");
    // The literal is split because b and c are hex digits: written in one piece, "\x3Fb" would be
    // read as a single escape. The 0xA4 code disappears with one byte after it, the 0xA5 code with
    // two.
    EXPECT_EQ(SpelledText("a\xA4\x3F"
                          "b\xA5\x10\x01"
                          "c"),
              "abc");
}

TEST(PluralRules, EachRuleOfTheWrittenWord) {
    // A final y becomes ies after a consonant or when it stands alone, but only takes s after a
    // vowel, as in boy and key. A final o takes es, zoo and the single letter included.
    struct Case {
        const char* word;
        const char* plural;
    } cases[] = {
        {"baby", "babies"},     {"knife", "knives"}, {"half", "halves"}, {"box", "boxes"},
        {"church", "churches"}, {"boy", "boys"},     {"cat", "cats"},    {"dish", "dishes"},
        {"buzz", "buzzes"},     {"zoo", "zooes"},    {"y", "ies"},       {"o", "oes"},
        {"bus", "buses"},       {"key", "keys"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakePlural(c.word), c.plural) << c.word;
    const SPluralRule rule = GetPluralSuffix("knife, ");
    EXPECT_EQ(rule.cut, 3);
    EXPECT_EQ(rule.suffix, "ves");
}

}  // namespace
