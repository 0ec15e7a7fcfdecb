// Vocabulary masking evaluation over small vocabularies: pages, activities, their keys and links, stored
// sequences and the prediction tables.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>

#include <string>

#include "base/Settings.h"
#include "base/msgtext.h"
#include "screen/activity.h"
#include "screen/page.h"
#include "tests/support/vocab_fixture.h"
#include "vocab/masking.h"
#include "vocab/tutor.h"

namespace {

// Builds small vocabularies of pages, activities and icon sequences in the test database and
// checks what masking hides. The helpers make record keys and the function codes that link a key
// to a page or activity; the tests store such records and then query them. With mask_building at
// 0, a page or activity is judged by its stored masked bit and its mark; at 1, the query follows
// the links of its keys and caches the answers. Caches, marks, page names and settings are
// globals, so the fixture resets them around each test.
const std::string TUTOR = "\xA4\x5E";       // ICON-TUTOR
const std::string GOTO_SPELL = "\xA4\x84";  // GOTO-SPELL
const std::string OK_FUNCTION = "\xA4\x2D";
const std::string RUV = "\xA4\x10";          // RUV-MARKER
const std::string SPEECH_ONLY = "\xA4\x75";  // SPEECH-MARKER
const std::string TEXT_MARKER = "\xA4\x74";  // TEXT-MARKER

// Splits a number into its low six bits and the rest: 10 gives the bytes 10, 0 and 99 gives 35, 1.
// The zero byte is part of the key, so keys must be passed on with their length and not as C
// strings.
std::string Number(int n) {
    return {char(n & 0x3F), char(n >> 6)};
}
// A link carries the page's name, not its number: SetPage(10) is A4 8C followed by "(P10)".
std::string SetPage(int page) {
    return "\xA4\x8C(P" + std::to_string(page) + ")";
}
// The parenthesis also ends the hex escape; an 'A' straight after \x8B would be read as another
// hex digit.
std::string SetActivity(int activity) {
    return "\xA4\x8B(A" + std::to_string(activity) + ")";
}

// Each test starts with masking on, no recomputation running and nothing cached; a test that needs
// another state sets it after this.
class MaskingTest : public VocabTest {
protected:
    void SetUp() override {
        VocabTest::SetUp();
        status.SetDefaults();
        status.VocabMasking.SetClamped(1);
        mask_building = 0;
        masks_dirty = 1;
        ClearMaskCaches();
        ResetMaskLinks();
    }
    // Page names are cleared because a name left here would let a later test's link resolve to a
    // page it never made.
    void TearDown() override {
        status.SetDefaults();
        mask_building = 0;
        std::memset(page_names, 0, sizeof page_names);
        VocabTest::TearDown();
    }

