// Critical sections, events and threads over the C++ standard library.
#include "platform/sync.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/log.h"

namespace plat {

// ---- critical section ----

void CCriticalSection::Enter() {
    m_mutex.lock();
    m_owner = std::this_thread::get_id();
    ++m_depth;
}

bool CCriticalSection::TryEnter() {
    if (!m_mutex.try_lock()) return false;
    m_owner = std::this_thread::get_id();
    ++m_depth;
    return true;
}

void CCriticalSection::Leave() {
    if (!IsOwnedByCurrentThread()) {
        ZLOG_ERROR(ELogChannel::PLATFORM, "critical section left by a thread that does not own it");
        return;
    }
    if (--m_depth == 0) m_owner = std::thread::id();
    m_mutex.unlock();
}

bool CCriticalSection::IsOwnedByCurrentThread() const {
    return m_owner.load() == std::this_thread::get_id();
}

// ---- events ----
// All events share one mutex: waits on several events at once then need no lock ordering. A waiter
// registers with every event it waits on and is woken by whichever is set first.

struct SEventWaiter {
    std::condition_variable wake;
};

namespace {

std::mutex& GetEventMutex() {
    static std::mutex event_mutex;
    return event_mutex;
}

}  // namespace

CEvent::CEvent(EReset reset, bool initially_set) : m_reset(reset), m_set(initially_set) {}

CEvent::~CEvent() = default;

void CEvent::Set() {
    std::lock_guard lock(GetEventMutex());
    m_set = true;
    // An auto-reset event is taken by one waiter; a manual-reset event releases them all.
    if (m_reset == EReset::AUTO) {
        if (!m_waiters.empty()) m_waiters.front()->wake.notify_one();
    } else {
        for (SEventWaiter* waiter : m_waiters)
            waiter->wake.notify_one();
    }
}

void CEvent::Reset() {
    std::lock_guard lock(GetEventMutex());
    m_set = false;
}

bool CEvent::IsSet() const {
    std::lock_guard lock(GetEventMutex());
    return m_set;
}

bool CEvent::TakeLocked() {
    if (!m_set) return false;
    if (m_reset == EReset::AUTO) m_set = false;
    return true;
}

bool CEvent::Wait(uint32_t timeout_ms) {
    return WaitForAnyEvent({this}, timeout_ms) == 0;
}

int WaitForAnyEvent(std::initializer_list<CEvent*> events, uint32_t timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    std::unique_lock lock(GetEventMutex());
    SEventWaiter waiter;
    for (CEvent* event : events)
        event->m_waiters.push_back(&waiter);
    int taken = WAIT_TIMED_OUT;
    for (;;) {
        int index = 0;
        for (CEvent* event : events) {
            if (event->TakeLocked()) {
                taken = index;
                break;
            }
            ++index;
        }
        if (taken != WAIT_TIMED_OUT) break;
        if (timeout_ms == WAIT_INFINITE) {
            waiter.wake.wait(lock);
        } else if (waiter.wake.wait_until(lock, deadline) == std::cv_status::timeout) {
            // One last look: a Set may have raced the time-out.
            index = 0;
            for (CEvent* event : events) {
                if (event->TakeLocked()) {
                    taken = index;
                    break;
                }
                ++index;
            }
            break;
        }
    }
    for (CEvent* event : events)
        event->m_waiters.remove(&waiter);
    // An auto-reset event set while this waiter was leaving may need to wake the next waiter.
    for (CEvent* event : events) {
        if (event->m_set && !event->m_waiters.empty()) event->m_waiters.front()->wake.notify_one();
    }
    return taken;
}

// ---- threads ----

namespace {

constexpr int HIGHEST_NICE = -5;  // the nice value of the highest priority a thread is given

// Linux threads under the normal policy differ only by their nice value. Lowering priority always works;
// raising it needs privileges, so a refused raise leaves the thread at normal priority.
void ApplyPriorityHint(EThreadPriority priority) {
    int nice_value = 0;
    switch (priority) {
        case EThreadPriority::LOW:
            nice_value = 5;
            break;
        case EThreadPriority::NORMAL:
            return;
        case EThreadPriority::ABOVE_NORMAL:
            nice_value = -2;
            break;
        case EThreadPriority::HIGH:
            nice_value = HIGHEST_NICE;
            break;
    }
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), nice_value) != 0) {
        ZLOG_DEBUG(ELogChannel::PLATFORM, "thread priority hint %d not applied", nice_value);
    }
}

}  // namespace

CRaisedThreadPriority::CRaisedThreadPriority() {
    const auto thread = static_cast<id_t>(gettid());
    errno = 0;
    const int previous = getpriority(PRIO_PROCESS, thread);
    if ((previous == -1 && errno != 0) || previous <= HIGHEST_NICE) return;
    m_previous_nice = previous;
    m_raised = setpriority(PRIO_PROCESS, thread, HIGHEST_NICE) == 0;
    if (!m_raised) ZLOG_DEBUG(ELogChannel::PLATFORM, "thread priority not raised (no privilege)");
}

CRaisedThreadPriority::~CRaisedThreadPriority() {
    if (m_raised) setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), m_previous_nice);
}

CThread::~CThread() {
    // A thread that destroys its own CThread cannot join itself; it is let go instead.
    if (IsCurrentThread()) {
        m_thread.detach();
    } else {
        Join();
    }
}

bool CThread::Start(std::function<void()> body, EThreadPriority priority) {
    if (m_thread.joinable()) return false;
    try {
        m_thread = std::thread([body = std::move(body), priority] {
            ApplyPriorityHint(priority);
            body();
        });
    } catch (const std::system_error& error) {
        ZLOG_ERROR(ELogChannel::PLATFORM, "cannot start a thread: %s", error.what());
        return false;
    }
    return true;
}

void CThread::Join() {
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
}

bool CThread::IsCurrentThread() const {
    return m_thread.get_id() == std::this_thread::get_id();
}

void SleepMs(uint32_t duration_ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(duration_ms));
}

}  // namespace plat
