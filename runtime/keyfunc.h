// Key functions between the device loop and the editor: the key reader of the icon-sequence engine
// (GetKeyFunction) and DELETE-LAST-SELECTION.
//
// Main thread only.
#pragma once

// The result of the last sequence step (2: a stored text was played) and the kind of the last output (2
// after an icon-sequence selection, else 0); the device loop sets both for every key.
extern int last_seq_result;
extern int output_kind;
// 2 while the last key's table text may be taken back whole by DELETE-LAST-SELECTION.
extern int table_key_pending;

// The key's plain character in the low byte, or 0xFF in the low byte when the key carries a function code
// (left in fn_code, its argument bytes in fn_par). In icon-sequence mode a key without a function gives
// (key >> 1) << 8 | its icon.
int GetKeyFunction(int key);
// DELETE-LAST-SELECTION: takes back the last selection, or the last icon or character.
int TakeBackLastSelection();
