// Stand-in until its users include runtime/io_screen.h, where the indicator lamps live.
#pragma once

#include "runtime/io_screen.h"
