// Tick counters over a replaceable clock.
#include "platform/clock.h"

#include <atomic>
#include <chrono>

namespace plat {
namespace {

class CSystemClock : public IClock {
public:
    uint64_t GetNowMs() const override {
        const auto elapsed = std::chrono::steady_clock::now() - m_start;
        return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
    }

private:
    const std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

// Made on first use, so tick counters work during static initialisation too.
const IClock& GetSystemClock() {
    static const CSystemClock system_clock;
    return system_clock;
}

std::atomic<const IClock*> current_clock{nullptr};

}  // namespace

uint32_t GetTickCountMs() {
    return static_cast<uint32_t>(GetTickCount64Ms());
}

uint64_t GetTickCount64Ms() {
    const IClock* clock = current_clock.load();
    return clock ? clock->GetNowMs() : GetSystemClock().GetNowMs();
}

void SetClock(const IClock* clock) {
    current_clock = clock;
}

}  // namespace plat
