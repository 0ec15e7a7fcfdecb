// The device's bitmap font files (SYSTEM\FONT_SM.TRG, FONT_LG.TRG, FONT_XLG.TRG): layout, building and
// decoding.
//
// A file is a 4-byte header (ignored by readers; ours writes "TRG" and the size number) followed by 256
// glyphs in code order. A glyph is its rows top to bottom; a row is 1, 2 or 4 bytes, the most
// significant bit of the first byte the leftmost pixel; a 0 bit is ink, a 1 bit paper; bits beyond the
// cell width are paper.
//   size 0: 8 x 12 cells, 1 byte per row, 4 + 3,072 bytes
//   size 1: 15 x 25 cells, 2 bytes per row, 4 + 12,800 bytes
//   size 2: 30 x 50 cells, 4 bytes per row, 4 + 51,200 bytes
// Drawing maps a few codes to other glyphs (GetTrgGlyphIndex). The glyphs we build are DejaVu Sans Mono
// Bold, rendered 1-bit: Windows-1252 with the device's own glyphs: 0x18 up arrow, 0x19 down arrow, the
// pieces of the long arrows that take two cells (0x8E left head, 0x8F shaft, 0x90 right head: "\216\217"
// points left, "\217\220" right), 164 the calculator's sign key (a plus-minus), and the glyphs that the
// mapping reads: 128 "»", 129 "«", 131 "°", 240 "€".
//
// Usage: the font generator calls BuildTrgFile; drawing code reads a file and DecodeTrgFile makes the
// 1-bit surface (width = cell width, height = 256 x cell height; glyph g is rows g x h .. g x h + h - 1)
// that CDeviceContext::DrawGlyph / BitBlt copy from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi.h"

namespace plat {

constexpr int TRG_SIZES = 3;
constexpr int TRG_HEADER_BYTES = 4;
constexpr int TRG_GLYPHS = 256;

struct STrgLayout {
    int m_cell_width_px;
    int m_cell_height_px;
    int m_bytes_per_row;
    const char* m_file_name;  // below the data folder
};

// The layout of size 0, 1 or 2; nullptr for any other size.
const STrgLayout* GetTrgLayout(int size);
size_t GetTrgFileSize(const STrgLayout& layout);

// The glyph drawn for a character code (0x80 -> 240, 0xA0 -> 32, 0xAB -> 129, 0xB0 -> 131, 0xBB -> 128,
// 0xF0 -> 177, all others their own code).
uint8_t GetTrgGlyphIndex(uint8_t code);

// Renders the font file of `size`. Needs the platform app (fonts).
bool BuildTrgFile(int size, std::vector<uint8_t>& file, std::string* error);

// Decodes a whole file of `size` into a 1-bit surface; a file of the wrong length is refused.
bool DecodeTrgFile(const std::vector<uint8_t>& file, int size, CSurface& glyphs, std::string* error);

}  // namespace plat
