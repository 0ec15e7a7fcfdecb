// Stand-in until visual scenes land.
#include "screen/vscene.h"

void DeleteScene(const char*) {}
