// Raster-operation copies, stretching, format conversions, pattern brushes and overlap-safe moves.
#include <gtest/gtest.h>

#include "platform/gdi.h"

namespace {

using namespace plat;

// A one-pixel source and destination, combined by one raster operation.
TEST(GdiBlit, RasterOperationsCombineSourceDestinationAndBrush) {
    // The colours overlap only in part, so the operations give different results: AND yields
    // 0x000F30, OR 0x0FFFFC and XOR 0x0FF0CC.
    const COLORREF source_colour = 0x0F0FF0;
    const COLORREF dest_colour = 0x00FF3C;
    const COLORREF brush_colour = 0x123456;
    struct SCase {
        uint32_t rop;
        COLORREF expected;
    };
    // Inverted values are masked to 24 bits because ~ also sets the top byte of a COLORREF, which
    // the surface is expected to return as zero. NOTSRCCOPY thus expects 0xF0F00F.
    const SCase cases[] = {
        {SRCCOPY, source_colour},
        {SRCAND, source_colour & dest_colour},
        {SRCPAINT, source_colour | dest_colour},
        {NOTSRCCOPY, ~source_colour & 0xFFFFFF},
        {SRCINVERT, source_colour ^ dest_colour},
        {DSTINVERT, ~dest_colour & 0xFFFFFF},
        {BLACKNESS, 0x000000},
        {WHITENESS, 0xFFFFFF},
        {PATCOPY, brush_colour},
        {PATAND_DEST, brush_colour & dest_colour},
        {0x00BB0226, (~source_colour | dest_colour) & 0xFFFFFF},  // merge-paint, through the general path
    };
    CSurface source(1, 1, EPixelFormat::RGB_32);
    source.SetPixel(0, 0, source_colour);
    CDeviceContext source_dc(&source);
    for (const SCase& c : cases) {
        // Each case needs a new destination, since the copy overwrites the pixel that the next
        // operation would combine with.
        CSurface dest(1, 1, EPixelFormat::RGB_32);
        dest.SetPixel(0, 0, dest_colour);
        CDeviceContext dc(&dest);
        dc.SelectBrush(SBrush::MakeSolid(brush_colour));
        dc.BitBlt(0, 0, 1, 1, source_dc, 0, 0, c.rop);
        EXPECT_EQ(dest.GetPixel(0, 0), c.expected) << std::hex << c.rop;
    }
}

// The dimming of keys: an 8 x 8 checker (rows 0x55 / 0xAA; 0 bits white, 1 bits 0x3F3F3F) ANDed with the
// face darkens every second pixel and keeps the others.
TEST(GdiBlit, PatternAndDestinationDimsEverySecondPixel) {
    CSurface surface(16, 16, EPixelFormat::RGB_32);
    // The device context draws straight into the surface, so the results are read from the surface
    // itself.
    CDeviceContext dc(&surface);
    dc.FillSolidRect({0, 0, 16, 16}, 0xDDDDDD);
    dc.SelectBrush(SBrush::MakePattern({0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA}));
    // The text colour stands for the pattern's 0 bits and the background colour for its 1 bits.
    // White leaves the face unchanged under AND, while 0xDD & 0x3F gives 0x1D. The highest bit of
    // a pattern byte is the leftmost pixel.
    dc.SetTextColor(0xFFFFFF);
    dc.SetBkColor(0x3F3F3F);
    dc.PatBlt(1, 1, 14, 14, PATAND_DEST);
    EXPECT_EQ(surface.GetPixel(0, 0), 0xDDDDDDu);  // outside
    EXPECT_EQ(surface.GetPixel(1, 1), 0xDDDDDDu);  // row 1 is 0xAA: bit 0 at x = 1
    EXPECT_EQ(surface.GetPixel(2, 1), 0x1D1D1Du);
    EXPECT_EQ(surface.GetPixel(2, 2), 0xDDDDDDu);  // row 2 is 0x55: bit 0 at x = 2
    EXPECT_EQ(surface.GetPixel(3, 2), 0x1D1D1Du);
    EXPECT_EQ(surface.GetPixel(8, 9), 0x1D1D1Du);  // the pattern repeats every 8 pixels
    EXPECT_EQ(surface.GetPixel(9, 9), 0xDDDDDDu);
    // The filled area starts at 1 and is 14 wide, so it ends at 14 and leaves column and row 15
    // alone.
    EXPECT_EQ(surface.GetPixel(15, 15), 0xDDDDDDu);
}

TEST(GdiBlit, MonoSourceTakesTheDestinationsTextAndBackgroundColours) {
    CSurface mono(2, 1, EPixelFormat::MONO_1);
    mono.SetPixel(1, 0, 1);
    CDeviceContext mono_dc(&mono);
    CSurface dest(2, 1, EPixelFormat::RGB_32);
    CDeviceContext dc(&dest);
    // The colours are set on the destination's context, as that is the one consulted when a mono
    // source is expanded. Bit 0 becomes the text colour and bit 1 the background colour.
    dc.SetTextColor(0x0000FF);
    dc.SetBkColor(0x00FF00);
    dc.BitBlt(0, 0, 2, 1, mono_dc, 0, 0, SRCCOPY);
    EXPECT_EQ(dest.GetPixel(0, 0), 0x0000FFu);
    EXPECT_EQ(dest.GetPixel(1, 0), 0x00FF00u);
}

TEST(GdiBlit, ColourToMonoMarksTheSourcesBackgroundColour) {
    CSurface picture(3, 1, EPixelFormat::RGB_32);
    picture.SetPixel(0, 0, 0xFFFFFF);
    picture.SetPixel(1, 0, 0x123456);
    picture.SetPixel(2, 0, 0x123456);
    CDeviceContext picture_dc(&picture);
    // In this direction the source's context decides: a pixel equal to its background colour
    // becomes 1 and any other becomes 0. Brightness plays no part, so the white pixel ends up as
    // 0.
    picture_dc.SetBkColor(0x123456);
    CSurface mask(3, 1, EPixelFormat::MONO_1);
    CDeviceContext mask_dc(&mask);
    mask_dc.BitBlt(0, 0, 3, 1, picture_dc, 0, 0, SRCCOPY);
    EXPECT_EQ(mask.GetPixel(0, 0), 0u);
    EXPECT_EQ(mask.GetPixel(1, 0), 1u);
    EXPECT_EQ(mask.GetPixel(2, 0), 1u);
}

TEST(GdiBlit, IndexedPicturesConvertThroughTheDevicePalette) {
    CSurface icon(2, 1, EPixelFormat::INDEXED_8);
    // Indexed surfaces store palette indices, so SetPixel and GetPixel work with indices here and
    // with colours on the 32-bit screen.
    icon.SetPixel(0, 0, 245);
    icon.SetPixel(1, 0, 215);
    CDeviceContext icon_dc(&icon);
    CSurface screen(2, 1, EPixelFormat::RGB_32);
    CDeviceContext dc(&screen);
    dc.BitBlt(0, 0, 2, 1, icon_dc, 0, 0, SRCCOPY);
    EXPECT_EQ(screen.GetPixel(0, 0), 0xF0FFFFu);
    EXPECT_EQ(screen.GetPixel(1, 0), 0x0000EEu);
    // The way back must find an index for a colour. The first pixel still holds the colour read
    // from index 245 and returns to it, while this one is replaced with a colour that did not come
    // from the icon.
    screen.SetPixel(1, 0, 0xDCDDDE);
    icon_dc.BitBlt(0, 0, 2, 1, dc, 0, 0, SRCCOPY);
    EXPECT_EQ(icon.GetPixel(0, 0), 245u);
    EXPECT_EQ(icon.GetPixel(1, 0), 246u);
}

// Gives each pixel its own value, as long as the width is at most 100: (3, 2) holds 204. The + 1
// keeps 0 out, so a zero pixel in a destination means that nothing was written there.
CSurface MakeNumberedSurface(int width, int height) {
    CSurface surface(width, height, EPixelFormat::RGB_32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            surface.SetPixel(x, y, static_cast<uint32_t>(y * 100 + x + 1));
    }
    return surface;
}

// Moving an area within one surface by (dx, dy) in every direction reads the old pixels, never ones
// already overwritten (plain copies and combining operations take different paths).
TEST(GdiBlit, CopiesWithinOneSurfaceAreOverlapSafe) {
    // The area is 5 x 5 and no step exceeds 4, so source and destination overlap in each case, by
    // a single pixel for (4, 4). Both signs are needed because a fixed copying order fails in one
    // direction only.
    const int moves[][2] = {{4, 4}, {-4, -4}, {3, 0}, {-3, 0}, {0, 2}, {0, -2}, {2, -3}};
    for (uint32_t rop : {SRCCOPY, SRCPAINT}) {
        for (const auto& move : moves) {
            CSurface surface = MakeNumberedSurface(16, 16);
            // A snapshot of the old pixels, against which the moved area is checked once the
            // surface has changed.
            const CSurface before = surface;
            CDeviceContext dc(&surface);
            // One context is both source and destination. The moved area stays within 1 to 13, so
            // clipping has no part in the result.
            dc.BitBlt(5 + move[0], 5 + move[1], 5, 5, dc, 5, 5, rop);
            for (int y = 0; y < 5; ++y) {
                for (int x = 0; x < 5; ++x) {
                    const int dest_x = 5 + move[0] + x;
                    const int dest_y = 5 + move[1] + y;
                    uint32_t expected = before.GetPixel(5 + x, 5 + y);
                    // A combining operation also depends on what lay at the destination before the
                    // move, not only on the source.
                    if (rop == SRCPAINT) expected |= before.GetPixel(dest_x, dest_y);
                    ASSERT_EQ(surface.GetPixel(dest_x, dest_y), expected)
                        << std::hex << rop << std::dec << " " << move[0] << "," << move[1] << " at " << x
                        << "," << y;
                }
            }
        }
    }
}

// Destinations over every edge and sources partly off their surface: only pixels with both ends on
// their surfaces are written.
TEST(GdiBlit, IsClippedToBothSurfaces) {
    const CSurface source = MakeNumberedSurface(4, 4);
    // The context takes a non-const surface, but this one is only read from, so the cast changes
    // nothing in it.
    CDeviceContext source_dc(const_cast<CSurface*>(&source));
    struct SCase {
        int x, y, src_x, src_y;
        int expected_written;
    };
    // Each partial case leaves a 2 x 2 corner, hence 4 pixels. With the source at (-2, -2), the
    // first two rows and columns have nothing to read, and only (2, 2) to (3, 3) are written. The
    // last three cases miss one of the surfaces entirely.
    const SCase cases[] = {
        {-2, -2, 0, 0, 4}, {8, 8, 0, 0, 4},   {-2, 8, 0, 0, 4},    {0, 0, -2, -2, 4},
        {0, 0, 2, 2, 4},   {-20, 0, 0, 0, 0}, {0, 0, 100, 100, 0}, {1000000, -1000000, 0, 0, 0},
    };
    for (const SCase& c : cases) {
        CSurface dest(10, 10, EPixelFormat::RGB_32);
        CDeviceContext dc(&dest);
        dc.BitBlt(c.x, c.y, 4, 4, source_dc, c.src_x, c.src_y, SRCCOPY);
        // Counting non-zero pixels works because the numbered source contains no zero.
        int written = 0;
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 10; ++x)
                written += dest.GetPixel(x, y) != 0;
        }
        EXPECT_EQ(written, c.expected_written) << c.x << "," << c.y << " from " << c.src_x << "," << c.src_y;
    }
}

