// Files: open modes, sharing, attributes, copy/move/delete and saves that fail.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/datafolder.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "tests/support/testsupport.h"

namespace {

using plat::EFileCreation;
using testsupport::ReadDataFile;
using testsupport::WriteDataFile;

// Names of the entries in the data folder's top level, to see that no temporary file was left behind.
std::vector<std::string> ListDataFolder() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(plat::GetDataFolder())) {
        names.push_back(entry.path().filename().string());
    }
    // A directory iterator gives its entries in no fixed order, so they are sorted to be compared
    // with a literal list. The sort goes by byte value, which puts capitals first: "B.Txt" comes
    // before "a.txt".
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Files, CreationModesOpenCreateAndTruncateAsWindowsDoes) {
    // A size of 3 means that the old "abc" survived, 0 that the file was made or emptied.
    // CREATE_NEW on an existing file is refused and must still leave those 3 bytes alone.
    const struct {
        EFileCreation creation;
        bool exists;
        bool opens;
        int64_t size_after;  // -1: no file
    } cases[] = {
        {EFileCreation::CREATE_ALWAYS, true, true, 0},
        {EFileCreation::CREATE_ALWAYS, false, true, 0},
        {EFileCreation::CREATE_NEW, true, false, 3},
        {EFileCreation::CREATE_NEW, false, true, 0},
        {EFileCreation::OPEN_EXISTING, true, true, 3},
        {EFileCreation::OPEN_EXISTING, false, false, -1},
        {EFileCreation::OPEN_ALWAYS, true, true, 3},
        {EFileCreation::OPEN_ALWAYS, false, true, 0},
        {EFileCreation::TRUNCATE_EXISTING, true, true, 0},
        {EFileCreation::TRUNCATE_EXISTING, false, false, -1},
    };
    for (const auto& c : cases) {
        // Clears away the file of the case before. There may be none, so the result is not
        // checked.
        plat::DeleteFile("F.DAT");
        // Written in small letters and opened in capitals, so every case with an existing file
        // also depends on names being matched without regard to case.
        if (c.exists) WriteDataFile("f.dat", "abc");
        const plat::FileHandle file = plat::OpenFile("F.DAT", plat::FILE_ACCESS_READ_WRITE, c.creation);
        // The distance of c from the start of the array is the number of the case, printed when a
        // check fails.
        const int index = static_cast<int>(&c - cases);
        EXPECT_EQ(file != plat::INVALID_FILE, c.opens) << index;
        if (file == plat::INVALID_FILE) {
            EXPECT_FALSE(plat::GetLastFileError().empty()) << index;
        }
        plat::CloseFile(file);
        const uint32_t attributes = plat::GetFileAttributes("f.dat");
        EXPECT_EQ(attributes != plat::FILE_ATTR_INVALID, c.size_after >= 0) << index;
        if (c.size_after >= 0) {
            EXPECT_EQ(static_cast<int64_t>(ReadDataFile("f.dat").size()), c.size_after) << index;
        }
    }
}

