// gen-vocab's colours: the sources write a colour as six hexadecimal digits RRGGBB.
#pragma once

#include <string>

// The colour as a COLORREF (0x00BBGGRR); -1 when the text is not six hexadecimal digits.
inline int ParseRgb(const std::string& text) {
    if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return -1;
    const int rgb = int(std::stoul(text, nullptr, 16));
    return (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
}
