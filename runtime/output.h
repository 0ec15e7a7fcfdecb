// The output dispatcher: plays one stored message text (see base/msgtext.h). Characters go to the
// focused editor, to speech, to the vocabulary-review output and to the data log; function items run
// through ExecuteFunction as they come.
//
//     char* text = AllocBuffer(166, length + 1);   // a scratch buffer, filled with the key's text
//     OutputText(text, length, 1);                  // takes the buffer over and frees it
//
// Three gates, re-armed after every key (bFinal) and changed for the rest of a text by the marker
// functions, decide where characters go. A function run from the text may read further items at
// key_text_pos, or end the playback by freeing key_text_buf (the gates and the text being played are
// runtime/globals' state). Main thread only.
#pragma once

#include "runtime/globals.h"

// Plays length bytes of text (a scratch buffer; the text ends at length or at a zero byte before it) and
// frees it. With bFinal the utterance is closed and the gates re-armed.
void OutputText(char* text, int length, int bFinal);