TEST(Files, ReadWriteSeekAndSizeWorkOnOneHandle) {
    const plat::FileHandle file =
        plat::OpenFile("a.bin", plat::FILE_ACCESS_READ_WRITE, EFileCreation::CREATE_NEW);
    ASSERT_NE(file, plat::INVALID_FILE);
    EXPECT_TRUE(plat::WriteFile(file, "hello world"));
    EXPECT_EQ(plat::GetFileSize(file), 11);
    // The answer is the new position counted from the start: 11 - 5 = 6, which leaves "world" to
    // be read.
    EXPECT_EQ(plat::SeekFile(file, -5, plat::ESeekOrigin::END), 6);
    char buffer[16] = {};
    size_t read_bytes = 0;
    // Asking for 16 bytes when 5 are left succeeds; only read_bytes tells how much of the buffer
    // is valid.
    EXPECT_TRUE(plat::ReadFile(file, buffer, sizeof buffer, read_bytes));
    EXPECT_EQ(std::string(buffer, read_bytes), "world");
    EXPECT_TRUE(plat::ReadFile(file, buffer, sizeof buffer, read_bytes));
    EXPECT_EQ(read_bytes, 0u);  // end of file is not an error
    EXPECT_EQ(plat::SeekFile(file, 0, plat::ESeekOrigin::BEGIN), 0);
    EXPECT_EQ(plat::SeekFile(file, 2, plat::ESeekOrigin::CURRENT), 2);
    // A position before the start is refused with -1 and not moved up to 0.
    EXPECT_EQ(plat::SeekFile(file, -3, plat::ESeekOrigin::BEGIN), -1);
    EXPECT_TRUE(plat::CloseFile(file));

    // A closed handle is refused instead of used.
    EXPECT_FALSE(plat::WriteFile(file, "x"));
    // -1 keeps a refused handle apart from an empty file, whose size is 0.
    EXPECT_EQ(plat::GetFileSize(file), -1);
    EXPECT_FALSE(plat::CloseFile(file));
    const plat::FileHandle reader =
        plat::OpenFile("a.bin", plat::FILE_ACCESS_READ, EFileCreation::OPEN_EXISTING);
    EXPECT_FALSE(plat::WriteFile(reader, "x"));  // not open for writing
    plat::CloseFile(reader);
}

TEST(Files, SharingAllowsOnlyReadersThatShareReading) {
    WriteDataFile("s.txt", "abc");
    // The file exists and the mode stays OPEN_EXISTING, so a refusal below comes from the access
    // and sharing asked for.
    const auto open = [](uint32_t access, uint32_t share) {
        return plat::OpenFile("S.TXT", access, EFileCreation::OPEN_EXISTING, share);
    };
    const plat::FileHandle first = open(plat::FILE_ACCESS_READ, plat::FILE_SHARE_READ);
    ASSERT_NE(first, plat::INVALID_FILE);
    const plat::FileHandle second = open(plat::FILE_ACCESS_READ, plat::FILE_SHARE_READ);
    EXPECT_NE(second, plat::INVALID_FILE);
    // The two readers still open share reading only, so a writer is refused; so is the next open,
    // which only reads but would share with nobody.
    EXPECT_EQ(open(plat::FILE_ACCESS_WRITE, plat::FILE_SHARE_READ), plat::INVALID_FILE);
    EXPECT_EQ(open(plat::FILE_ACCESS_READ, plat::FILE_SHARE_NONE), plat::INVALID_FILE);
    const plat::FileHandle host_reader = plat::OpenHostFileForReading(plat::GetDataFolder() + "/s.txt");
    EXPECT_NE(host_reader, plat::INVALID_FILE);
    EXPECT_EQ(plat::OpenHostFileForReading("s.txt"), plat::INVALID_FILE) << "not an absolute path";
    plat::CloseFile(host_reader);
    // All three readers must be closed before the writer below can open the file.
    plat::CloseFile(first);
    plat::CloseFile(second);

    const plat::FileHandle writer = open(plat::FILE_ACCESS_WRITE, plat::FILE_SHARE_READ);
    ASSERT_NE(writer, plat::INVALID_FILE);
    // Sharing has to agree both ways. The writer would let others read, but this reader does not
    // share writing, so it is refused.
    EXPECT_EQ(open(plat::FILE_ACCESS_READ, plat::FILE_SHARE_READ), plat::INVALID_FILE);
    EXPECT_EQ(plat::OpenHostFileForReading(plat::GetDataFolder() + "/s.txt"), plat::INVALID_FILE);
    plat::CloseFile(writer);
    const plat::FileHandle after = open(plat::FILE_ACCESS_READ, plat::FILE_SHARE_READ);
    EXPECT_NE(after, plat::INVALID_FILE);
    plat::CloseFile(after);
}

