// SWAP-CORE-KEYS on the 6 x 10 grid with its activity row; keys come from the key queue.
#include <initializer_list>
#include <string>

#include "platform/beep.h"
#include "runtime/keyqueue.h"
#include "screen/Editor.h"
#include "screen/keyedit.h"
#include "screen/keytable.h"
#include "tests/support/screen_fixture.h"
#include "vocab/iconpred.h"

namespace {

class KeyEditTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        InitEditors(1);  // the command hides the message window while it runs
        status.Locations.SetClamped(7);
        status.SpCom.SetClamped(2);
        ResetKeyTable();
        key_table[0x11].IconFile.SetText("apple");
        key_table[0x23].IconFile.SetText("house");
        keys_dirty = 0;
        FlushKeyQueue();
        SetReturnWhenIdle(true);
        plat::ClearSoundLog();
    }
    void TearDown() override {
        SetReturnWhenIdle(false);
        FlushKeyQueue();
        status.SetDefaults();
        ResetKeyTable();
        DestroyEditors();
        ScreenTest::TearDown();
    }

    // Runs the command on these keys, ended by the text-area key.
    static void Swap(std::initializer_list<int> keys) {
        for (int key : keys)
            PushKeyEvent(key, 1);
        PushKeyEvent(SPEAK_DISPLAY_KEY, 1);
        SwapCoreKeys();
    }
};

TEST_F(KeyEditTest, TwoKeysChangePlacesWithTheirIcons) {
    const int apple_icon = key_table[0x11].Icon;
    const int house_icon = key_table[0x23].Icon;
    Swap({0x11, 0x23});
    EXPECT_STREQ(key_table[0x11].IconFile, "house");
    EXPECT_STREQ(key_table[0x23].IconFile, "apple");
    EXPECT_EQ(key_table[0x11].Icon, house_icon);
    EXPECT_EQ(key_index_map[apple_icon], 0x23);
    EXPECT_EQ(key_index_map[house_icon], 0x11);
    EXPECT_EQ(keys_dirty, 1);
    EXPECT_EQ(status.SpCom, 2);
    EXPECT_TRUE(plat::GetSoundLog().empty());
    EXPECT_STREQ(drawn_keys[1][1].iconName, "house") << "both keys are redrawn";
    EXPECT_STREQ(drawn_keys[2][3].iconName, "apple");
}

TEST_F(KeyEditTest, AKeySwappedWithItselfStaysButTheTableCountsAsChanged) {
    Swap({0x11, 0x11});
    EXPECT_STREQ(key_table[0x11].IconFile, "apple");
    EXPECT_EQ(keys_dirty, 1);
}

TEST_F(KeyEditTest, ActivityRowAndKeysOffTheGridAreRefused) {
    // 0x02: activity row; 0x0A and 0x60: outside the 6 x 10 grid. Each is refused and the wait goes on.
    Swap({0x02, 0x11, 0x0A, 0x60, 0x23});
    EXPECT_EQ(plat::GetSoundLog().size(), 3u);
    EXPECT_STREQ(key_table[0x11].IconFile, "house");
    EXPECT_STREQ(key_table[0x02].IconFile, "");
}

TEST_F(KeyEditTest, TheTextAreaKeyCancelsAHalfChosenPair) {
    Swap({0x11, SPEAK_DISPLAY_KEY, 0x23});
    EXPECT_STREQ(key_table[0x11].IconFile, "apple");
    EXPECT_EQ(keys_dirty, 0);
}

}  // namespace
