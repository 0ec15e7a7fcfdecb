// Bitmap fonts, the screen font set and DrawTextInRect.
#include "screen/fonts.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/io.h"
#include "platform/datafolder.h"
#include "platform/files.h"
#include "platform/font_trg.h"
#include "platform/msgbox.h"
#include "screen/display.h"

// Draws device text on the screen in two ways. Fixed-cell text is copied glyph by glyph from
// bitmap fonts that are read from files, while other text uses a set of system fonts addressed by
// number. Both sets are shared globals filled on first use, so drawing and measuring need no
// set-up call. For text in a rectangle the font is first shrunk, then the text is cut to the
// width, then it is centred and drawn; each step works on the result of the one before.
CFontSet font_set;

namespace {

// Indexed by size, 0 to TRG_SIZES - 1. An empty surface means that size is not loaded, which is
// what the loaders test.
std::array<plat::CSurface, plat::TRG_SIZES> bitmap_fonts;

// Flags taken out before measuring, because this code handles them itself around the system's
// DrawText.
constexpr uint32_t OWN_FLAGS =
    plat::DT_VCENTER | plat::DT_END_ELLIPSIS | plat::DT_CUT_TO_WIDTH | plat::DT_TRANSPARENT_BACKGROUND;
constexpr const char* MAIN_FACE = "Inder";
constexpr const char* MAIN_FACE_2 = "Quellstone";
// Taken without a check of the face name, so the search ends here whatever font the system gives.
constexpr const char* MAIN_FACE_LAST = "Verdana";
constexpr const char* SMALL_FACE = "Muhle";
constexpr const char* SMALL_FACE_LAST = "Tahoma";

struct SFontSpec {
    int font;
    int weight;
    int height;
};
// In the order they are made after font 7 (font 2 has its own face).
constexpr SFontSpec FURTHER_FONTS[] = {{4, 700, 21}, {5, 400, 23},  {6, 400, 26},  {3, 700, 17},
                                       {1, 400, 15}, {13, 400, 62}, {14, 400, 52}, {8, 600, 12},
                                       {9, 600, 16}, {10, 600, 21}, {11, 600, 32}, {12, 600, 64}};

int ellipsis_width = -1;

// Reads one bitmap font; false with what is wrong in *problem.
bool LoadBitmapFont(int size, std::string* problem = nullptr) {
    const plat::STrgLayout* layout = plat::GetTrgLayout(size);
    std::string bytes;
    if (!plat::ReadWholeFile(layout->m_file_name, bytes, plat::GetTrgFileSize(*layout))) {
        if (problem) *problem = plat::GetLastFileError();
        return false;
    }
    const std::vector<uint8_t> file(bytes.begin(), bytes.end());
    return plat::DecodeTrgFile(file, size, bitmap_fonts[size], problem);
}

// Loads the fonts not loaded yet, in the order small, large, extra large; false at the first failure.
bool LoadBitmapFonts() {
    for (int size = 0; size < plat::TRG_SIZES; ++size)
        if (bitmap_fonts[size].IsEmpty() && !LoadBitmapFont(size)) return false;
    return true;
}

// Measures text in a font as DrawText with DT_CALCRECT would, from rect's top-left corner.
plat::RECT MeasureText(const plat::CFont* font, const char* text, const plat::RECT& rect, uint32_t flags) {
    plat::CDeviceContext dc;
    dc.SelectFont(font);
    plat::RECT measured = rect;
    dc.DrawText(text, &measured, (flags & ~OWN_FLAGS) | plat::DT_CALCRECT | plat::DT_NOPREFIX);
    return measured;
}

// Takes a length so that FitTextToWidth can measure a beginning of the text without ending it
// there. A missing font measures 0.
int MeasureWidth(const plat::CFont* font, const char* text, size_t length) {
    return font ? font->MeasureText(std::string_view(text, length)) : 0;
}

}  // namespace

// Returns -1 when the fonts could not be loaded, and 0 otherwise, also when nothing was drawn
// because the size has no layout, its font is empty or text is null.
int DrawDeviceText(int x, int y, plat::COLORREF fgColour, plat::COLORREF bgColour, int size, const char* text,
                   uint32_t rop, plat::CDeviceContext* hdc) {
    if (bitmap_fonts[0].IsEmpty() && !LoadBitmapFonts()) return -1;
    const plat::STrgLayout* layout = plat::GetTrgLayout(size);
    if (!layout || bitmap_fonts[size].IsEmpty() || !text) return 0;
    const int width = layout->m_cell_width_px, height = layout->m_cell_height_px;
    const int length = static_cast<int>(std::strlen(text));
    plat::CDeviceContext glyphs(&bitmap_fonts[size]);
    DrawWithScreenDC(hdc, plat::RECT{x, y, x + width * length, y + height}, [&](plat::CDeviceContext& dc) {
        const plat::COLORREF old_text = dc.SetTextColor(fgColour);
        const plat::COLORREF old_background = dc.SetBkColor(bgColour);
        for (int i = 0; i < length; ++i) {
            const int glyph = plat::GetTrgGlyphIndex(static_cast<uint8_t>(text[i]));
            // The glyphs lie one below the other in a single column, so the glyph index times the
            // cell height gives the source row.
            dc.BitBlt(x + i * width, y, width, height, glyphs, 0, glyph * height, rop);
        }
        dc.SetTextColor(old_text);
        dc.SetBkColor(old_background);
    });
    return 0;
}

