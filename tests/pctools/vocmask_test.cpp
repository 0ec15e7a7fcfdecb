// Vocabulary masking: the item lists built from the icon tutor, their orders, the moves, writing the
// decision into the database, and the plain text of a message.
#include "pctools/VocMask.h"
#include "pctools/VocMaskDraw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/Settings.h"
#include "screen/keytable.h"
#include "screen/page.h"
#include "screen/progress.h"
#include "tests/pctools/mask_fixture.h"
#include "vocab/masking.h"

namespace {

SeqMaskItem Item(const std::string& text, const std::string& sequence) {
    SeqMaskItem item{};
    std::snprintf(item.text, sizeof item.text, "%s", text.c_str());
    std::memcpy(item.sequence, sequence.data(), sequence.size());
    item.length = int(sequence.size());
    return item;
}

TEST_F(MaskTest, TheListsHoldEveryMaskableTutorSequenceOnceWithMaskedRecordsHidden) {
    SmallVocabulary();
    StoreWord({9}, "hidden", 1);
    Tutor("hidden", Icons({9}));
    Tutor("gone", Icons({20}));          // no record: not listed
    Tutor("###", Icons({1}));            // no letter or digit
    Tutor("pagekey", PageRef(4, 0x10));  // led by a page key: not listed
    Tutor("dog", Icons({5}) + PageRef(4, 0x10) + SEP + Icons({5, 7}) + PageRef(4, 0x10));
    ASSERT_EQ(BuildMaskItemLists(0), 1);
    EXPECT_EQ(Texts(LBActiveSeqs), (std::vector<std::string>{"apple", "bird", "cat", "dog"}));
    EXPECT_EQ(Texts(LBDisabledSeqs), (std::vector<std::string>{"hidden"}));
    EXPECT_EQ(all_items.size(), 5u);
    const SeqMaskItem* dog = LBActiveSeqs[3];
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(dog->sequence), size_t(dog->length)),
              Icons({5}) + PageRef(4, 0x10))
        << "the shortest of the sequences ending on the same key";
}

TEST_F(MaskTest, ASecondBuildKeepsTheMovesMadeBefore) {
    SmallVocabulary();
    ASSERT_EQ(BuildMaskItemLists(0), 1);
    EXPECT_EQ(MoveMaskItems(1, {0, 7, -1}, MASK_ORDER_WORDS), 1) << "indices out of range are ignored";
    ASSERT_EQ(BuildMaskItemLists(0), 1);
    EXPECT_EQ(Texts(LBDisabledSeqs), (std::vector<std::string>{"apple"}));
    EXPECT_EQ(LBActiveSeqs.size() + LBDisabledSeqs.size(), all_items.size());
}

// A sequence with several references that goes on after its last one is reported; it is still listed.
TEST_F(MaskTest, ASequenceGoingOnAfterItsLastReferenceIsReported) {
    SmallVocabulary();
    Tutor("bird", Icons({6}) + PageRef(5, 0x20) + SEP + Icons({6}) + PageRef(5, 0x20) + PageRef(4, 0x10) +
                      Icons({3}));
    testsupport::CConsistencyReports reports;
    testsupport::ScriptAnswers({plat::IDYES});  // "Do you want to keep running anyway?"
    ASSERT_EQ(BuildMaskItemLists(0), 1);
    const std::vector<std::string> taken = reports.Take();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_NE(taken[0].find("idx"), std::string::npos) << taken[0];
    EXPECT_EQ(Texts(LBActiveSeqs), (std::vector<std::string>{"apple", "bird", "cat", "dog"}));
}

// The long steps show the animated "Please Wait...", one at a time.
TEST_F(MaskTest, TheMaskingPopupIsAnimatedAndNeverDoubled) {
    std::unique_ptr<BusyPopup> popup = ShowMaskingPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_STREQ(GetShownProgressText(), "Please Wait...");
    EXPECT_EQ(current_progress_popup, popup.get()) << "the animation timer's pop-up";
    EXPECT_EQ(ShowMaskingPopup(), nullptr) << "one stands already";
    popup.reset();
    EXPECT_EQ(progress_popup_active, 0);
}

