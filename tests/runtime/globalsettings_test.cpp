// Global settings: "Voc\QJ.INI", the dirty flag, the partial reset and saves that fail.
#include <gtest/gtest.h>

#include <string>

#include "base/GlobalSettings.h"
#include "links/BTModule.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "tests/support/testsupport.h"

namespace {

// Writes, damages and rereads the settings file, comparing exact bytes as well as the values in
// global_settings, the one object that the tests share. Read fills the object, returns 0 when it
// finds no file or section, and marks the object dirty when it had to supply values. Write(0)
// saves when the object is dirty, while Write(1) saves without a change. The text here is the
// complete default file, so the order of its lines and its CR LF ends count too.
const char DEFAULT_FILE[] =
    "[Globals]\r\n"
    "Area=1\r\n"
    "MicGain=5\r\n"
    "Brightness=6\r\n"
    "DataLogging=0\r\n"
    "Bass=6\r\n"
    "Treble=6\r\n"
    "EarBass=6\r\n"
    "EarTreble=6\r\n"
    "SystemLock=0\r\n"
    "Mp3Volume=7\r\n"
    "Mp3Bass=8\r\n"
    "Mp3Treble=8\r\n"
    "Mp3Earphone=0\r\n"
    "Mp3Source=3\r\n"
    "Mp3SpchOption=0\r\n"
    "PhoneDetect=0\r\n"
    "PhoneToneOut=6\r\n"
    "PhoneToneIn=8\r\n"
    "PhoneHeadPh=0\r\n"
    "PhoneMicPh=7\r\n"
    "KbdLayout=0\r\n"
    "PhoneRinger=0\r\n"
    "PhoneRingerVol=5\r\n"
    "PhoneNotify=0\r\n"
    "SimpleMode=0\r\n"
    "BTHighPower=0\r\n"
    "WWUseAnimation=1\r\n"
    "UseSysLockPW=0\r\n"
    "LockedKeys=0\r\n"
    "BTAutoConn=1\r\n"
    "BTSpeakerTone=6\r\n"
    "BTSpeakerBass=8\r\n"
    "BTSpeakerTreble=8\r\n"
    "BTSpkBeep=0\r\n"
    "BTPhBeep=1\r\n"
    "BTInputGainA=14\r\n"
    "BTOutputGainA=6\r\n"
    "BTInputGainB=14\r\n"
    "BTOutputGainB=6\r\n"
    "SysLockPassword=\r\n";

class GlobalSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The object outlives each test, so values set by an earlier one must be put back first.
        global_settings.SetDefaults(1);
        ASSERT_TRUE(plat::CreateFolder("Voc"));
    }

    // Reads `text` as the file; returns Read's result.
    int ReadText(const std::string& text) {
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns int.
        EXPECT_TRUE(testsupport::WriteDataFile(CGlobalSettings::FILE_NAME, text));
        return global_settings.Read();
    }
};

TEST_F(GlobalSettingsTest, DefaultFileHasTheGoldenBytes) {
    ASSERT_EQ(1, global_settings.Write(1));
    // The folder name is in capitals here, so the file is also found when the case differs.
    EXPECT_EQ(DEFAULT_FILE, testsupport::ReadDataFile("VOC\\QJ.INI"));
    EXPECT_EQ(0, global_settings.bIsDirty());
}

TEST_F(GlobalSettingsTest, CompleteFileReadsCleanAndIsNotRewritten) {
    // A line the writer would not produce shows whether the file was rewritten.
    const std::string file = std::string(DEFAULT_FILE) + "Extra=1\r\n";
    EXPECT_EQ(1, ReadText(file));
    EXPECT_EQ(0, global_settings.bIsDirty());
    // Returns 1 although nothing is written: the result means that no save failed, not that the
    // file was touched.
    EXPECT_EQ(1, global_settings.Write(0));
    EXPECT_EQ(file, testsupport::ReadDataFile(CGlobalSettings::FILE_NAME));
}

