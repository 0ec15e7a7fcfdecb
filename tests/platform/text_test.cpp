// Windows-1252 <-> Unicode.
#include <gtest/gtest.h>

#include "platform/text.h"

namespace {

// Checks the conversions between Windows-1252, Unicode code points and UTF-8, first for all 256
// codes in both directions, then for single codes and for input that has no Windows-1252 form.
TEST(Cp1252, AllCodesSurviveARoundTripThroughUtf8) {
    std::string all;
    // The counter is an int because an 8-bit one would wrap before reaching 256. Code 0 puts a NUL
    // first, so the length must come from the string.
    for (int code = 0; code < 256; ++code)
        all += static_cast<char>(code);
    const std::string utf8 = plat::Cp1252ToUtf8(all);
    EXPECT_EQ(plat::Utf8ToCp1252(utf8), all);
    for (int code = 0; code < 256; ++code) {
        EXPECT_EQ(plat::UnicodeToCp1252(plat::Cp1252ToUnicode(static_cast<uint8_t>(code))), code) << code;
    }
}

TEST(Cp1252, MapsTheCodesThatDifferFromLatin1) {
    EXPECT_EQ(plat::Cp1252ToUnicode(0x80), U'\u20AC');  // euro sign
    EXPECT_EQ(plat::Cp1252ToUnicode(0x8E), U'\u017D');  // Z with caron
    EXPECT_EQ(plat::Cp1252ToUnicode(0x9F), U'\u0178');
    EXPECT_EQ(plat::Cp1252ToUnicode(0x81), U'\u0081');  // undefined: stays a C1 control
    EXPECT_EQ(plat::Cp1252ToUnicode(0xB7), U'\u00B7');
    // One byte grows to three for the euro sign and to two for the Z with caron.
    EXPECT_EQ(plat::Cp1252ToUtf8("\x80\x8E"), "\xE2\x82\xAC\xC5\xBD");
}

TEST(Cp1252, TextWithoutAWindows1252CodeBecomesTheReplacement) {
    EXPECT_EQ(plat::UnicodeToCp1252(0x80), -1);  // a C1 control Windows-1252 uses for the euro sign
    EXPECT_EQ(plat::UnicodeToCp1252(0x65E5), -1);
    // The literal is split because b is a hex digit and would join the escape before it.
    EXPECT_EQ(plat::Utf8ToCp1252("a\xE6\x97\xA5"
                                 "b"),
              "a?b");  // CJK character
    EXPECT_EQ(plat::Utf8ToCp1252("a\xC0\x80"
                                 "b",
                                 '_'),
              "a_b");                                          // overlong NUL
    // Each byte of a cut-off sequence gets its own replacement, while the three bytes of the
    // surrogate below share one.
    EXPECT_EQ(plat::Utf8ToCp1252("a\xE2\x82"), "a??");         // cut-off sequence
    EXPECT_EQ(plat::Utf8ToCp1252("\xED\xA0\x80"), "?");        // surrogate
    EXPECT_EQ(plat::Utf8ToCp1252("\xF0\x9F\x98\x80!"), "?!");  // emoji
}

}  // namespace
