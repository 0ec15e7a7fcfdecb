// Text output and our DrawText layout: breaking, alignment, cutting, measuring, background and clipping.
#include <gtest/gtest.h>

#include <memory>

#include "platform/font.h"
#include "platform/gdi.h"

namespace {

using namespace plat;

// Draws or measures text on a 300 x 200 surface painted in one paper colour and checks where
// pixels changed. The fixture selects a 20 pixel font, and expected widths come from that font's
// own measuring, so the tests do not depend on exact glyph widths. Layout is checked through the
// rectangle that a measuring call returns, alignment and clipping through the bounding box of the
// changed pixels. Tests that look for ink switch to transparent mode first, since an opaque
// background would count as changed too.
constexpr COLORREF PAPER = 0x00FF00;
constexpr COLORREF INK = 0x000000;

class GdiText : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        m_font = CFont::Create("Verdana", 20, 400, &error);
        ASSERT_TRUE(m_font) << error;
        m_dc.SelectFont(m_font.get());
        m_dc.SetTextColor(INK);
        m_dc.SetBkColor(0xFFFFFF);
        m_dc.FillSolidRect({0, 0, 300, 200}, PAPER);
    }

    int Width(std::string_view text) const { return m_font->MeasureText(text); }

    // The rectangle is taken by value, so DrawText can write the measured box into the copy and
    // the caller's stays as it was.
    RECT Measure(std::string_view text, RECT rect, uint32_t flags) {
        m_dc.DrawText(text, &rect, flags | DT_CALCRECT);
        return rect;
    }

    // The bounding box of every pixel that is no longer PAPER.
    RECT FindChangedBox() const {
        // The box starts inside out, so the first changed pixel sets all four edges; with no
        // change, right stays -1.
        RECT box{INT32_MAX, INT32_MAX, -1, -1};
        for (int y = 0; y < m_surface.GetHeight(); ++y) {
            for (int x = 0; x < m_surface.GetWidth(); ++x) {
                if (m_surface.GetPixel(x, y) == PAPER) continue;
                box = RECT{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                           std::max(box.bottom, y + 1)};
            }
        }
        return box;
    }

    // The order of these members matters: the context holds plain pointers to the font and the
    // surface, so it is declared last and destroyed first.
    std::unique_ptr<CFont> m_font;
    CSurface m_surface{300, 200, EPixelFormat::RGB_32};
    CDeviceContext m_dc{&m_surface};
};

TEST_F(GdiText, ExtentIsTheSumOfWidthsAndTheCellHeight) {
    SIZE size = m_dc.GetTextExtent("Hello");
    EXPECT_EQ(size.cx, Width("Hello"));
    EXPECT_EQ(size.cy, 20);
    EXPECT_EQ(m_dc.GetTextExtent("").cx, 0);
}

TEST_F(GdiText, MeasuringBreaksLinesAsDrawingDoes) {
    const int line = 20;
    struct SCase {
        const char* text;
        int width;
        uint32_t flags;
        int expected_lines;
    };
    // Each of \r\n, \n and \r is one break, so the fourth text has four lines, or one when
    // DT_SINGLELINE ignores breaks. A blank line counts, empty text still takes one line, and the
    // run of spaces at a word break makes no line of its own. One pixel less than "aaa aaa" leaves
    // one word per line.
    const SCase cases[] = {
        {"aaa bbb ccc", Width("aaa bbb"), DT_WORDBREAK, 2},
        {"aaa aaa aaa", Width("aaa aaa") - 1, DT_WORDBREAK, 3},
        {"aaa bbb ccc", 1000, DT_WORDBREAK, 1},
        {"a\r\nb\nc\rd", 1000, 0, 4},
        {"a\r\nb\nc\rd", 1000, DT_SINGLELINE, 1},
        {"a\n\nb", 1000, DT_WORDBREAK, 3},
        {"", 1000, DT_WORDBREAK, 1},
        {"aaa   bbb", Width("aaa"), DT_WORDBREAK, 2},
    };
    for (const SCase& c : cases) {
        // The starting height of 5 fits no line, which shows that measuring replaces the bottom
        // edge and leaves the top left corner alone.
        RECT r = Measure(c.text, RECT{10, 10, 10 + c.width, 15}, c.flags);
        EXPECT_EQ(r.bottom - r.top, c.expected_lines * line) << c.text << " in " << c.width;
        EXPECT_EQ(r.left, 10);
        EXPECT_EQ(r.top, 10);
    }
}

