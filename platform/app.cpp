// The Qt application behind CPlatformApp.
#include "platform/app.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
// Sanitizer builds: the desktop bus library keeps a buffer for the life of the process, which the leak
// checker would otherwise report at every exit of the program.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
#endif

namespace plat {
namespace {

std::atomic<bool> app_exists{false};

// Work queued to the main thread from any thread, run there in order by whatever event loop runs (modal
// dialogs included). The queue's own lock is the only hand-off between the threads and an eventfd wakes
// the loop, so no object made on one thread is freed by the toolkit's queue on another (a hand-off the
// thread sanitizer cannot see, the toolkit not being built with it).
struct SMainThreadQueue {
    std::mutex mutex;
    std::deque<std::function<void()>> work;
    int wake_fd = -1;  // open while the CPlatformApp lives
};

SMainThreadQueue& GetMainThreadQueue() {
    static SMainThreadQueue queue;
    return queue;
}

// A failed write means a full counter: the main thread is due to wake anyway.
void Wake(int wake_fd) {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(wake_fd, &one, sizeof one);
}

// One item per wake-up: when more wait, the eventfd is set again first, so that work which waits in a
// nested event loop lets the later items run there.
void RunQueuedWork(int wake_fd) {
    uint64_t count = 0;
    if (read(wake_fd, &count, sizeof count) < 0) count = 0;
    std::function<void()> work;
    {
        SMainThreadQueue& queue = GetMainThreadQueue();
        std::lock_guard lock(queue.mutex);
        if (queue.work.empty()) return;
        work = std::move(queue.work.front());
        queue.work.pop_front();
        if (!queue.work.empty()) Wake(wake_fd);
    }
    work();
}

}  // namespace

struct CPlatformApp::SState {
    SState(int& argc, char** argv)
        : application(argc, argv),
          wake_fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
          notifier(wake_fd, QSocketNotifier::Read) {
        QObject::connect(&notifier, &QSocketNotifier::activated, [fd = wake_fd] { RunQueuedWork(fd); });
        SMainThreadQueue& queue = GetMainThreadQueue();
        std::lock_guard lock(queue.mutex);
        queue.wake_fd = wake_fd;
    }
    ~SState() {
        SMainThreadQueue& queue = GetMainThreadQueue();
        std::lock_guard lock(queue.mutex);
        queue.wake_fd = -1;
        queue.work.clear();
        close(wake_fd);
    }
    QApplication application;
    int wake_fd;
    QSocketNotifier notifier;
};

CPlatformApp::CPlatformApp(int& argc, char** argv) : m_state(std::make_unique<SState>(argc, argv)) {
    app_exists = true;
}

CPlatformApp::~CPlatformApp() {
    app_exists = false;
}

int CPlatformApp::Run() {
    return QApplication::exec();
}

bool IsMainThread() {
    if (app_exists) return QThread::currentThread() == QCoreApplication::instance()->thread();
    return gettid() == getpid();
}

bool HasPlatformApp() {
    return app_exists;
}

bool IsHeadless() {
    if (app_exists) {
        const QString platform = QGuiApplication::platformName();
        return platform == "offscreen" || platform == "minimal";
    }
    const char* requested = std::getenv("QT_QPA_PLATFORM");
    return requested &&
           (std::string_view(requested) == "offscreen" || std::string_view(requested) == "minimal");
}

bool HasDisplay(std::string* message) {
    for (const char* variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return true;
    }
    if (message) {
        *message =
            "no display to open the window on: start it from a desktop session, or set DISPLAY, or run "
            "it without a window with QT_QPA_PLATFORM=offscreen";
    }
    return false;
}

void ProcessPlatformEvents(uint32_t max_wait_ms) {
    if (!app_exists || !IsMainThread()) return;
    if (max_wait_ms == 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return;
    }
    // The timer ends the wait when no other event arrives first.
    QTimer wake_up;
    wake_up.setSingleShot(true);
    wake_up.start(static_cast<int>(std::min<uint32_t>(max_wait_ms, 0x7FFFFFFF)));
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void RunOnMainThread(const std::function<void()>& work) {
    if (!app_exists || IsMainThread()) {
        work();
        return;
    }
    std::mutex mutex;
    std::condition_variable ran;
    bool done = false;
    QueueToMainThread([&] {
        work();
        std::lock_guard lock(mutex);
        done = true;
        ran.notify_one();
    });
    std::unique_lock lock(mutex);
    ran.wait(lock, [&] { return done; });
}

void PostToMainThread(const std::function<void()>& work) {
    if (!app_exists || IsMainThread()) {
        work();
        return;
    }
    QueueToMainThread(work);
}

void QueueToMainThread(std::function<void()> work) {
    SMainThreadQueue& queue = GetMainThreadQueue();
    std::lock_guard lock(queue.mutex);
    if (queue.wake_fd < 0) return;
    queue.work.push_back(std::move(work));
    Wake(queue.wake_fd);
}

void DropQueuedWork() {
    SMainThreadQueue& queue = GetMainThreadQueue();
    std::lock_guard lock(queue.mutex);
    queue.work.clear();
}

void QuitPlatformEventLoop(int exit_code) {
    QCoreApplication::exit(exit_code);
}

}  // namespace plat
