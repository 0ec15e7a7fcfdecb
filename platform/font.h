// Screen fonts: a face at a cell height and weight, with Windows-style metrics and our own width tables.
//
// The faces the system asks for do not exist here; every face maps to a DejaVu font loaded from the
// Debian font files (fonts-dejavu-core; the condensed faces are in fonts-dejavu-extra), so text lays out
// the same on every machine:
//   "Tahoma" and "Muhle" (the small face)          -> DejaVu Sans Condensed (Bold from weight 600)
//   any face naming "Mono"                          -> DejaVu Sans Mono (Bold from weight 600)
//   every other face                                -> DejaVu Sans (Bold from weight 600)
// The cell height is the font's height (ascent + descent, Windows' tmHeight), as for a positive
// requested height. Each of the 256 Windows-1252 codes gets a whole-pixel advance width, computed from
// the font's design units, and an anti-aliased glyph image rendered once when the font is created;
// drawing and measuring afterwards use only these tables, from any thread. Control codes and codes the
// face has no glyph for are zero-width and blank.
//
// Usage:
//   std::string error;
//   std::unique_ptr<plat::CFont> font = plat::CFont::Create("Verdana", 21, 700, &error);
//   dc.SelectFont(font.get());
// Create needs the platform app (platform/app.h) and runs on the main thread; a missing font file or
// a missing app gives nullptr and a message.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// A rendered glyph: coverage 0..255, row by row, placed at (pen x + m_left, cell top + m_top).
struct SGlyphImage {
    int m_left = 0;
    int m_top = 0;
    int m_width = 0;
    int m_height = 0;
    std::vector<uint8_t> m_coverage;
};

class CFont {
public:
    static std::unique_ptr<CFont> Create(std::string_view face, int cell_height_px, int weight,
                                         std::string* error = nullptr);
    // The same with another character set: code c shows the character code_points[c] (0 = blank).
    static std::unique_ptr<CFont> CreateWithCharset(std::string_view face, int cell_height_px, int weight,
                                                    const std::array<char32_t, 256>& code_points,
                                                    std::string* error = nullptr);

    // The face that was given, such as "DejaVu Sans" (never the requested name).
    const std::string& GetFaceName() const { return m_face_name; }
    int GetHeight() const { return m_ascent_px + m_descent_px; }
    int GetAscent() const { return m_ascent_px; }
    int GetDescent() const { return m_descent_px; }
    int GetWeight() const { return m_weight; }

    int GetCharWidth(uint8_t code) const { return m_widths[code]; }
    const std::array<int, 256>& GetCharWidths() const { return m_widths; }
    // The sum of the character widths (no kerning).
    int MeasureText(std::string_view text) const;
    const SGlyphImage& GetGlyph(uint8_t code) const { return m_glyphs[code]; }

private:
    CFont() = default;

    std::string m_face_name;
    int m_weight = 400;
    int m_ascent_px = 0;
    int m_descent_px = 0;
    std::array<int, 256> m_widths{};
    std::array<SGlyphImage, 256> m_glyphs;
};

}  // namespace plat