TEST(GdiBlit, StretchingPicksTheNearestSourcePixel) {
    const CSurface source = MakeNumberedSurface(4, 4);
    CDeviceContext source_dc(const_cast<CSurface*>(&source));
    CSurface big(8, 8, EPixelFormat::RGB_32);
    CDeviceContext big_dc(&big);
    // A destination pixel's centre is scaled back into the source: x = 2 gives 2.5 * 4 / 8 = 1.25,
    // so column 1, and x = 7 gives 3.75, so column 3.
    big_dc.StretchBlt(0, 0, 8, 8, source_dc, 0, 0, 4, 4, SRCCOPY);
    EXPECT_EQ(big.GetPixel(0, 0), source.GetPixel(0, 0));
    EXPECT_EQ(big.GetPixel(1, 1), source.GetPixel(0, 0));
    EXPECT_EQ(big.GetPixel(2, 7), source.GetPixel(1, 3));
    EXPECT_EQ(big.GetPixel(7, 0), source.GetPixel(3, 0));
    CSurface small(2, 2, EPixelFormat::RGB_32);
    CDeviceContext small_dc(&small);
    // By the same rule the centres 0.5 and 1.5 scale to 1 and 3.
    small_dc.StretchBlt(0, 0, 2, 2, source_dc, 0, 0, 4, 4, SRCCOPY);  // pixel centres: source 1 and 3
    EXPECT_EQ(small.GetPixel(0, 0), source.GetPixel(1, 1));
    EXPECT_EQ(small.GetPixel(1, 1), source.GetPixel(3, 3));
    // The pixel checked afterwards still holds the value of the previous stretch.
    small_dc.StretchBlt(0, 0, -2, 2, source_dc, 0, 0, 4, 4, SRCCOPY);  // no mirroring: nothing happens
    EXPECT_EQ(small.GetPixel(0, 0), source.GetPixel(1, 1));
}

