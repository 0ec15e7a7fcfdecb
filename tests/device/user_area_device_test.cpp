// User areas on the running device: switching keeps each area's vocabulary (also over a restart), copying
// an area, and a switch on a full disk.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "menus/menu.h"
#include "menus/msgbox.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/window_input.h"
#include "runtime/GlobalSettings.h"
#include "runtime/Settings.h"
#include "runtime/buffer.h"
#include "runtime/crt.h"
#include "runtime/function.h"
#include "runtime/keyqueue.h"
#include "runtime/msgtext.h"
#include "screen/activity.h"
#include "screen/areamenu.h"
#include "screen/manageactivities.h"
#include "screen/overlay.h"
#include "screen/page.h"
#include "tests/support/device_script.h"
#include "tests/support/testsupport.h"
#include "vocab/dbase.h"
#include "vocab/dbfiles.h"
#include "vocab/saveset.h"
#include "vocab/store.h"

namespace {

using testsupport::CDeviceScript;

const std::string KEY_A = "\x01\x02";
const std::string KEY_B = "\x01\x03";

std::string Fetch(const std::string& key) {
    char* buf = nullptr;
    const int len = FetchDbRecord(ORV_AREA, key.data(), int(key.size()), &buf, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr, nullptr);
    std::string text = len >= 0 && buf ? std::string(buf, size_t(len)) : "<none>";
    if (buf) FreeBuffer(&buf);
    return text;
}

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
    void TearDown() override { testsupport::StopFailingWrites(); }
    void Run(int code, int argument = 0) {
        fn_code = uint8_t(code);
        fn_par[0] = char(argument);
        ExecuteFunction(1);
        device->RunUntilIdle();
    }
    void Restart() {
        EXPECT_EQ(device->Exit(), 0);
        device.reset();
        device = std::make_unique<CDeviceScript>();
    }

    std::unique_ptr<CDeviceScript> device = std::make_unique<CDeviceScript>();
};

TEST_F(UserAreaDeviceTest, EachAreaKeepsItsVocabularyOverSwitchesAndARestart) {
    ASSERT_EQ(global_settings.Area, 1);
    Store(KEY_A, "area one");
    Run(76, 2);  // SWITCH-USER-AREA 2: never used, so it starts empty
    ASSERT_EQ(global_settings.Area, 2);
    EXPECT_EQ(Fetch(KEY_A), "<none>");
    EXPECT_EQ(AreaName(2), "Area 2");
    Store(KEY_B, "area two");
    Run(76, 1);
    ASSERT_EQ(global_settings.Area, 1);
    EXPECT_EQ(Fetch(KEY_A), "area one");
    EXPECT_EQ(Fetch(KEY_B), "<none>");
    Run(76, 9);
    EXPECT_EQ(global_settings.Area, 1) << "no such area";

    Restart();
    EXPECT_EQ(global_settings.Area, 1);
    EXPECT_EQ(Fetch(KEY_A), "area one");
    std::snprintf(fn_str, sizeof fn_str, "AREA 2");
    Run(100);  // by name, case ignored
    ASSERT_EQ(global_settings.Area, 2);
    EXPECT_EQ(Fetch(KEY_B), "area two");
    EXPECT_EQ(Fetch(KEY_A), "<none>");
}

TEST_F(UserAreaDeviceTest, CopyingAnAreaNamesTheCopyAndKeepsTheSource) {
    Store(KEY_A, "home words");
    std::snprintf(area_name, sizeof area_name, "Home");
    area_name_dirty = 1;
    Run(76, 2);
    ASSERT_EQ(CopyUserAreaOnto(1, 5), 1);
    EXPECT_EQ(AreaName(1), "Home") << "the source keeps its name";
    EXPECT_EQ(global_settings.Area, 2) << "the area that was current";
    EXPECT_EQ(AreaName(5), "Copy of Home");
    Run(76, 5);
    EXPECT_EQ(Fetch(KEY_A), "home words");
}

TEST_F(UserAreaDeviceTest, AFullDiskKeepsTheAreaBeingLeftAndTellsTheUser) {
    testsupport::WriteDataFile("VOC\\REPORTING.OFF", "");
    Store(KEY_A, "unsaved");
    const FileSet before = ReadArea(1);
    const size_t boxes = testsupport::GetShownBoxes().size();
    testsupport::ScriptAnswers({plat::IDOK});  // "The vocabulary could not be saved."
    testsupport::FailWritesAfterBytes(100);
    EXPECT_EQ(SwitchUserArea(2), 0);
    testsupport::StopFailingWrites();
    EXPECT_EQ(global_settings.Area, 1);
    EXPECT_EQ(Fetch(KEY_A), "unsaved");
    EXPECT_EQ(ReadArea(1), before);
    EXPECT_GT(testsupport::GetShownBoxes().size(), boxes) << "the user is told";
    EXPECT_EQ(SwitchUserArea(2), 1);
    plat::DeleteFile("VOC\\REPORTING.OFF");
}

