// Bitmap fonts, the screen font set and DrawTextInRect.
#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/font_trg.h"
#include "screen/fonts.h"
#include "tests/support/screen_fixture.h"

namespace {

using FontsTest = ScreenTest;

// The small font's glyph g as drawn ink (black) on paper (white).
bool GlyphInkAt(const plat::CSurface& glyphs, int glyph, int x, int y) {
    // The glyphs are stacked in one column, 12 rows each, so glyph 65 begins at row 780. A pixel
    // value of 0 is ink.
    return glyphs.GetPixel(x, glyph * 12 + y) == 0;
}

// All 96 pixels of the 8 by 12 cell are compared both ways, so missing ink and stray ink both
// fail. Ink is looked for as pure black, so the text must be drawn in that colour.
bool CellMatchesGlyph(int cell_x, int cell_y, const plat::CSurface& glyphs, int glyph) {
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool ink = ScreenTest::CountPixels(cell_x + x, cell_y + y, 1, 1, 0x000000) == 1;
            if (ink != GlyphInkAt(glyphs, glyph, x, y)) return false;
        }
    return true;
}

plat::CSurface DecodeSmallFont() {
    const std::string bytes = testsupport::ReadDataFile("SYSTEM\\FONT_SM.TRG");
    plat::CSurface glyphs;
    // The check is an EXPECT because an ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(plat::DecodeTrgFile(std::vector<uint8_t>(bytes.begin(), bytes.end()), 0, glyphs, nullptr));
    return glyphs;
}

TEST_F(FontsTest, BitmapTextMapsCodesToTheDeviceGlyphs) {
    const plat::CSurface glyphs = DecodeSmallFont();
    // The letter A is written as \x41 because a plain A after \xAB would be read as another
    // hexadecimal digit. The five codes fill cells 8 pixels apart: 0xBB, 0xA0, 0xAB and 0x80 go to
    // glyphs 128, 32, 129 and 240, while A keeps its own number.
    ASSERT_EQ(DrawDeviceText(0, 0, 0x000000, 0xFFFFFF, 0, "\xBB\xA0\xAB\x41\x80"), 0);
    EXPECT_TRUE(CellMatchesGlyph(0, 0, glyphs, 128));
    EXPECT_TRUE(CellMatchesGlyph(8, 0, glyphs, 32));
    EXPECT_TRUE(CellMatchesGlyph(16, 0, glyphs, 129));
    EXPECT_TRUE(CellMatchesGlyph(24, 0, glyphs, 'A'));
    EXPECT_TRUE(CellMatchesGlyph(32, 0, glyphs, 240));
}

TEST_F(FontsTest, BitmapTextInTheLargeSizesAndRightAligned) {
    DrawDeviceText(100, 100, 0x0000FF, 0x00FF00, 2, "W");
    EXPECT_GT(CountPixels(100, 100, 30, 50, 0x0000FF), 0);
    EXPECT_GT(CountPixels(100, 100, 30, 50, 0x00FF00), 0);
    EXPECT_EQ(DrawDeviceText(0, 0, 0, 0, 7, "x"), 0);  // an unknown size draws nothing
    // The field is 4 cells of 8 pixels wide. Two characters leave the first 16 pixels free and
    // begin at x = 216.
    DrawSmallTextRightAligned(200, 200, "12", 4);
    EXPECT_EQ(CountPixels(200, 200, 16, 12, 0xDDDDDD), 0);
    EXPECT_GT(CountPixels(216, 200, 16, 12, 0xDDDDDD), 0);
}

TEST_F(FontsTest, AMissingFontFileFailsTheTextUntilItIsThere) {
    // The loaded fonts are dropped first, so the next text has to read the file; glyphs still in
    // memory would hide that it is gone.
    DeleteBitmapFonts();
    ASSERT_TRUE(plat::DeleteFile("SYSTEM\\FONT_SM.TRG"));
    EXPECT_EQ(DrawDeviceText(0, 0, 0xFFFFFF, 0, 0, "A"), -1);
    EXPECT_EQ(CountPixels(0, 0, 8, 12, 0xFFFFFF), 0);
    testsupport::CopyBuiltInContent();
    // A failed load is not remembered: once the file is back, the next call reads it and succeeds.
    EXPECT_EQ(DrawDeviceText(0, 0, 0xFFFFFF, 0, 0, "A"), 0);
}

