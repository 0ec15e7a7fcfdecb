// Stand-in until vocabulary management and masking land.
#include "pctools/ATtools.h"

void ShowVocabularyManagement() {}
void RememberMarkedSequence(const char*, int, const char*) {}
