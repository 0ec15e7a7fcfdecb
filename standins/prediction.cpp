// Stand-in until word prediction lands.
#include "vocab/wordpred.h"

// Gives word prediction fixed answers: no predicted word, no key hit on the bar (-1), and a
// dictionary load that returns 1 for whatever name it gets.
int wp_visible = 0;

char* PickPredictedWord(int) {
    return nullptr;
}
void InitPredictionLanguages() {}
void ResetPredictionDict(int) {}
int LoadPredictionDict(const char*) {
    return 1;
}
void LoadDefaultPredictionDict() {}
void FreePredictionDict() {}
void ResetPredictionRefresh() {}
int HitTestPredictionBar(int, int) {
    return -1;
}
void DrawPredictionBar() {}
void ClearPredictionList() {}
int ChoosePredictionColors(int, int*, int*) {
    return 0;
}