TEST_F(FontsTest, FontNumbersOutsideTheSetFallBack) {
    EXPECT_EQ(GetFontHeight(0), 12);
    EXPECT_EQ(GetFontHeight(15), 12);
    // A number outside the set gives the same font object as number 4, not null, so callers can
    // use the result directly.
    EXPECT_EQ(font_set.GetFont(4), font_set.GetFont(99));
    EXPECT_EQ(GetFontHeight(7), font_set.GetFont(7)->GetHeight());
    EXPECT_GT(GetFontHeight(12), GetFontHeight(8));
    EXPECT_NE(font_set.GetCharWidths(10), nullptr);
    // Font 10 has a width table and font 7 has none, for which null is returned. The answer is
    // scripted before the request, in case it brings up a message box.
    testsupport::ScriptAnswers({plat::IDYES});
    EXPECT_EQ(font_set.GetCharWidths(7), nullptr);
}

TEST_F(FontsTest, MissingDeviceFacesFallBackToTheLastChoice) {
    // Font 2 has the small face; every other font the main face's last fallback.
    for (int font : {2, 7, 12})
        ASSERT_NE(font_set.GetFont(font), nullptr) << "font " << font;
    EXPECT_EQ(font_set.GetFont(7)->GetFaceName(), font_set.GetFont(12)->GetFaceName());
    EXPECT_NE(font_set.GetFont(2)->GetFaceName(), font_set.GetFont(7)->GetFaceName());
}

TEST_F(FontsTest, FittingTextToAWidth) {
    // FitTextToWidth shortens the text in place, so it needs a writable array and not a literal.
    char fits[BUF256] = "Hi";
    FitTextToWidth(7, fits, 500, nullptr, 1);
    EXPECT_STREQ(fits, "Hi");
    char cut[BUF256] = "A rather long label for a small key";
    // With 0 as the last argument the text is simply cut. With 1, as further below, it ends in
    // three dots, and these count towards the 80 pixels.
    FitTextToWidth(7, cut, 80, nullptr, 0);
    plat::SIZE size;
    GetTextExtent(cut, 7, &size);
    EXPECT_LT(size.cx, 80);
    // Comparing over the length of the cut text accepts any beginning of "A rather", so the check
    // does not depend on the exact widths of the font.
    EXPECT_EQ(std::strncmp(cut, "A rather", std::strlen(cut)), 0);
    char ellipsis[BUF256] = "A rather long label for a small key";
    FitTextToWidth(7, ellipsis, 80, nullptr, 1);
    const std::string shortened = ellipsis;
    // A shorter text would make size() - 3 wrap round to a huge position, and substr would throw.
    ASSERT_GE(shortened.size(), 3u);
    EXPECT_EQ(shortened.substr(shortened.size() - 3), "...");
    GetTextExtent(ellipsis, 7, &size);
    EXPECT_LE(size.cx, 80);
}

TEST_F(FontsTest, ShrinkingStepsDownUntilTheTextFits) {
    const plat::RECT wide{0, 0, 700, 100};
    int font = 7;
    EXPECT_EQ(ShrinkFontToFit(&font, "Hello", &wide, 2, 0x15), 1);
    EXPECT_EQ(font, 7);
    const plat::RECT narrow{0, 0, 60, 20};
    font = 7;
    const int fits = ShrinkFontToFit(&font, "Hello there", &narrow, 2, 0x25);
    EXPECT_LT(font, 7);
    plat::SIZE size;
    GetTextExtent("Hello there", font, &size);
    // The result says whether the font finally chosen fits in both directions. Shrinking can also
    // end at the lowest font allowed, here 2, with the text still too large, so the expected value
    // is worked out from the measured size.
    EXPECT_EQ(fits, size.cx <= 60 && size.cy <= 20 ? 1 : 0);
    const plat::RECT tiny{0, 0, 5, 5};
    font = 7;
    // Nothing fits 5 by 5 pixels: the font goes down to the lowest allowed and stays there, and 0
    // tells the caller that the text will be cut.
    EXPECT_EQ(ShrinkFontToFit(&font, "Hello there", &tiny, 2, 0x25), 0);
    EXPECT_EQ(font, 2);
}

