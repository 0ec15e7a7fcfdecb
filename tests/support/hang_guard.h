// How long a test waits for another thread before it takes the wait for a hang and fails.
#pragma once

#include <cstdint>

constexpr uint32_t HANG_GUARD_MS = 10000;
