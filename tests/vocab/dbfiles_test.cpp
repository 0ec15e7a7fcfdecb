/*
 * Stores records in memory, writes them with SaveDatabase or SaveAreaFile, and compares the files
 * under VOC with MakeAreaFileBytes, which renders the same area from memory. Damaged files are
 * made by editing the bytes of one known good file; a file that fails the checks has to be
 * refused, leave the loaded area as it was and be moved to a .BAD name. The tests share global
 * images, dirty flags, settings and the current user area, so the fixture and the tests reset what
 * they depend on. Answers to message boxes have to be scripted before the call that shows them.
 */
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "tests/support/fuzz_campaign.h"
#include "tests/support/vocab_fixture.h"
#include "vocab/dbase.h"
#include "vocab/dbfiles.h"

// The libFuzzer entry point, declared by hand because libFuzzer has no header for it. C linkage is
// needed for the name to match its definition. The mutation test at the end calls it directly,
// with the same bytes it then loads.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// Starts each test with user area 1 current, default settings and no area name. The base set-up
// runs first, so the values assigned here are the ones a test begins with.
class DbFilesTest : public VocabTest {
protected:
    void SetUp() override {
        VocabTest::SetUp();
        global_settings.Area.SetClamped(1, 0);
        status.SetDefaults();
        area_name[0] = 0;
        area_name_dirty = 0;
    }

    // Puts at least one record in each of the six areas of FILE_AREAS. ASSERT_EQ returns only from
    // this helper: a failed store marks the test as failed, but the caller runs on.
    static void FillSomeVocabulary() {
        ASSERT_EQ(Store(ORV_AREA, "\x01\x02", "hello "), DB_OK);
        ASSERT_EQ(
            StoreDbRecord(ORV_AREA, "\x01", 1, "one", 3, "icon", "One", 1, 0x808080, nullptr, nullptr, 0),
            DB_OK);
        ASSERT_EQ(Store(ORV_AREA, "\x07\x08\x09", "seven eight nine"), DB_OK);
        ASSERT_EQ(Store(SPELL_AREA, "\x30\x02", "spell"), DB_OK);
        ASSERT_EQ(Store(PAGE_AREA, "\x05\x00\x01", "page key"), DB_OK);
        ASSERT_EQ(Store(ACT_AREA, "\x48\x05\x00", "activity"), DB_OK);
        ASSERT_EQ(Store(DICT_AREA, "tomato", "t@meItoU"), DB_OK);
        ASSERT_EQ(Store(IR_AREA, "\x01", "\x10\x20"), DB_OK);
    }

    // The body of a sound area file (two groups, three records).
    static std::string SoundAreaFile() {
        // The images are reset twice: first so that the file holds these three records and nothing
        // else, then so that they do not stay in memory. A test that needs records of its own has
        // to store them after this call.
        InitDbImages(0);
        // The first key byte picks the group: 01 and 01 05 share group 1, and 02 03 opens group 2.
        Store(ACT_AREA, "\x01", "a");
        Store(ACT_AREA, "\x01\x05", "bb");
        Store(ACT_AREA, "\x02\x03", "ccc");
        std::string bytes = MakeAreaFileBytes(ACT_AREA);
        InitDbImages(0);
        return bytes;
    }
};

// The areas whose files the round-trip test compares. It relies on the order: saved[i] holds the
// bytes of FILE_AREAS[i].
const int FILE_AREAS[] = {ORV_AREA, SPELL_AREA, PAGE_AREA, ACT_AREA, DICT_AREA, IR_AREA};