// A core key of an item looks as it does after the icons before it: the record of the icons so far
// (its message when it has no label), a category record that says something of its own in its place, the
// key's own picture and colour where nothing else gives one.
TEST_F(MaskTest, AnItemsCoreKeysLookAsAfterTheIconsBeforeThem) {
    constexpr int APPLE_AT = 0x11, EAT_AT = 0x12;
    key_index_map[3] = APPLE_AT;
    key_index_map[5] = EAT_AT;
    key_table[APPLE_AT].IconName.SetText("APPLEKEY");
    key_table[APPLE_AT].Color.SetClamped(0x00FF00);
    key_table[APPLE_AT].Transparent.SetClamped(0);
    key_table[EAT_AT].IconName.SetText("EATKEY");
    key_table[EAT_AT].Color.SetClamped(0x0000FF);
    key_table[EAT_AT].Transparent.SetClamped(1);
    const std::string apple = Key({3, 5});
    ASSERT_EQ(StoreDbRecord(ORV_AREA, apple.data(), 2, "apple", 5, "APPLE", nullptr, 0, DB_NO_COLOR, nullptr,
                            nullptr, 0),
              DB_OK);
    const std::string category = "\xC4" + apple;
    ASSERT_EQ(StoreDbRecord(ORV_AREA, category.data(), 3, "", 0, nullptr, "FOOD", 0, DB_NO_COLOR, nullptr,
                            nullptr, 0),
              DB_OK);
    SeqMaskItem item{};
    std::memcpy(item.sequence, Icons({3, 5}).data(), 2);
    item.length = 2;
    const struct {
        int embellished, categories;
        const char *first_icon, *last_icon, *last_label;
    } cases[] = {
        {1, 0, "APPLEKEY", "APPLE", "apple"},
        {0, 0, "APPLEKEY", "EATKEY", "apple"},
        {1, 1, "APPLEKEY", "EATKEY", "FOOD"},
    };
    for (const auto& c : cases) {
        status.ShowEmbellished.SetClamped(c.embellished);
        status.DoMidSeqCats.SetClamped(c.categories);
        const std::vector<KeyDef> keys = MaskItemKeys(item);
        ASSERT_EQ(keys.size(), 2u);
        EXPECT_STREQ(keys[0].iconName, c.first_icon) << c.embellished << c.categories;
        EXPECT_STREQ(keys[0].label, "") << "no record of the first icon alone";
        EXPECT_EQ(keys[0].colour, 0x00FF00u);
        EXPECT_STREQ(keys[1].iconName, c.last_icon) << c.embellished << c.categories;
        EXPECT_STREQ(keys[1].label, c.last_label) << c.embellished << c.categories;
        EXPECT_EQ(keys[1].colour, 0x0000FFu | KEY_COLOUR_TRANSPARENT);
    }
    for (const int at : {APPLE_AT, EAT_AT})
        ResetKeyProperties(key_table[at]);
    key_index_map[3] = key_index_map[5] = NO_ICON_LOCATION;
}

// A page key whose record has no label shows its message as a list shows it.
TEST_F(MaskTest, APageKeyWithoutALabelShowsItsMessage) {
    SmallVocabulary();
    ASSERT_EQ(BuildMaskItemLists(0), 1);
    const auto dog = std::find_if(all_items.begin(), all_items.end(),
                                  [](const SeqMaskItem* item) { return std::string(item->text) == "dog"; });
    ASSERT_NE(dog, all_items.end());
    const std::vector<KeyDef> keys = MaskItemKeys(**dog);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_STREQ(keys[1].label, "dog");
}

TEST_F(MaskTest, AnEmptyTutorGivesNoLists) {
    EXPECT_EQ(BuildMaskItemLists(0), 0);
    EXPECT_FALSE(bMaskListsExist());
}

