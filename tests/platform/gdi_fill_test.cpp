// Device palette, surfaces, fills, inversion and clipping.
#include <gtest/gtest.h>

#include <climits>

#include "platform/gdi.h"

namespace {

using namespace plat;

// Checks the device palette, pixel storage, solid fills, inversion and rectangle arithmetic on
// small surfaces whose results can be worked out by hand. The tests draw through a device context,
// then read the surface directly, so the context's clipping does not affect what they see.
// Counting the pixels of one value shows that the right ones changed and also that no others did.
int CountPixels(const CSurface& surface, uint32_t value) {
    int count = 0;
    for (int y = 0; y < surface.GetHeight(); ++y) {
        for (int x = 0; x < surface.GetWidth(); ++x)
            count += surface.GetPixel(x, y) == value;
    }
    return count;
}

TEST(GdiPalette, EntriesFollowTheDeviceLayout) {
    EXPECT_EQ(GetDevicePaletteColor(0), 0x000000u);
    EXPECT_EQ(GetDevicePaletteColor(1), MakeRgb(0xFF, 0xFF, 0xCC));
    EXPECT_EQ(GetDevicePaletteColor(37), MakeRgb(0xCC, 0xFF, 0xCC));  // 37 = 1 x 36 + 0 x 6 + 1
    // 214 = 5 x 36 + 5 x 6 + 4, and each digit takes that many steps of 0x33 off 0xFF: 0, 0 and
    // 0x33.
    EXPECT_EQ(GetDevicePaletteColor(214), MakeRgb(0x00, 0x00, 0x33));
    EXPECT_EQ(GetDevicePaletteColor(215), MakeRgb(0xEE, 0, 0));
    EXPECT_EQ(GetDevicePaletteColor(234), MakeRgb(0, 0x11, 0));
    EXPECT_EQ(GetDevicePaletteColor(244), MakeRgb(0, 0, 0x11));
    EXPECT_EQ(GetDevicePaletteColor(245), 0xF0FFFFu);
    EXPECT_EQ(GetDevicePaletteColor(246), 0xDDDDDDu);
    EXPECT_EQ(GetDevicePaletteColor(254), 0x111111u);
    EXPECT_EQ(GetDevicePaletteColor(255), 0xFFFFFFu);
    // An index outside 0 to 255 takes the nearest end of the palette.
    EXPECT_EQ(GetDevicePaletteColor(256), GetDevicePaletteColor(255));
    EXPECT_EQ(GetDevicePaletteColor(-1), GetDevicePaletteColor(0));
}

TEST(GdiPalette, NearestIndexPrefersExactEntries) {
    EXPECT_EQ(FindNearestPaletteIndex(0xDDDDDD), 246);
    EXPECT_EQ(FindNearestPaletteIndex(0xFFFFFF), 255);
    EXPECT_EQ(FindNearestPaletteIndex(0x000000), 0);
    EXPECT_EQ(FindNearestPaletteIndex(0xF0FFFF), 245);
    // Each channel is one off white, so this has no exact entry and the distance decides; the next
    // line does the same for the red of entry 215.
    EXPECT_EQ(FindNearestPaletteIndex(0xFEFEFE), 255);
    EXPECT_EQ(FindNearestPaletteIndex(MakeRgb(0xED, 1, 0)), 215);
}

TEST(GdiSurface, BadSizesGiveAnEmptySurfaceAndPixelAccessOutsideIsHarmless) {
    EXPECT_TRUE(CSurface(0, 10, EPixelFormat::RGB_32).IsEmpty());
    EXPECT_TRUE(CSurface(-3, 10, EPixelFormat::RGB_32).IsEmpty());
    // Too large a side gives an empty surface, just as a zero or negative one does.
    EXPECT_TRUE(CSurface(100000, 10, EPixelFormat::RGB_32).IsEmpty());
    CSurface surface(4, 4, EPixelFormat::INDEXED_8);
    surface.SetPixel(-1, 0, 7);
    surface.SetPixel(4, 4, 7);
    surface.SetPixel(1, 1, 0x1F3);  // masked to the format
    EXPECT_EQ(surface.GetPixel(1, 1), 0xF3u);
    EXPECT_EQ(surface.GetPixel(-1, 0), 0u);
    // One of the 16 pixels was set, so 15 zeros prove that the two writes outside did not land on
    // another pixel.
    EXPECT_EQ(CountPixels(surface, 0), 15);
}

TEST(GdiFill, RightAndBottomEdgesAreExclusive) {
    CSurface surface(10, 10, EPixelFormat::RGB_32);
    CDeviceContext dc(&surface);
    dc.FillSolidRect({2, 3, 5, 7}, 0x123456);
    EXPECT_EQ(surface.GetPixel(2, 3), 0x123456u);
    EXPECT_EQ(surface.GetPixel(4, 6), 0x123456u);
    EXPECT_EQ(surface.GetPixel(5, 3), 0u);
    EXPECT_EQ(surface.GetPixel(2, 7), 0u);
    EXPECT_EQ(surface.GetPixel(1, 3), 0u);
    // Three columns (2 to 4) by four rows (3 to 6).
    EXPECT_EQ(CountPixels(surface, 0x123456), 12);
}

TEST(GdiFill, ColoursMapToEachFormat) {
    CSurface indexed(2, 1, EPixelFormat::INDEXED_8);
    CDeviceContext indexed_dc(&indexed);
    indexed_dc.FillSolidRect({0, 0, 1, 1}, 0xDDDDDD);
    EXPECT_EQ(indexed.GetPixel(0, 0), 246u);
    // GetPixel gives the stored index, GetPixelColor the palette colour behind it.
    EXPECT_EQ(indexed.GetPixelColor(0, 0), 0xDDDDDDu);
    CSurface mono(2, 1, EPixelFormat::MONO_1);
    CDeviceContext mono_dc(&mono);
    mono_dc.FillSolidRect({0, 0, 1, 1}, 0xFFFFFF);
    // On a mono surface white sets the bit, and a colour one step off white already leaves it at
    // 0.
    mono_dc.FillSolidRect({1, 0, 2, 1}, 0xFEFFFF);
    EXPECT_EQ(mono.GetPixel(0, 0), 1u);
    EXPECT_EQ(mono.GetPixel(1, 0), 0u);
}

// Rectangles reaching over every edge, wholly outside, inverted or huge: only the part on the surface
// (and inside the clip rectangle) changes.
TEST(GdiFill, IsClippedAtEveryEdge) {
    struct SCase {
        RECT rect;
        int expected_pixels;
    };
    // The count is the overlap with the 10 x 10 surface: {-5, -5, 3, 2} leaves 3 x 2 = 6 pixels
    // and {4, -7, 5, 12} leaves 1 x 10. The last rectangle's width does not fit an int, so
    // clipping has to compare edges and not subtract them first.
    const SCase cases[] = {
        {{-5, -5, 3, 2}, 6},  {{8, 8, 20, 20}, 4},         {{-5, 4, 3, 5}, 3},
        {{4, -7, 5, 12}, 10}, {{-100, -100, -50, -50}, 0}, {{10, 0, 20, 10}, 0},
        {{0, 10, 10, 30}, 0}, {{5, 5, 2, 2}, 0},           {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, 100},
    };
    for (const SCase& c : cases) {
        // A new surface for each case keeps earlier fills out of the count.
        CSurface surface(10, 10, EPixelFormat::RGB_32);
        CDeviceContext dc(&surface);
        dc.FillSolidRect(c.rect, 0xFFFFFF);
        EXPECT_EQ(CountPixels(surface, 0xFFFFFF), c.expected_pixels)
            << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom;
    }
}

TEST(GdiFill, ClipRectangleLimitsDrawingUntilCleared) {
    CSurface surface(10, 10, EPixelFormat::RGB_32);
    CDeviceContext dc(&surface);
    dc.SetClipRect({2, 2, 4, 5});
    dc.FillSolidRect({0, 0, 10, 10}, 0xFFFFFF);
    // The clip rectangle is two pixels wide and three high.
    EXPECT_EQ(CountPixels(surface, 0xFFFFFF), 6);
    EXPECT_EQ(surface.GetPixel(3, 4), 0xFFFFFFu);
    // Single pixels set through the context obey the clip rectangle as well.
    dc.SetPixel(0, 0, 0x0000FF);
    EXPECT_EQ(surface.GetPixel(0, 0), 0u);
    dc.ClearClipRect();
    dc.FillSolidRect({0, 0, 10, 10}, 0xFFFFFF);
    EXPECT_EQ(CountPixels(surface, 0xFFFFFF), 100);
}

TEST(GdiFill, InversionFlipsEveryBitOfTheFormat) {
    CSurface colour(3, 1, EPixelFormat::RGB_32);
    CDeviceContext colour_dc(&colour);
    colour.SetPixel(1, 0, 0x0000FF);
    colour_dc.InvertRect({0, 0, 2, 1});
    EXPECT_EQ(colour.GetPixel(0, 0), 0xFFFFFFu);
    // Only the 24 colour bits flip; the top byte stays 0.
    EXPECT_EQ(colour.GetPixel(1, 0), 0xFFFF00u);
    EXPECT_EQ(colour.GetPixel(2, 0), 0u);
    CSurface indexed(1, 1, EPixelFormat::INDEXED_8);
    CDeviceContext indexed_dc(&indexed);
    indexed.SetPixel(0, 0, 246);
    indexed_dc.InvertRect({0, 0, 1, 1});
    // 255 - 246 = 9: the index is inverted, not the colour it stands for.
    EXPECT_EQ(indexed.GetPixel(0, 0), 9u);
    CSurface mono(1, 1, EPixelFormat::MONO_1);
    CDeviceContext mono_dc(&mono);
    mono_dc.InvertRect({0, 0, 1, 1});
    EXPECT_EQ(mono.GetPixel(0, 0), 1u);
}

// A context without a surface must accept drawing calls and read every pixel as 0.
TEST(GdiFill, NoSurfaceDrawsNothing) {
    CDeviceContext dc;
    dc.FillSolidRect({0, 0, 10, 10}, 0xFFFFFF);
    dc.InvertRect({0, 0, 10, 10});
    EXPECT_EQ(dc.GetPixel(0, 0), 0u);
}

TEST(GdiRects, IntersectionAndUnion) {
    RECT a{0, 0, 10, 10};
    RECT b{5, 5, 20, 20};
    RECT i = IntersectRects(a, b);
    EXPECT_EQ(i.left, 5);
    EXPECT_EQ(i.right, 10);
    // The rectangles share only the edge at 10, which belongs to neither side's overlap because
    // right edges are exclusive.
    EXPECT_TRUE(IsRectEmpty(IntersectRects(a, RECT{10, 0, 20, 10})));
    // An empty rectangle adds nothing to a union; if its zeros counted, left would be 0.
    RECT u = UniteRects(RECT{}, b);
    EXPECT_EQ(u.left, 5);
    u = UniteRects(a, b);
    EXPECT_EQ(u.left, 0);
    EXPECT_EQ(u.bottom, 20);
}

}  // namespace
