// Stand-in until the word search database's marked sequences land.
#include "pctools/ATtools.h"

void RememberMarkedSequence(const char*, int, const char*) {}
