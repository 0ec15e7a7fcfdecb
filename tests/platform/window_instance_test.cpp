// Single instance: a second claim on the same folder is refused and the first copy is asked to raise.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include <memory>
#include <string>

#include "platform/instance.h"
#include "platform/msgpump.h"
#include "tests/support/testsupport.h"

namespace {

// Constructing the object takes nothing; Claim takes the lock or, when another copy holds it,
// sends that copy a raise request. The handler runs while the first copy's messages are pumped,
// here on the same thread.
TEST(SingleInstanceTest, SecondClaimIsRefusedAndRaisesTheFirst) {
    int raise_requests = 0;
    plat::CSingleInstance first(testsupport::GetDataFolder());
    ASSERT_EQ(first.Claim(), plat::EInstanceClaim::FIRST);
    first.SetRaiseHandler([&raise_requests] { ++raise_requests; });
    EXPECT_EQ(first.Claim(), plat::EInstanceClaim::FIRST);  // claiming again keeps the lock

    // The second round shows that the first copy goes on listening after one request, and that a
    // refused instance leaves the lock alone when it is destroyed. The exact count also catches a
    // claim that sends its request twice.
    for (int start = 1; start <= 2; ++start) {
        plat::CSingleInstance second(testsupport::GetDataFolder());
        EXPECT_EQ(second.Claim(), plat::EInstanceClaim::ALREADY_RUNNING);
        // The request travels through a socket: pump until it arrived.
        for (int i = 0; i < 100 && raise_requests < start; ++i)
            plat::PumpMessages(20);
        EXPECT_EQ(raise_requests, start);
    }
}

TEST(SingleInstanceTest, LockIsFreeAgainOnceTheFirstCopyEnds) {
    // Held by pointer so that the test decides when the destructor runs, since that is what gives
    // up the lock.
    auto first = std::make_unique<plat::CSingleInstance>(testsupport::GetDataFolder());
    ASSERT_EQ(first->Claim(), plat::EInstanceClaim::FIRST);
    first.reset();
    plat::CSingleInstance next(testsupport::GetDataFolder());
    EXPECT_EQ(next.Claim(), plat::EInstanceClaim::FIRST);
}

TEST(SingleInstanceTest, LockLeftByACrashedCopyIsTakenOver) {
    // The lock names a program like this one, whose process has ended.
    const pid_t dead = fork();
    // _exit ends the child without running the test program's exit handlers or flushing its copied
    // output buffers.
    if (dead == 0) _exit(0);
    ASSERT_GT(dead, 0);
    // Until it is waited for, an ended child remains as a zombie and its process id still exists,
    // so the lock would not yet name a dead process.
    waitpid(dead, nullptr, 0);
    // The lock's first line is the process id and its second the program name. The name is this
    // program's own, so only the ended process can make the lock stale.
    ASSERT_TRUE(testsupport::WriteDataFile(
        "zeph.lock", std::to_string(dead) + "\n" + program_invocation_short_name + "\n\n"));
    plat::CSingleInstance next(testsupport::GetDataFolder());
    EXPECT_EQ(next.Claim(), plat::EInstanceClaim::FIRST);
}

TEST(SingleInstanceTest, ALockThatNamesNoRunningCopyIsReplaced) {
    namespace fs = std::filesystem;
    const fs::path lock = testsupport::GetDataFolder() + "/zeph.lock";
    struct SCase {
        const char* what;
        std::function<void()> make;
    };
    // Each entry puts something different in the lock's place. The pipe and /dev/zero matter for
    // how it is read: opening a pipe with no writer can block, and /dev/zero never ends. The
    // explicit length 6 keeps the zero byte inside the random bytes.
    const SCase cases[] = {
        {"empty", [&] { testsupport::WriteDataFile("zeph.lock", ""); }},
        {"random bytes", [&] { testsupport::WriteDataFile("zeph.lock", std::string("\x93\0\xff\nzz", 6)); }},
        {"no process id", [&] { testsupport::WriteDataFile("zeph.lock", "zeph\nhost\n"); }},
        {"unreadable",
         [&] {
             // The process id is that of this running test, yet no instance holds the lock, so it
             // must still be replaced.
             testsupport::WriteDataFile("zeph.lock", std::to_string(getpid()) + "\nzeph\n\n");
             fs::permissions(lock, fs::perms::none);
         }},
        {"empty folder", [&] { fs::create_directory(lock); }},
        {"folder with a file", [&] { testsupport::WriteDataFile("zeph.lock\\x", "x"); }},
        {"pipe", [&] { mkfifo(lock.c_str(), 0666); }},
        {"link to /dev/zero", [&] { fs::create_symlink("/dev/zero", lock); }},
        {"dangling link", [&] { fs::create_symlink("/nonexistent/zeph.lock", lock); }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        {
            // The inner block ends the instance before the check below that its lock is gone,
            // which also leaves the place free for the next case.
            plat::CSingleInstance instance(testsupport::GetDataFolder());
            EXPECT_EQ(instance.Claim(), plat::EInstanceClaim::FIRST);
            // symlink_status looks at the entry itself, so a link left in place would not pass as
            // a regular file.
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(lock)));
        }
        EXPECT_FALSE(fs::exists(fs::symlink_status(lock)));
        // A folder with contents is moved aside under this name, not deleted. It is removed here
        // so that later cases do not find it.
        if (fs::exists(lock.string() + ".BAD")) {
            EXPECT_TRUE(fs::exists(lock.string() + ".BAD/x")) << "the folder's files are kept";
            fs::remove_all(lock.string() + ".BAD");
        }
    }
}

