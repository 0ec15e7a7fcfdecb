// Stand-in until the head pointers and dwell selection land.
#include "menus/headptr.h"

int head_pointer_active = 0;

void InitHeadPointerDwell() {}
void ClearPointerSamples() {}
void FeedPointerPosition(int, int) {}
