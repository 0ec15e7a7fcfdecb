// Device character case, text compare, line reading and the small file helpers.
#include "base/crt.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "tests/support/testsupport.h"

namespace {

// Feeds tables of inputs and expected results to the character, compare and number helpers, then
// tries the file helpers on small files made for the purpose. ReadLines serves the line tests: it
// writes the given bytes to a file, reads them back through ReadFileLine with a chosen limit and
// returns the pieces. Where a helper reports bad arguments, the answers are queued beforehand and
// the box texts are checked afterwards.
TEST(CrtTest, CaseMappingKnowsTheDeviceGlyphPairsAndKeepsHighBits) {
    struct Case {
        int upper, lower;
    };
    // Beyond ASCII the distance between the cases varies, 1 for 134 and 135 but 16 for 138 and
    // 154, so no single offset can do the mapping.
    const Case pairs[] = {{'A', 'a'}, {'Z', 'z'}, {134, 135}, {136, 137}, {138, 154}, {140, 156}, {178, 179}};
    for (const Case& c : pairs) {
        EXPECT_EQ(ToLowerChar(c.upper), c.lower) << c.upper;
        EXPECT_EQ(ToLowerChar(c.lower), c.lower) << c.lower;
        EXPECT_EQ(ToUpperChar(c.lower), c.upper) << c.lower;
        EXPECT_EQ(ToUpperChar(c.upper), c.upper) << c.upper;
    }
    // Only the listed pairs and the ASCII letters change; a signed char keeps its sign bits.
    for (int c : {int{'0'}, int{'['}, 192, 224, 255}) {
        EXPECT_EQ(ToLowerChar(c), c);
        EXPECT_EQ(ToUpperChar(c), c);
    }
    // As signed chars these are -118 and -102: the result has to stay negative rather than become
    // 154.
    EXPECT_EQ(ToLowerChar(static_cast<signed char>(138)), static_cast<signed char>(154));
    EXPECT_EQ(ToUpperChar(0x100 | 'q'), 0x100 | 'Q');

    char text[] = "Abc\x8a\x9a\xb2z";
    EXPECT_STREQ(StrUpper(text), "ABC\x8a\x8a\xb2Z");
    EXPECT_STREQ(StrLower(text), "abc\x9a\x9a\xb3z");
}

TEST(CrtTest, CompareIgnoringCaseFoldsAsciiAndLatinCapitals) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    // 0xDD and 0xFD differ by 0x20 just as the folded Latin pairs do, and so do '[' and '{', yet
    // neither pair may fold.
    const Case cases[] = {
        {"HELLO", "hello", 0}, {"\xc0\xc9\xdc", "\xe0\xe9\xfc", 0},
        {"\xdd", "\xfd", -1},  {"abc", "abd", -1},
        {"abc", "ab", 1},      {"", "", 0},
        {"Zebra", "apple", 1}, {"[", "{", -1},
    };
    for (const Case& c : cases) {
        const int result = StrCmpNoCase(c.a, c.b);
        // Reduces the result to -1, 0 or 1, since just its sign is checked, not its size.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " / " << c.b;
    }
    EXPECT_EQ(StrNCmpNoCase("ABCx", "abcy", 3), 0);
    EXPECT_NE(StrNCmpNoCase("ABCx", "abcy", 4), 0);
    EXPECT_EQ(StrNCmpNoCase("a", "b", 0), 0);
}

TEST(CrtTest, NumbersFromText) {
    EXPECT_DOUBLE_EQ(StrToDouble("3.25xyz"), 3.25);
    EXPECT_DOUBLE_EQ(StrToDouble("  -7"), -7.0);
    EXPECT_DOUBLE_EQ(StrToDouble("abc"), 0.0);
    EXPECT_DOUBLE_EQ(StrToDouble(""), 0.0);

    struct Case {
        double x;
        int expected;
    };
    // Halves round away from zero, and values beyond the range of int stop at its limits, where a
    // plain cast would be undefined.
    const Case cases[] = {{2.5, 3}, {-2.5, -3},      {2.49, 2},       {-2.49, -2},
                          {0.0, 0}, {1e12, INT_MAX}, {-1e12, INT_MIN}};
    for (const Case& c : cases)
        EXPECT_EQ(RoundToInt(c.x), c.expected) << c.x;
}

