// Key table: defaults per key layout, the activity-key test, the key sections of KEYS.n and their
// place in the user-area save.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <random>
#include <string>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/io.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "screen/keytable.h"
#include "tests/support/vocab_fixture.h"
#include "vocab/dbfiles.h"

namespace {

// Checks the table of screen keys through its shared globals: key_table, the icon-to-location map
// key_index_map and the keys_dirty flag. The fixture fixes user area 1, so SaveKeysFile writes
// VOC\KEYS.1, while LoadKeysFile is told the area number. A test picks its grid through
// status.Locations before ResetKeyTable, because the reset lays the keys out from that setting. A
// location is row times 16 plus column, counted from 0, but the file's headings count from 1: 0x12
// is [Row2,Col3]. Where a load or save is expected to show a message box, its answer is scripted
// beforehand.
const uint8_t* Bytes(const char* text) {
    return reinterpret_cast<const uint8_t*>(text);
}

class KeyTableTest : public VocabTest {
protected:
    void SetUp() override {
        VocabTest::SetUp();
        global_settings.Area.SetClamped(1, 0);
        status.SetDefaults();
    }
    // reporting_on goes back to 1 here, not in the test that clears it, because a failed ASSERT
    // would leave that test early. The settings get their defaults before the key table is reset,
    // so that the reset lays out the default grid.
    void TearDown() override {
        reporting_on = 1;
        status.SetDefaults();
        ResetKeyTable();
        VocabTest::TearDown();
    }
};

// Below the activity row the icon is the location less 16: 0x5B is 91, which gives icon 75. The
// name counts through the whole grid, activity row included: 0x10 is row 1, column 0 of 12
// columns, so 1 * 12 + 0 + 1 = 13.
TEST_F(KeyTableTest, ResetNumbersIconsByLocationAfterTheActivityRow) {
    status.Locations.SetClamped(5);  // 7 x 12 with the activity row
    ResetKeyTable();
    EXPECT_EQ(key_table[0x10].Icon, 0);
    EXPECT_EQ(key_table[0x03].Icon, 3);
    EXPECT_EQ(bIsActivityKey(0x03), 1);
    EXPECT_EQ(bIsActivityKey(0x10), 0);
    EXPECT_EQ(key_index_map[0], 0x10);
    EXPECT_EQ(key_index_map[0x5B - 16], 0x5B);
    EXPECT_STREQ(key_table[0x10].IconName, "ICON_13");
    EXPECT_EQ(keys_dirty, 1);

    // With no activity row nothing is subtracted, so icon and location are equal. Names count nine
    // to a row: 0x48 is row 4, column 8, so 4 * 9 + 8 + 1 = 45.
    status.Locations.SetClamped(0);  // 5 x 9 without one
    ResetKeyTable();
    for (int location : {0x00, 0x08, 0x10, 0x48})
        EXPECT_EQ(key_table[location].Icon, location);
    EXPECT_STREQ(key_table[0x00].IconName, "ICON_1");
    EXPECT_STREQ(key_table[0x48].IconName, "ICON_45");
    EXPECT_EQ(bIsActivityKey(0x00), 0);
    // Rows lie 16 locations apart whatever the grid, so column 11 has an entry in the table
    // although a row shows only nine keys.
    EXPECT_EQ(key_table[0x0B].IconName[0], 0) << "outside the grid";
}

TEST_F(KeyTableTest, ActivityKeyTestStaysInsideTheTable) {
    // An activity key is known by its contents, the byte A4 followed by '*' (2A). The '+' given to
    // the other key is 2B, another function code, and must not match.
    key_table[111].Contents.SetBytes(Bytes("\xA4*"));
    key_table[110].Contents.SetBytes(Bytes("\xA4+"));
    EXPECT_EQ(bIsActivityKey(111), 1);
    EXPECT_EQ(bIsActivityKey(110), 0);
    // 111 is 0x6F, the end of the seventh row of sixteen. Larger and negative locations must
    // answer 0 and not be used as an index.
    for (int location : {112, 113, -1, 1000})
        EXPECT_EQ(bIsActivityKey(location), 0) << location;
}

TEST_F(KeyTableTest, AssignmentCopiesEveryMember) {
    KeyRecord key;
    key.Icon.SetClamped(42);
    key.Label.SetText("Label");
    // The escape \x2B ends at 'h', which is no hex digit, so the contents are four bytes: A4, 2B,
    // 'h' and 'i'.
    key.Contents.SetBytes(Bytes("\xA4\x2Bhi"));
    key.TextColor.SetClamped(0x123456);
    key_scratch = key;
    EXPECT_EQ(key_scratch.Icon, 42);
    EXPECT_STREQ(key_scratch.Label, "Label");
    EXPECT_EQ(key_scratch.Contents.Length(), 4);
    EXPECT_EQ(key_scratch.TextColor, 0x123456);
    // Color was not set above; FFFFFF is what a fresh record holds.
    EXPECT_EQ(key_scratch.Color, 0xFFFFFF);
}

TEST_F(KeyTableTest, SectionIsWrittenInMemberOrderAndReadBack) {
    KeyRecord key;
    key.Icon.SetClamped(7);
    key.Hidden.SetClamped(1);
    key.Label.SetText("Hello there");
    key.IconName.SetText("DOG");
    key.Contents.SetBytes(Bytes("\xA4\x2B"));
    key.FontSize.SetClamped(99);  // clamped to 72
    {
        CSettingsWriter writer("K.TXT", CSettingsWriter::CREATE_ALWAYS);
        WriteKeySection(key, writer, 2, 3);
        ASSERT_EQ(writer.Close(), 1);
    }
    const std::string text = testsupport::ReadDataFile("K.TXT");
    // Row 2, column 3 is headed [Row3,Col4]. Contents are written as two hex digits a byte, so
    // codes such as A4 stay plain text in the file. Colours are decimal: FFFFFF is 16777215.
    EXPECT_EQ(text,
              "[Row3,Col4]\r\nIcon=7\r\nColor=16777215\r\nTransparent=1\r\nIsDependent=0\r\nDependsOn=0\r\n"
              "Hidden=1\r\nLabel=Hello there\r\nIconFile=\r\nIconName=DOG\r\nContents=A42B\r\nFont=0\r\n"
              "FontSize=72\r\nBold=0\r\nItalic=0\r\nTextColor=0\r\n");

    KeyRecord back;
    EXPECT_EQ(ReadKeySection(back, text.c_str(), 2, 3), 1);
    EXPECT_EQ(back.Icon, 7);
    EXPECT_EQ(back.Hidden, 1);
    EXPECT_STREQ(back.Label, "Hello there");
    EXPECT_EQ(back.Contents.Length(), 2);
    EXPECT_EQ(back.FontSize, 72);

    // The text has no [Row1,Col1], so the result is 0 and the record keeps its old values. A
    // caller can thus tell a missing section from one that lacks some lines.
    KeyRecord untouched;
    untouched.Icon.SetClamped(9);
    EXPECT_EQ(ReadKeySection(untouched, text.c_str(), 0, 0), 0);
    EXPECT_EQ(untouched.Icon, 9);
}

TEST_F(KeyTableTest, MissingLinesTakeDefaultsAndTheNextSectionIsNotRead) {
    // Three line endings are mixed here: LF in the first section, a lone CR before [Row1,Col3] and
    // CR LF in the last. A heading must be found after each of them.
    const char* text =
        "[Row1,Col1]\nIcon=5\nColor=255\n[Row1,Col2]\nLabel=Other\nIcon=6\r"
        "[Row1,Col3]\r\nIcon=500\r\nLabel=This label is far too long for a key of the table\r\n";
    KeyRecord first;
    // A section that is found also sets the members it has no line for, so this old label must
    // give way to the empty default.
    first.Label.SetText("old");
    ASSERT_EQ(ReadKeySection(first, text, 0, 0), 1);
    EXPECT_EQ(first.Icon, 5);
    EXPECT_EQ(first.Color, 255);
    EXPECT_STREQ(first.Label, "") << "the next section's Label line is not this key's";
    EXPECT_EQ(first.Transparent, 1);

    KeyRecord second;
    ASSERT_EQ(ReadKeySection(second, text, 0, 1), 1);
    EXPECT_EQ(second.Icon, 6);
    EXPECT_STREQ(second.Label, "Other");

    KeyRecord third;
    // Takes away refusals counted before this point, so that the 1 expected below belongs to this
    // section alone.
    TakeRefusedSettingValues();
    ASSERT_EQ(ReadKeySection(third, text, 0, 2), 1);
    EXPECT_EQ(TakeRefusedSettingValues(), 1) << "the long label is refused";
    // Numbers and texts out of range are treated differently: 500 is brought down to 143, the
    // highest icon, while a label that is too long is dropped whole, not cut.
    EXPECT_EQ(third.Icon, 143) << "clamped";
    EXPECT_STREQ(third.Label, "");
}

TEST_F(KeyTableTest, KeysFileRoundTripsAndMissingSectionsGetTheirDefaults) {
    status.Locations.SetClamped(1);
    ResetKeyTable();
    key_table[0x12].IconName.SetText("CAT");
    // By default 0x12 has icon 18 - 16 = 2, so finding 77 in the map after the reset and load
    // shows that the load rebuilt the map from the file.
    key_table[0x12].Icon.SetClamped(77);
    key_table[0x21].Contents.SetBytes(Bytes("tool text"));
    ASSERT_EQ(SaveKeysFile(), 1);
    EXPECT_EQ(keys_dirty, 0);
    const std::string saved = testsupport::ReadDataFile("VOC\\KEYS.1");
    // The same position found from either end means that the section for the grid's last key is
    // not written twice.
    EXPECT_EQ(saved.rfind("[Row5,Col9]"), saved.find("[Row5,Col9]"));
    EXPECT_EQ(saved.find("[Row1,Col10]"), std::string::npos) << "only the 5 x 9 grid";

    ResetKeyTable();
    ASSERT_EQ(LoadKeysFile(1), 1);
    EXPECT_STREQ(key_table[0x12].IconName, "CAT");
    EXPECT_EQ(key_index_map[77], 0x12);
    EXPECT_EQ(key_table[0x21].Contents.Length(), 9);
    EXPECT_EQ(bIsActivityKey(0x04), 1);
    ASSERT_EQ(SaveKeysFile(), 1);
    EXPECT_EQ(testsupport::ReadDataFile("VOC\\KEYS.1"), saved) << "saving again gives the same bytes";

    // A file with one section: every other key of the grid gets its location's defaults, and the user
    // is told the file is damaged.
    testsupport::WriteDataFile("VOC\\KEYS.2", "[Row2,Col2]\r\nIcon=99\r\n");
    testsupport::ScriptAnswers({plat::IDOK});
    ASSERT_EQ(LoadKeysFile(2), 1);
    // The grid has 5 * 9 = 45 keys and the file describes one, which leaves 44. The load still
    // returns 1, as the file was there.
    EXPECT_NE(testsupport::GetShownBoxes().back().text.find("44 keys show their default"), std::string::npos);
    EXPECT_EQ(key_table[0x11].Icon, 99);
    EXPECT_EQ(key_table[0x10].Icon, 0);
    EXPECT_EQ(bIsActivityKey(0x02), 1);
    EXPECT_EQ(key_index_map[99], 0x11);

    EXPECT_EQ(LoadKeysFile(3), 0) << "missing";
    // A missing file returns 0 but leaves nothing of the area loaded before: icon 99 is gone and
    // 0x11 is back at 17 - 16 = 1.
    EXPECT_EQ(key_table[0x11].Icon, 1);
}

TEST_F(KeyTableTest, ChangedKeysAreSavedWithTheUserAreaAndLoadedWithIt) {
    status.Locations.SetClamped(0);
    ResetKeyTable();
    key_table[0x05].Label.SetText("Saved");
    ASSERT_EQ(SaveDatabase(0, 0, 0, 0), 1);
    EXPECT_EQ(keys_dirty, 0);
    ASSERT_TRUE(testsupport::DataFileExists("VOC\\KEYS.1"));

    key_table[0x05].Label.SetText("Changed");
    // The flag is set by hand so that the save has keys to write; the writes then start failing
    // after 10 bytes.
    keys_dirty = 1;
    testsupport::FailWritesAfterBytes(10);
    testsupport::ScriptAnswers({plat::IDOK});
    EXPECT_EQ(SaveDatabase(0, 0, 0, 0), 0);
    testsupport::StopFailingWrites();
    EXPECT_EQ(keys_dirty, 1) << "a failed save keeps the keys modified";

    // Removes "Changed" from memory, so the label read next can only come from disk. Finding
    // "Saved" there shows that the failed save left the earlier file whole.
    ResetKeyTable();
    ASSERT_EQ(LoadUserAreaFiles(nullptr, 0), 1);
    EXPECT_STREQ(key_table[0x05].Label, "Saved");
    EXPECT_EQ(keys_dirty, 0);
}

// A keys file damaged in any way is told once, naming the file, and kept aside as NAME.BAD before the close
// writes it whole: the next load is silent.
TEST_F(KeyTableTest, ADamagedKeysFileIsToldOnceAndKeptAside) {
    status.Locations.SetClamped(5);
    ResetKeyTable();
    ASSERT_EQ(SaveKeysFile(), 1);
    const std::string sound = testsupport::ReadDataFile("VOC\\KEYS.1");
    const std::string host = plat::ResolvePathOrEmpty("VOC\\KEYS.1");
    ASSERT_FALSE(host.empty());
    enum class EKind { EMPTY, CUT, NUL_BYTES, FOLDER, FIFO, UNREADABLE };
    for (const EKind kind :
         {EKind::EMPTY, EKind::CUT, EKind::NUL_BYTES, EKind::FOLDER, EKind::FIFO, EKind::UNREADABLE}) {
        SCOPED_TRACE(int(kind));
        std::filesystem::remove(host);
        if (kind == EKind::FOLDER) std::filesystem::create_directory(host);
        // Opening a FIFO for reading normally waits for a writer, and none exists here, so a load
        // that simply opened it would hang the test.
        if (kind == EKind::FIFO) {
            ASSERT_EQ(mkfifo(host.c_str(), 0600), 0);
        }
        if (kind == EKind::EMPTY || kind == EKind::UNREADABLE) testsupport::WriteDataFile("VOC\\KEYS.1", "");
        if (kind == EKind::CUT) testsupport::WriteDataFile("VOC\\KEYS.1", sound.substr(0, sound.size() / 2));
        if (kind == EKind::NUL_BYTES)
            testsupport::WriteDataFile("VOC\\KEYS.1", std::string(sound.size(), '\0'));
        // The file is empty as well, so it counts as damaged even for a user whom mode 0 does not
        // stop, such as root.
        if (kind == EKind::UNREADABLE) {
            ASSERT_EQ(chmod(host.c_str(), 0), 0);
        }
        const size_t boxes = testsupport::GetShownBoxes().size();
        testsupport::ScriptAnswers({plat::IDOK});
        LoadKeysFile(1);
        ASSERT_EQ(testsupport::GetShownBoxes().size(), boxes + 1);
        EXPECT_TRUE(testsupport::bNamesFile(testsupport::GetShownBoxes().back().text, "VOC/KEYS.1"));
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(host + ".BAD")));
        // The load marks the keys as modified, so that the close replaces the damaged file.
        EXPECT_EQ(keys_dirty, 1);
        ASSERT_EQ(SaveKeysFile(), 1);
        // No answer is scripted for this load, since it must not show a box.
        LoadKeysFile(1);
        EXPECT_EQ(testsupport::GetShownBoxes().size(), boxes + 1) << "told once";
        // Cleared so that the next kind cannot pass the .BAD check on what this one left behind.
        std::filesystem::remove_all(host + ".BAD");
    }
}

