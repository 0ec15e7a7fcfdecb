// User-area settings: the file form, reading with clamping and defaults, and saves that fail.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "tests/support/testsupport.h"

namespace {

// Every line of a section written with all defaults, in member order.
const char DEFAULT_SECTION_LINES[] =
    "CrntActivity=0\r\n"
    "CrntActRow=0\r\n"
    "ActTemplate=0\r\n"
    "ActBgColor=65535\r\n"
    "DynAct=1\r\n"
    "DynActTemp=1\r\n"
    "GetActivity=1\r\n"
    "CrntPage=1\r\n"
    "SpellPage=0\r\n"
    "Volume=10\r\n"
    "EarVolume=10\r\n"
    "Beeps=1\r\n"
    "BeepVolume=3\r\n"
    "ScanBeepVolume=3\r\n"
    "Locations=1\r\n"
    "Theme=0\r\n"
    "ThemeIcon1=0\r\n"
    "ThemeIcon2=0\r\n"
    "ThemeIcon3=0\r\n"
    "ThemeIcon4=0\r\n"
    "SpeechOn=1\r\n"
    "SpCom=2\r\n"
    "CapsLock=0\r\n"
    "IconPred=2\r\n"
    "PictPred=0\r\n"
    "SpellOneWord=0\r\n"
    "EditorLines=1\r\n"
    "IconTutor=1\r\n"
    "ITManualUpd=0\r\n"
    "ITShowActKey=0\r\n"
    "ShowIconNames=0\r\n"
    "NoRasp=0\r\n"
    "LabelsOnTop=0\r\n"
    "ExtSpeaker=0\r\n"
    "UseEarphone=0\r\n"
    "ShowEmbellished=1\r\n"
    "ShowLabels=1\r\n"
    "QwertySpell=1\r\n"
    "WhichEdit=0\r\n"
    "TextSize=2\r\n"
    "Language=0\r\n"
    "Output=0\r\n"
    "OutInternal=0\r\n"
    "BaudRate=2\r\n"
    "DelayedOutput=0\r\n"
    "Pacing=0\r\n"
    "AutoLF=1\r\n"
    "OutMethod=1\r\n"
    "IrBaudRate=1\r\n"
    "OurIrId=0\r\n"
    "IrPhoneBaud=1\r\n"
    "PhoneIrId=0\r\n"
    "IrrIrId=0\r\n"
    "IrrProtocol=1\r\n"
    "MtiBaudRate=8\r\n"
    "AudPrompts=0\r\n"
    "KeyPrompts=0\r\n"
    "TimeFormat=1\r\n"
    "DateFormat=0\r\n"
    "Synth=0\r\n"
    "NoteFgColor=0\r\n"
    "NoteBgColor=10092543\r\n"
    "WkspFgColor=0\r\n"
    "WkspBgColor=16777215\r\n"
    "MarkFgColor=16777215\r\n"
    "MarkBgColor=16724736\r\n"
    "AutoPowerDown=2\r\n"
    "AutoRepeat=0\r\n"
    "SelTech=0\r\n"
    "Rescans=3\r\n"
    "AccTime=0\r\n"
    "ReleaseTime=0\r\n"
    "AccTimeHp=10\r\n"
    "ScanType=0\r\n"
    "Manual=0\r\n"
    "ScanSpeed=10\r\n"
    "ActivationDelay=10\r\n"
    "Highlight=0\r\n"
    "QuarterRC=0\r\n"
    "ScanMode1=1\r\n"
    "PredSel=0\r\n"
    "Averaging=1\r\n"
    "AutoRestart=1\r\n"
    "UseKeyRelease=0\r\n"
    "ScreenAsSwitch=0\r\n"
    "HpColor=16777215\r\n"
    "HpSize=32\r\n"
    "HorizAdjust=5\r\n"
    "VertAdjust=5\r\n"
    "ScanDirection=0\r\n"
    "ScanDirection8=0\r\n"
    "SkipTextArea=0\r\n"
    "ScanResetTime=5\r\n"
    "ScanOrder=KWT\r\n"
    "Tracker=1\r\n"
    "FieldOfView=0\r\n"
    "Gesturing=0\r\n"
    "GestDelayTime=10\r\n"
    "GestOrientation=0\r\n"
    "GestReps=2\r\n"
    "GestDistance=0\r\n"
    "CCHPMode=0\r\n"
    "HPUserKeys=1\r\n"
    "WpActive=0\r\n"
    "OrvndlPred=0\r\n"
    "WpEngine=0\r\n"
    "FirstWords=5\r\n"
    "WpUsePrevious=1\r\n"
    "WpSuggestSpell=1\r\n"
    "ExtSelArea=0\r\n"
    "LowerCase=0\r\n"
    "WpBkColor=16777164\r\n"
    "WpTxtColor=0\r\n"
    "DecMainVoice=0\r\n"
    "DecMainSpeed=2\r\n"
    "DecMainPitch=2\r\n"
    "DecMainRange=4\r\n"
    "DecPromptVoice=1\r\n"
    "DecPromptSpeed=2\r\n"
    "DecPromptPitch=1\r\n"
    "DecPromptRange=3\r\n"
    "SapiMainVoice=3\r\n"
    "SapiMainSpeed=5\r\n"
    "SapiMainPitch=4\r\n"
    "SapiMainVolume=6\r\n"
    "AcaMainVoice=0\r\n"
    "AcaMainSpeed=4\r\n"
    "AcaMainPitch=4\r\n"
    "AcaMainVolume=4\r\n"
    "AcaPromptVoice=2\r\n"
    "AcaPromptSpeed=4\r\n"
    "AcaPromptPitch=2\r\n"
    "AcaPromptVolume=4\r\n"
    "RemoteType=0\r\n"
    "IBMwidth=0\r\n"
    "IBMheight=0\r\n"
    "MACwidth=0\r\n"
    "MACheight=0\r\n"
    "ScientificCalc=0\r\n"
    "CustomColor1=16777215\r\n"
    "CustomColor2=16777215\r\n"
    "CustomColor3=16777215\r\n"
    "CustomColor4=16777215\r\n"
    "CustomColor5=16777215\r\n"
    "CustomColor6=16777215\r\n"
    "VocabMasking=0\r\n"
    "NoIconTutor=0\r\n"
    "NoZEPHSearch=0\r\n"
    "ITNeedsBuilt=0\r\n"
    "TutorOnFlyDelay=3\r\n"
    "NumTutorOnFlySeqs=3\r\n"
    "VocMaskDispOptions=1\r\n"
    "SpeakSpell=1\r\n"
    "DoMidSeqCats=1\r\n"
    "DoFirstCats=0\r\n"
    "CoreDynamicPhrases=0\r\n"
    "PageTemplate=0\r\n"
    "StoreSpellPage=0\r\n"
    "StoreQwertySpell=1\r\n"
    "VocMaskSeqLimit=0\r\n"
    "SerialDel=1B4241434B53504143452E\r\n"
    "Udk1=A42B\r\n"
    "Udk2=A465\r\n"
    "Udk3=A4A2\r\n"
    "CrntNotebook=\r\n";

// status and the three saved_settings collections are globals that outlive a test, so this fixture
// resets them each time. The tests mostly change a setting away from its default first, so that a
// value seen afterwards shows what the read or save really did.
class SettingsTest : public ::testing::Test {
protected:
    // Area 1 is what turns the name VOC\SETTINGS.X into VOC\SETTINGS.1 in the tests that do not
    // set another area. A test that changes Area needs no cleanup, because the next SetUp puts it
    // back.
    void SetUp() override {
        global_settings.SetDefaults(1);
        for (CSettings* settings : {&status, &saved_settings1, &saved_settings2, &saved_settings3}) {
            settings->SetDefaults();
        }
        // The test files live in this folder. A fatal failure here keeps the test body from
        // running, so a missing folder does not show up as a string of misleading read and write
        // errors.
        ASSERT_TRUE(plat::CreateFolder("VOC"));
    }

