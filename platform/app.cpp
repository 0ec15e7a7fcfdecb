// The Qt application behind CPlatformApp.
#include "platform/app.h"

#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cstdlib>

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

}  // namespace

struct CPlatformApp::SState {
    SState(int& argc, char** argv) : application(argc, argv) {}
    QApplication application;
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
    QMetaObject::invokeMethod(QCoreApplication::instance(), work, Qt::BlockingQueuedConnection);
}

void PostToMainThread(const std::function<void()>& work) {
    if (!app_exists || IsMainThread()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), work, Qt::QueuedConnection);
}

void QuitPlatformEventLoop(int exit_code) {
    QCoreApplication::exit(exit_code);
}

}  // namespace plat
