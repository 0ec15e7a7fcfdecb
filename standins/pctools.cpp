// The word search database keeps no marked sequences in the PC edition: RememberMarkedSequence drops the
// sequence it is given.
#include "pctools/ATtools.h"

void RememberMarkedSequence(const char*, int, const char*) {}
