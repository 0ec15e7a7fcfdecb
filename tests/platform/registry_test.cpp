// The registry in "registry.ini".
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/registry.h"
#include "tests/support/testsupport.h"

namespace {

using plat::HKCU;
using plat::HKLM;

// Checks that registry values written through the platform calls reach registry.ini and come back,
// and that failed saves and damaged files cost as little as possible. The tests write values or
// place a file of their own, call ReloadRegistry where the next reads must come from the file, and
// then compare values, file bytes and the damage notice. Failing writes are switched on and off
// around single calls, so the checks after them run with a working disk.
TEST(Registry, ValuesSurviveARoundTripThroughTheFile) {
    // The equals sign, the line break and the backslash also have a part in the file's own lines,
    // so this value only survives if it is escaped on the way out.
    const std::string tricky = "C:\\path=1\r\nline two \x80";
    ASSERT_TRUE(plat::WriteRegistryString(HKCU, "Software\\Zeph\\Prefs", "Name", tricky));
    ASSERT_TRUE(plat::WriteRegistryDword(HKCU, "Software\\Zeph\\Prefs", "Count", 0xDEADBEEF));
    ASSERT_TRUE(plat::WriteRegistryBinary(HKLM, "Software\\Zeph", "Blob", {0x00, 0xFF, 0x10}));
    ASSERT_TRUE(plat::WriteRegistryByte(HKCU, "Software\\Zeph\\Prefs", "Speak", 3));
    ASSERT_TRUE(
        plat::WriteRegistryDword(HKCU, "Software\\Zeph\\Prefs", "count", 7));  // same value, other case

    // Without the reload the reads below could be answered from memory and would prove nothing
    // about the file.
    plat::ReloadRegistry();
    std::string text;
    uint32_t number = 0;
    std::vector<uint8_t> bytes;
    uint8_t byte = 0;
    EXPECT_TRUE(plat::ReadRegistryString(HKCU, "SOFTWARE\\ZEPH\\PREFS", "name", text));
    EXPECT_EQ(text, tricky);
    EXPECT_TRUE(plat::ReadRegistryDword(HKCU, "Software\\Zeph\\Prefs", "Count", number));
    EXPECT_EQ(number, 7u);
    EXPECT_TRUE(plat::ReadRegistryBinary(HKLM, "Software\\Zeph", "Blob", bytes));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x00, 0xFF, 0x10}));
    EXPECT_TRUE(plat::ReadRegistryByte(HKCU, "Software\\Zeph\\Prefs", "Speak", byte));
    EXPECT_EQ(byte, 3);

    // Roots are separate, types are checked, missing values leave the output alone.
    number = 42;
    // The blob was written under HKLM, so the same key and name under HKCU must find nothing.
    EXPECT_FALSE(plat::ReadRegistryBinary(HKCU, "Software\\Zeph", "Blob", bytes));
    EXPECT_FALSE(plat::ReadRegistryDword(HKCU, "Software\\Zeph\\Prefs", "Name", number));
    EXPECT_FALSE(plat::ReadRegistryByte(HKLM, "Software\\Zeph", "Blob", byte));  // three bytes, not one
    EXPECT_FALSE(plat::ReadRegistryDword(HKCU, "Software\\Zeph\\Prefs", "Missing", number));
    EXPECT_EQ(number, 42u);

    const std::string file = testsupport::ReadDataFile("registry.ini");
    // The file keeps the spelling of the first write: "count" replaced the number but left the
    // name as "Count". Numbers are eight hex digits, and lines end in CR LF.
    EXPECT_NE(file.find("[HKCU\\Software\\Zeph\\Prefs]\r\n"), std::string::npos) << file;
    EXPECT_NE(file.find("Count=dword:00000007\r\n"), std::string::npos) << file;
}

