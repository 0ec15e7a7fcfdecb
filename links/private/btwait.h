// The bounded polling wait of the Bluetooth code: the waits on flags that another thread sets.
#pragma once

#include <cstdint>

#include "platform/sync.h"

constexpr uint32_t BT_STEP_MS = 10;

// Polls done every BT_STEP_MS until it holds (true) or timeout_ms passed (false).
template <typename Predicate>
bool WaitBTSteps(uint32_t timeout_ms, Predicate done) {
    for (uint32_t waited = 0; !done(); waited += BT_STEP_MS) {
        if (waited >= timeout_ms) return false;
        plat::SleepMs(BT_STEP_MS);
    }
    return true;
}
