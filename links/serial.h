// Stand-in until the output link (vocabulary review and serial output) lands.
//
// Keeps what it is sent (read by tests); review_fails makes AppendVocabReview fail. ResetSerialInput empties
// the serial input at start-up.
#pragma once

#include <string>

// Appends played text to the vocabulary-review output; negative when the output failed.
int AppendVocabReview(const char* text);

extern std::string review_text;
extern int review_fails;

void ResetSerialInput();
