// Stand-in until the output link (vocabulary review and serial output) lands.
#include "links/serial.h"

std::string review_text;
int review_fails = 0;

int AppendVocabReview(const char* text) {
    if (review_fails) return -1;
    review_text += text;
    return 1;
}
