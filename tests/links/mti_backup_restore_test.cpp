// A damaged area file put back from the newest memory image of the entire device in the folder Backups,
// once the user agrees; without a sound backup, or when the user declines, the built-in file is offered as
// before, and nothing else in the data folder changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/msgbox.h"
#include "tests/links/mti_fixture.h"

namespace {

namespace fs = std::filesystem;

const int FILE_AREAS[] = {ORV_AREA, SPELL_AREA, PAGE_AREA, ACT_AREA, DICT_AREA, IR_AREA};
const char* const NEWEST_BACKUP = "Backups/Device before loading 2026-03-02 10-00-00.mti";
const std::string DAMAGED = "XY1 damaged";

class MtiBackupRestoreTest : public MtiTest {
protected:
    void SetUp() override {
        MtiTest::SetUp();
        ASSERT_TRUE(plat::CreateFolder("Backups"));
    }

    static void ClearFileAreas() {
        for (int area : FILE_AREAS)
            ClearArea(area);
    }

    // The area files the image holds now, by area.
    static std::map<int, std::string> AreaFiles() {
        std::map<int, std::string> files;
        for (int area : FILE_AREAS)
            files[area] = MakeAreaFileBytes(area);
        return files;
    }

    // The entire device as it is now, kept as a backup image written `age` ago.
    static void KeepBackup(const std::string& name, std::chrono::hours age) {
        int error = 0;
        ASSERT_EQ(SaveMtiToHostFile(HostPath(name), 0, &error), 1) << error;
        fs::last_write_time(HostPath(name), fs::file_time_type::clock::now() - age);
    }

    // The user's own vocabulary, saved as the user area's files: one record of its own in every area.
    static std::map<int, std::string> SaveOwnVocabulary() {
        ClearFileAreas();
        Store(ORV_AREA, "\x06", "the user's own");
        Store(SPELL_AREA, "dog", "dawg");
        Store(DICT_AREA, "potato", "p@teItoU");
        Store(PAGE_AREA, std::string("\x05\x00\x12", 3), "own page key");
        Store(ACT_AREA, std::string("\x03\x00\x01\x05", 4), "own activity key");
        Store(IR_AREA, std::string("\x02\x05", 2), "\x11\x22");
        EXPECT_EQ(SaveDatabase(1, 0, 1, 0), 1);
        return AreaFiles();
    }

    // The data folder's files by path, but for the area file named and what is kept aside of it.
    static std::map<std::string, std::string> FilesBesides(const std::string& areaFile) {
        std::map<std::string, std::string> files;
        const fs::path folder = testsupport::GetDataFolder();
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            const std::string name = entry.path().lexically_relative(folder).string();
            if (name == areaFile || name == areaFile + ".BAD") continue;
            files[name] =
                entry.is_regular_file() ? testsupport::ReadHostBytes(entry.path().string()) : "<folder>";
        }
        return files;
    }

    static std::string HostName(int area) {
        std::string name = GetAreaFileName(area, 1);
        std::replace(name.begin(), name.end(), '\\', '/');
        return name;
    }

    // The user's own files, but for the area's, which is damaged; the image's areas empty. The data folder's
    // other files as they are then.
    static std::map<std::string, std::string> DamageAmongOwnFiles(int area,
                                                                  const std::map<int, std::string>& own) {
        for (int other : FILE_AREAS)
            testsupport::WriteDataFile(GetAreaFileName(other, 1), other == area ? DAMAGED : own.at(other));
        fs::remove(HostPath(HostName(area) + ".BAD"));
        ClearFileAreas();
        return FilesBesides(HostName(area));
    }
};

