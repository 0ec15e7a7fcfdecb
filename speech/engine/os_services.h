// The engine's thin layer over the operating system: events, threads that can be waited for with a
// time-out, sleeping, and the owner-counted lock that guards process-wide engine data.
//
// COsEvent is a manual- or auto-reset event. COsThread runs an int-returning entry on a new thread;
// WaitFor(ms) tells whether it ended, Join takes its exit code. A critical section in the engine is a
// std::recursive_mutex. OwnerLock: owner_lock_enter(&lock, n) tries for about n seconds (50 x n tries of
// 20 ms) and re-enters freely from its owner; every enter that returned 1 is matched by owner_lock_leave.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

constexpr uint32_t OS_WAIT_FOREVER = 0xFFFFFFFFu;

class COsEvent {
public:
    COsEvent(bool manual_reset, bool initially_set) : m_manual_reset(manual_reset), m_set(initially_set) {}
    COsEvent(const COsEvent&) = delete;
    COsEvent& operator=(const COsEvent&) = delete;

    void Set();
    void Reset();
    // True when the event was or became set within timeout_ms; an auto-reset event is cleared by it.
    bool Wait(uint32_t timeout_ms = OS_WAIT_FOREVER);

private:
    const bool m_manual_reset;
    bool m_set;
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

class COsThread {
public:
    explicit COsThread(std::function<int()> entry);
    ~COsThread();  // joins a thread that ended, else lets it go (it owns nothing of ours)
    COsThread(const COsThread&) = delete;
    COsThread& operator=(const COsThread&) = delete;

    // True when the thread ended within timeout_ms.
    bool WaitFor(uint32_t timeout_ms);
    // Waits without limit and gives the exit code.
    int Join();

private:
    std::mutex m_mutex;
    std::condition_variable m_ended_changed;
    bool m_ended = false;
    int m_exit_code = 0;
    std::thread m_thread;
};

void os_sleep(uint32_t ms);

struct OwnerLock {
    std::atomic<int> taken{0};
    int depth = 0;
    std::atomic<std::thread::id> owner{};
};

// 1 when held, 0 after 50 x n failed tries of 20 ms.
int owner_lock_enter(OwnerLock* lock, int n);
void owner_lock_leave(OwnerLock* lock);
// How long the engine's entry points try for their owner lock, in seconds.
constexpr int OWNER_LOCK_SECONDS = 5;
