// The PC shell: the menu bar from the text table (every item works or is grayed), the user-key items, the
// welcome dialog, the screen dump, the graphics program and the program-switch items.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/Settings.h"
#include "base/txt.h"
#include "pctools/ATtools.h"
#include "pctools/graphics.h"
#include "pctools/localize.h"
#include "pctools/menucmds.h"
#include "pctools/prefs.h"
#include "pctools/wordproc.h"
#include "pctools/wwidoc.h"
#include "platform/filedialog.h"
#include "platform/menubar.h"
#include "platform/paths.h"
#include "platform/pcdialogs.h"
#include "platform/registry.h"
#include "runtime/keyqueue.h"
#include "screen/display.h"
#include "screen/filebrws.h"
#include "screen/menu.h"
#include "tests/support/device_script.h"
#include "tests/support/testsupport.h"

namespace {

using plat::ERegistryRoot;
using plat::SMenuEntry;

// Runs the PC shell's menu bar and the commands behind it in scripted surroundings. The
// application tools are set up before each test; tests that look at the bar call
// InitMainWindowTools themselves, after arranging the programs or registry entries it depends on.
// Commands mostly go through OnMenuCommand, while hooks and scripted answers play the user, and
// the records of shown boxes and started programs tell what happened. TearDown puts the shared
// status settings back to their defaults, since tests here change them.
class ShellTest : public testing::Test {
protected:
    void SetUp() override { InitApplicationTools(); }
    void TearDown() override { status.SetDefaults(); }
};

// Walks the menu depth first, in bar order, and hands fn the items alone: a submenu is entered but
// not reported, and entries of other kinds are passed over. An empty list calls nothing, so the
// tests that compare inside fn also count what they saw.
void ForEachItem(const std::vector<SMenuEntry>& entries, const std::function<void(const SMenuEntry&)>& fn) {
    for (const SMenuEntry& entry : entries) {
        if (entry.kind == SMenuEntry::EKind::SUBMENU) ForEachItem(entry.items, fn);
        if (entry.kind == SMenuEntry::EKind::ITEM) fn(entry);
    }
}

using testsupport::Read32;

TEST_F(ShellTest, TheMenuBarTakesItsCaptionsFromTheTextTableWithTheirIds) {
    InitMainWindowTools();
    const std::vector<SMenuEntry> bar = plat::GetMenuBar();
    ASSERT_EQ(bar.size(), 6u);
    EXPECT_EQ(bar[2].text, "Special &Keys");
    EXPECT_EQ(bar[3].items[4].text, "&Email");
    EXPECT_EQ(bar[4].items[2].text, "Vocabulary &Display Options");
    EXPECT_EQ(bar[4].items[2].items[1].text, "&Core Vocabulary (Sequences)");
    EXPECT_EQ(bar[4].items[2].items[2].text, "&Dynamic Activities");
    struct SCase {
        int id;
        const char* text;
    };
    const SCase cases[] = {{IDM_SCREEN_CAPTURE, "Screen &Capture\tCtrl+G"},
                           {IDM_EMAIL_MTI, "&Memory Transfer File (MTI)..."},
                           {IDM_PREFERENCES, "&Preferences..."},
                           {IDM_TOOLBOX, "Go to Toolbox    F9"},
                           {IDM_USER_KEY2, "User Key &2\tAlt+2"},
                           {IDM_VOCAB_DISPLAY, "Go to &Vocabulary Display\tF2"},
                           {32734, "&Ends with..."},
                           {IDM_HELP, "Corvale(Lite)/Talveron &ZEPH Help\tF1"}};
    for (const SCase& c : cases)
        EXPECT_EQ(plat::GetMenuItemText(c.id), c.text) << c.id;
}

TEST_F(ShellTest, EveryMenuItemEitherRunsOrIsGrayed) {
    InitMainWindowTools();
    // Counted so that the test cannot pass on a bar without grayed items, or on an empty one,
    // where the comparison would not run at all.
    int grayed = 0;
    ForEachItem(plat::GetMenuBar(), [&](const SMenuEntry& item) {
        EXPECT_EQ(!item.grayed, bIsMenuCommandAvailable(item.id)) << item.id << " " << item.text;
        grayed += item.grayed ? 1 : 0;
    });
    EXPECT_FALSE(plat::IsMenuItemEnabled(IDM_VOCAB_DISPLAY)) << "no document window";
    EXPECT_TRUE(plat::IsMenuItemEnabled(IDM_SCREEN_CAPTURE));
    EXPECT_TRUE(plat::IsMenuItemEnabled(IDM_EMAIL_BMP));
    EXPECT_GT(grayed, 0);
    EXPECT_EQ(plat::GetMenuItemText(IDM_GO_TO_FIRST_PROGRAM), "") << "the sibling programs are not installed";
}

// A fresh desktop without an office suite: the desktop's opener is the word processor. It shows files but
// starts no empty document, so New alone is grayed with the items that need a shown document; the
// vocabulary documents are written here and stay available.
TEST_F(ShellTest, WithOnlyTheDesktopOpenerEveryItemHasItsState) {
    // The set of programs has to be fixed before the bar is built, since the states checked below
    // depend on it.
    testsupport::InstallOnlyPrograms({"xdg-open"});
    InitMainWindowTools();
    std::vector<int> grayed = {IDM_NEW, IDM_SAVE, IDM_SAVE_AND_OPEN, IDM_VOCAB_DISPLAY, IDM_PLAY_WAV};
    // The edit ids are taken as a run of consecutive numbers. An id in the run without an item in
    // the bar does no harm, because the comparison goes from the items to this list.
    for (int edit = IDM_UNDO; edit <= IDM_FIND_NEXT; ++edit)
        grayed.push_back(edit);  // Undo to Find Next: a document's edit commands
    int items = 0;
    ForEachItem(plat::GetMenuBar(), [&](const SMenuEntry& item) {
        ++items;
        const bool expect_grayed = std::find(grayed.begin(), grayed.end(), item.id) != grayed.end();
        EXPECT_EQ(item.grayed, expect_grayed) << item.id << " " << item.text;
    });
    EXPECT_GT(items, 40);
    for (int id : {IDM_WWI, IDM_VOCAB_SORT, IDM_OPEN, IDM_CORE_KEY_ASSIGNMENTS, IDM_LOOKUP_VOCABULARY})
        EXPECT_TRUE(plat::IsMenuItemEnabled(id)) << id;
}

// With the user area's search turned off, the vocabulary search and both vocabulary documents only say so
// in a device message box ("Not available for <area>"), which the user closes with OK.
TEST_F(ShellTest, WithoutTheSearchTheVocabularyCommandsOnlySaySo) {
    testsupport::CDeviceScript device;
    status.NoZEPHSearch.SetClamped(1);
    for (int command : {IDM_LOOKUP_VOCABULARY, IDM_WWI, IDM_VOCAB_SORT}) {
        bool told = false;
        // The answer is arranged before the command starts, because the box waits inside
        // OnMenuCommand until OK is pressed. told is new for each command, so each one has to show
        // its own box.
        device.AtIdleWaits({[&told] {
            told = true;
            PushKeyEvent(FindMenuItemByLabel(TXT_OK), 1);
        }});
        OnMenuCommand(command);
        EXPECT_TRUE(told) << command;
        EXPECT_EQ(bWwIWindowExists(), 0) << command;
    }
    EXPECT_TRUE(testsupport::GetShownBoxes().empty()) << "no PC box";
}

// Without a mail program the start says nothing: the user hears of it on trying to send (email_test).
TEST_F(ShellTest, WithoutAMailProgramTheStartIsQuietAndTheEmailItemsStayEnabled) {
    testsupport::UninstallPrograms();
    InitMainWindowTools();
    EXPECT_TRUE(testsupport::GetShownBoxes().empty());
    for (int id : {IDM_EMAIL_MTI, IDM_EMAIL_BMP, IDM_EMAIL_RTF})
        EXPECT_TRUE(plat::IsMenuItemEnabled(id)) << id;
}

TEST_F(ShellTest, ReCaptioningKeepsStatesAndAddedItems) {
    InitMainWindowTools();
    // The made-up caption shows that LocalizeMainMenu really writes the texts again. Save, grayed
    // since the bar was built, must still be grayed afterwards.
    plat::SetMenuItemText(IDM_HELP, "changed");
    LocalizeMainMenu();
    EXPECT_EQ(plat::GetMenuItemText(IDM_HELP), "Corvale(Lite)/Talveron &ZEPH Help\tF1");
    EXPECT_FALSE(plat::IsMenuItemEnabled(IDM_SAVE));
}

TEST_F(ShellTest, UserKeyItemsShowTheMessageBetweenNameAndShortcut) {
    InitMainWindowTools();
    status.Udk1.SetBytes(reinterpret_cast<const uint8_t*>("Hello"));
    status.Udk2.SetBytes(reinterpret_cast<const uint8_t*>(""));
    status.Udk3.SetBytes(reinterpret_cast<const uint8_t*>("Hi\xA4+"));  // a function call in the message
    SetUserKeyMenuTexts(0);
    EXPECT_EQ(plat::GetMenuItemText(IDM_USER_KEY1), "User Key &1 Hello\tAlt+1");
    EXPECT_EQ(plat::GetMenuItemText(IDM_USER_KEY2), "User Key &2\tAlt+2");
    // This caption is checked in pieces: the byte 0xA4 must be gone, while the text before it and
    // the shortcut stay. What takes the place of the function call is left open.
    const std::string third = plat::GetMenuItemText(IDM_USER_KEY3);
    EXPECT_EQ(third.find('\xA4'), std::string::npos) << third;
    EXPECT_EQ(third.rfind("User Key &3 Hi", 0), 0u) << third;
    EXPECT_EQ(third.substr(third.size() - 6), "\tAlt+3");
    status.Udk1.SetBytes(reinterpret_cast<const uint8_t*>(std::string(265, 'w').c_str()));
    SetUserKeyMenuTexts(209);
    const std::string first = plat::GetMenuItemText(IDM_USER_KEY1);
    // The name with its space takes 12 characters and the tab with the shortcut 6, so a caption of
    // 255 leaves 237 for a message of 265. The cut falls on the message, and the shortcut at the
    // end survives.
    EXPECT_EQ(first.size(), 255u);
    EXPECT_EQ(first.substr(first.size() - 6), "\tAlt+1");
}

TEST_F(ShellTest, TheWelcomeDialogChangesTheStartUpPreferenceOnlyOnOk) {
    plat::SCheckDialogRequest shown;
    bool answer_ok = false;
    // The hook unticks the box in both runs and differs only in its answer, read from answer_ok at
    // the time of the call. That the preference first stays 1 and then becomes 0 is therefore due
    // to OK.
    plat::SetCheckDialogHook([&](const plat::SCheckDialogRequest& request, bool* checked) {
        shown = request;
        *checked = false;
        return answer_ok;
    });
    ShowTipsDialog();
    EXPECT_EQ(GetShowTips(), 1) << "cancelled";
    EXPECT_TRUE(shown.checked);
    EXPECT_EQ(shown.title, "Welcome - Corvale(Lite)/Talveron ZEPH");
    EXPECT_EQ(shown.body.rfind(TXT[TXT_THIS_PROGRAM_WILL_HELP], 0), 0u);
    EXPECT_NE(shown.body.find(TXT[TXT_FOR_FURTHER_ASSISTANCE_REFER]), std::string::npos)
        << "all the parts with text";
    EXPECT_EQ(shown.body.find("N/A"), std::string::npos) << "the table's entry that stands for no text";
    answer_ok = true;
    OnMenuCommand(IDM_WELCOME);
    EXPECT_EQ(GetShowTips(), 0);
}

TEST_F(ShellTest, TheScreenDumpIsABitmapOfTheDeviceScreen) {
    FillScreenRect(0, 0, 799, 599, 0xFFFFFF);
    // Corners are inclusive, so this is the single pixel at x 10, y 20. The white around it lets
    // the test notice a shift by one pixel.
    FillScreenRect(10, 20, 10, 20, 0x123456);
    ASSERT_EQ(SaveScreenCapture(), 1);
    const std::string bmp = testsupport::ReadDataFile("BMP\\SCREENDUMP.BMP");
    // 54 header bytes and 1440000 bytes of pixels, 1440054 in all. A row of 800 * 3 = 2400 bytes
    // is already a multiple of 4, so the format asks for no padding.
    ASSERT_EQ(bmp.size(), 54u + 800 * 600 * 3);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    // Little-endian header fields of the bitmap format: file size at 2, start of the pixels at 10,
    // width at 18, height at 22. The bit count at 28 is two bytes wide, so the mask there drops
    // the start of the compression field behind it.
    EXPECT_EQ(Read32(bmp, 2), bmp.size());
    EXPECT_EQ(Read32(bmp, 10), 54u);
    EXPECT_EQ(Read32(bmp, 18), 800u);
    EXPECT_EQ(Read32(bmp, 22), 600u);
    EXPECT_EQ(Read32(bmp, 28) & 0xFFFF, 24u);
    // Row 20 from the top is row 579 from the bottom: 54 + 579 * 2400 + 30 = 1389684. Blue comes
    // first in the file, so 0x12, the high byte of the screen colour, is its blue part.
    const size_t pixel = 54 + size_t(599 - 20) * 2400 + 10 * 3;  // rows bottom-up, blue green red
    EXPECT_EQ(uint8_t(bmp[pixel]), 0x12);
    EXPECT_EQ(uint8_t(bmp[pixel + 1]), 0x34);
    EXPECT_EQ(uint8_t(bmp[pixel + 2]), 0x56);
    EXPECT_EQ(uint8_t(bmp[pixel + 3]), 0xFF);
    // The dump is also remembered as the recent file of the e-mail item for bitmaps.
    EXPECT_EQ(GetRecentFile(IDM_EMAIL_BMP), plat::ResolvePathOrEmpty("BMP\\SCREENDUMP.BMP"));
}

TEST_F(ShellTest, ScreenCaptureAsksOnceThenStartsTheRegisteredProgramOnTheDump) {
    // One answer serves two captures: after No the desktop's opener is taken and stored, and the
    // second capture finds it there without asking.
    testsupport::ScriptAnswers({plat::IDNO});
    OnMenuCommand(IDM_SCREEN_CAPTURE);
    std::string program;
    ASSERT_TRUE(GetGraphicsProgram(&program));
    EXPECT_EQ(program, "/usr/bin/xdg-open");
    std::string stored;
    plat::ReadRegistryString(ERegistryRoot::CURRENT_USER, GetProgramRegistryKey() + "\\Extensions", ".BMP",
                             stored);
    EXPECT_EQ(stored, "/usr/bin/xdg-open ^.BMP");
    OnMenuCommand(IDM_SCREEN_CAPTURE);
    const std::string dump = plat::ResolvePathOrEmpty("BMP\\SCREENDUMP.BMP");
    const std::vector<std::string> expected = {"/usr/bin/xdg-open", dump};
    EXPECT_EQ(testsupport::GetStartedPrograms(), (std::vector<std::vector<std::string>>{expected, expected}));
}

TEST_F(ShellTest, ARemovedGraphicsProgramIsDroppedAndFailuresAreTold) {
    SetGraphicsProgram("/nonexistent/paint");
    std::string program;
    EXPECT_FALSE(GetGraphicsProgram(&program));
    std::string stored;
    EXPECT_FALSE(plat::ReadRegistryString(ERegistryRoot::CURRENT_USER,
                                          GetProgramRegistryKey() + "\\Extensions", ".BMP", stored));
    testsupport::FailProgramStarts();
    testsupport::ScriptAnswers({plat::IDNO, plat::IDOK});
    OnMenuCommand(IDM_SCREEN_CAPTURE);
    testsupport::UninstallPrograms();
    // Clears whatever program the capture above may have stored, so that the command has to look
    // for one afresh.
    plat::DeleteRegistryValue(ERegistryRoot::CURRENT_USER, GetProgramRegistryKey() + "\\Extensions", ".BMP");
    testsupport::ScriptAnswers({plat::IDOK});
    OnMenuCommand(IDM_SCREEN_CAPTURE);  // no opener: no question, the program dialog is cancelled
    const std::vector<plat::SMessageBoxRequest> boxes = testsupport::GetShownBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    const std::string saved_as =
        "\n\nThe screen capture is saved as " + plat::ResolvePathOrEmpty("BMP\\SCREENDUMP.BMP") + ".";
    EXPECT_EQ(boxes[1].text, "Cannot open graphics program to display screen print bitmap." + saved_as);
    EXPECT_EQ(boxes[2].text, "Cannot locate graphics program to display screen print bitmap." + saved_as);
}

// The dialogs that ask for the graphics program and the word processor start in the folder this program
// is installed in (its own executable's folder); the graphics program's offers the registered one.
TEST_F(ShellTest, TheProgramChoosersStartWhereThisProgramIsInstalled) {
    std::vector<std::string> starts;
    std::string offered;
    // Returning false is the user's cancel, hence both choosers fail; the hook only notes the
    // folder and the name each one offers.
    plat::SetOpenFilesHook([&](const plat::SOpenFilesRequest& request, std::vector<std::string>*) {
        starts.push_back(request.start_folder);
        offered = request.default_name;
        return false;
    });
    std::string program;
    // The program registered here must exist, because a removed one is dropped when it is read and
    // could not be offered.
    ASSERT_TRUE(SetGraphicsProgram("/bin/true"));
    EXPECT_FALSE(ChooseGraphicsProgram(&program));
    EXPECT_EQ(offered, "/bin/true");
    EXPECT_FALSE(ChooseWordProcessor(&program));
    // The hook refers to local variables, so it must go before they do.
    plat::SetOpenFilesHook(nullptr);
    const std::string own_folder = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    EXPECT_EQ(GetProgramFilesDir(), own_folder);
    EXPECT_EQ(starts, (std::vector<std::string>{own_folder, own_folder}));
}

TEST_F(ShellTest, TheWordProcessorIsOfferedOnceStoredAndDroppedWhenRemoved) {
    testsupport::ScriptAnswers({plat::IDNO});
    OnMenuCommand(IDM_NEW);
    OnMenuCommand(IDM_NEW);
    ASSERT_EQ(testsupport::GetShownBoxes().size(), 1u) << "asked once";
    EXPECT_EQ(testsupport::GetShownBoxes()[0].text,
              "LibreOffice Writer is the default Word Processor.\n\nDo you want to choose your own Word "
              "Processor to use?");
    // New starts the word processor without a file, so its path is the whole command line.
    const std::vector<std::string> writer = {"/usr/bin/lowriter"};
    EXPECT_EQ(testsupport::GetStartedPrograms(), (std::vector<std::vector<std::string>>{writer, writer}));
    std::string stored;
    plat::ReadRegistryString(ERegistryRoot::CURRENT_USER, GetProgramRegistryKey() + "\\Extensions", ".RTF",
                             stored);
    EXPECT_EQ(stored, "/usr/bin/lowriter ^.RTF");

    // Storing a path does not check that the program exists; the next read does, and deletes the
    // entry when the program is gone.
    ASSERT_TRUE(SetRtfAssociation("/nonexistent/writer"));
    std::string program;
    EXPECT_FALSE(GetRtfAssociation(&program)) << "a removed program is dropped";
    EXPECT_FALSE(plat::ReadRegistryString(ERegistryRoot::CURRENT_USER,
                                          GetProgramRegistryKey() + "\\Extensions", ".RTF", stored));
    testsupport::UninstallPrograms();
    testsupport::ScriptAnswers({plat::IDOK});
    OnMenuCommand(IDM_NEW);
    // The record of boxes runs on through the whole test: the question from the first New is box 0
    // and this message box 1. With no default to offer, no question comes before it.
    ASSERT_EQ(testsupport::GetShownBoxes().size(), 2u);
    EXPECT_EQ(testsupport::GetShownBoxes()[1].text, "Cannot locate Word Processor.");
}

TEST_F(ShellTest, FamilyProgramsWithAnInstallGetSwitchItems) {
    const std::string apps = FAMILY_APPS_KEY;
    // Writes a program's family entry, whose KeyName leads to the program's own key; only an
    // installed one gets the Install values there. The family entry alone must not yield a menu
    // item.
    auto add_app = [&](const std::string& name, const std::string& key, bool installed) {
        plat::WriteRegistryString(ERegistryRoot::CURRENT_USER, apps + "\\" + name, "KeyName", key);
        if (!installed) return;
        plat::WriteRegistryString(ERegistryRoot::CURRENT_USER, key + "\\Install", "Location", "/opt/" + name);
        plat::WriteRegistryString(ERegistryRoot::CURRENT_USER, key + "\\Install", "Program Name", name);
    };
    add_app("Notes", "Software\\Haldric Osvane Company\\Notes", true);
    add_app("Lost", "Software\\Haldric Osvane Company\\Lost", false);
    add_app("Quellstone ZEPH", "Software\\Haldric Osvane Company\\Quellstone ZEPH", true);
    InitMainWindowTools();  // this program's own entry was written at start-up and adds nothing
    // The first slot stays empty. The program with a shortcut of its own takes the second although
    // it was added last, and the other installed one follows it.
    EXPECT_EQ(plat::GetMenuItemText(IDM_GO_TO_FIRST_PROGRAM), "");
    EXPECT_EQ(plat::GetMenuItemText(IDM_GO_TO_SECOND_PROGRAM), "Go to &Quellstone\tCtrl+Shift+Q");
    EXPECT_EQ(plat::GetMenuItemText(IDM_GO_TO_SECOND_PROGRAM + 1), "Go to Notes");
    EXPECT_EQ(plat::GetMenuItemText(IDM_GO_TO_SECOND_PROGRAM + 2), "") << "Lost has no install location";
    EXPECT_TRUE(plat::IsMenuItemEnabled(IDM_GO_TO_SECOND_PROGRAM + 1));
    OnMenuCommand(IDM_GO_TO_SECOND_PROGRAM);
    ASSERT_EQ(testsupport::GetStartedPrograms().size(), 1u);
    // The path started is Location and Program Name joined with a slash: /opt/ plus the name, then
    // the name again.
    EXPECT_EQ(testsupport::GetStartedPrograms()[0][0], "/opt/Quellstone ZEPH/Quellstone ZEPH");
}

TEST_F(ShellTest, TheAboutItemShowsTheVersionAndTheMakersContact) {
    std::vector<plat::SAboutDialogRequest> shown;
    plat::SetAboutDialogHook(
        [&shown](const plat::SAboutDialogRequest& request) { shown.push_back(request); });
    {
        testsupport::CDeviceScript device;
        // Unlike the tests that call OnMenuCommand directly, this one chooses the item as a user
        // would and lets the device run until the choice has been handled.
        ASSERT_TRUE(device.ChooseMenu(IDM_ABOUT));
        device.RunUntilIdle();
    }
    plat::SetAboutDialogHook({});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "About Corvale(Lite)/Talveron ZEPH");
    const std::string& version = shown[0].version_text;
    EXPECT_EQ(std::count(version.begin(), version.end(), '\n'), 2) << "three lines";
    EXPECT_EQ(version.substr(version.rfind('\n') + 1), "Version 5.04.2 May 5 2010");
    EXPECT_FALSE(shown[0].contact_text.empty());
}

TEST_F(ShellTest, AFailedScreenDumpTellsWhyAndTheLastErrorTextCanBeSkipped) {
    // 1000 bytes hold the header but fall far short of the 1440054 a full dump needs, so the write
    // breaks off among the pixels.
    testsupport::FailWritesAfterBytes(1000);
    testsupport::ScriptAnswers({plat::IDOK, plat::IDOK});
    OnMenuCommand(IDM_SCREEN_CAPTURE);
    testsupport::StopFailingWrites();
    const std::vector<plat::SMessageBoxRequest> boxes = testsupport::GetShownBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].text.find("No space left on device"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(boxes[0].title, "");
    EXPECT_EQ(boxes[1].text, "Error creating screen print bitmap.") << "then the command's own message";
    EXPECT_FALSE(testsupport::DataFileExists("BMP\\SCREENDUMP.BMP")) << "no half bitmap";
    // With the argument 1 no box is shown, so the count stays at 2.
    ShowLastErrorText(1);
    EXPECT_EQ(testsupport::GetShownBoxes().size(), 2u);
}

}  // namespace