TEST_F(DbFilesTest, UserAreaFilesRoundTripByteForByte) {
    FillSomeVocabulary();
    std::snprintf(area_name, sizeof area_name, "Home");
    area_name_dirty = 1;
    ASSERT_EQ(SaveDatabase(1, 0, 0, 0), 1);
    // A zero sum means that the save cleared the flags of the six areas and of the name together.
    EXPECT_EQ(orv_area_dirty + spell_area_dirty + page_area_dirty + act_area_dirty + dict_area_dirty +
                  ir_area_dirty + area_name_dirty,
              0);
    std::vector<std::string> saved;
    for (int area : FILE_AREAS) {
        saved.push_back(testsupport::ReadDataFile(GetAreaFileName(area, 1)));
        EXPECT_EQ(saved.back(), MakeAreaFileBytes(area)) << area;
    }
    EXPECT_EQ(testsupport::ReadDataFile("VOC\\AREA.1"), "Home");
    EXPECT_TRUE(testsupport::DataFileExists("VOC\\SETTINGS.1"));

    // Images and name are wiped, so what the checks below find has to come from the files. After
    // the second save the files still have to equal the first copies: loading and saving again may
    // not alter a byte.
    InitDbImages(0);
    area_name[0] = 0;
    ASSERT_EQ(LoadUserAreaFiles(nullptr, 1), 1);
    EXPECT_STREQ(area_name, "Home");
    EXPECT_EQ(FetchMessage(ORV_AREA, "\x01\x02"), "hello ");
    EXPECT_EQ(FetchMessage(IR_AREA, "\x01"), "\x10\x20");
    ASSERT_EQ(SaveDatabase(1, 0, 0, 0), 1);
    for (size_t i = 0; i < saved.size(); ++i)
        EXPECT_EQ(testsupport::ReadDataFile(GetAreaFileName(FILE_AREAS[i], 1)), saved[i]) << FILE_AREAS[i];
}

TEST_F(DbFilesTest, SaveWritesOnlyModifiedAreas) {
    FillSomeVocabulary();
    ASSERT_EQ(SaveDatabase(0, 0, 0, 0), 1);
    // A bare signature differs from the real file, which holds the spell record, so rewriting the
    // unmodified area would show. Only ORV_AREA changes between the two saves.
    testsupport::WriteDataFile("VOC\\SPELL.1", "DB1");  // stands for an old copy
    ASSERT_EQ(Store(ORV_AREA, "\x03", "three"), DB_OK);
    ASSERT_EQ(SaveDatabase(0, 0, 0, 0), 1);
    EXPECT_EQ(testsupport::ReadDataFile("VOC\\SPELL.1"), "DB1");
    EXPECT_EQ(testsupport::ReadDataFile("VOC\\ORVANDEL.1"), MakeAreaFileBytes(ORV_AREA));
}

TEST_F(DbFilesTest, AnEmptyAreaIsAThreeByteFile) {
    // SaveAreaFile writes for the current user area, hence the name PAGE.2. With no records,
    // nothing follows the three signature bytes.
    global_settings.Area.SetClamped(2, 0);
    ASSERT_EQ(SaveAreaFile(PAGE_AREA), 1);
    EXPECT_EQ(testsupport::ReadDataFile("VOC\\PAGE.2"), "DB1");
}

TEST_F(DbFilesTest, AnyVersionByteLoadsAndLaterBoundsMove) {
    std::string file = SoundAreaFile();
    // The third signature byte is not checked against a fixed value: DB7 loads just as DB1 does.
    file[2] = '7';
    testsupport::WriteDataFile("VOC\\SPELL.3", file);
    // The areas share one image. SPELL_AREA is empty before the load, so DICT_AREA moves up by the
    // whole loaded body, the file less its 3 signature bytes. Code that keeps the start pointer of
    // a later area across a load has to read it again.
    uint8_t* spell = SpellAreaStart;
    uint8_t* dict = DictAreaStart;
    ASSERT_EQ(LoadAreaFile(SPELL_AREA, 3), 1);
    EXPECT_EQ(SpellAreaStart, spell);
    EXPECT_EQ(DictAreaStart, dict + (file.size() - 3));
    EXPECT_EQ(FetchMessage(SPELL_AREA, "\x02\x03"), "ccc");
    EXPECT_EQ(CheckDbConsistency(), 1);
    EXPECT_EQ(LoadAreaFile(ORV_AREA, 3), 0);  // missing: nothing to do
}

