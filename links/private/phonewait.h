// The bounded waits of the phone: polling a flag that the Bluetooth event thread sets, in 10 ms steps.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/clock.h"
#include "platform/sync.h"

constexpr int PHONE_STEP_MS = 10;

// Polls done every PHONE_STEP_MS until it holds (true); false after steps polls, or as soon as the tick
// counter has moved on by steps x PHONE_STEP_MS (so a test clock can end a wait on a silent phone).
template <typename Predicate>
bool WaitPhoneSteps(int steps, Predicate done) {
    const uint64_t start_ms = plat::GetTickCount64Ms();
    const uint64_t bound_ms = uint64_t(steps) * PHONE_STEP_MS;
    for (int step = 0; step < steps; ++step) {
        if (done()) return true;
        if (plat::GetTickCount64Ms() - start_ms >= bound_ms) break;
        plat::SleepMs(PHONE_STEP_MS);
    }
    return done();
}

// Sets a busy flag (the poll thread keeps off the link meanwhile) for the life of the object.
class BusyFlag {
public:
    explicit BusyFlag(std::atomic<int>& flag) : m_flag(flag) { m_flag = 1; }
    ~BusyFlag() { m_flag = 0; }
    BusyFlag(const BusyFlag&) = delete;
    BusyFlag& operator=(const BusyFlag&) = delete;

private:
    std::atomic<int>& m_flag;
};