// Counts 8 pixels for each character. With x 10, fieldChars 6 and the text "123" drawing starts at
// 10 + 3 * 8 = 34; a text longer than the field starts to the left of x.
int DrawSmallTextRightAligned(int x, int y, const char* text, int fieldChars) {
    const int length = static_cast<int>(std::strlen(text));
    return DrawDeviceText(x + (fieldChars - length) * 8, y, 0xDDDDDD, 0x000000, 0, text);
}

void LoadBitmapFontsAtStart() {
    for (int size = 0; size < plat::TRG_SIZES; ++size) {
        std::string problem;
        if (!bitmap_fonts[size].IsEmpty() || LoadBitmapFont(size, &problem)) continue;
        const char* name = plat::GetTrgLayout(size)->m_file_name;
        std::string message;
        // The file is read again only when it was restored; the message is shown in both cases.
        if (plat::RestoreBuiltInFile(name, problem.empty() ? "it is damaged" : problem, &message))
            LoadBitmapFont(size);
        plat::ShowMessageBox(message, "Fonts", plat::MB_OK | plat::MB_ICONEXCLAMATION);
    }
}

void DeleteBitmapFonts() {
    for (plat::CSurface& font : bitmap_fonts)
        font = plat::CSurface();
}

void CFontSet::CreateFont(int font, int weight, int height, const char* face) {
    std::string error;
    m_fonts[font] = plat::CFont::Create(face, height, weight, &error);
    // When the font could not be made the requested height is kept, so GetHeight still has a value
    // to give.
    m_heights[font] = m_fonts[font] ? m_fonts[font]->GetHeight() : height;
}

void CFontSet::CreateFonts() {
    // The device's faces are looked for in turn; a face the system does not give falls back to the next.
    const char* face = MAIN_FACE;
    CreateFont(7, 400, 30, face);
    // The system may hand out another face than the one asked for, so the name of the font made is
    // compared too. Font 7 is the probe: the face it ends with is used for all of FURTHER_FONTS.
    if (!m_fonts[7] || m_fonts[7]->GetFaceName() != MAIN_FACE) {
        face = MAIN_FACE_2;
        CreateFont(7, 400, 30, face);
        if (!m_fonts[7] || m_fonts[7]->GetFaceName() != MAIN_FACE_2) {
            face = MAIN_FACE_LAST;
            CreateFont(7, 400, 30, face);
        }
    }
    for (const SFontSpec& spec : FURTHER_FONTS)
        CreateFont(spec.font, spec.weight, spec.height, face);
    CreateFont(2, 600, 13, SMALL_FACE);
    if (!m_fonts[2] || m_fonts[2]->GetFaceName() != SMALL_FACE) CreateFont(2, 600, 13, SMALL_FACE_LAST);
}

// Font 7 doubles as the sign that the set was made. A number out of range gives font 4, and the
// result is null when that font could not be made.
const plat::CFont* CFontSet::GetFont(int font) {
    if (!m_fonts[7]) CreateFonts();
    if (font < 1 || font > NUM_FONTS) font = 4;
    return m_fonts[font].get();
}

const std::array<int, 256>* CFontSet::GetCharWidths(int font) {
    // Width tables are given for fonts 8 to 12 only; another number reports an assertion and gives
    // null.
    if (font < 8 || font > 12) {
        ReportAssertion("\"Zidu Zire\" && FALSE", __FILE__, __LINE__);
        return nullptr;
    }
    const plat::CFont* handle = GetFont(font);
    return handle ? &handle->GetCharWidths() : nullptr;
}

int CFontSet::GetHeight(int font) {
    if (font < 1 || font > NUM_FONTS) return 12;
    // Called only for its effect: it makes the fonts if needed, which fills m_heights.
    GetFont(font);
    return m_heights[font];
}

int GetFontHeight(int font) {
    return font_set.GetHeight(font);
}

// The height is that of the font, whatever the text holds; both values are 0 when the font is
// missing.
void GetTextExtent(const char* text, int font, plat::SIZE* size, plat::CDeviceContext*) {
    const plat::CFont* handle = font_set.GetFont(font);
    size->cx = MeasureWidth(handle, text, std::strlen(text));
    size->cy = handle ? handle->GetHeight() : 0;
}