TEST(MaskOrders, WordOrderPutsDigitsThenCapitalsThenSmallLettersAndComparesTheRestIgnoringCase) {
    struct SCase {
        SeqMaskItem a, b;  // a comes first
    } cases[] = {
        {Item("Zoo", "\x02"), Item("apple", "\x01")},
        {Item("9 lives", "\x05"), Item("Ant", "\x01")},
        {Item("Ant", "\x05"), Item("apple", "\x01")},
        {Item("Apple", "\x01\x01"), Item("ant", "\x05")},   // first characters differ: byte order
        {Item("apple", "\x05"), Item("aPRICOT", "\x01")},   // the same first character: ignoring case
        {Item("bear", "\x05"), Item("\xC9t\xE9", "\x01")},  // a text beginning with another character later
        {Item("same", "\x05"), Item("same", "\x01\x01")},   // equal texts: the shorter sequence first
        {Item("same", "\x01\x02"), Item("same", "\x01\x03")},
    };
    for (const SCase& c : cases) {
        EXPECT_LT(CompareByWords(&c.a, &c.b), 0) << c.a.text << " / " << c.b.text;
        EXPECT_GT(CompareByWords(&c.b, &c.a), 0) << c.b.text << " / " << c.a.text;
    }
}

TEST(MaskOrders, IconOrdersGoByFirstIconsOrByTheLastIconOfTheCoreRun) {
    const SeqMaskItem core_ab = Item("x", "\x01\x05");
    const SeqMaskItem core_b = Item("y", "\x05");
    const SeqMaskItem core_c = Item("z", "\x03");
    const SeqMaskItem tool = Item("t", "\xD1");
    EXPECT_LT(CompareByFirstIcons(&core_ab, &core_c), 0);
    EXPECT_LT(CompareByFirstIcons(&core_c, &core_b), 0);
    EXPECT_LT(CompareByFirstIcons(&core_b, &tool), 0);
    EXPECT_LT(CompareByLastIcons(&core_c, &core_b), 0) << "last icon 3 before 5";
    EXPECT_LT(CompareByLastIcons(&core_b, &core_ab), 0) << "same last icon: the shorter core run";
    EXPECT_LT(CompareByLastIcons(&core_ab, &tool), 0) << "core sequences before the others";
}

// Texts of letters with and without accents, digits and marks, in both cases.
std::string RandomText(std::mt19937& rng) {
    static const char alphabet[] = "aAbBzZ09-'.!\xE9\xC9\xE0\xC0\xFC\xDC\x8A\x9A\x9F\xFF";
    std::uniform_int_distribution<int> length(0, 4);
    std::uniform_int_distribution<size_t> pick(0, sizeof alphabet - 2);
    std::string text;
    for (int i = length(rng); i >= 0; --i)
        text.push_back(alphabet[pick(rng)]);
    return text;
}

TEST(MaskOrders, EveryOrderIsAStrictWeakOrderingOverRandomTexts) {
    std::mt19937 rng(1729);
    std::vector<SeqMaskItem> items;
    for (int i = 0; i < 70; ++i) {
        std::string sequence(1 + rng() % 3, '\0');
        for (char& b : sequence)
            b = char(1 + rng() % 4 + (rng() % 5 == 0 ? 207 : 0));
        items.push_back(Item(RandomText(rng), sequence));
    }
    for (auto compare : {CompareByWords, CompareByFirstIcons, CompareByLastIcons}) {
        auto less = [compare](const SeqMaskItem& a, const SeqMaskItem& b) { return compare(&a, &b) < 0; };
        for (const SeqMaskItem& a : items) {
            ASSERT_FALSE(less(a, a));
            for (const SeqMaskItem& b : items) {
                ASSERT_FALSE(less(a, b) && less(b, a)) << a.text << " / " << b.text;
                for (const SeqMaskItem& c : items) {
                    if (less(a, b) && less(b, c)) {
                        ASSERT_TRUE(less(a, c)) << a.text << " / " << b.text << " / " << c.text;
                    }
                    const bool ab = !less(a, b) && !less(b, a), bc = !less(b, c) && !less(c, b);
                    if (ab && bc) {
                        ASSERT_TRUE(!less(a, c) && !less(c, a)) << "equivalence is transitive";
                    }
                }
            }
        }
    }
}

