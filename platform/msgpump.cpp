/*
 * Brings window messages to one registered procedure on the main thread and lets the device wait
 * for them. Posted messages gather in a locked queue that any thread may fill, while timers sit in
 * a list kept for the main thread; both go out through Dispatch, which counts them. PumpMessages
 * compares that count before and after its work, and sleeps in Qt's event dispatcher only if it
 * has not moved. A delivery, a wake-up, a quit request or the deadline ends the sleep. Qt can also
 * trigger deliveries itself, through queued work and a QTimer, so handlers may run nested inside a
 * wait.
 */
#include "platform/msgpump.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/app.h"
#include "platform/clock.h"
#include "platform/log.h"

namespace plat {
namespace {

struct SWindowTimer {
    uintptr_t id = 0;
    uint32_t period_ms = 1;
    // In the milliseconds of GetTickCount64Ms, so a test clock moves it too.
    uint64_t due_ms = 0;
};

// Main-thread state.
WindowProc window_proc = nullptr;
// Only ever compared with an earlier value, so it is not reset. It also rises when no procedure is
// set.
uint64_t delivered_count = 0;
std::vector<SWindowTimer> window_timers;
// The application owns the timer; when it goes, the QPointer turns null and ArmTimerWakeup makes a
// new one.
QPointer<QTimer> timer_wakeup;  // fires when the next window timer is due (real time)

// Shared with other threads.
std::mutex posted_mutex;
std::deque<SWindowMessage> posted_messages;
// Stays set until a wait consumes it, so a wake-up that comes just before the wait is not lost.
std::atomic<bool> woken{false};
std::atomic<bool> quit_requested{false};

std::mutex registered_mutex;
std::map<std::string, unsigned, std::less<>> registered_messages;

bool IsOnAppThread() {
    auto* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

void Dispatch(const SWindowMessage& message) {
    // Counted before the call, so a PumpMessages nested in the procedure starts from a count that
    // already includes this message.
    ++delivered_count;
    if (window_proc != nullptr) window_proc(message.message, message.wParam, message.lParam);
}

bool TakePosted(SWindowMessage* message) {
    // The lock ends with this function, before the message is dispatched, so a handler may post
    // without deadlocking.
    std::lock_guard<std::mutex> lock(posted_mutex);
    if (posted_messages.empty()) return false;
    *message = posted_messages.front();
    posted_messages.pop_front();
    return true;
}

// One message per call, so that a window procedure that waits inside its handler still receives the
// messages posted after the one it is handling.
void DeliverOnePosted() {
    SWindowMessage message;
    // The queue may be empty by now, because DeliverAllPosted can have taken the message this call
    // was queued for.
    if (TakePosted(&message)) Dispatch(message);
}

void DeliverAllPosted() {
    SWindowMessage message;
    // Messages that a handler posts meanwhile go out in the same loop.
    while (TakePosted(&message))
        Dispatch(message);
}

void ArmTimerWakeup(uint64_t now_ms);

void DeliverDueTimers() {
    const uint64_t now_ms = GetTickCount64Ms();
    // The ids are collected first because a handler may set or kill timers, which would invalidate
    // iterators into the vector.
    std::vector<uintptr_t> due_ids;
    for (const SWindowTimer& timer : window_timers)
        if (timer.due_ms <= now_ms) due_ids.push_back(timer.id);
    for (uintptr_t id : due_ids) {
        // The window procedure may have killed or reset a timer meanwhile.
        auto found = std::find_if(window_timers.begin(), window_timers.end(),
                                  [id](const SWindowTimer& t) { return t.id == id; });
        if (found == window_timers.end() || found->due_ms > now_ms) continue;
        // Counting from the old due time keeps the rhythm; a timer still late after that restarts
        // from now. With period 100 and due 1000, delivery at 1030 sets 1100, but delivery at 1250
        // sets 1350. This comes before Dispatch, since a nested pump would otherwise send the same
        // tick again and found may be invalid afterwards.
        found->due_ms += found->period_ms;
        if (found->due_ms <= now_ms) found->due_ms = now_ms + found->period_ms;
        Dispatch({WM_TIMER, id, 0});
    }
    ArmTimerWakeup(now_ms);
}

void ArmTimerWakeup(uint64_t now_ms) {
    // A QTimer needs the application's thread. Without one, timers are still delivered whenever
    // PumpMessages is called.
    if (!IsOnAppThread()) return;
    if (timer_wakeup.isNull()) {
        timer_wakeup = new QTimer(QCoreApplication::instance());
        timer_wakeup->setSingleShot(true);
        timer_wakeup->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer_wakeup, &QTimer::timeout, [] { DeliverDueTimers(); });
    }
    if (window_timers.empty()) {
        timer_wakeup->stop();
        return;
    }
    uint64_t next_ms = window_timers.front().due_ms;
    for (const SWindowTimer& timer : window_timers)
        next_ms = std::min(next_ms, timer.due_ms);
    // The values are unsigned, so an overdue timer must give 0 here instead of wrapping round to a
    // huge delay.
    const uint64_t delay_ms = next_ms > now_ms ? next_ms - now_ms : 0;
    // The day's limit keeps the delay within an int. If it fires early, DeliverDueTimers finds
    // nothing due and arms it again.
    timer_wakeup->start(int(std::min<uint64_t>(delay_ms, 24 * 3600 * 1000)));
}

void WaitForSomething(uint32_t max_wait_ms, uint64_t delivered_before) {
    if (woken.exchange(false)) return;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (dispatcher == nullptr) return;
    QDeadlineTimer deadline(QDeadlineTimer::Forever);
    // Each wait has its own limit: a handler may wait again inside this one.
    QTimer limit;
    if (max_wait_ms != PUMP_WAIT_FOREVER) {
        deadline.setRemainingTime(qint64(max_wait_ms), Qt::PreciseTimer);
        limit.setSingleShot(true);
        limit.setTimerType(Qt::PreciseTimer);
        // No slot is connected: its timeout only makes the blocked processEvents return, after
        // which deadline decides whether the wait is over.
        limit.start(int(std::min<uint32_t>(max_wait_ms, 0x7FFFFFFF)));
    }
    while (true) {
        // Returns after any Qt event, even one that delivers no window message, hence the loop and
        // the checks after it.
        dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (delivered_count != delivered_before || quit_requested.load()) break;
        if (woken.exchange(false) || deadline.hasExpired()) break;
    }
}

}  // namespace

void SetWindowProc(WindowProc proc) {
    window_proc = proc;
}

intptr_t SendWindowMessage(unsigned message, uintptr_t wParam, intptr_t lParam) {
    // Goes straight to the procedure, ahead of messages still in the queue.
    ++delivered_count;
    return window_proc != nullptr ? window_proc(message, wParam, lParam) : 0;
}

void PostWindowMessage(unsigned message, uintptr_t wParam, intptr_t lParam) {
    {
        std::lock_guard<std::mutex> lock(posted_mutex);
        posted_messages.push_back({message, wParam, lParam});
    }
    // One queued call per message, so messages also flow while some other Qt event loop runs. It
    // is queued after the push, so the call finds the message there.
    QueueToMainThread(DeliverOnePosted);
}

void WakeMessagePump() {
    // Set before the dispatcher is woken, so that the waiting thread sees it when it looks.
    woken.store(true);
    if (QCoreApplication::instance() == nullptr) return;
    if (QAbstractEventDispatcher* dispatcher =
            QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread()))
        dispatcher->wakeUp();
}

