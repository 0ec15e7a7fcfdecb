// Key functions between the device loop and the editor: the key reader of the icon-sequence engine
// (GetKeyFunction), DELETE-LAST-SELECTION, and what happens when a typed word ends (WordEndActions:
// speaking the word, abbreviation periods, the word for the icon tutor).
//
// Main thread only.
#pragma once

// The result of the last sequence step (2: a stored text was played) and the kind of the last output (2
// after an icon-sequence selection, else 0); the device loop sets both for every key.
extern int last_seq_result;
extern int output_kind;
// 2 while the last key's table text may be taken back whole by DELETE-LAST-SELECTION.
extern int table_key_pending;
// Set by a "." after an abbreviation: the next word keeps its case when spoken.
extern int abbreviation_pending;
// The word waiting for the icon tutor's popup of the next device-loop cycle (a 64-byte scratch buffer),
// or nullptr: the last typed word or the last prediction choice while the icon tutor is on.
extern char* tutor_word;

// The key's plain character in the low byte, or 0xFF in the low byte when the key carries a function code
// (left in fn_code, its argument bytes in fn_par). In icon-sequence mode a key without a function gives
// (key >> 1) << 8 | its icon.
int GetKeyFunction(int key);
// DELETE-LAST-SELECTION: takes back the last selection, or the last icon or character.
int TakeBackLastSelection();
// The word before the caret ended with c (a separator or punctuation).
void WordEndActions(int c);
