// Building and decoding the device's bitmap font files.
#include "platform/font_trg.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

#include "platform/font.h"
#include "platform/text.h"

namespace plat {

namespace {

// Converts between outline fonts and the device's packed 1-bit font files, in both directions.
// BuildTrgFile renders two CFont faces with the device's character set, picks an image for each
// code, and packs it with WriteGlyph; the long-arrow pieces are computed by MakeArrowPart instead.
// DecodeTrgFile checks length and plausibility, then unpacks the rows into one tall mono surface.
// Both directions take cell size and row bytes from this table, whose index is the size number.
// The bit sense is kept throughout: 0 is ink and 1 is paper, as CDeviceContext::DrawGlyph expects.
constexpr std::array<STrgLayout, TRG_SIZES> LAYOUTS = {{
    {8, 12, 1, "SYSTEM\\FONT_SM.TRG"},
    {15, 25, 2, "SYSTEM\\FONT_LG.TRG"},
    {30, 50, 4, "SYSTEM\\FONT_XLG.TRG"},
}};

// Anti-aliased coverage becomes one bit here: 127 stays paper, 128 turns to ink.
constexpr uint8_t COVERAGE_INK_FROM = 128;

constexpr uint8_t ARROW_HEAD_LEFT = 0x8E;
constexpr uint8_t ARROW_SHAFT = 0x8F;
constexpr uint8_t ARROW_HEAD_RIGHT = 0x90;

// Relies on the three arrow codes being consecutive, with the shaft between the heads.
bool bIsArrowPart(int code) {
    return code >= ARROW_HEAD_LEFT && code <= ARROW_HEAD_RIGHT;
}

// The character each glyph slot shows (0: none; the arrow pieces are drawn, see MakeArrowPart).
std::array<char32_t, 256> GetDeviceCodePoints() {
    std::array<char32_t, 256> code_points{};
    // Codes below 0x20 stay 0, and so blank, apart from the two arrows set after the loop.
    for (int code = 0x20; code < 256; ++code) {
        char32_t code_point = Cp1252ToUnicode(static_cast<uint8_t>(code));
        bool control = code_point == 0x7F || (code_point >= 0x80 && code_point < 0xA0);
        code_points[code] = control ? 0 : code_point;
    }
    code_points[0x18] = U'\u2191';
    code_points[0x19] = U'\u2193';
    // Windows-1252 has letters at some of these codes; clearing them leaves the slots to
    // MakeArrowPart.
    for (int code = ARROW_HEAD_LEFT; code <= ARROW_HEAD_RIGHT; ++code)
        code_points[code] = 0;
    code_points[0xA4] = U'\u00B1';  // the sign key's plus-minus
    code_points[0xA0] = 0;          // drawn with the space glyph
    // These four slots hold characters whose own codes GetTrgGlyphIndex redirects here, so the two
    // tables must change together. Slot 240 is taken by the euro sign, which is why code 0xF0 is
    // sent elsewhere.
    code_points[128] = U'\u00BB';
    code_points[129] = U'\u00AB';
    code_points[131] = U'\u00B0';
    code_points[240] = U'\u20AC';
    return code_points;
}

// The pieces of the two-cell arrows (0x8E 0x8F points left, 0x8F 0x90 right): a shaft across the whole
// cell at its middle, with a head at the outer end, so that two cells side by side make one long arrow.
SGlyphImage MakeArrowPart(uint8_t code, const STrgLayout& layout) {
    const int width = layout.m_cell_width_px, height = layout.m_cell_height_px;
    // For the 8 x 12 cell: middle 6, shaft_half 1, so the shaft fills rows 5 to 7; head_length 5
    // and head_half 3.
    const int middle = height / 2;
    const int shaft_half = std::max(1, height / 16);
    const int head_length = width * 2 / 3;
    const int head_half = head_length * 2 / 3;
    SGlyphImage image;
    image.m_width = width;
    image.m_height = height;
    image.m_coverage.assign(static_cast<size_t>(width) * height, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Distance from the point of the head: the head's end of the cell, mirrored for a right head.
            const int from_point = code == ARROW_HEAD_RIGHT ? width - 1 - x : x;
            // The head widens with the distance from its point: in the 8 x 12 cell column 0 has
            // half-height 0, column 2 has 3 * 2 / 5 = 1 and column 4 has 2, so rows 4 to 8.
            const bool in_head = code != ARROW_SHAFT && from_point < head_length &&
                                 std::abs(y - middle) <= head_half * from_point / head_length;
            const bool in_shaft = std::abs(y - middle) <= shaft_half;
            if (in_head || in_shaft) image.m_coverage[static_cast<size_t>(y) * width + x] = 255;
        }
    }
    return image;
}

// Writes one glyph's rows: ink bits 0, everything else 1.
void WriteGlyph(const SGlyphImage& image, const STrgLayout& layout, uint8_t* rows) {
    // Ink is centred in the cell and m_left is ignored, while m_top keeps the vertical position.
    // An image wider than the cell loses columns on both sides: 10 px in an 8 px cell gives left
    // -1, so image columns 1 to 8 remain.
    const int left = (layout.m_cell_width_px - image.m_width) / 2;
    for (int y = 0; y < layout.m_cell_height_px; ++y) {
        uint8_t* row = rows + y * layout.m_bytes_per_row;
        // Starting from paper covers blank glyphs, rows without ink and the bits beyond the cell
        // width, which bLooksLikeAFont later checks.
        std::fill(row, row + layout.m_bytes_per_row, 0xFF);
        int image_y = y - image.m_top;
        if (image_y < 0 || image_y >= image.m_height) continue;
        for (int x = 0; x < layout.m_cell_width_px; ++x) {
            int image_x = x - left;
            if (image_x < 0 || image_x >= image.m_width) continue;
            if (image.m_coverage[static_cast<size_t>(image_y) * image.m_width + image_x] >=
                COVERAGE_INK_FROM) {
                // Clears the pixel's bit, counted from the most significant: x 10 is byte 1, mask
                // 0x80 >> 2 = 0x20.
                row[x / 8] &= static_cast<uint8_t>(~(0x80 >> (x % 8)));
            }
        }
    }
}

}  // namespace

