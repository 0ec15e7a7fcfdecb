// Text on the emulated screen: the device's bitmap fonts (three sizes read from SYSTEM\FONT_SM.TRG,
// FONT_LG.TRG and FONT_XLG.TRG, copied glyph by glyph) and the fixed set of 14 screen fonts by number, with
// DrawTextInRect, the text drawer of the whole screen (it can shrink the font, cut the text, centre it).
//
//     DrawDeviceText(250, 220, 0xFFFFFF, 0x0033FF, 0, "ERROR!", plat::SRCCOPY);
//     plat::RECT r{10, 10, 200, 60};
//     DrawTextInRect(0xDDDDDD, 0x000000, 7, "Hello", &r, 0x110025, 2);   // shrinks from font 7 to 2
//
// font_set.CreateFonts() runs at start-up on the main thread (the fonts are made on first use otherwise);
// drawing happens under the screen lock (display.h), from any thread.
#pragma once

#include <array>
#include <memory>

#include "platform/font.h"
#include "platform/gdi.h"

constexpr int NUM_FONTS = 14;
constexpr int BUF256 = 256;

// Draws a zero-terminated text in the bitmap font of size 0, 1 or 2 at (x, y), one cell per character:
// ink in fgColour, paper in bgColour, each glyph copied with rop. Loads the fonts on first use; -1 when a
// font file cannot be read (the small one is then tried again next time). Other sizes draw nothing.
int DrawDeviceText(int x, int y, plat::COLORREF fgColour, plat::COLORREF bgColour, int size, const char* text,
                   uint32_t rop = plat::SRCCOPY, plat::CDeviceContext* hdc = nullptr);
// The small bitmap font, 0xDDDDDD on black, right-aligned in a field of fieldChars cells.
int DrawSmallTextRightAligned(int x, int y, const char* text, int fieldChars);
// Frees the bitmap fonts (they are loaded again on the next bitmap text).
// Loads the device's bitmap fonts at start (main thread): a font file that cannot be read or decoded is kept
// aside and put back from the program's own content, and the user hears of it. Drawing loads them when
// needed.
void LoadBitmapFontsAtStart();
void DeleteBitmapFonts();

class CFontSet {
public:
    // Creates the 14 fonts (main thread).
    void CreateFonts();
    // Font 1..14; font 4 for any other number. Never null once the fonts exist.
    const plat::CFont* GetFont(int font);
    // The 256 character widths of font 8..12; nullptr (reported) for other numbers.
    const std::array<int, 256>* GetCharWidths(int font);
    int GetHeight(int font);

private:
    void CreateFont(int font, int weight, int height, const char* face);

    std::array<std::unique_ptr<plat::CFont>, NUM_FONTS + 1> m_fonts;
    std::array<int, NUM_FONTS + 1> m_heights{};
};

extern CFontSet font_set;

// The text height of font 1..14; 12 for any other number.
int GetFontHeight(int font);
void GetTextExtent(const char* text, int font, plat::SIZE* size, plat::CDeviceContext* hdc = nullptr);
// Shortens text in place until it fits maxWidth (with bEllipsis it then ends in "...": the buffer needs
// room for two more bytes). A text that fits is left alone.
void FitTextToWidth(int font, char* text, int maxWidth, plat::CDeviceContext* hdc, int bEllipsis);
// Steps *font down towards minFont until text fits rect; 1 when it fits (or stopped early), 0 when even
// minFont overflows.
int ShrinkFontToFit(int* font, const char* text, const plat::RECT* rect, int minFont, uint32_t flags);
// Draws text in rect (left as given) with the DrawText flags, including the system's own three
// (plat::DT_END_ELLIPSIS, DT_CUT_TO_WIDTH, DT_TRANSPARENT_BACKGROUND); minFont >= 0 lets a text of more
// than one character shrink down to that font. Texts of 255 characters or more are reported and cut.
void DrawTextInRect(plat::COLORREF bgColour, plat::COLORREF textColour, int font, const char* text,
                    const plat::RECT* rect, uint32_t flags, int minFont, plat::CDeviceContext* hdc = nullptr);