int PumpMessages(uint32_t max_wait_ms) {
    if (quit_requested.load()) return PUMP_QUIT;
    // Without an application the pump still works, delivering posted messages and due timers.
    if (QCoreApplication::instance() != nullptr && !IsOnAppThread()) {
        ZLOG_ERROR(ELogChannel::PLATFORM, "PumpMessages called off the main thread");
        return 0;
    }
    const uint64_t delivered_before = delivered_count;
    DeliverAllPosted();
    DeliverDueTimers();
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->processEvents(QEventLoop::AllEvents);
    // A handler may have asked to quit during the work above, in which case there must be no wait.
    if (delivered_count == delivered_before && max_wait_ms > 0 && !quit_requested.load())
        WaitForSomething(max_wait_ms, delivered_before);
    if (quit_requested.load()) return PUMP_QUIT;
    return delivered_count != delivered_before ? 1 : 0;
}

void RequestQuit() {
    quit_requested.store(true);
    WakeMessagePump();
}

bool IsQuitRequested() {
    return quit_requested.load();
}

void ClearQuitRequest() {
    quit_requested.store(false);
}

void SetWindowTimer(uintptr_t id, uint32_t period_ms) {
    // A period of 0 would leave the timer due again at the very moment it fires.
    period_ms = std::max<uint32_t>(period_ms, 1);
    const uint64_t now_ms = GetTickCount64Ms();
    auto found = std::find_if(window_timers.begin(), window_timers.end(),
                              [id](const SWindowTimer& t) { return t.id == id; });
    // The new entry's period and due time are placeholders, overwritten just below.
    if (found == window_timers.end()) found = window_timers.insert(window_timers.end(), {id, 1, 0});
    found->period_ms = period_ms;
    found->due_ms = now_ms + period_ms;
    ArmTimerWakeup(now_ms);
}

bool KillWindowTimer(uintptr_t id) {
    auto found = std::find_if(window_timers.begin(), window_timers.end(),
                              [id](const SWindowTimer& t) { return t.id == id; });
    if (found == window_timers.end()) return false;
    window_timers.erase(found);
    // The killed timer may have been the next one due, so the wake-up is computed afresh.
    ArmTimerWakeup(GetTickCount64Ms());
    return true;
}

unsigned RegisterWindowMessage(std::string_view name) {
    if (name.empty()) return 0;
    std::lock_guard<std::mutex> lock(registered_mutex);
    auto found = registered_messages.find(name);
    if (found != registered_messages.end()) return found->second;
    // Entries are never removed, so the map's size is the next free offset: the first name gets
    // FIRST_REGISTERED_MESSAGE, the second one more.
    const unsigned number = FIRST_REGISTERED_MESSAGE + unsigned(registered_messages.size());
    registered_messages.emplace(std::string(name), number);
    return number;
}

// Registered message numbers survive, so numbers callers have kept stay valid.
void ResetMessagePump() {
    {
        std::lock_guard<std::mutex> lock(posted_mutex);
        posted_messages.clear();
    }
    DropQueuedWork();
    window_timers.clear();
    if (!timer_wakeup.isNull()) timer_wakeup->stop();
    window_proc = nullptr;
    woken.store(false);
    quit_requested.store(false);
}

}  // namespace plat
