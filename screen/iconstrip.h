// The icon strip of the message window: the icons of the current icon sequence, one 74-pixel slot each from
// x = 9 at y 73..133, with the picture (or label) of each icon's key, or of the stored sequence prefix.
//
//     DrawIconSequence(icon_seq, icon_seq_len, 0);   // redraws the slots whose icon changed
//     DrawIconSequence(icon_seq, 0, 1);              // clears the strip
//
// Main thread only; draws under the screen lock.
#pragma once

#include <cstdint>

// Draws the codes (core icons, below 144) into the strip; bClear first clears it and forgets what each
// slot showed. Slots after the last code are cleared. Nothing is drawn while the sequence engine evaluates a
// key's sequence in the background (seq_evaluating).
void DrawIconSequence(const uint8_t* codes, int count, int bClear);
