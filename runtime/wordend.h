// What happens when a typed word ends: the output dispatcher (runtime/output) calls WordEndActions with
// the separator or punctuation that ends the word, before that character reaches the editor. The word is
// spoken (with speak-words on), a "." after an abbreviation keeps it whole, and with the icon tutor on the
// word waits in tutor_word for the tutor pop-up of the device loop's next cycle.
//
//     WordEndActions(' ');   // the editor holds "...dog|": "dog " is spoken, tutor_word is "dog"
//
// Main thread only.
#pragma once

// Set by a "." after an abbreviation: the next word keeps its case when spoken.
extern int abbreviation_pending;
// The word waiting for the icon tutor's popup of the next device-loop cycle (a 64-byte scratch buffer),
// or nullptr: the last typed word or the last prediction choice while the icon tutor is on.
extern char* tutor_word;

// The word before the caret ended with c (a separator or punctuation).
void WordEndActions(int c);
