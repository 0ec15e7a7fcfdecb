/*
 * Checks the tables that link phoneme names, single letters and codes. Names are looked up in both
 * directions, and each printable character must have a spoken name.
 */
#include "speech/engine/cmd_phonemes.h"

#include <gtest/gtest.h>

TEST(CmdPhonemes, NamesSelectTheirCodes) {
    EXPECT_EQ(cmd_asky_phoneme('R'), 15);  // named twice: the first code wins
    EXPECT_EQ(cmd_asky_phoneme('D'), 35);
    EXPECT_EQ(cmd_asky_phoneme('!'), -1);
    EXPECT_EQ(cmd_arpabet_phoneme('a', 'x'), 17);
    EXPECT_EQ(cmd_arpabet_phoneme('H', 'X'), 28);
    // A name of one letter is looked up with a blank as its second character; the loop below
    // relies on this too.
    EXPECT_EQ(cmd_arpabet_phoneme('m', ' '), 31);
    EXPECT_EQ(cmd_arpabet_phoneme('q', 'q'), -1);
    EXPECT_EQ(cmd_phoneme_name(56), "df");
    EXPECT_EQ(cmd_phoneme_name(38), "v");
    // Going from code to name and back must give the same code, so no two codes may share a
    // two-letter-scheme name.
    for (int code = 0; code < TTS_PHONEME_COUNT; ++code) {
        std::string_view name = cmd_phoneme_name(static_cast<uint8_t>(code));
        EXPECT_EQ(cmd_arpabet_phoneme(name[0], name.size() == 2 ? name[1] : ' '), code) << name;
    }
}

TEST(CmdPhonemes, EveryLetterDigitAndSymbolHasAName) {
    for (int c = 33; c < 127; ++c)
        EXPECT_NE(cmd_letter_string(static_cast<uint8_t>(c))[0], 0) << static_cast<char>(c);
    EXPECT_EQ(std::basic_string<uint8_t>(cmd_letter_string('B')), (std::basic_string<uint8_t>{46, 103, 1}));
    // A character without a name gives an empty string, not a null pointer, so its first byte can
    // be read.
    EXPECT_EQ(cmd_letter_string(7)[0], 0);
    EXPECT_EQ(std::basic_string<uint8_t>(cmd_letter_string(0xE9)), cmd_letter_string('e'));  // e acute
    EXPECT_EQ(std::basic_string<uint8_t>(cmd_letter_string(0xD1)), cmd_letter_string('n'));  // N tilde
    EXPECT_EQ(cmd_letter_string(0xF7)[0], 0);                                                // division sign
}
