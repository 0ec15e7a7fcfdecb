/*
 * Exercises the vocabulary image through its calls and, for the layout, its raw bytes: records
 * under binary keys are stored, fetched, deleted, enumerated and searched in areas that mostly
 * share one block of memory. The tests count on the fixture for an empty image, since many compare
 * exact sizes and offsets. Prefix walks keep their position between calls, so a first-match call
 * has to come before the next-match calls. Where a call should report an error, ExpectReports
 * announces the number beforehand. CheckDbConsistency follows many changes because a lookup can
 * succeed while the chain of groups is damaged elsewhere.
 */
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "base/Settings.h"
#include "tests/support/vocab_fixture.h"

namespace {

// Keys are binary: K({3, 0, 7}) is three bytes with a zero in the middle, which a string literal
// taken as a C string would cut short. This is why lengths travel beside the key pointers.
std::string K(std::initializer_list<int> bytes) {
    std::string key;
    for (int b : bytes)
        key.push_back(static_cast<char>(b));
    return key;
}

// Every key of the group of first, in stored order.
std::vector<std::string> GroupKeys(int area, int first) {
    std::vector<std::string> keys;
    std::string prefix = K({first});
    // This call sets the position that the following next-match calls advance, so no other walk
    // may start in between. Zero or a negative answer means there is nothing to enumerate and
    // gives an empty list.
    if (FindFirstDbPrefixMatch(prefix.data(), 1, nullptr, area) <= 0) return keys;
    char out[DB_MAX_KEY];
    int len = 0;
    while (FindNextDbPrefixMatch(prefix.data(), 1, out, &len) == 1)
        keys.emplace_back(out, static_cast<size_t>(len));
    return keys;
}

using DbaseTest = VocabTest;

TEST_F(DbaseTest, FreshImageHoldsSixEmptyAreas) {
    // Six areas of 6 bytes each share the main image, 6 * 6 = 36. IR_AREA is the seventh in the
    // list below and is counted apart in ir_mem_used.
    EXPECT_EQ(mem_used, 36);
    EXPECT_EQ(ir_mem_used, 6);
    for (int area : {ORV_AREA, SPELL_AREA, DICT_AREA, TOOLS_AREA, PAGE_AREA, ACT_AREA, IR_AREA})
        EXPECT_EQ(GetAreaSize(area), 6) << area;
    EXPECT_EQ(CheckDbConsistency(), 1);
}

TEST_F(DbaseTest, FindAnswersExactAndLongerKeys) {
    // The answer is made of two bits: 1 says that longer keys begin with this one, 2 says that the
    // key itself is stored. With {5, 9} alone, {5} gives 1 and {5, 9} gives 2; once {5} is stored
    // too, it gives 3.
    EXPECT_EQ(Find(ORV_AREA, K({5})), 0);
    ASSERT_EQ(Store(ORV_AREA, K({5, 9})), DB_OK);
    EXPECT_EQ(Find(ORV_AREA, K({5})), 1);
    EXPECT_EQ(Find(ORV_AREA, K({5, 9})), 2);
    EXPECT_EQ(Find(ORV_AREA, K({5, 8})), 0);
    ASSERT_EQ(Store(ORV_AREA, K({5})), DB_OK);
    EXPECT_EQ(Find(ORV_AREA, K({5})), 3);
    EXPECT_EQ(Find(ORV_AREA, ""), 0);
}

TEST_F(DbaseTest, RecordsKeepKeyOrderWithinAGroup) {
    ASSERT_EQ(Store(ORV_AREA, K({5, 9, 2})), DB_OK);
    ASSERT_EQ(Store(ORV_AREA, K({5, 9})), DB_OK);
    ASSERT_EQ(Store(ORV_AREA, K({5, 3})), DB_OK);
    ASSERT_EQ(Store(ORV_AREA, K({5})), DB_OK);
    ASSERT_EQ(Store(ORV_AREA, K({5, 200})), DB_OK);
    // Key bytes compare as unsigned, so 200 comes after 9; as a signed char it would be -56 and
    // come first. A key also stands before the longer keys that begin with it.
    EXPECT_EQ(GroupKeys(ORV_AREA, 5),
              (std::vector<std::string>{K({5}), K({5, 3}), K({5, 9}), K({5, 9, 2}), K({5, 200})}));
    EXPECT_EQ(CheckDbConsistency(), 1);
}

TEST_F(DbaseTest, StoreOfAnExistingKeyChangesNothing) {
    ASSERT_EQ(Store(ORV_AREA, K({7, 1}), "first"), DB_OK);
    int used = mem_used;
    EXPECT_EQ(Store(ORV_AREA, K({7, 1}), "second"), DB_EXISTS);
    // An unchanged size shows that nothing was inserted before the duplicate was noticed.
    EXPECT_EQ(mem_used, used);
    EXPECT_EQ(FetchMessage(ORV_AREA, K({7, 1})), "first");
}

TEST_F(DbaseTest, DeleteRemovesEmptyGroupsAndMovesTheLastFlag) {
    ASSERT_EQ(Store(SPELL_AREA, K({4})), DB_OK);
    EXPECT_EQ(DeleteDbRecord(SPELL_AREA, K({4}).data(), 1), DB_OK);
    // The only record of group 4 is gone, so its 6-byte link must go as well and leave just the 6
    // bytes of an empty area.
    EXPECT_EQ(GetAreaSize(SPELL_AREA), 6);
    EXPECT_EQ(mem_used, 36);

    ASSERT_EQ(Store(SPELL_AREA, K({4, 1})), DB_OK);
    ASSERT_EQ(Store(SPELL_AREA, K({4, 2})), DB_OK);
    // {4, 2} is the last record of its group and carries the last flag, which has to pass to {4,
    // 1}.
    EXPECT_EQ(DeleteDbRecord(SPELL_AREA, K({4, 2}).data(), 2), DB_OK);
    EXPECT_EQ(CheckDbConsistency(), 1);
    ASSERT_EQ(Store(SPELL_AREA, K({6})), DB_OK);  // a walk past the group needs its last flag
    EXPECT_EQ(Find(SPELL_AREA, K({6})), 2);
    EXPECT_EQ(GroupKeys(SPELL_AREA, 4), std::vector<std::string>{K({4, 1})});

    EXPECT_EQ(DeleteDbRecord(SPELL_AREA, K({4, 9}).data(), 2), DB_NOT_FOUND);
    EXPECT_EQ(DeleteDbRecord(SPELL_AREA, K({4}).data(), 0), DB_BAD_KEY);
}

TEST_F(DbaseTest, BadKeyLengthsAreRefused) {
    ExpectReports(4);  // the 256-byte fetch is reported as too long for icons and for any key
    EXPECT_EQ(Store(ORV_AREA, ""), DB_BAD_KEY);
    EXPECT_EQ(Store(DICT_AREA, std::string(33, 'a')), DB_BAD_KEY);  // longer than a record can hold
    char* buf = nullptr;
    EXPECT_EQ(FetchDbRecord(ORV_AREA, "x", 256, &buf, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr),
              DB_BAD_KEY);
    // 32 bytes is the limit: the first key byte sits in the group link and a record holds up to 31
    // further ones.
    EXPECT_EQ(Store(DICT_AREA, std::string(32, 'a')), DB_OK);
    EXPECT_EQ(Find(DICT_AREA, std::string(32, 'a')), 2);
}

TEST_F(DbaseTest, RecordFieldsRoundTrip) {
    struct Case {
        std::string message;
        const char* icon;
        const char* label;
        int colour;
        int font;
        std::string expectMessage;
        int expectColour;
    };
    // The blank at the end of "hello " must come back. Of the colour, bit 31 and the low 24 bits
    // survive while bits 24 to 30 are lost, so 0x7F123456 returns as 0x00123456.
    const Case cases[] = {
        {"hello ", nullptr, nullptr, DB_NO_COLOR, 0, "hello ", DB_NO_COLOR},
        {"hello", "abc", "Hi", 0x123456, 0, "hello", 0x123456},
        {"", "apple", nullptr, static_cast<int>(0x80ABCDEFu), 0x01020304, "", static_cast<int>(0x80ABCDEFu)},
        {"x", nullptr, "label", 0x7F123456, 0, "x", 0x00123456},
    };
    int n = 0;
    for (const Case& c : cases) {
        std::string key = K({10, ++n});
        uint8_t pred[2] = {0xAA, 0x55};
        // A font of 0 is passed as a null pointer, meaning none, and is expected back as 0.
        ASSERT_EQ(StoreDbRecord(ORV_AREA, key.data(), 2, c.message.data(), static_cast<int>(c.message.size()),
                                c.icon, c.label, 1, c.colour, c.font ? &c.font : nullptr, pred, 1),
                  DB_OK);
        char* msg = nullptr;
        char icon[9], label[33];
        // These start values differ from the expected results, so an output the fetch failed to
        // write would show up.
        int hasRec = 0, colour = 0, font = -1, masked = 0;
        uint8_t predOut[2] = {};
        int len = FetchDbRecord(ORV_AREA, key.data(), 2, &msg, icon, label, &hasRec, &colour, &font, predOut,
                                &masked);
        EXPECT_EQ(std::string(msg, static_cast<size_t>(len)), c.expectMessage);
        // The length does not count the closing zero, but the buffer must have one so that the
        // text can also be used as a C string.
        EXPECT_EQ(msg[len], 0);
        EXPECT_STREQ(icon, c.icon ? c.icon : "");
        EXPECT_STREQ(label, c.label ? c.label : "");
        EXPECT_EQ(colour, c.expectColour);
        EXPECT_EQ(font, c.font);
        EXPECT_EQ(hasRec, 1);
        EXPECT_EQ(masked, 1);
        EXPECT_EQ(predOut[0], 0xAA);
        FreeBuffer(&msg);
    }
}

TEST_F(DbaseTest, RecordBytesFollowTheFileLayout) {
    const char msg[] = "abcde ";
    ASSERT_EQ(StoreDbRecord(ORV_AREA, "\x01\x02", 2, msg, 6, "abc", nullptr, 0, static_cast<int>(0x80112233u),
                            nullptr, nullptr, 0),
              DB_OK);
    // The distance 23 in the link is its own 6 bytes plus the record's 17: 2 for the length word,
    // 2 for the flag word, 1 key byte, 1 size byte, 5 letters, 3 for the icon name and 3 for the
    // colour. The 0xFF, 0 after them begins the link that closes the area.
    const uint8_t* p = OrvAreaStart;
    // Main link {0x80, 1, distance}, then the record: length word with the last flag, flag word, key byte,
    // size byte 0x02, the five letters (blank dropped), the icon name and three colour bytes.
    const uint8_t expected[] = {0x80, 1,   23,  0,   0,   0,   17,  0x80, 0x01, 0x4D, 2,    0x02, 'a',
                                'b',  'c', 'd', 'e', 'a', 'b', 'c', 0x33, 0x22, 0x11, 0xFF, 0};
    EXPECT_EQ(std::vector<uint8_t>(p, p + sizeof expected),
              std::vector<uint8_t>(expected, expected + sizeof expected));
    ASSERT_EQ(StoreDbRecord(ORV_AREA, "\x03", 1, "x", 1, nullptr, "Hi", 0, DB_NO_COLOR, nullptr, nullptr, 0),
              DB_OK);
    // The second group starts at 23 and its link takes 6 bytes. A one-byte key leaves no key byte
    // in the record, so the size byte follows the 4 bytes of the length and flag words directly.
    EXPECT_EQ(OrvAreaStart[23 + 6 + 4], 0x08);  // size byte of a label without icon
}

TEST_F(DbaseTest, FetchOfAMissingKeyEmptiesTheOutputs) {
    // The outputs start with old contents because a miss has to clear them; a caller that ignores
    // the result must not see the previous record.
    char* msg = AllocBuffer(1, 64);
    msg[0] = 'z';
    char icon[9] = "old", label[33] = "old";
    int colour = int(0xC5000005u), font = 5, rec = 5;  // bits 24-30 are kept, bit 31 cleared
    EXPECT_EQ(FetchDbRecord(ORV_AREA, "\x01", 1, &msg, icon, label, &rec, &colour, &font, nullptr, nullptr),
              DB_NOT_FOUND);
    EXPECT_EQ(msg[0], 0);
    EXPECT_STREQ(icon, "");
    EXPECT_STREQ(label, "");
    EXPECT_EQ(colour, 0x45000000 | DB_NO_COLOR);
    EXPECT_EQ(font, 0);
    EXPECT_EQ(rec, 0);
    FreeBuffer(&msg);
}

TEST_F(DbaseTest, PageThreeKeysLiveInTheToolsArea) {
    ASSERT_EQ(Store(PAGE_AREA, K({3, 0, 7}), "tool"), DB_OK);
    EXPECT_EQ(GetAreaSize(PAGE_AREA), 6);
    EXPECT_GT(GetAreaSize(TOOLS_AREA), 6);
    EXPECT_EQ(FetchMessage(PAGE_AREA, K({3, 0, 7})), "tool");
    EXPECT_EQ(Find(TOOLS_AREA, K({3, 0, 7})), 2);
    // Keys beginning with 3 are redirected on store, fetch, find and delete, so the page area
    // itself has not changed and is not marked. The key beginning with 4 stays there and sets the
    // mark.
    EXPECT_EQ(page_area_dirty, 0);
    ASSERT_EQ(Store(PAGE_AREA, K({4, 0, 7}), "page"), DB_OK);
    EXPECT_EQ(page_area_dirty, 1);
    EXPECT_EQ(DeleteDbRecord(PAGE_AREA, K({3, 0, 7}).data(), 3), DB_OK);
    EXPECT_EQ(GetAreaSize(TOOLS_AREA), 6);
}

TEST_F(DbaseTest, AFullImageRefusesTheStoreWithoutChange) {
    AllocAltDb(DB_MAX_MEM);
    std::string big(DB_MAX_MESSAGE, 'm');
    int stored = 0;
    int result = DB_OK;
    for (int i = 0; result == DB_OK; ++i) {
        // Both key bytes start at 1 and the second runs to 200, so i = 0 gives {1, 1} and i = 200
        // gives {2, 1}. No key repeats, so the loop cannot end early with DB_EXISTS.
        result = Store(DICT_AREA, K({1 + i / 200, 1 + i % 200}), big);
        stored += result == DB_OK;
    }
    EXPECT_EQ(result, DB_NO_ROOM);
    EXPECT_GT(stored, 200);
    EXPECT_LE(mem_used, DB_MAX_MEM);
    EXPECT_EQ(CheckDbConsistency(), 1);
    EXPECT_EQ(Store(ALT_AREA, K({1}), big), DB_OK);  // the alternate block has a room of its own
    FreeAltDb();
}

TEST_F(DbaseTest, AreaBoundsFollowInsertsAndDeletes) {
    uint8_t* spell = SpellAreaStart;
    uint8_t* dict = DictAreaStart;
    ASSERT_EQ(Store(SPELL_AREA, K({1}), "abc"), DB_OK);
    EXPECT_EQ(SpellAreaStart, spell);
    // The new group adds a 6-byte link and a 7-byte record: 4 bytes for the length and flag words
    // and 3 letters. There is no size byte without an icon name or label. Areas behind the
    // insertion move up, while the start of the changed area stays.
    EXPECT_EQ(DictAreaStart, dict + 6 + 7);
    EXPECT_EQ(EndOfDB - OrvAreaStart, mem_used);

    ExpectReports(1);
    uint8_t* end = EndOfDB;
    MoveBlockUp(DictAreaStart, DictAreaStart, 6);  // no distance: refused, nothing moves
    EXPECT_EQ(EndOfDB, end);

    ClearArea(SPELL_AREA);
    EXPECT_EQ(DictAreaStart, dict);
    EXPECT_EQ(mem_used, 36);
}

TEST_F(DbaseTest, PrefixTableMarksContinuingAndEndingIcons) {
    ASSERT_EQ(
        StoreDbRecord(ORV_AREA, "\x01\x02", 2, "two", 3, "pic", "Two", 0, 0x00FF00, nullptr, nullptr, 0),
        DB_OK);
    ASSERT_EQ(Store(ORV_AREA, K({1, 3, 4})), DB_OK);
    ASSERT_EQ(Store(ORV_AREA, K({1, 150})), DB_OK);  // a page code: no entry in the table
    ASSERT_EQ(Store(ORV_AREA, K({1, 143, 150})), DB_OK);
    // The guard lies right behind the table, so an entry wrongly written for code 150 would land
    // in it.
    struct {
        IconKeyInfo table[NUM_ICON_CODES];
        IconKeyInfo guard[16];
    } t{};
    std::memset(&t, 0, sizeof t);
    status.ShowEmbellished.SetClamped(1);
    EXPECT_EQ(FindFirstDbPrefixMatch("\x01", 1, t.table, ORV_AREA), 4);
    // Bit 1 marks an icon after which a sequence goes on, bit 2 one that ends a sequence. The 4
    // appears here on the entry whose record has its own icon name, label and colour.
    EXPECT_EQ(t.table[2].flags, 2 | 4);
    EXPECT_STREQ(t.table[2].iconName, "pic");
    EXPECT_STREQ(t.table[2].label, "Two");
    EXPECT_EQ(t.table[2].colour, 0x00FF00);
    EXPECT_EQ(t.table[3].flags, 1);
    // {1, 143, 150} goes on after 143, so 143 is marked although 150 has no entry itself.
    EXPECT_EQ(t.table[143].flags, 1);
    for (const IconKeyInfo& g : t.guard)
        EXPECT_EQ(g.flags, 0);

    IconKeyInfo first[NUM_ICON_CODES] = {};
    ASSERT_EQ(Store(ORV_AREA, K({9}), "nine"), DB_OK);
    // The result counts different first icons, 1 and 9, not the five stored records.
    EXPECT_EQ(FillFirstIconTable(first), 2);
    EXPECT_EQ(first[1].flags, 1);
    EXPECT_EQ(first[9].flags, 2);
    // No label was stored for {9}, so its message stands in.
    EXPECT_STREQ(first[9].label, "nine");
}

TEST_F(DbaseTest, NextIconTableJoinsSequencesAndActivityLinks) {
    ASSERT_EQ(Store(ORV_AREA, K({1, 2})), DB_OK);
    ASSERT_EQ(Store(ORV_AREA, K({1, 3, 4})), DB_OK);
    ASSERT_EQ(Store(SPELL_AREA, K({48, 1, 5})), DB_OK);  // {1, 5} leads to an activity
    ASSERT_EQ(Store(ORV_AREA, K({9})), DB_OK);
    IconKeyInfo table[NUM_ICON_CODES];
    // The three entries are 2, which ends a sequence, 3, which goes on to 4, and 5, which comes
    // only from the activity link. The table is not initialised here, so the call must also clear
    // entries such as 9.
    EXPECT_EQ(FillNextIconTable(K({1}).data(), 1, table, 1), 3);
    EXPECT_EQ(table[2].flags, 2);
    EXPECT_EQ(table[3].flags, 1);
    EXPECT_EQ(table[5].flags, 1);
    EXPECT_EQ(table[9].flags, 0);
    EXPECT_EQ(table[9].colour, DB_NO_COLOR);
    // A theme's table holds the stored sequences only.
    EXPECT_EQ(FillNextIconTable(K({1}).data(), 1, table, 0), 2);
    EXPECT_EQ(table[3].flags, 1);
    EXPECT_EQ(table[5].flags, 0);
    // An empty prefix may come with a null pointer and asks for the first icons, here 1 and 9.
    EXPECT_EQ(FillNextIconTable(nullptr, 0, table, 1), 2);
    EXPECT_EQ(table[1].flags, 1);
    EXPECT_EQ(table[9].flags, 2);
}

TEST_F(DbaseTest, EnumerationStopsAfterTheLastMatch) {
    ASSERT_EQ(Store(ORV_AREA, K({2, 5})), DB_OK);
    ASSERT_EQ(Store(ORV_AREA, K({2, 6})), DB_OK);
    std::string prefix = K({2, 5});
    // Only {2, 5} matches, yet the answer is 2, so it must not be read here as a number of
    // matches.
    EXPECT_EQ(FindFirstDbPrefixMatch(prefix.data(), 2, nullptr, ORV_AREA), 2);
    char out[DB_MAX_KEY];
    int len = 0;
    EXPECT_EQ(FindNextDbPrefixMatch(prefix.data(), 2, out, &len), 1);
    EXPECT_EQ(std::string(out, static_cast<size_t>(len)), prefix);
    EXPECT_EQ(FindNextDbPrefixMatch(prefix.data(), 2, out, &len), 0);
    // A finished walk stays finished; asking again must not run on to {2, 6}.
    EXPECT_EQ(FindNextDbPrefixMatch(prefix.data(), 2, out, &len), 0);
    {
        // The inner search moves the shared position to group 2. The saver puts the finished outer
        // walk back when the block ends; otherwise the next call could deliver {2, 5} a second
        // time.
        CDbPositionSaver saver;
        FindFirstDbPrefixMatch(K({2}).data(), 1, nullptr, ORV_AREA);
    }
    EXPECT_EQ(FindNextDbPrefixMatch(prefix.data(), 2, out, &len), 0);
}

TEST_F(DbaseTest, TextSearchAndReferenceRenaming) {
    const std::string ref = std::string("\xA4\x8C") + "(Food)";  // go to page "Food"
    ASSERT_EQ(Store(ORV_AREA, K({1, 2}), "see " + ref + " now"), DB_OK);
    ASSERT_EQ(Store(ORV_AREA, K({1, 3}), "food words"), DB_OK);
    ASSERT_EQ(Store(PAGE_AREA, K({5, 0, 1}), ref), DB_OK);
    ASSERT_EQ(Store(ACT_AREA, K({5, 0, 1}), std::string("\xA4\x8B") + "(Food)"), DB_OK);  // an activity

    char key[DB_MAX_KEY];
    // A position of -1 starts the search. After a hit it holds the length of the key found, and
    // key and position together tell the next call where to go on, so neither may be changed in
    // between.
    int pos = -1;
    std::vector<std::string> found;
    while (FindDbTextMatch(ORV_AREA, key, &pos, "FOOD") == 1)
        found.emplace_back(key, static_cast<size_t>(pos));
    EXPECT_EQ(found, (std::vector<std::string>{K({1, 2}), K({1, 3})}));

    // The old name matches in any case, but only inside a page reference: the plain words "food
    // words" and the activity of the same name stay. "Meals" is one letter longer than "Food", so
    // records grow and everything behind them shifts.
    RenamePageRefs("food", "Meals");
    EXPECT_EQ(FetchMessage(ORV_AREA, K({1, 2})), "see \xA4\x8C(Meals) now");
    EXPECT_EQ(FetchMessage(ORV_AREA, K({1, 3})), "food words");
    EXPECT_EQ(FetchMessage(PAGE_AREA, K({5, 0, 1})), "\xA4\x8C(Meals)");
    EXPECT_EQ(FetchMessage(ACT_AREA, K({5, 0, 1})), "\xA4\x8B(Food)");
    EXPECT_EQ(CheckDbConsistency(), 1);

    ExpectReports(2);
    pos = -1;
    EXPECT_EQ(FindDbTextMatch(ORV_AREA, key, &pos, std::string(60, 'a').c_str()), DB_BAD_KEY);
    EXPECT_EQ(FindDbTextMatch(SPELL_AREA, key, &pos, "a"), DB_BAD_KEY);
}

TEST_F(DbaseTest, IconNameSearchIgnoresCase) {
    ASSERT_EQ(
        StoreDbRecord(ORV_AREA, "\x01\x02", 2, "a", 1, "Apple", nullptr, 0, DB_NO_COLOR, nullptr, nullptr, 0),
        DB_OK);
    ASSERT_EQ(StoreDbRecord(ORV_AREA, "\x01\x03", 2, "b", 1, "Apples", nullptr, 0, DB_NO_COLOR, nullptr,
                            nullptr, 0),
              DB_OK);
    char key[DB_MAX_KEY];
    int pos = -1;
    EXPECT_EQ(FindNextByIconName(ORV_AREA, key, &pos, "APPLE"), 1);
    EXPECT_EQ(std::string(key, static_cast<size_t>(pos)), K({1, 2}));
    // The whole name has to match, so "Apples" is no second hit.
    EXPECT_EQ(FindNextByIconName(ORV_AREA, key, &pos, "APPLE"), 0);
}

TEST_F(DbaseTest, ConsistencyCheckFindsACorruptChain) {
    ASSERT_EQ(Store(ACT_AREA, K({1, 2})), DB_OK);
    EXPECT_EQ(CheckDbConsistency(), 1);
    // Offset 6 is the low byte of the first record's length word, right behind the group link. The
    // length and flag words alone take 4 bytes.
    ActAreaStart[6] = 2;  // record length below 4
    ExpectReports(1);
    EXPECT_EQ(CheckDbConsistency(), 0);
}

TEST_F(DbaseTest, CursorsNeverReadPastTheImage) {
    // Only three bytes remain before the end of the block, enough for the key count but not for
    // the keys it claims, which must read as 0.
    uint8_t* last = OrvAreaStart + DB_MAX_MEM - 3;
    last[0] = 0xFF;
    last[1] = 0x7F;
    last[2] = 0x1F;  // claims 31 further key bytes
    CDbRecord rec;
    rec.SetAddress(last);
    EXPECT_EQ(rec.iFurtherKeys(), 31);
    EXPECT_EQ(rec.m_abKey[0], 0);
    ExpectReports(1);
    CDbMainLink link;
    // A link takes 6 bytes and only 2 are left. Answering end of list makes a walk stop here.
    link.SetAddress(OrvAreaStart + DB_MAX_MEM - 2);
    EXPECT_TRUE(link.bEndOfList());
}

// Random stores and deletes against a plain map: lookups, contents and the chain must agree throughout.
TEST_F(DbaseTest, RandomOperationsAgreeWithAModel) {
    std::mt19937 rng(1234);
    std::map<std::string, std::string> model;
    for (int step = 0; step < 4000; ++step) {
        int len = 1 + static_cast<int>(rng() % 4);
        std::string key;
        // The bytes are 0, 50, 100, 150, 200 or 250. So few values make duplicates and shared
        // prefixes frequent, cover zero and bytes above 127, and avoid a leading 3, which would
        // send the key to the tools area.
        for (int i = 0; i < len; ++i)
            key.push_back(static_cast<char>(rng() % 6 * 50));
        std::string message(rng() % 12, static_cast<char>('a' + rng() % 26));
        if (rng() % 3 == 0) {
            EXPECT_EQ(DeleteDbRecord(PAGE_AREA, key.data(), len), model.erase(key) ? DB_OK : DB_NOT_FOUND);
        } else {
            // emplace keeps the first message when the key exists, just as the store does, so the
            // model stays comparable.
            bool fresh = model.emplace(key, message).second;
            EXPECT_EQ(Store(PAGE_AREA, key, message), fresh ? DB_OK : DB_EXISTS);
        }
        if (step % 200 == 0) {
            ASSERT_EQ(CheckDbConsistency(), 1) << step;
        }
    }
    for (const auto& [key, message] : model) {
        EXPECT_EQ(FetchMessage(PAGE_AREA, key), message);
        bool longer = false;
        // The map also orders bytes as unsigned, so longer keys with this prefix follow it
        // directly and the loop can stop at the first other key.
        for (auto it = model.upper_bound(key);
             it != model.end() && it->first.compare(0, key.size(), key) == 0; ++it)
            longer = true;
        EXPECT_EQ(Find(PAGE_AREA, key), 2 | (longer ? 1 : 0));
    }
    EXPECT_EQ(CheckDbConsistency(), 1);
}

}  // namespace
