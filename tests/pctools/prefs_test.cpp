// The registry store of the PC side: preferences with their defaults, toggles, recent files and the
// window position surviving a restart, and a program key named by RegKey.txt.
#include "pctools/prefs.h"

#include <gtest/gtest.h>

#include "base/io.h"
#include "platform/registry.h"
#include "tests/support/testsupport.h"

namespace {

using plat::ERegistryRoot;

// Exercises the per-user store of preferences, recent files, window position and install record
// through the functions the program calls. SetUp lets InitRegistryKey choose the key; where it
// matters, a test then looks into the registry itself, past those functions, to see what was
// really written. Reading is not neutral here: GetPreference can store a default, so the order of
// reads and toggles decides what a test sees. TearDown clears the global test_mode for the next
// test.
class PrefsTest : public testing::Test {
protected:
    void SetUp() override { InitRegistryKey(); }
    void TearDown() override { test_mode = 0; }

    // Reads the byte straight from the registry, because asking GetPreference could itself store
    // the default and hide a missing value. False means no value is there, which the tests take as
    // proof that nothing was written.
    static bool ReadStored(const char* name, uint8_t* value) {
        return plat::ReadRegistryByte(ERegistryRoot::CURRENT_USER, GetProgramRegistryKey() + "\\Preferences",
                                      name, *value);
    }
};

TEST_F(PrefsTest, AFirstReadStoresEveryPreferenceWithItsDefault) {
    struct SCase {
        EPreference preference;
        const char* name;
        int default_value;
    };
    const SCase cases[] = {
        {PREF_SHOW_TIPS, "ShowTips", 1},
        {PREF_SHOW_INSTRUCTIONS, "ShowInstructions", 1},
        {PREF_SHOW_KEY_BACKGROUND, "ShowKeyBGinWwI", 1},
        {PREF_SHOW_ICONS_ONLY, "ShowIconsOnlyinWwI", 0},
        {PREF_SHOW_CORE_ONLY, "ShowCoreOnlyinWwI", 0},
        {PREF_SHOW_PHRASES, "ShowPhrasesinWwI", 1},
        {PREF_DRAW_ALL_ICONS_ONE_SIZE, "DrawAllIconsOneSizeinWwI", 0},
        {PREF_SHOW_SEQUENCE_CHOICES, "ShowSequenceChoices", 1},
        {PREF_SHOW_LABELS, "ShowLabels", 1},
        {PREF_WINDOWS_FILE_PICKER, "WindowsFilePicker", 1},
        {PREF_WWI_SETUP_DIALOG, "WWISetUpDialog", 1},
        {PREF_ACTIVATION_BEEPS, "ActivationBeeps", 0},
        {PREF_VOCAB_MANAGEMENT_WINDOWS_STYLE, "VocabManagementWindowsStyle", 1},
    };
    for (const SCase& c : cases) {
        // Has to come before ReadStored: this first read is what puts the default into the
        // registry.
        EXPECT_EQ(GetPreference(c.preference), c.default_value) << c.name;
        // 9 is neither default, so a read that left the variable alone could not pass for a stored
        // 0 or 1.
        uint8_t stored = 9;
        ASSERT_TRUE(ReadStored(c.name, &stored)) << c.name;
        EXPECT_EQ(stored, c.default_value) << c.name;
    }
    EXPECT_EQ(GetIconDisplaySize(), 4);
}

// Toggling depends on whether a value is stored. With none, TogglePreference answers the default
// (1 for the tips, 0 for core only) and flips nothing; the activation beeps are the exception and
// are stored as 1. Once GetPreference has stored the tips' value, the toggle turns 1 into 0.
TEST_F(PrefsTest, ToggleFlipsAStoredValueAndLeavesANeverReadOneUnwritten) {
    uint8_t stored = 0;
    EXPECT_EQ(TogglePreference(PREF_SHOW_TIPS), 1) << "the default state";
    EXPECT_FALSE(ReadStored("ShowTips", &stored));
    EXPECT_EQ(TogglePreference(PREF_SHOW_CORE_ONLY), 0);
    EXPECT_EQ(TogglePreference(PREF_ACTIVATION_BEEPS), 1) << "activation beeps are written on";
    EXPECT_TRUE(ReadStored("ActivationBeeps", &stored));
    EXPECT_EQ(stored, 1);

    GetPreference(PREF_SHOW_TIPS);
    EXPECT_EQ(TogglePreference(PREF_SHOW_TIPS), 0);
    EXPECT_EQ(GetPreference(PREF_SHOW_TIPS), 0);
    plat::WriteRegistryByte(ERegistryRoot::CURRENT_USER, GetProgramRegistryKey() + "\\Preferences",
                            "ShowTips", 7);
    EXPECT_EQ(TogglePreference(PREF_SHOW_TIPS), 0) << "anything but 0 counts as on";
}

// The phrase preference depends on the Preferences key being there. While it is missing, both the
// read and the toggle answer the default 1 and do not create it; once another preference has
// created the key, the read stores 1 and the next toggle gives 0.
TEST_F(PrefsTest, PhraseHandlingCreatesNoPreferencesKeyOfItsOwn) {
    const std::string preferences = GetProgramRegistryKey() + "\\Preferences";
    uint8_t stored = 0;
    EXPECT_EQ(GetPreference(PREF_SHOW_PHRASES), 1);
    EXPECT_EQ(TogglePreference(PREF_SHOW_PHRASES), 1);
    EXPECT_FALSE(plat::RegistryKeyExists(ERegistryRoot::CURRENT_USER, preferences));

    GetPreference(PREF_SHOW_TIPS);
    EXPECT_EQ(GetPreference(PREF_SHOW_PHRASES), 1);
    ASSERT_TRUE(ReadStored("ShowPhrasesinWwI", &stored)) << "written with its default once the key exists";
    EXPECT_EQ(TogglePreference(PREF_SHOW_PHRASES), 0);
}

TEST_F(PrefsTest, TheFilePickerPreferencesAreOffDuringTheRandomKeysTest) {
    // Both picker preferences default to 1, so their 0 comes from test_mode; the tips keep their
    // 1.
    test_mode = 1;
    EXPECT_EQ(GetPreference(PREF_WINDOWS_FILE_PICKER), 0);
    EXPECT_EQ(GetPreference(PREF_VOCAB_MANAGEMENT_WINDOWS_STYLE), 0);
    EXPECT_EQ(GetPreference(PREF_SHOW_TIPS), 1);
}

TEST_F(PrefsTest, PreferencesRecentFilesAndWindowPositionSurviveARestart) {
    // This read stores the default 1; without it the toggle would change nothing that could be
    // found after the restart.
    GetPreference(PREF_SHOW_LABELS);
    TogglePreference(PREF_SHOW_LABELS);
    SaveRecentFile("/home/u/area1.mti", IDM_EMAIL_MTI);
    SaveRecentFile("/home/u/shot.bmp", IDM_EMAIL_BMP);
    SaveRecentFile("/home/u/ignored", 12345);
    SetMyDocsDir("/home/u/docs");
    SetMyDocsDir("");
    WindowRect rect{120, 41, 0, 0};
    ASSERT_EQ(LoadSaveWindowPosition(&rect, 0), 1);

    plat::ReloadRegistry();
    InitRegistryKey();
    EXPECT_EQ(GetPreference(PREF_SHOW_LABELS), 0);
    EXPECT_EQ(GetRecentFile(IDM_EMAIL_MTI), "/home/u/area1.mti");
    EXPECT_EQ(GetRecentFile(IDM_EMAIL_BMP), "/home/u/shot.bmp");
    EXPECT_EQ(GetRecentFile(IDM_EMAIL_RTF), "");
    EXPECT_EQ(GetMyDocsDir(), "/home/u/docs");
    WindowRect read{};
    ASSERT_EQ(LoadSaveWindowPosition(&read, 1), 1);
    EXPECT_EQ(read.left, 120);
    EXPECT_EQ(read.top, 41);
    // The rectangle was saved with 0 for right and bottom, yet the loaded one spans 800 by 600
    // with inclusive edges, worked out from the corner: 120 + 799 = 919 and 41 + 599 = 640.
    EXPECT_EQ(read.right, 120 + 799);
    EXPECT_EQ(read.bottom, 41 + 599);
}

// A corner no desktop has is taken as no stored position (the rectangle's corners would pass the int range).
TEST_F(PrefsTest, AStoredPositionOutsideAnyDesktopIsNoPosition) {
    const std::string recent = GetProgramRegistryKey() + "\\recent";
    // 0x7FFFFFFF plus 799 would overflow an int, and 0x80000000 read as signed is the lowest int.
    // 40000 would add up without trouble and is still refused, so the limit lies well inside the
    // int range.
    for (const uint32_t far : {0x7FFFFFFFu, 0x80000000u, 40000u}) {
        plat::WriteRegistryDword(ERegistryRoot::CURRENT_USER, recent, "WindowUpperLeftX", far);
        plat::WriteRegistryDword(ERegistryRoot::CURRENT_USER, recent, "WindowUpperLeftY", 10);
        WindowRect rect{5, 6, 7, 8};
        EXPECT_EQ(LoadSaveWindowPosition(&rect, 1), 0) << far;
        EXPECT_EQ(rect.left, 5);
    }
    // A negative corner is stored as its unsigned bit pattern, 4294965376 for -1920, and must come
    // back signed, with the right edge at -1121.
    plat::WriteRegistryDword(ERegistryRoot::CURRENT_USER, recent, "WindowUpperLeftX", uint32_t(-1920));
    WindowRect rect{};
    ASSERT_EQ(LoadSaveWindowPosition(&rect, 1), 1) << "a screen left of the first one";
    EXPECT_EQ(rect.left, -1920);
    EXPECT_EQ(rect.right, -1920 + 799);
}

TEST_F(PrefsTest, WithoutAStoredPositionTheRectangleIsKept) {
    WindowRect rect{5, 6, 7, 8};
    EXPECT_EQ(LoadSaveWindowPosition(&rect, 1), 0);
    EXPECT_EQ(rect.left, 5);
    EXPECT_EQ(rect.right, 7);
}

TEST_F(PrefsTest, RegKeyTxtMovesEveryValueAndTheFamilyEntry) {
    EXPECT_EQ(GetProgramRegistryKey(), "Software\\Haldric Osvane Company\\Corvale(Lite)-Talveron ZEPH");
    testsupport::WriteDataFile("RegKey.txt", "Software\\Other\\Device Two\r\nsecond line");
    // SetUp chose the key before the file existed, so it has to be chosen again. The line end and
    // the second line do not become part of the name.
    InitRegistryKey();
    ASSERT_EQ(GetProgramRegistryKey(), "Software\\Other\\Device Two");
    GetPreference(PREF_SHOW_TIPS);
    SaveRecentFile("/x.mti", IDM_EMAIL_MTI);
    RegisterInstall();
    uint8_t stored = 0;
    EXPECT_TRUE(plat::ReadRegistryByte(ERegistryRoot::CURRENT_USER,
                                       "Software\\Other\\Device Two\\Preferences", "ShowTips", stored));
    std::string text;
    EXPECT_TRUE(plat::ReadRegistryString(ERegistryRoot::CURRENT_USER, "Software\\Other\\Device Two\\recent",
                                         "MTIfile", text));
    EXPECT_FALSE(GetInstallLocation().empty());
    EXPECT_FALSE(GetProgramName().empty());
    // The family entry is named after the last part of the key, Device Two, and its KeyName leads
    // back to the full key.
    ASSERT_TRUE(plat::ReadRegistryString(ERegistryRoot::CURRENT_USER,
                                         "Software\\Haldric Osvane Apps\\Device Two", "KeyName", text));
    EXPECT_EQ(text, "Software\\Other\\Device Two");
    EXPECT_FALSE(plat::RegistryKeyExists(ERegistryRoot::CURRENT_USER,
                                         "Software\\Haldric Osvane Company\\Corvale(Lite)-Talveron ZEPH"));
}

// A full disk at the first start: the install record is not written, and that raises no consistency report
// (it is no fault of the program); the next start writes it.
TEST_F(PrefsTest, AnInstallRecordThatCannotBeWrittenIsNoProgramError) {
    testsupport::CConsistencyReports reports;
    testsupport::FailWritesAfterBytes(0);
    RegisterInstall();
    testsupport::StopFailingWrites();
    EXPECT_TRUE(reports.Take().empty());
    RegisterInstall();
    EXPECT_FALSE(GetInstallLocation().empty());
}

}  // namespace
