// Colour glyph pictures from a font file (an emoji font), for the generator of the built-in icons.
//
//   plat::CColourFont font;
//   if (!font.Load("NotoColorEmoji.ttf", 109, &error)) ...;
//   if (!font.Supports(U'\U0001F34E')) ...;
//   plat::CSurface picture = font.RenderFitted(U"\U0001F34E", 74, 62, 3);
//
// Needs a CPlatformApp. RenderFitted draws the text large, crops it to its ink, scales it smoothly to fit
// inside the margin with its aspect kept, and centres it on white in a 32-bit surface; an empty surface
// (0 x 0) means the text has no ink.
#pragma once

#include <memory>
#include <string>

#include "platform/gdi.h"

namespace plat {

class CColourFont {
public:
    CColourFont();
    ~CColourFont();
    CColourFont(const CColourFont&) = delete;
    CColourFont& operator=(const CColourFont&) = delete;

    // Loads the font file; pixel_size is the size the glyphs are drawn at before fitting.
    bool Load(const std::string& font_file, int pixel_size, std::string* error);
    // True when the font has its own glyph for the character (no fallback to other fonts).
    bool Supports(char32_t code) const;
    CSurface RenderFitted(const std::u32string& text, int width_px, int height_px, int margin_px) const;

private:
    struct SState;
    std::unique_ptr<SState> m_state;
};

}  // namespace plat