TEST(GdiBlit, TransparentCopyKeepsTheDestinationUnderTheTransparentColour) {
    CSurface picture(2, 2, EPixelFormat::INDEXED_8);
    // The transparent colour is given as a colour, not an index, so the picture's pixels are
    // converted through the palette before they are compared.
    picture.SetPixel(0, 0, 255);  // white: transparent
    picture.SetPixel(1, 0, 215);
    picture.SetPixel(0, 1, 215);
    picture.SetPixel(1, 1, 255);
    CDeviceContext picture_dc(&picture);
    CSurface screen(6, 6, EPixelFormat::RGB_32);
    CDeviceContext dc(&screen);
    dc.FillSolidRect({0, 0, 6, 6}, 0x00FF00);
    // Each picture pixel covers 4 x 2 screen pixels. The left column spans x = -2 to 1 and the
    // right one x = 2 to 5, so cutting off the left edge must not shift the sampling.
    dc.TransparentBlt(-2, 0, 8, 4, picture_dc, 0, 0, 2, 2, 0xFFFFFF);
    EXPECT_EQ(screen.GetPixel(0, 0), 0x00FF00u);  // left half of the top row is white in the picture
    EXPECT_EQ(screen.GetPixel(3, 1), 0x0000EEu);
    EXPECT_EQ(screen.GetPixel(0, 3), 0x0000EEu);
    EXPECT_EQ(screen.GetPixel(5, 3), 0x00FF00u);
    EXPECT_EQ(screen.GetPixel(0, 5), 0x00FF00u);  // below the copy
    // Stretched far beyond the surface: the surface shows the right column of the picture.
    dc.FillSolidRect({0, 0, 6, 6}, 0x00FF00);
    // Screen column 0 lies 1000000 pixels into the copy, and 1000000 * 2 / 2000000 = 1 selects the
    // right column. Rows 0 to 2 show its coloured pixel and rows 3 to 5 its white one, which
    // leaves the green.
    dc.TransparentBlt(-1000000, 0, 2000000, 6, picture_dc, 0, 0, 2, 2, 0xFFFFFF);
    EXPECT_EQ(screen.GetPixel(0, 0), 0x0000EEu);
    EXPECT_EQ(screen.GetPixel(5, 2), 0x0000EEu);
    EXPECT_EQ(screen.GetPixel(5, 3), 0x00FF00u);
}

