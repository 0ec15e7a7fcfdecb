// Choosing the font of a text drawn into a box: the largest that shows every word whole.
#pragma once

#include <string>
#include <vector>

#include "platform/gdi.h"

// The largest of the fonts (largest first) whose wrapped lines all fit a box of width x height without
// breaking a word; else the largest whose lines fit; else the last. *lines gets the text wrapped in it.
int ChooseFittingFont(const std::string& text, const std::vector<int>& fonts, int width, int height,
                      std::vector<std::string>* lines);

// How DrawTextBox (screen/menu.h) lays a text out on a key face: the box (the picture area of key types
// that carry pictures, the whole face when a word would not fit it), the font and the lines.
struct STextBoxLayout {
    plat::RECT box{};
    int font = 0;
    std::vector<std::string> lines;
};
STextBoxLayout LayOutTextBox(int x, int y, int keytype, const char* text);
