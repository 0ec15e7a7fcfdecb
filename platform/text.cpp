// Windows-1252 <-> Unicode.
#include "platform/text.h"

#include <array>

namespace plat {
namespace {

// Code points of 0x80..0x9F; the five codes Windows-1252 leaves undefined keep their C1 control value.
constexpr std::array<char32_t, 32> HIGH_CONTROLS_TO_UNICODE = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Picks the shortest form that holds cp. The euro sign U+20AC takes three bytes: 0x20AC >> 12 is
// 2, giving E2, then the two lower groups of six bits give 82 and AC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 sequence at pos and moves past it; false (moving one byte) for malformed input.
bool DecodeUtf8(std::string_view utf8, size_t& pos, char32_t& cp) {
    const auto lead = static_cast<uint8_t>(utf8[pos]);
    size_t length = 0;
    char32_t min_value = 0;
    if (lead < 0x80) {
        cp = lead;
        ++pos;
        return true;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F, min_value = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, min_value = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, min_value = 0x10000;
    } else {
        ++pos;
        return false;
    }
    // A sequence cut off by the end of the string fails here, before the loop below could read
    // past the view.
    if (pos + length > utf8.size()) {
        ++pos;
        return false;
    }
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<uint8_t>(utf8[pos + i]);
        if ((next & 0xC0) != 0x80) {
            // Skips the lead byte alone, so the byte that broke the sequence is decoded afresh: C3
            // 41 fails once and then yields 'A'.
            ++pos;
            return false;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    pos += length;
    // By now pos is past the whole sequence, so a well-formed but forbidden one fails as a unit.
    // C0 80 decodes to 0, below its min_value of 0x80, and is refused as overlong; surrogates are
    // refused too.
    return cp >= min_value && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
}

}  // namespace

char32_t Cp1252ToUnicode(uint8_t code) {
    if (code >= 0x80 && code <= 0x9F) return HIGH_CONTROLS_TO_UNICODE[code - 0x80];
    return code;
}

int UnicodeToCp1252(char32_t code_point) {
    if (code_point < 0x80 || (code_point >= 0xA0 && code_point <= 0xFF)) return static_cast<int>(code_point);
    // Searches the table backwards: U+20AC sits at index 0 and gives 0x80. U+0081 is found at
    // index 1, because the undefined codes are stored as themselves.
    for (size_t i = 0; i < HIGH_CONTROLS_TO_UNICODE.size(); ++i) {
        if (HIGH_CONTROLS_TO_UNICODE[i] == code_point) return static_cast<int>(0x80 + i);
    }
    return -1;
}

std::string Cp1252ToUtf8(std::string_view cp1252) {
    std::string out;
    // A lower bound: bytes from 0x80 up grow to two or three bytes, and the string then
    // reallocates.
    out.reserve(cp1252.size());
    for (char c : cp1252)
        AppendUtf8(out, Cp1252ToUnicode(static_cast<uint8_t>(c)));
    return out;
}

std::string Utf8ToCp1252(std::string_view utf8, char replacement) {
    std::string out;
    out.reserve(utf8.size());
    size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t cp = 0;
        // Malformed input and characters without a byte both end as -1. DecodeUtf8 moves pos on in
        // either case, which is what ends the loop.
        const int code = DecodeUtf8(utf8, pos, cp) ? UnicodeToCp1252(cp) : -1;
        out += code < 0 ? replacement : static_cast<char>(code);
    }
    return out;
}

}  // namespace plat
