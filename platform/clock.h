// Tick counters: milliseconds since the process started, read from a clock that tests can replace.
//
// GetTickCountMs() behaves like GetTickCount (32-bit, wraps after about 49.7 days); GetTickCount64Ms()
// does not wrap. By default both read the monotonic system clock. A test installs its own IClock with
// SetClock(&clock) and advances it by hand; SetClock(nullptr) goes back to the system clock. Any thread may
// read the counters; install or remove a clock only while no other thread is reading.
#pragma once

#include <cstdint>

namespace plat {

class IClock {
public:
    virtual ~IClock() = default;
    // Milliseconds since an arbitrary fixed start; never goes backwards.
    virtual uint64_t GetNowMs() const = 0;
};

uint32_t GetTickCountMs();
uint64_t GetTickCount64Ms();

void SetClock(const IClock* clock);

}  // namespace plat