// ---- Copying pages and activities, the menu, and a copy cut short ----

using Steps = std::vector<std::function<void()>>;
constexpr int FIRST_NAME = 4;    // the first name cell of the list choosers
constexpr int LIST_CANCEL = 0;   // their Cancel
constexpr int CHECK_CANCEL = 0;  // the check list's Cancel and OK, and its first name cell
constexpr int CHECK_OK = 1;
constexpr int FIRST_CHECK = 6;

std::function<void()> Push(int key) {
    return [key] { PushKeyEvent(key, 1); };
}
// The open menu's item with this button text.
std::function<void()> Item(int textId) {
    return [textId] { PushKeyEvent(FindMenuItemByLabel(textId), 1); };
}
std::function<void()> Key(const char* name) {
    return [name] { plat::PressKey(name); };
}
// The check-list cell of a page (the list is sorted by name).
int PageCell(const char* name) {
    const std::vector<int> pages = ListPages(0);
    for (size_t i = 0; i < pages.size(); ++i)
        if (StrCmpNoCase(page_names[pages[i]], name) == 0) return FIRST_CHECK + int(i);
    return -1;
}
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
int MakePage(const char* name, const std::string& key_text) {
    const int page = FindFreePageNumber(1);
    EXPECT_EQ(WritePageRecord(page, 1, name, nullptr), 1);
    EXPECT_EQ(WritePageKey(page, 0x00, key_text.data(), int(key_text.size()), nullptr, nullptr, 0,
                           DB_NO_COLOR, 0, 0),
              DB_OK);
    return page;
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
    void TearDown() override {
        UserAreaDeviceTest::TearDown();
        status.SetDefaults();
    }
    void Steps_(Steps steps) { device->AtIdleWaits(std::move(steps)); }
    void ExpectStepsUsed(const char* what) { EXPECT_EQ(device->IdleStepsLeft(), 0u) << what; }
    // Area 2 is made once (with a page named SAME) and saved; area 1 is current again.
    void MakeAreaTwo() {
        Run(76, 2);
        ASSERT_EQ(global_settings.Area, 2);
        MakePage("SAME", "old same");
        Run(76, 1);
        ASSERT_EQ(global_settings.Area, 1);
    }
};

TEST_F(AreaCopyDeviceTest, ChosenPagesAreCopiedToAnotherAreaReplacingSameNamedOnesOnlyAfterAYes) {
    const int copied = MakePage("COPYME", "copied key");
    SetKeyHidden(copied, 0x01, 1);
    MakePage("SAME", "new same");
    MakeAreaTwo();
    for (const bool replace : {false, true}) {
        Steps_({Push(PageCell("COPYME")), Push(PageCell("SAME")), Push(CHECK_OK), Push(FIRST_NAME + 1),
                Key("Y"), Key(replace ? "Y" : "N")});
        EXPECT_EQ(CopyPagesToArea(0), 1);
        ExpectStepsUsed("pages, area, question, replace");
        EXPECT_EQ(global_settings.Area, 1) << "the area that was current";
        EXPECT_EQ(PageKey("SAME", 0x00), "new same");
        Run(76, 2);
        EXPECT_EQ(PageKey("COPYME", 0x00), "copied key");
        EXPECT_EQ(bIsKeyHidden(FindPageByName("COPYME"), 0x01), 1) << "hidden keys go along";
        EXPECT_EQ(PageKey("SAME", 0x00), replace ? "new same" : "old same");
        Run(76, 1);
    }
}