TEST(Files, ReadOnlyFilesAndFoldersRefuseChanges) {
    WriteDataFile("ro.txt", "keep");
    ASSERT_TRUE(plat::SetFileAttributes("RO.TXT", plat::FILE_ATTR_READONLY));
    // Compared as a whole value: an ordinary file also reports the archive attribute, so a test
    // for READONLY alone would not match.
    EXPECT_EQ(plat::GetFileAttributes("ro.txt"), plat::FILE_ATTR_READONLY | plat::FILE_ATTR_ARCHIVE);
    EXPECT_EQ(plat::OpenFile("ro.txt", plat::FILE_ACCESS_WRITE, EFileCreation::OPEN_EXISTING),
              plat::INVALID_FILE);
    // On a POSIX system, removing or replacing a file depends on the rights of its folder, not of
    // the file itself. The refusal of this delete and of the save below therefore has to come from
    // the platform layer.
    EXPECT_FALSE(plat::DeleteFile("ro.txt"));
    EXPECT_FALSE(plat::SaveFileAtomically("ro.txt", "new"));
    EXPECT_FALSE(plat::CopyFile("ro.txt", "ro.txt", false));
    EXPECT_EQ(ReadDataFile("ro.txt"), "keep");
    const plat::FileHandle reader =
        plat::OpenFile("ro.txt", plat::FILE_ACCESS_READ, EFileCreation::OPEN_EXISTING);
    EXPECT_NE(reader, plat::INVALID_FILE);
    plat::CloseFile(reader);
    ASSERT_TRUE(plat::SetFileAttributes("ro.txt", 0));
    EXPECT_TRUE(plat::DeleteFile("ro.txt"));

    // A read-only folder takes no new files (checked by the layer itself: the tests may run as root).
    WriteDataFile("locked/old.txt", "old");
    ASSERT_TRUE(plat::SetFileAttributes("LOCKED", plat::FILE_ATTR_READONLY));
    EXPECT_FALSE(plat::SaveFileAtomically("locked\\old.txt", "new"));
    EXPECT_EQ(plat::OpenFile("locked\\new.txt", plat::FILE_ACCESS_WRITE, EFileCreation::CREATE_NEW),
              plat::INVALID_FILE);
    EXPECT_FALSE(plat::DeleteFile("locked\\old.txt"));
    EXPECT_EQ(ReadDataFile("locked/old.txt"), "old");
    // While the mark stays, nothing in the folder can be deleted through the layer, as the refused
    // delete above shows.
    plat::SetFileAttributes("LOCKED", 0);
}

TEST(Files, CopyMoveAndDeleteRespectExistingTargets) {
    WriteDataFile("a.txt", "A");
    WriteDataFile("b.txt", "B");
    // The last argument of CopyFile refuses an existing target when true, while that of MoveFile
    // allows replacing it when true. The same value has opposite effects in the two calls.
    EXPECT_FALSE(plat::CopyFile("A.TXT", "B.TXT", true));
    EXPECT_EQ(ReadDataFile("b.txt"), "B");
    EXPECT_TRUE(plat::CopyFile("A.TXT", "B.TXT", false));
    EXPECT_EQ(ReadDataFile("b.txt"), "A");
    // No folder "sub" exists, so the ".." must be worked out on the path's text before the host's
    // file system sees it.
    EXPECT_TRUE(plat::CopyFile("a.txt", "sub\\..\\c.txt", true));
    EXPECT_EQ(ReadDataFile("c.txt"), "A");

    EXPECT_FALSE(plat::MoveFile("c.txt", "b.txt"));
    EXPECT_TRUE(plat::MoveFile("c.txt", "b.txt", true));
    EXPECT_FALSE(plat::FileExists("c.txt"));
    // Without regard to case the target is the source itself, so it must not count as an existing
    // file in the way. The listing then shows the new spelling.
    EXPECT_TRUE(plat::MoveFile("b.txt", "B.Txt"));  // a change of case only
    EXPECT_EQ(ListDataFolder(), (std::vector<std::string>{"B.Txt", "a.txt"}));
    EXPECT_FALSE(plat::MoveFile("missing.txt", "x.txt"));

    EXPECT_TRUE(plat::DeleteFile("A.TXT"));
    EXPECT_FALSE(plat::DeleteFile("A.TXT"));
    EXPECT_FALSE(plat::GetLastFileError().empty());
}

