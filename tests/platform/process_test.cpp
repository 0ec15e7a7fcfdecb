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

TEST(StartProgramWatchedTest, AProgramThatCannotStartOrFailsIsReported) {
    for (const char* command_line : {"", "\"/nonexistent/viewer\" \"/tmp/shot.bmp\"", "sh -c \"exit 3\""})
        EXPECT_TRUE(FailureIsReported(command_line)) << command_line;
}

}  // namespace
