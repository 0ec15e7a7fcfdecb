// Changes the user commits reach the disk a few seconds later, not only at the close: a store and a
// notebook's text are saved between two keys once the save delay has passed (the vocabulary without an
// icon tutor rebuild), the run note names what is not yet on disk, and a start after a run that was killed
// says so and names what could not be kept. The kills are real: a child process (this test program, running
// one of the DISABLED_ child tests below in this test's data folder) commits, waits or not, and kills itself
// with SIGKILL; the test then starts the device again in the same folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/Settings.h"
#include "base/timers.h"
#include "platform/datafolder.h"
#include "platform/msgbox.h"
#include "runtime/changesave.h"
#include "screen/Editor.h"
#include "screen/notebook.h"
#include "tests/support/device_script.h"
#include "tests/support/testsupport.h"
#include "vocab/dbase.h"
#include "vocab/dbfiles.h"
#include "vocab/tutor.h"

extern char** environ;

namespace {

using testsupport::CDeviceScript;
using testsupport::DataFileExists;
using testsupport::ReadDataFile;

constexpr const char* CHILD_FOLDER_VARIABLE = "ZEPH_KILL_TEST_FOLDER";
const std::string SEQUENCE = "\x31\x32\x33";
constexpr const char* MESSAGE = "Mom sings to me.";
constexpr const char* NOTEBOOK_TEXT = "Once upon a time.";

void StoreMessage() {
    ASSERT_EQ(StoreDbRecord(ORV_AREA, SEQUENCE.data(), int(SEQUENCE.size()), MESSAGE, int(strlen(MESSAGE)),
                            nullptr, nullptr, 0, DB_NO_COLOR, nullptr, nullptr, 0),
              DB_OK);
}

void WriteInANewNotebook() {
    ASSERT_EQ(CreateNotebook("Story", 0), 1);
    notebook->InsertText(NOTEBOOK_TEXT);
}

// The device waits between two keys for the save delay, its timer ticking.
void WaitTheSaveDelay(CDeviceScript& device) {
    device.RunUntilIdle();  // the change is seen
    for (int tick = 0; tick <= SAVE_DELAY_UNITS / TIMER_TICK_UNITS; ++tick)
        device.Tick();
    device.RunUntilIdle();  // and saved
}

// Runs the child test of this program named `test` in this test's data folder; true when it ended by
// SIGKILL.
bool RunChildUntilKilled(const std::string& test) {
    const std::string folder = testsupport::GetDataFolder();
    const std::string filter = "--gtest_filter=DISABLED_KilledChild." + test;
    std::vector<std::string> arguments = {"/proc/self/exe", filter, "--gtest_also_run_disabled_tests"};
    std::vector<std::string> environment = {std::string(CHILD_FOLDER_VARIABLE) + "=" + folder,
                                            "TMPDIR=" + folder};  // the child's own test folder goes too
    for (char** variable = environ; *variable; ++variable)
        if (std::string(*variable).rfind("TMPDIR=", 0) != 0 && std::string(*variable).rfind("GTEST_", 0) != 0)
            environment.push_back(*variable);
    std::vector<char*> argv, envp;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = folder + "/child.log";
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    waitpid(child, &status, 0);
    const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (!killed) ADD_FAILURE() << "the child ended otherwise:\n" << testsupport::ReadHostBytes(log);
    return killed;
}

// The text of the one box the start showed about the last run.
std::string UncleanEndBox() {
    for (const plat::SMessageBoxRequest& box : testsupport::GetShownBoxes())
        if (box.text.find("did not close properly") != std::string::npos) return box.text;
    return "";
}

TEST(CommitKill, AStoreAndANotebookSurviveAKillAfterTheSaveDelay) {
    ASSERT_TRUE(RunChildUntilKilled("CommitsAndWaitsTheSaveDelay"));
    testsupport::ScriptAnswers({plat::IDOK});
    CDeviceScript device;
    EXPECT_EQ(testsupport::StoredMessage(ORV_AREA, SEQUENCE), MESSAGE);
    EXPECT_EQ(ReadDataFile(BuildNotebookPath("Story", 1)), NOTEBOOK_TEXT);
    const std::string told = UncleanEndBox();
    EXPECT_NE(told.find("Everything you changed had been saved."), std::string::npos) << told;
    EXPECT_EQ(ReadDataFile(RUN_NOTE_FILE), "") << "this run's note: nothing unsaved";
}

TEST(CommitKill, AStartAfterAKillBeforeTheSaveNamesWhatWasLost) {
    ASSERT_TRUE(RunChildUntilKilled("CommitsAndIsKilledAtOnce"));
    testsupport::ScriptAnswers({plat::IDOK});
    CDeviceScript device;
    EXPECT_EQ(testsupport::StoredMessage(ORV_AREA, SEQUENCE), "<none>");
    const std::string told = UncleanEndBox();
    EXPECT_NE(told.find("changes to the vocabulary of user area 1"), std::string::npos) << told;
    EXPECT_NE(told.find("the latest text of the notebook \"Story\""), std::string::npos) << told;
}

// In one run: nothing is written before the delay, the vocabulary after it without a tutor rebuild (the
// rebuild stays due for the close), and an orderly close removes the run note.
TEST(CommitKill, ACommittedChangeIsSavedAfterTheDelayWithoutATutorRebuild) {
    CDeviceScript device;
    const std::string tutor = ReadDataFile("VOC\\TUTOR.1");
    const std::string vocabulary = ReadDataFile("VOC\\ORVANDEL.1");
    EXPECT_TRUE(DataFileExists(RUN_NOTE_FILE));
    StoreMessage();
    device.RunUntilIdle();
    EXPECT_EQ(ReadDataFile(RUN_NOTE_FILE), "vocabulary 1\n");
    EXPECT_EQ(ReadDataFile("VOC\\ORVANDEL.1"), vocabulary) << "not before the delay";
    WaitTheSaveDelay(device);
    EXPECT_NE(ReadDataFile("VOC\\ORVANDEL.1"), vocabulary);
    EXPECT_FALSE(bAnyAreaModified());
    EXPECT_EQ(ReadDataFile("VOC\\TUTOR.1"), tutor) << "no tutor rebuild on the way";
    EXPECT_EQ(int(status.ITNeedsBuilt), 1);
    EXPECT_EQ(ReadDataFile(RUN_NOTE_FILE), "");
    EXPECT_EQ(device.Exit(), 0);
    EXPECT_NE(ReadDataFile("VOC\\TUTOR.1"), tutor) << "the close rebuilt it";
    EXPECT_FALSE(DataFileExists(RUN_NOTE_FILE));
}

// A disk that is full: the failed save is told once, with no box at every later wait; the run note still
// names the change, and the close, with room again, saves it.
TEST(CommitKill, AFailedSaveIsToldOnceAndTheCloseSavesWhatIsLeft) {
    testsupport::AnswerUnscriptedBoxesByDefault(true);
    testsupport::CConsistencyReports reports;
    CDeviceScript device;
    const std::string vocabulary = ReadDataFile("VOC\\ORVANDEL.1");
    StoreMessage();
    device.RunUntilIdle();  // the run note names the change
    testsupport::FailWritesAfterBytes(0);
    device.AtIdleWaits({CDeviceScript::PressStep("Return")});  // "Your changes could not be saved: ..."
    WaitTheSaveDelay(device);
    reports.Take();
    const size_t boxes = testsupport::GetShownBoxes().size();
    WaitTheSaveDelay(device);
    WaitTheSaveDelay(device);
    EXPECT_TRUE(reports.Take().empty()) << "not tried again at every wait";
    EXPECT_EQ(testsupport::GetShownBoxes().size(), boxes);
    testsupport::StopFailingWrites();
    EXPECT_EQ(ReadDataFile(RUN_NOTE_FILE), "vocabulary 1\n");
    EXPECT_EQ(ReadDataFile("VOC\\ORVANDEL.1"), vocabulary);
    EXPECT_EQ(device.Exit(), 0);
    EXPECT_NE(ReadDataFile("VOC\\ORVANDEL.1"), vocabulary) << "the close saved it";
}

// The children: each runs only when a test above starts it, in that test's data folder.
class DISABLED_KilledChild : public testing::Test {
protected:
    void SetUp() override {
        const char* folder = std::getenv(CHILD_FOLDER_VARIABLE);
        ASSERT_NE(folder, nullptr);
        ASSERT_TRUE(plat::SetDataFolder(folder));
        testsupport::AnswerUnscriptedBoxesByDefault(true);
    }
};

TEST_F(DISABLED_KilledChild, CommitsAndWaitsTheSaveDelay) {
    CDeviceScript device;
    StoreMessage();
    WriteInANewNotebook();
    WaitTheSaveDelay(device);
    std::raise(SIGKILL);
}

TEST_F(DISABLED_KilledChild, CommitsAndIsKilledAtOnce) {
    CDeviceScript device;
    StoreMessage();
    WriteInANewNotebook();
    device.RunUntilIdle();
    std::raise(SIGKILL);
}

}  // namespace
