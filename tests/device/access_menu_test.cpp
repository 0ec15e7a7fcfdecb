// The ACCESS METHOD MENU on the running device: every value row steps within its limits and shows its value,
// a change is stored at once, Cancel puts back everything the menu changed (the access method too), OK keeps
// the values over a restart, and a method chosen from the menu brings its own settings page.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "access/accessmenu.h"
#include "access/scan.h"
#include "base/Settings.h"
#include "base/fncodes.h"
#include "base/txt.h"
#include "runtime/function.h"
#include "runtime/keyqueue.h"
#include "screen/keygrid.h"
#include "screen/menu.h"
#include "screen/private/fittext.h"
#include "tests/support/device_menus.h"
#include "tests/support/device_script.h"

namespace {

using testsupport::bMenuRowShows;
using testsupport::MenuRowTitled;
using testsupport::VALUE_DOWN;
using testsupport::VALUE_UP;

class AccessMenuTest : public testsupport::DeviceMenuTest {
protected:
    void TearDown() override { status.SetDefaults(); }
    // Sets the access technique that selects a settings page.
    static void UseTechnique(int selTech, int scanType, int scanMode1) {
        status.SelTech.SetClamped(selTech);
        status.ScanType.SetClamped(scanType);
        status.ScanMode1.SetClamped(scanMode1);
        status.Tracker.SetClamped(1);
    }
};

using testsupport::Push;

std::string Time(int setting) {
    return GetScanTimeLabel(setting);
}

// A value row of a settings page: its start value, the buttons pressed, the value stored and the text shown.
struct SValueCase {
    const char* name;
    char page;
    int title;
    CIntSetting* setting;
    int start;
    std::vector<int> presses;
    int stored;
    std::string shown;
};

TEST_F(AccessMenuTest, AValueRowStepsWithinItsLimitsShowsItsValueAndCancelPutsItBack) {
    const SValueCase cases[] = {
        {"speed at slowest",
         'A',
         TXT_SCANNING_SPEED,
         &status.ScanSpeed,
         20,
         {VALUE_UP, VALUE_UP},
         21,
         Time(21)},
        {"acceptance down", 'A', TXT_ACCEPTANCE_TIME, &status.AccTime, 3, {VALUE_DOWN}, 2, Time(2)},
        {"release at none",
         'H',
         TXT_RELEASE_TIME,
         &status.ReleaseTime,
         1,
         {VALUE_DOWN, VALUE_DOWN},
         0,
         Time(0)},
        {"repeat to OFF", 'A', TXT_AUTO_REPEAT, &status.AutoRepeat, 1, {VALUE_DOWN}, 0, TXT[TXT_OFF]},
        {"delay from OFF", 'A', TXT_ACTIVATION_DELAY, &status.ActivationDelay, 0, {VALUE_UP}, 1, Time(1)},
        {"cancel time by 5", 'C', TXT_CANCEL_TIME, &status.ScanResetTime, 0, {VALUE_UP, VALUE_UP}, 10, "10"},
        {"cancel time off", 'C', TXT_CANCEL_TIME, &status.ScanResetTime, 5, {VALUE_DOWN}, 0, TXT[TXT_OFF]},
        {"rescans at ten", 'A', TXT_NUMBER_OF_RESCANS, &status.Rescans, 9, {VALUE_UP, VALUE_UP}, 10, "10"},
        {"averaging at one", 'G', TXT_AVERAGING, &status.Averaging, 2, {VALUE_DOWN, VALUE_DOWN}, 1, "1"},
        {"predict on", 'A', TXT_PREDICTIVE_SELECTION, &status.PredSel, 0, {VALUE_UP}, 1, TXT[TXT_ON]},
        {"restart off", 'B', TXT_SCAN_AUTO_RESTART, &status.AutoRestart, 1, {VALUE_DOWN}, 0, TXT[TXT_OFF]},
        {"manual selection", 'E', TXT_SELECTION_TYPE, &status.Manual, 0, {VALUE_UP}, 1, TXT[TXT_MANUAL]},
        {"key on release",
         'H',
         TXT_ACTIVATE_KEY_WHEN,
         &status.UseKeyRelease,
         0,
         {VALUE_UP},
         1,
         TXT[TXT_RELEASED]},
    };
    struct STechnique {
        char page;
        int sel_tech, scan_type, scan_mode1;
    };
    const STechnique techniques[] = {{'A', 1, 0, 0}, {'B', 1, 2, 0}, {'C', 2, 0, 0},
                                     {'E', 2, 0, 1}, {'G', 3, 0, 0}, {'H', 0, 0, 0}};
    for (const SValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const STechnique& t : techniques)
            if (t.page == c.page) UseTechnique(t.sel_tech, t.scan_type, t.scan_mode1);
        ASSERT_EQ(GetAccessSettingsPage(), c.page);
        c.setting->SetClamped(c.start);
        int row = -1, stored = -1;
        bool shown = false;
        const auto press = [&] {
            row = MenuRowTitled(c.title);
            for (const int button : c.presses)
                PushKeyEvent(row | button, 1);
        };
        const auto look_then_cancel = [&] {
            stored = *c.setting;
            shown = bMenuRowShows(row, c.shown);
            PushKeyEvent(FindMenuItemByLabel(TXT_CANCEL), 1);
        };
        Run(FN_ACCESS_METHOD_MENU, {press, look_then_cancel});
        EXPECT_EQ(stored, c.stored) << "stored at once";
        EXPECT_TRUE(shown) << "shows " << c.shown;
        EXPECT_EQ(int(*c.setting), c.start) << "Cancel";
    }
}

