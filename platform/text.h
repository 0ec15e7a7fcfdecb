// Windows-1252 <-> Unicode conversion with our own table (Qt 6 has no such codec).
//
// Device text is 8-bit Windows-1252 everywhere inside the system; convert only where text leaves or enters
// it (file names on disk, Qt widgets, the log). All 256 codes map: the five codes Windows-1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the C1 controls of the same value, and back, so any
// byte string survives a round trip through Unicode. Pure functions; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// The Unicode code point of a Windows-1252 byte (0x80 -> U+20AC euro sign, 0x8E -> U+017D).
char32_t Cp1252ToUnicode(uint8_t code);

// The Windows-1252 byte of a code point, or -1 when the code point has none.
int UnicodeToCp1252(char32_t code_point);

// Whole strings. Characters without a Windows-1252 byte (and malformed UTF-8) become `replacement`.
std::string Cp1252ToUtf8(std::string_view cp1252);
std::string Utf8ToCp1252(std::string_view utf8, char replacement = '?');

}  // namespace plat
