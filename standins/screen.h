// Stand-in until the device loop calls the emulated screen's own headers (screen/display.h,
// runtime/io_screen.h); only the two-flag screen clear of the start-up is left here.
#pragma once

#include "runtime/io_screen.h"
#include "screen/display.h"

// Clears the screen's bands; bText also clears the message window.
void ClearScreenAreas(int bKeys, int bText);