TEST_F(MtiBackupRestoreTest, EachDamagedAreaFileComesBackAsTheNewestBackupKeptIt) {
    Store(ORV_AREA, "\x07", "from an older backup");
    KeepBackup("Backups/zzz older.mti", std::chrono::hours(48));
    ClearFileAreas();
    FillVocabulary();
    const std::map<int, std::string> backed_up = AreaFiles();
    KeepBackup(NEWEST_BACKUP, std::chrono::hours(1));
    const std::map<int, std::string> own = SaveOwnVocabulary();

    for (int area : FILE_AREAS) {
        const std::string name = HostName(area);
        SCOPED_TRACE(name);
        const auto before = DamageAmongOwnFiles(area, own);
        const size_t boxes = testsupport::GetShownBoxes().size();
        testsupport::ScriptAnswers({plat::IDYES, plat::IDOK});

        ASSERT_EQ(LoadUserAreaFiles(nullptr, 1), 1);
        const auto shown = testsupport::GetShownBoxes();
        ASSERT_EQ(shown.size(), boxes + 2);
        EXPECT_TRUE(testsupport::bNamesFile(shown[boxes].text, name)) << shown[boxes].text;
        EXPECT_NE(shown[boxes].text.find("Device before loading 2026-03-02 10-00-00.mti"), std::string::npos)
            << shown[boxes].text;
        EXPECT_NE(shown[boxes + 1].text.find("was put back from the backup"), std::string::npos)
            << shown[boxes + 1].text;
        for (int other : FILE_AREAS)
            EXPECT_EQ(MakeAreaFileBytes(other), other == area ? backed_up.at(other) : own.at(other)) << other;
        EXPECT_EQ(testsupport::ReadDataFile(GetAreaFileName(area, 1)), backed_up.at(area));
        EXPECT_EQ(testsupport::ReadDataFile(GetAreaFileName(area, 1) + ".BAD"), DAMAGED);
        EXPECT_EQ(FilesBesides(name), before);
    }
}

// Without a backup that holds the user area, or when the user keeps the backup out, the file ZEPH came with
// is offered as before (declined here: the damaged file is kept aside), and nothing else changes: the
// image's other areas neither.
TEST_F(MtiBackupRestoreTest, WithoutASoundBackupOrAYesTheBuiltInFileIsOffered) {
    FillVocabulary();
    KeepBackup("whole.mti", std::chrono::hours(0));
    int error = 0;
    ASSERT_EQ(SaveMtiToHostFile(HostPath("one area.mti"), 1, &error), 1);
    const std::string whole = testsupport::ReadHostBytes(HostPath("whole.mti"));
    const std::string one_area = testsupport::ReadHostBytes(HostPath("one area.mti"));
    const std::map<int, std::string> own = SaveOwnVocabulary();

    struct Case {
        const char* what;
        std::string backup;  // "" none
        std::vector<int> answers;
    };
    const Case cases[] = {
        {"no backup", "", {plat::IDNO}},
        {"a backup cut short", whole.substr(0, whole.size() * 2 / 3), {plat::IDNO}},
        {"a backup with a changed byte", whole.substr(0, 200) + "#" + whole.substr(201), {plat::IDNO}},
        {"an image of one user area", one_area, {plat::IDNO}},
        {"the backup declined", whole, {plat::IDNO, plat::IDNO}},
    };
    const std::string name = HostName(ORV_AREA);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(HostPath("Backups"));
        fs::create_directory(HostPath("Backups"));
        if (!c.backup.empty()) testsupport::WriteHostBytes(HostPath(NEWEST_BACKUP), c.backup);
        const auto before = DamageAmongOwnFiles(ORV_AREA, own);
        const size_t boxes = testsupport::GetShownBoxes().size();
        for (int answer : c.answers)
            testsupport::ScriptAnswers({answer});

        ASSERT_EQ(LoadUserAreaFiles(nullptr, 1), 1);
        const auto shown = testsupport::GetShownBoxes();
        ASSERT_EQ(shown.size(), boxes + c.answers.size());
        EXPECT_NE(shown.back().text.find("Put the vocabulary ZEPH came with in its place?"),
                  std::string::npos)
            << shown.back().text;
        EXPECT_EQ(testsupport::ReadDataFile(GetAreaFileName(ORV_AREA, 1) + ".BAD"), DAMAGED);
        EXPECT_FALSE(testsupport::DataFileExists(GetAreaFileName(ORV_AREA, 1)));
        for (int area : FILE_AREAS) {
            if (area == ORV_AREA) continue;
            EXPECT_EQ(MakeAreaFileBytes(area), own.at(area)) << area;
        }
        EXPECT_EQ(FilesBesides(name), before);
    }
}

}  // namespace
