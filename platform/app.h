// Start-up of the platform's GUI toolkit, so that device code never sees Qt.
//
// main() creates one CPlatformApp on the main thread before anything else of the platform runs (the
// program and the test main both do), keeps it for the life of the process and lets it go last. The main
// thread then pumps platform events while it waits (ProcessPlatformEvents): queued message boxes and other
// main-thread work run there.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace plat {

class CPlatformApp {
public:
    CPlatformApp(int& argc, char** argv);
    ~CPlatformApp();
    CPlatformApp(const CPlatformApp&) = delete;
    CPlatformApp& operator=(const CPlatformApp&) = delete;

    // Runs the toolkit's event loop until QuitPlatformEventLoop (used by the window's own loop).
    int Run();

private:
    struct SState;
    std::unique_ptr<SState> m_state;
};

// True on the thread that made the CPlatformApp (before there is one: the process's initial thread).
bool IsMainThread();

// True when a CPlatformApp exists.
bool HasPlatformApp();

// True when running without a real screen (QT_QPA_PLATFORM=offscreen or minimal).
bool IsHeadless();

// Before the CPlatformApp is made: whether there is a screen to open windows on (an X or Wayland display,
// or a toolkit platform named by QT_QPA_PLATFORM). Without one the toolkit would abort the process; the
// message says what to do instead.
bool HasDisplay(std::string* message);

// Runs work on the main thread and returns when it has run: directly when called there (or when there is
// no CPlatformApp), else queued to the main thread while the caller blocks. The main thread must be
// pumping events meanwhile, so never call it while the main thread waits for the calling thread.
void RunOnMainThread(const std::function<void()>& work);

// Queues work to the main thread and returns at once (runs it directly when called there or when there is
// no CPlatformApp). For threads that must not wait for the main thread, such as one holding a lock the
// main thread may be waiting for.
void PostToMainThread(const std::function<void()>& work);

// Queues work to the main thread from any thread, the main thread included: it runs at the main thread's
// next event handling, after the work queued before it. Dropped when there is no CPlatformApp.
void QueueToMainThread(std::function<void()> work);
// Forgets the queued work that has not run yet: for tests and a fresh start.
void DropQueuedWork();

// Main thread only: handles the pending events, waiting at most max_wait_ms for one to arrive.
void ProcessPlatformEvents(uint32_t max_wait_ms = 0);

void QuitPlatformEventLoop(int exit_code);

}  // namespace plat