// "Activate Key When = Released" is stored only once the release of the key that chose it has reached the
// key ring, so that release is not taken as a selection.
int release_waits = 0;
int value_while_waiting = -1;
int choosing_release = 0;
int CountReleaseWait(int) {
    ++release_waits;
    value_while_waiting = status.UseKeyRelease;
    if (release_waits == 3) PushKeyEvent(choosing_release, 1);
    return 0;
}

TEST_F(AccessMenuTest, ReleasedIsStoredOnceTheChoosingKeysReleaseArrived) {
    UseTechnique(0, 0, 0);
    status.UseKeyRelease.SetClamped(0);
    release_waits = 0;
    int stored = -1;
    const auto choose_released = [] {
        const int row = MenuRowTitled(TXT_ACTIVATE_KEY_WHEN);
        choosing_release = row | VALUE_UP | KEY_RELEASE;
        SetIdleStep(CountReleaseWait);
        PushKeyEvent(row | VALUE_UP, 1);
    };
    Run(FN_ACCESS_METHOD_MENU, {choose_released, [&] {
                                    SetIdleStep(nullptr);
                                    stored = status.UseKeyRelease;
                                    PushKeyEvent(FindMenuItemByLabel(TXT_OK), 1);
                                }});
    SetIdleStep(nullptr);
    EXPECT_EQ(release_waits, 3);
    EXPECT_EQ(value_while_waiting, 0) << "nothing stored while the release is awaited";
    EXPECT_EQ(stored, 1);
}

TEST_F(AccessMenuTest, OkKeepsTheChangesOverARestartAndCancelPutsThemAllBack) {
    UseTechnique(1, 0, 0);
    status.ScanSpeed.SetClamped(5);
    status.Rescans.SetClamped(2);
    status.PredSel.SetClamped(0);
    const auto change_three = [] {
        PushKeyEvent(MenuRowTitled(TXT_SCANNING_SPEED) | VALUE_UP, 1);
        PushKeyEvent(MenuRowTitled(TXT_NUMBER_OF_RESCANS) | VALUE_DOWN, 1);
        PushKeyEvent(MenuRowTitled(TXT_PREDICTIVE_SELECTION) | VALUE_UP, 1);
    };
    Run(FN_ACCESS_METHOD_MENU, {change_three, [] { PushKeyEvent(FindMenuItemByLabel(TXT_CANCEL), 1); }});
    EXPECT_EQ(int(status.ScanSpeed), 5);
    EXPECT_EQ(int(status.Rescans), 2);
    EXPECT_EQ(int(status.PredSel), 0);

    Run(FN_ACCESS_METHOD_MENU, {change_three, [] { PushKeyEvent(FindMenuItemByLabel(TXT_OK), 1); }});
    Restart();
    EXPECT_EQ(int(status.ScanSpeed), 6) << "kept in SETTINGS.X";
    EXPECT_EQ(int(status.Rescans), 1);
    EXPECT_EQ(int(status.PredSel), 1);
}

