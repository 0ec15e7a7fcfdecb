// Work handed to the main thread from a worker.
#include <gtest/gtest.h>

#include <atomic>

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

}  // namespace
