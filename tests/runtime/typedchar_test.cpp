// Typed characters through the shift, caps-lock and CTRL modifiers; the state-keeping codes.
#include "runtime/typedchar.h"
#include "runtime/globals.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "platform/beep.h"
#include "screen/page.h"

namespace {

// Runs typed characters through the pending shift, caps lock and pending CTRL, first without and
// then with the on-screen QWERTY table, and checks two small code lookups. The modifiers are
// globals that one translated character uses up, so tests set them again before each call that
// needs them. Reset clears them on both sides of a test but leaves qwerty_table alone.
class TypedCharTest : public testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        status.SetDefaults();
        shift_pending = 0;
        opt_pending = 0;
        qwerty_shown = 0;
        global_settings.KbdLayout.SetClamped(0, 0);
        plat::ClearSoundLog();
    }
};

TEST_F(TypedCharTest, ModifiersOutsideTheQwertyKeyboard) {
    struct SCase {
        int shift, caps, ctrl, c, expected;
        bool beeps;
    };
    // Shift and caps lock cancel each other. CTRL maps letters of either case to 1 to 26: 'c' is
    // 99 - 96 = 3 and 'C' is 67 - 64 = 3. A digit has no such code, so it comes back unchanged
    // with a beep.
    const SCase cases[] = {
        {0, 0, 0, 'a', 'a', false}, {1, 0, 0, 'a', 'A', false}, {1, 1, 0, 'a', 'a', false},
        {0, 1, 0, 'a', 'A', false}, {0, 0, 1, 'c', 3, false},   {0, 0, 1, 'C', 3, false},
        {0, 0, 1, '1', '1', true},  {0, 0, 1, ' ', 160, false}, {0, 0, 1, 160, 160, false},
        {0, 0, 1, '@', 250, false}, {0, 0, 1, 127, 31, false},  {1, 0, 1, 'a', 1, false},
    };
    for (const SCase& c : cases) {
        plat::ClearSoundLog();
        shift_pending = c.shift;
        status.CapsLock.SetClamped(c.caps);
        opt_pending = c.ctrl;
        EXPECT_EQ(TranslateTypedChar(c.c), c.expected) << c.shift << c.caps << c.ctrl << " " << c.c;
        EXPECT_EQ(shift_pending, 0);
        EXPECT_EQ(opt_pending, 0);
        EXPECT_EQ(plat::GetSoundLog().size(), c.beeps ? 1u : 0u) << c.c;
    }
}

TEST_F(TypedCharTest, TheQwertyKeyboardSuppliesItsShiftedCharacters) {
    uint8_t saved[N_QWRTY_KEYS][6];
    std::memcpy(saved, qwerty_table, sizeof saved);
    std::memset(qwerty_table, 0, sizeof qwerty_table);
    // Column 4 holds the plain character and column 5 the shifted one; row 1 leaves column 5 at
    // zero to force the fallback to a capital.
    qwerty_table[0][4] = '1';
    qwerty_table[0][5] = '!';
    qwerty_table[1][4] = 'a';
    qwerty_shown = 1;

    shift_pending = 1;
    EXPECT_EQ(TranslateTypedChar('1'), '!');
    shift_pending = 1;
    EXPECT_EQ(TranslateTypedChar('a'), 'A') << "no shifted character in the table";
    status.CapsLock.SetClamped(1);
    shift_pending = 1;
    EXPECT_EQ(TranslateTypedChar('1'), '!') << "layout 0 keeps the table's shifted character";
    global_settings.KbdLayout.SetClamped(2, 0);
    // The previous call used up the shift, so caps lock acts alone here.
    EXPECT_EQ(TranslateTypedChar('1'), '!') << "caps lock on layout 2 shifts through the table";
    shift_pending = 1;
    EXPECT_EQ(TranslateTypedChar('1'), '1') << "shift cancels caps lock on layout 2";
    std::memcpy(qwerty_table, saved, sizeof saved);
}

TEST_F(TypedCharTest, OnlyStateKeepingCodesKeepTheValue) {
    for (const int code : {137, 50, 131, 51, 52, 53, 54, 116, 118, 149})
        EXPECT_EQ(KeepIfStateCode(7, code), 7) << code;
    for (const int code : {0, 55, 58, 63, 239})
        EXPECT_EQ(KeepIfStateCode(7, code), 0) << code;
    int members = 0;
    // The list ends with a zero, so code 0 can never be a member.
    for (const unsigned char* c = state_keep_funcs; *c; ++c)
        ++members;
    EXPECT_EQ(members, 30);
}

TEST_F(TypedCharTest, ModeCharactersFollowTheLanguageAlphabet) {
    EXPECT_EQ(FindModeChar('\''), 0);
    // Letters take 2 to 27 whatever their case, and -1 means not found.
    EXPECT_EQ(FindModeChar('a'), 2);
    EXPECT_EQ(FindModeChar('Z'), 27);
    EXPECT_EQ(FindModeChar('1'), -1);
    EXPECT_EQ(FindModeChar(0), -1);
}

}  // namespace
