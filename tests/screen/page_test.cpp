// Page records: the page, scene, hidden-keys and key records, names, free numbers, renaming, deleting, and
// the return after a temporary page and the pagelet.
#include "screen/page.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/Settings.h"
#include "base/buffer.h"
#include "base/msgtext.h"
#include "screen/keytable.h"
#include "tests/support/vocab_fixture.h"
#include "vocab/dbase.h"

namespace {

// Writes page records through the page code or as raw bytes, then checks both the decoded values
// and what is stored. A record for a whole page has a three-byte key of kind and page number; a
// key record has the page number and the location. Renaming and deleting reach beyond the page
// itself, into links on other pages, the core key table and page_names. The last tests load pages
// and call UpdatePageReturn once for each selection, so the number and order of those calls decide
// when the shown page changes. SetUp clears page_names and the temporary-page variables because
// they live outside the database.
class PageTest : public VocabTest {
protected:
    void SetUp() override {
        VocabTest::SetUp();
        status.SetDefaults();
        std::memset(page_names, 0, sizeof page_names);
        temp_page = temp_page_arg = pagelet_fresh = 0;
        ClearPageReturn();
    }
    void TearDown() override {
        status.SetDefaults();
        temp_page = temp_page_arg = 0;
        VocabTest::TearDown();
    }