// "Choose Different Access Method": the kind, then the method; its page replaces the open one, and Cancel of
// the menu gives the method that was set when it opened back.
TEST_F(AccessMenuTest, AChosenMethodBringsItsPageAndCancelPutsTheOldMethodBack) {
    UseTechnique(0, 0, 0);
    ASSERT_EQ(GetAccessSettingsPage(), 'H');
    char page_after_choice = 0;
    int speed_row = -1;
    Run(FN_ACCESS_METHOD_MENU,
        {Push(ACCESS_PAGE_CHOOSE_METHOD), Push(ACCESS_KIND_ONE_SWITCH), Push(ACCESS_METHOD_LIST_FIRST), [&] {
             page_after_choice = GetAccessSettingsPage();
             speed_row = MenuRowTitled(TXT_SCANNING_SPEED);
             PushKeyEvent(FindMenuItemByLabel(TXT_CANCEL), 1);
         }});
    EXPECT_EQ(page_after_choice, 'A') << "the first one-switch method scans by row and column";
    EXPECT_GT(speed_row, 0) << "the scanning page has a speed row";
    EXPECT_EQ(int(status.SelTech), 0) << "Cancel: touch again";
    EXPECT_EQ(GetAccessSettingsPage(), 'H');
}

// A method's name is its parts with the scan type's comma before what follows it, and none at the end.
TEST(AccessMethodNames, TheScanTypesCommaStandsOnlyBeforeWhatFollowsIt) {
    const std::pair<int, const char*> names[] = {
        {0, "Touch"},
        {1, "1 Switch Auto Scan, Row/Column"},
        {10, "1 Switch Auto Scan, Quarter Row/Column, Extra Hit"},
        {30, "2 Switch Auto Scan, Directed"},
        {32, "Joystick Auto Scan"},
        {33, "Joystick Hold Scan"},
        {34, "Mouse/Trackball/USB Joystick"},
    };
    for (const auto& [method, expected] : names) {
        char name[160];
        GetAccessMethodName(method, name, sizeof name);
        EXPECT_STREQ(name, expected) << method;
    }
}

// Every method key of the chooser's lists shows its whole name: the keys are wide enough that no name ends
// in "..." ("1 Switch Auto Scan, Row/Column, Extra Hit").
TEST_F(AccessMenuTest, EveryMethodKeyShowsItsWholeName) {
    UseTechnique(0, 0, 0);
    std::vector<std::string> cut;
    struct SList {
        int kind;
        int first_method;
    };
    for (const SList list : {SList{ACCESS_KIND_ONE_SWITCH, 1}, SList{ACCESS_KIND_TWO_SWITCH, 20},
                             SList{ACCESS_KIND_HEADPOINTING, 32}}) {
        const auto note_cut_names = [&cut, list] {
            for (int i = 0; i < menuitems; ++i) {
                const MenuItem& item = menutab->menu_ptr[i];
                if (item.label1 >= 0) continue;  // More Items, Cancel
                char name[160];
                GetAccessMethodName(list.first_method + i, name, sizeof name);
                int x = 0, y = 0;
                GetCellPosition(item.key, SM_MENU_KEY, &x, &y);
                for (const std::string& line : LayOutTextBox(x, y, item.keytype, name).lines)
                    if (line.size() >= 3 && line.compare(line.size() - 3, 3, "...") == 0) cut.push_back(name);
            }
            PushKeyEvent(FindMenuItemByLabel(TXT_CANCEL), 1);
        };
        Run(FN_ACCESS_METHOD_MENU, {Push(ACCESS_PAGE_CHOOSE_METHOD), Push(list.kind), note_cut_names,
                                    [] { PushKeyEvent(FindMenuItemByLabel(TXT_CANCEL), 1); }});
    }
    EXPECT_TRUE(cut.empty()) << cut.front();
}

}  // namespace
