// Watched program starts: a program that cannot start or ends in failure is reported back, as the
// desktop's openers report a missing viewer or mail composer only through their exit status.
#include "platform/process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "platform/app.h"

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

}  // namespace
