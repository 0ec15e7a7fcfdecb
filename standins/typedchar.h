// Forwards to the typed-character translation until the device loop includes runtime/typedchar.h directly.
#pragma once

#include "runtime/typedchar.h"
