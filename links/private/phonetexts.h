// The device texts of the phone screens.
#pragma once

#include "platform/gdi.h"

// Key faces of the phone menus.
constexpr int PHONE_BUTTON = 9;
constexpr int PHONE_WIDE = 11;

const plat::COLORREF PHONE_LIGHT_GREY = plat::MakeRgb(221, 221, 221);

// A label line in font 3 and a value line in font 4 below it, both on light grey, left at x, top at y,
// width_px wide: the information boxes of the phone menus.
void DrawPhoneInfoBox(int x, int y, int width_px, const char* label, const char* value);