TEST(Files, AtomicSaveReplacesTheTargetOrKeepsTheOldFile) {
    WriteDataFile("qj.ini", "old content");
    EXPECT_TRUE(plat::SaveFileAtomically("QJ.INI", "new content"));
    EXPECT_EQ(ReadDataFile("qj.ini"), "new content");

    // Disk full at every point of the save: the old file stays whole and no temporary file is left.
    for (int64_t operations = 0; operations < 4; ++operations) {
        // The number is how many operations still succeed: 0 fails the first one, 3 lets three
        // pass and fails the fourth. A save must therefore have at least four such operations for
        // every round to fail.
        testsupport::FailWritesAfterOperations(operations);
        EXPECT_FALSE(plat::SaveFileAtomically("qj.ini", "newer content")) << operations;
        EXPECT_NE(plat::GetLastFileError().find("No space left"), std::string::npos)
            << plat::GetLastFileError();
        testsupport::StopFailingWrites();
        EXPECT_EQ(ReadDataFile("qj.ini"), "new content") << operations;
        EXPECT_EQ(ListDataFolder(), std::vector<std::string>{"qj.ini"}) << operations;
    }
    // "newer content" has 13 bytes, so the disk fills up in the middle of the data, after "newer".
    testsupport::FailWritesAfterBytes(5);
    EXPECT_FALSE(plat::SaveFileAtomically("qj.ini", "newer content"));
    testsupport::StopFailingWrites();
    EXPECT_EQ(ReadDataFile("qj.ini"), "new content");

    // A writer that gives up abandons the save too.
    EXPECT_FALSE(plat::ReplaceFileAtomically("qj.ini", [](plat::FileHandle file) {
        // These bytes must not reach qj.ini: the false returned next abandons the save even if the
        // write itself worked.
        plat::WriteFile(file, "partial");
        return false;
    }));
    EXPECT_EQ(ReadDataFile("qj.ini"), "new content");
    EXPECT_EQ(ListDataFolder(), std::vector<std::string>{"qj.ini"});

    // A save into a missing folder fails cleanly.
    EXPECT_FALSE(plat::SaveFileAtomically("nowhere\\x.ini", "x"));
}

// What an interrupted save leaves behind goes at the next start; other files that look alike stay.
TEST(Files, InterruptedSaveFilesAreRemovedAndNothingElse) {
    // Each of these misses part of the pattern of a leftover, which is ".~", the file's name, a
    // dot and six characters: no name, no ending, an ending of three, no ".~" at all, or ".~" not
    // at the front.
    const std::vector<std::string> kept = {".~", ".~QJ.INI", ".~QJ.INI.abc", "QJ.INI", "x.~QJ.INI.Ab12Cd"};
    for (const std::string& name : kept)
        ASSERT_TRUE(WriteDataFile(name, "x"));
    ASSERT_TRUE(WriteDataFile(".~QJ.INI.Ab12Cd", "half"));
    ASSERT_TRUE(WriteDataFile(".~registry.ini.000000", "half"));
    // The name fits the pattern, but this is a folder: it is neither removed nor counted in the 2
    // below.
    ASSERT_TRUE(plat::CreateFolder(".~folder.Ab12Cd"));
    EXPECT_EQ(plat::RemoveInterruptedSaveFiles("\\"), 2);
    std::vector<std::string> expected = kept;
    expected.push_back(".~folder.Ab12Cd");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ListDataFolder(), expected);
    // A missing folder counts as nothing to remove, not as an error.
    EXPECT_EQ(plat::RemoveInterruptedSaveFiles("no such folder"), 0);
}

