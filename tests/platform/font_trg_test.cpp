// The device's bitmap font files: layout, glyph mapping, building and reading back.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/datafolder.h"
#include "platform/font_trg.h"

namespace {

using namespace plat;

// Keeps the raw file bytes beside the decoded picture of one size. The 256 glyphs are stacked in a
// single column, so glyph n starts at row n * cell height: in the 8 x 12 font, 'A' (65) starts at
// row 780.
struct SDecodedFont {
    // Null until GetFont has filled the entry, which is how it tells a built font from an unbuilt
    // one.
    const STrgLayout* m_layout = nullptr;
    std::vector<uint8_t> m_file;
    CSurface m_glyphs;

    // Pixel value 0 is ink and 1 is paper, so an empty cell gives 0.
    int CountInk(int glyph) const {
        int ink = 0;
        const int top = glyph * m_layout->m_cell_height_px;
        for (int y = top; y < top + m_layout->m_cell_height_px; ++y) {
            for (int x = 0; x < m_layout->m_cell_width_px; ++x)
                ink += m_glyphs.GetPixel(x, y) == 0;
        }
        return ink;
    }

    // Compares the two cells pixel by pixel over their full size, so the same shape shifted by one
    // pixel counts as different.
    bool SameGlyph(int a, int b) const {
        const int h = m_layout->m_cell_height_px;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < m_layout->m_cell_width_px; ++x) {
                if (m_glyphs.GetPixel(x, a * h + y) != m_glyphs.GetPixel(x, b * h + y)) return false;
            }
        }
        return true;
    }
};

// Built once: rendering the three sizes takes a moment.
const SDecodedFont& GetFont(int size) {
    // The tests share these entries, so they get them as const and copy the bytes before altering
    // them. The size is used as an index unchecked and must be below TRG_SIZES.
    static SDecodedFont fonts[TRG_SIZES];
    SDecodedFont& font = fonts[size];
    if (!font.m_layout) {
        std::string error;
        // Set before building, so a failed build is reported once and not tried again by later
        // callers.
        font.m_layout = GetTrgLayout(size);
        EXPECT_TRUE(BuildTrgFile(size, font.m_file, &error)) << error;
        EXPECT_TRUE(DecodeTrgFile(font.m_file, size, font.m_glyphs, &error)) << error;
    }
    return font;
}

TEST(FontTrg, LayoutsOfTheThreeSizes) {
    // The file size is a 4-byte header plus 256 glyphs * height * bytes per row. For the middle
    // size, 15 pixels need 2 bytes, which gives 256 * 25 * 2 = 12800.
    const struct {
        int width, height, bytes_per_row;
        size_t file_size;
    } expected[TRG_SIZES] = {{8, 12, 1, 4 + 3072}, {15, 25, 2, 4 + 12800}, {30, 50, 4, 4 + 51200}};
    for (int size = 0; size < TRG_SIZES; ++size) {
        const STrgLayout* layout = GetTrgLayout(size);
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->m_cell_width_px, expected[size].width);
        EXPECT_EQ(layout->m_cell_height_px, expected[size].height);
        EXPECT_EQ(layout->m_bytes_per_row, expected[size].bytes_per_row);
        EXPECT_EQ(GetTrgFileSize(*layout), expected[size].file_size);
    }
    EXPECT_EQ(GetTrgLayout(3), nullptr);
    EXPECT_EQ(GetTrgLayout(-1), nullptr);
}

TEST(FontTrg, CodesMappedToOtherGlyphs) {
    // These codes are drawn from a slot other than their own number.
    const std::pair<uint8_t, uint8_t> mapped[] = {{0x80, 240}, {0xA0, 32},  {0xAB, 129},
                                                  {0xB0, 131}, {0xBB, 128}, {0xF0, 177}};
    for (auto [code, glyph] : mapped)
        EXPECT_EQ(GetTrgGlyphIndex(code), glyph) << int(code);
    // The list includes slots that the mapping points to. The mapping is a single step: 0xAB goes
    // to 129, while code 129 itself stays at 129.
    for (int code : {0, 0x41, 0x81, 0x83, 129, 131, 177, 255}) {
        EXPECT_EQ(GetTrgGlyphIndex(static_cast<uint8_t>(code)), code);
    }
}

