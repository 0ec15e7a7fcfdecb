// Stand-in until the switch inputs (menus/switches) land.
#include "menus/switches.h"

// The PC edition has no input lines until the switch inputs exist.
void UpdateInputLines() {}
