// Forwards to the device main loop until runtime/io and runtime/timers include runtime/main.h directly.
#pragma once

#include "runtime/main.h"
