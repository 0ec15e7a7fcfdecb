// Watched program starts: a program that cannot start or ends in failure is reported back, as the
// desktop's openers report a missing viewer or mail composer only through their exit status.
#include "platform/process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/app.h"
#include "platform/busycursor.h"

namespace {

// Runs the event loop until the failure is reported, for at most a minute (a loaded machine).
bool FailureIsReported(const std::string& command_line) {
    plat::SetStartProgramHook({});
    const auto failed = std::make_shared<bool>(false);
    plat::StartProgramWatched(command_line, [failed] { *failed = true; });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!*failed && std::chrono::steady_clock::now() < deadline)
        plat::ProcessPlatformEvents(50);
    return *failed;
}

// The toolkit starts a child with a vfork-style clone (CLONE_VM | CLONE_VFORK): the child runs in the
// parent's memory until it execs. ThreadSanitizer's clone interceptor treats every clone as a fork and stops
// on its own internal check when the child shares that memory, before any of our code runs again.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define THREAD_SANITIZER_BUILD
#endif
#endif
#if defined(__SANITIZE_THREAD__) || defined(THREAD_SANITIZER_BUILD)
constexpr bool THREAD_SANITIZER = true;
#else
constexpr bool THREAD_SANITIZER = false;
#endif

TEST(StartProgramWatchedTest, AProgramThatCannotStartOrFailsIsReported) {
    if (THREAD_SANITIZER)
        GTEST_SKIP() << "ThreadSanitizer cannot follow the toolkit's vfork-style child start";
    for (const char* command_line : {"", "\"/nonexistent/viewer\" \"/tmp/shot.bmp\"", "sh -c \"exit 3\""})
        EXPECT_TRUE(FailureIsReported(command_line)) << command_line;
}

// While a program is handed a file the pointer waits; it is the arrow again when the program has ended, and
// already when a failure is reported (the user answers that box).
TEST(StartProgramWatchedTest, ThePointerWaitsWhileTheProgramIsHandedTheFile) {
    if (THREAD_SANITIZER)
        GTEST_SKIP() << "ThreadSanitizer cannot follow the toolkit's vfork-style child start";
    plat::SetStartProgramHook({});
    for (const char* command_line : {"sh -c \"exit 3\"", "\"/nonexistent/viewer\" \"/tmp/a.rtf\"", "true"}) {
        const auto ended = std::make_shared<bool>(false);
        const auto pointer_when_told = std::make_shared<plat::EBusyCursor>(plat::BUSY_CURSOR_WAIT);
        plat::StartProgramWatched(command_line, [ended, pointer_when_told] {
            *pointer_when_told = plat::GetBusyCursor();
            *ended = true;
        });
        EXPECT_EQ(plat::GetBusyCursor(), plat::BUSY_CURSOR_WAIT) << command_line;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (plat::GetBusyCursor() == plat::BUSY_CURSOR_WAIT && std::chrono::steady_clock::now() < deadline)
            plat::ProcessPlatformEvents(50);
        EXPECT_EQ(plat::GetBusyCursor(), plat::BUSY_CURSOR_ARROW) << command_line;
        if (std::string(command_line) == "true") continue;
        while (!*ended && std::chrono::steady_clock::now() < deadline)
            plat::ProcessPlatformEvents(50);
        EXPECT_TRUE(*ended) << command_line;
        EXPECT_EQ(*pointer_when_told, plat::BUSY_CURSOR_ARROW) << command_line;
    }
}

}  // namespace