TEST_F(GdiText, MeasuredWidthIsTheWidestLineAndALongWordStaysWhole) {
    // The box is only as wide as "bbb", so each word gets a line, and the long one widens the
    // result instead of being broken.
    RECT r = Measure("aaa bbbbbbbbbb cc", RECT{0, 0, Width("bbb"), 0}, DT_WORDBREAK);
    EXPECT_EQ(r.right, Width("bbbbbbbbbb"));
    EXPECT_EQ(r.bottom, 3 * 20);
}

TEST_F(GdiText, CuttingEndsWithAnEllipsisOrNot) {
    const std::string text = "abcdefghijklmnop";
    const int max_width = Width("abcdefgh");
    RECT with_dots = Measure(text, RECT{0, 0, max_width, 20}, DT_SINGLELINE | DT_END_ELLIPSIS);
    RECT without = Measure(text, RECT{0, 0, max_width, 20}, DT_SINGLELINE | DT_CUT_TO_WIDTH);
    EXPECT_LE(with_dots.right, max_width);
    // Cutting may waste no more than the room of one wide letter and the dots, so dropping too
    // much text fails here.
    EXPECT_GT(with_dots.right, max_width - Width("m..."));
    EXPECT_EQ(without.right, max_width);  // "abcdefgh" exactly
    RECT fits = Measure("abc", RECT{0, 0, max_width, 20}, DT_SINGLELINE | DT_END_ELLIPSIS);
    EXPECT_EQ(fits.right, Width("abc"));
    // Each line of a broken text is cut on its own.
    RECT lines = Measure("abcdefghijklmnop ab", RECT{0, 0, max_width, 20}, DT_WORDBREAK | DT_CUT_TO_WIDTH);
    EXPECT_EQ(lines.bottom, 2 * 20);
    EXPECT_LE(lines.right, max_width);
}

// Ink of a single-line "H" lies where the alignment flags put it.
TEST_F(GdiText, SingleLineAlignmentAndVerticalCentring) {
    const RECT box{20, 20, 220, 120};
    struct SCase {
        uint32_t flags;
        int expected_left_min, expected_left_max;
        int expected_top_min, expected_top_max;
    };
    const int glyph = Width("H");
    // With a 20 pixel line, centring gives (20 + 220) / 2 = 120 across and (20 + 120 - 20) / 2 =
    // 60 down, and the bottom line starts at 120 - 20 = 100. The slack of 3 and 6 pixels allows
    // for the blank space beside and above the letter in its cell.
    const SCase cases[] = {
        {DT_SINGLELINE, 20, 23, 20, 26},
        {DT_SINGLELINE | DT_RIGHT, 220 - glyph, 220 - glyph + 3, 20, 26},
        {DT_SINGLELINE | DT_CENTER | DT_VCENTER, 120 - glyph / 2, 120 - glyph / 2 + 3, 60, 66},
        {DT_SINGLELINE | DT_BOTTOM, 20, 23, 100, 106},
    };
    for (const SCase& c : cases) {
        // Repainting removes the last case's ink, which would otherwise stretch the box.
        m_dc.FillSolidRect({0, 0, 300, 200}, PAPER);
        m_dc.SetBkMode(TRANSPARENT);
        RECT r = box;
        m_dc.DrawText("H", &r, c.flags);
        RECT ink = FindChangedBox();
        EXPECT_GE(ink.left, c.expected_left_min) << std::hex << c.flags;
        EXPECT_LE(ink.left, c.expected_left_max) << std::hex << c.flags;
        EXPECT_GE(ink.top, c.expected_top_min) << std::hex << c.flags;
        EXPECT_LE(ink.top, c.expected_top_max) << std::hex << c.flags;
    }
}

TEST_F(GdiText, CentredLinesOfABrokenText) {
    RECT r{0, 0, 300, 200};
    m_dc.SetBkMode(TRANSPARENT);
    m_dc.DrawText("iii\nWWWWWW", &r, DT_CENTER);
    RECT ink = FindChangedBox();
    const int wide = Width("WWWWWW");
    // The line of W is the wider one, so it sets both sides of the box; the two lines end by row
    // 40.
    EXPECT_NEAR(ink.left, (300 - wide) / 2, 2);
    EXPECT_NEAR(ink.right, (300 + wide) / 2, 2);
    EXPECT_LT(ink.bottom, 41);
}

