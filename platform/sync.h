// Threads and synchronisation with the semantics the device code was designed on.
//
// CCriticalSection is recursive and knows its owner (IsOwnedByCurrentThread is how code asserts that it
// holds a lock). CScopedLock enters in its constructor and leaves in its destructor. CEvent is an
// auto-reset (a Set wakes exactly one waiter, then the event is clear again) or manual-reset event (stays
// set until Reset). WaitForAnyEvent waits on several events at once. CThread runs a function on a new
// thread; Join() waits for it (the destructor joins too). Time-outs are real milliseconds; WAIT_INFINITE
// waits forever. For tick counters see clock.h.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <list>
#include <mutex>
#include <thread>

namespace plat {

constexpr uint32_t WAIT_INFINITE = 0xFFFFFFFFu;
// Returned by WaitForAnyEvent when the time-out passed first.
constexpr int WAIT_TIMED_OUT = -1;

class CCriticalSection {
public:
    CCriticalSection() = default;
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

    void Enter();
    // Enters when no other thread owns the section; never waits.
    bool TryEnter();
    // Leaving a section the calling thread does not own is a programmer error and is ignored (logged).
    void Leave();
    bool IsOwnedByCurrentThread() const;

private:
    std::recursive_mutex m_mutex;
    std::atomic<std::thread::id> m_owner{};
    int m_depth = 0;
};

class CScopedLock {
public:
    explicit CScopedLock(CCriticalSection& section) : m_section(section) { m_section.Enter(); }
    ~CScopedLock() { m_section.Leave(); }
    CScopedLock(const CScopedLock&) = delete;
    CScopedLock& operator=(const CScopedLock&) = delete;

private:
    CCriticalSection& m_section;
};

struct SEventWaiter;

class CEvent {
public:
    enum class EReset { AUTO, MANUAL };

    explicit CEvent(EReset reset, bool initially_set = false);
    ~CEvent();
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    void Set();
    void Reset();
    bool IsSet() const;
    // True when the event was (or became) set within timeout_ms; an auto-reset event is cleared by the
    // wait that takes it.
    bool Wait(uint32_t timeout_ms = WAIT_INFINITE);

private:
    friend int WaitForAnyEvent(std::initializer_list<CEvent*> events, uint32_t timeout_ms);
    bool TakeLocked();

    const EReset m_reset;
    bool m_set;
    std::list<SEventWaiter*> m_waiters;
};

// Waits until one of the events is set; returns its index in the list (taking it when auto-reset) or
// WAIT_TIMED_OUT. When several are set the lowest index wins.
int WaitForAnyEvent(std::initializer_list<CEvent*> events, uint32_t timeout_ms = WAIT_INFINITE);

enum class EThreadPriority { LOW, NORMAL, ABOVE_NORMAL, HIGH };

class CThread {
public:
    CThread() = default;
    ~CThread();
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // Runs body on a new thread. The priority is a hint (it may be ignored without privileges).
    // False when this thread object already runs a thread or the thread cannot be made.
    bool Start(std::function<void()> body, EThreadPriority priority = EThreadPriority::NORMAL);
    // Waits for the thread to finish; returns at once when none was started. Never call from the thread
    // itself.
    void Join();
    bool IsStarted() const { return m_thread.joinable(); }
    bool IsCurrentThread() const;

private:
    std::thread m_thread;
};

// Raises the calling thread to the highest priority while it lives and puts back the one the thread had.
// Raising needs privileges: in an unprivileged process the thread goes on at its own priority.
class CRaisedThreadPriority {
public:
    CRaisedThreadPriority();
    ~CRaisedThreadPriority();
    CRaisedThreadPriority(const CRaisedThreadPriority&) = delete;
    CRaisedThreadPriority& operator=(const CRaisedThreadPriority&) = delete;
    bool IsRaised() const { return m_raised; }

private:
    int m_previous_nice = 0;
    bool m_raised = false;
};

void SleepMs(uint32_t duration_ms);

}  // namespace plat