std::vector<std::string> ReadLines(const std::string& bytes, int size) {
    EXPECT_TRUE(testsupport::WriteDataFile("LINES.TXT", bytes));
    plat::FileHandle file =
        plat::OpenFile("LINES.TXT", plat::FILE_ACCESS_READ, plat::EFileCreation::OPEN_EXISTING);
    std::vector<std::string> lines;
    // The extra byte is for the terminating zero: with size 4 a piece can hold four characters, as
    // "abcd" below does.
    std::vector<char> buf(static_cast<size_t>(size) + 1);
    // The limit of 20 ends the loop if the reader never returns null at the end of the file.
    while (ReadFileLine(buf.data(), size, file) != nullptr && lines.size() < 20)
        lines.emplace_back(buf.data());
    plat::CloseFile(file);
    return lines;
}

TEST(CrtTest, ReadFileLineAcceptsEveryLineEnd) {
    using Lines = std::vector<std::string>;
    EXPECT_EQ(ReadLines("ab\r\ncd", 100), (Lines{"ab", "cd"}));
    EXPECT_EQ(ReadLines("ab\ncd\n", 100), (Lines{"ab", "cd"}));
    EXPECT_EQ(ReadLines("ab\rcd\r", 100), (Lines{"ab", "cd"}));
    // An empty line comes back as "", distinct from the null that ends the file.
    EXPECT_EQ(ReadLines("ab\r\n\r\ncd", 100), (Lines{"ab", "", "cd"}));
    EXPECT_EQ(ReadLines("", 100), Lines{});
    // The CR is the last byte read: its LF is still skipped, a next line's first letter is not.
    EXPECT_EQ(ReadLines("abc\r\nde", 4), (Lines{"abc", "de"}));
    EXPECT_EQ(ReadLines("abc\rde", 4), (Lines{"abc", "de"}));
    // A line longer than the buffer comes in pieces.
    EXPECT_EQ(ReadLines("abcdef\n", 4), (Lines{"abcd", "ef"}));
}

TEST(CrtTest, WriteAccessAndRemove) {
    plat::FileHandle file =
        plat::OpenFile("OUT.TXT", plat::FILE_ACCESS_WRITE, plat::EFileCreation::CREATE_ALWAYS);
    EXPECT_EQ(WriteFileText(file, "line\r\n"), 6);
    plat::CloseFile(file);
    EXPECT_EQ(testsupport::ReadDataFile("OUT.TXT"), "line\r\n");

    // The lower-case name finds OUT.TXT, so names match without regard to case.
    EXPECT_EQ(FileAccess("out.txt", 0), 0);
    EXPECT_EQ(FileAccess("OUT.TXT", 2), 0);
    EXPECT_EQ(FileAccess("MISSING.TXT", 0), -1);
    EXPECT_EQ(RemoveFile("OUT.TXT"), 0);
    EXPECT_EQ(RemoveFile("OUT.TXT"), -1);
    EXPECT_FALSE(testsupport::DataFileExists("OUT.TXT"));
}

TEST(CrtTest, FileAccessReportsBadModesAndOverlongPaths) {
    ASSERT_TRUE(testsupport::WriteDataFile("F.TXT", "x"));
    testsupport::ScriptAnswers({plat::IDYES, plat::IDYES});
    // The file exists, so the -1 comes from the refused mode alone.
    EXPECT_EQ(FileAccess("F.TXT", 1), -1);
    EXPECT_EQ(FileAccess(std::string(261, 'a').c_str(), 0), -1);
    const auto boxes = testsupport::GetShownBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].text.find("Expr: mode == 0 || mode == 2\n"), std::string::npos);
    EXPECT_NE(boxes[1].text.find("Expr: strlen(path) <= MAX_PATH\n"), std::string::npos);
}

}  // namespace
