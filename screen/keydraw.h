// Drawing keys: key faces, menu button frames, dimming, icon pictures with the per-cell picture cache,
// labels, big characters, text keys, and one whole key from a key definition (KeyDef).
//
//     KeyDef key;                       // white key, prediction mode from status.IconPred
//     key.kind = KEY_WITH_CONTENTS;
//     key.row = 1, key.column = 2, key.type = status.Locations;
//     std::strcpy(key.label, "Hi");
//     DrawKey(&key, 0, nullptr, 0);
//
// Drawing runs under the screen lock (display.h): functions without a device context take it themselves.
// Pictures come from the icon store; a picture that cannot be found or decoded is drawn as the
// placeholder (palette entry 245).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi.h"

constexpr int LABELLEN = 32;
constexpr int KEYDEF_ICON_NAME_LEN = 14;
constexpr uint32_t KEY_COLOUR_TRANSPARENT = 0x80000000u;  // white parts of the picture take the key colour

// KeyDef::kind
constexpr int KEY_EMPTY = 0;
constexpr int KEY_WITH_CONTENTS = 2;
constexpr int KEY_MASKED = 3;
// KeyDef::prediction (as status.IconPred)
constexpr int PREDICT_NORMAL = 0;
constexpr int PREDICT_DIMMED = 1;
constexpr int PREDICT_BLANK = 2;
constexpr int PREDICT_HIDDEN = 3;

struct KeyDef {
    KeyDef();

    int kind;
    int prediction;
    int row;
    int column;
    int type;
    int bNoCache;
    int reserved;
    uint32_t colour;      // bits 0-23 RGB; KEY_COLOUR_TRANSPARENT; 0xFFFFFF = white key
    uint32_t textColour;  // bits 0-23; 0 = the contrast colour of the key colour
    int reserved2;
    int font;  // font of a text label, 0 = default
    int x;     // explicit cell position (both 0: from row and column)
    int y;
    char label[LABELLEN + 1];
    char iconName[KEYDEF_ICON_NAME_LEN + 1];
};

// The location of the key drawn last.
extern int last_drawn_location;

void DrawKeyFace(int x, int y, int type, plat::COLORREF colour, int bActivityRow, plat::CDeviceContext* hdc,
                 int bInset);
// The bevelled frame of a menu button (width and height at least 8).
void DrawKeyFrame(int x, int y, int width, int height);
// Greys the face out with a checker pattern.
void DimKey(int x, int y, int type, plat::CDeviceContext* hdc = nullptr);
void DimKeyAtLocation(int location, int type, plat::CDeviceContext* hdc = nullptr);

// Draws a picture of the icon store at (x, y) in the picture size of the key type; cacheSlot >= 0 also
// keeps it in that slot of the picture cache. colour is the key colour behind a transparent picture.
int DrawIconImage(int x, int y, const char* iconName, int bTransparent, int type, int cacheSlot,
                  plat::CDeviceContext* hdc, plat::COLORREF colour);
void DrawCachedIcon(int x, int y, int slot, int bTransparent, int bSmall, plat::CDeviceContext* hdc);
// Frees the picture buffers and the picture cache.
void DeleteIconPictureBuffers();

// The text a key shows for its label: a label that is a function shows the function's name (its "-" marks
// become line breaks) when the key has no picture; a label holding functions otherwise is rendered with
// their names (functions before the first words are left out); "<RETURN>" for a lone carriage return; one
// trailing blank dropped. *isSpecial: a function name or a rendered text (drawn as a menu button's text).
std::string KeyLabelText(const char* label, bool hasPicture, bool* isSpecial);
// A one-line label (the choosers' cells): in the type's label font, else in the first smaller font that
// holds it whole, else cut in the smallest with "..." at its end, so that a cut shows.
void DrawKeyLabel(int x, int y, const char* text, int type, int bFill, plat::COLORREF textColour,
                  plat::CDeviceContext* hdc);
// The line DrawKeyLabel shows for the text on the type, and its font.
std::string FitKeyLabelLine(const char* text, int type, int* font);
// Breaks text into lines no wider than width in the font: after blanks, '/' and '-' (a line break in the
// text breaks too); a word wider than the width is split where it stops fitting. At most maxLines lines:
// when text is left over the last line ends in "...".
std::vector<std::string> WrapTextToWidth(const char* text, int font, int width, int maxLines);
// Whether every word of the text (the pieces WrapTextToWidth keeps whole) is at most width wide in the font.
bool bWordsFitWidth(const char* text, int font, int width);
void DrawKeyLabelAtLocation(int location, const char* text, int type, int bFill, plat::COLORREF textColour,
                            plat::CDeviceContext* hdc);
void DrawKeyChar(int x, int y, uint8_t ch, int type, uint32_t colour, plat::COLORREF textColour,
                 plat::CDeviceContext* hdc);
void DrawKeyCharAtLocation(int location, uint8_t ch, int type, uint32_t colour, plat::COLORREF textColour,
                           plat::CDeviceContext* hdc);

struct STextKey {
    int x;
    int y;
    int type;
    const char* text;
    uint32_t colour;
    plat::COLORREF textColour;
    int font;
    plat::CDeviceContext* hdc;
};
// A key that shows a text instead of a picture.
void DrawTextKey(const STextKey& key);
// The face in colour, then the label in black (ignored off the screen).
void DrawLabelText(int x, int y, int type, uint32_t colour, const char* text);

// Greys out the cell (both cells of a two-button item) of the open device menu's item with this handler.
void DimMenuItem(void (*handler)(int, int));

// Draws one whole key (nothing for a row above 6 or a column above 11).
void DrawKey(const KeyDef* keydef, int a, plat::CDeviceContext* hdc, int bInset);
