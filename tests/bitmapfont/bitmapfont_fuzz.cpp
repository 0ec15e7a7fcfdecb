// Fuzz entry point for the bitmap font files ("SYSTEM\FONT_SM.TRG", "FONT_LG.TRG", "FONT_XLG.TRG"): the
// first byte chooses the font, the rest is its file (the other two are sound). A file is refused or gives
// glyphs of the font's cell size, and every character code draws from it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/font_trg.h"
#include "platform/gdi.h"
#include "platform/paths.h"
#include "screen/fonts.h"

namespace {

const std::vector<uint8_t>& SoundFile(int size) {
    static std::vector<uint8_t> files[plat::TRG_SIZES];
    if (files[size].empty() && !plat::BuildTrgFile(size, files[size], nullptr)) __builtin_trap();
    return files[size];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int font = data[0] % plat::TRG_SIZES;
    const plat::STrgLayout& layout = *plat::GetTrgLayout(font);
    const std::vector<uint8_t> file(data + 1, data + size);
    plat::CSurface glyphs;
    if (plat::DecodeTrgFile(file, font, glyphs, nullptr) &&
        (glyphs.GetWidth() != layout.m_cell_width_px ||
         glyphs.GetHeight() != plat::TRG_GLYPHS * layout.m_cell_height_px))
        __builtin_trap();

    for (int other = 0; other < plat::TRG_SIZES; ++other) {
        const std::vector<uint8_t>& bytes = other == font ? file : SoundFile(other);
        plat::CreateFolder("SYSTEM");
        if (!plat::SaveFileAtomically(plat::GetTrgLayout(other)->m_file_name,
                                      std::string(bytes.begin(), bytes.end())))
            __builtin_trap();
    }
    DeleteBitmapFonts();
    char text[plat::TRG_GLYPHS];
    for (int code = 1; code < plat::TRG_GLYPHS; ++code)
        text[code - 1] = char(code);
    text[plat::TRG_GLYPHS - 1] = 0;
    plat::CSurface screen(800, 600, plat::EPixelFormat::RGB_32);
    plat::CDeviceContext dc(&screen);
    DrawDeviceText(0, 0, 0x000000, 0xFFFFFF, font, text, plat::SRCCOPY, &dc);
    DeleteBitmapFonts();
    return 0;
}
