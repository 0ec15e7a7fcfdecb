// The data folder: choice from the environment and filling from the built-in content.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/datafolder.h"
#include "platform/files.h"
#include "tests/support/testsupport.h"

namespace {

namespace fs = std::filesystem;

void WriteHostFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Sets environment variables for one test and puts the old values back.
class CEnvironment {
public:
    void Set(const char* name, const std::string& value) {
        Remember(name);
        setenv(name, value.c_str(), 1);
    }
    void Unset(const char* name) {
        Remember(name);
        unsetenv(name);
    }
    ~CEnvironment() {
        for (const auto& [name, value] : m_saved) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }

private:
    void Remember(const char* name) {
        const char* value = std::getenv(name);
        m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

TEST(DataFolder, BuiltInFilesFillOnlyWhatIsMissing) {
    const fs::path root = testsupport::GetDataFolder();
    WriteHostFile(root / "share/Voc/QJ.INI", "built-in");
    WriteHostFile(root / "share/Voc/Areas/1.dat", "area");
    WriteHostFile(root / "user/voc/qj.ini", "user's own");

    EXPECT_EQ(plat::CopyMissingFiles(root / "share", root / "user"), 1);
    EXPECT_EQ(testsupport::ReadDataFile("user\\voc\\qj.ini"), "user's own");
    EXPECT_FALSE(fs::exists(root / "user/voc/QJ.INI"));  // no second file that differs only in case
    EXPECT_EQ(testsupport::ReadDataFile("user\\VOC\\areas\\1.DAT"), "area");
    EXPECT_EQ(plat::CopyMissingFiles(root / "share", root / "user"), 0);
    EXPECT_EQ(plat::CopyMissingFiles(root / "missing", root / "user"), -1);
}

TEST(DataFolder, InitChoosesTheFolderCreatesFillsAndEntersIt) {
    const fs::path root = testsupport::GetDataFolder();
    WriteHostFile(root / "share/Voc/QJ.INI", "built-in");
    CEnvironment environment;
    environment.Set("ZEPH_SHARE", (root / "share").string());

    environment.Set("ZEPH_DATA", (root / "explicit").string());
    ASSERT_TRUE(plat::InitDataFolder());
    EXPECT_EQ(plat::GetDataFolder(), (root / "explicit").string());
    EXPECT_EQ(fs::current_path(), root / "explicit");
    EXPECT_EQ(testsupport::ReadDataFile("VOC\\QJ.INI"), "built-in");

    environment.Unset("ZEPH_DATA");
    environment.Set("XDG_DATA_HOME", (root / "xdg").string());
    ASSERT_TRUE(plat::InitDataFolder());
    EXPECT_EQ(plat::GetDataFolder(), (root / "xdg/zeph").string());

    environment.Unset("XDG_DATA_HOME");
    environment.Set("HOME", (root / "home").string());
    ASSERT_TRUE(plat::InitDataFolder());
    EXPECT_EQ(plat::GetDataFolder(), (root / "home/.local/share/zeph").string());

    // A folder that cannot be made is reported, not fatal.
    WriteHostFile(root / "plainfile", "x");
    environment.Set("ZEPH_DATA", (root / "plainfile/sub").string());
    std::string message;
    EXPECT_FALSE(plat::InitDataFolder(&message));
    EXPECT_FALSE(message.empty());
}

// Built-in files that cannot be copied (a full disk, a file where a folder should be) are told once, with the
// reason; the others are copied.
TEST(DataFolder, BuiltInFilesThatCannotBeCopiedAreTold) {
    const fs::path root = testsupport::GetDataFolder();
    WriteHostFile(root / "share/Voc/QJ.INI", "built-in");
    WriteHostFile(root / "share/SYSTEM/FONT_SM.TRG", "font");
    WriteHostFile(root / "user/Voc", "a file where the folder should be");
    CEnvironment environment;
    environment.Set("ZEPH_SHARE", (root / "share").string());
    environment.Set("ZEPH_DATA", (root / "user").string());

    ASSERT_TRUE(plat::InitDataFolder());
    EXPECT_EQ(testsupport::ReadDataFile("SYSTEM\\FONT_SM.TRG"), "font");
    const std::string notice = plat::TakeBuiltInCopyNotice();
    EXPECT_NE(notice.find("could not copy 1 of the files it comes with into " + (root / "user").string()),
              std::string::npos)
        << notice;
    EXPECT_NE(notice.find("Not a directory"), std::string::npos) << notice;
    EXPECT_EQ(plat::TakeBuiltInCopyNotice(), "");

    fs::remove(root / "user/Voc");
    ASSERT_TRUE(plat::InitDataFolder());
    EXPECT_EQ(plat::TakeBuiltInCopyNotice(), "");
    EXPECT_EQ(testsupport::ReadDataFile("VOC\\QJ.INI"), "built-in");
}

// A disk with less room than the missing built-in files take: one message that says what is missing and why,
// and nothing copied (no start that fails file after file). Once the files are there, a full disk does not
// stop the start.
TEST(DataFolder, ADiskWithoutRoomForTheBuiltInFilesIsToldInOneMessage) {
    const fs::path root = testsupport::GetDataFolder();
    WriteHostFile(root / "share/VOC/WP_DICT", std::string(300 * 1024, 'w'));
    WriteHostFile(root / "share/SYSTEM/FONT_SM.TRG", "font");
    CEnvironment environment;
    environment.Set("ZEPH_SHARE", (root / "share").string());
    environment.Set("ZEPH_DATA", (root / "user").string());

    testsupport::FailWritesAfterBytes(256 * 1024);  // a disk with 256 KB free
    std::string message;
    EXPECT_FALSE(plat::InitDataFolder(&message));
    EXPECT_NE(message.find("has 256 KB free, and the files ZEPH needs there"), std::string::npos) << message;
    EXPECT_NE(message.find("take about 301 KB"), std::string::npos) << message;
    EXPECT_FALSE(fs::exists(root / "user/SYSTEM/FONT_SM.TRG"));
    EXPECT_EQ(plat::TakeBuiltInCopyNotice(), "");
    testsupport::StopFailingWrites();

    ASSERT_TRUE(plat::InitDataFolder());
    testsupport::FailWritesAfterBytes(0);
    EXPECT_TRUE(plat::InitDataFolder()) << "nothing missing: nothing to make room for";
    testsupport::StopFailingWrites();
}

// A user file that is a link to a place that is missing (a stick not plugged in) is told, and neither the
// built-in copy nor a save replaces the link.
TEST(DataFolder, ALinkToAMissingPlaceIsToldAndNeverReplaced) {
    const fs::path root = testsupport::GetDataFolder();
    WriteHostFile(root / "share/VOC/ORVANDEL.1", "starter vocabulary");
    WriteHostFile(root / "share/VOC/PAGE.1", "starter pages");
    fs::create_directories(root / "user/VOC");
    fs::create_symlink("/media/no-such-stick/ORVANDEL.1", root / "user/VOC/ORVANDEL.1");
    CEnvironment environment;
    environment.Set("ZEPH_SHARE", (root / "share").string());
    environment.Set("ZEPH_DATA", (root / "user").string());

    ASSERT_TRUE(plat::InitDataFolder());
    const std::string notice = plat::TakeBuiltInCopyNotice();
    EXPECT_NE(notice.find("VOC/ORVANDEL.1 -> /media/no-such-stick/ORVANDEL.1"), std::string::npos) << notice;
    EXPECT_TRUE(fs::is_symlink(root / "user/VOC/ORVANDEL.1")) << "not copied over";
    EXPECT_EQ(testsupport::ReadDataFile("VOC\\PAGE.1"), "starter pages");

    EXPECT_EQ(plat::GetMissingLinkTarget("VOC\\ORVANDEL.1"), "/media/no-such-stick/ORVANDEL.1");
    EXPECT_EQ(plat::GetMissingLinkTarget("VOC\\PAGE.1"), "");
    EXPECT_FALSE(plat::SaveFileAtomically("VOC\\ORVANDEL.1", "new vocabulary"));
    EXPECT_NE(plat::GetLastFileError().find("a link to /media/no-such-stick/ORVANDEL.1, which is missing"),
              std::string::npos)
        << plat::GetLastFileError();
    EXPECT_FALSE(plat::MoveFile("VOC\\PAGE.1", "VOC\\ORVANDEL.1", true));
    EXPECT_TRUE(fs::is_symlink(root / "user/VOC/ORVANDEL.1"));
    EXPECT_EQ(testsupport::ReadDataFile("VOC\\PAGE.1"), "starter pages");
}

}  // namespace
