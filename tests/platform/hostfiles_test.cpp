// Files in folders the user chose outside the data folder: copies and moves land only in the chosen folder,
// and a failed copy, move or delete keeps the source and says why.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/hostfolders.h"
#include "tests/support/testsupport.h"

namespace {

// Works on real folders below the test data folder: "from" holds the source file and "to" is the
// chosen destination. Each test calls the host file functions and then reads both sides back, so a
// refusal has to show in the files as well as in the return value. The tests also change state
// outside the fixture, namely file faults, folder permissions and the media roots, and this has to
// be undone before the next test.
class HostFilesTest : public testing::Test {
protected:
    void SetUp() override {
        m_root = testsupport::GetDataFolder() + "/host";
        mkdir(m_root.c_str(), 0755);
        mkdir((m_root + "/from").c_str(), 0755);
        mkdir((m_root + "/to").c_str(), 0755);
        Write("from/a.txt", "source");
    }
    // A test can stop early at a failed assertion, so faults and the read-only mode are undone
    // here too; otherwise they would break the tests that follow.
    void TearDown() override {
        plat::ClearFileFaults();
        chmod((m_root + "/to").c_str(), 0755);
    }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(m_root + "/" + name, std::ios::binary) << text;
    }
    std::string Read(const std::string& name) {
        std::ifstream in(m_root + "/" + name, std::ios::binary);
        // The marker keeps a missing file apart from an empty one.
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
        // Replacing is allowed here, so only the name can be the reason for the refusal.
        EXPECT_FALSE(plat::CopyHostFile(Path("from/a.txt"), Path("to"), name, true)) << name;
        EXPECT_FALSE(plat::MoveHostFile(Path("from/a.txt"), Path("to"), name, true)) << name;
        EXPECT_FALSE(plat::CreateHostFolder(Path("to"), name)) << name;
    }
    EXPECT_EQ(Read("from/a.txt"), "source");
    // This is where "../a.txt" would have landed, one level above the chosen folder.
    EXPECT_EQ(Read("a.txt"), "<missing>");
}

TEST_F(HostFilesTest, CopyAndMoveReplaceOnlyWhenAsked) {
    Write("to/a.txt", "old");
    EXPECT_FALSE(plat::CopyHostFile(Path("from/a.txt"), Path("to"), "a.txt", false));
    EXPECT_EQ(Read("to/a.txt"), "old");
    EXPECT_TRUE(plat::CopyHostFile(Path("from/a.txt"), Path("to"), "a.txt", true));
    EXPECT_EQ(Read("to/a.txt"), "source");
    // The target is made old again, so that the move's result cannot be mistaken for that of the
    // copy.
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
    // The source has six bytes and the fault is set at 3, so the copy fails with part of the data
    // written.
    EXPECT_FALSE(plat::CopyHostFile(Path("from/a.txt"), Path("to"), "a.txt", true));
    EXPECT_NE(plat::GetLastFileError().find("No space"), std::string::npos) << plat::GetLastFileError();
    plat::ClearFileFaults();
    // Replacing was allowed, yet the old target survives: it may be given up only once the new
    // contents are complete.
    EXPECT_EQ(Read("to/a.txt"), "old");
    EXPECT_EQ(Read("from/a.txt"), "source");
    std::vector<plat::SHostEntry> entries;
    ASSERT_TRUE(plat::ListHostFolder(Path("to"), entries));
    EXPECT_EQ(entries.size(), 1u) << "no temporary file left";

    // A read-only destination folder.
    chmod(Path("to").c_str(), 0555);
    // Creating, moving in and deleting all need write permission on the folder, whatever the
    // file's own mode is. The name b.txt is free, so an existing target cannot be the cause. The
    // root user is not held back by these permissions, so the test needs an ordinary one.
    EXPECT_FALSE(plat::CopyHostFile(Path("from/a.txt"), Path("to"), "b.txt", false));
    EXPECT_FALSE(plat::MoveHostFile(Path("from/a.txt"), Path("to"), "b.txt", false));
    EXPECT_FALSE(plat::DeleteHostFile(Path("to/a.txt")));
    EXPECT_EQ(Read("from/a.txt"), "source");
    EXPECT_EQ(Read("to/b.txt"), "<missing>");
}

// Media are looked for below /media/<user>, /run/media/<user> and /mnt; /mnt may hold plain folders, so
// there only a mount point counts: /proc, a file system of its own, would be one, a plain folder not.
TEST_F(HostFilesTest, ARootOfMountPointsOnlyListsOnlyItsMountPoints) {
    const std::vector<plat::SMediaRoot> roots = plat::GetRemovableMediaRoots();
    ASSERT_FALSE(roots.empty());
    EXPECT_EQ(roots.back().path, "/mnt");
    EXPECT_TRUE(roots.back().mount_points_only);
    mkdir(Path("mnt").c_str(), 0755);
    mkdir(Path("mnt/plain").c_str(), 0755);
    // Installs a single root that accepts mount points only, collects the removable places found
    // there and empties the override again before returning.
    const auto media = [](const std::string& root) {
        plat::SetRemovableMediaRoots({{root, true}});
        std::vector<std::string> found;
        for (const plat::SHostPlace& place : plat::ListHostPlaces())
            if (place.kind == plat::EHostPlaceKind::REMOVABLE) found.push_back(place.path);
        plat::SetRemovableMediaRoots({});
        return found;
    };
    // The folder "plain" lies on the same file system as its parent, so it is no mount point and
    // is not listed.
    EXPECT_TRUE(media(Path("mnt")).empty());
    const std::vector<std::string> below_root = media("/");
    EXPECT_NE(std::find(below_root.begin(), below_root.end(), "/proc"), below_root.end());
}

TEST_F(HostFilesTest, PlacesListTheDataFolderHomeAndMountedMedia) {
    mkdir(Path("media").c_str(), 0755);
    mkdir(Path("media/USB STICK").c_str(), 0755);
    // Here mount_points_only keeps its default, and a plain folder stands in for a mounted stick.
    plat::SetRemovableMediaRoots({{Path("media")}});
    const std::vector<plat::SHostPlace> places = plat::ListHostPlaces();
    plat::SetRemovableMediaRoots({});
    // The order is fixed: data folder, home, then media, each medium labelled with its folder
    // name.
    ASSERT_EQ(places.size(), 3u);
    EXPECT_EQ(places[0].path, testsupport::GetDataFolder());
    EXPECT_EQ(places[1].path, plat::GetHomeFolder());
    EXPECT_EQ(places[2].label, "USB STICK");
    EXPECT_EQ(places[2].kind, plat::EHostPlaceKind::REMOVABLE);
    EXPECT_EQ(plat::GetHostParentFolder("/a/b"), "/a");
    EXPECT_EQ(plat::GetHostParentFolder("/a"), "/");
    // The root has no parent; the empty string tells a caller walking upwards to stop.
    EXPECT_EQ(plat::GetHostParentFolder("/"), "");
}

}  // namespace