TEST(Registry, AFailedWriteKeepsTheOldFileAndTheOldValue) {
    ASSERT_TRUE(plat::WriteRegistryDword(HKCU, "Software\\Zeph", "Volume", 5));
    const std::string before = testsupport::ReadDataFile("registry.ini");
    // Zero operations are let through, so the very first write of a save fails.
    testsupport::FailWritesAfterOperations(0);
    EXPECT_FALSE(plat::WriteRegistryDword(HKCU, "Software\\Zeph", "Volume", 9));
    EXPECT_FALSE(plat::DeleteRegistryKey(HKCU, "Software"));
    testsupport::StopFailingWrites();
    uint32_t volume = 0;
    // There is no reload before this read: the value in memory must have stayed at 5 too, not just
    // the file.
    EXPECT_TRUE(plat::ReadRegistryDword(HKCU, "Software\\Zeph", "Volume", volume));
    EXPECT_EQ(volume, 5u);
    EXPECT_EQ(testsupport::ReadDataFile("registry.ini"), before);
}

// The values of one save land together: a failed save keeps every old value, a good one writes them all.
TEST(Registry, ValuesOfOneSaveLandTogether) {
    const char* const KEY = "Software\\Zeph\\Recent";
    ASSERT_TRUE(plat::WriteRegistryDwords(HKCU, KEY, {{"X", 1}, {"Y", 2}}));
    const std::string before = testsupport::ReadDataFile("registry.ini");
    testsupport::FailWritesAfterOperations(0);
    EXPECT_FALSE(plat::WriteRegistryDwords(HKCU, KEY, {{"X", 10}, {"Y", 20}}));
    testsupport::StopFailingWrites();
    EXPECT_EQ(testsupport::ReadDataFile("registry.ini"), before);
    // Writes work again here, so the refusal comes from the name alone: an equals sign would end
    // it early in the file's line.
    EXPECT_FALSE(plat::WriteRegistryDwords(HKCU, KEY, {{"X", 10}, {"Y=", 20}}));  // one unusable name: none

    ASSERT_TRUE(plat::WriteRegistryDwords(HKCU, KEY, {{"X", 10}, {"Y", 20}}));
    // The reload makes both numbers come from the saved file.
    plat::ReloadRegistry();
    uint32_t x = 0;
    uint32_t y = 0;
    EXPECT_TRUE(plat::ReadRegistryDword(HKCU, KEY, "X", x));
    EXPECT_TRUE(plat::ReadRegistryDword(HKCU, KEY, "Y", y));
    EXPECT_EQ(x, 10u);
    EXPECT_EQ(y, 20u);
}

TEST(Registry, ReadsLfAndCrFilesAndSkipsGarbageLines) {
    // The text mixes LF, CR and CR LF endings. Among the good lines are a value before any key, a
    // number that is not hex, a line without an equals sign, a byte of one digit and a value
    // without a name.
    testsupport::WriteDataFile("registry.ini",
                               "orphan=dword:1\n[HKCU\\A]\rGood=dword:0000000a\nBad=dword:xyz\nnoequals\n"
                               "Bytes=hex:01,2\n=sz:no name\n[HKCU\\A\\B]\r\nText=sz:ok\r\n");
    uint32_t number = 0;
    std::string text;
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(plat::ReadRegistryDword(HKCU, "A", "Good", number));
    // The digits are hex: 0000000a is 10.
    EXPECT_EQ(number, 10u);
    EXPECT_FALSE(plat::ReadRegistryDword(HKCU, "A", "Bad", number));
    EXPECT_FALSE(plat::ReadRegistryBinary(HKCU, "A", "Bytes", bytes));
    EXPECT_TRUE(plat::ReadRegistryString(HKCU, "A\\B", "Text", text));

    // Deleting a key takes the keys below it along.
    EXPECT_TRUE(plat::DeleteRegistryKey(HKCU, "a"));
    // Deleting "a" matched the key A whatever its case, and A\B went with it.
    EXPECT_FALSE(plat::ReadRegistryString(HKCU, "A\\B", "Text", text));
    EXPECT_TRUE(plat::DeleteRegistryValue(HKCU, "A", "Good"));  // already gone: still fine
    // Read back, this line would give a value called "bad", so such a name is turned down.
    EXPECT_FALSE(plat::WriteRegistryString(HKCU, "A", "bad=name", "x"));
}