TEST(FontTrg, BuiltFilesReadBackWithTheDeviceGlyphs) {
    for (int size = 0; size < TRG_SIZES; ++size) {
        const SDecodedFont& font = GetFont(size);
        // Later checks read the decoded picture, so a file of the wrong size ends the test here.
        ASSERT_EQ(font.m_file.size(), GetTrgFileSize(*font.m_layout));
        EXPECT_EQ(font.m_glyphs.GetHeight(), 256 * font.m_layout->m_cell_height_px);
        EXPECT_GT(font.CountInk('A'), 0) << size;
        EXPECT_EQ(font.CountInk(' '), 0) << size;
        EXPECT_EQ(font.CountInk(0), 0) << size;
        EXPECT_FALSE(font.SameGlyph('A', 'B')) << size;
        // The arrows and the calculator's sign key are glyphs of their own; the sign key's is a plus-minus.
        for (int glyph : {0x18, 0x19, 0x8E, 0x8F, 0x90, 0xA4})
            EXPECT_GT(font.CountInk(glyph), 0) << size << " " << glyph;
        EXPECT_FALSE(font.SameGlyph(0x18, 0x19)) << size;
        EXPECT_FALSE(font.SameGlyph(0x8E, 0x8F)) << size;
        // 0xB1 is the plus-minus character in Latin-1, so slot 0xA4 must hold an exact copy of it.
        EXPECT_TRUE(font.SameGlyph(0xA4, 0xB1)) << size;
        // The slots that the mapping reads show the mapped characters.
        EXPECT_TRUE(font.SameGlyph(GetTrgGlyphIndex(0xBB), 0xBB)) << size;
        EXPECT_TRUE(font.SameGlyph(GetTrgGlyphIndex(0xAB), 0xAB)) << size;
        EXPECT_TRUE(font.SameGlyph(GetTrgGlyphIndex(0xB0), 0xB0)) << size;
        // Only ink is checked here, because slot 0x80 (128) is the one that 0xBB reads and so
        // cannot serve as a reference for code 0x80.
        EXPECT_GT(font.CountInk(GetTrgGlyphIndex(0x80)), 0) << size;
    }
}

// "\216\217" and "\217\220" are the long left and right arrows of the menus: the shaft runs through the
// whole cell, the heads mirror each other, and a head's shaft reaches the cell's edge on the shaft's side,
// so that the two cells join into one arrow.
TEST(FontTrg, TheArrowPiecesJoinIntoLongArrows) {
    for (int size = 0; size < TRG_SIZES; ++size) {
        const SDecodedFont& font = GetFont(size);
        const int w = font.m_layout->m_cell_width_px, h = font.m_layout->m_cell_height_px;
        // Takes coordinates relative to the glyph's own cell and adds the glyph's offset in the
        // stacked column.
        const auto ink = [&](int glyph, int x, int y) {
            return font.m_glyphs.GetPixel(x, glyph * h + y) == 0;
        };
        // Row 6, 12 or 25 for the cell heights 12, 25 and 50. The three pieces must share this
        // row, or the shaft would break where two cells meet.
        const int middle = h / 2;
        for (int x = 0; x < w; ++x) {
            EXPECT_TRUE(ink(0x8F, x, middle)) << size << " shaft at " << x;
            EXPECT_TRUE(ink(0x8E, x, middle)) << size << " left head at " << x;
            EXPECT_TRUE(ink(0x90, x, middle)) << size << " right head at " << x;
        }
        // Counts the inked rows in the cell's middle column, where the head must be thicker than
        // the bare shaft measured below.
        int head_rows = 0;
        for (int y = 0; y < h; ++y) {
            // Column x of the left head is compared with column w - 1 - x of the right one, so in
            // an 8-pixel cell column 0 pairs with column 7.
            for (int x = 0; x < w; ++x)
                EXPECT_EQ(ink(0x8E, x, y), ink(0x90, w - 1 - x, y)) << size << " " << x << "," << y;
            head_rows += ink(0x8E, w / 2, y);
        }
        int shaft_rows = 0;
        for (int y = 0; y < h; ++y)
            shaft_rows += ink(0x8F, w / 2, y);
        EXPECT_GT(head_rows, shaft_rows) << size << ": the head is wider than the shaft";
        // The left head's right edge is where the shaft leaves the cell, so its corners must be
        // paper.
        EXPECT_FALSE(ink(0x8E, w - 1, 0) || ink(0x8E, w - 1, h - 1)) << size;
    }
}

