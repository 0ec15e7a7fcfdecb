// The prediction bar: the strip under the message window that shows the predicted words while word
// prediction is on, one line of words in the large device font with " ->  " leading to the words that did
// not fit. Touching a word gives its key code 224 + slot.
//
//     FillPredictionBar();                        // after every change of the text (refills and draws)
//     int key = HitTestPredictionBar(x, y);       // 224.. or -1
//
// Main thread only.
#pragma once

// The bar's layout: words start at x 13 on y 91, 15 pixels a character, at least 5 characters a word, one
// character between words, at most 37 characters on the line before the " ->  " that leads on.
constexpr int WP_BAR_TEXT_Y = 91;
constexpr int WP_BAR_LEFT_PX = 13;
constexpr int WP_CHAR_PX = 15;
constexpr int WP_MIN_CHARS = 5;
constexpr int WP_LINE_CHARS = 37;

// Lays out the slots from the first one shown (left, right and the "more" flag); the number of words shown.
int LayoutPredictionSlots();
// Refills the slots from the caret's word and draws the bar; hides it when prediction is not wanted now.
void FillPredictionBar();
// Draws the bar and its words as they stand (nothing while hidden).
void DrawPredictionBar();
// Forgets what the bar was filled for, so the next FillPredictionBar fills it again.
void InvalidatePredictionBar();
void ShowPredictionBar();
void HidePredictionBar();
// Shows or hides the bar: wanted is dropped inside a menu, on the toolbox page outside icon-sequence mode
// and while prediction is off.
void SetPredictionBarVisible(int shown, int wanted);
// The slot key (224..245) under a point while the bar shows words; -1 otherwise.
int HitTestPredictionBar(int x, int y);
