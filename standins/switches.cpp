// Stand-in until the switch input lines land: the PC edition has no input lines yet.
#include "menus/switches.h"

void InitInputLineTimers() {}
void SetInputLineTimers() {}
void UpdateInputLines() {}