// A save cleans up what earlier saves of the same file left when they were cut short, in any folder (a
// memory image beside the user's own files, which no start looks into); other files stay.
TEST(Files, ASaveRemovesTheLeftoversOfEarlierSavesOfTheSameFile) {
    const std::string folder = plat::GetDataFolder() + "/images";
    ASSERT_TRUE(plat::CreateFolder("images"));
    // Only the first two belong to Mine.mti and end in six characters. The third is a leftover of
    // another file, and the ending of the fourth is too short.
    for (const char* name : {".~Mine.mti.Ab12Cd", ".~Mine.mti.000000", ".~Other.mti.Ab12Cd", ".~Mine.mti.x"})
        ASSERT_TRUE(WriteDataFile(std::string("images\\") + name, "half"));
    ASSERT_TRUE(plat::SaveHostFileAtomically(folder + "/Mine.mti", "whole"));
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".~Mine.mti.x", ".~Other.mti.Ab12Cd", "Mine.mti"}));
}

// Readers take regular files only, up to their format's limit.
TEST(Files, ReadersRefusePipesDevicesAndOversizedFiles) {
    const std::string fifo = plat::GetDataFolder() + "/pipe";
    // Opening a pipe that has no writer can block, and /dev/zero never ends, so both must be
    // refused before any reading starts; otherwise this test would hang instead of failing.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", plat::GetDataFolder() + "/zero");
    // Filled beforehand so that the check for an empty string below shows that a refused read
    // leaves no old content behind.
    std::string bytes = "stale";
    for (const char* name : {"pipe", "zero"}) {
        EXPECT_FALSE(plat::ReadWholeFile(name, bytes)) << name;
        EXPECT_NE(plat::GetLastFileError().find("not a regular file"), std::string::npos)
            << plat::GetLastFileError();
        EXPECT_EQ(plat::OpenHostFileForReading(plat::GetDataFolder() + "/" + name), plat::INVALID_FILE);
        EXPECT_NE(plat::GetLastFileError().find("not a regular file"), std::string::npos)
            << plat::GetLastFileError();
    }
    ASSERT_TRUE(WriteDataFile("big", std::string(101, 'b')));
    // The limit itself is still allowed: 101 bytes are refused at a limit of 100 and read at 101.
    EXPECT_FALSE(plat::ReadWholeFile("big", bytes, 100));
    EXPECT_NE(plat::GetLastFileError().find("too large"), std::string::npos) << plat::GetLastFileError();
    EXPECT_TRUE(bytes.empty());
    EXPECT_TRUE(plat::ReadWholeFile("big", bytes, 101));
    EXPECT_EQ(bytes.size(), 101u);
}

TEST(Files, InjectedByteLimitWritesUpToTheLimitThenFails) {
    const plat::FileHandle file =
        plat::OpenFile("f.bin", plat::FILE_ACCESS_WRITE, EFileCreation::CREATE_ALWAYS);
    // The limit runs across calls: "ab" uses 2 of the 4 bytes, "cdef" gets "cd" in and fails with
    // written at 2, and "g" finds no room. The file ends as "abcd".
    testsupport::FailWritesAfterBytes(4);
    size_t written = 0;
    EXPECT_TRUE(plat::WriteFile(file, "ab", 2, written));
    EXPECT_FALSE(plat::WriteFile(file, "cdef", 4, written));
    EXPECT_EQ(written, 2u);
    EXPECT_FALSE(plat::WriteFile(file, "g", 1, written));
    testsupport::StopFailingWrites();
    plat::CloseFile(file);
    EXPECT_EQ(ReadDataFile("f.bin"), "abcd");
}

}  // namespace
