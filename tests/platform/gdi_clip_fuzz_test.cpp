// Random drawing with random coordinates on every pixel format: nothing outside the clip rectangle ever
// changes (and under the sanitizers, nothing is written out of bounds).
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <random>

#include "platform/font.h"
#include "platform/gdi.h"

namespace {

using namespace plat;

// Draws 3000 rounds of random operations through a device context with a random clip rectangle,
// then compares each pixel outside that rectangle with a copy taken before the drawing. One seeded
// generator supplies everything: surface contents, formats, modes, the operation and its
// coordinates. The numbers are drawn in sequence from that shared state, so an added or removed
// draw changes all the rounds after it.
class CRandomDrawing {
public:
    explicit CRandomDrawing(unsigned seed) : m_random(seed) {}

    // About one value in five is extreme, so that adding a size to it overflows a plain int; the
    // rest straddle the 32 x 24 target, giving partial overlaps on each side.
    int Coordinate() {
        if (Chance(20)) return Pick({INT_MIN, INT_MIN / 2, -100000, 100000, INT_MAX / 2, INT_MAX});
        return Between(-40, 60);
    }
    // Zero and negative sizes are wanted here, as is INT_MAX, whose sum with a positive coordinate
    // does not fit an int.
    int Size() {
        if (Chance(20)) return Pick({0, -1, INT_MAX, 1000000});
        return Between(-5, 70);
    }
    // Both ends are included, and low must not be greater than high.
    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    bool Chance(int percent) { return Between(0, 99) < percent; }
    // The list must not be empty, since Between would then be asked for the range 0 to -1.
    int Pick(std::initializer_list<int> values) {
        return *(values.begin() + Between(0, int(values.size()) - 1));
    }
    // The cast relies on the formats being numbered 0 to 2; a format with a higher value would not
    // be drawn until the bound is raised.
    EPixelFormat Format() { return static_cast<EPixelFormat>(Between(0, 2)); }
    // The edges are independent, so left may lie beyond right and top below bottom.
    RECT Rect() { return RECT{Coordinate(), Coordinate(), Coordinate(), Coordinate()}; }

private:
    std::mt19937 m_random;
};

// Noise makes a stray write visible, where a plain background could hide one that happens to write
// the background's own value.
CSurface MakeNoise(int width, int height, EPixelFormat format, CRandomDrawing& random) {
    CSurface surface(width, height, format);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            surface.SetPixel(x, y, static_cast<uint32_t>(random.Between(0, 0xFFFFFF)));
    }
    return surface;
}

TEST(GdiClipFuzz, NothingOutsideTheClipRectangleChanges) {
    std::string error;
    std::unique_ptr<CFont> font = CFont::Create("Verdana", 16, 400, &error);
    ASSERT_TRUE(font) << error;
    CRandomDrawing random(1234);
    for (int round = 0; round < 3000; ++round) {
        CSurface target = MakeNoise(32, 24, random.Format(), random);
        CSurface other = MakeNoise(random.Between(1, 40), random.Between(1, 30), random.Format(), random);
        const CSurface before = target;
        CDeviceContext dc(&target);
        CDeviceContext other_dc(&other);
        // Left can reach 30 while right can be 0, so some clip rectangles are inverted or empty,
        // and others reach past the surface.
        const RECT clip{random.Between(-5, 30), random.Between(-5, 20), random.Between(0, 40),
                        random.Between(0, 30)};
        dc.SetClipRect(clip);
        dc.SelectFont(font.get());
        dc.SetBkMode(random.Chance(50) ? OPAQUE : TRANSPARENT);
        dc.SelectBrush(random.Chance(50)
                           ? SBrush::MakeSolid(0x3F3F3F)
                           : SBrush::MakePattern({0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA}));
        // In about three rounds of ten the target is its own source, which covers copies between
        // overlapping areas.
        const CDeviceContext& source = random.Chance(30) ? dc : other_dc;
        const int operation = random.Between(0, 8);
        switch (operation) {
            case 0:
                dc.FillSolidRect(random.Rect(), 0x123456);
                break;
            case 1:
                dc.InvertRect(random.Rect());
                break;
            case 2:
                // The random byte lands in bits 16 to 23, where a raster operation code keeps its
                // index, so unusual operations are tried too.
                dc.PatBlt(random.Coordinate(), random.Coordinate(), random.Size(), random.Size(),
                          static_cast<uint32_t>(random.Between(0, 255)) << 16);
                break;
            case 3:
                dc.BitBlt(random.Coordinate(), random.Coordinate(), random.Size(), random.Size(), source,
                          random.Coordinate(), random.Coordinate(), random.Chance(50) ? SRCCOPY : SRCINVERT);
                break;
            case 4:
                dc.StretchBlt(random.Coordinate(), random.Coordinate(), random.Size(), random.Size(), source,
                              random.Coordinate(), random.Coordinate(), random.Size(), random.Size(),
                              SRCCOPY);
                break;
            case 5:
                dc.TransparentBlt(random.Coordinate(), random.Coordinate(), random.Size(), random.Size(),
                                  source, random.Coordinate(), random.Coordinate(), random.Size(),
                                  random.Size(), 0xFFFFFF);
                break;
            case 6: {
                CSurface glyphs = MakeNoise(8, 24, EPixelFormat::MONO_1, random);
                dc.DrawGlyph(random.Coordinate(), random.Coordinate(), random.Size(), random.Size(), glyphs,
                             random.Coordinate(), random.Coordinate());
                break;
            }
            case 7:
                dc.TextOut(random.Coordinate(), random.Coordinate(), "Wide text W\x80\xC4");
                break;
            default: {
                RECT box = random.Rect();
                // Multiplying by 0 or 1 switches the ellipsis flag on or off, beside random low
                // six flag bits.
                dc.DrawText(
                    "Some words\nto lay out here", &box,
                    static_cast<uint32_t>(random.Between(0, 0x3F)) | DT_END_ELLIPSIS * random.Between(0, 1));
                break;
            }
        }
        // If the clip misses the surface, no pixel counts as clipped in below and the whole target
        // has to stay as it was.
        const RECT inside = IntersectRects(clip, RECT{0, 0, 32, 24});
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 32; ++x) {
                const bool clipped =
                    x >= inside.left && x < inside.right && y >= inside.top && y < inside.bottom;
                if (!clipped) {
                    // The first stray pixel ends the test; the round and operation in the message
                    // tell which drawing to replay.
                    ASSERT_EQ(target.GetPixel(x, y), before.GetPixel(x, y))
                        << "round " << round << " operation " << operation << " at " << x << "," << y;
                }
            }
        }
    }
}

}  // namespace