// The pointer refers to the constant table, so it stays valid for the whole run and is not to be
// freed.
const STrgLayout* GetTrgLayout(int size) {
    if (size < 0 || size >= TRG_SIZES) return nullptr;
    return &LAYOUTS[size];
}

size_t GetTrgFileSize(const STrgLayout& layout) {
    return TRG_HEADER_BYTES +
           static_cast<size_t>(TRG_GLYPHS) * layout.m_cell_height_px * layout.m_bytes_per_row;
}

// Apply this once per character: the result is a slot, not a code. Code 0x80 gives slot 240, and
// mapping 240 again would give 177.
uint8_t GetTrgGlyphIndex(uint8_t code) {
    switch (code) {
        case 0x80:
            return 240;
        case 0xA0:
            return 32;
        case 0xAB:
            return 129;
        case 0xB0:
            return 131;
        case 0xBB:
            return 128;
        case 0xF0:
            return 177;
        default:
            return code;
    }
}

bool BuildTrgFile(int size, std::vector<uint8_t>& file, std::string* error) {
    const STrgLayout* layout = GetTrgLayout(size);
    if (!layout) {
        if (error) *error = "No bitmap font of size " + std::to_string(size);
        return false;
    }
    const std::array<char32_t, 256> code_points = GetDeviceCodePoints();
    // The arrows come from DejaVu Sans Bold when the monospaced face lacks them.
    std::unique_ptr<CFont> mono =
        CFont::CreateWithCharset("DejaVu Sans Mono", layout->m_cell_height_px, 700, code_points, error);
    std::unique_ptr<CFont> fallback =
        CFont::CreateWithCharset("DejaVu Sans", layout->m_cell_height_px, 700, code_points, error);
    if (!mono || !fallback) return false;
    file.assign(GetTrgFileSize(*layout), 0xFF);
    file[0] = 'T';
    file[1] = 'R';
    file[2] = 'G';
    file[3] = static_cast<uint8_t>('0' + size);
    const size_t glyph_bytes = static_cast<size_t>(layout->m_cell_height_px) * layout->m_bytes_per_row;
    for (int code = 0; code < TRG_GLYPHS; ++code) {
        const uint8_t c = static_cast<uint8_t>(code);
        uint8_t* rows = file.data() + TRG_HEADER_BYTES + code * glyph_bytes;
        if (bIsArrowPart(code)) {
            WriteGlyph(MakeArrowPart(c, *layout), *layout, rows);
            continue;
        }
        // A zero width for a code that has a character means the face lacks the glyph. If the
        // fallback lacks it too, its image is empty and the slot stays blank.
        const bool missing = code_points[code] != 0 && mono->GetCharWidth(c) == 0;
        const SGlyphImage& image = missing ? fallback->GetGlyph(c) : mono->GetGlyph(c);
        WriteGlyph(image, *layout, rows);
    }
    return true;
}