TEST_F(DbFilesTest, BadAreaFilesAreRefusedAndTheAreaKept) {
    const std::string sound = SoundAreaFile();
    // Returns a copy of the good file with consecutive bytes overwritten from offset at. The
    // length stays the same, so a case damages one field and nothing else.
    auto patched = [&sound](size_t at, std::initializer_list<int> bytes) {
        std::string file = sound;
        for (int b : bytes)
            file[at++] = static_cast<char>(b);
        return file;
    };
    struct Case {
        const char* name;
        std::string file;
        const char* reason;
    };
    // Offsets begin with the 3 signature bytes. A group opens with a 6-byte link: 0x80, the
    // group's key byte and a 4-byte distance, low byte first. The first record follows at 3 + 6 =
    // 9 with a 2-byte length and a 2-byte key length. So {3, 0} at 9 gives a length of 3, {20, 0}
    // at 11 a key that overruns its record, and 9 at offset 4 puts group 9 ahead of group 2.
    const Case cases[] = {
        {"not a database", "XY1" + sound.substr(3), "damaged, or was written by another version"},
        {"truncated", sound.substr(0, sound.size() - 1), "truncated"},
        {"cut inside a link", sound + std::string("\x80\x09", 2), "main link"},
        {"record length below 4", patched(3 + 6, {3, 0}), "below 4"},
        {"link distance below 6", patched(3 + 2, {5, 0, 0, 0}), "below 6"},
        {"key longer than its record", patched(3 + 6 + 2, {20, 0}), "key is longer"},
        {"groups out of order", patched(3 + 1, {9}), "out of order"},
        {"does not fit", "DB1" + std::string(DB_MAX_MEM, '\x80'), "does not fit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case begins with one stored record, so a refused load that cleared or half filled
        // the area would no longer match before.
        InitDbImages(0);
        ASSERT_EQ(Store(ORV_AREA, "\x04", "kept"), DB_OK);
        const std::string before = MakeAreaFileBytes(ORV_AREA);
        // Four empty sections are enough for the settings to load without a box, so the single box
        // counted below belongs to the area file.
        testsupport::WriteDataFile("VOC\\SETTINGS.1",
                                   "[Settings]\r\n[Settings1]\r\n[Settings2]\r\n[Settings3]\r\n");
        testsupport::WriteDataFile("VOC\\ORVANDEL.1", c.file);
        size_t boxes = testsupport::GetShownBoxes().size();
        testsupport::ScriptAnswers({plat::IDNO});  // not the vocabulary ZEPH came with
        // A refused area file does not make the whole load fail: the result is still 1, and the
        // user learns of it from one box with the reason and the file name.
        EXPECT_EQ(LoadUserAreaFiles(nullptr, 0), 1);
        EXPECT_EQ(MakeAreaFileBytes(ORV_AREA), before);
        ASSERT_EQ(testsupport::GetShownBoxes().size(), boxes + 1);
        const std::string told = testsupport::GetShownBoxes().back().text;
        EXPECT_NE(told.find(c.reason), std::string::npos) << told;
        EXPECT_TRUE(testsupport::bNamesFile(told, "VOC/ORVANDEL.1")) << told;
        // Kept aside whole, so that no save writes over it.
        EXPECT_EQ(testsupport::ReadDataFile("VOC\\ORVANDEL.1.BAD"), c.file);
        // The file is moved, not copied, so a later load finds nothing damaged under the old name
        // to ask about again.
        EXPECT_FALSE(testsupport::DataFileExists("VOC\\ORVANDEL.1"));
        EXPECT_EQ(CheckDbConsistency(), 1);
    }
}

// A damaged area file that ZEPH came with can be put back from the built-in content; a folder in an area
// file's place is no missing file.
TEST_F(DbFilesTest, ADamagedBuiltInAreaFileCanBePutBack) {
    testsupport::WriteDataFile("VOC\\SETTINGS.1",
                               "[Settings]\r\n[Settings1]\r\n[Settings2]\r\n[Settings3]\r\n");
    testsupport::WriteDataFile("VOC\\ORVANDEL.1", "XY1 damaged");
    ASSERT_TRUE(plat::CreateFolder("VOC\\PAGE.1"));
    InitDbImages(0);
    // Answers are used in the order of the boxes: Yes puts ORV_AREA back from the built-in
    // content, No declines it for the folder found in place of PAGE.1.
    testsupport::ScriptAnswers({plat::IDYES, plat::IDNO});
    EXPECT_EQ(LoadUserAreaFiles(nullptr, 0), 1);
    const auto boxes = testsupport::GetShownBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(testsupport::bNamesFile(boxes[0].text, "VOC/ORVANDEL.1")) << boxes[0].text;
    EXPECT_TRUE(testsupport::bNamesFile(boxes[1].text, "VOC/PAGE.1")) << boxes[1].text;
    EXPECT_NE(boxes[1].text.find("it is a folder"), std::string::npos) << boxes[1].text;
    // An empty area takes 6 bytes, so a larger size shows that records were loaded.
    EXPECT_GT(GetAreaSize(ORV_AREA), 6) << "the built-in core vocabulary";
    EXPECT_EQ(testsupport::ReadDataFile("VOC\\ORVANDEL.1.BAD"), "XY1 damaged");
    EXPECT_TRUE(plat::FolderExists("VOC\\PAGE.1.BAD"));
    EXPECT_EQ(CheckDbConsistency(), 1);
}

TEST_F(DbFilesTest, DefaultDictionaryAndIrAreasReplaceTheCurrentOnes) {
    const std::string file = SoundAreaFile();
    testsupport::WriteDataFile("VOC\\DEFAULT\\IR", file);
    // This record has to vanish. The equal bytes below show that the default file replaces the
    // area and is not merged into it.
    ASSERT_EQ(Store(IR_AREA, "\x09", "old code"), DB_OK);
    LoadDefaultIrArea();
    EXPECT_EQ(MakeAreaFileBytes(IR_AREA), file);
    // The new content has not been written to the user's own file yet, so the area stays marked
    // for the next save.
    EXPECT_EQ(ir_area_dirty, 1);
    // In memory the body lacks the 3 signature bytes but is followed by the 6 bytes that an empty
    // area takes too.
    EXPECT_EQ(ir_mem_used, static_cast<int>(file.size()) - 3 + 6);

    LoadDefaultDictArea();  // no default file: the area is emptied
    EXPECT_EQ(GetAreaSize(DICT_AREA), 6);
    EXPECT_EQ(dict_area_dirty, 1);
}

TEST_F(DbFilesTest, MissingAreaNameGivesTheDefault) {
    // Room for AREA_NAME_LEN bytes and the terminating zero. The long name comes back as its first
    // 25 bytes, which end right after "twenty". The return value tells a name read from a file (1)
    // from the made-up default (0).
    char name[AREA_NAME_LEN + 1];
    EXPECT_EQ(ReadAreaName(3, name), 0);
    EXPECT_STREQ(name, "Area 3");
    ASSERT_EQ(WriteAreaName(3, "A name longer than twenty-five bytes"), 1);
    EXPECT_EQ(ReadAreaName(3, name), 1);
    EXPECT_STREQ(name, "A name longer than twenty");
}

// A name file that cannot be a name is told once, naming it, and kept aside; the area is "Area n" meanwhile.
TEST_F(DbFilesTest, ADamagedAreaNameIsToldOnceAndKeptAside) {
    testsupport::AnswerUnscriptedBoxesByDefault(true);
    // The explicit length keeps the zero bytes: built from the bare literal, the second string
    // would be empty and would not test a file of NULs.
    const std::string cases[] = {std::string("Gar\x01\x02bled", 8), std::string("\0\0\0", 3), "\x1B[2Jtitle"};
    for (const std::string& bytes : cases) {
        ASSERT_TRUE(testsupport::WriteDataFile("VOC\\AREA.4", bytes));
        const size_t first = testsupport::GetShownBoxes().size();
        char name[AREA_NAME_LEN + 1];
        EXPECT_EQ(ReadAreaName(4, name), 0);
        EXPECT_STREQ(name, "Area 4");
        // The first read moved the file away, so this one finds none and falls back to the default
        // without another box.
        EXPECT_EQ(ReadAreaName(4, name), 0);
        const auto boxes = testsupport::GetShownBoxes();
        ASSERT_EQ(boxes.size(), first + 1) << "told once";
        EXPECT_NE(boxes.back().text.find("VOC\\AREA.4"), std::string::npos) << boxes.back().text;
        // The rounds share one .BAD name, so each damaged file replaces the one kept before it.
        EXPECT_EQ(testsupport::ReadDataFile("VOC\\AREA.4.BAD"), bytes);
    }
}

TEST_F(DbFilesTest, MissingSettingsDoNotHideTheVocabulary) {
    EXPECT_EQ(LoadUserAreaFiles(nullptr, 0), 0);  // nothing at all

    testsupport::WriteDataFile("VOC\\ORVANDEL.1", SoundAreaFile());
    // With no settings file the volume has to return to the CSettings default and not stay at this
    // 3. One area file is enough for the load to count as done.
    status.Volume.SetClamped(3);
    ASSERT_EQ(LoadUserAreaFiles(nullptr, 0), 1);
    EXPECT_EQ(FetchMessage(ORV_AREA, "\x01\x05"), "bb");
    EXPECT_EQ(status.Volume, CSettings().Volume);
    EXPECT_STREQ(area_name, "Area 1");
}

TEST_F(DbFilesTest, VocabularyFolderLoadsAsUserAreaOne) {
    testsupport::WriteDataFile("VOC\\Travel\\PAGE.1", SoundAreaFile());
    testsupport::WriteDataFile("VOC\\Travel\\SETTINGS.1",
                               "[Settings]\r\n[Settings1]\r\n[Settings2]\r\n[Settings3]\r\n");
    testsupport::WriteDataFile("VOC\\Travel\\RSP\\S0102.WAV", "RIFF");
    // The files in the folder end in .1 whatever the current user area is. Here area 4 receives
    // them, so the recording lands in its own folder under RSP.
    global_settings.Area.SetClamped(4, 0);
    ASSERT_EQ(LoadUserAreaFiles("Travel", 0), 1);
    EXPECT_EQ(FetchMessage(PAGE_AREA, "\x01"), "a");
    EXPECT_EQ(testsupport::ReadDataFile("RSP\\4\\S0102.WAV"), "RIFF");
    EXPECT_STREQ(db_subdir, "");
    ExpectReports(1);
    EXPECT_EQ(LoadUserAreaFiles("..", 0), 0);
}

// A settings file in another editor's form reads the same; a damaged section loses only itself.
TEST_F(DbFilesTest, SettingsFileFormsAndDamage) {
    // Four different volumes tell the sections apart: 3 in [Settings], then 4, 5 and 6 in
    // [Settings1] to [Settings3]. A section read into the wrong slot would show.
    status.Volume.SetClamped(3);
    saved_settings1.Volume.SetClamped(4);
    saved_settings2.Volume.SetClamped(5);
    saved_settings3.Volume.SetClamped(6);
    ASSERT_TRUE(plat::CreateFolder("VOC"));
    ASSERT_EQ(WriteAllSettingsSections("VOC\\SETTINGS.1"), 1);
    const std::string crlf = testsupport::ReadDataFile("VOC\\SETTINGS.1");
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = crlf;
        // The search resumes behind the inserted text. The NUL case needs this: its replacement
        // contains the searched header again, and resuming at the same place would never end.
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
        return text;
    };
    const std::string bom = "\xEF\xBB\xBF";
    // Volumes are listed in section order. Replacing "[Settings]" leaves "[Settings1]" alone
    // because the bracket is part of the match, so the broken header costs just the first section,
    // and "[Settings2}" just the third.
    struct Case {
        const char* name;
        std::string text;
        int volumes[4];  // -1: the default
        bool warned;
    } cases[] = {
        {"CR LF", crlf, {3, 4, 5, 6}, false},
        {"LF", replaced("\r\n", "\n"), {3, 4, 5, 6}, false},
        {"CR", replaced("\r\n", "\r"), {3, 4, 5, 6}, false},
        {"byte-order mark", bom + crlf, {3, 4, 5, 6}, false},
        {"header byte", replaced("[Settings]", "[Sett1ngs]"), {-1, 4, 5, 6}, true},
        {"slot header", replaced("[Settings2]", "[Settings2}"), {3, 4, -1, 6}, true},
        {"NUL", replaced("[Settings1]\r\n", "[Settings1]\r\n" + std::string(1, '\0')), {3, 4, 5, 6}, false},
    };
    const int defaultVolume = CSettings().Volume;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loading has to overwrite this 9 in all four objects; a slot left untouched would not
        // show the 3, 4, 5 or 6 of the file.
        for (CSettings* s : {&status, &saved_settings1, &saved_settings2, &saved_settings3})
            s->Volume.SetClamped(9);
        ASSERT_TRUE(testsupport::WriteDataFile("VOC\\SETTINGS.1", c.text));
        const size_t boxes = testsupport::GetShownBoxes().size();
        // A box is scripted just for the cases that lose a section. The count below also fails if
        // a harmless form brings one up.
        if (c.warned) testsupport::ScriptAnswers({plat::IDOK});
        LoadAreaSettings(1);
        int i = 0;
        for (CSettings* s : {&status, &saved_settings1, &saved_settings2, &saved_settings3}) {
            EXPECT_EQ(s->Volume, c.volumes[i] < 0 ? defaultVolume : c.volumes[i]) << "section " << i;
            ++i;
        }
        const auto shown = testsupport::GetShownBoxes();
        ASSERT_EQ(shown.size(), boxes + (c.warned ? 1 : 0));
        if (c.warned) {
            EXPECT_NE(shown.back().text.find("SETTINGS.1"), std::string::npos) << shown.back().text;
            EXPECT_NE(shown.back().text.find("Kept: "), std::string::npos) << shown.back().text;
        }
    }
}

