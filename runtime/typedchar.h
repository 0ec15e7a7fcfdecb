// Typed characters and the modifier state: the one-shot shift, CTRL and caps lock applied to a character
// that is about to be output, the character list of the current language, and the caret step of the
// arrow functions that only the state-keeping function codes leave alone.
//
//     const unsigned char c = TranslateTypedChar('a');   // 'A' after SHIFT, 1 after CTRL
//     edit_step = KeepIfStateCode(edit_step, fn_code);    // before each function runs
//
// Main thread only.
#pragma once

// The one-shot shift: the next typed character is shifted (toggled by SHIFT, consumed by that character).
extern int shift_pending;
// The CTRL modifier: the next typed character becomes a control character (toggled by CTRL).
extern int opt_pending;
// The caret step chosen with EDIT-MODE for the arrow functions.
extern int edit_step;
// The state-keeping function codes, zero-terminated.
extern const unsigned char state_keep_funcs[31];

// value when code is a non-zero member of state_keep_funcs, else 0.
int KeepIfStateCode(int value, int code);
// c after the shift (or caps lock) and CTRL modifiers; a CTRL combination that has no control character
// beeps and leaves c unchanged. Consumes the one-shot shift and CTRL, and redraws the lamps.
unsigned char TranslateTypedChar(int c);
// The index of the lower-cased c in the alphabet of the current prediction language; -1 when absent.
int FindModeChar(int c);