    // Reads `text` as the file VOC\SETTINGS.1 into status; returns Read's result.
    int ReadText(const std::string& text, int section = 0) {
        // This has to be EXPECT rather than ASSERT: the ASSERT macros return without a value and
        // do not compile in a function that returns int.
        EXPECT_TRUE(testsupport::WriteDataFile("VOC\\SETTINGS.1", text));
        return status.Read("VOC\\SETTINGS.1", section);
    }
};

// The texts of the assertion reports shown so far in this test.
std::string ShownBoxTexts() {
    // Each text is followed by a line end, so an empty result means that no box with a text was
    // shown. FailedSaveKeepsTheOldFileAndIsReported relies on that.
    std::string texts;
    for (const auto& box : testsupport::GetShownBoxes())
        texts += box.text + "\n";
    return texts;
}

// The copy ends at the first zero byte, so comparisons made through this helper do not see
// anything behind the terminator. Where the length itself matters, the tests ask Length() as well.
std::string Bytes(const uint8_t* bytes) {
    return reinterpret_cast<const char*>(bytes);
}

TEST_F(SettingsTest, DefaultSectionHasTheGoldenBytes) {
    ASSERT_EQ(1, status.Write("VOC\\SETTINGS.X", 0));
    // The comparison covers key order, values and line ends. Adding, removing or moving a written
    // setting, or changing a default, therefore means editing DEFAULT_SECTION_LINES too.
    EXPECT_EQ(std::string("[Settings]\r\n") + DEFAULT_SECTION_LINES,
              testsupport::ReadDataFile("VOC\\SETTINGS.1"));
}

// Each Write call handles one section and must leave the ones written earlier in the file, so
// after four calls the file holds the headers in the order 0 to 3.
TEST_F(SettingsTest, FourSectionsFollowEachOtherInTheAreaFile) {
    global_settings.Area.SetClamped(6, 0);
    // One section gets a value of its own, so that sections swapped or written from the wrong
    // collection would change the expected text.
    saved_settings2.Volume.SetClamped(7);
    const CSettings* collections[] = {&status, &saved_settings1, &saved_settings2, &saved_settings3};
    for (int section = 0; section < 4; ++section) {
        ASSERT_EQ(1, collections[section]->Write("VOC\\SETTINGS.X", section));
    }
    const std::string file = testsupport::ReadDataFile("VOC\\SETTINGS.6");
    std::string expected;
    for (const char* header : {"[Settings]\r\n", "[Settings1]\r\n", "[Settings2]\r\n", "[Settings3]\r\n"}) {
        std::string lines = DEFAULT_SECTION_LINES;
        // find returns the first match, which is the Volume line itself, because EarVolume=10
        // comes after it in the list. The 9 is the length of "Volume=10".
        if (strcmp(header, "[Settings2]\r\n") == 0) lines.replace(lines.find("Volume=10"), 9, "Volume=7");
        expected += header + lines;
    }
    EXPECT_EQ(expected, file);

    // The single-replace save writes the same bytes.
    saved_settings2.Volume.SetClamped(7);
    // The name carries the digit 6 already, because this save does not replace the X by the area.
    ASSERT_EQ(1, WriteAllSettingsSections("VOC\\SETTINGS.6"));
    EXPECT_EQ(expected, testsupport::ReadDataFile("VOC\\SETTINGS.6"));

    // A separate object is used so that the values can only come from the file. Reading section 3
    // into the same object must also replace the 7 left by section 2 with 10.
    CSettings loaded;
    EXPECT_EQ(1, loaded.Read("VOC\\SETTINGS.6", 2));
    EXPECT_EQ(7, loaded.Volume);
    EXPECT_EQ(1, loaded.Read("VOC\\SETTINGS.6", 3));
    EXPECT_EQ(10, loaded.Volume);
}

TEST_F(SettingsTest, ChangedValuesSurviveAWriteAndRead) {
    status.Volume.SetClamped(17);
    status.NoteBgColor.SetClamped(0x123456);
    status.ScanOrder.SetText("TWK");
    status.CrntNotebook.SetText("Diary 2");
    // The array ends in 0 because SetBytes is given no length. The zero is only the terminator and
    // does not appear in the file: the five bytes before it become A42A6869FF, with 'h' as 68 and
    // 'i' as 69.
    const uint8_t udk[] = {0xA4, 0x2A, 'h', 'i', 0xFF, 0};
    status.Udk3.SetBytes(udk);
    // SerialDel has a non-empty default, so a length of 0 after loading shows that an empty value
    // in the file is kept as empty and not replaced by the default.
    status.SerialDel.SetBytes(reinterpret_cast<const uint8_t*>(""));
    ASSERT_EQ(1, status.Write("VOC\\SETTINGS.X", 0));
    const std::string file = testsupport::ReadDataFile("VOC\\SETTINGS.1");
    // The line ends on both sides make the search match a whole line, not the beginning of a
    // longer value or the end of another key.
    EXPECT_NE(std::string::npos, file.find("\r\nUdk3=A42A6869FF\r\n"));
    EXPECT_NE(std::string::npos, file.find("\r\nSerialDel=\r\n"));

    CSettings loaded;
    ASSERT_EQ(1, loaded.Read("VOC\\SETTINGS.1", 0));
    EXPECT_EQ(17, loaded.Volume);
    EXPECT_EQ(0x123456, loaded.NoteBgColor);
    EXPECT_STREQ("TWK", loaded.ScanOrder);
    EXPECT_STREQ("Diary 2", loaded.CrntNotebook);
    EXPECT_EQ(Bytes(udk), Bytes(loaded.Udk3));
    EXPECT_EQ(0, loaded.SerialDel.Length());
}

TEST_F(SettingsTest, IntegerValuesAreClampedAndGarbageReadsAsZero) {
    struct Case {
        const char* line;
        // A reference to the live member of status, so the value is looked at after the read and
        // not when the table is built.
        CIntSetting& setting;
        int expected;
    };
    // Out-of-range numbers go to the nearest limit: 99 becomes 20, and 16777216, one above
    // 0xFFFFFF, becomes 0xFFFFFF. Numbers too long for an int end at a limit too instead of
    // wrapping round. Digits count up to the first other character, so 12abc gives 12 and abc
    // gives 0. A key with no value also gives 0, as CrntPage= does although its default is 1; only
    // an absent key takes the default.
    const Case cases[] = {
        {"Volume=99", status.Volume, 20},
        {"Volume=-3", status.Volume, 0},
        {"HpSize=0", status.HpSize, 32},
        {"AccTimeHp=1", status.AccTimeHp, 2},
        {"OutMethod=0", status.OutMethod, 1},
        {"Volume=abc", status.Volume, 0},
        {"Volume=12abc", status.Volume, 12},
        {"Volume= 7", status.Volume, 7},
        {"Volume=99999999999999999999", status.Volume, 20},
        {"HpSize=-99999999999999999999", status.HpSize, 32},
        {"Volume", status.Volume, 0},
        {"CrntPage=", status.CrntPage, 0},
        {"NoteBgColor=16777216", status.NoteBgColor, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        // Read returns 1 even for a garbage value: the result tells that the section was found,
        // not that its values were well formed.
        EXPECT_EQ(1, ReadText(std::string("[Settings]\r\n") + c.line + "\r\n")) << c.line;
        EXPECT_EQ(c.expected, c.setting) << c.line;
    }
}

TEST_F(SettingsTest, MissingFileSectionOrKeyGivesDefaults) {
    // 3 is neither the default nor a value in the files below, so finding 10 afterwards shows that
    // a failed read resets the collection and does not leave it as it was.
    status.Volume.SetClamped(3);
    std::string message;
    EXPECT_EQ(0, status.Read("VOC\\SETTINGS.1", 0, &message));
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(10, status.Volume);

    // Section 0 only: section 1 is missing.
    status.Volume.SetClamped(3);
    // A missing section gives the same result as a missing file: 0 is returned, yet the collection
    // holds defaults and can be used.
    EXPECT_EQ(0, ReadText("[Settings]\r\nVolume=4\r\n", 1));
    EXPECT_EQ(10, status.Volume);

    // A key of the next section is not taken.
    EXPECT_EQ(1, ReadText("[Settings]\r\nBeeps=0\r\n[Settings1]\r\nVolume=4\r\n", 0));
    // Volume=4 stands below the [Settings1] header, so for section 0 the key counts as absent and
    // Volume takes its default of 10.
    EXPECT_EQ(10, status.Volume);
    EXPECT_EQ(0, status.Beeps);
    EXPECT_STREQ("KWT", status.ScanOrder);
    EXPECT_EQ("\xA4\x65", Bytes(status.Udk2));

    // The header must match exactly.
    EXPECT_EQ(0, ReadText("[settings]\r\nVolume=4\r\n"));
    EXPECT_EQ(0, ReadText(" [Settings]\r\nVolume=4\r\n"));
}

TEST_F(SettingsTest, GarbageLinesAndTruncatedFilesLoseNothingElse) {
    // The junk stands before the header, between the keys and in a line with no key at all, and
    // the last line has no line end. The lines around it must still be found.
    EXPECT_EQ(1,
              ReadText("\xFF\x01garbage\r\n[Settings]\r\n=\r\n\x80\x81\x82\r\nVolume=5\r\n%%%\r\nBeeps=0\r\n"
                       "HpSize=4"));
    EXPECT_EQ(5, status.Volume);
    EXPECT_EQ(0, status.Beeps);
    EXPECT_EQ(32, status.HpSize);

    // Cut in the middle of a line: the part that is there counts.
    EXPECT_EQ(1, ReadText("[Settings]\r\nCrntActivity=5\r\nVolume=1"));
    // A complete line before the cut loads normally, and the cut Volume=1 is taken as 1, because
    // the end of the file ends a line as well.
    EXPECT_EQ(5, status.CrntActivity);
    EXPECT_EQ(1, status.Volume);
    EXPECT_EQ(1, ReadText("[Settings]\r\nUdk1=A"));
    // A lone hex digit is taken as the high half of its byte and the missing low half as 0, so A
    // gives 0xA0.
    EXPECT_EQ("\xA0", Bytes(status.Udk1));

    // Text after a zero byte is not read.
    EXPECT_EQ(1, ReadText(std::string("[Settings]\r\nVolume=6\r\n\0Beeps=0\r\n", 24)));
    EXPECT_EQ(6, status.Volume);
    EXPECT_EQ(1, status.Beeps);
}

TEST_F(SettingsTest, KeysThatArePrefixesOfOtherKeys) {
    // Theme also begins the line ThemeIcon1=5, and the other pairs are alike. Both keys of a pair
    // carry different values, so a line taken for the wrong key would show. The shorter key comes
    // first here, as it does in a written section.
    EXPECT_EQ(1, ReadText("[Settings]\r\nTheme=3\r\nThemeIcon1=5\r\nAccTime=4\r\nAccTimeHp=15\r\nDynAct=0\r\n"
                          "DynActTemp=1\r\nScanDirection=2\r\nScanDirection8=3\r\n"));
    EXPECT_EQ(3, status.Theme);
    EXPECT_EQ(5, status.ThemeIcon1);
    EXPECT_EQ(4, status.AccTime);
    EXPECT_EQ(15, status.AccTimeHp);
    EXPECT_EQ(0, status.DynAct);
    EXPECT_EQ(1, status.DynActTemp);
    EXPECT_EQ(2, status.ScanDirection);
    EXPECT_EQ(3, status.ScanDirection8);

    // Lines in another order still load when no key is preceded by a longer key it prefixes.
    EXPECT_EQ(1, ReadText("[Settings]\r\nScanType=1\r\nVolume=2\r\nTheme=4\r\nThemeIcon2=9\r\n"));
    // ScanType stands before Volume in this text but after it in a written section, so finding
    // both shows that reading does not depend on the written order.
    EXPECT_EQ(2, status.Volume);
    EXPECT_EQ(1, status.ScanType);
    EXPECT_EQ(4, status.Theme);
    EXPECT_EQ(9, status.ThemeIcon2);
}

TEST_F(SettingsTest, LfOnlyAndCrOnlyFilesRead) {
    // The doubled and reversed forms produce empty lines between the entries, which must be
    // skipped without ending the section.
    for (const char* eol : {"\n", "\r", "\r\n", "\r\n\r\n", "\n\r"}) {
        const std::string text = std::string("[Settings1]") + eol + "Volume=4" + eol + "ScanOrder=WK" + eol +
                                 "Udk1=A42B" + eol + "[Settings2]" + eol + "Volume=5" + eol;
        // Section 1 has to stop at the [Settings2] header, otherwise Volume would become 5.
        // Reading section 2 from the same text then has to pass over the first section.
        EXPECT_EQ(1, ReadText(text, 1));
        EXPECT_EQ(4, status.Volume);
        EXPECT_STREQ("WK", status.ScanOrder);
        EXPECT_EQ("\xA4\x2B", Bytes(status.Udk1));
        EXPECT_EQ(1, ReadText(text, 2));
        EXPECT_EQ(5, status.Volume);
    }
}

TEST_F(SettingsTest, TextLongerThanMaxLenIsReportedAndKeepsTheValue) {
    // One answer is scripted for the single report expected below, from the SetText call with 31
    // characters. The read from the file must not use it up.
    testsupport::ScriptAnswers({plat::IDYES});
    status.ScanOrder.SetText("KWT");
    // The 11 characters of ScanOrder are more than it can hold. The empty CrntNotebook in the same
    // file is valid, so exactly one refusal is counted.
    EXPECT_EQ(1, ReadText("[Settings]\r\nScanOrder=KWTKWTKWTKW\r\nCrntNotebook=\r\n"));
    EXPECT_STREQ("KWT", status.ScanOrder);  // read from a file: counted, not reported
    EXPECT_EQ(1, TakeRefusedSettingValues());
    // Taking the count also clears it, so a second call returns 0.
    EXPECT_EQ(0, TakeRefusedSettingValues());
    EXPECT_STREQ("", status.CrntNotebook);
    // A key that is present but empty empties the text. An absent key would have given the default
    // KWT.
    EXPECT_EQ(1, ReadText("[Settings]\r\nScanOrder=\r\n"));
    EXPECT_STREQ("", status.ScanOrder);

    status.CrntNotebook.SetText("Mine");
    // SetText returns the text now in force. 31 characters are refused as a whole, not cut, so the
    // old text comes back; 30 characters are exactly the limit and are accepted.
    EXPECT_STREQ("Mine", status.CrntNotebook.SetText(std::string(31, 'x').c_str()));
    EXPECT_STREQ(std::string(30, 'y').c_str(), status.CrntNotebook.SetText(std::string(30, 'y').c_str()));
    const std::string reports = ShownBoxTexts();
    // One box in total: the direct SetText call reported its refusal, and the refused value from
    // the file did not.
    EXPECT_EQ(1u, testsupport::GetShownBoxes().size());
    EXPECT_NE(std::string::npos, reports.find("len <= MaxLen()"));
}

TEST_F(SettingsTest, ByteStringsDecodeUpperCaseHexUpToZeroOrMaxLen) {
    struct Case {
        std::string line;
        CArraySetting& setting;
        std::string expected;
    };
    // Each pair of digits makes one byte. In a42b the a and the b count as 0, giving 04 and 20.
    // The pair ab becomes a zero byte, which ends the string at once, just as the 00 in A42B00FF
    // drops the FF. The 60 digits stand for 30 bytes, of which SerialDel keeps the first 20.
    const Case cases[] = {
        {"Udk1=A42B00FF", status.Udk1, "\xA4\x2B"},
        {"Udk1=a42b", status.Udk1, "\x04\x20"},  // lower-case digits count as 0
        {"Udk1=ab", status.Udk1, ""},
        {"Udk1=A4x1", status.Udk1, "\xA4\x01"},  // other characters count as 0
        {"Udk1=", status.Udk1, ""},
        {"SerialDel=" + std::string(60, '4'), status.SerialDel, std::string(20, '\x44')},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(1, ReadText("[Settings]\r\n" + c.line + "\r\n"));
        EXPECT_EQ(c.expected, Bytes(c.setting)) << c.line;
    }

    const std::string longBytes(300, '\x7F');
    // Bytes that are too long are cut, whereas SetText refuses text that is too long. Of the 300
    // bytes 265 stay, and the terminator is at index 265, so the storage has to be one byte larger
    // than the maximum length.
    status.Udk2.SetBytes(reinterpret_cast<const uint8_t*>(longBytes.c_str()));
    EXPECT_EQ(265, status.Udk2.Length());
    EXPECT_EQ(0, status.Udk2[265]);
}

TEST_F(SettingsTest, ReadTextLineSplitsLongLinesAndSkipsLineEnds) {
    const char* text = "abcdef\r\n\r\nxy\rz";
    const char* cursor = text;
    // One byte more than the limit of 4 passed below, for the terminator.
    char buf[5];
    // The cursor moves only past what was returned, so the rest of an overlong line comes back as
    // the next line: abcdef gives abcd and then ef.
    EXPECT_STREQ("abcd", ReadTextLine(buf, 4, &cursor));
    EXPECT_STREQ("ef", ReadTextLine(buf, 4, &cursor));
    // The empty line in between is skipped and not returned as an empty string. The single CR
    // after xy ends a line as well.
    EXPECT_STREQ("xy", ReadTextLine(buf, 4, &cursor));
    EXPECT_STREQ("z", ReadTextLine(buf, 4, &cursor));
    strcpy(buf, "keep");
    // At the end of the text the result is null and the buffer is left alone, so a caller must
    // test the result and not look for an empty buffer.
    EXPECT_EQ(nullptr, ReadTextLine(buf, 4, &cursor));
    EXPECT_STREQ("keep", buf);
}

TEST_F(SettingsTest, FailedSaveKeepsTheOldFileAndIsReported) {
    ASSERT_EQ(1, WriteAllSettingsSections("VOC\\SETTINGS.1"));
    const std::string before = testsupport::ReadDataFile("VOC\\SETTINGS.1");

    status.Volume.SetClamped(1);
    // A section is far longer than 100 bytes, so the failure comes in the middle of writing, after
    // some output has already been accepted.
    testsupport::FailWritesAfterBytes(100);
    std::string message;
    EXPECT_EQ(0, WriteAllSettingsSections("VOC\\SETTINGS.1", &message));
    EXPECT_FALSE(message.empty());
    // The one-section save has to keep the old file in the same way, both for the first section
    // and for a later one.
    EXPECT_EQ(0, status.Write("VOC\\SETTINGS.X", 0));
    EXPECT_EQ(0, saved_settings1.Write("VOC\\SETTINGS.X", 1));
    // Writes must work again before the next part, so that the read-only attribute is the only
    // reason for the failure there.
    testsupport::StopFailingWrites();
    EXPECT_EQ(before, testsupport::ReadDataFile("VOC\\SETTINGS.1"));

    // A file that cannot be created at all is told through the message too, never as a program fault.
    ASSERT_TRUE(plat::SetFileAttributes("VOC\\SETTINGS.1", plat::FILE_ATTR_READONLY));
    // Cleared so that the check below sees the message of this failure and not the one left from
    // the failed write.
    message.clear();
    EXPECT_EQ(0, status.Write("VOC\\SETTINGS.X", 0, &message));
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(ShownBoxTexts(), "");
    EXPECT_EQ(before, testsupport::ReadDataFile("VOC\\SETTINGS.1"));
}

TEST_F(SettingsTest, SaveIntoReadOnlyFolderKeepsTheOldFile) {
    ASSERT_EQ(1, status.Write("VOC\\SETTINGS.X", 0));
    const std::string before = testsupport::ReadDataFile("VOC\\SETTINGS.1");
    const std::string folder = testsupport::GetDataFolder() + "/VOC";
    // Without write permission on the folder no new file can be created in it, although the
    // existing SETTINGS.1 is not itself marked read-only.
    ASSERT_EQ(0, chmod(folder.c_str(), 0555));
    status.Volume.SetClamped(1);
    std::string message;
    EXPECT_EQ(0, status.Write("VOC\\SETTINGS.X", 0, &message));
    // The permission is restored before the checks, so that a failed check cannot leave a locked
    // folder behind.
    chmod(folder.c_str(), 0755);
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(before, testsupport::ReadDataFile("VOC\\SETTINGS.1"));
}

TEST_F(SettingsTest, FileNameTakesTheAreaDigit) {
    global_settings.Area.SetClamped(3, 0);
    EXPECT_EQ("VOC\\SETTINGS.3", MakeAreaFileName("VOC\\SETTINGS.X"));
    // Only the extension at the end is replaced. The dot and the x in the folder name v.x stay,
    // and a name without a dot comes back unchanged.
    EXPECT_EQ("v.x\\KEYS.3", MakeAreaFileName("v.x\\KEYS.X"));
    EXPECT_EQ("NODOT", MakeAreaFileName("NODOT"));
    ASSERT_EQ(1, status.Write("VOC\\SETTINGS.X", 0));
    EXPECT_TRUE(testsupport::DataFileExists("VOC\\SETTINGS.3"));
    // The four-section save takes the name as given, so a temporary name survives.
    ASSERT_EQ(1, WriteAllSettingsSections("VOC\\SETTINGS.2.NEW"));
    EXPECT_TRUE(testsupport::DataFileExists("VOC\\SETTINGS.2.NEW"));
}

TEST_F(SettingsTest, OversizedFileIsRefused) {
    // The header and the key are valid, and the padding alone puts the file 22 bytes over the
    // limit. The refusal can therefore only be due to the size, and Volume must show its default
    // of 10 and not 4.
    ASSERT_TRUE(testsupport::WriteDataFile(
        "VOC\\SETTINGS.1", "[Settings]\r\nVolume=4\r\n" + std::string(MAX_SETTINGS_FILE_BYTES, ' ')));
    std::string message;
    EXPECT_EQ(0, status.Read("VOC\\SETTINGS.1", 0, &message));
    EXPECT_NE(std::string::npos, message.find("too large"));
    EXPECT_EQ(10, status.Volume);
}

// One member of each kind is checked: a number, a text and a byte string. Each is set away from
// its default first, so a member left out of the copy would still show its default.
TEST_F(SettingsTest, CopyFromCopiesEveryMember) {
    status.Volume.SetClamped(2);
    status.ScanOrder.SetText("W");
    status.Udk1.SetBytes(reinterpret_cast<const uint8_t*>("\x01\x02"));
    saved_settings3.CopyFrom(status);
    EXPECT_EQ(2, saved_settings3.Volume);
    EXPECT_STREQ("W", saved_settings3.ScanOrder);
    EXPECT_EQ("\x01\x02", Bytes(saved_settings3.Udk1));
}

}  // namespace
