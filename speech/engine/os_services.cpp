// Events, threads, sleeping and the owner-counted lock of the engine.
#include "speech/engine/os_services.h"

#include <chrono>

// Wraps the standard mutex, condition variable and thread into events, joinable threads and a
// re-entrant lock with a timeout. An event keeps its set flag until a wait or a reset clears it,
// so a Set before the Wait is not lost. A thread stores its exit code under the mutex before it
// reports its end.
void COsEvent::Set() {
    std::lock_guard lock(m_mutex);
    m_set = true;
    if (m_manual_reset) {
        m_changed.notify_all();
    } else {
        m_changed.notify_one();
    }
}

void COsEvent::Reset() {
    std::lock_guard lock(m_mutex);
    m_set = false;
}

bool COsEvent::Wait(uint32_t timeout_ms) {
    std::unique_lock lock(m_mutex);
    if (timeout_ms == OS_WAIT_FOREVER) {
        m_changed.wait(lock, [&] { return m_set; });
    } else if (!m_changed.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return m_set; })) {
        return false;
    }
    // An auto-reset event is used up by the wait that succeeds, so two Sets before one Wait
    // release only one.
    if (!m_manual_reset) m_set = false;
    return true;
}

COsThread::COsThread(std::function<int()> entry) {
    m_thread = std::thread([this, entry = std::move(entry)] {
        int exit_code = entry();
        std::lock_guard lock(m_mutex);
        m_exit_code = exit_code;
        m_ended = true;
        m_ended_changed.notify_all();
    });
}

COsThread::~COsThread() {
    if (!m_thread.joinable()) return;
    if (WaitFor(0)) {
        m_thread.join();
    } else {
        m_thread.detach();
    }
}

bool COsThread::WaitFor(uint32_t timeout_ms) {
    std::unique_lock lock(m_mutex);
    return m_ended_changed.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return m_ended; });
}

int COsThread::Join() {
    if (m_thread.joinable()) m_thread.join();
    std::lock_guard lock(m_mutex);
    return m_exit_code;
}

void os_sleep(uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int owner_lock_enter(OwnerLock* lock, int n) {
    constexpr uint32_t RETRY_MS = 20;
    const auto self = std::this_thread::get_id();
    int tries = 0;
    while (lock->taken.exchange(1) != 0 && lock->owner.load() != self) {
        // Gives up after 50 * n sleeps of 20 ms, about n seconds; with n = 0 a lock held elsewhere
        // fails at once.
        if (++tries > 50 * n) return 0;
        os_sleep(RETRY_MS);
    }
    if (++lock->depth == 1) lock->owner = self;
    return 1;
}

void owner_lock_leave(OwnerLock* lock) {
    if (lock->depth <= 0 || lock->owner.load() != std::this_thread::get_id()) return;
    if (--lock->depth == 0) {
        // The owner is cleared before the lock is released; the other order could wipe out the
        // next owner's id.
        lock->owner = std::thread::id{};
        lock->taken.exchange(0);
    }
}
