// Drawing layer: pixel surfaces, device contexts, raster operations and text output.
//
// A CSurface is a pixel image in one of three formats: 32-bit colour (COLORREF values 0x00BBGGRR), 8-bit
// indices into the 256-colour device palette, or 1-bit monochrome (0 = black, 1 = white). A
// CDeviceContext draws into one surface with the state the system's drawing code expects: text and
// background colours, background mode, font, brush and a clip rectangle. Every operation is clipped to
// the surface and to the clip rectangle, so any coordinates are legal (off-surface parts are dropped).
//
// Copies between contexts follow the usual rules of the system's display:
// - colour -> mono: pixels equal to the source context's background colour become 1 (white), others 0;
// - mono -> colour: 0 bits become the destination's text colour, 1 bits its background colour;
// - colour -> 8-bit: the nearest palette entry.
// Raster operations are ternary (pattern, source, destination) and work on the destination's pixel
// values (colour bits, palette indices or mono bits). Copies of overlapping areas of one surface are safe.
// Stretching picks the nearest source pixel (pixel centres are mapped; no smoothing).
//
// Usage:
//   plat::CSurface screen(800, 600, plat::EPixelFormat::RGB_32);
//   plat::CDeviceContext dc(&screen);
//   dc.FillSolidRect({0, 0, 800, 140}, 0xFFFFFF);
//   dc.SelectFont(font.get());
//   RECT r{10, 10, 200, 60};
//   dc.DrawText(text, &r, plat::DT_CENTER | plat::DT_WORDBREAK | plat::DT_NOPREFIX);
// A context and its surface belong to one thread at a time (the screen lock serialises the screen's).
#pragma once

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <string_view>
#include <vector>

