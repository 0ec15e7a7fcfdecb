// The icon strip of the message window.
#include <cstring>

#include "screen/iconstrip.h"
#include "screen/keytable.h"
#include "tests/support/screen_fixture.h"
#include "vocab/dbase.h"

namespace {

// Draws key codes into the icon strip and judges each slot by its pixels. SetUp builds the key
// table and its index map, then picks two codes that lead to keys, giving one a picture and the
// other only a label. The tests pass those codes to DrawIconSequence and count colours per slot,
// so the strip must start out white.
class IconStripTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        InitDbImages(1);
        ResetKeyTable();
        RebuildKeyIndexMap();
        // The map must be rebuilt before this search; an entry of KEY_TABLE_SIZE or more means the
        // code has no key.
        for (int code = 0; code < 144 && m_icons_found < 2; ++code)
            if (key_index_map[code] < KEY_TABLE_SIZE) m_icons[m_icons_found++] = static_cast<uint8_t>(code);
        ASSERT_EQ(m_icons_found, 2);
        key_table[key_index_map[m_icons[0]]].IconName.SetText("apple");
        key_table[key_index_map[m_icons[1]]].IconName.SetText("");
        key_table[key_index_map[m_icons[1]]].Label.SetText("Hi");
        FillScreenRect(0, 0, 799, 139, 0xFFFFFF);
    }
    void TearDown() override {
        FreeDbImages();
        ScreenTest::TearDown();
    }

    // Slots are 74 pixels apart from x 9, so slot 1 starts at x 83; a blank one gives 73 * 61 -
    // 4453 = 0.
    static int NonWhiteInSlot(int slot) { return 73 * 61 - CountPixels(9 + 74 * slot, 73, 73, 61, 0xFFFFFF); }

    uint8_t m_icons[2] = {};
    int m_icons_found = 0;
};

TEST_F(IconStripTest, SlotsShowTheKeysPicturesAndLabelsAndClearAfterTheLastCode) {
    const uint8_t codes[] = {m_icons[0], m_icons[1]};
    DrawIconSequence(codes, 2, 1);
    EXPECT_GT(NonWhiteInSlot(0), 500);                     // the apple
    EXPECT_GT(NonWhiteInSlot(1), 20);                      // "Hi"
    EXPECT_LT(CountPixels(9, 73, 73, 61, 0xF0FFFF), 500);  // a real picture, not the placeholder
    DrawIconSequence(codes, 1, 0);
    EXPECT_GT(NonWhiteInSlot(0), 500);
    EXPECT_EQ(NonWhiteInSlot(1), 0);
}

TEST_F(IconStripTest, AStoredPrefixEmbellishesItsSlot) {
    const uint8_t codes[] = {m_icons[1]};
    status.ShowEmbellished.SetClamped(1);
    // The key itself has only the label "Hi", so placeholder pixels can come only from this
    // record's picture.
    StoreDbRecord(ORV_AREA, reinterpret_cast<const char*>(codes), 1, "hi", 2, "nosuch", "", 0, 0x0000FF,
                  nullptr, nullptr, 0);
    DrawIconSequence(codes, 1, 1);
    EXPECT_GT(CountPixels(9, 73, 73, 61, 0xF0FFFF), 1000);  // the stored (missing) picture's placeholder
}

TEST_F(IconStripTest, CodesPastTheStripOrOutsideTheCoreAreNotDrawn) {
    const uint8_t codes[] = {m_icons[0], m_icons[0], m_icons[0], m_icons[0],
                             m_icons[0], m_icons[0], m_icons[0]};
    DrawIconSequence(codes, 7, 1);
    EXPECT_GT(NonWhiteInSlot(4), 500);
    // Five slots fit: slot 4 ends before x 379, and 384 + 416 = 800 covers the rest of the row to
    // the screen's edge.
    EXPECT_EQ(CountPixels(384, 73, 416, 61, 0xFFFFFF), 416 * 61);
    // 150 is beyond the 144 codes searched in SetUp. Slot 0 held the apple, so it must also be
    // cleared.
    const uint8_t page_ref[] = {150, m_icons[0]};
    DrawIconSequence(page_ref, 2, 1);
    EXPECT_EQ(NonWhiteInSlot(0), 0);
}

}  // namespace