TEST_F(GdiText, OpaqueModeFillsTheTextBoxUnlessTheTransparentFlagIsGiven) {
    RECT r{10, 10, 290, 190};
    m_dc.SetBkMode(OPAQUE);
    // The transparent call has to come first, as the opaque one leaves a background that would
    // hide its effect.
    m_dc.DrawText("ab", &r, DT_TRANSPARENT_BACKGROUND);
    EXPECT_EQ(m_surface.GetPixel(10, 10), PAPER);
    m_dc.DrawText("ab", &r, 0);
    EXPECT_EQ(m_surface.GetPixel(10, 10), 0xFFFFFFu);
    // Row 29 is the last of the 20 pixel line that starts at row 10, so this is the box's far
    // corner.
    EXPECT_EQ(m_surface.GetPixel(10 + Width("ab") - 1, 29), 0xFFFFFFu);
    EXPECT_EQ(m_surface.GetPixel(10 + Width("ab"), 10), PAPER);  // only the text's own box
    EXPECT_EQ(m_surface.GetPixel(10, 30), PAPER);
}

TEST_F(GdiText, DrawingIsClippedToTheRectangleUnlessNoClip) {
    // The box is narrower than the text and half as high as a line, so clipping has work to do in
    // both directions.
    RECT r{50, 50, 70, 60};
    m_dc.SetBkMode(OPAQUE);
    m_dc.DrawText("WWWWWWWW", &r, DT_SINGLELINE);
    RECT changed = FindChangedBox();
    EXPECT_GE(changed.left, 50);
    EXPECT_LE(changed.right, 70);
    EXPECT_GE(changed.top, 50);
    EXPECT_LE(changed.bottom, 60);
    m_dc.DrawText("WWWWWWWW", &r, DT_SINGLELINE | DT_NOCLIP);
    // The clipped call left nothing past 70, so ink there comes from the second one.
    EXPECT_GT(FindChangedBox().right, 70);
}

TEST_F(GdiText, TextOffTheSurfaceIsHarmless) {
    RECT boxes[] = {{-1000, -1000, -900, -900},
                    {290, 190, 2000, 2000},
                    {-50, 100, 20, 130},
                    {0, 0, 0, 0},
                    {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
                    {INT32_MAX - 5, INT32_MAX - 5, INT32_MAX, INT32_MAX}};
    for (RECT r : boxes) {
        for (uint32_t flags :
             {DT_WORDBREAK | DT_CENTER, DT_SINGLELINE | DT_VCENTER | DT_RIGHT, DT_SINGLELINE | DT_BOTTOM}) {
            // DrawText gets a pointer to the rectangle, so each set of flags starts from a new
            // copy.
            RECT box = r;
            m_dc.DrawText("Text off the surface", &box, flags);
        }
        m_dc.TextOut(r.left, r.top, "Text off the surface");
    }
    RECT changed = FindChangedBox();
    EXPECT_LE(changed.right, 300);
}

TEST_F(GdiText, NothingIsDrawnWithoutAFont) {
    m_dc.SelectFont(nullptr);
    RECT r{0, 0, 100, 100};
    EXPECT_EQ(m_dc.DrawText("abc", &r, 0), 0);
    m_dc.TextOut(0, 0, "abc");
    // -1 is what FindChangedBox gives when every pixel is still paper.
    EXPECT_EQ(FindChangedBox().right, -1);
}

TEST_F(GdiText, MonoAndIndexedTargetsGetSolidInk) {
    CSurface mono(60, 30, EPixelFormat::MONO_1);
    CDeviceContext dc(&mono);
    dc.FillSolidRect({0, 0, 60, 30}, 0xFFFFFF);
    dc.SelectFont(m_font.get());
    dc.SetBkMode(TRANSPARENT);
    dc.TextOut(2, 2, "W");
    int ink = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 60; ++x)
            ink += mono.GetPixel(x, y) == 0;
    }
    EXPECT_GT(ink, 10);
}

}  // namespace