    static std::string Key(int page, int location) {
        char* message = nullptr;
        const int length =
            ReadPageKey(page, location, &message, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        const std::string text = length >= 0 ? std::string(message, size_t(length)) : "<none>";
        if (message) FreeBuffer(&message);
        return text;
    }
    // Stores a fixed icon, label and colour with the text, so a test can compare them after
    // reading the key back.
    static void SetKey(int page, int location, const std::string& text) {
        ASSERT_EQ(
            WritePageKey(page, location, text.data(), int(text.size()), "apple", "Apple", 0, 0x123456, 0, 0),
            DB_OK);
    }
    // The page number is split into its low six bits and the rest. Page 70 gives 6 and 1, as 1 x
    // 64 + 6 = 70.
    static std::string PageKeyBytes(uint8_t kind, int page) {
        return {char(kind), char(page & 0x3F), char(page >> 6)};
    }
};

TEST_F(PageTest, PageRecordsReadBackTheirGridNameAndScene) {
    SceneDef scene;
    scene.version = SCENE_DEF_VERSION;
    std::strcpy(scene.name, "PARK");
    scene.last_row = 2;
    scene.last_column = 3;
    scene.transparency = 40;
    ASSERT_TRUE(WritePageRecord(70, 3, "Food", &scene));
    int locations = 0;
    char name[PAGE_NAME_LEN + 1];
    SceneDef read;
    ASSERT_TRUE(ReadPageRecord(70, &locations, name, &read));
    EXPECT_EQ(locations, 3);
    EXPECT_STREQ(name, "Food");
    EXPECT_STREQ(read.name, "PARK");
    EXPECT_EQ(read.last_column, 3);
    EXPECT_EQ(read.transparency, 40);
    EXPECT_STREQ(page_names[70], "Food");
    // The name and the scene are not in this byte: the name is the record's label and the scene
    // has a record of its own.
    EXPECT_EQ(FetchMessage(PAGE_AREA, PageKeyBytes(PAGE_RECORD_KIND, 70)), "\x03") << "one byte: the grid";
    EXPECT_EQ(FindPageByName("FOOD"), 70) << "names compare without case";
    EXPECT_EQ(bIsPageFree(70), 0);

    // Stored grids as they read back: 6 is 5, and a damaged byte is the 5 x 9 grid.
    const int cases[][2] = {{6, 5}, {7, 7}, {2, 2}, {0, 1}, {200, 1}};
    for (const auto& c : cases) {
        // Stored directly, so that grids which the page code might not write itself can be read
        // back. 200 becomes the byte 0xC8, which is negative where char is signed, and must still
        // end as grid 1.
        ASSERT_EQ(Store(PAGE_AREA, PageKeyBytes(PAGE_RECORD_KIND, 71), std::string(1, char(c[0]))), DB_OK);
        ASSERT_TRUE(ReadPageRecord(71, &locations, nullptr, nullptr));
        EXPECT_EQ(locations, c[1]) << c[0];
        // The key length is passed because a key may hold a zero byte, as the high part of a page
        // below 64 does.
        DeleteDbRecord(PAGE_AREA, PageKeyBytes(PAGE_RECORD_KIND, 71).data(), 3);
    }
    // A scene record of the wrong size is no scene.
    ASSERT_EQ(Store(PAGE_AREA, PageKeyBytes(SCENE_RECORD_KIND, 71), "short"), DB_OK);
    ASSERT_EQ(Store(PAGE_AREA, PageKeyBytes(PAGE_RECORD_KIND, 71), "\x01"), DB_OK);
    ASSERT_TRUE(ReadPageRecord(71, &locations, nullptr, &read));
    // The struct still held the PARK scene from the first read, so reading a page without a usable
    // scene has to reset it.
    EXPECT_EQ(read.version, 0);

    EXPECT_FALSE(ReadPageRecord(72, &locations, name, nullptr));
    // The buffer held "Food" before; a failed read empties it instead of leaving the old name.
    EXPECT_STREQ(name, "");
    EXPECT_FALSE(WritePageRecord(SPELL_PAGE, 1, "Spell", nullptr)) << "page 1 is never stored";
    EXPECT_FALSE(ReadPageRecord(SPELL_PAGE, &locations, nullptr, nullptr));
}

TEST_F(PageTest, KeyRecordsAreStoredOnlyWithAMessageAndHiddenBitsDefaultToShown) {
    SetKey(9, 0x23, "hello ");
    char icon[DB_ICON_NAME_LEN + 1];
    char label[DB_LABEL_LEN + 1];
    int colour = 0;
    char* message = nullptr;
    // The length 6 includes the trailing space, which belongs to the message.
    EXPECT_EQ(ReadPageKey(9, 0x23, &message, icon, label, nullptr, &colour, nullptr, nullptr), 6);
    FreeBuffer(&message);
    EXPECT_STREQ(icon, "apple");
    EXPECT_STREQ(label, "Apple");
    EXPECT_EQ(colour, 0x123456);
    EXPECT_EQ(WritePageKey(9, 0x23, "", 0, "apple", "Apple", 0, 0, 0, 0), DB_OK);
    EXPECT_EQ(Key(9, 0x23), "<none>") << "an empty key is deleted, not stored";

    EXPECT_EQ(bIsKeyHidden(9, 0x23), 0) << "no hidden-keys record: every key shown";
    SetKeyHidden(9, 0x23, 1);
    SetKeyHidden(9, 0x6B, 1);
    EXPECT_EQ(bIsKeyHidden(9, 0x23), 1);
    EXPECT_EQ(bIsKeyHidden(9, 0x6B), 1);
    EXPECT_EQ(bIsKeyHidden(9, 0x24), 0);
    // The record has its full size although only two keys are hidden in it.
    EXPECT_EQ(FetchMessage(PAGE_AREA, PageKeyBytes(HIDDEN_KEYS_KIND, 9)).size(), size_t(HIDDEN_KEYS_BYTES));
    SetKeyHidden(9, 0x23, 0);
    EXPECT_EQ(bIsKeyHidden(9, 0x23), 0);
    // A short record from outside hides only what it names.
    DeleteDbRecord(PAGE_AREA, PageKeyBytes(HIDDEN_KEYS_KIND, 9).data(), 3);
    // Two bytes make a row, low columns first. 01 00 hides column 0 of row 0; the lone 02 would be
    // column 1 of row 1, but that row lacks its second byte and is ignored as a whole.
    ASSERT_EQ(Store(PAGE_AREA, PageKeyBytes(HIDDEN_KEYS_KIND, 9), std::string("\x01\x00\x02", 3)), DB_OK);
    EXPECT_EQ(bIsKeyHidden(9, 0x00), 1);
    EXPECT_EQ(bIsKeyHidden(9, 0x11), 0) << "row 1 is cut off: shown";
}

TEST_F(PageTest, FreeNumbersFollowTheLastOneHandedOutAndStayIn4To3949) {
    const std::string last_key(1, LAST_PAGE_KEY);
    EXPECT_EQ(FindFreePageNumber(1), 4) << "no last number: from 4";
    // The last number handed out is kept as a plain 16-bit value, low byte first, unlike the
    // six-bit split in page keys. The 3949 stored below is 0x0F6D, so its bytes are 6D 0F.
    EXPECT_EQ(FetchMessage(SPELL_AREA, last_key), std::string("\x04\x00", 2));
    ASSERT_TRUE(WritePageRecord(5, 1, "Five", nullptr));
    // The search starts after the last number, 4, although page 4 has no record and is still free.
    EXPECT_EQ(FindFreePageNumber(1), 6) << "after 4, 5 is taken";
    DeleteDbRecord(SPELL_AREA, last_key.data(), 1);
    ASSERT_EQ(Store(SPELL_AREA, last_key, std::string("\x6D\x0F", 2)), DB_OK);  // 3949
    EXPECT_EQ(FindFreePageNumber(0), 4) << "after 3949 it starts again from 4";
    // Takes every number that is still free, so that the search can go round once and find
    // nothing.
    for (int page = 4; page <= LAST_NUMBERED_PAGE; ++page) {
        if (bIsPageFree(page)) {
            ASSERT_EQ(Store(PAGE_AREA, PageKeyBytes(PAGE_RECORD_KIND, page), "\x01"), DB_OK);
        }
    }
    EXPECT_EQ(FindFreePageNumber(1), -1) << "3950..3999 are never handed out";
}

TEST_F(PageTest, RenamingAPageRenamesItsLinksAndDeletingItRemovesEveryRecord) {
    ASSERT_TRUE(WritePageRecord(20, 1, "Old", nullptr));
    ASSERT_TRUE(WritePageRecord(21, 1, "Other", nullptr));
    // A link is the function mark, the code 140 and the page name in brackets. Renaming has to
    // find and rewrite the name inside the message.
    const std::string link = std::string{char(FUNC_MARK), char(140)} + "(Old)";
    SetKey(21, 0x00, link);
    // Core keys that go to the page follow too, unless the new name would not fit the key.
    status.Locations.SetClamped(1);
    ResetKeyTable();
    keys_dirty = 0;
    // Padded to fill the key exactly. "Newer" is two characters longer than "Old", so the renamed
    // link would overflow and the key must keep its old text whole.
    const std::string long_link = std::string(size_t(KEY_CONTENTS_LEN) - link.size(), 'x') + link;
    key_table[0x12].Contents.SetBytes(reinterpret_cast<const uint8_t*>(link.c_str()));
    key_table[0x13].Contents.SetBytes(reinterpret_cast<const uint8_t*>(long_link.c_str()));
    const auto contents = [](int location) {
        return std::string(
            reinterpret_cast<const char*>(static_cast<const uint8_t*>(key_table[location].Contents)));
    };
    // There is no separate rename call: writing a record with another name for an existing page
    // renames its links too.
    ASSERT_TRUE(WritePageRecord(20, 1, "Newer", nullptr));
    const std::string renamed = std::string{char(FUNC_MARK), char(140)} + "(Newer)";
    EXPECT_EQ(Key(21, 0x00), renamed);
    EXPECT_EQ(contents(0x12), renamed);
    EXPECT_EQ(contents(0x13), long_link);
    EXPECT_EQ(keys_dirty, 1);
    ResetKeyTable();
    keys_dirty = 0;
    EXPECT_EQ(FindPageByName("Old"), -1);

    SetKey(20, 0x00, "a");
    SetKey(20, 0x45, "b");
    SetKeyHidden(20, 0x45, 1);
    // A row prompt sits under the page's number like a key, but with a kind byte where the
    // location would be, so deleting by key locations alone would leave it behind.
    ASSERT_EQ(Store(PAGE_AREA, std::string{char(20), 0, char(ROW_PROMPT_KIND), 0}, "prompt"), DB_OK);
    DeletePageRecords(20);
    EXPECT_EQ(bIsPageFree(20), 1);
    EXPECT_EQ(Key(20, 0x00), "<none>");
    EXPECT_EQ(Key(20, 0x45), "<none>");
    EXPECT_EQ(bIsKeyHidden(20, 0x45), 0) << "a later page of this number starts with every key shown";
    EXPECT_EQ(Find(PAGE_AREA, std::string{char(20), 0, char(ROW_PROMPT_KIND), 0}), 0);
    EXPECT_EQ(page_names[20][0], '\0');
    EXPECT_EQ(Key(21, 0x00), renamed) << "other pages stay";
}

// The return after SET-PAGE-TEMPORARY: the selection that opened the page, then the one made on it.
TEST_F(PageTest, ATemporaryPageReturnsAfterTheSelectionMadeOnIt) {
    ASSERT_TRUE(WritePageRecord(30, 1, "Home", nullptr));
    ASSERT_TRUE(WritePageRecord(31, 1, "Feelings", nullptr));
    status.SpCom.SetClamped(0);
    ASSERT_TRUE(LoadPage(30));
    // The page to return to is set while it is still shown, before the temporary page is loaded.
    SetPageReturn(30);
    LoadPage(31);        // what SET-PAGE-TEMPORARY shows, without drawing
    UpdatePageReturn();  // the selection that opened the page
    EXPECT_EQ(status.CrntPage, 31);
    EXPECT_EQ(return_target, 30);
    status.SpCom.SetClamped(0);
    UpdatePageReturn();  // the selection on the temporary page
    EXPECT_EQ(status.CrntPage, 30);
    // Both values go back to -1 once the return is made, so that the next UpdatePageReturn finds
    // nothing pending.
    EXPECT_EQ(return_page, -1);
    EXPECT_EQ(return_seen, -1);
    UpdatePageReturn();
    EXPECT_EQ(status.CrntPage, 30) << "nothing more happens";
}

TEST_F(PageTest, APageletGivesItsKeysUnlessHiddenThereAndAOneShotOneClosesAfterTwoSelections) {
    ASSERT_TRUE(WritePageRecord(40, 1, "Base", nullptr));
    ASSERT_TRUE(WritePageRecord(41, 1, "Over", nullptr));
    status.SpCom.SetClamped(0);
    ASSERT_TRUE(LoadPage(40));
    SetTemporaryPage(99, 0);
    EXPECT_EQ(temp_page, 0) << "a page that does not exist changes nothing";
    // The 1 makes it a one-shot pagelet, which counts selections: the first one opened it and the
    // second closes it.
    SetTemporaryPage(41, 1);
    ASSERT_EQ(temp_page, 41);
    SetKeyHidden(41, 0x02, 1);
    SetKeyHidden(40, 0x01, 1);
    // The pagelet is asked first, and the page below supplies only the keys hidden on the pagelet.
    EXPECT_EQ(GetKeyPage(0x01), 41) << "hidden on the page, shown on the pagelet";
    EXPECT_EQ(GetKeyPage(0x02), 40);
    UpdatePageReturn();
    EXPECT_EQ(temp_page, 41) << "the selection that opened it";
    UpdatePageReturn();
    EXPECT_EQ(temp_page, 0);

    // The pagelet has already closed here, so a temp_page of 0 after the call shows that the new
    // one was refused.
    status.SpCom.SetClamped(2);
    SetTemporaryPage(41, 0);
    EXPECT_EQ(temp_page, 0) << "refused in icon-sequence mode";
}

}  // namespace
