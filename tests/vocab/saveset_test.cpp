#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/io.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "screen/keytable.h"
#include "tests/support/vocab_fixture.h"
#include "vocab/dbfiles.h"
#include "vocab/saveset.h"

namespace {

using testsupport::VOCABULARY_SET_FILES;
const char* const LEFTOVERS[] = {"VOC\\SAVESET.JNL", "VOC\\SAVESET.NEW"};

using FileSet = std::map<std::string, std::string>;

FileSet ReadSet() {
    FileSet set;
    for (const char* name : VOCABULARY_SET_FILES) {
        std::string bytes;
        set[name] = plat::ReadWholeFile(name, bytes) ? bytes : "<missing>";
    }
    return set;
}

void WriteSet(const FileSet& set) {
    for (const auto& [name, bytes] : set)
        ASSERT_TRUE(plat::SaveFileAtomically(name, bytes));
    for (const char* name : LEFTOVERS)
        plat::DeleteFile(name);
    for (const char* name : VOCABULARY_SET_FILES)
        plat::DeleteFile(SaveSetTempName(name));
}

bool NoLeftovers() {
    for (const char* name : LEFTOVERS)
        if (plat::FileExists(name)) return false;
    for (const char* name : VOCABULARY_SET_FILES)
        if (plat::FileExists(SaveSetTempName(name))) return false;
    return true;
}

bool SaveAll() {
    CSaveSet set;
    SAreaSaveFlags flags = AddUserAreaFiles(set, 1);
    if (!set.Commit()) return false;
    for (int i = 0; i < flags.count; ++i)
        *flags.flags[i] = 0;
    return true;
}

class SaveSetTest : public VocabTest {
protected:
    // Failing writes also fail the settings writer, which reports that: reports are off here.
    void SetUp() override {
        VocabTest::SetUp();
        testsupport::WriteDataFile("VOC\\REPORTING.OFF", "");
        InitReporting();
        // The user area's tutor file: a missing one would mark the tutor due in the settings on loading.
        testsupport::WriteDataFile("VOC\\TUTOR.1", "\xFF");
        global_settings.Area.SetClamped(1, 0);
        status.SetDefaults();
        std::snprintf(area_name, sizeof area_name, "Old");
        ASSERT_EQ(Store(ORV_AREA, "\x01\x02", "old message"), DB_OK);
        ASSERT_EQ(Store(PAGE_AREA, "\x05\x00\x01", "old page"), DB_OK);
        ASSERT_TRUE(SaveAll());
        m_old = ReadSet();

        ASSERT_EQ(Store(ORV_AREA, "\x01\x03", "new message"), DB_OK);
        ASSERT_EQ(Store(ACT_AREA, "\x48\x01\x00", "new activity"), DB_OK);
        ASSERT_EQ(Store(IR_AREA, "\x02", "ir"), DB_OK);
        std::snprintf(area_name, sizeof area_name, "New");
        key_table[0x11].IconName.SetText("changed");
        status.Volume.SetClamped(status.Volume == 3 ? 4 : 3);
    }

    void TearDown() override {
        plat::DeleteFile("VOC\\REPORTING.OFF");
        InitReporting();
        ResetKeyTable();
        VocabTest::TearDown();
    }