// The file holds the forty lines; the data log's destination adds a line of its own only while it is not
// the default, so a file without it reads as complete.
TEST_F(GlobalSettingsTest, TheLogDestinationLineIsWrittenOnlyWhenNotTheDefault) {
    // Counts the lines of the expected text itself, so a setting added to it by default is noticed
    // here.
    size_t lines = 0;
    for (const char* p = DEFAULT_FILE; *p; ++p)
        lines += *p == '\n';
    EXPECT_EQ(lines, 41u) << "the section header and forty settings";
    global_settings.LogDestination.SetClamped(2);
    ASSERT_EQ(1, global_settings.Write(0));
    EXPECT_EQ(std::string(DEFAULT_FILE) + "LogDestination=2\r\n",
              testsupport::ReadDataFile(CGlobalSettings::FILE_NAME));
    EXPECT_EQ(1, global_settings.Read());
    EXPECT_EQ(2, global_settings.LogDestination);
    // The object still holds 2 from the read before, so the 0 below shows that a missing line
    // gives the default instead of leaving the old value.
    EXPECT_EQ(1, ReadText(DEFAULT_FILE));
    EXPECT_EQ(0, global_settings.LogDestination);
    EXPECT_EQ(0, global_settings.bIsDirty());
}

TEST_F(GlobalSettingsTest, ValuesAreClampedAndMissingKeysMakeTheContainerDirty) {
    std::string file = DEFAULT_FILE;
    // 9 is above the range and reads as 6.
    file.replace(file.find("Area=1"), 6, "Area=9");
    file.replace(file.find("SysLockPassword="), 16, "SysLockPassword=secret");
    EXPECT_EQ(1, ReadText(file));
    EXPECT_EQ(6, global_settings.Area);
    EXPECT_STREQ("secret", global_settings.SysLockPassword);
    // Clamping on reading does not count as a change.
    EXPECT_EQ(0, global_settings.bIsDirty());

    // Without its line Area falls back to the default 1, not to the 6 of the read before, and the
    // object turns dirty so that Write(0) completes the file.
    file.erase(file.find("Area=9\r\n"), 8);
    EXPECT_EQ(1, ReadText(file));
    EXPECT_EQ(1, global_settings.Area);
    EXPECT_EQ(1, global_settings.bIsDirty());
    EXPECT_EQ(1, global_settings.Write(0));
    // Position 0 means that the file begins with this text, so the missing line is back in its
    // usual place.
    EXPECT_EQ(0, testsupport::ReadDataFile(CGlobalSettings::FILE_NAME).find("[Globals]\r\nArea=1\r\n"));
}

TEST_F(GlobalSettingsTest, MissingFileOrSectionGivesAllDefaults) {
    // A value other than the default, so a read that left it alone would show.
    global_settings.Area.SetClamped(4);
    EXPECT_EQ(0, global_settings.Read());
    EXPECT_EQ(1, global_settings.Area);
    EXPECT_EQ(1, global_settings.bIsDirty());
    ASSERT_EQ(1, global_settings.Write(0));
    EXPECT_EQ(DEFAULT_FILE, testsupport::ReadDataFile(CGlobalSettings::FILE_NAME));

    global_settings.Area.SetClamped(4);
    // The section name lacks its last letter, so the Area=3 under it is not used.
    EXPECT_EQ(0, ReadText("[Global]\r\nArea=3\r\n"));
    EXPECT_EQ(1, global_settings.Area);
    EXPECT_EQ(1, global_settings.bIsDirty());
}

TEST_F(GlobalSettingsTest, OtherEditorsFormsReadTheSame) {
    const std::string bom = "\xEF\xBB\xBF";
    // Three line ends, each with and without the byte order mark, give six files.
    for (std::string eol : {"\n", "\r", "\r\n"}) {
        for (const std::string& start : {std::string(), bom}) {
            // The zero byte has to be added as a counted string, since a literal would end at it.
            // The password must read as "abc" without it, and a file with few settings but whole
            // lines does not count as damaged.
            EXPECT_EQ(1, ReadText(start + "[Globals]" + eol + "Area=3" + eol + "SystemLock=1" + eol +
                                  "SysLockPassword=abc" + std::string(1, '\0') + eol + "KbdLayout=7" + eol))
                << int(eol[0]) << " " << start.size();
            EXPECT_EQ(3, global_settings.Area);
            EXPECT_EQ(7, global_settings.KbdLayout);
            EXPECT_STREQ("abc", global_settings.SysLockPassword);
            EXPECT_EQ(0, global_settings.bDamagedFile());
        }
    }
}

