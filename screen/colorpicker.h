// The colour picker: key colours from a palette menu of standard and custom colours, and the text and
// background colours of the message window, marked text, notebooks and the prediction bar from the advanced
// picker, a hue/saturation field and a luminosity slider on the 0..240 scale whose colour can be kept as one
// of five custom colours (status.CustomColor1..5, read when a picker opens and written back when it closes).
//
//     int colour = int(key_table[location].Color) | 0x80000000;   // bit 31: fill
//     if (PickKeyColor(key_table[location].IconFile, "Apple", &colour)) ...
//
//     int background = status.NoteBgColor, text = status.NoteFgColor;
//     if (PickTextColors(TEXT_PREVIEW_NOTEBOOK, &background, &text)) ...
//
// Colours are COLORREFs (0x00BBGGRR). In a key colour bit 31 is the fill flag: the key colour shows
// through the white parts of the key's picture ("FILL"); clear, only the face takes it ("OUTLINE"). Bits
// 24-30 of the caller's colour are kept. The advanced picker needs more than 256 colours (high_colour);
// without them the key palette has no advanced picker and text colours come from the prediction bar's
// 256-colour palette. Main thread only, except OnPickerClick (see there).
#pragma once

#include <cstdint>

constexpr uint32_t COLOUR_FILL_FLAG = 0x80000000u;
constexpr int NUM_STD_KEY_COLOURS = 37;
// The hue and saturation field: screen pixels per step of either (the field's picture is drawn with it).
constexpr double FIELD_PIXELS_PER_STEP = 1.34;
// The standard key colours; the palette shows the first 36, the first is white.
extern const uint32_t std_key_colours[NUM_STD_KEY_COLOURS];

// The kinds of text preview of PickTextColors.
constexpr int TEXT_PREVIEW_WORKSPACE = 1;
constexpr int TEXT_PREVIEW_MARKED = 2;
constexpr int TEXT_PREVIEW_NOTEBOOK = 3;
constexpr int TEXT_PREVIEW_PREDICTION = 4;

// The menu "Select Key Color" for a key showing iconName (a picture name, "TEXTICON" for the label) and
// label. 1 with *colour set when a colour was chosen and OK given (or only the fill flag changed); 0 with
// *colour unchanged on Cancel or when nothing was chosen.
int PickKeyColor(const char* iconName, const char* label, int* colour);

// Text and background colours for a preview kind (TEXT_PREVIEW_*). 1 with both set (bit 31 clear, the
// text made readable by AdjustTextContrast) on OK; 0 with both unchanged.
int PickTextColors(int kind, int* background, int* text);

// A text colour whose red, green and blue each lie within 20 of the background's becomes the background's
// contrast colour (bits 24-30 of the text colour kept).
void AdjustTextContrast(int* text, const int* background);

// The pointer hook of the open advanced picker: a point in the colour field sets hue and saturation, a point
// in the luminosity slider the luminosity; 1 when the point was taken, 0 otherwise. Called by the touch
// handling under timer_cs (it draws under the screen lock).
int OnPickerClick(int x, int y);

// Colour conversions; all values 0..1.
void RgbToHsl(double r, double g, double b, double* h, double* s, double* l);
void HslToRgb(double h, double s, double l, double* r, double* g, double* b);
// The same on the picker's scales: red, green and blue 0..255; hue 0..239 (240 or more counts as 0),
// saturation and luminosity 0..240; rounded half away from zero.
void RgbToHsl240(int r, int g, int b, int* h, int* s, int* l);
void HslToRgb240(int h, int s, int l, int* r, int* g, int* b);