// A settings file cut short, or a folder in its place, is kept as SETTINGS.1.BAD and told; the next save
// writes the file whole.
TEST_F(DbFilesTest, ADamagedSettingsFileIsKeptAsideToldAndSavedWhole) {
    ASSERT_TRUE(plat::CreateFolder("VOC"));
    ASSERT_EQ(WriteAllSettingsSections("VOC\\SETTINGS.1"), 1);
    const std::string cut = testsupport::ReadDataFile("VOC\\SETTINGS.1").substr(0, 300);
    // Each round begins by deleting a regular SETTINGS.1: the first finds the one written above,
    // the second the one saved at the end of the first round.
    for (const bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "folder" : "cut");
        ASSERT_TRUE(plat::DeleteFile("VOC\\SETTINGS.1"));
        if (folder) {
            ASSERT_TRUE(plat::CreateFolder("VOC\\SETTINGS.1"));
        } else {
            ASSERT_TRUE(testsupport::WriteDataFile("VOC\\SETTINGS.1", cut));
        }
        const size_t boxes = testsupport::GetShownBoxes().size();
        testsupport::ScriptAnswers({plat::IDOK});
        LoadUserAreaFiles(nullptr, 0);
        const auto shown = testsupport::GetShownBoxes();
        ASSERT_EQ(shown.size(), boxes + 1);
        EXPECT_NE(shown.back().text.find("kept as VOC\\SETTINGS.1.BAD"), std::string::npos)
            << shown.back().text;
        // The kept copy is removed so that the second round starts without a .BAD entry.
        if (folder) {
            EXPECT_TRUE(plat::RemoveFolder("VOC\\SETTINGS.1.BAD"));
        } else {
            EXPECT_EQ(testsupport::ReadDataFile("VOC\\SETTINGS.1.BAD"), cut);
            EXPECT_TRUE(plat::DeleteFile("VOC\\SETTINGS.1.BAD"));
        }
        EXPECT_EQ(SaveAreaSettings(), 1);
        const std::string saved = testsupport::ReadDataFile("VOC\\SETTINGS.1");
        // The last section header and the last line are both present, so the save produced a
        // complete file and did not build on the 300 bytes left by the cut.
        EXPECT_NE(saved.find("\r\n[Settings3]\r\n"), std::string::npos) << "written whole";
        EXPECT_TRUE(saved.ends_with("CrntNotebook=\r\n"));
    }
}

