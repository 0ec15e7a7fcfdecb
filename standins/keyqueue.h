// Forwards to the key event queue until runtime/timers includes runtime/keyqueue.h directly.
#pragma once

#include "runtime/keyqueue.h"