// A file that is there but was not read whole is kept as QJ.INI.BAD, the user is told what was done, and
// the next save writes the file whole. A file that cannot be kept aside is never written over.
TEST_F(GlobalSettingsTest, ADamagedFileIsKeptAsideToldAndWrittenWholeAtTheSave) {
    struct SCase {
        const char* name;
        std::string bytes;  // "" with folder: a folder in the file's place
        bool folder;
        int area;  // what the read leaves
        const char* told;
    };
    const std::string whole = DEFAULT_FILE;
    // The good lines stand ahead of the damage, so the cases built on this text expect Area 3:
    // what could be read is used. Where no section is found, Area is the default 1.
    const std::string area3 = "[Globals]\r\nArea=3\r\nMicGain=5\r\n";
    const SCase cases[] = {
        {"no section", "[Globa1s]\r\nArea=3\r\n", false, 1, "no [Globals] section"},
        {"empty", "", false, 1, "it is empty"},
        {"cut", area3 + "Brigh", false, 3, "it is cut short"},
        // A byte changed by damage where the line still reads: a name, a digit, a line end.
        {"a name changed", area3 + "Br\xE9ghtness=6\r\n", false, 3, "some of its lines could not be read"},
        {"a digit changed", area3 + "Brightness=6q\r\n", false, 3, "some of its lines could not be read"},
        {"two lines run together", area3 + "Brightness=6XDataLogging=0\r\n", false, 3,
         "some of its lines could not be read"},
        {"folder", "", true, 1, "could not be read"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what the previous case left; an old .BAD file could otherwise pass for the copy
        // this case has to make.
        plat::DeleteFile("Voc\\QJ.INI.BAD");
        plat::DeleteFile(CGlobalSettings::FILE_NAME);
        if (c.folder) {
            // A folder under the file's name makes the read fail although something is there,
            // which differs from a missing file.
            ASSERT_TRUE(plat::CreateFolder(CGlobalSettings::FILE_NAME));
        } else {
            ASSERT_TRUE(testsupport::WriteDataFile(CGlobalSettings::FILE_NAME, c.bytes));
        }
        std::string message;
        global_settings.Read(&message);
        EXPECT_EQ(1, global_settings.bDamagedFile());
        EXPECT_EQ(c.area, global_settings.Area);
        EXPECT_NE(message.find("QJ.INI"), std::string::npos) << message;
        EXPECT_NE(message.find(c.told), std::string::npos) << message;
        EXPECT_NE(message.find("kept as Voc\\QJ.INI.BAD"), std::string::npos) << message;
        if (c.folder) {
            // The folder itself now stands under the .BAD name, and it needs RemoveFolder rather
            // than a file delete.
            EXPECT_TRUE(plat::FolderExists("Voc\\QJ.INI.BAD"));
            ASSERT_TRUE(plat::RemoveFolder("Voc\\QJ.INI.BAD"));
        } else {
            EXPECT_EQ(c.bytes, testsupport::ReadDataFile("Voc\\QJ.INI.BAD"));
        }
        EXPECT_EQ(1, global_settings.Write(0));
        // Cases that read Area 3 have just saved it. It goes back to 1 without marking the object
        // dirty, so Write(1) is needed to save, and the file can then be compared with the full
        // default text.
        global_settings.Area.SetClamped(1, 0);
        global_settings.Write(1);
        EXPECT_EQ(whole, testsupport::ReadDataFile(CGlobalSettings::FILE_NAME));
        EXPECT_EQ(1, global_settings.Read());  // whole now: nothing more to tell
        EXPECT_EQ(0, global_settings.bDamagedFile());
    }
}

TEST_F(GlobalSettingsTest, ADamagedFileThatCannotBeKeptAsideIsNeverWrittenOver) {
    const std::string damaged = "[Globa1s]\r\nArea=3\r\n";
    ASSERT_TRUE(testsupport::WriteDataFile(CGlobalSettings::FILE_NAME, damaged));
    // The inner folder keeps QJ.INI.BAD from being empty, so it does not give way to the damaged
    // file.
    ASSERT_TRUE(plat::CreateFolder("Voc\\QJ.INI.BAD\\inside"));  // blocks the copy
    std::string message;
    global_settings.Read(&message);
    EXPECT_NE(message.find("left as it is"), std::string::npos) << message;
    // Even the forced save returns 1 while leaving the file alone, so a caller cannot tell from
    // the result that nothing was stored.
    EXPECT_EQ(1, global_settings.Write(1));
    EXPECT_EQ(damaged, testsupport::ReadDataFile(CGlobalSettings::FILE_NAME));
}

TEST_F(GlobalSettingsTest, SettersMarkDirtyOnlyOnChange) {
    global_settings.Read();  // missing file: all defaults
    ASSERT_EQ(1, global_settings.Write(0));
    // The setter returns the value it stored; storing the 1 already there is no change.
    EXPECT_EQ(1, global_settings.Area.SetClamped(1, 1));
    EXPECT_EQ(0, global_settings.bIsDirty());
    // 8 is clamped to 6. The value does change, but the second argument 0 keeps it from marking
    // the object dirty.
    EXPECT_EQ(6, global_settings.Area.SetClamped(8, 0));
    EXPECT_EQ(0, global_settings.bIsDirty());
    global_settings.SysLockPassword.SetText("", 1);
    EXPECT_EQ(0, global_settings.bIsDirty());
    global_settings.SysLockPassword.SetText("pw", 1);
    EXPECT_EQ(1, global_settings.bIsDirty());
}

TEST_F(GlobalSettingsTest, TooLongPasswordIsReportedAndNotStored) {
    testsupport::ScriptAnswers({plat::IDYES});
    // The 16 characters are more than the password can hold. The text is refused as a whole rather
    // than cut, and the read still returns 1.
    EXPECT_EQ(1, ReadText("[Globals]\r\nSysLockPassword=0123456789abcdef\r\n"));
    EXPECT_STREQ("", global_settings.SysLockPassword);
    ASSERT_EQ(1u, testsupport::GetShownBoxes().size());
    EXPECT_NE(std::string::npos, testsupport::GetShownBoxes()[0].text.find("len <= MaxLen()"));
}

TEST_F(GlobalSettingsTest, ResetSparesTheDeviceWideChoicesAndSetsTheBluetoothGains) {
    // Values away from the defaults, so kept and reset settings can be told apart: Area, KbdLayout
    // and Brightness stay, while MicGain goes from 11 to 5 and the password is emptied.
    global_settings.Area.SetClamped(4);
    global_settings.KbdLayout.SetClamped(9);
    global_settings.Brightness.SetClamped(2);
    global_settings.MicGain.SetClamped(11);
    global_settings.BTInputGainA.SetClamped(1);
    global_settings.SysLockPassword.SetText("pw");
    global_settings.ResetToDefaults();
    EXPECT_EQ(4, global_settings.Area);
    EXPECT_EQ(9, global_settings.KbdLayout);
    EXPECT_EQ(2, global_settings.Brightness);
    EXPECT_EQ(5, global_settings.MicGain);
    EXPECT_STREQ("", global_settings.SysLockPassword);
    int in = 0, out = 0;
    // The gains are asked from the modules, not from the settings, so the reset must also hand the
    // values on; module 1 would otherwise not show 14 and 6.
    bt_module1.GetGains(&in, &out);
    EXPECT_EQ(14, in);
    EXPECT_EQ(6, out);
    bt_module2.GetGains(&in, &out);
    EXPECT_EQ(14, in);
    EXPECT_EQ(6, out);
}

TEST_F(GlobalSettingsTest, FailedSaveKeepsTheOldFileAndTheDirtyFlag) {
    // Puts a whole default file in place, which the failed save must leave untouched.
    ASSERT_EQ(1, global_settings.Write(1));
    global_settings.Area.SetClamped(5);
    // The first four lines take 11 + 8 + 11 + 14 = 44 bytes, so the failure comes inside the
    // DataLogging line. Writing straight over the old file would leave it cut there.
    testsupport::FailWritesAfterBytes(50);
    std::string message;
    EXPECT_EQ(0, global_settings.Write(0, &message));
    testsupport::StopFailingWrites();
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(1, global_settings.bIsDirty());
    EXPECT_EQ(DEFAULT_FILE, testsupport::ReadDataFile(CGlobalSettings::FILE_NAME));

    // The next save goes through.
    EXPECT_EQ(1, global_settings.Write(0));
    EXPECT_EQ(0, global_settings.bIsDirty());
    EXPECT_EQ(1, global_settings.Read());
    EXPECT_EQ(5, global_settings.Area);
}

}  // namespace
