// Stand-in until storing and editing sequences land.
#include "standins/uimode.h"

void SaveUiMode() {}
void RestoreUiMode() {}
