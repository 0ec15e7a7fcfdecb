// Files in folders the user chose outside the data folder: copies and moves land only in the chosen folder,
// and a failed copy, move or delete keeps the source and says why.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/files.h"
#include "platform/hostfolders.h"
#include "tests/support/testsupport.h"

namespace {

class HostFilesTest : public testing::Test {
protected:
    void SetUp() override {
        m_root = testsupport::GetDataFolder() + "/host";
        mkdir(m_root.c_str(), 0755);
        mkdir((m_root + "/from").c_str(), 0755);
        mkdir((m_root + "/to").c_str(), 0755);
        Write("from/a.txt", "source");
    }
    void TearDown() override {
        plat::ClearFileFaults();
        chmod((m_root + "/to").c_str(), 0755);
    }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(m_root + "/" + name, std::ios::binary) << text;
    }
    std::string Read(const std::string& name) {
        std::ifstream in(m_root + "/" + name, std::ios::binary);
        if (!in) return "<missing>";
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string Path(const std::string& name) { return m_root + "/" + name; }
    std::string m_root;
};

TEST_F(HostFilesTest, NamesThatWouldLeaveTheChosenFolderAreRefused) {
    for (const char* name : {"", ".", "..", "../a.txt", "sub/a.txt", "/etc/x"}) {
        EXPECT_FALSE(plat::CopyHostFile(Path("from/a.txt"), Path("to"), name, true)) << name;
        EXPECT_FALSE(plat::MoveHostFile(Path("from/a.txt"), Path("to"), name, true)) << name;
        EXPECT_FALSE(plat::CreateHostFolder(Path("to"), name)) << name;
    }
    EXPECT_EQ(Read("from/a.txt"), "source");
    EXPECT_EQ(Read("a.txt"), "<missing>");
}

TEST_F(HostFilesTest, CopyAndMoveReplaceOnlyWhenAsked) {
    Write("to/a.txt", "old");
    EXPECT_FALSE(plat::CopyHostFile(Path("from/a.txt"), Path("to"), "a.txt", false));
    EXPECT_EQ(Read("to/a.txt"), "old");
    EXPECT_TRUE(plat::CopyHostFile(Path("from/a.txt"), Path("to"), "a.txt", true));
    EXPECT_EQ(Read("to/a.txt"), "source");
    Write("to/a.txt", "old");
    EXPECT_FALSE(plat::MoveHostFile(Path("from/a.txt"), Path("to"), "a.txt", false));
    EXPECT_TRUE(plat::MoveHostFile(Path("from/a.txt"), Path("to"), "a.txt", true));
    EXPECT_EQ(Read("to/a.txt"), "source");
    EXPECT_EQ(Read("from/a.txt"), "<missing>");
}

TEST_F(HostFilesTest, AFailedCopyKeepsTheSourceAndLeavesNoHalfTarget) {
    Write("to/a.txt", "old");
    // The disk fills up half way.
    plat::SetFileFaults({3, -1});
    EXPECT_FALSE(plat::CopyHostFile(Path("from/a.txt"), Path("to"), "a.txt", true));
    EXPECT_NE(plat::GetLastFileError().find("No space"), std::string::npos) << plat::GetLastFileError();
    plat::ClearFileFaults();
    EXPECT_EQ(Read("to/a.txt"), "old");
    EXPECT_EQ(Read("from/a.txt"), "source");
    std::vector<plat::SHostEntry> entries;
    ASSERT_TRUE(plat::ListHostFolder(Path("to"), entries));
    EXPECT_EQ(entries.size(), 1u) << "no temporary file left";

    // A read-only destination folder.
    chmod(Path("to").c_str(), 0555);
    EXPECT_FALSE(plat::CopyHostFile(Path("from/a.txt"), Path("to"), "b.txt", false));
    EXPECT_FALSE(plat::MoveHostFile(Path("from/a.txt"), Path("to"), "b.txt", false));
    EXPECT_FALSE(plat::DeleteHostFile(Path("to/a.txt")));
    EXPECT_EQ(Read("from/a.txt"), "source");
    EXPECT_EQ(Read("to/b.txt"), "<missing>");
}

TEST_F(HostFilesTest, PlacesListTheDataFolderHomeAndMountedMedia) {
    mkdir(Path("media").c_str(), 0755);
    mkdir(Path("media/USB STICK").c_str(), 0755);
    plat::SetRemovableMediaRoots({Path("media")});
    const std::vector<plat::SHostPlace> places = plat::ListHostPlaces();
    plat::SetRemovableMediaRoots({});
    ASSERT_EQ(places.size(), 3u);
    EXPECT_EQ(places[0].path, testsupport::GetDataFolder());
    EXPECT_EQ(places[1].path, plat::GetHomeFolder());
    EXPECT_EQ(places[2].label, "USB STICK");
    EXPECT_EQ(places[2].kind, plat::EHostPlaceKind::REMOVABLE);
    EXPECT_EQ(plat::GetHostParentFolder("/a/b"), "/a");
    EXPECT_EQ(plat::GetHostParentFolder("/a"), "/");
    EXPECT_EQ(plat::GetHostParentFolder("/"), "");
}

}  // namespace