TEST_F(AreaCopyDeviceTest, CancellingAPageOrActivityCopyAtAnyStepChangesNoArea) {
    MakePage("COPYME", "copied key");
    MakeAreaTwo();
    const std::vector<FileSet> before = ReadAllAreas();
    const int cell = PageCell("COPYME");
    struct SCase {
        const char* step;
        int bPages;
        int bAll;
        Steps steps;
    } const cases[] = {
        {"page list", 1, 0, {Push(CHECK_CANCEL)}},
        {"no page ticked", 1, 0, {Push(CHECK_OK)}},
        {"area", 1, 0, {Push(cell), Push(CHECK_OK), Push(LIST_CANCEL)}},
        {"the current area", 1, 0, {Push(cell), Push(CHECK_OK), Push(FIRST_NAME)}},
        {"question", 1, 1, {Push(FIRST_NAME + 1), Key("N")}},
        {"activity area", 0, 1, {Push(LIST_CANCEL)}},
        {"activity list", 0, 0, {Push(FIRST_NAME + 1), Push(CHECK_CANCEL)}},
        {"activity question", 0, 1, {Push(FIRST_NAME + 1), Key("N")}},
    };
    for (const SCase& c : cases) {
        Steps_(c.steps);
        EXPECT_EQ(c.bPages ? CopyPagesToArea(c.bAll) : CopyActivitiesToArea(c.bAll), 0) << c.step;
        ExpectStepsUsed(c.step);
        EXPECT_EQ(global_settings.Area, 1) << c.step;
        EXPECT_EQ(ReadAllAreas(), before) << c.step;
    }
}

TEST_F(AreaCopyDeviceTest, ActivitiesAreCopiedAtTheEndOrInThePlaceOfASameNamedOne) {
    const int count = NumberOfActivities();
    ASSERT_GT(count, 1) << "the starter activities";
    char first[ACT_NAME_LEN + 1] = "";
    GetActivityNameAtPosition(0, first);
    const int activity = GetActivityAtPosition(0);
    ASSERT_EQ(WriteActivityKey(activity, 0, 0, "copied", 6, nullptr, nullptr, 0, DB_NO_COLOR, 0, nullptr, 0),
              DB_OK);
    Run(76, 3);
    const int count_there = NumberOfActivities();
    Run(76, 1);

    Steps_({Push(FIRST_NAME + 2), Key("Y")});  // all of them, into area 3
    EXPECT_EQ(CopyActivitiesToArea(1), 1);
    ExpectStepsUsed("area, question");
    EXPECT_EQ(global_settings.Area, 1);
    Run(76, 3);
    const int there = FindActivityByName(first);
    ASSERT_GE(there, 0);
    char* message = nullptr;
    ASSERT_EQ(ReadActivityKey(there, 0, 0, &message), 6);
    EXPECT_EQ(std::string(message, 6), "copied");
    FreeBuffer(&message);
    EXPECT_GE(NumberOfActivities(), count);
    EXPECT_LE(NumberOfActivities(), count + count_there) << "same names were replaced, not doubled";
    const int after_all = NumberOfActivities();
    Run(76, 1);

    // One chosen activity: its same-named copy is replaced after a yes, keeping the count.
    Steps_({Push(FIRST_NAME + 2), Push(FIRST_CHECK), Push(CHECK_OK), Key("Y"), Key("Y")});
    EXPECT_EQ(CopyActivitiesToArea(0), 1);
    ExpectStepsUsed("area, list, question, replace");
    Run(76, 3);
    EXPECT_EQ(NumberOfActivities(), after_all);
    Run(76, 1);
}