TEST_F(FontsTest, DrawTextInRectKeepsToItsRectangle) {
    FillScreenRect(0, 0, 799, 599, 0xFFFFFF);
    const plat::RECT rect{100, 100, 200, 140};
    DrawTextInRect(0xFFFFFF, 0x000000, 7, "Wide text that is far too long", &rect, 0x8025, 2);
    EXPECT_GT(CountPixels(100, 100, 100, 40, 0x000000) + CountPixels(100, 100, 100, 40, 0xFFFFFF), 0);
    int outside = 0;
    // A border of 10 pixels round the rectangle is searched. Its right and bottom edges are
    // exclusive, so x = 200 and y = 140 already lie outside.
    for (int y = 90; y < 150; ++y)
        for (int x = 90; x < 210; ++x)
            if ((x < 100 || x >= 200 || y < 100 || y >= 140) && Pixel(x, y) != 0xFFFFFF) ++outside;
    EXPECT_EQ(outside, 0);
    EXPECT_LT(CountPixels(100, 100, 100, 40, 0xFFFFFF), 100 * 40);  // something was drawn
}

TEST_F(FontsTest, OneCharacterIsNeverShrunk) {
    FillScreenRect(0, 0, 799, 599, 0xFFFFFF);
    const plat::RECT small{0, 0, 10, 10};
    DrawTextInRect(0xFFFFFF, 0x000000, 13, "W", &small, 0x25, 2);
    // Font 13 is 62 pixels high: the glyph is cut by the rectangle, never drawn in font 2 whole.
    plat::SIZE size;
    GetTextExtent("W", 2, &size);
    EXPECT_EQ(CountPixels(0, 0, size.cx, size.cy, 0xFFFFFF) < size.cx * size.cy, true);
}

TEST_F(FontsTest, TransparentTextLeavesTheBackground) {
    FillScreenRect(0, 0, 799, 599, 0x00FF00);
    const plat::RECT rect{0, 0, 200, 40};
    // The two calls differ only in the bit 0x100000. With it the white background is not painted
    // and the green stays; without it white pixels appear.
    DrawTextInRect(0xFFFFFF, 0x000000, 4, "Hi", &rect, 0x100025, -1);
    EXPECT_EQ(CountPixels(0, 0, 200, 40, 0xFFFFFF), 0);
    DrawTextInRect(0xFFFFFF, 0x000000, 4, "Hi", &rect, 0x25, -1);
    EXPECT_GT(CountPixels(0, 0, 200, 40, 0xFFFFFF), 0);
}

TEST_F(FontsTest, MultiLineTextIsCentredVertically) {
    FillScreenRect(0, 0, 799, 599, 0xFFFFFF);
    const plat::RECT rect{0, 0, 300, 200};
    DrawTextInRect(0xFFFFFF, 0x000000, 4, "one\ntwo", &rect, 0x15, -1);
    // Both values count the pixels that are no longer white: none in rows 0 to 59, some in rows 60
    // to 139. Text placed at the top of the 200 pixels would fail the first check.
    const int top_half = 200 * 60 - CountPixels(0, 0, 200, 60, 0xFFFFFF);
    const int middle = 200 * 80 - CountPixels(0, 60, 200, 80, 0xFFFFFF);
    EXPECT_EQ(top_half, 0);
    EXPECT_GT(middle, 0);
}

TEST_F(FontsTest, AnOverLongTextIsReportedAndCut) {
    // The answer is queued before drawing, because the report comes up as a message box during the
    // call. Exactly one box is expected for the 400 characters.
    testsupport::ScriptAnswers({plat::IDYES});
    const std::string text(400, 'x');
    const plat::RECT rect{0, 0, 800, 40};
    DrawTextInRect(0xFFFFFF, 0x000000, 1, text.c_str(), &rect, 0x20, -1);
    EXPECT_EQ(testsupport::GetShownBoxes().size(), 1u);
}

}  // namespace
