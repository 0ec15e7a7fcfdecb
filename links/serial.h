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
// file as it was; the failure is told to the user (once until a write works again).
//
// The serial link of the transfer stream (comm_port, base/commport.h) is read with ReadSerialByte. The
// output markers of stored messages consume the text after them up to the next function item:
// OUTPUT-MARKER (120) logs it to the review log (LogTextUntilCode), IBM-MARKER (168) and MAC-MARKER (169)
// send it to the serial text output (SendTextToSerialOutput, which sends nothing on the PC). Main thread
// only.
#pragma once

// 1 when the text was written; 0 when there is no review file (review_path empty) or nothing to write; -1
// when the file could not be written (the user was told).
int AppendVocabReview(const char* text);

// The key event that ends a wait of ReadSerialByte.
constexpr int SERIAL_CANCEL_CODE = 0;
// The next byte received on comm_port (0..255); -1 when timeout (10 ms units; 0 none) passed first, the link
// went down or the device shuts down; SERIAL_CANCEL_CODE when that key event came. An ENQ (5) from the peer
// asks for patience: it is dropped and the wait goes on without a time-out.
int ReadSerialByte(int timeout);
// At start-up: an empty receive queue, and the output of the next text as the setting Output says.
void ResetSerialInput();

// The plain text up to the next function item goes to the review log while the setting Output is on (in
// pieces of at most 255 bytes). Returns the item's position, past a closing OUTPUT-MARKER; null for null.
char* LogTextUntilCode(char* text);
// Walks the text: the serial-output functions (170, 171) run and plain characters are sent while the output
// applies (Output on and phase 1 for the internal output, 0 for a remote one); another function item ends
// the walk. Returns the item's position, past a closing marker (OUTPUT-MARKER or the one of this phase).
char* SendTextToSerialOutput(char* text, int phase);
// One character to the serial text output: nothing is connected on the PC; 0.
int SerialOutputChar(int ch);

// The handlers of OUTPUT-MARKER, IBM-MARKER and MAC-MARKER.
void RegisterSerialFunctions();
