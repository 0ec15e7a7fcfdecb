// The phone's 7-bit alphabet and septet packing, checked against the default alphabet's published codes
// and the well-known packed example "hellohello".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "links/gsmtext.h"

namespace {

std::vector<uint8_t> Encode(const std::string& text) {
    std::vector<uint8_t> out(GSM_TEXT_MAX + 2, 0xEE);
    const int n = EncodeGsmText(out.data(), text.data(), unsigned(text.size()));
    EXPECT_EQ(out[n], 0) << "zero-terminated";
    out.resize(n);
    return out;
}

std::string Decode(const std::vector<uint8_t>& codes, int size = 300) {
    std::vector<char> out(size, 'Z');
    DecodeGsmText(out.data(), size, codes.data(), unsigned(codes.size()));
    return out.data();
}

TEST(GsmText, CharactersEncodeToTheirCodes) {
    struct Case {
        std::string text;
        std::vector<uint8_t> codes;
    } cases[] = {
        {"abc", {0x61, 0x62, 0x63}},
        {"@$_", {0x00, 0x02, 0x11}},
        {"\xA3\xE7\xC9\xA1\xBF\xE0", {0x01, 0x09, 0x1F, 0x40, 0x60, 0x7F}},
        {"{", {0x1B, 0x28}},
        {"}\\[~]|^", {0x1B, 0x29, 0x1B, 0x2F, 0x1B, 0x3C, 0x1B, 0x3D, 0x1B, 0x3E, 0x1B, 0x40, 0x1B, 0x14}},
        {"`", {GSM_UNMAPPED}},
        {"\xFF", {GSM_UNMAPPED}},  // the table's own empty marker is no character
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Encode(c.text), c.codes) << c.text;
}

TEST(GsmText, EncodingStopsAtItsLimitWithoutOverflow) {
    EXPECT_EQ(Encode(std::string(2000, 'a')).size(), size_t(GSM_TEXT_MAX));
    // An escape pair begun at the last place may end one code later.
    EXPECT_EQ(Encode(std::string(GSM_TEXT_MAX - 1, 'a') + "{{").size(), size_t(GSM_TEXT_MAX + 1));
}

TEST(GsmText, CodesDecodeToText) {
    struct Case {
        std::vector<uint8_t> codes;
        std::string text;
    } cases[] = {
        {{0x68, 0x69}, "hi"},
        {{0x1B, 0x28, 0x1B, 0x29}, "{}"},
        {{0x1B, 0x41}, " A"},                  // an escape without an extension character
        {{0x61, 0x1B}, "a "},                  // an escape as the last code
        {{0x61, 0x0A, 0x62}, "a\r\nb"},        // LF becomes CR LF
        {{0x61, 0x0D, 0x0A, 0x62}, "a\r\nb"},  // but not after CR
        {{0x00, 0x61}, "@a"},
        {{0x61, 0x00}, "a\r\n"},
        {{0x61, 0x00, 0x00, 0x62}, "a\r\nb"},
        {{0x10}, "?"},  // a Greek capital has no character here
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decode(c.codes), c.text);
}

TEST(GsmText, DecodingKeepsToTheBufferAndTo255Characters) {
    const std::vector<uint8_t> long_text(400, 0x61);
    EXPECT_EQ(Decode(long_text).size(), size_t(GSM_DECODED_MAX));
    EXPECT_EQ(Decode(long_text, 10), std::string(9, 'a'));
    EXPECT_EQ(Decode({0x61, 0x0A}, 3), "a\r");
    char untouched = 'Z';
    DecodeGsmText(&untouched, 0, long_text.data(), 5);
    EXPECT_EQ(untouched, 'Z');
}

TEST(GsmText, SeptetsPackAsPublished) {
    const std::vector<uint8_t> hellohello = Encode("hellohello");
    uint8_t packed[16];
    const int n = PackSeptets(packed, hellohello.data(), int(hellohello.size()));
    EXPECT_EQ(std::vector<uint8_t>(packed, packed + n),
              (std::vector<uint8_t>{0xE8, 0x32, 0x9B, 0xFD, 0x46, 0x97, 0xD9, 0xEC, 0x37}));
    const std::vector<uint8_t> hello = Encode("hello");
    EXPECT_EQ(PackSeptets(packed, hello.data(), 5), 5);
    EXPECT_EQ(std::vector<uint8_t>(packed, packed + 5), (std::vector<uint8_t>{0xE8, 0x32, 0x9B, 0xFD, 0x06}));
}

TEST(GsmText, SeptetsUnpackBackAndStopAtTheEndOfTheOctets) {
    const uint8_t packed[] = {0xE8, 0x32, 0x9B, 0xFD, 0x46, 0x97, 0xD9, 0xEC, 0x37};
    uint8_t codes[20];
    ASSERT_EQ(UnpackSeptets(codes, 10, packed, sizeof packed), 10);
    EXPECT_EQ(std::string(codes, codes + 10), "hellohello");
    EXPECT_EQ(UnpackSeptets(codes, 20, packed, 3), 3);  // 24 bits hold three septets only
}

}  // namespace
