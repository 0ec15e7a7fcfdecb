// User areas on the running device: switching keeps each area's vocabulary (also over a restart), copying
// an area, and a switch on a full disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/buffer.h"
#include "base/crt.h"
#include "base/fncodes.h"
#include "base/io.h"
#include "base/msgtext.h"
#include "base/txt_ids.h"
#include "base/upcalls.h"
#include "platform/files.h"
#include "platform/gdi.h"
#include "platform/paths.h"
#include "platform/window_input.h"
#include "runtime/function.h"
#include "runtime/keyqueue.h"
#include "screen/activity.h"
#include "screen/areamenu.h"
#include "screen/display.h"
#include "screen/icon.h"
#include "screen/keygrid.h"
#include "screen/keytable.h"
#include "screen/manageactivities.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "screen/msgbox.h"
#include "screen/overlay.h"
#include "screen/overlaylist.h"
#include "screen/page.h"
#include "screen/progress.h"
#include "screen/seqentry.h"
#include "speech/Digspch.h"
#include "speech/speech.h"
#include "tests/support/device_script.h"
#include "tests/support/prompt_script.h"
#include "tests/support/testsupport.h"
#include "vocab/dbase.h"
#include "vocab/dbfiles.h"
#include "vocab/saveset.h"

namespace {

using testsupport::CDeviceScript;

// Two sequences that differ in their last byte, so a test can put one in each area and see which
// area's vocabulary is loaded.
const std::string RECORD_KEY_A = "\x01\x02";
const std::string RECORD_KEY_B = "\x01\x03";

std::string Fetch(const std::string& key) {
    char* buf = nullptr;
    const int len = FetchDbRecord(ORV_AREA, key.data(), int(key.size()), &buf, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr, nullptr);
    std::string text = len >= 0 && buf ? std::string(buf, size_t(len)) : "<none>";
    if (buf) FreeBuffer(&buf);
    return text;
}

// Stores into the user area that is loaded now. A failed ASSERT_EQ in a helper ends the helper
// alone; the calling test is marked failed but runs on.
void Store(const std::string& key, const std::string& text) {
    ASSERT_EQ(StoreDbRecord(ORV_AREA, key.data(), int(key.size()), text.data(), int(text.size()), nullptr,
                            nullptr, 0, DB_NO_COLOR, nullptr, nullptr, 0),
              DB_OK);
}

std::string AreaName(int area) {
    char name[AREA_NAME_LEN + 1];
    GetAreaName(area, name);
    return name;
}

// The files of a user area's save set.
using FileSet = std::map<std::string, std::string>;
// Maps each path to the file's bytes. An absent file is entered as "<missing>", so comparing two
// sets also notices files that appeared or went, and WriteBack knows which ones to delete.
FileSet ReadArea(int area) {
    FileSet set;
    for (const char* name : {"ORVANDEL.X", "SPELL.X", "PAGE.X", "ACT.X", "AREA.X", "SETTINGS.X", "KEYS.X"}) {
        const std::string path = MakeVocPath(name, area);
        std::string bytes;
        set[path] = plat::ReadWholeFile(path, bytes) ? bytes : "<missing>";
    }
    return set;
}

class UserAreaDeviceTest : public testing::Test {
protected:
    // A failed assertion can leave a test while writes are still made to fail. Stopping that here
    // keeps it from reaching the next test.
    void TearDown() override { testsupport::StopFailingWrites(); }
    // Runs a device function as a key would: its code and one argument byte go into the globals
    // that ExecuteFunction reads, then the device works until idle. fn_str is left alone, so a
    // test can set a name there beforehand.
    void Run(int code, int argument = 0) {
        fn_code = uint8_t(code);
        fn_par[0] = char(argument);
        ExecuteFunction(1);
        device->RunUntilIdle();
    }
    // Ends the program and starts it again on the same data files. The old device is destroyed
    // before the new one is built, because a plain assignment would construct the second while the
    // first still exists.
    void Restart() {
        EXPECT_EQ(device->Exit(), 0);
        device.reset();
        device = std::make_unique<CDeviceScript>();
    }