TEST_F(MaskTest, HidingAWordAndAPagesOnlyWordMasksThemAndThePageShowingAllUnmasksThem) {
    SmallVocabulary();
    const std::string before = AreaBytes();
    ASSERT_EQ(BuildMaskItemLists(0), 1);
    HideText("apple");
    HideText("dog");
    HideText("cat");
    pending_masking = 1;
    ApplyMaskLists();
    EXPECT_EQ(status.VocabMasking, 1);
    EXPECT_EQ(Masked(ORV_AREA, Key({3})), 1);           // apple
    EXPECT_EQ(Masked(ORV_AREA, Key({5})), 0);           // the key that opens page 4 says no word itself
    EXPECT_EQ(Masked(PAGE_AREA, PageKey(4, 0x10)), 1);  // dog
    EXPECT_EQ(Masked(PAGE_AREA, PageRecord(4)), 1);     // every key of page 4 hidden
    EXPECT_EQ(Masked(PAGE_AREA, PageRecord(5)), 0);     // page 5 keeps a visible word
    EXPECT_EQ(Masked(PAGE_AREA, PageKey(5, 0x20)), 0);
    EXPECT_TRUE(IsPageMasked(4, 0, nullptr));
    EXPECT_EQ(masks_dirty, 1);

    ShowAllItems(MASK_ORDER_WORDS);
    ApplyMaskLists();
    EXPECT_EQ(status.VocabMasking, 0) << "nothing hidden: masking off whatever was chosen";
    EXPECT_EQ(AreaBytes(), before);
}

// Saving masks every icon-sequence, page-key and activity-key record that says a word first: one that no
// visible word governs (a word on a page nothing opens, on an activity key) stays masked. A key that says no
// word keeps its bit: the device judges it by what it leads to. The link records stay out.
TEST_F(MaskTest, RecordsOfWordsNoVisibleItemGovernsAreMaskedToo) {
    SmallVocabulary();
    StoreWord({9}, "\xA4\x5D");                 // a function key: no word
    Store(PAGE_AREA, PageKey(7, 0x21), "owl");  // a page nothing opens: not in the tutor
    Store(ACT_AREA, std::string{1, 0, 0, 2}, "kite");
    ASSERT_EQ(BuildMaskItemLists(0), 1);
    HideText("apple");
    pending_masking = 1;
    ApplyMaskLists();
    const struct {
        int area;
        std::string key;
        int masked;
    } cases[] = {
        {PAGE_AREA, PageKey(7, 0x21), 1}, {ACT_AREA, std::string{1, 0, 0, 2}, 1},
        {ORV_AREA, Key({9}), 0},          {ORV_AREA, Key({3}), 1},
        {ORV_AREA, Key({6}), 0},          {PAGE_AREA, PageKey(5, 0x20), 0},
        {PAGE_AREA, PageRecord(5), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Masked(c.area, c.key), c.masked) << c.area << " " << int(uint8_t(c.key[0]));
}

TEST(ExtractPlainText, GivesTheSpelledTextWithoutCodesSpansAndTrailingMarks) {
    struct SCase {
        std::string message;
        int max;
        std::string text;
    } cases[] = {
        {"  ...Hello there  ", 32, "Hello there"},
        {"'twas", 32, "'twas"},
        {"Hi\xA4\x78 out \xA4\x78 you", 32, "Hi you"},  // OUTPUT-MARKER span
        {"\xA4\x75said\xA4\x74shown", 32, "shown"},     // SPEECH-MARKER ... TEXT-MARKER
        {"abc\xA4\x2D def", 32, "abc def"},             // another code is dropped
        {"abcdefgh", 4, "abc\x85"},                     // longer than maxLen
        {"abcd", 4, "abcd"},                            // exactly maxLen
        {"\xA4\x2D", 32, ""},
    };
    for (const SCase& c : cases) {
        char out[40];
        const int len = ExtractPlainText(c.message.c_str(), out, c.max);
        EXPECT_EQ(std::string(out), c.text) << c.message;
        EXPECT_EQ(len, int(c.text.size()));
    }
}

}  // namespace