TEST_F(DbFilesTest, AFailedSaveKeepsTheOldFilesAndTheFlags) {
    FillSomeVocabulary();
    ASSERT_EQ(SaveDatabase(1, 0, 0, 0), 1);
    const std::string old = testsupport::ReadDataFile("VOC\\ORVANDEL.1");
    // ORV_AREA changes again, then writing breaks off after 20 bytes, too few for its file. The
    // old file has to survive byte for byte, and the flag has to stay 1, because it makes the
    // retry at the end write the area.
    ASSERT_EQ(Store(ORV_AREA, "\x05", "new"), DB_OK);
    testsupport::FailWritesAfterBytes(20);
    testsupport::ScriptAnswers({plat::IDOK});
    std::string message;
    EXPECT_EQ(SaveDatabase(0, 0, 0, 0, &message), 0);
    testsupport::StopFailingWrites();
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(orv_area_dirty, 1);
    EXPECT_EQ(testsupport::ReadDataFile("VOC\\ORVANDEL.1"), old);
    EXPECT_NE(testsupport::GetShownBoxes().back().text.find("could not be saved"), std::string::npos);
    EXPECT_EQ(SaveDatabase(0, 0, 0, 0), 1);
    EXPECT_EQ(orv_area_dirty, 0);
}

TEST_F(DbFilesTest, ACorruptImageSavesOnlyTheSettings) {
    ASSERT_EQ(Store(ORV_AREA, "\x01\x02", "hello"), DB_OK);
    // The image has no signature, so the first record starts right behind its 6-byte link, and
    // offset 6 is the low byte of its length. SaveDatabase has to notice this before it writes, or
    // the broken area would reach the disk.
    OrvAreaStart[6] = 1;  // record length below 4
    ExpectReports(1);
    testsupport::ScriptAnswers({plat::IDOK});
    EXPECT_EQ(SaveDatabase(1, 0, 0, 0), 0);
    EXPECT_FALSE(testsupport::DataFileExists("VOC\\ORVANDEL.1"));
    EXPECT_TRUE(testsupport::DataFileExists("VOC\\SETTINGS.1"));
    EXPECT_EQ(orv_area_dirty, 1);
}

