// DOS-style names: case-insensitive resolution, refusals of escapes, wildcard search.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/datafolder.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "tests/support/testsupport.h"

namespace {

using testsupport::WriteDataFile;

// Checks how DOS-style names become host paths inside the data folder, and how wildcards pick
// files there. This helper cuts the data folder off the resolved path, so the tables hold short
// expected paths and the folder itself shows as an empty string. A refused name gives a marker
// that no resolved path can equal, since each begins with a slash or is empty.
std::string Resolve(std::string_view name) {
    std::string host_path;
    return plat::ResolvePath(name, host_path) ? host_path.substr(plat::GetDataFolder().size()) : "<refused>";
}

TEST(Paths, ResolvesExistingPartsIgnoringCaseAndKeepsTheCallersCaseForNewParts) {
    // The files must exist before the table runs: VOC becomes Voc because that folder is found,
    // while New\File.TXT matches nothing and keeps the caller's case.
    WriteDataFile("Voc/qj.ini", "x");
    WriteDataFile("caf\xE9.txt", "x");  // Windows-1252 "café.txt", stored with a UTF-8 name
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"VOC\\QJ.INI", "/Voc/qj.ini"},
        {"voc/QJ.ini", "/Voc/qj.ini"},
        {"\\VOC\\QJ.INI", "/Voc/qj.ini"},
        {"C:\\Voc\\Qj.Ini", "/Voc/qj.ini"},
        {"voc\\\\.\\qj.ini", "/Voc/qj.ini"},
        {"VOC\\sub\\..\\QJ.INI", "/Voc/qj.ini"},
        {"VOC\\New\\File.TXT", "/Voc/New/File.TXT"},
        {"\\BTDEVICES", "/BTDEVICES"},
        {"/etc/passwd", "/etc/passwd"},       // a host path is still a name inside the data folder
        {"CAF\xC9.TXT", "/caf\xC3\xA9.txt"},  // Windows-1252 name, case folded beyond ASCII
        {"", ""},
        {"\\", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Resolve(c.name), c.expected) << c.name;
}

TEST(Paths, RefusesNamesThatLeaveTheDataFolder) {
    // Each name climbs above the data folder at some point: a/b/../../../x goes down two levels
    // and up three.
    for (const char* name : {"..", "..\\passwd", "\\..\\x", "VOC\\..\\..\\x", "a/b/../../../x", "C:..\\x"}) {
        EXPECT_EQ(Resolve(name), "<refused>") << name;
        EXPECT_FALSE(plat::GetLastFileError().empty());
        // The refusal must also hold for an open that would create the file.
        EXPECT_EQ(plat::OpenFile(name, plat::FILE_ACCESS_WRITE, plat::EFileCreation::CREATE_ALWAYS),
                  plat::INVALID_FILE);
    }
    // Characters Windows never allows in names, wildcards above all.
    for (const char* name : {"a*b.txt", "what?.txt", "VOC\\a:b", "x<y", "pipe|", "x\x01y", "quote\""}) {
        EXPECT_EQ(Resolve(name), "<refused>") << name;
    }
    // The explicit length keeps the NUL inside the name; without it the view would end after "a",
    // an acceptable name.
    EXPECT_EQ(Resolve(std::string_view("a\0b", 3)), "<refused>");
}

TEST(Paths, WildcardsFollowDosRules) {
    const struct {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"*.txt", "notes.TXT", true},       {"*.txt", "notes.txt.bak", false},
        {"SETTINGS.?", "settings.3", true}, {"SETTINGS.?", "SETTINGS.10", false},
        {"SETTINGS.?", "SETTINGS.", false}, {"*.*", "README", true},
        {"README.*", "README", true},       {"*", "a.b.c", true},
        {"a*b?d", "AxxBcD", true},          {"a*b?d", "abd", false},
        {"\xC9*", "\xE9t\xE9", true},       {"", "x", false},
    };
    // A question mark takes exactly one character: in "abd" it uses up the d, and nothing is left
    // for the pattern's last letter.
    for (const auto& c : cases)
        EXPECT_EQ(plat::MatchesWildcard(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

TEST(Paths, FindListsMatchesWithAttributesAndSizes) {
    WriteDataFile("Voc/SETTINGS.1", "12345");
    WriteDataFile("Voc/settings.2", "");
    // Two characters follow the dot, so SETTINGS.? must pass this one over.
    WriteDataFile("Voc/SETTINGS.10", "x");
    ASSERT_TRUE(plat::CreateFolder("VOC\\SETTINGS.D"));
    ASSERT_TRUE(plat::SetFileAttributes("voc\\settings.2", plat::FILE_ATTR_READONLY));

    plat::CFileFind find;
    plat::SFindEntry entry;
    std::vector<std::string> found;
    // FindFirst already fills the entry, so the loop uses it before calling FindNext.
    ASSERT_TRUE(find.FindFirst("VOC\\SETTINGS.?", entry));
    do {
        found.push_back(entry.name + " " + std::to_string(entry.attributes) + " " +
                        std::to_string(entry.size_bytes));
    } while (find.FindNext(entry));
    // The order counts too: it ignores case, as a plain byte order would put SETTINGS.D before
    // settings.2. The 33 is 32 plus 1 for read-only.
    const std::vector<std::string> expected = {"SETTINGS.1 32 5", "settings.2 33 0", "SETTINGS.D 16 0"};
    EXPECT_EQ(found, expected);
    EXPECT_FALSE(find.FindNext(entry));

    // No match, a missing folder and a name outside the data folder all end the same way, with
    // false.
    EXPECT_FALSE(find.FindFirst("VOC\\*.xyz", entry));
    EXPECT_FALSE(find.FindFirst("MISSING\\*.*", entry));
    EXPECT_FALSE(find.FindFirst("..\\*", entry));
}

}  // namespace