// The masked copy that screen code composes from plain operations: a mono mask made with the
// transparent colour as the source's background, the screen ANDed with it, the picture ANDed with the
// inverse mask, the two ORed.
TEST(GdiBlit, MaskOperationsComposeATransparentCopy) {
    CSurface picture(2, 1, EPixelFormat::RGB_32);
    picture.SetPixel(0, 0, 0xFFFFFF);
    picture.SetPixel(1, 0, 0x0000EE);
    CDeviceContext picture_dc(&picture);
    picture_dc.SetBkColor(0xFFFFFF);
    CSurface mask(2, 1, EPixelFormat::MONO_1);
    CDeviceContext mask_dc(&mask);
    // The mask must be made before the picture is changed below, since it depends on the white
    // pixels still being there. It becomes 1, 0 and its inverse 0, 1.
    mask_dc.BitBlt(0, 0, 2, 1, picture_dc, 0, 0, SRCCOPY);
    CSurface inverse(2, 1, EPixelFormat::MONO_1);
    CDeviceContext inverse_dc(&inverse);
    inverse_dc.BitBlt(0, 0, 2, 1, mask_dc, 0, 0, NOTSRCCOPY);

    CSurface under(2, 1, EPixelFormat::RGB_32);
    CDeviceContext under_dc(&under);
    under_dc.FillSolidRect({0, 0, 2, 1}, 0x00FF00);
    // Black for 0 bits and white for 1 bits turn the mask into 0x000000 and 0xFFFFFF, so AND
    // either clears a pixel or keeps it. Other colours would tint the result.
    under_dc.SetTextColor(0x000000);
    under_dc.SetBkColor(0xFFFFFF);
    under_dc.BitBlt(0, 0, 2, 1, mask_dc, 0, 0, SRCAND);
    picture_dc.SetTextColor(0x000000);
    // This clears the picture's transparent pixel in place. The background colour is still the
    // white set for making the mask, so only the text colour had to be set.
    picture_dc.BitBlt(0, 0, 2, 1, inverse_dc, 0, 0, SRCAND);
    // Each pixel is now black on one of the two sides, so OR takes the other side's colour
    // unchanged.
    under_dc.BitBlt(0, 0, 2, 1, picture_dc, 0, 0, SRCPAINT);
    EXPECT_EQ(under.GetPixel(0, 0), 0x00FF00u);
    EXPECT_EQ(under.GetPixel(1, 0), 0x0000EEu);
}