// Shortens text in place, and only when it is wider than maxWidth. With characters of 10 pixels,
// "..." of 12 and maxWidth 50, "ABCDEFGH" is cut to 3 characters (30 + 12 < 50) and the dots
// replace the third: "AB...". Without the ellipsis 4 characters stay, as 5 would reach 50.
void FitTextToWidth(int font, char* text, int maxWidth, plat::CDeviceContext*, int bEllipsis) {
    const plat::CFont* handle = font_set.GetFont(font);
    size_t length = std::strlen(text);
    ZEPH_ASSERT(length < BUF256);
    if (MeasureWidth(handle, text, length) <= maxWidth) return;
    if (ellipsis_width < 0 && bEllipsis) ellipsis_width = MeasureWidth(handle, "...", 3);
    const int reserve = bEllipsis ? ellipsis_width : 0;
    while (length > 0 && MeasureWidth(handle, text, length) + reserve >= maxWidth)
        --length;
    if (bEllipsis && length > 0) {
        // Copies the dots with their end mark over the last kept character. This can reach one
        // byte past the old end mark, so the buffer needs spare room. When no character fits, the
        // text becomes empty instead.
        std::memcpy(text + length - 1, "...", 4);
    } else {
        text[length] = '\0';
    }
}

// Steps the font number down until the text fits; from 7 to 2 the requested heights fall from 30
// to 13. Starting at 6 with minFont 3 it tries 6, 5 and 4, then measures 3 for the result. On 0
// the font stays at minFont.
int ShrinkFontToFit(int* font, const char* text, const plat::RECT* rect, int minFont, uint32_t flags) {
    const int start = *font;
    while (*font > minFont) {
        const plat::RECT measured = MeasureText(font_set.GetFont(*font), text, *rect, flags);
        if (measured.bottom <= rect->bottom && measured.right <= rect->right) return 1;
        --*font;
    }
    // No smaller font was allowed from the start, so this reports success without measuring.
    if (minFont >= start) return 1;
    const plat::RECT measured = MeasureText(font_set.GetFont(*font), text, *rect, flags);
    return (measured.bottom <= rect->bottom && measured.right <= rect->right) ? 1 : 0;
}

void DrawTextInRect(plat::COLORREF bgColour, plat::COLORREF textColour, int font, const char* text,
                    const plat::RECT* rect, uint32_t flags, int minFont, plat::CDeviceContext* hdc) {
    char buf[BUF256] = {};
    const char* text_string = text ? text : "";
    if (!ZEPH_ASSERT(std::strlen(text_string) < sizeof(buf) - 1)) {
        // The buffer starts zeroed, so the copy is ended even when strncpy fills its whole count.
        std::strncpy(buf, text_string, sizeof(buf) - 2);
    } else {
        std::strcpy(buf, text_string);
    }
    // A negative minFont turns shrinking off, and a text of one character is never shrunk.
    if (minFont >= 0 && std::strlen(buf) > 1) ShrinkFontToFit(&font, buf, rect, minFont, flags);
    // Fetched after the shrinking, which may have changed the number.
    const plat::CFont* handle = font_set.GetFont(font);
    const int width = rect->right - rect->left;
    if (flags & (plat::DT_CUT_TO_WIDTH | plat::DT_END_ELLIPSIS)) {
        // Room for the "..." that FitTextToWidth may add.
        if (!ZEPH_ASSERT((std::strlen(buf) + 3) < sizeof(buf) - 1)) buf[sizeof(buf) - 5] = '\0';
        FitTextToWidth(font, buf, width, hdc, (flags & plat::DT_END_ELLIPSIS) ? 1 : 0);
    }
    plat::RECT area = *rect;
    // The system's DT_VCENTER works only together with DT_SINGLELINE, so other text is centred
    // here by moving the top edge.
    const bool multi_line_centred = (flags & plat::DT_VCENTER) && !(flags & plat::DT_SINGLELINE);
    if (multi_line_centred) {
        const plat::RECT measured = MeasureText(handle, buf, area, flags);
        // With top 10, bottom 110 and text 40 high, the top becomes 10 + (100 - 40) / 2 = 40. Text
        // higher than the rectangle moves the top above it.
        area.top += ((area.bottom - area.top) - (measured.bottom - measured.top)) / 2;
    }
    uint32_t draw_flags =
        (flags & ~(plat::DT_END_ELLIPSIS | plat::DT_CUT_TO_WIDTH | plat::DT_TRANSPARENT_BACKGROUND)) |
        plat::DT_NOPREFIX;
    if (multi_line_centred) draw_flags &= ~plat::DT_VCENTER;
    DrawWithScreenDC(hdc, *rect, [&](plat::CDeviceContext& dc) {
        const plat::CFont* old_font = dc.SelectFont(handle);
        dc.SetTextColor(textColour);
        dc.SetBkColor(bgColour);
        const int old_mode =
            dc.SetBkMode((flags & plat::DT_TRANSPARENT_BACKGROUND) ? plat::TRANSPARENT : plat::OPAQUE);
        dc.DrawText(buf, &area, draw_flags);
        dc.SetBkMode(old_mode);
        dc.SelectFont(old_font);
    });
}
