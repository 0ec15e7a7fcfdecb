// Stand-in until word prediction lands.
#pragma once

// 1 while the prediction bar is shown.
extern int wp_visible;
// The word of a prediction slot (224..245) in a scratch buffer, or nullptr.
char* PickPredictedWord(int key);
void InitPredictionLanguages();
void ResetPredictionDict(int bClear);
int LoadPredictionDict(const char* path);
void LoadDefaultPredictionDict();
void FreePredictionDict();
// The refresh words of the prediction bar: refresh allowed, and the two others cleared.
void ResetPredictionRefresh();
int HitTestPredictionBar(int x, int y);
// Redraws the prediction area (the bar's words for the text before the caret).
void DrawPredictionBar();
// Empties the list of predicted words.
void ClearPredictionList();
// The prediction bar's 256-colour palette menu: text and background colours; nonzero when chosen.
int ChoosePredictionColors(int row, int* pTextColor, int* pBackColor);
