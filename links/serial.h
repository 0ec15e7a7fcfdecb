// The serial output of the device: the vocabulary review log. On the PC no port is opened, so the output
// method writes only the review log file: AppendVocabReview appends to the file named in review_path
// (menus/vocreview.h), which the reviews, the calculator, the mouse commands and the played text of the
// output dispatcher feed.
//
//     review_path = "VocabReview\\1\\CoreVocabulary.txt";
//     AppendVocabReview("SEQUENCE: apple");     // 1: written
//     AppendVocabReview("\r");                  // a text beginning with CR or LF writes "\r\n"
//
// Every append rewrites the file through a temporary file replaced atomically, so a failed write keeps the
// file as it was; the failure is told to the user (once until a write works again). ResetSerialInput
// empties the serial input at start-up (its body is still a stand-in, with the serial port). Main thread
// only.
#pragma once

// 1 when the text was written; 0 when there is no review file (review_path empty) or nothing to write; -1
// when the file could not be written (the user was told).
int AppendVocabReview(const char* text);

void ResetSerialInput();
