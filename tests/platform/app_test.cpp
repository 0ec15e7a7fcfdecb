// Work handed to the main thread from a worker.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/app.h"
#include "platform/sync.h"
#include "tests/support/testsupport.h"

namespace {

TEST(MainThread, WorkFromAWorkerRunsOnTheMainThreadWhileTheWorkerWaits) {
    ASSERT_TRUE(plat::IsMainThread());
    std::atomic<bool> done{false};
    bool ran_on_main_thread = false;
    bool worker_waited = false;
    plat::CThread worker;
    worker.Start([&] {
        plat::RunOnMainThread([&] { ran_on_main_thread = plat::IsMainThread(); });
        worker_waited = ran_on_main_thread;  // the work has run by the time the call returns
        done = true;
    });
    while (!done)
        plat::ProcessPlatformEvents(50);
    worker.Join();
    EXPECT_TRUE(ran_on_main_thread);
    EXPECT_TRUE(worker_waited);

    bool ran_directly = false;
    plat::RunOnMainThread([&] { ran_directly = true; });
    EXPECT_TRUE(ran_directly);
}

TEST(MainThread, QueuedWorkRunsInOrderAtTheNextEventsAlsoInsideANestedWait) {
    std::vector<int> ran;
    plat::QueueToMainThread([&] { ran.push_back(1); });
    EXPECT_TRUE(ran.empty());  // queued on the main thread too: it runs at the next event handling
    plat::CThread worker;
    worker.Start([&] {
        plat::QueueToMainThread([&] {
            ran.push_back(2);
            // Work that waits in a nested event loop lets the later work run there.
            while (ran.size() < 3)
                plat::ProcessPlatformEvents(50);
        });
        plat::QueueToMainThread([&] { ran.push_back(3); });
    });
    worker.Join();
    while (ran.size() < 3)
        plat::ProcessPlatformEvents(50);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

// Sets or removes one environment variable for the life of the object, then puts the old value back.
class CScopedEnv {
public:
    CScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~CScopedEnv() {
        if (m_old) {
            setenv(m_name, m_old->c_str(), 1);
        } else {
            unsetenv(m_name);
        }
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(MainThread, ADisplayIsNeededUnlessAToolkitPlatformIsNamed) {
    struct SCase {
        const char* platform;
        const char* display;
        const char* wayland;
        bool has_display;
    };
    const SCase cases[] = {
        {nullptr, nullptr, nullptr, false},    {"", "", "", false},
        {nullptr, ":0", nullptr, true},        {nullptr, nullptr, "wayland-0", true},
        {"offscreen", nullptr, nullptr, true},
    };
    for (const SCase& c : cases) {
        CScopedEnv platform("QT_QPA_PLATFORM", c.platform);
        CScopedEnv display("DISPLAY", c.display);
        CScopedEnv wayland("WAYLAND_DISPLAY", c.wayland);
        std::string message;
        EXPECT_EQ(plat::HasDisplay(&message), c.has_display) << (c.display ? c.display : "no DISPLAY");
        EXPECT_EQ(message.empty(), c.has_display) << message;
    }
}

}  // namespace