// Damaged key files (random bytes spliced into a sound one) load without harm: every key keeps an icon
// code in range and the icon map points only at keys that carry that icon.
// Over-long values in a keys file: the keys keep their defaults and the user is told once.
TEST_F(KeyTableTest, OverLongValuesGiveOneMessage) {
    status.Locations.SetClamped(5);
    std::string text;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            text += "[Row" + std::to_string(row) + ",Col" + std::to_string(column) +
                    "]\r\nLabel=" + std::string(200, 'L') + "\r\nIconName=" + std::string(200, 'N') + "\r\n";
    testsupport::WriteDataFile("VOC\\KEYS.1", text);
    testsupport::ScriptAnswers({plat::IDOK});
    LoadKeysFile(1);
    const auto boxes = testsupport::GetShownBoxes();
    // The grid has 7 * 12 = 84 keys and the file only 12 sections, so keys are missing besides the
    // values that are too long. One box has to cover both.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(" values were too long"), std::string::npos) << boxes[0].text;
    EXPECT_STREQ(key_table[0].Label, "");
}

TEST_F(KeyTableTest, DamagedKeysFilesLoadIntoASoundTable) {
    status.Locations.SetClamped(5);
    ResetKeyTable();
    ASSERT_EQ(SaveKeysFile(), 1);
    const std::string sound = testsupport::ReadDataFile("VOC\\KEYS.1");
    // The fixed seed makes a failing round come back when the same build is run again.
    std::mt19937 random(7);
    reporting_on = 0;  // over-long texts are reported; the table must stay sound all the same
    for (int round = 0; round < 40; ++round) {
        // Each round starts from the sound text again, so damage does not pile up. A round splices
        // in thirty runs of one to eight equal bytes.
        std::string damaged = sound;
        for (int i = 0; i < 30; ++i) {
            const size_t at = random() % damaged.size();
            damaged.insert(at, 1 + random() % 8, char(random() % 256));
        }
        // One round in four is also cut at a random length, which may be 0.
        if (round % 4 == 0) damaged.resize(random() % damaged.size());
        testsupport::WriteDataFile("VOC\\KEYS.1", damaged);
        const size_t boxes = testsupport::GetShownBoxes().size();
        testsupport::ScriptAnswers({plat::IDOK});  // at most one box per file
        LoadKeysFile(1);
        // When the load shows no box, this call uses up the scripted answer. The count then rises
        // by one either way, no answer is left for the next round, and a second box from the load
        // would still fail the check.
        if (testsupport::GetShownBoxes().size() == boxes) plat::ShowMessageBox("unused answer", "test");
        ASSERT_EQ(testsupport::GetShownBoxes().size(), boxes + 1);
        for (const KeyRecord& key : key_table) {
            ASSERT_GE(int(key.Icon), 0);
            ASSERT_LE(int(key.Icon), 143);
        }
        // Checked from the map to the table only: after damage several keys may carry the same
        // icon while the map holds one location for it, and an icon may have no key.
        for (int icon = 0; icon < 144; ++icon) {
            if (key_index_map[icon] != NO_ICON_LOCATION) {
                ASSERT_EQ(key_table[key_index_map[icon]].Icon, icon);
            }
        }
    }
}

}  // namespace