    std::unique_ptr<CDeviceScript> device = std::make_unique<CDeviceScript>();
};

TEST_F(UserAreaDeviceTest, EachAreaKeepsItsVocabularyOverSwitchesAndARestart) {
    ASSERT_EQ(global_settings.Area, 1);
    Store(RECORD_KEY_A, "area one");
    Run(FN_SWITCH_USER_AREA, 2);  // SWITCH-USER-AREA 2: never used, so it starts empty
    ASSERT_EQ(global_settings.Area, 2);
    EXPECT_EQ(Fetch(RECORD_KEY_A), "<none>");
    EXPECT_EQ(AreaName(2), "Area 2");
    Store(RECORD_KEY_B, "area two");
    Run(FN_SWITCH_USER_AREA, 1);
    ASSERT_EQ(global_settings.Area, 1);
    EXPECT_EQ(Fetch(RECORD_KEY_A), "area one");
    EXPECT_EQ(Fetch(RECORD_KEY_B), "<none>");
    // Nine lies past the last user area, so the switch must be refused and area 1 stay loaded.
    Run(FN_SWITCH_USER_AREA, 9);
    EXPECT_EQ(global_settings.Area, 1) << "no such area";

    // Nothing is saved explicitly before this. What is found afterwards was written by the
    // switches and by the exit.
    Restart();
    EXPECT_EQ(global_settings.Area, 1);
    EXPECT_EQ(Fetch(RECORD_KEY_A), "area one");
    // The default name "Area 2" in other letter case, put where the function looks for its text
    // argument.
    std::snprintf(fn_str, sizeof fn_str, "AREA 2");
    Run(FN_SWITCH_USER_AREA_BY_NAME);  // by name, case ignored
    ASSERT_EQ(global_settings.Area, 2);
    EXPECT_EQ(Fetch(RECORD_KEY_B), "area two");
    EXPECT_EQ(Fetch(RECORD_KEY_A), "<none>");
}

TEST_F(UserAreaDeviceTest, CopyingAnAreaNamesTheCopyAndKeepsTheSource) {
    Store(RECORD_KEY_A, "home words");
    std::snprintf(area_name, sizeof area_name, "Home");
    // The name is changed in memory and marked as changed; the switch that follows has to carry it
    // into area 1's files, where GetAreaName finds it later.
    area_name_dirty = 1;
    Run(FN_SWITCH_USER_AREA, 2);
    // Neither the source nor the target is the current area. The copy has to load area 1 for a
    // while and then bring area 2 back.
    ASSERT_EQ(CopyUserAreaOnto(1, 5), 1);
    EXPECT_EQ(AreaName(1), "Home") << "the source keeps its name";
    EXPECT_EQ(global_settings.Area, 2) << "the area that was current";
    EXPECT_EQ(AreaName(5), "Copy of Home");
    Run(FN_SWITCH_USER_AREA, 5);
    EXPECT_EQ(Fetch(RECORD_KEY_A), "home words");
}

TEST_F(UserAreaDeviceTest, AFullDiskKeepsTheAreaBeingLeftAndTellsTheUser) {
    testsupport::WriteDataFile("VOC\\REPORTING.OFF", "");
    Store(RECORD_KEY_A, "unsaved");
    // Read after the record was stored but before any save, so equality later shows that the
    // failed save altered none of the area's files.
    const FileSet before = ReadArea(1);
    const size_t boxes = testsupport::GetShownBoxes().size();
    testsupport::ScriptAnswers({plat::IDOK});  // "The vocabulary could not be saved."
    // The save can write its first 100 bytes and then fails, which leaves it broken off in the
    // middle rather than refused at the start.
    testsupport::FailWritesAfterBytes(100);
    EXPECT_EQ(SwitchUserArea(2), 0);
    testsupport::StopFailingWrites();
    EXPECT_EQ(global_settings.Area, 1);
    // The record was in memory alone, so finding it shows that the failed switch did not unload
    // the area being left.
    EXPECT_EQ(Fetch(RECORD_KEY_A), "unsaved");
    EXPECT_EQ(ReadArea(1), before);
    EXPECT_GT(testsupport::GetShownBoxes().size(), boxes) << "the user is told";
    // With writes working again the same switch goes through, so the failed attempt left nothing
    // behind that blocks a later save.
    EXPECT_EQ(SwitchUserArea(2), 1);
    plat::DeleteFile("VOC\\REPORTING.OFF");
}

// Each area speaks with its own voice from the moment it is made current: the engine is handed the voice
// of the area switched to, not the one of the area left.
TEST_F(UserAreaDeviceTest, EachAreaSpeaksWithItsOwnVoiceAfterASwitch) {
    SetMainVoiceDefaults(4);  // BETTY in area 1
    ConfigureVoice(0, 0);
    Run(FN_SWITCH_USER_AREA, 2);  // never used: the default voice
    ASSERT_EQ(global_settings.Area, 2);
    // Empties the engine's log, speaks one word and returns everything the engine was sent. That
    // includes the voice commands, ":nb" for Betty and ":np" for the default voice.
    const auto spoken_voice = [&] {
        device->Speech().Clear();
        SpeechPutString("hello ");
        FlushSpeechText(1);
        device->RunUntilIdle();
        return device->Speech().AllText();
    };
    const std::string area_two = spoken_voice();
    EXPECT_EQ(area_two.find(":nb"), std::string::npos) << "area 1's voice left behind";
    EXPECT_NE(area_two.find(":np"), std::string::npos) << area_two;
    Run(FN_SWITCH_USER_AREA, 1);
    EXPECT_NE(spoken_voice().find(":nb"), std::string::npos) << "area 1's own voice again";
}

// Replacing an area's vocabulary asks Yes or No and then for the word "replace"; during the random-keys
// test a Yes is enough (the invented keys would never spell the word).
TEST_F(UserAreaDeviceTest, DuringTheRandomKeysTestAYesConfirmsAVocabularyLoad) {
    testsupport::AnswerPromptsFromScript(true);
    // The list records the prompts that ask for typed text. It has to start empty, since the test
    // ends by checking that the word was not asked for.
    prompts_asked.clear();
    // A fixed seed gives the same run of invented keys whenever the test runs.
    std::srand(7);
    test_mode = RANDOM_KEYS_TEST;
    int confirmed = 0;
    // An invented key may answer No, so the question is repeated until a Yes comes, at most 50
    // times.
    for (int tries = 0; tries < 50 && !confirmed; ++tries)
        confirmed = ConfirmVocabularyLoad("Replace?");
    test_mode = 0;
    testsupport::AnswerPromptsFromScript(false);
    EXPECT_EQ(confirmed, 1);
    // The streamed front() is evaluated only when the check fails, that is when the list has an
    // entry, so it is not called on an empty list.
    EXPECT_TRUE(prompts_asked.empty()) << prompts_asked.front();
}

// The overlay list: categories first, with an arrow, then the overlays, fourteen to a page in wide cells five
// to a column; More Items pages on; a category opens its own list under "Replace with:".
TEST_F(UserAreaDeviceTest, TheOverlayListPagesByFourteenAndOpensCategories) {
    // One category with a single overlay of 60 keys, then fifteen overlays of 45 keys outside it.
    // That makes 16 entries: the first page holds School and V1 to V13, the second begins with
    // V14.
    std::string maps = "#CATEGORY School\r\nMaths\r\nMaths words\r\n60\r\n0\r\n#ENDCAT\r\n";
    for (int i = 1; i <= 15; ++i)
        maps += "V" + std::to_string(i) + "\r\nOverlay " + std::to_string(i) + "\r\n45\r\n0\r\n";
    // The parsed list replaces a global one, so the old list is kept and put back at the end.
    const SVocabularyMaps kept = vocabulary_maps;
    vocabulary_maps = ParseMapsDef(maps);
    // Dark pixels at the right end of a cell's face: where a category's arrow stands.
    const auto arrow_ink = [](int cell) {
        // Cells run down the columns, five to each, and a wide cell spans three grid columns. Cell
        // 7 is row 2 of the second column: 2 << 4 | 3, location 0x23.
        int x = 0, y = 0;
        GetCellPosition((cell % 5) << 4 | (cell / 5) * 3, WIDE, &x, &y);
        const SRect16& face = screen_layout[WIDE].face;
        int dark = 0;
        // Counts black pixels in a strip 36 wide that ends 8 pixels before the face's right edge.
        // Ten rows are left out at the top and at the bottom.
        for (int dy = 10; dy < face.height - 10; ++dy)
            for (int dx = face.width - 44; dx < face.width - 8; ++dx)
                dark += GetScreenSurface().GetPixelColor(x + face.x + dx, y + face.y + dy) == 0 ? 1 : 0;
        return dark;
    };
    std::vector<int> rows, arrows;
    std::vector<std::string> titles;
    // Builds a step that notes the list on the screen and then presses a key to move on. The key
    // is captured by value because the parameter is gone by the time the step runs, while the
    // vectors belong to the test and are captured by reference.
    const auto note = [&](int push) {
        return [&, push] {
            rows.push_back(menuitems);
            titles.push_back(menutab && menutab->id == MENU_ID_OVERLAY_LIST ? "overlays" : "other");
            arrows.push_back(arrow_ink(0));
            arrows.push_back(arrow_ink(1));
            PushKeyEvent(push, 1);
        };
    };
    // The steps are set up first because ChooseVocabularyMap does not return until a choice is
    // made. One step runs at each idle wait: More Items on page one, then the first cell of page
    // two.
    device->AtIdleWaits({note(OVERLAY_LIST_MORE_ITEMS), note(OVERLAY_LIST_FIRST_CELL + 0)});
    std::string reference;
    int layout = 0;
    ASSERT_EQ(ChooseVocabularyMap(&reference, &layout, 0), 1);
    EXPECT_EQ(reference, "V14") << "the first cell of the second page";
    // Fourteen cells, More Items and Cancel make 16 items. The second page has just V14 and V15
    // left but keeps the same 16.
    EXPECT_EQ(rows, (std::vector<int>{16, 16}));
    ASSERT_EQ(arrows.size(), 4u);
    EXPECT_GT(arrows[0], 20) << "the category's arrow";
    EXPECT_EQ(arrows[1], 0);
    EXPECT_EQ(arrows[2], 0) << "no category on the second page";

    rows.clear();
    // The first press opens the School category and the second takes the first cell of its own
    // list.
    device->AtIdleWaits({note(OVERLAY_LIST_FIRST_CELL + 0), note(OVERLAY_LIST_FIRST_CELL + 0)});
    ASSERT_EQ(ChooseVocabularyMap(&reference, &layout, 0), 1);
    EXPECT_EQ(reference, "Maths");
    // The 60 keys given in the list's text are answered as layout number 7.
    EXPECT_EQ(layout, 7);
    EXPECT_EQ(rows, (std::vector<int>{16, 3})) << "the category's list: its one overlay, More Items, Cancel";
    // The titles were not cleared between the two runs, so two screens from each run make four
    // entries.
    EXPECT_EQ(titles, (std::vector<std::string>(4, "overlays")));
    vocabulary_maps = kept;
}

// ---- Copying pages and activities, the menu, and a copy cut short ----

// A switch of user area closes the document window; an area loaded for a moment (a copy) leaves it.
TEST_F(UserAreaDeviceTest, ASwitchClosesTheDocumentWindowAndACopyLeavesIt) {
    // A lambda without captures can be installed as a plain function, and it can still reach a
    // static variable. Being static, the counter keeps its value if the test is repeated, hence
    // the reset below.
    static int closed = 0;
    closed = 0;
    const auto installed = upcalls.CloseDocumentWindow;
    upcalls.CloseDocumentWindow = [] { ++closed; };
    Run(FN_SWITCH_USER_AREA, 2);
    EXPECT_EQ(closed, 1);
    // Loading an area directly is what a copy does for a moment. It changes the area but must not
    // call the hook a second time.
    ASSERT_EQ(LoadUserArea(1, 0, 0), 1);
    EXPECT_EQ(closed, 1);
    upcalls.CloseDocumentWindow = installed;
}

// The area chooser shows each area's number small in its cell's top-right corner and answers the area.
TEST_F(UserAreaDeviceTest, TheAreaChooserNumbersItsCells) {
    std::vector<int> numbered;
    // The check runs as a step, while the chooser is on the screen and waiting; the same step then
    // makes the choice that lets ChooseUserArea return.
    device->AtIdleWaits({[&] {
        const plat::CSurface& screen = GetScreenSurface();
        for (int area = 1; area <= NUM_USER_AREAS; ++area) {
            const int index = area - 1;
            int x = 0, y = 0;
            // Unlike the overlay list, the areas run along the rows, three to a row. Area 5 has
            // index 4, so row 1 and the second wide cell, location 0x13.
            GetCellPosition((index / 3) << 4 | (index % 3) * 3, WIDE, &x, &y);
            const SRect16& face = screen_layout[WIDE].face;
            bool dark = false;
            // Looks for a black pixel in the 12 columns at the right end of the face, from row 2
            // to row 11, where the small number stands.
            for (int dy = 2; dy < 12; ++dy)
                for (int dx = -12; dx < 0; ++dx)
                    dark = dark || screen.GetPixelColor(x + face.x + face.width + dx, y + face.y + dy) == 0;
            if (dark) numbered.push_back(area);
        }
        // The first area's code stands for area 1, so four more is area 5.
        PushKeyEvent(AREA_CHOICE_FIRST_AREA + 4, 1);
    }});
    EXPECT_EQ(ChooseUserArea("Choose"), 5);
    EXPECT_EQ(numbered, (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

using Steps = std::vector<std::function<void()>>;

using testsupport::Push;
// The open menu's item with this button text.
std::function<void()> ItemLabelled(int textId) {
    // The item is looked up when the step runs, not when the list of steps is built, because the
    // menu is not open before then.
    return [textId] { PushKeyEvent(FindMenuItemByLabel(textId), 1); };
}
std::function<void()> Key(const char* name) {
    return [name] { plat::PressKey(name); };
}
// The check-list cell of a page (the list is sorted by name).
int PageCell(const char* name) {
    // The position is worked out at once, so the page must exist before the steps are built. A
    // later page that sorts in front would shift the cell.
    const std::vector<int> pages = ListPages(0);
    for (size_t i = 0; i < pages.size(); ++i)
        if (StrCmpNoCase(page_names[pages[i]], name) == 0) return CHECK_LIST_FIRST_NAME + int(i);
    return -1;
}
// Gives the text of a page's key, with different answers for a page that does not exist and for a
// key that has no record.
std::string PageKey(const char* name, int location) {
    const int page = FindPageByName(name);
    if (page < 0) return "<no page>";
    char* message = nullptr;
    const int length =
        ReadPageKey(page, location, &message, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    std::string text = length >= 0 && message ? std::string(message, size_t(length)) : "<none>";
    if (message) FreeBuffer(&message);
    return text;
}
// Makes a page with one key, at location 0x00, in the current user area and returns its number.
// The checks are EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
// value.
int MakePage(const char* name, const std::string& key_text) {
    const int page = FindFreePageNumber(1);
    EXPECT_EQ(WritePageRecord(page, 1, name, nullptr), 1);
    EXPECT_EQ(WritePageKey(page, 0x00, key_text.data(), int(key_text.size()), nullptr, nullptr, 0,
                           DB_NO_COLOR, 0, 0),
              DB_OK);
    return page;
}
// Puts a save set's files back as they were read (deleting the ones that were missing).
void WriteBack(const FileSet& set) {
    for (const auto& [path, bytes] : set) {
        // A file that was absent at reading has to go again; otherwise a leftover from an
        // interrupted save would be taken for part of the restored set.
        if (bytes == "<missing>")
            plat::DeleteFile(path);
        else
            testsupport::WriteDataFile(path, bytes);
    }
}
// Every area's save set.
std::vector<FileSet> ReadAllAreas() {
    std::vector<FileSet> all;
    for (int area = 1; area <= NUM_USER_AREAS; ++area)
        all.push_back(ReadArea(area));
    return all;
}

class AreaCopyDeviceTest : public UserAreaDeviceTest {
protected:
    // The tests built on this fixture change the layout and other settings, which are global, so
    // the defaults are restored after the base class has let writes work again.
    void TearDown() override {
        UserAreaDeviceTest::TearDown();
        status.SetDefaults();
    }
    void Steps_(Steps steps) { device->AtIdleWaits(std::move(steps)); }
    // A step left over means that a list or question the test expected did not come up. The text
    // names the dialogue in question.
    void ExpectStepsUsed(const char* what) { EXPECT_EQ(device->IdleStepsLeft(), 0u) << what; }
    // Area 2 is made once (with a page named SAME) and saved; area 1 is current again.
    void MakeAreaTwo() {
        // Leaving area 1 saves it, so pages a test made there before this call are on disk
        // afterwards. Going back saves area 2 with its page in the same way.
        Run(FN_SWITCH_USER_AREA, 2);
        ASSERT_EQ(global_settings.Area, 2);
        MakePage("SAME", "old same");
        Run(FN_SWITCH_USER_AREA, 1);
        ASSERT_EQ(global_settings.Area, 1);
    }
};

TEST_F(AreaCopyDeviceTest, ChosenPagesAreCopiedToAnotherAreaReplacingSameNamedOnesOnlyAfterAYes) {
    const int copied = MakePage("COPYME", "copied key");
    // Key 0x01 has no text of its own. The hidden flag is kept apart from the key's record and has
    // to be copied in its own right.
    SetKeyHidden(copied, 0x01, 1);
    MakePage("SAME", "new same");
    MakeAreaTwo();
    // The order matters. The pass that answers No must find area 2's old SAME still there, and the
    // next pass then replaces that same page.
    for (const bool replace : {false, true}) {
        // The two pages are ticked and confirmed, area 2 is chosen, the copy is agreed to with Y,
        // and the last key answers whether pages of the same name are replaced.
        Steps_({Push(PageCell("COPYME")), Push(PageCell("SAME")), Push(CHECK_LIST_OK),
                Push(AREA_CHOICE_FIRST_AREA + 1), Key("Y"), Key(replace ? "Y" : "N")});
        EXPECT_EQ(CopyPagesToArea(0), 1);
        ExpectStepsUsed("pages, area, question, replace");
        EXPECT_EQ(global_settings.Area, 1) << "the area that was current";
        EXPECT_EQ(PageKey("SAME", 0x00), "new same");
        Run(FN_SWITCH_USER_AREA, 2);
        EXPECT_EQ(PageKey("COPYME", 0x00), "copied key");
        EXPECT_EQ(bIsKeyHidden(FindPageByName("COPYME"), 0x01), 1) << "hidden keys go along";
        EXPECT_EQ(PageKey("SAME", 0x00), replace ? "new same" : "old same");
        Run(FN_SWITCH_USER_AREA, 1);
    }
}

// The key recordings go with the copied pages, under the "Please Wait..." pop-up; a recording too big for
// the free memory stays behind with its key's recording flag ("Not enough total memory available!").
TEST_F(AreaCopyDeviceTest, CopiedPagesTakeTheirRecordingsAlongAndOneTooBigIsTold) {
    // Rewrites the page's first key with its recording flag set and adds a second one. The files
    // written below give both keys a recording.
    const int copied = MakePage("COPYME", "copied key");
    constexpr int SPOKEN = 0x00, TOO_BIG = 0x01;
    ASSERT_EQ(WritePageKey(copied, SPOKEN, "copied key", 10, nullptr, nullptr, 1, DB_NO_COLOR, 0, 0), DB_OK);
    ASSERT_EQ(WritePageKey(copied, TOO_BIG, "big key", 7, nullptr, nullptr, 1, DB_NO_COLOR, 0, 0), DB_OK);
    // A page key's recording is named after the page number, split into low and high byte, and the
    // key's location. The page number can differ between areas, so the path is rebuilt with the
    // number used there.
    const auto recording = [](int page, int key, int area) {
        const char codes[] = {char(PageLo(page)), char(PageHi(page)), char(key)};
        return std::string(BuildRecordingPath(codes, 3, 'P', area));
    };
    ASSERT_TRUE(testsupport::WriteDataFile(recording(copied, SPOKEN, 1), "voice"));
    // As many bytes as the device reports free, so this recording cannot be loaded for copying.
    ASSERT_TRUE(testsupport::WriteDataFile(recording(copied, TOO_BIG, 1),
                                           std::string(size_t(GetFreeMemory(0)), 'v')));
    MakeAreaTwo();
    // Stays at -1 if the box never comes up, which tells that case from a box shown without the
    // pop-up.
    int popup_under_box = -1;
    Steps_({Push(PageCell("COPYME")), Push(CHECK_LIST_OK), Push(AREA_CHOICE_FIRST_AREA + 1), Key("Y"),
            Key("N"), [&] {
                popup_under_box = progress_popup_active;
                plat::PressKey("Return");
            }});
    EXPECT_EQ(CopyPagesToArea(0), 1);
    ExpectStepsUsed("pages, area, question, replace, the box of the recording too big");
    EXPECT_EQ(popup_under_box, 1) << "the copy runs under the pop-up";
    EXPECT_EQ(progress_popup_active, 0);
    Run(FN_SWITCH_USER_AREA, 2);
    const int there = FindPageByName("COPYME");
    ASSERT_GT(there, 0);
    EXPECT_EQ(testsupport::ReadDataFile(recording(there, SPOKEN, 2)), "voice");
    // The two locations, 0 and 1, also serve as the indexes of this array.
    int has_recording[2] = {-1, -1};
    for (const int key : {SPOKEN, TOO_BIG}) {
        char* message = nullptr;
        ReadPageKey(there, key, &message, nullptr, nullptr, &has_recording[key], nullptr, nullptr, nullptr);
        if (message) FreeBuffer(&message);
    }
    EXPECT_EQ(has_recording[SPOKEN], 1);
    EXPECT_EQ(has_recording[TOO_BIG], 0) << "the key speaks its text, not a missing file";
    EXPECT_FALSE(plat::FileExists(recording(there, TOO_BIG, 2)));
    Run(FN_SWITCH_USER_AREA, 1);
}

TEST_F(AreaCopyDeviceTest, CancellingAPageOrActivityCopyAtAnyStepChangesNoArea) {
    MakePage("COPYME", "copied key");
    MakeAreaTwo();
    const std::vector<FileSet> before = ReadAllAreas();
    const int cell = PageCell("COPYME");
    // bPages picks which of the two copy functions runs, and bAll skips the list to tick. Pages
    // ask for the list first and then the area; activities ask for the area first.
    struct SCase {
        const char* step;
        int bPages;
        int bAll;
        Steps steps;
    } const cases[] = {
        {"page list", 1, 0, {Push(CHECK_LIST_CANCEL)}},
        {"no page ticked", 1, 0, {Push(CHECK_LIST_OK)}},
        {"area", 1, 0, {Push(cell), Push(CHECK_LIST_OK), Push(AREA_CHOICE_CANCEL)}},
        {"the current area", 1, 0, {Push(cell), Push(CHECK_LIST_OK), Push(AREA_CHOICE_FIRST_AREA)}},
        {"question", 1, 1, {Push(AREA_CHOICE_FIRST_AREA + 1), Key("N")}},
        {"activity area", 0, 1, {Push(AREA_CHOICE_CANCEL)}},
        {"activity list", 0, 0, {Push(AREA_CHOICE_FIRST_AREA + 1), Push(CHECK_LIST_CANCEL)}},
        {"activity question", 0, 1, {Push(AREA_CHOICE_FIRST_AREA + 1), Key("N")}},
    };
    for (const SCase& c : cases) {
        Steps_(c.steps);
        EXPECT_EQ(c.bPages ? CopyPagesToArea(c.bAll) : CopyActivitiesToArea(c.bAll), 0) << c.step;
        ExpectStepsUsed(c.step);
        EXPECT_EQ(global_settings.Area, 1) << c.step;
        // Compares the bytes of the save sets of all areas, so a change in an area the step never
        // mentioned is noticed too.
        EXPECT_EQ(ReadAllAreas(), before) << c.step;
    }
}

TEST_F(AreaCopyDeviceTest, ActivitiesAreCopiedAtTheEndOrInThePlaceOfASameNamedOne) {
    const int count = NumberOfActivities();
    ASSERT_GT(count, 1) << "the starter activities";
    char first[ACT_NAME_LEN + 1] = "";
    GetActivityNameAtPosition(0, first);
    const int activity = GetActivityAtPosition(0);
    // Gives the first key of the first activity a known text of six characters and sets its
    // recording flag, so both can be recognised after the copy.
    ASSERT_EQ(WriteActivityKey(activity, 0, 0, "copied", 6, nullptr, nullptr, 1, DB_NO_COLOR, 0, nullptr, 0),
              DB_OK);
    // An activity key's recording is named after four bytes made from the activity, the frame and
    // the key. The activity's number may be another one in area 3.
    const auto recording = [](int number, int area) {
        char bytes[4];
        ActivityKeyBytes(number, 0, 0, bytes);
        return std::string(BuildRecordingPath(bytes, 4, 'A', area));
    };
    ASSERT_TRUE(testsupport::WriteDataFile(recording(activity, 1), "voice"));
    Run(FN_SWITCH_USER_AREA, 3);
    // Counted before the copy, since it sets the upper limit for the number of activities
    // afterwards.
    const int count_there = NumberOfActivities();
    Run(FN_SWITCH_USER_AREA, 1);

    Steps_({Push(AREA_CHOICE_FIRST_AREA + 2), Key("Y")});  // all of them, into area 3
    EXPECT_EQ(CopyActivitiesToArea(1), 1);
    ExpectStepsUsed("area, question");
    EXPECT_EQ(global_settings.Area, 1);
    Run(FN_SWITCH_USER_AREA, 3);
    // Looked up by name, because a copy may stand at the end or in the place of an activity that
    // was there already.
    const int there = FindActivityByName(first);
    ASSERT_GE(there, 0);
    char* message = nullptr;
    ASSERT_EQ(ReadActivityKey(there, 0, 0, &message), 6);
    EXPECT_EQ(std::string(message, 6), "copied");
    FreeBuffer(&message);
    EXPECT_EQ(testsupport::ReadDataFile(recording(there, 3)), "voice") << "the recording goes with the key";
    EXPECT_GE(NumberOfActivities(), count);
    // With no name in common, both counts add up. Each shared name makes the result one smaller.
    EXPECT_LE(NumberOfActivities(), count + count_there) << "same names were replaced, not doubled";
    const int after_all = NumberOfActivities();
    Run(FN_SWITCH_USER_AREA, 1);

    // One chosen activity: its same-named copy is replaced after a yes, keeping the count.
    Steps_({Push(AREA_CHOICE_FIRST_AREA + 2), Push(CHECK_LIST_FIRST_NAME), Push(CHECK_LIST_OK), Key("Y"),
            Key("Y")});
    EXPECT_EQ(CopyActivitiesToArea(0), 1);
    ExpectStepsUsed("area, list, question, replace");
    Run(FN_SWITCH_USER_AREA, 3);
    // The copy before has already put this activity into area 3, so replacing it must not change
    // the count.
    EXPECT_EQ(NumberOfActivities(), after_all);
    Run(FN_SWITCH_USER_AREA, 1);
}

TEST_F(AreaCopyDeviceTest, TheUserAreaMenuRunsItsRowsAndCancelAnywhereChangesNothing) {
    MakeAreaTwo();
    const std::vector<FileSet> before = ReadAllAreas();
    const std::string name_two = AreaName(2);
    // Cancelling a chooser leads back to the menu it was opened from, so a case goes on closing
    // menus until the user area menu itself is gone.
    struct SCase {
        const char* step;
        Steps steps;
    } const cases[] = {
        {"menu", {ItemLabelled(TXT_CANCEL)}},
        {"menu by Esc", {Key("Esc")}},
        {"switch: area",
         {ItemLabelled(TXT_SWITCH_USER_AREA), Push(AREA_CHOICE_CANCEL), ItemLabelled(TXT_CANCEL)}},
        {"rename: area",
         {ItemLabelled(TXT_RENAME_USER_AREA), Push(AREA_CHOICE_CANCEL), ItemLabelled(TXT_CANCEL)}},
        {"rename: name",
         {ItemLabelled(TXT_RENAME_USER_AREA), Push(AREA_CHOICE_FIRST_AREA + 1), Key("x"), Key("Esc"),
          ItemLabelled(TXT_CANCEL)}},
        {"replace: area",
         {ItemLabelled(TXT_REPLACE_USER_AREA), Push(AREA_CHOICE_CANCEL), ItemLabelled(TXT_CANCEL)}},
        {"copy area: from",
         {ItemLabelled(TXT_COPY_A_USER_AREA), Push(AREA_CHOICE_CANCEL), ItemLabelled(TXT_CANCEL)}},
        {"copy area: to",
         {ItemLabelled(TXT_COPY_A_USER_AREA), Push(AREA_CHOICE_FIRST_AREA), Push(AREA_CHOICE_CANCEL),
          ItemLabelled(TXT_CANCEL)}},
        {"copy area: question",
         {ItemLabelled(TXT_COPY_A_USER_AREA), Push(AREA_CHOICE_FIRST_AREA), Push(AREA_CHOICE_FIRST_AREA + 3),
          Key("N"), ItemLabelled(TXT_CANCEL)}},
        {"copy pages/activities",
         {ItemLabelled(TXT_COPY_PAGES_ACTIVITIES), ItemLabelled(TXT_CANCEL), ItemLabelled(TXT_CANCEL)}},
        {"copy all pages: area",
         {ItemLabelled(TXT_COPY_PAGES_ACTIVITIES), ItemLabelled(TXT_COPY_ALL_PAGES), Push(AREA_CHOICE_CANCEL),
          ItemLabelled(TXT_CANCEL)}},
    };
    // The cases share one device. Each must leave everything as it was, or the next would fail the
    // comparison with the state read at the start.
    for (const SCase& c : cases) {
        Steps_(c.steps);
        ShowUserAreaMenu();
        ExpectStepsUsed(c.step);
        EXPECT_EQ(global_settings.Area, 1) << c.step;
        EXPECT_EQ(AreaName(2), name_two) << c.step;
        EXPECT_EQ(ReadAllAreas(), before) << c.step;
    }

    Steps steps = {ItemLabelled(TXT_RENAME_USER_AREA), Push(AREA_CHOICE_FIRST_AREA + 1)};
    // The name being edited starts with the old text in it, so one BackSpace is needed for each of
    // its characters, six for "Area 2".
    steps.insert(steps.end(), name_two.size(), Key("BackSpace"));
    for (const auto& step : CDeviceScript::TypingSteps("Kids"))
        steps.push_back(step);
    // Return ends the rename and leads back to the menu, which is still open. The switch to area 2
    // is therefore run from the same menu before OK closes it.
    steps.insert(steps.end(), {Key("Return"), ItemLabelled(TXT_SWITCH_USER_AREA),
                               Push(AREA_CHOICE_FIRST_AREA + 1), ItemLabelled(TXT_OK)});
    Steps_(steps);
    ShowUserAreaMenu();
    ExpectStepsUsed("rename, then switch");
    EXPECT_EQ(AreaName(2), "Kids");
    EXPECT_EQ(global_settings.Area, 2);
}

TEST_F(AreaCopyDeviceTest, TheKeyboardAndTemplateRowsSetTheirPages) {
    const int first_page = ListPages(0).front();
    status.QwertySpell.SetClamped(1);
    status.SpellPage.SetClamped(0);
    const auto user_defined = [] { PushKeyEvent(FindMenuItemByLabel(TXT_USER_DEFINED), 1); };
    // The row is one button with two halves. The right-button flag marks a press on its right
    // half, which selects the qwerty keyboard, while the plain code is the user's own page.
    const auto qwerty = [] { PushKeyEvent(FindMenuItemByLabel(TXT_USER_DEFINED) | MENU_RIGHT_BUTTON, 1); };
    struct SCase {
        const char* step;
        Steps steps;
        int qwerty;
        int page;
    } const cases[] = {
        {"no page yet: one is chosen", {user_defined, Push(NAME_LIST_FIRST_NAME)}, 0, first_page},
        {"qwerty", {qwerty}, 1, first_page},
        {"back to the page, no question", {user_defined}, 0, first_page},
        {"change it? no", {user_defined, Key("N")}, 0, first_page},
        {"change it: cancelled list", {user_defined, Key("Y"), Push(NAME_LIST_CANCEL)}, 0, first_page},
    };
    // The cases build on each other and must keep their order: the first chooses the page, the
    // second turns to qwerty, the third returns to that page. Only with the page already in use
    // does the same press ask whether to change it.
    for (const SCase& c : cases) {
        Steps steps = c.steps;
        steps.push_back(ItemLabelled(TXT_OK));
        Steps_(steps);
        ShowUserAreaMenu();
        ExpectStepsUsed(c.step);
        EXPECT_EQ(status.QwertySpell, c.qwerty) << c.step;
        // The page number is kept while qwerty is on, which is why going back needs no new choice.
        EXPECT_EQ(status.SpellPage, c.page) << c.step;
    }

    status.PageTemplate.SetClamped(0);
    Steps_({ItemLabelled(TXT_TEMPLATES), ItemLabelled(TXT_SET_PAGE_TEMPLATE), Push(NAME_LIST_CANCEL),
            ItemLabelled(TXT_OK), ItemLabelled(TXT_OK)});
    ShowUserAreaMenu();
    EXPECT_EQ(status.PageTemplate, 0) << "cancelled";
    // The first press sets a template without a question, as none is set. The second finds one and
    // asks, and N keeps it. One OK closes the templates and the other the area menu.
    Steps_({ItemLabelled(TXT_TEMPLATES), ItemLabelled(TXT_SET_PAGE_TEMPLATE), Push(NAME_LIST_FIRST_NAME),
            ItemLabelled(TXT_SET_PAGE_TEMPLATE), Key("N"), ItemLabelled(TXT_OK), ItemLabelled(TXT_OK)});
    ShowUserAreaMenu();
    ExpectStepsUsed("page template, then the question");
    EXPECT_EQ(status.PageTemplate, first_page);
}

// The copy is cut off after every number of file operations, as when the program is killed there (nothing
// more reaches the disk); the next start must find the target area as it was or as a whole copy.
TEST_F(AreaCopyDeviceTest, ACopyCutShortAtAnyStepLeavesTheTargetAsItWasOrWhole) {
    // The failing copies bring up boxes at points that differ with the cut, so they cannot be
    // scripted one by one.
    testsupport::AnswerUnscriptedBoxesByDefault(true);
    testsupport::WriteDataFile("VOC\\REPORTING.OFF", "");
    Store(RECORD_KEY_A, "source words");
    MakeAreaTwo();
    Run(FN_SWITCH_USER_AREA, 4);
    // Source and target hold different sequences, so a mixture of the two would match neither the
    // old set nor the whole one.
    Store(RECORD_KEY_B, "target words");
    Run(FN_SWITCH_USER_AREA, 1);
    const FileSet old_target = ReadArea(4);
    std::vector<FileSet> after_cut;
    FileSet whole;
    // Each round allows one more file operation than the last: none, one, two and so on, until the
    // copy succeeds. The limit of 400 ends the loop if it never does.
    for (int ops = 0; ops < 400 && whole.empty(); ++ops) {
        // Each round starts from the same target files, including the absence of those that were
        // not there.
        WriteBack(old_target);
        testsupport::FailWritesAfterOperations(ops);
        const int copied = CopyUserAreaOnto(1, 4);
        testsupport::StopFailingWrites();
        // Runs with writes allowed again and before the target is read, since it is the recovery
        // that has to settle a half-written save.
        ASSERT_TRUE(RecoverInterruptedSave());  // the next start
        if (copied == 1) {
            whole = ReadArea(4);
            break;
        }
        after_cut.push_back(ReadArea(4));
        // A cut can leave another area loaded. The next round has to start from area 1 like the
        // first one.
        if (global_settings.Area != 1) SwitchUserArea(1);
    }
    ASSERT_FALSE(whole.empty()) << "the copy went through once writes were allowed";
    ASSERT_NE(whole, old_target);
    // Makes sure that several cut copies were really tried; a copy that succeeded at once would
    // leave the loop below with nothing to check.
    ASSERT_GT(after_cut.size(), 3u);
    for (size_t ops = 0; ops < after_cut.size(); ++ops)
        EXPECT_TRUE(after_cut[ops] == old_target || after_cut[ops] == whole) << "cut after " << ops;
    Run(FN_SWITCH_USER_AREA, 4);
    EXPECT_EQ(Fetch(RECORD_KEY_A), "source words");
    EXPECT_EQ(Fetch(RECORD_KEY_B), "<none>");
    plat::DeleteFile("VOC\\REPORTING.OFF");
}

// ---- Expanding, copying sequences, changing a picture ----

// The names of the files that differ between two reads of save sets ("" when none).
std::string ChangedFiles(const std::vector<FileSet>& now, const std::vector<FileSet>& before) {
    // Gives names instead of a yes or no, so a failing check tells which files changed without
    // printing their contents. A file that the earlier read did not have counts as changed.
    std::string changed;
    for (size_t area = 0; area < now.size() && area < before.size(); ++area)
        for (const auto& [path, bytes] : now[area])
            if (before[area].count(path) == 0 || before[area].at(path) != bytes) changed += path + " ";
    return changed;
}

// The area here is a part of the database, such as ORV_AREA or SPELL_AREA, not a user area; both
// parts belong to the user area that is loaded.
std::string Record(int area, const std::string& key) {
    return testsupport::StoredMessage(area, key);
}
// Like Store, but for a chosen part of the database and with an optional picture name; a null icon
// stores the record without one.
void StoreIn(int area, const std::string& key, const std::string& text, const char* icon = nullptr) {
    ASSERT_EQ(StoreDbRecord(area, key.data(), int(key.size()), text.data(), int(text.size()), icon, nullptr,
                            0, DB_NO_COLOR, nullptr, nullptr, 0),
              DB_OK);
}
std::string IconOf(int area, const std::string& key) {
    SDbRecordCopy record;
    return FetchDbRecordCopy(area, key.data(), int(key.size()), &record) ? record.icon : "<none>";
}
// Built from a list of bytes because the second one is zero: a string made from a literal would
// end there. That byte is the location of the row's first key, so row one has 0x10.
const std::string ROW_ZERO_PROMPT = {36, 0x00};
const std::string ROW_ONE_PROMPT = {36, 0x10};

TEST_F(AreaCopyDeviceTest, ExpandingLaysTheKeysOutOnTheLargerGrid) {
    struct SCase {
        int from;
        // Layout numbers do not grow with the size: 4, 2, 3, 1, 7 and 5 stand for 4, 8, 15, 45, 60
        // and 84 keys.
        int to;
        int old_key;  // a key of the old grid (below its activity row) and where it is afterwards
        int moved_to;
        int new_key;  // a key the new grid adds (not on its activity row): its icon and name
        int new_icon;
        const char* new_name;
    } const cases[] = {
        {3, 7, 0x00, 0x10, 0x15, 0x05, "ICON_6"},   // 15 keys (3 x 5) to 60 (6 x 10): an activity row
        {1, 5, 0x18, 0x18, 0x19, 0x09, "ICON_10"},  // 45 keys (5 x 9) to 84 (7 x 12): three more columns
        {4, 2, 0x01, 0x01, 0x13, 0x13, ""},         // 4 keys to 8: no activity row, icon = location
    };
    for (const SCase& c : cases) {
        status.Locations.SetClamped(c.from);
        // The table is rebuilt for the layout just set, so the expansion starts from the default
        // keys of the old grid.
        ResetKeyTable();
        key_table[c.old_key].Label.SetText("kept");
        StoreIn(SPELL_AREA, ROW_ZERO_PROMPT, "row zero");
        ExpandKeyGrid(c.to);
        EXPECT_EQ(status.Locations, c.to);
        EXPECT_STREQ(key_table[c.moved_to].Label, "kept") << c.to;
        EXPECT_EQ(key_table[c.new_key].Icon, c.new_icon) << c.to;
        EXPECT_STREQ(key_table[c.new_key].IconName, c.new_name) << c.to;
        // The index map leads back from an icon to the key that carries it, so it has to follow
        // the key's new place.
        EXPECT_EQ(key_index_map[c.new_icon], c.new_key) << c.to;
        const bool activity_row = bHasActivityRow(c.to);
        // Columns 0 and 9 of row 0 are the first and the tenth key. Layouts 7 and 5 have rows of
        // 10 and 12, so both columns are activity keys there; layout 2 has no activity row, so
        // neither is.
        for (int column : {0, 9})
            EXPECT_EQ(bIsActivityKey(column), activity_row && column < (c.to == 5 ? 12 : 10)) << c.to;
        // Only when an activity row is added does the old grid move down by a row, and the prompt
        // stored for a row has to move with it, from 0x00 to 0x10.
        const bool shifted = c.moved_to != c.old_key;
        EXPECT_EQ(Record(SPELL_AREA, shifted ? ROW_ONE_PROMPT : ROW_ZERO_PROMPT), "row zero") << c.to;
        if (shifted) {
            EXPECT_EQ(Record(SPELL_AREA, ROW_ZERO_PROMPT), "<none>");
        }
        // Either place may hold the prompt after the expansion. Both are cleared so that the next
        // layout starts without one.
        DeleteDbRecord(SPELL_AREA, ROW_ZERO_PROMPT.data(), 2);
        DeleteDbRecord(SPELL_AREA, ROW_ONE_PROMPT.data(), 2);
    }
    status.SetDefaults();
    ResetKeyTable();
}

// The messages of an activity's keys by frame.
std::vector<std::multiset<std::string>> ActivityMessages(int activity) {
    // A multiset per frame leaves out the order of the keys but still counts equal messages.
    // KeysPerRow follows the current layout, so the same call reads rows of 10 before an expansion
    // and rows of 12 after it.
    std::vector<std::multiset<std::string>> frames(size_t(NumberOfFrames(activity)));
    for (int frame = 0; frame < int(frames.size()); ++frame) {
        for (int key = 0; key < KeysPerRow(); ++key) {
            char* message = nullptr;
            const int length = ReadActivityKey(activity, frame, key, &message);
            if (length > 0) frames[size_t(frame)].insert(std::string(message, size_t(length)));
            // The buffer is given back even when the length was zero or negative and nothing was
            // added.
            if (message != nullptr) FreeBuffer(&message);
        }
    }
    return frames;
}

std::multiset<std::string> AllOf(const std::vector<std::multiset<std::string>>& frames) {
    std::multiset<std::string> all;
    for (const auto& frame : frames)
        all.insert(frame.begin(), frame.end());
    return all;
}

TEST_F(AreaCopyDeviceTest, ExpandingToALongerRowReflowsTheActivities) {
    status.Locations.SetClamped(7);  // 60 keys, rows of 10
    ResetKeyTable();
    const int activity = GetActivityAtPosition(0);
    const auto before = ActivityMessages(activity);
    // With a single frame there would be no key that could move up, and the last check would prove
    // nothing.
    ASSERT_GT(before.size(), 1u) << "a starter activity of more than one row";
    ExpandKeyGrid(5);  // 84 keys, rows of 12
    const auto after = ActivityMessages(activity);
    EXPECT_EQ(AllOf(after), AllOf(before)) << "no key is lost";
    // Twelve keys to a row instead of ten can only need as many frames or fewer.
    EXPECT_LE(after.size(), before.size());
    EXPECT_GT(after[0].size(), before[0].size()) << "the longer first row takes keys of the next";
    status.SetDefaults();
    ResetKeyTable();
}

TEST_F(AreaCopyDeviceTest, ExpandingAnotherAreaAndItsPagesIsSavedWithIt) {
    MakeAreaTwo();
    Run(FN_SWITCH_USER_AREA, 2);
    const int old_layout = status.Locations;
    ASSERT_EQ(old_layout, 1) << "45 keys";
    Run(FN_SWITCH_USER_AREA, 1);
    // The page is made on area 1 with its 45 keys. It shows below that expanding area 2 leaves the
    // pages of other areas alone.
    ASSERT_EQ(GetPageLocations(MakePage("SMALL", "small")), 1);
    // OK takes the size offered first, 60 keys, the next above 45. Y lets the area's pages grow
    // too, Return closes the message, and the last two OKs close the two menus.
    Steps_({ItemLabelled(TXT_EXPAND_USER_AREA_OR), ItemLabelled(TXT_EXPAND_USER_AREA),
            Push(AREA_CHOICE_FIRST_AREA + 1), ItemLabelled(TXT_OK), Key("Y"), Key("Return"),
            ItemLabelled(TXT_OK), ItemLabelled(TXT_OK)});
    ShowUserAreaMenu();
    ExpectStepsUsed("expand, area 2, 60 keys, all pages, done");
    EXPECT_EQ(global_settings.Area, 1);
    EXPECT_EQ(GetPageLocations(FindPageByName("SMALL")), 1) << "area 1 is not expanded";
    Run(FN_SWITCH_USER_AREA, 2);
    EXPECT_EQ(status.Locations, 7);
    EXPECT_EQ(GetPageLocations(FindPageByName("SAME")), 7);
    EXPECT_TRUE(bIsActivityKey(0x09)) << "the tenth key of the activity row";
    // Layout 1 has 45 keys against the page's 60, so the call is refused although the number is a
    // valid layout.
    EXPECT_EQ(ExpandPage(FindPageByName("SAME"), 1), 0) << "pages never shrink";
    Run(FN_SWITCH_USER_AREA, 1);

    // A page alone: the chosen page gets the next size.
    const std::vector<int> pages = ListPages(0);
    // The cells follow the order of ListPages, so the page's position in it gives the code to
    // press.
    const int small_cell =
        NAME_LIST_FIRST_NAME +
        int(std::find(pages.begin(), pages.end(), FindPageByName("SMALL")) - pages.begin());
    Steps_({ItemLabelled(TXT_EXPAND_USER_AREA_OR), ItemLabelled(TXT_EXPAND_A_PAGE), Push(small_cell),
            ItemLabelled(TXT_OK), ItemLabelled(TXT_OK), ItemLabelled(TXT_OK)});
    ShowUserAreaMenu();
    ExpectStepsUsed("expand, page SMALL, 60 keys");
    EXPECT_EQ(GetPageLocations(FindPageByName("SMALL")), 7);
}

// Leaving an expanded area saves its keys, pages, category prompts and settings together; cut off after
// every number of file operations, the next start finds the area as it was or wholly expanded.
TEST_F(AreaCopyDeviceTest, AnExpansionCutShortAtAnyStepLeavesTheAreaAsItWasOrWhole) {
    testsupport::AnswerUnscriptedBoxesByDefault(true);
    testsupport::WriteDataFile("VOC\\REPORTING.OFF", "");
    MakeAreaTwo();
    const FileSet old_area = ReadArea(2);
    std::vector<FileSet> after_cut;
    FileSet whole;
    for (int ops = 0; ops < 400 && whole.empty(); ++ops) {
        WriteBack(old_area);
        // Loads area 2 directly from the files just put back, and the line below makes sure that
        // the round really starts from 45 keys.
        ASSERT_EQ(LoadUserArea(2, 0, 0), 1);
        ASSERT_EQ(status.Locations, 1);
        ExpandKeyGrid(7);
        ASSERT_EQ(ExpandPage(FindPageByName("SAME"), 7), 1);
        // The limit is set after the expansion, which so far is in memory. The operations counted
        // are those of leaving the area.
        testsupport::FailWritesAfterOperations(ops);
        // Loading area 1 first saves the area being left, and that save is the one cut short.
        const int saved = LoadUserArea(1, 0, 0);
        testsupport::StopFailingWrites();
        ASSERT_TRUE(RecoverInterruptedSave());  // the next start
        if (saved == 1) {
            whole = ReadArea(2);
            break;
        }
        after_cut.push_back(ReadArea(2));
        // A failed load can leave area 2 current, so area 1 is loaded again before the next round
        // rewrites area 2's files.
        if (global_settings.Area != 1) SwitchUserArea(1);
    }
    ASSERT_FALSE(whole.empty()) << "the save went through once writes were allowed";
    ASSERT_NE(whole, old_area);
    ASSERT_GT(after_cut.size(), 2u);
    for (size_t ops = 0; ops < after_cut.size(); ++ops)
        EXPECT_TRUE(after_cut[ops] == old_area || after_cut[ops] == whole) << "cut after " << ops;
    Run(FN_SWITCH_USER_AREA, 2);
    EXPECT_EQ(status.Locations, 7);
    EXPECT_EQ(GetPageLocations(FindPageByName("SAME")), 7);
    Run(FN_SWITCH_USER_AREA, 1);
    plat::DeleteFile("VOC\\REPORTING.OFF");
}

TEST_F(AreaCopyDeviceTest, TheOverlaySizeStartsAboveTheLayoutAndStaysBetweenItAnd84) {
    struct SCase {
        int layout;
        Steps steps;
        // From 15 keys the choice starts at 45, and the left half cannot go lower. Three presses
        // on the right half go to 60, to 84 and stay there, which is layout 5. Cancel answers 0.
        int chosen;
    } const cases[] = {
        {7, {ItemLabelled(TXT_OK)}, 5},  // 60 keys: only 84 is offered
        {3, {Push(0), ItemLabelled(TXT_OK)}, 1},
        {3,
         {Push(0 | MENU_RIGHT_BUTTON), Push(0 | MENU_RIGHT_BUTTON), Push(0 | MENU_RIGHT_BUTTON),
          ItemLabelled(TXT_OK)},
         5},
        {3, {Push(0 | MENU_RIGHT_BUTTON), ItemLabelled(TXT_CANCEL)}, 0},
    };
    for (const SCase& c : cases) {
        Steps_(c.steps);
        EXPECT_EQ(ChooseOverlaySize(c.layout, "size"), c.chosen) << c.layout;
        ExpectStepsUsed("size");
    }
}

// The icon keys of the current grid, below the activity row.
std::vector<int> IconKeys(size_t count) {
    // Starts at 0x10 to pass over the activity row and stays within nine columns and five rows.
    // Keys that enter text are skipped because a sequence is made of icons. Fewer than count come
    // back if the grid does not have them.
    std::vector<int> keys;
    for (int location = 0x10; location < KEY_TABLE_SIZE && keys.size() < count; ++location)
        if ((location & 15) < 9 && (location >> 4) < 5 && !key_table[location].bHasText())
            keys.push_back(location);
    return keys;
}

class SequenceCopyTest : public AreaCopyDeviceTest {
protected:
    // Starts with no sequences and picks four icon keys. The device is a member and exists before
    // SetUp runs, so its key table is ready to be read. If an assertion fails here, gtest does not
    // run the test body.
    void SetUp() override {
        ClearArea(ORV_AREA);
        const std::vector<int> keys = IconKeys(4);
        ASSERT_EQ(keys.size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            key_[i] = keys[i];
            icon_[i] = char(int(key_table[keys[i]].Icon));
        }
    }
    // Builds the key under which a sequence is stored: one byte for each icon. Seq({0, 2}) is the
    // first icon followed by the third.
    std::string Seq(std::initializer_list<int> icons) const {
        std::string seq;
        for (const int i : icons)
            seq += icon_[size_t(i)];
        return seq;
    }
    // Icons touched on the icon-sequence screen, then its OK.
    Steps Enter(std::initializer_list<int> icons) const {
        // A touch sends the key's location, while the record is stored under the icon's number, so
        // this uses key_ where Seq uses icon_.
        Steps steps;
        for (const int i : icons)
            steps.push_back(Push(key_[size_t(i)]));
        steps.push_back(Push(SEQUENCE_OK_KEY));
        return steps;
    }
    static Steps Join(std::initializer_list<Steps> parts) {
        Steps all;
        for (const Steps& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    }
    // The location and the icon number of the same four keys, under the same index.
    int key_[4] = {};
    char icon_[4] = {};
};

TEST_F(SequenceCopyTest, SequencesAreCopiedToTheNewPrefixAndOverwrittenOnlyAfterAYes) {
    // The prompt of a sequence is stored in SPELL_AREA under the character "0" followed by its
    // icons. It has to follow the sequence to the new prefix.
    const std::string prompt_from = "0" + Seq({0, 2});
    const std::string prompt_to = "0" + Seq({1, 2});
    StoreIn(ORV_AREA, Seq({0, 2}), "a c", "CAT");
    StoreIn(ORV_AREA, Seq({0, 3}), "a d");
    // Stands exactly where the copy of {0, 3} would go, so this is the one that brings up the
    // question about overwriting.
    StoreIn(ORV_AREA, Seq({1, 3}), "old b d");
    StoreIn(SPELL_AREA, prompt_from, "prompt");
    const auto recording = [](const std::string& seq) {
        return std::string(BuildRecordingPath(seq.data(), int(seq.size()), 'M', 0));
    };
    ASSERT_TRUE(testsupport::WriteDataFile(recording(Seq({0, 2})), "voice a c"));
    ASSERT_TRUE(testsupport::WriteDataFile(recording(Seq({1, 3})), "voice old b d"));
    Steps_(Join({Enter({0}), Enter({1}), {Key("N")}}));
    // Two sequences begin with the first icon. The N keeps {1, 3}, so just {0, 2} is copied and
    // counted.
    EXPECT_EQ(CopySequences(), 1);
    ExpectStepsUsed("from, to, overwrite");
    EXPECT_EQ(Record(ORV_AREA, Seq({1, 2})), "a c");
    EXPECT_EQ(IconOf(ORV_AREA, Seq({1, 2})), "CAT");
    EXPECT_EQ(Record(ORV_AREA, Seq({1, 3})), "old b d") << "not overwritten";
    EXPECT_EQ(Record(ORV_AREA, Seq({0, 2})), "a c") << "the original stays";
    EXPECT_EQ(Record(SPELL_AREA, prompt_to), "prompt");
    EXPECT_EQ(testsupport::ReadDataFile(recording(Seq({1, 2}))), "voice a c") << "the recording is copied";
    EXPECT_TRUE(testsupport::DataFileExists(recording(Seq({0, 2}))));

    // Now both targets exist, the first from the copy before, yet a single Y answers for the two
    // of them.
    Steps_(Join({Enter({0}), Enter({1}), {Key("Y")}}));
    EXPECT_EQ(CopySequences(), 2);
    ExpectStepsUsed("asked once");
    EXPECT_EQ(Record(ORV_AREA, Seq({1, 3})), "a d");
    // The source {0, 3} has no recording. Had the old file stayed, the new text would be stored
    // with the voice of the old one.
    EXPECT_FALSE(testsupport::DataFileExists(recording(Seq({1, 3}))))
        << "the overwritten one's recording goes";
    // SetUp clears ORV_AREA but not the prompts, so these are deleted here.
    DeleteDbRecord(SPELL_AREA, prompt_from.data(), int(prompt_from.size()));
    DeleteDbRecord(SPELL_AREA, prompt_to.data(), int(prompt_to.size()));
}

// The sequence files of a save set (the settings carry the icon tutor's state, which a save rebuilds).
FileSet Vocabulary(FileSet set) {
    set.erase(MakeVocPath("SETTINGS.X", 1));
    return set;
}

TEST_F(SequenceCopyTest, RefusedPrefixesHiddenOrTooLongSequencesAndCancelChangeNothing) {
    StoreIn(ORV_AREA, Seq({0, 2}), "a c");
    StoreIn(ORV_AREA, Seq({0, 3, 3, 3, 3}), "five");
    StoreIn(ORV_AREA, Seq({2}), "c");             // stored exactly at a TO prefix
    StoreIn(ORV_AREA, Seq({1, 2, 3}), "longer");  // {b, c} would hide it
    StoreIn(ORV_AREA, Seq({1, 3}), "b d");        // it would hide {b, d, d, d, d}
    // Saved first so that the files read next contain the records above; otherwise the first save
    // in the loop would itself look like a change.
    ASSERT_EQ(SaveDatabase(0, 0, 0, 0), 1);
    const FileSet before = ReadArea(1);
    // From {a} to {b}, {a, c} would become {b, c} and {a, d, d, d, d} would become {b, d, d, d,
    // d}, and both clash with stored sequences. From {a, d} to {c, b, b}, the three remaining
    // icons follow a prefix of three, which makes six.
    struct SCase {
        const char* step;
        Steps steps;
    } const cases[] = {
        {"from", {Push(SEQUENCE_CANCEL_KEY)}},
        {"to", Join({Enter({0}), {Push(SEQUENCE_CANCEL_KEY)}})},
        {"equal prefixes", Join({Enter({0}), Enter({0}), {Key("Return")}})},
        {"a stored TO prefix", Join({Enter({0}), Enter({2}), {Key("Return")}})},
        {"all hidden: 2 of 2", Join({Enter({0}), Enter({1}), {Key("Return")}})},
        {"six icons", Join({Enter({0, 3}), Enter({2, 1, 1}), {Key("Return")}})},
    };
    for (const SCase& c : cases) {
        Steps_(c.steps);
        EXPECT_LE(CopySequences(), 0) << c.step;
        ExpectStepsUsed(c.step);
        // A change could be in memory alone, so the database is saved again before its files are
        // compared.
        ASSERT_EQ(SaveDatabase(0, 0, 0, 0), 1);
        EXPECT_EQ(Vocabulary(ReadArea(1)), Vocabulary(before)) << c.step;
    }
}

TEST_F(SequenceCopyTest, APictureIsChangedOnKeysAndRecordsAfterTheQuestion) {
    std::vector<CatIcon> animals;
    LoadCategoryIcons("ICONS\\CATS", {"Animals", "Animals.011", false}, animals);
    // Gives the cell of a picture by its place in the category, or -1 when it is not there, which
    // the assertions below rule out before it is used for a click.
    const auto cell_of = [&animals](const char* name) {
        for (size_t i = 0; i < animals.size(); ++i)
            if (std::strcmp(animals[i].name, name) == 0) return int(i);
        return -1;
    };
    ASSERT_GE(cell_of("cat"), 0);
    ASSERT_GE(cell_of("dog"), 0);
    const auto click_cell = [this](int index) {
        // Nine cells to a row, 88 wide and 91 high, with the middle of the first at (45, 186).
        // Cell 11 is row 1, column 2, so the click goes to (221, 277).
        return [this, index] { device->Click((index % 9) * 88 + 45, (index / 9) * 91 + 186); };
    };
    // The old picture is chosen first and then the new one. Each takes two clicks, one on the
    // category's cell and one on the picture within it.
    const Steps choose_cat_then_dog = {click_cell(11), click_cell(cell_of("cat")), click_cell(11),
                                       click_cell(cell_of("dog"))};
    key_table[key_[0]].IconFile.SetText("cat");
    key_table[key_[1]].IconFile.SetText("cats");  // begins with the old name
    // Shorter than the old name, so it does not begin with it and must keep its picture.
    key_table[key_[2]].IconFile.SetText("ca");
    StoreIn(ORV_AREA, Seq({0, 2}), "a c", "Cat");
    StoreIn(ORV_AREA, Seq({0, 3}), "a d", "cats");
    const int page = MakePage("PICTURES", "page key");
    ASSERT_EQ(WritePageKey(page, 0x01, "cat key", 7, "CAT", nullptr, 0, DB_NO_COLOR, 0, 0), DB_OK);
    const auto page_picture = [page] {
        char* message = nullptr;
        char icon[DB_ICON_NAME_LEN + 1] = "";
        ReadPageKey(page, 0x01, &message, icon, nullptr, nullptr, nullptr, nullptr, nullptr);
        if (message) FreeBuffer(&message);
        return std::string(icon);
    };

    Steps cancelled = choose_cat_then_dog;
    cancelled.push_back(Key("N"));
    // Left once at the first screen and once at the question after both pictures were chosen; both
    // must answer -1 and change nothing.
    for (const Steps& steps : {Steps{Key("Esc")}, cancelled}) {
        Steps_(steps);
        EXPECT_EQ(ChangeIconOccurrences(), -1);
        ExpectStepsUsed("cancelled");
        EXPECT_STREQ(key_table[key_[0]].IconFile, "cat");
        EXPECT_EQ(IconOf(ORV_AREA, Seq({0, 2})), "Cat");
    }

    Steps steps = choose_cat_then_dog;
    steps.insert(steps.end(), {Key("Y"), Key("Return")});
    Steps_(steps);
    // Two keys of the table, the record stored with "Cat" and the page's key with "CAT" make four.
    // Upper and lower case are treated alike.
    EXPECT_EQ(ChangeIconOccurrences(), 4);
    ExpectStepsUsed("old, new, question, count");
    EXPECT_STREQ(key_table[key_[0]].IconFile, "DOG");
    EXPECT_STREQ(key_table[key_[1]].IconFile, "DOG");
    EXPECT_STREQ(key_table[key_[2]].IconFile, "ca");
    EXPECT_EQ(IconOf(ORV_AREA, Seq({0, 2})), "DOG");
    EXPECT_EQ(IconOf(ORV_AREA, Seq({0, 3})), "cats") << "records match the whole name";
    EXPECT_EQ(page_picture(), "DOG");
    EXPECT_EQ(Record(ORV_AREA, Seq({0, 2})), "a c");
    DeletePageRecords(page);
    ResetKeyTable();
}

TEST_F(SequenceCopyTest, TheNewMenuRowsLeaveEveryAreaAsItWasWhenCancelled) {
    MakeAreaTwo();
    ASSERT_EQ(SaveDatabase(0, 0, 0, 0), 1);  // the files hold what memory holds (leaving an area saves it)
    const std::vector<FileSet> before = ReadAllAreas();
    struct SCase {
        const char* step;
        // The menus are nested, so a case needs one Cancel for every level still open: two from
        // the expand menu, three when the size is being asked for.
        Steps steps;
    } const cases[] = {
        {"expand",
         {ItemLabelled(TXT_EXPAND_USER_AREA_OR), ItemLabelled(TXT_CANCEL), ItemLabelled(TXT_CANCEL)}},
        {"expand area: area",
         {ItemLabelled(TXT_EXPAND_USER_AREA_OR), ItemLabelled(TXT_EXPAND_USER_AREA), Push(AREA_CHOICE_CANCEL),
          ItemLabelled(TXT_CANCEL), ItemLabelled(TXT_CANCEL)}},
        {"expand area: size",
         {ItemLabelled(TXT_EXPAND_USER_AREA_OR), ItemLabelled(TXT_EXPAND_USER_AREA),
          Push(AREA_CHOICE_FIRST_AREA + 1), ItemLabelled(TXT_CANCEL), ItemLabelled(TXT_CANCEL),
          ItemLabelled(TXT_CANCEL)}},
        {"expand page: page",
         {ItemLabelled(TXT_EXPAND_USER_AREA_OR), ItemLabelled(TXT_EXPAND_A_PAGE), Push(NAME_LIST_CANCEL),
          ItemLabelled(TXT_CANCEL), ItemLabelled(TXT_CANCEL)}},
        {"expand page: size",
         {ItemLabelled(TXT_EXPAND_USER_AREA_OR), ItemLabelled(TXT_EXPAND_A_PAGE), Push(NAME_LIST_FIRST_NAME),
          ItemLabelled(TXT_CANCEL), ItemLabelled(TXT_CANCEL), ItemLabelled(TXT_CANCEL)}},
        {"change icon: old",
         {ItemLabelled(TXT_CHANGE_ALL_OCCURRENCES_OF), Key("Esc"), ItemLabelled(TXT_CANCEL)}},
        {"copy sequences: from",
         {ItemLabelled(TXT_COPY_ALL_SEQUENCES_BEGINNING), Push(SEQUENCE_CANCEL_KEY),
          ItemLabelled(TXT_CANCEL)}},
        {"copy sequences: to", Join({{ItemLabelled(TXT_COPY_ALL_SEQUENCES_BEGINNING)},
                                     Enter({0}),
                                     {Push(SEQUENCE_CANCEL_KEY), ItemLabelled(TXT_CANCEL)}})},
    };
    for (const SCase& c : cases) {
        Steps_(c.steps);
        ShowUserAreaMenu();
        ExpectStepsUsed(c.step);
        EXPECT_EQ(global_settings.Area, 1) << c.step;
        EXPECT_EQ(ChangedFiles(ReadAllAreas(), before), "") << c.step;
    }
}

}  // namespace