namespace plat {

class CFont;

using COLORREF = uint32_t;
constexpr COLORREF BLACK = 0x000000;
constexpr COLORREF WHITE = 0xFFFFFF;

// A coordinate computed wide, held to the range of int.
constexpr int ClampToInt(long long value) {
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

constexpr COLORREF MakeRgb(int red, int green, int blue) {
    return static_cast<COLORREF>((red & 0xFF) | (green & 0xFF) << 8 | (blue & 0xFF) << 16);
}
constexpr int GetRed(COLORREF colour) {
    return colour & 0xFF;
}
constexpr int GetGreen(COLORREF colour) {
    return (colour >> 8) & 0xFF;
}
constexpr int GetBlue(COLORREF colour) {
    return (colour >> 16) & 0xFF;
}
// `top` over `below` at opacity 0 (only below) .. 255 (only top), per channel, rounded.
COLORREF BlendColours(COLORREF top, COLORREF below, uint8_t opacity);

// A rectangle with the right and bottom edges exclusive.
struct RECT {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct SIZE {
    int cx = 0;
    int cy = 0;
};

bool IsRectEmpty(const RECT& rect);
RECT IntersectRects(const RECT& a, const RECT& b);
// The bounding rectangle of both; an empty rectangle does not count.
RECT UniteRects(const RECT& a, const RECT& b);

// Raster operations (ternary: bit i of the second byte is the result for pattern/source/destination
// bits P S D with i = P << 2 | S << 1 | D). Only the second byte is used.
constexpr uint32_t BLACKNESS = 0x00000042;
constexpr uint32_t NOTSRCCOPY = 0x00330008;
constexpr uint32_t DSTINVERT = 0x00550009;
constexpr uint32_t SRCINVERT = 0x00660046;
constexpr uint32_t SRCAND = 0x008800C6;
constexpr uint32_t PATAND_DEST = 0x00A00049;  // pattern AND destination: the dimming checker of keys
constexpr uint32_t SRCCOPY = 0x00CC0020;
constexpr uint32_t SRCPAINT = 0x00EE0086;
constexpr uint32_t PATCOPY = 0x00F00021;
constexpr uint32_t WHITENESS = 0x00FF0062;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// DrawText flags.
constexpr uint32_t DT_TOP = 0x0;
constexpr uint32_t DT_LEFT = 0x0;
constexpr uint32_t DT_CENTER = 0x1;
constexpr uint32_t DT_RIGHT = 0x2;
constexpr uint32_t DT_VCENTER = 0x4;  // single-line text only
constexpr uint32_t DT_BOTTOM = 0x8;   // single-line text only
constexpr uint32_t DT_WORDBREAK = 0x10;
constexpr uint32_t DT_SINGLELINE = 0x20;
constexpr uint32_t DT_NOCLIP = 0x100;
constexpr uint32_t DT_CALCRECT = 0x400;
constexpr uint32_t DT_NOPREFIX = 0x800;  // "&" is always drawn literally; the flag is accepted
// The system's own three: a line wider than the rectangle is cut and ends with "...", or is cut
// without it; the background is never filled behind the text.
constexpr uint32_t DT_END_ELLIPSIS = 0x8000;
constexpr uint32_t DT_CUT_TO_WIDTH = 0x10000;
constexpr uint32_t DT_TRANSPARENT_BACKGROUND = 0x100000;

enum class EPixelFormat { MONO_1, INDEXED_8, RGB_32 };

// The device's 256-colour palette: black, the 6 x 6 x 6 colour cube (levels FF CC 99 66 33 00), red,
// green and blue ramps, 0xFFFFF0 (entry 245), greys, white (entry 255).
const std::array<COLORREF, 256>& GetDevicePalette();
// Entry `index`; indices above 255 give entry 255, negative ones entry 0.
COLORREF GetDevicePaletteColor(int index);
// The entry nearest to `colour` (an exact entry when there is one).
uint8_t FindNearestPaletteIndex(COLORREF colour);

class CSurface {
public:
    CSurface() = default;
    // The largest side a surface can have.
    static constexpr int MAX_SIDE = 16384;

    // A surface of width x height pixels, all 0 (black / palette entry 0 / mono 0). Sizes that are not
    // positive or larger than MAX_SIDE in either direction give an empty surface.
    CSurface(int width, int height, EPixelFormat format);

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    EPixelFormat GetFormat() const { return m_format; }
    bool IsEmpty() const { return m_pixels.empty(); }

    // The raw pixel value (COLORREF, palette index or mono bit); 0 outside the surface.
    uint32_t GetPixel(int x, int y) const;
    // Ignored outside the surface; the value is masked to the format.
    void SetPixel(int x, int y, uint32_t value);
    // The pixel as a colour (mono 0 black, 1 white).
    COLORREF GetPixelColor(int x, int y) const;

    // Row y (0 <= y < height), width raw values.
    uint32_t* GetRow(int y) { return m_pixels.data() + static_cast<size_t>(y) * m_width; }
    const uint32_t* GetRow(int y) const { return m_pixels.data() + static_cast<size_t>(y) * m_width; }

private:
    int m_width = 0;
    int m_height = 0;
    EPixelFormat m_format = EPixelFormat::RGB_32;
    std::vector<uint32_t> m_pixels;
};

// A solid colour, or an 8 x 8 monochrome pattern (rows top to bottom, the most significant bit is the
// leftmost pixel; 0 bits take the context's text colour, 1 bits its background colour). The pattern is
// aligned to the surface origin.
struct SBrush {
    bool m_is_pattern = false;
    COLORREF m_colour = 0xFFFFFF;
    std::array<uint8_t, 8> m_rows{};

    static SBrush MakeSolid(COLORREF colour) { return SBrush{false, colour, {}}; }
    static SBrush MakePattern(const std::array<uint8_t, 8>& rows) { return SBrush{true, 0, rows}; }
};

class CDeviceContext {
public:
    explicit CDeviceContext(CSurface* target = nullptr) : m_target(target) {}

    CSurface* GetSurface() const { return m_target; }
    // Returns the surface selected before.
    CSurface* SelectSurface(CSurface* target);

    COLORREF SetTextColor(COLORREF colour);
    COLORREF GetTextColor() const { return m_text_colour; }
    COLORREF SetBkColor(COLORREF colour);
    COLORREF GetBkColor() const { return m_bk_colour; }
    int SetBkMode(int mode);
    int GetBkMode() const { return m_bk_mode; }
    const CFont* SelectFont(const CFont* font);
    const CFont* GetFont() const { return m_font; }
    SBrush SelectBrush(const SBrush& brush);

    // Drawing is limited to `clip` (intersected with the surface) until ClearClipRect.
    void SetClipRect(const RECT& clip);
    void ClearClipRect();

    // Fills and inversions.
    void FillSolidRect(const RECT& rect, COLORREF colour);
    void FillRect(const RECT& rect);  // with the selected brush
    void InvertRect(const RECT& rect);
    void PatBlt(int x, int y, int width, int height, uint32_t rop);
    void SetPixel(int x, int y, COLORREF colour);
    COLORREF GetPixel(int x, int y) const;

    // Copies from another context's surface (or this one's, overlap-safe).
    void BitBlt(int x, int y, int width, int height, const CDeviceContext& source, int src_x, int src_y,
                uint32_t rop);
    // Stretches (src_width x src_height) to (width x height); both must be positive.
    void StretchBlt(int x, int y, int width, int height, const CDeviceContext& source, int src_x, int src_y,
                    int src_width, int src_height, uint32_t rop);
    // Stretched copy in which source pixels of colour `transparent` leave the destination unchanged.
    void TransparentBlt(int x, int y, int width, int height, const CDeviceContext& source, int src_x,
                        int src_y, int src_width, int src_height, COLORREF transparent);
    // Stretched copy blended over the destination: opacity 255 copies, 0 leaves the destination
    // (scene pictures drawn with their transparency). 32-bit destinations only; others get a plain copy.
    void AlphaBlend(int x, int y, int width, int height, const CDeviceContext& source, int src_x, int src_y,
                    int src_width, int src_height, uint8_t opacity);
    // A glyph from a mono surface: 0 bits (ink) in the text colour, 1 bits (paper) in the background
    // colour, or left unchanged in TRANSPARENT background mode.
    void DrawGlyph(int x, int y, int width, int height, const CSurface& mono, int src_x, int src_y);

    // Text in the selected font (Windows-1252 bytes), its top-left corner at (x, y). Nothing is drawn
    // without a font. On 32-bit surfaces the glyphs are anti-aliased over what lies below; on 8-bit and
    // mono surfaces a pixel is ink when at least half covered. In OPAQUE mode each line's own box
    // (its width x the font height) is first filled with the background colour.
    void TextOut(int x, int y, std::string_view text);
    SIZE GetTextExtent(std::string_view text) const;
    // Lays out and draws `text` in *rect (see the DT_ flags), clipped to *rect unless DT_NOCLIP. Lines
    // are broken at CR, LF and CR LF unless DT_SINGLELINE; DT_WORDBREAK breaks at blanks, a word wider
    // than the rectangle stays whole (and sticks out). The line height is the font height. Vertical
    // placement applies to single lines only: centre a multi-line text by measuring it first. With
    // DT_CALCRECT nothing is drawn and *rect gets the widest line's right edge and the text's bottom.
    // Returns the height of the text.
    int DrawText(std::string_view text, RECT* rect, uint32_t flags);

private:
    RECT GetDrawableRect() const;
    void PatBltRect(const RECT& rect, uint32_t rop);
    void CopyRows(int x, int y, int width, int height, const CSurface& from, int src_x, int src_y);
    uint32_t ConvertColour(COLORREF colour) const;
    void BlendGlyph(int x, int y, uint8_t code, const RECT& clip);
    void DrawTextLine(int x, int y, std::string_view line, const RECT& clip, bool fill_background);

    CSurface* m_target = nullptr;
    COLORREF m_text_colour = 0x000000;
    COLORREF m_bk_colour = 0xFFFFFF;
    int m_bk_mode = OPAQUE;
    const CFont* m_font = nullptr;
    SBrush m_brush;
    bool m_has_clip = false;
    RECT m_clip;
};

}  // namespace plat
