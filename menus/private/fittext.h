// Choosing the font of a text drawn into a box: the largest that shows every word whole.
#pragma once

#include <string>
#include <vector>

// The largest of the fonts (largest first) whose wrapped lines all fit a box of width x height without
// breaking a word; else the largest whose lines fit; else the last. *lines gets the text wrapped in it.
int ChooseFittingFont(const std::string& text, const std::vector<int>& fonts, int width, int height,
                      std::vector<std::string>* lines);