TEST(SingleInstanceTest, ALiveCopysLockIsKeptWhateverItsPermissions) {
    plat::CSingleInstance first(testsupport::GetDataFolder());
    ASSERT_EQ(first.Claim(), plat::EInstanceClaim::FIRST);
    const std::string lock = testsupport::GetDataFolder() + "/zeph.lock";
    // Unlike the unreadable lock in the test above, this one belongs to a living instance, so
    // losing its permissions must not make it look abandoned.
    ASSERT_EQ(chmod(lock.c_str(), 0), 0);
    plat::CSingleInstance second(testsupport::GetDataFolder());
    EXPECT_EQ(second.Claim(), plat::EInstanceClaim::ALREADY_RUNNING);
    chmod(lock.c_str(), 0644);
}

TEST(SingleInstanceTest, FoldersAreIndependent) {
    plat::CSingleInstance first(testsupport::GetDataFolder());
    ASSERT_EQ(first.Claim(), plat::EInstanceClaim::FIRST);
    plat::CSingleInstance other(testsupport::GetDataFolder() + "/other");
    // A folder that does not exist cannot hold a lock; an existing other folder gets its own.
    EXPECT_EQ(other.Claim(), plat::EInstanceClaim::FAILED);
    // Writing a file into it creates the folder. Its claim then succeeds while the parent folder's
    // lock is still held.
    ASSERT_TRUE(testsupport::WriteDataFile("sub\\x", "x"));
    plat::CSingleInstance sub(testsupport::GetDataFolder() + "/sub");
    EXPECT_EQ(sub.Claim(), plat::EInstanceClaim::FIRST);
}

// A folder whose name is not UTF-8 (an older system's Latin-1 name) is locked like any other.
TEST(SingleInstanceTest, AFolderWhoseNameIsNotUtf8IsLockedToo) {
    // The literal is split because a hex escape takes in every hex digit that follows, and the "e"
    // of "es" would become part of \xE9.
    const std::string folder = testsupport::GetDataFolder() +
                               "/Donn\xE9"
                               "es \xFF";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    {
        plat::CSingleInstance first(folder);
        ASSERT_EQ(first.Claim(), plat::EInstanceClaim::FIRST);
        struct stat info {};
        EXPECT_EQ(stat((folder + "/zeph.lock").c_str(), &info), 0) << "the lock lies in the folder itself";
        plat::CSingleInstance second(folder);
        EXPECT_EQ(second.Claim(), plat::EInstanceClaim::ALREADY_RUNNING);
    }
    plat::CSingleInstance next(folder);
    EXPECT_EQ(next.Claim(), plat::EInstanceClaim::FIRST) << "free again once the first copy ended";
}

}  // namespace