    FileSet m_old;
};

// The save is cut off after every possible number of file operations, as when the program is killed there
// (nothing more reaches the disk, not even the clean-up). The next start must find the old or the new set.
TEST_F(SaveSetTest, AKillAtAnyStepLeavesTheOldOrTheNewSet) {
    const std::string newOrv = MakeAreaFileBytes(ORV_AREA);
    std::vector<FileSet> afterKill;
    FileSet newSet;
    bool loadChecked = false;
    for (int ops = 0; ops < 500 && newSet.empty(); ++ops) {
        WriteSet(m_old);
        testsupport::FailWritesAfterOperations(ops);
        bool saved = SaveAll();
        testsupport::StopFailingWrites();
        if (saved) {
            newSet = ReadSet();
            break;
        }
        if (!loadChecked && plat::FileExists("VOC\\SAVESET.JNL")) {
            // Killed after the commit point: loading the user area completes the switch first, and says so.
            InitDbImages(0);
            testsupport::ScriptAnswers({plat::IDOK});
            ASSERT_EQ(LoadUserAreaFiles(nullptr, 1), 1);
            EXPECT_NE(testsupport::GetShownBoxes().back().text.find("The save has been completed"),
                      std::string::npos);
            EXPECT_EQ(MakeAreaFileBytes(ORV_AREA), newOrv);
            EXPECT_EQ(FetchMessage(IR_AREA, "\x02"), "ir");
            EXPECT_STREQ(area_name, "New");
            EXPECT_STREQ(key_table[0x11].IconName, "changed");
            loadChecked = true;
        } else {
            ASSERT_TRUE(RecoverInterruptedSave());  // the next start
        }
        afterKill.push_back(ReadSet());
        EXPECT_TRUE(NoLeftovers()) << ops;
    }
    ASSERT_GT(afterKill.size(), 10u);
    ASSERT_NE(newSet, m_old);
    int rolledForward = 0;
    for (size_t ops = 0; ops < afterKill.size(); ++ops) {
        EXPECT_TRUE(afterKill[ops] == m_old || afterKill[ops] == newSet) << ops;
        rolledForward += afterKill[ops] == newSet;
    }
    EXPECT_GT(rolledForward, 0);  // kills after the commit point complete the new set
    EXPECT_TRUE(loadChecked);
}

// A disk that fills up: the save fails, cleans up after itself and keeps the old set and the flags.
TEST_F(SaveSetTest, AFullDiskKeepsTheOldSet) {
    for (int bytes : {0, 10, 40, 200, 2000}) {
        SCOPED_TRACE(bytes);
        WriteSet(m_old);
        testsupport::FailWritesAfterBytes(bytes);
        EXPECT_FALSE(SaveAll());
        testsupport::StopFailingWrites();
        EXPECT_EQ(ReadSet(), m_old);
        EXPECT_TRUE(NoLeftovers());
        EXPECT_EQ(orv_area_dirty, 1);
    }
}

// A file of the set that is a link to a missing place (the user's vocabulary on a stick not plugged in) stops
// the save before anything is written: the link stays, the other files are the old ones, the reason names it.
TEST_F(SaveSetTest, ALinkToAMissingPlaceStopsTheSaveBeforeAnythingIsWritten) {
    WriteSet(m_old);
    const std::string page = plat::ResolvePathOrEmpty("VOC\\PAGE.1");
    ASSERT_TRUE(std::filesystem::remove(page));
    std::filesystem::create_symlink("/media/no-such-stick/PAGE.1", page);
    CSaveSet set;
    AddUserAreaFiles(set, 1);
    std::string reason;
    EXPECT_FALSE(set.Commit(&reason));
    EXPECT_NE(reason.find("VOC\\PAGE.1 is a link to /media/no-such-stick/PAGE.1, which is missing"),
              std::string::npos)
        << reason;
    EXPECT_TRUE(std::filesystem::is_symlink(page));
    EXPECT_EQ(ReadSet().at("VOC\\ORVANDEL.1"), m_old.at("VOC\\ORVANDEL.1"));
    EXPECT_TRUE(NoLeftovers());
}

// A save cut short before its commit point is rolled back and told at the next start.
TEST_F(SaveSetTest, AnInterruptedSaveIsToldAtTheNextStart) {
    WriteSet(m_old);
    testsupport::WriteDataFile("VOC\\SAVESET.NEW", "ZEPH SAVE SET\r\nVOC\\ORVANDEL.1\r\nEND\r\n");
    testsupport::WriteDataFile(SaveSetTempName("VOC\\ORVANDEL.1"), "half written");
    InitDbImages(0);
    testsupport::ScriptAnswers({plat::IDOK});
    ASSERT_EQ(LoadUserAreaFiles(nullptr, 1), 1);
    EXPECT_NE(testsupport::GetShownBoxes().back().text.find("as they were before that save"),
              std::string::npos);
    EXPECT_TRUE(NoLeftovers());
    EXPECT_EQ(ReadSet(), m_old);
}

// A journal or intent list damaged in any way is kept aside as NAME.BAD and told once with the file named;
// never as a completed save. The next save works.
TEST_F(SaveSetTest, ADamagedJournalIsKeptAsideAndTheNextSaveWorks) {
    enum class EKind { EMPTY, CUT, OVERSIZED, FOLDER, FIFO, LINK_TO_ZERO, UNREADABLE };
    const EKind KINDS[] = {EKind::EMPTY, EKind::CUT,          EKind::OVERSIZED, EKind::FOLDER,
                           EKind::FIFO,  EKind::LINK_TO_ZERO, EKind::UNREADABLE};
    for (const char* journal : LEFTOVERS) {
        for (const EKind kind : KINDS) {
            SCOPED_TRACE(std::string(journal) + " kind " + std::to_string(int(kind)));
            WriteSet(m_old);
            ASSERT_TRUE(testsupport::WriteDataFile(journal, "ZEPH SAVE SET\r\nVOC\\ORVANDEL.1\r\n"));
            std::string host;
            ASSERT_TRUE(plat::ResolvePath(journal, host));
            int changed = 0;
            if (kind == EKind::EMPTY) changed = truncate(host.c_str(), 0);
            if (kind == EKind::OVERSIZED) changed = truncate(host.c_str(), off_t(1) << 24);
            if (kind == EKind::UNREADABLE) changed = chmod(host.c_str(), 0);
            ASSERT_EQ(changed, 0);
            if (kind == EKind::FOLDER || kind == EKind::FIFO || kind == EKind::LINK_TO_ZERO) {
                ASSERT_EQ(unlink(host.c_str()), 0);
                const int made = kind == EKind::FOLDER ? mkdir(host.c_str(), 0700)
                                 : kind == EKind::FIFO ? mkfifo(host.c_str(), 0600)
                                                       : symlink("/dev/zero", host.c_str());
                ASSERT_EQ(made, 0);
            }
            InitDbImages(0);
            const size_t boxes = testsupport::GetShownBoxes().size();
            testsupport::ScriptAnswers({plat::IDOK});
            ASSERT_EQ(LoadUserAreaFiles(nullptr, 1), 1);
            ASSERT_EQ(testsupport::GetShownBoxes().size(), boxes + 1);
            const std::string told = testsupport::GetShownBoxes().back().text;
            EXPECT_TRUE(testsupport::bNamesFile(told, journal)) << told;
            EXPECT_NE(told.find(".BAD"), std::string::npos) << told;
            EXPECT_EQ(told.find("has been completed"), std::string::npos) << told;
            EXPECT_TRUE(ReadSet() == m_old);
            ASSERT_EQ(Store(ORV_AREA, "\x01\x04", "kept after"), DB_OK);
            EXPECT_TRUE(SaveAll());
            EXPECT_NE(ReadSet()["VOC\\ORVANDEL.1"].find("kept after"), std::string::npos);
            EXPECT_TRUE(NoLeftovers());
            const std::string aside = std::string(journal) + ".BAD";
            std::string aside_host;
            ASSERT_TRUE(plat::ResolvePath(aside, aside_host));
            chmod(aside_host.c_str(), 0600);
            std::error_code ignored;
            std::filesystem::remove_all(aside_host, ignored);
        }
    }
}

// A folder in the place of a file of the set is kept aside, and the save puts the file in its place.
TEST_F(SaveSetTest, AFolderInAFilesPlaceIsKeptAsideBySave) {
    WriteSet(m_old);
    std::string host;
    ASSERT_TRUE(plat::ResolvePath("VOC\\SETTINGS.1", host));
    ASSERT_EQ(unlink(host.c_str()), 0);
    ASSERT_EQ(mkdir(host.c_str(), 0700), 0);
    EXPECT_TRUE(SaveAll());
    EXPECT_TRUE(plat::FileExists("VOC\\SETTINGS.1"));
    EXPECT_TRUE(plat::FolderExists("VOC\\SETTINGS.1.BAD"));
    EXPECT_TRUE(NoLeftovers());
}

}  // namespace
