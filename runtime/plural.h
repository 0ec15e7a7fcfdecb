// Plural word endings (PLURAL) and the word finder shared with SPEAK-WORD: the word at or before the caret
// of the focused editor is turned into its plural by rule, in English or French, in place.
//
//     ApplyMorphology();   // "box|" -> "boxes|", "city. |" -> "cities. |"
//
// Main thread only.
#pragma once

// PLURAL for the current prediction language (English or French; any other beeps).
int ApplyMorphology();
int EnglishPlural();
int FrenchPlural();
// The word before pos in the focused editor's text: 1 with its start and length, 0 when there is none.
int FindWordBeforeCaret(char* pos, char** pStart, unsigned* pLen);
// SPEAK-WORD: speaks the word before the caret when speech is on; a pending CTRL is cleared.
void SpeakWordAtCaret();
