// Little-endian fields appended to a byte string, for the file formats the PC tools write (ZIP, BMP).
#pragma once

#include <cstdint>
#include <string>

inline void Put16(std::string& out, uint32_t value) {
    out += char(value & 0xFF);
    out += char((value >> 8) & 0xFF);
}

inline void Put32(std::string& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}
