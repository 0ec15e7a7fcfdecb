// Null audio: sinks and sources that consume or produce silence at the real rate, at once, or as far as
// a test has driven the null clock.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "platform/private/audio_sink.h"

namespace plat {
namespace {

// Stands in for a sound device by making callers wait as long as the chosen clock demands, then
// dropping the samples or returning silence. Each sink and source holds its own pacer, which
// counts the bytes it has let through. One mutex guards the driven clock and the state of every
// pacer, and one condition variable wakes them all. An interrupted pacer refuses requests until it
// is cleared.
std::mutex null_clock_mutex;
std::condition_variable null_clock_changed;
uint64_t null_driven_ms = 0;  // total the tests have advanced the driven clock
std::atomic<bool> null_refuses_16bit{false};
std::atomic<bool> null_has_no_input{false};

// Paces a stream of bytes by one of the null clocks.
class CNullPacer {
public:
    // The rate is at least 1 because ToDuration divides by it. Taking the driven total as the base
    // means that time granted before this device opened doesn't count for it.
    CNullPacer(const WaveFormat& format, ENullClock clock)
        : m_bytes_per_sec(std::max<uint32_t>(1, format.avg_bytes_per_sec)), m_clock(clock) {
        std::lock_guard lock(null_clock_mutex);
        m_driven_base_ms = null_driven_ms;
        m_real_base = std::chrono::steady_clock::now();
    }

    // Blocks until the whole request is due; it never grants a part. False means interrupted, and
    // the bytes are then not counted as consumed.
    bool Take(size_t length_bytes) {
        std::unique_lock lock(null_clock_mutex);
        if (m_clock == ENullClock::FULL_SPEED) return !m_interrupted;
        if (m_clock == ENullClock::DRIVEN) {
            // At 22050 bytes a second, a request for 4096 bytes still waits at 185 ms (4079 bytes)
            // and passes at 186 ms (4101 bytes).
            null_clock_changed.wait(lock, [&] { return m_interrupted || DrivenBudget() >= length_bytes; });
        } else {
            auto now = std::chrono::steady_clock::now();
            // After an idle gap the base moves up, so that the lost time isn't made up in a burst.
            // With one second consumed and five elapsed, the base becomes second 4, and the next
            // 100 ms fall due at 5.1.
            if (RealDue(m_consumed_bytes) < now) m_real_base = now - ToDuration(m_consumed_bytes);
            // Advancing the driven clock or interrupting another pacer also wakes this wait; the
            // predicate sends it back to sleep until its own deadline.
            null_clock_changed.wait_until(lock, RealDue(m_consumed_bytes + length_bytes),
                                          [&] { return m_interrupted; });
        }
        if (m_interrupted) return false;
        m_consumed_bytes += length_bytes;
        return true;
    }

    void Interrupt() {
        std::lock_guard lock(null_clock_mutex);
        m_interrupted = true;
        null_clock_changed.notify_all();
    }

    void ClearInterrupt() {
        std::lock_guard lock(null_clock_mutex);
        m_interrupted = false;
    }

private:
    // The caller holds null_clock_mutex. Working from the total elapsed time keeps rounding from
    // adding up: 1 ms at 22050 bytes a second gives 22 bytes, but 1000 ms give the full 22050.
    uint64_t DrivenBudget() const {
        uint64_t granted = (null_driven_ms - m_driven_base_ms) * m_bytes_per_sec / 1000;
        // The values are unsigned, so the comparison keeps the difference from wrapping round.
        return granted > m_consumed_bytes ? granted - m_consumed_bytes : 0;
    }
    std::chrono::steady_clock::duration ToDuration(uint64_t bytes) const {
        return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(static_cast<double>(bytes) / m_bytes_per_sec));
    }
    std::chrono::steady_clock::time_point RealDue(uint64_t bytes) const {
        return m_real_base + ToDuration(bytes);
    }

    uint64_t m_bytes_per_sec;
    ENullClock m_clock;
    uint64_t m_driven_base_ms = 0;
    std::chrono::steady_clock::time_point m_real_base;
    uint64_t m_consumed_bytes = 0;
    bool m_interrupted = false;
};

class CNullSink : public CAudioSink {
public:
    CNullSink(const WaveFormat& format, ENullClock clock) : m_pacer(format, clock), m_clock(clock) {}
    bool Play(const uint8_t*, size_t length_bytes) override { return m_pacer.Take(length_bytes); }
    uint64_t GetLatencyBytes() override { return 0; }
    void Interrupt() override { m_pacer.Interrupt(); }
    void ClearInterrupt() override { m_pacer.ClearInterrupt(); }
    void Drop() override {}
    void Finish() override {}
    bool ConsumesAtOnce() const override { return m_clock == ENullClock::FULL_SPEED; }

private:
    CNullPacer m_pacer;
    ENullClock m_clock;
};

class CNullSource : public CAudioSource {
public:
    // Unsigned 8-bit samples rest at 0x80, the middle of their range, while signed 16-bit samples
    // rest at 0.
    CNullSource(const WaveFormat& format, ENullClock clock)
        : m_pacer(format, clock), m_silence(format.bits_per_sample == 8 ? 0x80 : 0) {}
    bool Record(uint8_t* data, size_t length_bytes) override {
        // The buffer is left as it was when the wait is interrupted.
        if (!m_pacer.Take(length_bytes)) return false;
        std::memset(data, m_silence, length_bytes);
        return true;
    }
    void Interrupt() override { m_pacer.Interrupt(); }
    void ClearInterrupt() override { m_pacer.ClearInterrupt(); }

private:
    CNullPacer m_pacer;
    int m_silence;
};

}  // namespace

bool NullRefuses16Bit() {
    return null_refuses_16bit;
}

void SetNullAudioRefuses16Bit(bool refuses) {
    null_refuses_16bit = refuses;
}

bool NullHasNoInput() {
    return null_has_no_input;
}

void SetNullAudioHasNoInput(bool none) {
    null_has_no_input = none;
}

void AdvanceNullAudioClock(uint32_t elapsed_ms) {
    std::lock_guard lock(null_clock_mutex);
    null_driven_ms += elapsed_ms;
    // Wakes every waiting pacer, since each has its own base and byte count and must check its
    // budget itself.
    null_clock_changed.notify_all();
}

std::unique_ptr<CAudioSink> CreateNullSink(const WaveFormat& format, ENullClock clock) {
    return std::make_unique<CNullSink>(format, clock);
}

std::unique_ptr<CAudioSource> CreateNullSource(const WaveFormat& format, ENullClock clock) {
    return std::make_unique<CNullSource>(format, clock);
}

}  // namespace plat
