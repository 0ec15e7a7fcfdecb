// Stand-in until the help viewer lands.
#include "menus/qzhelp.h"

void InitHelpBuffers(int) {}
void FreeHelpBuffers() {}