TEST_F(AreaCopyDeviceTest, TheUserAreaMenuRunsItsRowsAndCancelAnywhereChangesNothing) {
    MakeAreaTwo();
    const std::vector<FileSet> before = ReadAllAreas();
    const std::string name_two = AreaName(2);
    struct SCase {
        const char* step;
        Steps steps;
    } const cases[] = {
        {"menu", {Item(TXT_CANCEL)}},
        {"menu by Esc", {Key("Esc")}},
        {"switch: area", {Item(432), Push(LIST_CANCEL), Item(TXT_CANCEL)}},
        {"rename: area", {Item(434), Push(LIST_CANCEL), Item(TXT_CANCEL)}},
        {"rename: name", {Item(434), Push(FIRST_NAME + 1), Key("x"), Key("Esc"), Item(TXT_CANCEL)}},
        {"replace: area", {Item(443), Push(LIST_CANCEL), Item(TXT_CANCEL)}},
        {"copy area: from", {Item(462), Push(LIST_CANCEL), Item(TXT_CANCEL)}},
        {"copy area: to", {Item(462), Push(FIRST_NAME), Push(LIST_CANCEL), Item(TXT_CANCEL)}},
        {"copy area: question",
         {Item(462), Push(FIRST_NAME), Push(FIRST_NAME + 3), Key("N"), Item(TXT_CANCEL)}},
        {"copy pages/activities", {Item(123), Item(TXT_CANCEL), Item(TXT_CANCEL)}},
        {"copy all pages: area", {Item(123), Item(184), Push(LIST_CANCEL), Item(TXT_CANCEL)}},
    };
    for (const SCase& c : cases) {
        Steps_(c.steps);
        ShowUserAreaMenu();
        ExpectStepsUsed(c.step);
        EXPECT_EQ(global_settings.Area, 1) << c.step;
        EXPECT_EQ(AreaName(2), name_two) << c.step;
        EXPECT_EQ(ReadAllAreas(), before) << c.step;
    }

    Steps steps = {Item(434), Push(FIRST_NAME + 1)};
    steps.insert(steps.end(), name_two.size(), Key("BackSpace"));
    for (const auto& step : CDeviceScript::TypingSteps("Kids"))
        steps.push_back(step);
    steps.insert(steps.end(), {Key("Return"), Item(432), Push(FIRST_NAME + 1), Item(TXT_OK)});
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
    const auto user_defined = [] { PushKeyEvent(FindMenuItemByLabel(175), 1); };
    const auto qwerty = [] { PushKeyEvent(FindMenuItemByLabel(175) | MENU_RIGHT_BUTTON, 1); };
    struct SCase {
        const char* step;
        Steps steps;
        int qwerty;
        int page;
    } const cases[] = {
        {"no page yet: one is chosen", {user_defined, Push(FIRST_NAME)}, 0, first_page},
        {"qwerty", {qwerty}, 1, first_page},
        {"back to the page, no question", {user_defined}, 0, first_page},
        {"change it? no", {user_defined, Key("N")}, 0, first_page},
        {"change it: cancelled list", {user_defined, Key("Y"), Push(LIST_CANCEL)}, 0, first_page},
    };
    for (const SCase& c : cases) {
        Steps steps = c.steps;
        steps.push_back(Item(TXT_OK));
        Steps_(steps);
        ShowUserAreaMenu();
        ExpectStepsUsed(c.step);
        EXPECT_EQ(status.QwertySpell, c.qwerty) << c.step;
        EXPECT_EQ(status.SpellPage, c.page) << c.step;
    }

    status.PageTemplate.SetClamped(0);
    Steps_({Item(1027), Item(1026), Push(LIST_CANCEL), Item(TXT_OK), Item(TXT_OK)});
    ShowUserAreaMenu();
    EXPECT_EQ(status.PageTemplate, 0) << "cancelled";
    Steps_({Item(1027), Item(1026), Push(FIRST_NAME), Item(1026), Key("N"), Item(TXT_OK), Item(TXT_OK)});
    ShowUserAreaMenu();
    ExpectStepsUsed("page template, then the question");
    EXPECT_EQ(status.PageTemplate, first_page);
}

// The copy is cut off after every number of file operations, as when the program is killed there (nothing
// more reaches the disk); the next start must find the target area as it was or as a whole copy.
TEST_F(AreaCopyDeviceTest, ACopyCutShortAtAnyStepLeavesTheTargetAsItWasOrWhole) {
    testsupport::AnswerUnscriptedBoxesByDefault(true);
    testsupport::WriteDataFile("VOC\\REPORTING.OFF", "");
    Store(KEY_A, "source words");
    MakeAreaTwo();
    Run(76, 4);
    Store(KEY_B, "target words");
    Run(76, 1);
    const FileSet old_target = ReadArea(4);
    std::vector<FileSet> after_cut;
    FileSet whole;
    for (int ops = 0; ops < 400 && whole.empty(); ++ops) {
        for (const auto& [path, bytes] : old_target) {
            if (bytes == "<missing>")
                plat::DeleteFile(path);
            else
                testsupport::WriteDataFile(path, bytes);
        }
        testsupport::FailWritesAfterOperations(ops);
        const int copied = CopyUserAreaOnto(1, 4);
        testsupport::StopFailingWrites();
        ASSERT_TRUE(RecoverInterruptedSave());  // the next start
        if (copied == 1) {
            whole = ReadArea(4);
            break;
        }
        after_cut.push_back(ReadArea(4));
        if (global_settings.Area != 1) SwitchUserArea(1);
    }
    ASSERT_FALSE(whole.empty()) << "the copy went through once writes were allowed";
    ASSERT_NE(whole, old_target);
    ASSERT_GT(after_cut.size(), 3u);
    for (size_t ops = 0; ops < after_cut.size(); ++ops)
        EXPECT_TRUE(after_cut[ops] == old_target || after_cut[ops] == whole) << "cut after " << ops;
    Run(76, 4);
    EXPECT_EQ(Fetch(KEY_A), "source words");
    EXPECT_EQ(Fetch(KEY_B), "<none>");
    plat::DeleteFile("VOC\\REPORTING.OFF");
}

}  // namespace
