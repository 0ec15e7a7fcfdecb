// Surfaces, the device palette, fills and raster-operation copies of the drawing layer.
#include "platform/gdi.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <unordered_map>

namespace plat {

namespace {

// Draws into pixel surfaces of three formats: mono, palette index and 24-bit colour. A
// CDeviceContext holds the selected target, brush, colours and clip, and its drawing calls first
// cut their rectangle to GetDrawableRect, which is empty without a target. Colours are converted
// once per call to raw target values; source pixels go through a CValueConverter when the formats
// may differ. Fills and general copies end in ApplyRop, while plain same-format copies take the
// shorter CopyRows path. The fixed device palette built here links indices to colours in both
// directions.
std::array<COLORREF, 256> BuildDevicePalette() {
    std::array<COLORREF, 256> palette{};
    const int cube_levels[6] = {0xFF, 0xCC, 0x99, 0x66, 0x33, 0x00};
    const int ramp_levels[10] = {0xEE, 0xDD, 0xBB, 0xAA, 0x88, 0x77, 0x55, 0x44, 0x22, 0x11};
    const int grey_levels[9] = {0xDD, 0xBB, 0xAA, 0x88, 0x77, 0x55, 0x44, 0x22, 0x11};
    palette[0] = MakeRgb(0, 0, 0);
    // Runs through a 6 x 6 x 6 colour cube from light to dark, with blue changing fastest: entry 1
    // is FF FF CC and entry 214 is 00 00 33. The cube's two corners are left out of the run
    // because white sits at 255 and black at 0.
    for (int i = 1; i <= 214; ++i) {
        palette[i] = MakeRgb(cube_levels[i / 36], cube_levels[(i / 6) % 6], cube_levels[i % 6]);
    }
    // The ramps hold the levels between the cube's steps, so they add shades without repeating
    // cube entries: red at 215 to 224, green at 225 to 234, blue at 235 to 244.
    for (int i = 0; i < 10; ++i) {
        palette[215 + i] = MakeRgb(ramp_levels[i], 0, 0);
        palette[225 + i] = MakeRgb(0, ramp_levels[i], 0);
        palette[235 + i] = MakeRgb(0, 0, ramp_levels[i]);
    }
    palette[245] = MakeRgb(0xFF, 0xFF, 0xF0);
    for (int i = 0; i < 9; ++i) {
        palette[246 + i] = MakeRgb(grey_levels[i], grey_levels[i], grey_levels[i]);
    }
    palette[255] = MakeRgb(0xFF, 0xFF, 0xFF);
    return palette;
}

// The bits a stored pixel may use. Raster operations such as ~dest set higher bits, so their
// results are cut with this mask before they are stored.
uint32_t GetValueMask(EPixelFormat format) {
    switch (format) {
        case EPixelFormat::MONO_1:
            return 0x1;
        case EPixelFormat::INDEXED_8:
            return 0xFF;
        case EPixelFormat::RGB_32:
            break;
    }
    return 0xFFFFFF;
}

// The raw value of `colour` in a surface of `format` (mono: white is 1, anything else 0).
uint32_t ColourToValue(COLORREF colour, EPixelFormat format) {
    // Drops the top byte, so that the comparison with white and the palette lookup see only the
    // three channels.
    colour &= 0xFFFFFF;
    switch (format) {
        case EPixelFormat::MONO_1:
            return colour == 0xFFFFFF ? 1 : 0;
        case EPixelFormat::INDEXED_8:
            return FindNearestPaletteIndex(colour);
        case EPixelFormat::RGB_32:
            break;
    }
    return colour;
}

// The reverse of ColourToValue. Going there and back is exact for 24-bit colour, but mono keeps
// only black or white and indexed only the nearest palette colour.
COLORREF ValueToColour(uint32_t value, EPixelFormat format) {
    switch (format) {
        case EPixelFormat::MONO_1:
            return value ? 0xFFFFFF : 0x000000;
        case EPixelFormat::INDEXED_8:
            return GetDevicePaletteColor(static_cast<int>(value));
        case EPixelFormat::RGB_32:
            break;
    }
    return value & 0xFFFFFF;
}

// The operation works on raw values, so in an indexed surface it combines palette indices, not
// colours. Bits above the format's range may be set in the result and the caller has to mask them.
uint32_t ApplyRop(uint8_t rop_index, uint32_t pattern, uint32_t source, uint32_t dest) {
    switch (rop_index) {
        case 0x00:
            return 0;
        case 0x33:
            return ~source;
        case 0x55:
            return ~dest;
        case 0x66:
            return source ^ dest;
        case 0x88:
            return source & dest;
        case 0xA0:
            return pattern & dest;
        case 0xCC:
            return source;
        case 0xEE:
            return source | dest;
        case 0xF0:
            return pattern;
        case 0xFF:
            return ~0u;
        default:
            break;
    }
    // The general case reads rop_index as a truth table: bit number 4 * pattern + 2 * source +
    // dest holds the result for that combination. For 0xB8, bits 3, 4, 5 and 7 are set, which
    // gives dest where source is 1 and pattern where source is 0. The cases above are shortcuts
    // with the same results.
    uint32_t result = 0;
    for (int term = 0; term < 8; ++term) {
        if (rop_index & (1 << term)) {
            uint32_t bits = (term & 4) ? pattern : ~pattern;
            bits &= (term & 2) ? source : ~source;
            bits &= (term & 1) ? dest : ~dest;
            result |= bits;
        }
    }
    return result;
}

// Adding 127 rounds to the nearest value: 100 over 0 at opacity 127 is 12700 / 255 = 49.8 and
// gives 50. Opacity 0 returns below and 255 returns top exactly.
uint32_t BlendChannel(uint32_t top, uint32_t below, uint32_t opacity) {
    return (top * opacity + below * (255 - opacity) + 127) / 255;
}

// The truth-table byte sits in bits 16 to 23 of a raster-operation code: 0x00CC0020 gives 0xCC.
// The other bits are ignored.
uint8_t GetRopIndex(uint32_t rop) {
    return static_cast<uint8_t>(rop >> 16);
}

// Maps raw values of a source surface to raw values of the destination's format.
class CValueConverter {
public:
    // The two values a mono source can produce are converted up front, so the per-pixel work for
    // mono sources is a plain choice.
    CValueConverter(EPixelFormat from, COLORREF source_bk, EPixelFormat to, COLORREF dest_text,
                    COLORREF dest_bk)
        : m_from(from), m_to(to), m_source_bk(source_bk & 0xFFFFFF) {
        m_mono_zero = ColourToValue(dest_text, to);
        m_mono_one = ColourToValue(dest_bk, to);
    }