TEST(GdiBlit, AlphaBlendMixesByOpacity) {
    CSurface picture(1, 1, EPixelFormat::RGB_32);
    picture.SetPixel(0, 0, 0xFF0000);
    CDeviceContext picture_dc(&picture);
    // Each channel is mixed as (source * opacity + destination * (255 - opacity)) / 255. With 128
    // the source contributes 0x80 and the destination 255 - 128 = 0x7F.
    const struct {
        uint8_t opacity;
        COLORREF expected;
    } cases[] = {{0, 0x0000FF}, {255, 0xFF0000}, {128, 0x80007F}, {179, 0xB3004C}};
    for (const auto& c : cases) {
        CSurface screen(3, 3, EPixelFormat::RGB_32);
        CDeviceContext dc(&screen);
        dc.FillSolidRect({0, 0, 3, 3}, 0x0000FF);
        // The single source pixel is stretched to 5 x 5 and reaches past the 3 x 3 screen, so this
        // also covers clipping. Pixel (0, 0) lies outside the copy.
        dc.AlphaBlend(1, 1, 5, 5, picture_dc, 0, 0, 1, 1, c.opacity);
        EXPECT_EQ(screen.GetPixel(2, 2), c.expected) << int(c.opacity);
        EXPECT_EQ(screen.GetPixel(0, 0), 0x0000FFu);
    }
}

TEST(GdiBlit, GlyphsDrawInkAndPaperOrLeavePaperInTransparentMode) {
    // As in the font files, 0 is ink and 1 is paper. Ink takes the text colour, and paper takes
    // the background colour in the default mode.
    CSurface glyphs(2, 2, EPixelFormat::MONO_1);
    glyphs.SetPixel(1, 0, 1);  // row 0: ink, paper
    glyphs.SetPixel(0, 1, 1);
    glyphs.SetPixel(1, 1, 1);  // row 1: paper
    CSurface screen(3, 1, EPixelFormat::RGB_32);
    CDeviceContext dc(&screen);
    dc.FillSolidRect({0, 0, 3, 1}, 0x00FF00);
    dc.SetTextColor(0x0000FF);
    dc.SetBkColor(0xFFFFFF);
    // The glyph is two pixels wide, so the third screen pixel keeps its fill.
    dc.DrawGlyph(0, 0, 2, 1, glyphs, 0, 0);
    EXPECT_EQ(screen.GetPixel(0, 0), 0x0000FFu);
    EXPECT_EQ(screen.GetPixel(1, 0), 0xFFFFFFu);
    EXPECT_EQ(screen.GetPixel(2, 0), 0x00FF00u);
    dc.SetBkMode(TRANSPARENT);
    dc.FillSolidRect({0, 0, 3, 1}, 0x00FF00);
    // Glyph column 0, the only ink, falls at x = -1 and is cut off. Column 1 is paper and leaves x
    // = 0 alone, and column 2 does not exist on the glyph surface, so x = 1 is untouched as well.
    dc.DrawGlyph(-1, 0, 3, 1, glyphs, 0, 0);  // starts off the surface
    EXPECT_EQ(screen.GetPixel(0, 0), 0x00FF00u);
    EXPECT_EQ(screen.GetPixel(1, 0), 0x00FF00u);
}

}  // namespace