TEST(FontTrg, BitsBeyondTheCellWidthArePaper) {
    // Rows of the other two sizes are not looked at. Here each row takes two bytes, and bit 0 of
    // the second one lies beyond the 15 pixels.
    const SDecodedFont& font = GetFont(1);  // 15 of 16 bits used
    for (int glyph = 0; glyph < 256; ++glyph) {
        for (int row = 0; row < 25; ++row) {
            // After the header, row 0 of glyph 1 takes bytes 50 and 51, and byte 51 holds the
            // spare bit.
            uint8_t last = font.m_file[TRG_HEADER_BYTES + (glyph * 25 + row) * 2 + 1];
            // A set bit is paper. The assertion stops at the first bad row instead of reporting up
            // to 6400 of them.
            ASSERT_EQ(last & 1, 1) << glyph << " " << row;
        }
    }
}

// Bytes of the right length that are no font (random, or all ink) would draw the clock as noise.
TEST(FontTrg, FilesOfTheRightLengthThatAreNoFontAreRefused) {
    for (int size = 0; size < TRG_SIZES; ++size) {
        // The length is that of a real file, so only a check of the contents can refuse these
        // bytes.
        std::vector<uint8_t> random(GetFont(size).m_file.size());
        // A fixed seed gives the same bytes on every run. The generator wraps at 32 bits and its
        // bits 16 to 23 are used, because the lowest bits of such a generator repeat after very
        // short cycles.
        uint32_t seed = 12345;
        for (uint8_t& byte : random)
            byte = uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
        // Zero bits are ink, so this file fills each cell completely.
        std::vector<uint8_t> ink(random.size(), 0);
        for (const std::vector<uint8_t>* file : {&random, &ink}) {
            CSurface glyphs;
            std::string error;
            EXPECT_FALSE(DecodeTrgFile(*file, size, glyphs, &error)) << size;
            // The message shows that the file was refused for its contents and not for its length.
            EXPECT_NE(error.find("no font"), std::string::npos) << error;
        }
    }
}

TEST(FontTrg, FilesOfTheWrongLengthAreRefused) {
    std::vector<uint8_t> file = GetFont(0).m_file;
    // One byte short is enough for a refusal. The message names the file that belongs to the size,
    // and the output surface stays empty.
    file.pop_back();
    CSurface glyphs;
    std::string error;
    EXPECT_FALSE(DecodeTrgFile(file, 0, glyphs, &error));
    EXPECT_NE(error.find("FONT_SM.TRG"), std::string::npos) << error;
    EXPECT_TRUE(glyphs.IsEmpty());
    EXPECT_FALSE(DecodeTrgFile(GetFont(0).m_file, 1, glyphs, &error));  // a small font read as large
    EXPECT_FALSE(DecodeTrgFile({}, 0, glyphs, &error));
    // A size outside the table is refused through the same error path, even though the bytes are a
    // valid small font.
    EXPECT_FALSE(DecodeTrgFile(GetFont(0).m_file, 7, glyphs, &error));
}

// The files installed with the program are the ones the generator builds.
TEST(FontTrg, InstalledFilesMatchTheBuiltOnes) {
    const std::string share = GetBuiltInContentFolder();
    const char* names[TRG_SIZES] = {"FONT_SM.TRG", "FONT_LG.TRG", "FONT_XLG.TRG"};
    for (int size = 0; size < TRG_SIZES; ++size) {
        std::ifstream in(share + "/SYSTEM/" + names[size], std::ios::binary);
        // The skip returns from the whole test, so the sizes after a missing file are not compared
        // in that run.
        if (!in) GTEST_SKIP() << names[size] << " not generated yet (build the zeph_fonts target)";
        // Stream buffer iterators deliver the raw bytes, whereas formatted reading would drop
        // those that look like white space.
        std::vector<uint8_t> installed{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_EQ(installed, GetFont(size).m_file) << names[size];
    }
}

}  // namespace
