// A queue of engine notifications for a client that handles them on its own thread.
//
// Usage: CTtsNotificationQueue queue; StartTtsEngine(&tts, -1, 0, queue.GetCallback(), nullptr); later, on
// the client's thread, for (auto& n : queue.Drain()) ...; WaitForMessage waits (bounded) until n of a message
// are queued.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "speech/engine/tts_engine.h"

struct TtsNotification {
    uint32_t message_id;
    uint32_t type;
    int64_t value;
};

class CTtsNotificationQueue {
public:
    TtsCallback GetCallback() {
        return [this](uint32_t type, int64_t value, void*, uint32_t message_id) {
            Push({message_id, type, value});
        };
    }

    void Push(const TtsNotification& notification) {
        std::lock_guard lock(m_lock);
        m_queue.push_back(notification);
        m_changed.notify_all();
    }

    std::vector<TtsNotification> Drain() {
        std::lock_guard lock(m_lock);
        std::vector<TtsNotification> taken(m_queue.begin(), m_queue.end());
        m_queue.clear();
        return taken;
    }

    // True when at least count notifications of the message are queued within timeout_ms.
    bool WaitForMessage(uint32_t message_id, size_t count, uint32_t timeout_ms) {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
            return static_cast<size_t>(std::count_if(
                       m_queue.begin(), m_queue.end(),
                       [&](const TtsNotification& n) { return n.message_id == message_id; })) >= count;
        });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<TtsNotification> m_queue;
};