    // Equal formats pass the raw value through. From mono, 0 takes the destination's text colour
    // and 1 its background colour. To mono, a pixel equal to the source context's background
    // becomes 1 and other pixels 0. Between indexed and 24-bit the colour goes through the
    // palette.
    uint32_t Convert(uint32_t value) const {
        if (m_from == m_to) return value;
        if (m_from == EPixelFormat::MONO_1) return value ? m_mono_one : m_mono_zero;
        COLORREF colour = ValueToColour(value, m_from);
        if (m_to == EPixelFormat::MONO_1) return colour == m_source_bk ? 1 : 0;
        return ColourToValue(colour, m_to);
    }

private:
    EPixelFormat m_from;
    EPixelFormat m_to;
    COLORREF m_source_bk;
    uint32_t m_mono_zero = 0;
    uint32_t m_mono_one = 1;
};

// Negative sizes give an empty rectangle. The sums are made in long long so that a large x plus
// width cannot overflow before the clamp.
RECT MakeRect(int x, int y, int width, int height) {
    return RECT{x, y, ClampToInt(static_cast<long long>(x) + std::max(width, 0)),
                ClampToInt(static_cast<long long>(y) + std::max(height, 0))};
}

// The source column (or row) of destination pixel `dest` when `size` destination pixels show `src_size`
// source pixels from `src_origin`: the source pixel under the destination pixel's centre; -1 when that
// lies off the source surface (0 .. src_limit - 1).
int MapStretchedAxis(int dest, int origin, int size, int src_origin, int src_size, int src_limit) {
    // Doubling both sides keeps the half-pixel centre in whole numbers. Enlarging 2 source pixels
    // to 4 maps destinations 0, 1, 2, 3 to 0, 0, 1, 1; shrinking 4 to 2 picks source 1 and 3. The
    // caller must make sure that size is above 0.
    const long long offset = (2LL * (static_cast<long long>(dest) - origin) + 1) * src_size / (2LL * size);
    const long long src = src_origin + offset;
    return (src < 0 || src >= src_limit) ? -1 : static_cast<int>(src);
}

// An empty rectangle for a missing surface is what lets the drawing methods use m_target after
// their emptiness check without testing the pointer again.
RECT GetSurfaceRect(const CSurface* surface) {
    if (!surface) return RECT{};
    return RECT{0, 0, surface->GetWidth(), surface->GetHeight()};
}

}  // namespace

COLORREF BlendColours(COLORREF top, COLORREF below, uint8_t opacity) {
    return MakeRgb(BlendChannel(GetRed(top), GetRed(below), opacity),
                   BlendChannel(GetGreen(top), GetGreen(below), opacity),
                   BlendChannel(GetBlue(top), GetBlue(below), opacity));
}

// Right and bottom are exclusive, so equal edges already mean empty, as do reversed ones.
bool IsRectEmpty(const RECT& rect) {
    return rect.right <= rect.left || rect.bottom <= rect.top;
}

RECT IntersectRects(const RECT& a, const RECT& b) {
    RECT result{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
    // Rectangles that do not meet would give reversed edges; they are returned as RECT{} instead.
    if (IsRectEmpty(result)) return RECT{};
    return result;
}

// An empty side is skipped, since its coordinates would otherwise stretch the result, for example
// towards 0, 0. The result also covers any gap between the two.
RECT UniteRects(const RECT& a, const RECT& b) {
    if (IsRectEmpty(a)) return b;
    if (IsRectEmpty(b)) return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// Built on first use and shared from then on; other code gets only a const reference.
const std::array<COLORREF, 256>& GetDevicePalette() {
    static const std::array<COLORREF, 256> palette = BuildDevicePalette();
    return palette;
}

// An index outside the table takes the nearest end: -1 gives entry 0 and 300 gives entry 255.
COLORREF GetDevicePaletteColor(int index) {
    return GetDevicePalette()[std::clamp(index, 0, 255)];
}

uint8_t FindNearestPaletteIndex(COLORREF colour) {
    colour &= 0xFFFFFF;
    static const std::unordered_map<COLORREF, uint8_t> exact = [] {
        std::unordered_map<COLORREF, uint8_t> map;
        const auto& palette = GetDevicePalette();
        // Counting down lets the lowest index win if two entries share a colour, which agrees with
        // the search below, where a later entry has to be strictly nearer.
        for (int i = 255; i >= 0; --i)
            map[palette[i]] = static_cast<uint8_t>(i);
        return map;
    }();
    if (auto found = exact.find(colour); found != exact.end()) return found->second;
    const auto& palette = GetDevicePalette();
    int best_index = 0;
    int best_distance = INT_MAX;
    for (int i = 0; i < 256; ++i) {
        int dr = GetRed(palette[i]) - GetRed(colour);
        int dg = GetGreen(palette[i]) - GetGreen(colour);
        int db = GetBlue(palette[i]) - GetBlue(colour);
        // Squared distance over the three channels, at most 3 * 255 * 255 = 195,075. The colour FE
        // FE FE is not in the palette and lands on white, 255, at distance 3.
        int distance = dr * dr + dg * dg + db * db;
        if (distance < best_distance) {
            best_distance = distance;
            best_index = i;
        }
    }
    return static_cast<uint8_t>(best_index);
}

// A size that is not positive or exceeds MAX_SIDE returns early and allocates no pixels; callers
// find out through IsEmpty. A pixel takes one 32-bit element in each format, and the initial 0
// shows as black in all three.
CSurface::CSurface(int width, int height, EPixelFormat format) : m_format(format) {
    if (width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE) return;
    m_width = width;
    m_height = height;
    m_pixels.assign(static_cast<size_t>(width) * height, 0);
}

// Coordinates outside the surface read as 0, which cannot be told apart from a stored 0.
uint32_t CSurface::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
    return GetRow(y)[x];
}

void CSurface::SetPixel(int x, int y, uint32_t value) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    // The mask keeps the stored value within the format's range: writing 2 to a mono surface
    // stores 0, not 1.
    GetRow(y)[x] = value & GetValueMask(m_format);
}

COLORREF CSurface::GetPixelColor(int x, int y) const {
    return ValueToColour(GetPixel(x, y), m_format);
}

// The context just keeps the pointer, so the surface has to exist for as long as it is selected.
// As with the other setters, the old value is returned so that the caller can put it back.
CSurface* CDeviceContext::SelectSurface(CSurface* target) {
    CSurface* old = m_target;
    m_target = target;
    return old;
}

COLORREF CDeviceContext::SetTextColor(COLORREF colour) {
    COLORREF old = m_text_colour;
    m_text_colour = colour & 0xFFFFFF;
    return old;
}

COLORREF CDeviceContext::SetBkColor(COLORREF colour) {
    COLORREF old = m_bk_colour;
    m_bk_colour = colour & 0xFFFFFF;
    return old;
}

int CDeviceContext::SetBkMode(int mode) {
    int old = m_bk_mode;
    // Other mode values are ignored, while the current mode is still returned.
    if (mode == TRANSPARENT || mode == OPAQUE) m_bk_mode = mode;
    return old;
}

const CFont* CDeviceContext::SelectFont(const CFont* font) {
    const CFont* old = m_font;
    m_font = font;
    return old;
}

SBrush CDeviceContext::SelectBrush(const SBrush& brush) {
    SBrush old = m_brush;
    m_brush = brush;
    return old;
}

// Replaces the previous clip instead of intersecting with it. The rectangle may reach beyond the
// surface, since GetDrawableRect cuts it; an empty one stops drawing altogether.
void CDeviceContext::SetClipRect(const RECT& clip) {
    m_has_clip = true;
    m_clip = clip;
}

void CDeviceContext::ClearClipRect() {
    m_has_clip = false;
}

// The one place where target bounds and clip are combined. Writing only inside this rectangle is
// what allows the drawing loops to use row pointers without a check per pixel.
RECT CDeviceContext::GetDrawableRect() const {
    RECT area = GetSurfaceRect(m_target);
    return m_has_clip ? IntersectRects(area, m_clip) : area;
}

// For an indexed target this may search the whole palette, so the drawing methods call it before
// their loops and not per pixel.
uint32_t CDeviceContext::ConvertColour(COLORREF colour) const {
    return m_target ? ColourToValue(colour, m_target->GetFormat()) : 0;
}

void CDeviceContext::FillSolidRect(const RECT& rect, COLORREF colour) {
    // FillRect paints with the selected brush, so the solid one is swapped in and the caller's
    // brush restored afterwards.
    SBrush old = SelectBrush(SBrush::MakeSolid(colour));
    FillRect(rect);
    SelectBrush(old);
}

void CDeviceContext::FillRect(const RECT& rect) {
    PatBltRect(rect, PATCOPY);
}

// The raw value is inverted: in an indexed surface index 5 becomes 250, whatever colours those
// are. A second call restores the pixels.
void CDeviceContext::InvertRect(const RECT& rect) {
    PatBltRect(rect, DSTINVERT);
}

void CDeviceContext::PatBlt(int x, int y, int width, int height, uint32_t rop) {
    PatBltRect(MakeRect(x, y, width, height), rop);
}

// The brush is the only operand besides the target. The source is passed as 0, so an operation
// that uses a source sees zeros.
void CDeviceContext::PatBltRect(const RECT& rect, uint32_t rop) {
    RECT area = IntersectRects(rect, GetDrawableRect());
    if (IsRectEmpty(area)) return;
    const EPixelFormat format = m_target->GetFormat();
    const uint32_t mask = GetValueMask(format);
    const uint8_t rop_index = GetRopIndex(rop);
    const uint32_t solid = ConvertColour(m_brush.m_colour);
    const uint32_t ink = ConvertColour(m_text_colour);
    const uint32_t paper = ConvertColour(m_bk_colour);
    for (int row = area.top; row < area.bottom; ++row) {
        uint32_t* pixels = m_target->GetRow(row);
        // The 8 x 8 pattern is anchored to the surface, not to the rectangle, so neighbouring
        // fills join without a seam and a clipped fill keeps its phase.
        const uint8_t pattern_row = m_brush.m_rows[row & 7];
        for (int column = area.left; column < area.right; ++column) {
            uint32_t pattern = solid;
            // The leftmost pixel is the most significant bit: column 10 uses bit 5. A set bit
            // paints the background colour, a clear one the text colour.
            if (m_brush.m_is_pattern) pattern = ((pattern_row >> (7 - (column & 7))) & 1) ? paper : ink;
            pixels[column] = ApplyRop(rop_index, pattern, 0, pixels[column]) & mask;
        }
    }
}

void CDeviceContext::SetPixel(int x, int y, COLORREF colour) {
    RECT area = GetDrawableRect();
    // Without a target the area is empty and any point is turned away here, before m_target is
    // used.
    if (x < area.left || x >= area.right || y < area.top || y >= area.bottom) return;
    m_target->SetPixel(x, y, ConvertColour(colour));
}

// Reading ignores the clip. A missing target or a point outside the surface gives 0, black.
COLORREF CDeviceContext::GetPixel(int x, int y) const {
    return m_target ? m_target->GetPixelColor(x, y) : 0;
}

void CDeviceContext::BitBlt(int x, int y, int width, int height, const CDeviceContext& source, int src_x,
                            int src_y, uint32_t rop) {
    const CSurface* from = source.GetSurface();
    // Only a plain copy between equal formats needs neither conversion nor a raster operation. The
    // rest, including a missing source or target, goes to StretchBlt with equal sizes, which does
    // nothing if either is missing.
    if (GetRopIndex(rop) == GetRopIndex(SRCCOPY) && from && m_target &&
        from->GetFormat() == m_target->GetFormat()) {
        CopyRows(x, y, width, height, *from, src_x, src_y);
        return;
    }
    StretchBlt(x, y, width, height, source, src_x, src_y, width, height, rop);
}

// The plain copy between surfaces of one format, row by row (bottom up when the rows could overlap
// downwards), the path of screen moves and picture copies.
void CDeviceContext::CopyRows(int x, int y, int width, int height, const CSurface& from, int src_x,
                              int src_y) {
    RECT area = IntersectRects(MakeRect(x, y, width, height), GetDrawableRect());
    const long long shift_x = static_cast<long long>(src_x) - x;
    const long long shift_y = static_cast<long long>(src_y) - y;
    // The source's bounds moved into destination coordinates, so one intersection limits reading
    // and writing together. Copying from source x 0 to x 10 gives shift_x -10, and a source 100
    // wide covers destination columns 10 to 109.
    RECT source_area{ClampToInt(-shift_x), ClampToInt(-shift_y), ClampToInt(from.GetWidth() - shift_x),
                     ClampToInt(from.GetHeight() - shift_y)};
    area = IntersectRects(area, source_area);
    if (IsRectEmpty(area)) return;
    const size_t count = static_cast<size_t>(area.right - area.left);
    // When a surface is moved downwards within itself, going top down would overwrite rows that
    // are still to be read. Moving rows 0 to 2 down by one must write row 3 first.
    const bool bottom_up = &from == m_target && shift_y < 0;
    for (int i = 0; i < area.bottom - area.top; ++i) {
        const int row = bottom_up ? area.bottom - 1 - i : area.top + i;
        const uint32_t* in = from.GetRow(static_cast<int>(row + shift_y)) + (area.left + shift_x);
        // memmove, because a sideways move within one row overlaps itself. No mask is needed, as
        // the values are already in the right format.
        std::memmove(m_target->GetRow(row) + area.left, in, count * sizeof(uint32_t));
    }
}

void CDeviceContext::StretchBlt(int x, int y, int width, int height, const CDeviceContext& source, int src_x,
                                int src_y, int src_width, int src_height, uint32_t rop) {
    const CSurface* from = source.GetSurface();
    // Zero or negative sizes draw nothing; they do not mirror the picture. This also keeps the
    // divisor in MapStretchedAxis above 0.
    if (!from || from->IsEmpty() || width <= 0 || height <= 0 || src_width <= 0 || src_height <= 0) return;
    RECT area = IntersectRects(MakeRect(x, y, width, height), GetDrawableRect());
    if (IsRectEmpty(area)) return;
    const EPixelFormat format = m_target->GetFormat();
    // The background colour of the source context decides what becomes 1 in a mono target, while
    // the colours of this context tint a mono source.
    const CValueConverter converter(from->GetFormat(), source.GetBkColor(), format, m_text_colour,
                                    m_bk_colour);
    // The column mapping is the same for each row, so its divisions are done once.
    std::vector<int> src_columns(area.right - area.left);
    for (int column = area.left; column < area.right; ++column) {
        src_columns[column - area.left] =
            MapStretchedAxis(column, x, width, src_x, src_width, from->GetWidth());
    }
    // Read the whole source area first, so a copy within one surface is overlap-safe.
    const int area_width = area.right - area.left;
    // The element type is wider than a pixel so that -1 can mark places outside the source, which
    // no 32-bit pixel value can equal.
    std::vector<int64_t> values(static_cast<size_t>(area_width) * (area.bottom - area.top), -1);
    for (int row = area.top; row < area.bottom; ++row) {
        int src_row = MapStretchedAxis(row, y, height, src_y, src_height, from->GetHeight());
        if (src_row < 0) continue;
        const uint32_t* src_pixels = from->GetRow(src_row);
        int64_t* out = values.data() + static_cast<size_t>(row - area.top) * area_width;
        for (int i = 0; i < area_width; ++i) {
            if (src_columns[i] >= 0) out[i] = converter.Convert(src_pixels[src_columns[i]]);
        }
    }
    const uint32_t mask = GetValueMask(format);
    const uint8_t rop_index = GetRopIndex(rop);
    const uint32_t solid = ConvertColour(m_brush.m_colour);
    const uint32_t ink = ConvertColour(m_text_colour);
    const uint32_t paper = ConvertColour(m_bk_colour);
    for (int row = area.top; row < area.bottom; ++row) {
        uint32_t* pixels = m_target->GetRow(row);
        const int64_t* in = values.data() + static_cast<size_t>(row - area.top) * area_width;
        const uint8_t pattern_row = m_brush.m_rows[row & 7];
        for (int column = area.left; column < area.right; ++column) {
            int64_t value = in[column - area.left];
            // Destination pixels whose source lies outside its surface keep their old value, even
            // for operations that do not use the source.
            if (value < 0) continue;
            uint32_t pattern = solid;
            if (m_brush.m_is_pattern) pattern = ((pattern_row >> (7 - (column & 7))) & 1) ? paper : ink;
            pixels[column] =
                ApplyRop(rop_index, pattern, static_cast<uint32_t>(value), pixels[column]) & mask;
        }
    }
}

void CDeviceContext::TransparentBlt(int x, int y, int width, int height, const CDeviceContext& source,
                                    int src_x, int src_y, int src_width, int src_height,
                                    COLORREF transparent) {
    const CSurface* from = source.GetSurface();
    if (!from || from->IsEmpty() || width <= 0 || height <= 0 || src_width <= 0 || src_height <= 0) return;
    RECT area = IntersectRects(MakeRect(x, y, width, height), GetDrawableRect());
    if (IsRectEmpty(area)) return;
    const CValueConverter converter(from->GetFormat(), source.GetBkColor(), m_target->GetFormat(),
                                    m_text_colour, m_bk_colour);
    // The comparison below is made on the source's own colour, before conversion, so this colour
    // is one of the source's. For a mono source only black or white can match, and for an indexed
    // source only a colour of the palette.
    transparent &= 0xFFFFFF;
    for (int row = area.top; row < area.bottom; ++row) {
        // Pixels are picked by position and never averaged, so stretching creates no mixed colours
        // at the edges that would miss the transparent colour.
        const int src_row = MapStretchedAxis(row, y, height, src_y, src_height, from->GetHeight());
        if (src_row < 0) continue;
        uint32_t* pixels = m_target->GetRow(row);
        for (int column = area.left; column < area.right; ++column) {
            const int src_column = MapStretchedAxis(column, x, width, src_x, src_width, from->GetWidth());
            if (src_column < 0) continue;
            const uint32_t value = from->GetRow(src_row)[src_column];
            if (ValueToColour(value, from->GetFormat()) == transparent) continue;
            pixels[column] = converter.Convert(value);
        }
    }
}

void CDeviceContext::AlphaBlend(int x, int y, int width, int height, const CDeviceContext& source, int src_x,
                                int src_y, int src_width, int src_height, uint8_t opacity) {
    // Blending needs real colour channels, so mono and indexed targets get a full copy and the
    // opacity has no effect there. At 255 the blend would equal the source anyway.
    if (!m_target || m_target->GetFormat() != EPixelFormat::RGB_32 || opacity == 255) {
        StretchBlt(x, y, width, height, source, src_x, src_y, src_width, src_height, SRCCOPY);
        return;
    }
    const CSurface* from = source.GetSurface();
    if (!from || from->IsEmpty() || width <= 0 || height <= 0 || src_width <= 0 || src_height <= 0) return;
    // No emptiness test is needed, because an empty area simply runs neither loop.
    RECT area = IntersectRects(MakeRect(x, y, width, height), GetDrawableRect());
    const CValueConverter converter(from->GetFormat(), source.GetBkColor(), EPixelFormat::RGB_32,
                                    m_text_colour, m_bk_colour);
    for (int row = area.top; row < area.bottom; ++row) {
        const int src_row = MapStretchedAxis(row, y, height, src_y, src_height, from->GetHeight());
        if (src_row < 0) continue;
        uint32_t* pixels = m_target->GetRow(row);
        for (int column = area.left; column < area.right; ++column) {
            const int src_column = MapStretchedAxis(column, x, width, src_x, src_width, from->GetWidth());
            if (src_column < 0) continue;
            // The source pixel is turned into a 24-bit colour first, so mono and indexed sources
            // can be blended as well.
            pixels[column] =
                BlendColours(converter.Convert(from->GetRow(src_row)[src_column]), pixels[column], opacity);
        }
    }
}

// Copies one cell at its original size from a mono surface; other formats are ignored. On a
// surface from DecodeTrgFile, glyph 65 of the 8 x 12 font starts at src_y 65 * 12 = 780.
void CDeviceContext::DrawGlyph(int x, int y, int width, int height, const CSurface& mono, int src_x,
                               int src_y) {
    RECT area = IntersectRects(MakeRect(x, y, width, height), GetDrawableRect());
    if (IsRectEmpty(area) || mono.GetFormat() != EPixelFormat::MONO_1) return;
    const uint32_t ink = ConvertColour(m_text_colour);
    const uint32_t paper = ConvertColour(m_bk_colour);
    for (int row = area.top; row < area.bottom; ++row) {
        // Clipping shifts the first row drawn, so the source row is computed from the unclipped y.
        // Rows and columns outside the glyph surface leave the target as it is.
        const long long src_row = static_cast<long long>(src_y) + row - y;
        if (src_row < 0 || src_row >= mono.GetHeight()) continue;
        uint32_t* pixels = m_target->GetRow(row);
        for (int column = area.left; column < area.right; ++column) {
            const long long src_column = static_cast<long long>(src_x) + column - x;
            if (src_column < 0 || src_column >= mono.GetWidth()) continue;
            // A 0 bit is ink and takes the text colour. Paper is painted only in OPAQUE mode; in
            // TRANSPARENT mode the background shows through.
            if (mono.GetRow(static_cast<int>(src_row))[src_column] == 0) {
                pixels[column] = ink;
            } else if (m_bk_mode == OPAQUE) {
                pixels[column] = paper;
            }
        }
    }
}

}  // namespace plat
