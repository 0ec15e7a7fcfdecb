// The WORD PREDICTION MENU (function code 25): prediction on and off with its options and colours, adding
// and deleting dictionary words (a new word borrows the word forms of a word with similar endings), going
// back to the built-in dictionary, and reviewing the words with their forms on the screen, aloud or into the
// vocabulary-review output.
//
//     ShowWordPredictMenu();     // modal; the bar is refilled afterwards
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

void ShowWordPredictMenu();
// Function code 25 WORD-PREDICT-MENU opens the menu.
void RegisterWordPredictMenuFunctions();
// The "Add A Word" steps; 1 when a word was added.
int AddWordToDictionary();
// The "Delete A Word" steps; 1 when a word was deleted.
int DeleteWordFromDictionary();
// The "Highlight Color" palette menu: a cursor over the 256 palette colours sets the text colour or, when
// pBackColor is given, also the background. Non-zero when OK was chosen (the colours are then in the
// pointers). row: the menu row that asked (unused by the menu itself).
int ChoosePredictionColors(int row, int* pTextColor, int* pBackColor);
// The index of the palette colour nearest to colour.
int FindPaletteIndex(uint32_t colour);
// Sends the words from number first on, each with its forms, to the vocabulary-review output, ending with a
// form feed (in one append); the number of words sent, 0 when the output failed.
int ReviewToOutput(int first);
// Checks a spelling typed for the dictionary: 0 fine, else the text id of the message that refuses it.
int CheckDictionarySpelling(const char* word);