    // Returns void because ASSERT_EQ needs that. A failed store therefore ends only this helper,
    // and the test goes on with the failure recorded.
    static void StoreMasked(int area, const std::string& key, const std::string& message, int masked) {
        ASSERT_EQ(StoreDbRecord(area, key.data(), int(key.size()), message.data(), int(message.size()),
                                nullptr, nullptr, 0, DB_NO_COLOR, nullptr, nullptr, masked),
                  DB_OK);
    }
    // A page ("P<n>") whose record carries the masked bit the masking tool gave it.
    static void Page(int page, int masked = 0) {
        // The page's own record has 40 before the number. Number's first byte is at most 3F, so
        // this key cannot equal the start of a PageKey key.
        StoreMasked(PAGE_AREA, "\x40" + Number(page), "\x01", masked);
        // Links find their page through this table, so without the entry SetPage(page) would lead
        // nowhere.
        std::snprintf(page_names[page], sizeof page_names[page], "P%d", page);
    }
    static void PageKey(int page, int location, const std::string& message, int masked = 0) {
        StoreMasked(PAGE_AREA, Number(page) + char(location), message, masked);
    }
    static void Activity(int activity, int masked = 0) {
        const std::string key = "\x48" + Number(activity);
        const std::string name = "A" + std::to_string(activity);
        // The length 3 counts the NUL after the two bytes. An activity's name goes into the record
        // itself and not into a separate table as for pages.
        ASSERT_EQ(StoreDbRecord(ACT_AREA, key.data(), 3, "\x01\x01", 3, nullptr, name.c_str(), 0, DB_NO_COLOR,
                                nullptr, nullptr, masked),
                  DB_OK);
    }
    static void ActivityKey(int activity, int frame, int key, const std::string& message, int masked = 0) {
        StoreMasked(ACT_AREA, Number(activity) + char(frame) + char(key), message, masked);
    }
    static int SequenceMasked(const std::string& seq, int icon) {
        return IsSequenceMasked(reinterpret_cast<const uint8_t*>(seq.data()), int(seq.size()), icon);
    }
};

// With masking on, these bits, marks, missing records and ICON-TUTOR would hide things, as the
// later tests show. The setting must win over all of them.
TEST_F(MaskingTest, WithMaskingOffEveryQueryAnswersNotMasked) {
    Page(10, 1);
    SetMaskMark(11, PAGE_MARK_KIND);
    Activity(7, 1);
    PageKey(10, 0, "hello", 1);
    StoreMasked(ORV_AREA, "\x01", "hello", 1);
    status.VocabMasking.SetClamped(0);

    EXPECT_EQ(IsPageMasked(10, 0, nullptr), 0);
    EXPECT_EQ(IsPageMasked(11, 0, nullptr), 0);
    EXPECT_EQ(IsPageMasked(99, 0, nullptr), 0) << "a missing page";
    EXPECT_EQ(IsActivityMasked(7, 0, nullptr), 0);
    EXPECT_EQ(IsPageKeyMasked(10, 0, 0, nullptr), 0);
    EXPECT_EQ(IsActivityKeyMasked(7, 0, 0, nullptr), 0);
    EXPECT_EQ(IsMessageMasked(TUTOR.c_str()), 0);
    EXPECT_TRUE(HasUnmaskedContent(PAGE_AREA, (Number(10) + '\0').c_str(), 3));
    EXPECT_EQ(SequenceMasked("", 1), 0);
    EXPECT_EQ(IsNextIconMasked(nullptr, 0, 1), 0);
}

// Outside a recomputation a page or activity is what its record's masked bit and its mark say.
TEST_F(MaskingTest, PagesAndActivitiesReadTheirMaskedBitAndMark) {
    Page(10, 0);
    Page(11, 1);
    // This shown word does not rescue page 11: outside a recomputation the keys are not consulted,
    // only the page's own record.
    PageKey(11, 0, "words on a masked page");
    Page(12, 0);
    SetMaskMark(12, PAGE_MARK_KIND);
    Activity(7, 0);
    Activity(8, 1);

    int visited = 0;
    EXPECT_EQ(IsPageMasked(10, 0, &visited), 0);
    EXPECT_EQ(visited, 1);
    EXPECT_EQ(IsPageMasked(11, 0, nullptr), 1);
    EXPECT_EQ(IsPageMasked(12, 0, nullptr), 1) << "a mask mark";
    EXPECT_EQ(IsPageMasked(13, 0, nullptr), 1) << "a page that does not exist";
    // No record is stored for page 3, so this exception has to come before the rule for missing
    // pages.
    EXPECT_EQ(IsPageMasked(3, 0, nullptr), 0) << "the toolbox page never is";
    EXPECT_EQ(IsActivityMasked(7, 0, nullptr), 0);
    EXPECT_EQ(IsActivityMasked(8, 0, nullptr), 1);
    EXPECT_EQ(IsActivityMasked(9, 0, nullptr), 1) << "an activity that does not exist";
}

// While the masking tool recomputes, a page is shown when one of its keys leads to a word.
TEST_F(MaskingTest, RecomputationFollowsTheLinksOfEveryKey) {
    struct SCase {
        int page;
        int masked;
        const char* why;
    };
    Page(10);  // a word
    PageKey(10, 0x12, "hello");
    Page(11);  // only itself
    PageKey(11, 0, SetPage(11));
    Page(12);  // a word whose record is masked, and a key with neither word nor link
    // The key's masked bit does count while recomputing, unlike the bit on the page's own record,
    // which page 16 below shows to be ignored.
    PageKey(12, 0, "hidden", 1);
    PageKey(12, 1, OK_FUNCTION);
    Page(13);  // to page 10
    PageKey(13, 0, SetPage(10));
    Page(14);  // 14 -> 15 -> 14
    PageKey(14, 0, SetPage(15));
    Page(15);
    PageKey(15, 0, SetPage(14));
    Page(16, 1);  // a stale masked bit does not count while recomputing
    PageKey(16, 0, SetActivity(7));
    Activity(7);  // an activity with a word in its second frame
    ActivityKey(7, 1, 3, "apple");
    Page(17);  // to a marked page with words
    PageKey(17, 0, SetPage(18));
    Page(18);
    PageKey(18, 0, "marked");
    // The mark outweighs the word on the page, and page 17, which has nothing but the link to it,
    // is masked as well.
    SetMaskMark(18, PAGE_MARK_KIND);
    Page(19);  // a link to a page that does not exist
    PageKey(19, 0, SetPage(99));
    // Only the name is entered, without a record. The link thus resolves to page 99, and it is the
    // missing page that makes page 19 masked.
    std::snprintf(page_names[99], sizeof page_names[99], "P99");
    const SCase cases[] = {
        {10, 0, "a key with a word"},
        {11, 1, "a page that links only to itself"},
        {12, 1, "a masked word and an action without a word"},
        {13, 0, "a link to a page with a word"},
        {14, 1, "a cycle of two pages"},
        {16, 0, "a link to an activity with a word"},
        {17, 1, "a link to a marked page"},
        {18, 1, "a marked page"},
        {19, 1, "a link to a page that does not exist"},
        {3, 0, "the toolbox page"},
    };
    // The walk must run on mask_building alone, so the user's masking setting is off here.
    mask_building = 1;
    status.VocabMasking.SetClamped(0);
    for (const SCase& c : cases) {
        int visited = 0;
        EXPECT_EQ(IsPageMasked(c.page, 0, &visited), c.masked) << c.why;
        EXPECT_EQ(visited, 1) << c.why;
        EXPECT_EQ(page_mask_depth, 0) << "the link stack is left empty";
    }
    // Page 10 came out as not masked, so this 1 is not its answer.
    EXPECT_EQ(page_mask_cache[10][1], 1) << "results are cached";
    EXPECT_EQ(IsActivityMasked(7, 0, nullptr), 0);
}

TEST_F(MaskingTest, AChainLongerThanTheLinkLimitIsReportedAndMasked) {
    // Each page links to the next and only the last has a word. From page 20 that word is
    // MAX_LINKS + 1 links away, one too many; from page 22 it is MAX_LINKS - 1.
    for (int page = 20; page < 20 + MAX_LINKS + 1; ++page) {
        Page(page);
        PageKey(page, 0, SetPage(page + 1));
    }
    Page(20 + MAX_LINKS + 1);
    PageKey(20 + MAX_LINKS + 1, 0, "the end");
    mask_building = 1;
    ExpectReports(1);
    EXPECT_EQ(IsPageMasked(20, 0, nullptr), 1);
    // Asked after the walk that gave up, on purpose of order: pages passed on that walk must not
    // keep "masked" as their cached answer, since from here the word can be reached.
    EXPECT_EQ(IsPageMasked(22, 0, nullptr), 0)
        << "five pages down is within the limit, and not cached as masked";
}

// For a word the key's own masked bit decides; for a link the target decides and the key's bit is
// ignored. The link from page 30 to itself gives 0 because no recomputation is running and page 30
// has no masked bit, while a page with only such a link came out masked in the recomputation.
TEST_F(MaskingTest, AKeyIsJudgedByItsWordOrElseByItsLink) {
    struct SCase {
        std::string message;
        int masked_bit;
        int masked;
        const char* why;
    };
    Page(10, 0);
    Page(11, 1);
    Activity(7, 1);
    const SCase cases[] = {
        {"hello", 0, 0, "a plain word"},
        {"hello", 1, 1, "a plain word whose masked bit is set"},
        {OK_FUNCTION, 0, 1, "no word and no link"},
        {SetPage(10), 1, 0, "a link to a shown page, whatever the key's bit"},
        {SetPage(11), 0, 1, "a link to a masked page"},
        {SetActivity(7), 0, 1, "a link to a masked activity"},
        {SetPage(30), 0, 0, "a link back to the page itself is a cycle"},
        {RUV + "hello" + RUV, 0, 1, "a word inside a marker span is none"},
    };
    Page(30, 0);
    for (const SCase& c : cases) {
        // Removes the previous case's record first, so that neither its message nor its masked bit
        // can carry over.
        DeleteDbRecord(PAGE_AREA, (Number(30) + '\0').c_str(), 3);
        PageKey(30, 0, c.message, c.masked_bit);
        EXPECT_EQ(IsPageKeyMasked(30, 0, 0, nullptr), c.masked) << c.why;
    }
    EXPECT_EQ(IsPageKeyMasked(30, 5, 0, nullptr), 1) << "a key without a record";
    ActivityKey(9, 2, 4, "pear");
    // Frame and key share one number, the frame in the upper four bits: frame 2, key 4 is 0x24.
    // Activity 9 has no record of its own, yet the key is judged by its word.
    EXPECT_EQ(IsActivityKeyMasked(9, 2 << 4 | 4, 0, nullptr), 0);
}

// The two questions are independent. A link to a shown page leaves the message unmasked but is no
// content, while "go " before GOTO-SPELL is content in a message that is masked.
TEST_F(MaskingTest, MessagesAndKeyContent) {
    Page(10, 0);
    Page(11, 1);
    struct SCase {
        std::string message;
        int message_masked;
        bool content;
        const char* why;
    };
    const SCase cases[] = {
        {"hello", 0, true, "a word"},
        {OK_FUNCTION, 0, true, "an action code"},
        {"\xA4\x85", 0, true, "GOTO-CORE outside an activity"},
        {TUTOR, 1, false, "ICON-TUTOR"},
        {GOTO_SPELL, 1, false, "GOTO-SPELL: spelling would reach words outside the vocabulary"},
        {"go " + GOTO_SPELL, 1, true, "GOTO-SPELL after a word"},
        {RUV + TUTOR + RUV, 0, false, "ICON-TUTOR inside a marker span"},
        {SPEECH_ONLY + "spoken" + TEXT_MARKER, 0, false, "a spoken-only word"},
        {SetPage(10), 0, false, "only a link to a shown page"},
        {"more " + SetPage(11), 1, false, "a word and a link to a masked page"},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(IsMessageMasked(c.message.c_str()), c.message_masked) << c.why;
        DeleteDbRecord(PAGE_AREA, (Number(30) + '\0').c_str(), 3);
        // HasUnmaskedContent reads a stored record, so each message is also put on key 0 of page
        // 30; IsMessageMasked takes the text itself.
        PageKey(30, 0, c.message);
        EXPECT_EQ(HasUnmaskedContent(PAGE_AREA, (Number(30) + '\0').c_str(), 3), c.content) << c.why;
    }
    DeleteDbRecord(PAGE_AREA, (Number(30) + '\0').c_str(), 3);
    PageKey(30, 0, "hello", 1);
    EXPECT_FALSE(HasUnmaskedContent(PAGE_AREA, (Number(30) + '\0').c_str(), 3)) << "a hidden word";
    ActivityKey(7, 0, 0, "\xA4\x85");
    // The key is four bytes, 7, 0, 0, 0: the activity number, then frame 0 and key 0. On a page
    // the same code counted as content.
    EXPECT_FALSE(HasUnmaskedContent(ACT_AREA, (Number(7) + std::string(2, '\0')).c_str(), 4))
        << "GOTO-CORE inside an activity";
}

// The records under icon 1 differ in their second icon, so each case meets one kind of message.
// One shown continuation is enough to show the icon that leads to it.
TEST_F(MaskingTest, AnIconIsMaskedWhenEverySequenceItBeginsIsMasked) {
    Page(10, 0);
    Page(11, 1);
    Activity(7, 0);
    Activity(8, 1);
    StoreMasked(ORV_AREA, "\x01\x02", "hello", 0);
    StoreMasked(ORV_AREA, "\x01\x03", "hidden", 1);
    StoreMasked(ORV_AREA, "\x01\x04", SetPage(11), 0);
    StoreMasked(ORV_AREA, "\x01\x05", SetPage(10), 0);
    StoreMasked(ORV_AREA, "\x01\x06\x07", "deeper", 0);
    StoreMasked(ORV_AREA, "\x01\x08", OK_FUNCTION, 0);
    // In this area the key is 30 followed by the icon, and the message is the number of the
    // activity shown.
    StoreMasked(SPELL_AREA, "\x30\x09", "\x07", 0);  // {9} shows activity 7
    StoreMasked(SPELL_AREA, "\x30\x0A", "\x08", 0);  // {10} shows the masked activity 8
    struct SCase {
        std::string seq;
        int icon;
        int masked;
        const char* why;
    };
    // Icon 9 appears twice: after icon 1 nothing is stored, so it is masked, but as a first icon
    // its link to activity 7 shows it. An action code keeps a sequence shown, although on a page
    // key it does not.
    const SCase cases[] = {
        {"", 1, 0, "a first icon that begins shown sequences"},
        {"\x01", 2, 0, "a word"},
        {"\x01", 3, 1, "a record with its masked bit"},
        {"\x01", 4, 1, "a link to a masked page"},
        {"\x01", 5, 0, "a link to a shown page"},
        {"\x01", 6, 0, "a longer sequence with a word"},
        {"\x01", 8, 0, "an action code"},
        {"\x01", 9, 1, "nothing stored"},
        {"", 9, 0, "a link to a shown activity"},
        {"", 10, 1, "a link to a masked activity"},
        {"\x01\x02\x03\x04\x05", 6, 0, "a full sequence takes no more icons"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(SequenceMasked(c.seq, c.icon), c.masked) << c.why;

    // The tables must give the same answers as the direct queries above: the first is indexed by
    // the first icon, the second by the first and then the second icon.
    BuildMaskTables(0);
    EXPECT_EQ(masks_dirty, 0);
    EXPECT_EQ(mask_first_table[1], 0);
    EXPECT_EQ(mask_first_table[10], 1);
    EXPECT_EQ(mask_pair_table[1][2], 0);
    EXPECT_EQ(mask_pair_table[1][3], 1);
    const uint8_t one[] = {1};
    // Agrees with the direct query for icon 4 after icon 1, a link to a masked page.
    EXPECT_EQ(IsNextIconMasked(one, 1, 4), 1);
}

TEST_F(MaskingTest, WithTheSequenceLimitEveryThirdIconIsMasked) {
    StoreMasked(ORV_AREA, "\x01\x06\x07", "deeper", 0);
    EXPECT_EQ(SequenceMasked("\x01\x06", 7), 0);
    // The same query is asked before and after the switch, so the answer has to follow the setting
    // at once. With the limit on, the word stored under 1, 6, 7 no longer counts, and icon 6,
    // which has nothing shorter to offer, is masked with it.
    status.VocMaskSeqLimit.SetClamped(1);
    EXPECT_EQ(SequenceMasked("\x01", 6), 1) << "it only leads on to a third icon";
    EXPECT_EQ(SequenceMasked("\x01\x06", 7), 1);
}

}  // namespace