// Random damage to a sound file: every result is refused or loads into a sound image.
TEST_F(DbFilesTest, MutatedAreaFilesNeverBreakTheImage) {
    const std::string sound = SoundAreaFile();
    std::mt19937 rng(fuzz::Seed(99));
    int loaded = 0;
    for (int i = 0, rounds = fuzz::Rounds(20000); i < rounds; ++i) {
        std::string file = sound;
        int edits = 1 + static_cast<int>(rng() % 4);
        // The edits overwrite, cut, insert or flip a bit, at offset 3 or later. The signature
        // stays intact, so the damage reaches the checks of links and records.
        for (int e = 0; e < edits; ++e) {
            switch (rng() % 4) {
                case 0:
                    file[3 + rng() % (file.size() - 3)] = static_cast<char>(rng());
                    break;
                case 1:
                    file.resize(3 + rng() % (file.size() - 3));
                    break;
                case 2:
                    file.insert(3 + rng() % (file.size() - 3), 1, static_cast<char>(rng()));
                    break;
                default:
                    file[3 + rng() % (file.size() - 3)] ^= static_cast<char>(1 << (rng() % 8));
                    break;
            }
            // A cut can leave just the 3 signature bytes. The next edit would then compute rng() %
            // 0, so the file starts over from the good one.
            if (file.size() <= 3) file = sound;
        }
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(file.data()), file.size());
        std::string message;
        if (LoadAreaFileBytes(ACT_AREA, file, &message) == 1) ++loaded;
        // Emptying the area keeps the rounds independent and lets the final mem_used check expose
        // bytes that a round left behind.
        ClearArea(ACT_AREA);
    }
    // Without this, a loader that refused every file would pass too.
    EXPECT_GT(loaded, 0);
    EXPECT_EQ(mem_used, 36);
}

}  // namespace