namespace {

// Every font leaves the space character blank and the bits beyond the cell width paper: random or zeroed
// bytes of the right length do not.
bool bLooksLikeAFont(const std::vector<uint8_t>& file, const STrgLayout& layout) {
    const size_t glyph_bytes = size_t(layout.m_cell_height_px) * size_t(layout.m_bytes_per_row);
    const uint8_t* space = file.data() + TRG_HEADER_BYTES + ' ' * glyph_bytes;
    if (std::any_of(space, space + glyph_bytes, [](uint8_t byte) { return byte != 0xFF; })) return false;
    // The 15 px cell leaves 1 spare bit (mask 0x01) and the 30 px cell 2 (mask 0x03). The 8 px
    // cell leaves none, so there only the space glyph is tested.
    const int padding_bits = layout.m_bytes_per_row * 8 - layout.m_cell_width_px;
    const uint8_t padding = uint8_t((1u << padding_bits) - 1);
    for (size_t row = 0; row < size_t(TRG_GLYPHS) * size_t(layout.m_cell_height_px); ++row) {
        const uint8_t last = file[TRG_HEADER_BYTES + (row + 1) * size_t(layout.m_bytes_per_row) - 1];
        if ((last & padding) != padding) return false;
    }
    return true;
}

}  // namespace

bool DecodeTrgFile(const std::vector<uint8_t>& file, int size, CSurface& glyphs, std::string* error) {
    const STrgLayout* layout = GetTrgLayout(size);
    if (!layout) {
        if (error) *error = "No bitmap font of size " + std::to_string(size);
        return false;
    }
    if (file.size() != GetTrgFileSize(*layout)) {
        if (error) {
            *error = std::string(layout->m_file_name) + " has " + std::to_string(file.size()) +
                     " bytes, not " + std::to_string(GetTrgFileSize(*layout));
        }
        return false;
    }
    if (!bLooksLikeAFont(file, *layout)) {
        if (error) *error = "it holds no font (its blank characters carry ink)";
        return false;
    }
    const int rows = TRG_GLYPHS * layout->m_cell_height_px;
    // The caller's surface is replaced only after the checks have passed. Its height, 12,800 rows
    // at size 2, has to fit CSurface's MAX_SIDE, or the surface would come out empty and SetPixel
    // would do nothing.
    glyphs = CSurface(layout->m_cell_width_px, rows, EPixelFormat::MONO_1);
    for (int y = 0; y < rows; ++y) {
        const uint8_t* row =
            file.data() + TRG_HEADER_BYTES + static_cast<size_t>(y) * layout->m_bytes_per_row;
        for (int x = 0; x < layout->m_cell_width_px; ++x)
            glyphs.SetPixel(x, y, (row[x / 8] >> (7 - x % 8)) & 1);
    }
    return true;
}

}  // namespace plat