// A file not read whole (empty, cut short, lines not understood) is told once, and kept as registry.ini.BAD
// before the first save writes it whole.
TEST(Registry, AFileNotReadWholeIsToldOnceAndKeptAside) {
    // One damaged file and the words its notice must contain.
    struct SCase {
        const char* bytes;
        const char* told;
    };
    // The second file stops inside a value with no line end, which marks it as cut short; the
    // third is complete but has a line without an equals sign.
    const SCase cases[] = {
        {"", "registry.ini is empty"},
        {"[HKCU\\A]\r\nGood=dword:0000000a\r\nText=sz:o", "registry.ini is cut short"},
        {"[HKCU\\A]\r\nnoequals\r\n", "Some lines of the preferences file registry.ini"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.told);
        testsupport::WriteDataFile("registry.ini", c.bytes);
        plat::ReloadRegistry();
        uint32_t number = 0;
        // The read makes sure the file has been loaded before the notice is asked for. Its result
        // is not checked, since two of the files have no such value.
        plat::ReadRegistryDword(HKCU, "A", "Good", number);
        const std::string notice = plat::TakeRegistryDamageNotice();
        EXPECT_NE(notice.find(c.told), std::string::npos) << notice;
        EXPECT_NE(notice.find("kept as registry.ini.BAD"), std::string::npos) << notice;
        // Taking the notice clears it, so the user is told once.
        EXPECT_EQ(plat::TakeRegistryDamageNotice(), "");
        EXPECT_TRUE(plat::WriteRegistryDword(HKCU, "A", "Other", 1));
        // The save just above put the damaged file aside first, byte for byte, even when it was
        // empty.
        EXPECT_EQ(testsupport::ReadDataFile("registry.ini.BAD"), c.bytes);
    }
    // The last save left a whole file, so loading it again brings no new notice.
    plat::ReloadRegistry();
    uint32_t number = 0;
    EXPECT_TRUE(plat::ReadRegistryDword(HKCU, "A", "Other", number));
    EXPECT_EQ(plat::TakeRegistryDamageNotice(), "");
}

// A byte changed where the line still reads well (a letter of a name, a digit) is found by the file's check
// sum: told once and kept aside like any other damage; a file without a sum line is read as it is.
TEST(Registry, AByteChangedByDamageIsFoundByTheCheckSum) {
    ASSERT_TRUE(plat::WriteRegistryDword(HKCU, "A", "WindowUpperLeftX", 0x70));
    ASSERT_TRUE(plat::WriteRegistryDword(HKCU, "A", "WindowUpperLeftY", 0x54));
    const std::string written = testsupport::ReadDataFile("registry.ini");
    // The first round damages a letter of a name, the second a digit of a number.
    for (const char* changed : {"WindowUpperLeftX", "00000070"}) {
        SCOPED_TRACE(changed);
        std::string damaged = written;
        const size_t at = damaged.find(changed);
        ASSERT_NE(at, std::string::npos);
        // Flipping this bit keeps the line readable: the i of Window becomes m, and 00000070
        // becomes 04000070. Only the sum can tell.
        damaged[at + 1] = char(damaged[at + 1] ^ 0x04);
        testsupport::WriteDataFile("registry.ini", damaged);
        plat::ReloadRegistry();
        uint32_t number = 0;
        plat::ReadRegistryDword(HKCU, "A", "WindowUpperLeftY", number);
        // The line that was not touched still gives its value, although the sum of the file is
        // wrong.
        EXPECT_EQ(number, 0x54u);
        const std::string notice = plat::TakeRegistryDamageNotice();
        EXPECT_NE(notice.find("does not match its check sum"), std::string::npos) << notice;
        EXPECT_TRUE(plat::WriteRegistryDword(HKCU, "A", "Other", 1));
        EXPECT_EQ(testsupport::ReadDataFile("registry.ini.BAD"), damaged);
        // The save wrote a fresh sum, so the file must now load without a notice.
        plat::ReloadRegistry();
        plat::ReadRegistryDword(HKCU, "A", "Other", number);
        EXPECT_EQ(plat::TakeRegistryDamageNotice(), "") << "the file written whole again reads well";
    }
    testsupport::WriteDataFile("registry.ini", "[HKCU\\A]\r\nGood=dword:0000000a\r\n");
    plat::ReloadRegistry();
    uint32_t number = 0;
    EXPECT_TRUE(plat::ReadRegistryDword(HKCU, "A", "Good", number));
    EXPECT_EQ(plat::TakeRegistryDamageNotice(), "");
}

}  // namespace
