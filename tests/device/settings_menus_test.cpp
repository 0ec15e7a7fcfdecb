// The device's settings screens on the running device: each opens from its function code, a change is kept
// in "SETTINGS.X" or "Voc\QJ.INI" over a restart and Cancel puts the values back; the system lock and its
// password; the clock menu's rules; the calculator's arithmetic and speech; the factory reset (with the
// default word lists), whole or not at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "access/accessmenu.h"
#include "access/scan.h"
#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/fncodes.h"
#include "base/msgtext.h"
#include "base/txt.h"
#include "links/serial.h"
#include "menus/calc.h"
#include "menus/clockmenu.h"
#include "menus/dicemenu.h"
#include "menus/feedback.h"
#include "menus/maint.h"
#include "menus/settingsmenu.h"
#include "menus/vocreview.h"
#include "platform/datafolder.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/window_input.h"
#include "runtime/function.h"
#include "runtime/globals.h"
#include "runtime/keyqueue.h"
#include "runtime/sysmsg.h"
#include "runtime/uimode.h"
#include "screen/Editor.h"
#include "screen/display.h"
#include "screen/keygrid.h"
#include "screen/menu.h"
#include "screen/msgbox.h"
#include "screen/page.h"
#include "screen/scanframe.h"
#include "speech/mp3player.h"
#include "tests/support/device_menus.h"
#include "tests/support/device_script.h"
#include "tests/support/prompt_script.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/testsupport.h"
#include "vocab/dbase.h"
#include "vocab/dbfiles.h"
#include "vocab/saveset.h"

namespace {

using testsupport::CDeviceScript;
using Steps = std::vector<std::function<void()>>;

using testsupport::Press;
using testsupport::Push;

const std::string SEQUENCE = "\x01\x02";

class SettingsMenusTest : public testsupport::DeviceMenuTest {
protected:
    // The switch to scripted prompt answers outlives the fixture object, so it is turned off after
    // each test. Otherwise a password test would leave the next test's prompts waiting on its
    // script.
    void TearDown() override { testsupport::AnswerPromptsFromScript(false); }
};

// Whether the key area (below the message window and the status panel) shows what the copy shows.
bool bKeyAreaAsIn(const plat::CSurface& copy) {
    // The rows above this one hold the message window and the status panel, which may change while
    // a menu runs. Only y from 139 to the bottom edge is compared, and the first differing pixel
    // ends the search.
    constexpr int KEY_AREA_TOP = 139;
    const plat::CSurface& screen = GetScreenSurface();
    for (int y = KEY_AREA_TOP; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x)
            if (copy.GetPixel(x, y) != screen.GetPixel(x, y)) return false;
    return true;
}

// A menu closed with Esc leaves the keys it covered as they were, on the core keys and on the toolbox.
TEST_F(SettingsMenusTest, AClosedMenuGivesBackTheKeysItCovered) {
    for (const bool toolbox : {false, true}) {
        if (toolbox) GoToPage(TOOLBOX_PAGE, 0);
        RedrawUiMode();  // the keys as the mode draws them, whatever earlier tests left
        device->RunUntilIdle();
        // This has to be a copy by value, not a reference as in bKeyAreaAsIn. A reference would
        // follow the live screen, and the check below would then compare the screen with itself.
        const plat::CSurface keys = GetScreenSurface();
        for (const int code : {int(FN_SPEECH_MENU), int(FN_EDIT_MENU)}) {
            // Esc is the only step, so the menu opens and closes without any other key. The one
            // snapshot serves both menus: if the first failed to restore a key, the second
            // comparison would fail as well.
            Run(code, {Press("Escape")});
            device->RunUntilIdle();
            EXPECT_TRUE(bKeyAreaAsIn(keys)) << "code " << code << (toolbox ? " on the toolbox" : "");
        }
    }
}

// SETTINGS-1..3 take their slot after Yes, keeping the mode, and enter the page anew under it: the keys
// drawn as the new settings draw them, the editor the slot names focused. No changes nothing.
TEST_F(SettingsMenusTest, SettingsOneToThreeTakeTheirSlotAndEnterThePageAnew) {
    // The array follows the order of the function codes: slot n is slots[n - 1] and is reached by
    // FN_SETTINGS_1 + n - 1, so the three codes must stay consecutive.
    CSettings* const slots[] = {&saved_settings1, &saved_settings2, &saved_settings3};
    for (int slot = 1; slot <= 3; ++slot) {
        SCOPED_TRACE(slot);
        GoToPage(TOOLBOX_PAGE, 0);
        CSettings& saved = *slots[slot - 1];
        // The slot starts as a copy of the settings in force, so it differs from them only in the
        // four values set next, and each of those has its own check after the slot is taken.
        saved.CopyFrom(status);
        // The volume is 3, 4 or 5 for slots 1, 2 and 3, so taking the wrong slot shows up as a
        // wrong volume.
        saved.Volume.SetClamped(slot + 2);
        // Turning the labels the other way makes the keys look different under the new settings.
        // Without a visible difference, a page that was not drawn anew would still pass the
        // comparison at the end.
        saved.ShowLabels.SetClamped(!status.ShowLabels);
        saved.WhichEdit.SetClamped(1);
        // The slot carries a mode other than the one the device is in. PAGE_MODE afterwards
        // therefore proves that the mode is left out when the slot is taken, while the other
        // values come over.
        saved.SpCom.SetClamped(COMM_MODE);
        Run(FN_SETTINGS_1 + slot - 1, {Press("n")});
        EXPECT_NE(int(status.Volume), slot + 2);
        Run(FN_SETTINGS_1 + slot - 1, {Press("y"), Press("Return")});  // "Using #n Settings"
        device->RunUntilIdle();
        EXPECT_EQ(int(status.Volume), slot + 2);
        EXPECT_EQ(int(status.SpCom), PAGE_MODE) << "the mode is kept";
        EXPECT_EQ(int(status.CrntPage), TOOLBOX_PAGE);
        EXPECT_EQ(crntedit, notebook);
        // A forced redraw under the settings now in force must change nothing. If the page had
        // been entered before the settings were replaced, its keys would still have the old labels
        // and the redraw would alter pixels.
        const plat::CSurface shown = GetScreenSurface();
        RedrawUiMode();
        EXPECT_TRUE(bKeyAreaAsIn(shown)) << "the page was drawn under the new settings";
        // The slot, the settings and the focused editor are shared by the whole run, so each round
        // puts them back. The next round copies status again and needs a volume that is not
        // already its own slot + 2.
        saved.SetDefaults();
        status.SetDefaults();
        FocusEditor(0);
    }
}

// The SETTINGS MENU saves the settings in force under a slot and takes a slot back, each after Yes.
TEST_F(SettingsMenusTest, TheSettingsMenuSavesAndUsesTheSlots) {
    status.Volume.SetClamped(7);
    saved_settings3.Volume.SetClamped(2);
    // The order matters: slot 2 has to be saved while the volume is still 7, because using slot 3
    // brings it down to 2. The "n" after SAVE_1 shows that a declined save leaves that slot alone.
    // The Return closes the message that follows the use of slot 3.
    Run(FN_SETTINGS_MENU, {Push(SETTINGS_MENU_SAVE_2), Press("y"), Push(SETTINGS_MENU_SAVE_1), Press("n"),
                           Push(SETTINGS_MENU_USE_3), Press("y"), Press("Return"), Push(SETTINGS_MENU_OK)});
    EXPECT_EQ(int(saved_settings2.Volume), 7);
    EXPECT_NE(int(saved_settings1.Volume), 7);
    EXPECT_EQ(int(status.Volume), 2);
    // The slots outlive this test, so they go back to their defaults. A slot left filled would
    // count as saved for a later test.
    for (CSettings* settings : {&status, &saved_settings1, &saved_settings2, &saved_settings3})
        settings->SetDefaults();
}

// Using a slot where nothing was saved says so and changes nothing (it does not reset the settings).
TEST_F(SettingsMenusTest, UsingASlotWhereNothingWasSavedSaysSoAndChangesNothing) {
    // A slot holding only default values is what counts as one where nothing was saved, so this
    // prepares the case whatever an earlier test stored there.
    saved_settings2.SetDefaults();
    status.Volume.SetClamped(14);
    status.WpActive.SetClamped(1);
    // A "y" would answer the question "replace your current settings?"; the message only takes OK.
    Run(FN_SETTINGS_MENU, {Push(SETTINGS_MENU_USE_2), Press("y"), Press("Return"), Push(SETTINGS_MENU_OK)});
    EXPECT_EQ(int(status.Volume), 14);
    EXPECT_EQ(int(status.WpActive), 1);
    // The function code is the second way to the same slot, apart from the settings menu, and has
    // to leave the settings alone in the same way.
    Run(FN_SETTINGS_2, {Press("y"), Press("Return")});
    EXPECT_EQ(int(status.Volume), 14);
    status.SetDefaults();
}

// The keys of the open menu whose face does not lie wholly on the screen (a two-button row's right key
// with its bit), as " index ..." for the failure message.
std::string MenuKeysOffTheScreen() {
    std::string missing;
    // The rows come from the globals menuitems and menutab, which describe the menu open at the
    // moment. The function is therefore called from inside a script step, before the key that
    // closes the menu.
    for (int item = 0; item < menuitems; ++item) {
        const MenuItem& row = menutab->menu_ptr[item];
        // A one-button row passes once, with button 0. A two-button row passes twice, with 0 and
        // then MENU_RIGHT_BUTTON, after which the step goes beyond the bound and ends the loop.
        for (int button = 0; button <= (row.buttons == 2 ? MENU_RIGHT_BUTTON : 0);
             button += MENU_RIGHT_BUTTON) {
            int x = 0, y = 0;
            // The cell position alone is not enough, because the face is set in from the cell's
            // corner by an offset that depends on the key type. Only the right and bottom edges
            // are tested.
            GetCellPosition(GetMenuItemCellKey(item | button), row.keytype, &x, &y);
            const auto& face = screen_layout[row.keytype].face;
            if (x + face.x + face.width > SCREEN_WIDTH || y + face.y + face.height > SCREEN_HEIGHT)
                missing += " " + std::to_string(item | button);
        }
    }
    return missing;
}

// The Playlist shows its empty list area white between its rows.
TEST_F(SettingsMenusTest, EveryKeyOfTheMp3MenusIsOnTheScreenAndEscLeavesThem) {
    std::string player_off, playlist_off;
    // The count starts at -1 and is set to 0 only inside the Playlist step. If that step never
    // ran, the check for 0 at the end would fail instead of passing unnoticed.
    int list_grey = -1;
    Run(FN_MP3_PLAYER_MENU, {[&player_off] {
                                 player_off = MenuKeysOffTheScreen();
                                 PushKeyEvent(MP3_PLAYLIST, 1);
                             },
                             [&playlist_off, &list_grey] {
                                 playlist_off = MenuKeysOffTheScreen();
                                 list_grey = 0;
                                 // The list area is sampled every 10 pixels, not read whole: 61
                                 // columns from 100 to 700 by 35 rows from 162 to 502 make 2135
                                 // points, and each one that is not pure white adds 1.
                                 for (int y = 162; y <= 502; y += 10)
                                     for (int x = 100; x <= 700; x += 10)
                                         list_grey += GetScreenSurface().GetPixelColor(x, y) != 0xFFFFFF;
                                 plat::PressKey("Escape");
                             },
                             Press("Escape")});
    EXPECT_EQ(player_off, "") << "MP3 Player keys that cannot be reached";
    EXPECT_EQ(playlist_off, "") << "Playlist keys that cannot be reached";
    EXPECT_EQ(list_grey, 0) << "the list area is white";
    // Two Escapes were scripted, one for the Playlist and one for the player menu under it, so no
    // menu may be open by now.
    EXPECT_EQ(in_menu, 0);
}

// Black ink in the value box between the two buttons of a row (its cell key).
int ValueBoxInk(int key) {
    // The cell key holds the column in its low four bits and the row in the next four, with cells
    // 88 by 91 pixels apart. Key 0x21 is column 1, row 2, giving left = 88 + 95 = 183 and top =
    // 182 + 179 = 361. The box read from there is 83 pixels wide and 28 high.
    const int left = (key & 0x0F) * 88 + 95, top = ((key >> 4) & 0x0F) * 91 + 179;
    int ink = 0;
    for (int y = top; y <= top + 27; ++y)
        for (int x = left; x <= left + 82; ++x)
            ink += (GetScreenSurface().GetPixel(x, y) & 0xFFFFFF) == 0;
    return ink;
}

// The menu is opened once for each combination of method and scan type. While it is open, a step
// gathers the labels of the rows whose value box holds no black pixel, so a failure names the rows
// and not just their number.
TEST_F(SettingsMenusTest, EveryRowOfTheAccessMethodMenuShowsItsCurrentValue) {
    struct SCase {
        int method;  // status.SelTech
        int scan_type;
    };
    // Method 1 appears with two scan types, so that its rows are also checked under a second one.
    // The other methods run with scan type 0 only.
    for (const SCase& c : {SCase{0, 0}, SCase{1, 0}, SCase{1, 2}, SCase{2, 0}}) {
        status.SelTech.SetClamped(c.method);
        status.ScanType.SetClamped(c.scan_type);
        std::string blank;
        Run(FN_ACCESS_METHOD_MENU, {[&blank] {
                for (int item = 0; item < menuitems; ++item) {
                    const MenuItem& row = menutab->menu_ptr[item];
                    // Only a row with two buttons has a value box between them. On a one-button
                    // row the same spot says nothing about a value, so such rows are left out.
                    if (row.buttons == 2 && ValueBoxInk(row.key) == 0)
                        blank += " " + std::string(TXT[row.label]);
                }
                plat::PressKey("Escape");
            }});
        EXPECT_EQ(blank, "") << "rows without a value, method " << c.method << " scan type " << c.scan_type;
    }
    status.SelTech.SetClamped(0);
}

// The scan frame on a wide button of a menu spans the button, not one key cell of it.
TEST_F(SettingsMenusTest, TheScanFrameOnAWideMenuButtonSpansTheButton) {
    // The first step opens the method menu from the access menu, the second measures there, and
    // two Escapes close them in turn. Face and frame are taken while the wide button is on the
    // screen and are compared after both menus have gone.
    plat::RECT face{}, frame{};
    Run(FN_ACCESS_METHOD_MENU, {Push(ACCESS_PAGE_CHOOSE_METHOD),
                                [&] {
                                    const int key = GetMenuItemCellKey(ACCESS_KIND_TOUCH);
                                    face = GetMenuButtonFace(ACCESS_KIND_TOUCH);
                                    // The scan frame is asked for by row and column, so the cell
                                    // key is split the same way as in ValueBoxInk: the row above
                                    // the low four bits, the column in them. Height and width are
                                    // one cell, and the frame still has to take in the whole
                                    // button.
                                    DrawScanHighlight(ST_ONE_KEY, key >> 4, key & 15, 1, 1);
                                    int x = 0, y = 0, width = 0, height = 0;
                                    GetScanHighlightRect(&x, &y, &width, &height);
                                    frame = {x, y, x + width, y + height};
                                    DrawScanHighlight(0, 0, 0, 0, 0);
                                    plat::PressKey("Escape");
                                },
                                [] { plat::PressKey("Escape"); }});
    // Both rectangles start as zeros, and zeros would satisfy all four comparisons below. Asking
    // for a face with some width first makes sure that the measuring step ran and found the
    // button.
    ASSERT_GT(face.right - face.left, 0);
    EXPECT_LE(frame.left, face.left);
    EXPECT_GE(frame.right, face.right)
        << "face " << face.left << "-" << face.right << ", frame " << frame.left << "-" << frame.right;
    // The frame may stand out beyond the face, but by less than 20 pixels on either side. Without
    // this bound, a frame across the whole screen would pass the two checks above.
    EXPECT_LT(face.left - frame.left, 20);
    EXPECT_LT(frame.right - face.right, 20);
}

TEST_F(SettingsMenusTest, AFeedbackChangeIsKeptOverARestartAndCancelPutsItBack) {
    const int volume = status.EarVolume;
    // The row's right button raises the volume and its left button lowers it. Two steps up and
    // Cancel must give the starting value back, so Cancel has to restore the value from when the
    // menu opened and not just undo the last step.
    Run(FN_FEEDBACK_MENU, {Push(FEEDBACK_EAR_VOLUME | MENU_RIGHT_BUTTON),
                           Push(FEEDBACK_EAR_VOLUME | MENU_RIGHT_BUTTON), Push(FEEDBACK_CANCEL)});
    EXPECT_EQ(int(status.EarVolume), volume) << "Cancel";
    Run(FN_FEEDBACK_MENU, {Push(FEEDBACK_EAR_VOLUME), Push(FEEDBACK_OK)});
    EXPECT_EQ(int(status.EarVolume), volume - 1);
    Restart();
    EXPECT_EQ(int(status.EarVolume), volume - 1) << "kept in SETTINGS.X";
}

// Page two is counted before and after its own switch is turned off: 10 items with mid-sequence
// categories on, 9 with them off. The item set thus changes while the page stays open.
TEST_F(SettingsMenusTest, FeedbackPageTwoShowsFirstCategoriesOnlyWithMidSequenceCategories) {
    status.DoMidSeqCats.SetClamped(1);
    status.Beeps.SetClamped(0);
    status.BeepVolume.SetClamped(3);
    std::vector<int> counts;
    const auto count = [&] { counts.push_back(menuitems); };
    // The beep starts switched off with a stored volume of 3. One press up must only switch it on
    // and leave the 3 alone; counting the press as a volume step as well would give 4.
    Run(FN_FEEDBACK_MENU, {Push(FEEDBACK_ACTIVATION_BEEP | MENU_RIGHT_BUTTON), Push(FEEDBACK_MORE_ITEMS),
                           [&] {
                               count();
                               PushKeyEvent(FEEDBACK2_MID_SEQUENCE_CATEGORIES, 1);
                           },
                           [&] {
                               count();
                               PushKeyEvent(FEEDBACK2_OK, 1);
                           }});
    EXPECT_EQ(counts, (std::vector<int>{10, 9}));
    EXPECT_EQ(int(status.DoMidSeqCats), 0);
    EXPECT_EQ(int(status.Beeps), 1) << "up from OFF turns the beep on at its stored volume";
    EXPECT_EQ(int(status.BeepVolume), 3);
}

// ROLL-DICE's count: the count row goes up with its right button and down with its left, within 1..6; OK
// gives the count, Cancel none.
TEST_F(SettingsMenusTest, TheDiceMenuCountsFromOneToSixAndCancelChoosesNone) {
    // These two steps are built once and reused in several cases, so they may hold no state of
    // their own.
    const auto up = Push(DICE_MENU_COUNT | MENU_RIGHT_BUTTON);
    const auto down = Push(DICE_MENU_COUNT);
    struct Case {
        const char* name;
        Steps steps;
        int count;
    };
    // Each case starts from a count of 1. Seven presses up would reach 8 without the upper limit,
    // and one press down would reach 0, which is the value that stands for Cancel.
    const Case cases[] = {
        {"OK at once", {Push(DICE_MENU_OK)}, 1},
        {"up past six", {up, up, up, up, up, up, up, Push(DICE_MENU_OK)}, 6},
        {"up and down", {up, up, down, Push(DICE_MENU_OK)}, 2},
        {"down from one", {down, Push(DICE_MENU_OK)}, 1},
        {"Cancel", {up, Push(DICE_MENU_CANCEL)}, 0},
    };
    for (const Case& c : cases) {
        // The steps have to be queued before ChooseDiceCount is called, because that call returns
        // only when the menu has closed and it is the steps that close it.
        device->AtIdleWaits(c.steps);
        EXPECT_EQ(ChooseDiceCount(), c.count) << c.name;
        // An empty queue shows that the menu stayed open until the last step. A step left over
        // would otherwise run in the next case.
        EXPECT_EQ(device->IdleStepsLeft(), 0u) << c.name;
    }
}

TEST_F(SettingsMenusTest, TheOutputMenuSwapsItsItemsForANewMethodAndCancelRestoresTheMethod) {
    const int method = status.OutMethod;
    int items_after_change = 0;
    // Cancel is looked up by its label when the step runs, since changing the method swaps the
    // item set and with it the row where Cancel stands.
    Run(FN_OUTPUT_MENU, {Push(OUTPUT_METHOD | MENU_RIGHT_BUTTON), [&] {
                             items_after_change = menuitems;
                             PushKeyEvent(FindMenuItemByLabel(TXT_CANCEL), 1);
                         }});
    EXPECT_EQ(items_after_change, 13) << "the BlueTooth item set";
    EXPECT_EQ(int(status.OutMethod), method);
}

TEST_F(SettingsMenusTest, MaintenancePowerDownStopsAtItsEndsAndIsKept) {
    Run(FN_MAINT_MENU, {Push(MAINT_AUTO_POWER_DOWN | MENU_RIGHT_BUTTON),
                        Push(MAINT_AUTO_POWER_DOWN | MENU_RIGHT_BUTTON), Push(MAINT_OK)});
    EXPECT_EQ(int(status.AutoPowerDown), 3) << "ten minutes at most";
    // Each run presses down four times although three steps lead from 3 to 0. With Cancel the
    // value must come back to 3; with OK, in the run after it, the fourth press must stop at 0
    // instead of going below.
    Run(FN_MAINT_MENU, {Push(MAINT_AUTO_POWER_DOWN), Push(MAINT_AUTO_POWER_DOWN), Push(MAINT_AUTO_POWER_DOWN),
                        Push(MAINT_AUTO_POWER_DOWN), Push(MAINT_CANCEL)});
    EXPECT_EQ(int(status.AutoPowerDown), 3) << "Cancel";
    Run(FN_MAINT_MENU, {Push(MAINT_AUTO_POWER_DOWN), Push(MAINT_AUTO_POWER_DOWN), Push(MAINT_AUTO_POWER_DOWN),
                        Push(MAINT_AUTO_POWER_DOWN), Push(MAINT_OK)});
    EXPECT_EQ(int(status.AutoPowerDown), 0) << "OFF at least";
    Restart();
    EXPECT_EQ(int(status.AutoPowerDown), 0);
}

TEST_F(SettingsMenusTest, TheSystemLockAndItsPasswordAreKeptAndALockedToolAsksForThePassword) {
    testsupport::AnswerPromptsFromScript(true);
    prompt_answers = {"opensesame"};
    // The password prompt takes its answer from prompt_answers while LOCK_CHANGE_PASSWORD is
    // handled. Nothing in these steps presses the password switch, yet UseSysLockPW is 1
    // afterwards: setting a password turns it on.
    Run(FN_MAINT_MENU, {Push(MAINT_LOCK_SETTINGS), Push(LOCK_SYSTEM_LOCK | MENU_RIGHT_BUTTON),
                        Push(LOCK_CHANGE_PASSWORD), Push(LOCK_OK), Push(MAINT_OK)});
    EXPECT_EQ(int(global_settings.SystemLock), 1);
    EXPECT_EQ(int(global_settings.UseSysLockPW), 1);
    Restart();
    ASSERT_EQ(int(global_settings.SystemLock), 1) << "kept in Voc\\QJ.INI";
    EXPECT_STREQ(global_settings.SysLockPassword, "opensesame");

    // A locked tool on the toolbox page: a wrong password refuses it, the right one lets it run.
    testsupport::AnswerPromptsFromScript(true);
    status.SpCom.SetClamped(0);
    status.CrntPage.SetClamped(3);
    prompt_answers = {"wrong"};
    int clock_menus = 0;
    // The Return closes the message shown after the wrong password. It has to be queued first,
    // because ExecuteFunction does not come back until that message is answered.
    device->AtIdleWaits({Press("Return")});
    // ExecuteFunction takes the function to run from the global fn_code and not from its argument,
    // so the code is set right before each call.
    fn_code = FN_CLOCK_MENU;
    EXPECT_EQ(ExecuteFunction(1), 0u) << "refused";
    prompt_answers = {"opensesame"};
    device->AtIdleWaits({[&] {
        // The step counts only if the open menu really is the clock menu, told by its id. menutab
        // is tested first because it may be null when no menu is open.
        clock_menus += menutab && menutab->id == 1056;
        PushKeyEvent(CLOCK_CANCEL, 1);
    }});
    fn_code = FN_CLOCK_MENU;
    ExecuteFunction(1);
    EXPECT_EQ(clock_menus, 1);
    EXPECT_EQ(int(global_settings.SystemLock), 1) << "the lock stays on";

    // Turning the lock off asks for the password as well.
    prompt_answers = {"wrong"};
    // The wrong password brings up a message, which the Return closes before the two OKs. The
    // later run with the right password has no such message and so no Return; an extra one there
    // would go to the menu.
    Run(FN_MAINT_MENU,
        {Push(MAINT_LOCK_SETTINGS), Push(LOCK_SYSTEM_LOCK), Press("Return"), Push(LOCK_OK), Push(MAINT_OK)});
    EXPECT_EQ(int(global_settings.SystemLock), 1);
    prompt_answers = {"opensesame"};
    Run(FN_MAINT_MENU, {Push(MAINT_LOCK_SETTINGS), Push(LOCK_SYSTEM_LOCK), Push(LOCK_OK), Push(MAINT_OK)});
    EXPECT_EQ(int(global_settings.SystemLock), 0);
}

TEST_F(SettingsMenusTest, AnEmptyPasswordLeavesThePasswordSwitchOff) {
    testsupport::AnswerPromptsFromScript(true);
    prompt_answers = {""};
    // The switch is pressed on both before and after the password is left empty, so neither order
    // may turn it on without a password behind it.
    Run(FN_MAINT_MENU,
        {Push(MAINT_LOCK_SETTINGS), Push(LOCK_USE_PASSWORD | MENU_RIGHT_BUTTON), Push(LOCK_CHANGE_PASSWORD),
         Push(LOCK_USE_PASSWORD | MENU_RIGHT_BUTTON), Push(LOCK_OK), Push(MAINT_OK)});
    EXPECT_EQ(int(global_settings.UseSysLockPW), 0);
}

TEST_F(SettingsMenusTest, TheClockMenuKeepsItsFormatsAndRefusesToSetThePcClock) {
    const int time_format = status.TimeFormat;
    const int date_format = status.DateFormat;
    Run(FN_CLOCK_MENU,
        {Push(CLOCK_TIME_FORMAT), Push(CLOCK_DATE_FORMAT | MENU_RIGHT_BUTTON), Push(CLOCK_CANCEL)});
    EXPECT_EQ(int(status.TimeFormat), time_format) << "Cancel";
    Run(FN_CLOCK_MENU,
        {Push(CLOCK_TIME_FORMAT), Push(CLOCK_DATE_FORMAT | MENU_RIGHT_BUTTON), Push(CLOCK_OK)});
    // Both formats are either 0 or 1, so ! gives the other one. This works from whichever format
    // is in force when the test starts.
    EXPECT_EQ(int(status.TimeFormat), !time_format);
    EXPECT_EQ(int(status.DateFormat), !date_format);
    Restart();
    EXPECT_EQ(int(status.TimeFormat), !time_format);
    DeviceClock clock{};
    // A result of 0 means that the clock was not set.
    EXPECT_EQ(SetClock(&clock), 0);
}

// "Time Format" shows the hours in the format it now names, at once.
TEST_F(SettingsMenusTest, TheClockMenuShowsTheHoursInTheFormatJustChosen) {
    const int twelve_hour = status.TimeFormat;
    // The menu shows the hour of the PC clock, read when it opened.
    auto bHoursShownAs = [](int bTwelveHour) {
        DeviceClock clock{};
        ReadClock(&clock);
        char text[16];
        FormatClockHour(text, sizeof text, clock.hour, bTwelveHour);
        return testsupport::bMenuRowShows(CLOCK_HOURS, text);
    };
    // Each step reads the row before it pushes its key, because the key redraws or closes the
    // menu. The results are kept in these flags and checked after the menu has closed.
    bool shown_before = false, shown_after = false;
    Run(FN_CLOCK_MENU, {[&] {
                            shown_before = bHoursShownAs(twelve_hour);
                            PushKeyEvent(CLOCK_TIME_FORMAT, 1);
                        },
                        [&] {
                            shown_after = bHoursShownAs(!twelve_hour);
                            PushKeyEvent(CLOCK_CANCEL, 1);
                        }});
    EXPECT_TRUE(shown_before);
    EXPECT_TRUE(shown_after) << "the hours follow the format";
}

// Years are given as two digits, so 28 is a leap year and 27 is not. StepClockYear works on
// century and year together: it stays at 2000 going down and at 2299 going up, and in between it
// carries, as from 2099 to 2100.
TEST(ClockMenuRules, MonthLengthsYearLimitsAndTheTwelveHourClock) {
    EXPECT_EQ(DaysInMonth(2, 27), 28);
    EXPECT_EQ(DaysInMonth(2, 28), 29);
    EXPECT_EQ(DaysInMonth(1, 27), 31);
    EXPECT_EQ(DaysInMonth(4, 27), 30);
    DeviceClock clock{0, 0, 0, 20, 0, 1, 1};
    StepClockYear(&clock, -1);
    EXPECT_EQ(clock.century * 100 + clock.year, 2000);
    clock.century = 22;
    clock.year = 99;
    StepClockYear(&clock, 1);
    EXPECT_EQ(clock.century * 100 + clock.year, 2299);
    clock.century = 20;
    clock.year = 99;
    StepClockYear(&clock, 1);
    EXPECT_EQ(clock.century * 100 + clock.year, 2100);
    // In the twelve-hour form both 0 and 12 are shown as 12, told apart by AM and PM, and 13
    // becomes 1 PM. With twelve set to 0 the hour is the bare number, with no leading zero.
    struct {
        int hour, twelve;
        const char* shown;
    } hours[] = {{0, 1, "12 AM"},  {12, 1, "12 PM"}, {13, 1, "1 PM"},
                 {11, 1, "11 AM"}, {0, 0, "0"},      {23, 0, "23"}};
    for (const auto& c : hours) {
        char text[16];
        FormatClockHour(text, sizeof text, c.hour, c.twelve);
        EXPECT_STREQ(text, c.shown) << c.hour;
    }
}

TEST_F(SettingsMenusTest, TheAuditoryPromptsMenuSetsItsSwitches) {
    Run(FN_AUDITORY_PROMPT_MENU,
        {Push(AUDITORY_PROMPTS_ON_OFF | MENU_RIGHT_BUTTON), Push(AUDITORY_PROMPTS_BY), Push(AUDITORY_OK)});
    EXPECT_EQ(int(status.AudPrompts), 1);
    EXPECT_EQ(int(status.KeyPrompts), 1) << "by label";
}

// The Auditory Prompts menu keeps a change as soon as it is made: its Cancel only closes the menu, unlike
// the Cancel of most settings menus, and the manual names it among the menus whose Cancel does so.
TEST_F(SettingsMenusTest, AuditoryPromptsKeepAChangeOnCancelAsTheManualSays) {
    // The switch starts off, so the 1 found after Cancel can only come from the press made in the
    // menu.
    status.AudPrompts.SetClamped(0);
    Run(FN_AUDITORY_PROMPT_MENU, {Push(AUDITORY_PROMPTS_ON_OFF | MENU_RIGHT_BUTTON), Push(AUDITORY_CANCEL)});
    EXPECT_EQ(int(status.AudPrompts), 1) << "Cancel leaves the change made";
    std::string manual = testsupport::ReadDataFile("HELP\\CORVALE.MAN");
    std::replace(manual.begin(), manual.end(), '\r', ' ');
    std::replace(manual.begin(), manual.end(), '\n', ' ');
    const size_t only_closes = manual.find("Cancel only closes the menu:");
    ASSERT_NE(only_closes, std::string::npos) << "the manual tells which menus' Cancel only closes them";
    // The menu's name has to come within 120 characters, counted from the start of the phrase. If
    // the list in the manual grows or is put in another order, this is the limit to watch.
    EXPECT_NE(manual.substr(only_closes, 120).find("Auditory Prompts"), std::string::npos);
}

// The calculator's keys show their labels in the device's bitmap font: drawing the label there again in
// that font changes nothing. The sign key shows the font's sign glyph and makes the next number negative.
TEST_F(SettingsMenusTest, TheCalculatorKeysShowTheirLabelsInTheDeviceFont) {
    struct SLabel {
        int row;
        const char* label;
    } const labels[] = {{CALC_ROW_SIGN, "\xA4"},
                        {CALC_ROW_DIGIT_0 + 7, "7"},
                        {CALC_ROW_DIVIDE, "\xF7"},
                        {CALC_ROW_DIVIDE + 4, "x^y"}};
    std::vector<std::string> not_shown;
    std::string shown;
    Run(FN_CALCU_LATOR, {[&] {
                             for (const SLabel& key : labels) {
                                 const MenuItem& item = menutab->menu_ptr[key.row];
                                 // The screen is copied before each label is drawn over itself. If
                                 // the key already shows that label in the bitmap font at that
                                 // place, no pixel changes; another font or position leaves a
                                 // difference.
                                 const plat::CSurface shown = GetScreenSurface();
                                 DrawKeyBitmapLabel(item.key, item.keytype, key.label);
                                 if (!ScreenTest::SameScreen(shown)) not_shown.push_back(key.label);
                             }
                             PushKeyEvent(CALC_ROW_SIGN, 1);
                         },
                         Push(CALC_ROW_DIGIT_0 + 7),
                         [&] {
                             // The text is read while the calculator is still open, before the
                             // step closes it. The sign key was pressed before any digit, so the
                             // sign has to wait for the number that follows.
                             shown = CalculatorShownText();
                             PushKeyEvent(FindMenuItemByLabel(TXT_CANCEL), 1);
                         }});
    EXPECT_EQ(not_shown, std::vector<std::string>{});
    EXPECT_EQ(shown, "-7") << "the sign key, then 7";
}

TEST(CalculatorArithmetic, KeysGiveTheShownText) {
    // Each character of keys is one press given to CalculatorPress, letters standing for the
    // function keys and ~ for the sign key. In "2+3*4=" the 5 from 2+3 is multiplied by 4. In
    // "50+10%" the 10 becomes a tenth of 50. In "7+8C9=" the 7 and the plus outlive the C, giving
    // 16.
    struct {
        const char* keys;
        const char* shown;
    } cases[] = {
        {"2+3*4=", "20"},                             // left to right as typed
        {"1/0=", "-ERROR-"},                          // division by zero
        {"1/0=5", "5"},                               // the next digit starts anew
        {"12!", "479001600"},                         // factorial
        {"13!", "-ERROR-"},                           // too large
        {"2.5!", "-ERROR-"},                          // not whole
        {"p", "3.141592653"},                         // pi
        {"2/3=", "0.666666666667"},                   // rounded half up to 15 characters
        {"1/3=", "0.333333333333"},                   //
        {"1234567890123456", "123456789012345"},      // the 16th digit is ignored
        {"9S", "3"},                                  // square root
        {"4~S", "-ERROR-"},                           // of a negative number
        {"0l", "-ERROR-"},                            // logarithm of zero
        {"100o", "2"},                                // decimal logarithm
        {"4X", "0.25"},                               // reciprocal
        {"2^10=", "1024"},                            // power
        {"0^1~=", "-ERROR-"},                         // zero to a negative power
        {"50+10%", "5"},                              // percent of the accumulator
        {"5+5==", "15"},                              // "=" repeats the operation
        {"123D", "12"},                               // DELETE CHARACTER
        {"7+8C9=", "16"},                             // CLEAR drops the entry only
        {"7+8A", "0"},                                // ALL CLEAR
        {"0.1+0.2=", "0.3"},                          // trailing zeros removed
        {"99999999999999*99999999999999=", "1e+28"},  // a long result rounds in exponent form
    };
    // Speech is off because key presses are otherwise spoken; these cases are about the shown text
    // alone.
    status.SpeechOn.SetClamped(0);
    for (const auto& c : cases) {
        // The accumulator, the pending operation and any error carry on from press to press, so
        // each case has to begin with a reset.
        CalculatorReset();
        for (const char* key = c.keys; *key; ++key)
            CalculatorPress(*key);
        EXPECT_EQ(CalculatorShownText(), c.shown) << c.keys;
    }
}

TEST(CalculatorArithmetic, RoundingCarriesOverNinesAndThePoint) {
    EXPECT_EQ(RoundCalculatorText(" 0.99999999999999999"), " 1");
    EXPECT_EQ(RoundCalculatorText(" 9.99999999999999999"), " 10");
    EXPECT_EQ(RoundCalculatorText(" 1.23456789012356"), " 1.234567890124");
    EXPECT_EQ(RoundCalculatorText("-1.23456789012346"), "-1.234567890123");
    EXPECT_EQ(RoundCalculatorText(" 0.1234567890120"), " 0.123456789012");
    EXPECT_EQ(RoundCalculatorText(" 123456789012345678"), " 123456789012345678") << "no point: kept";
    // In exponent form only the part before the e is rounded. When its nines carry over to 10, it
    // goes back to 1 and the exponent rises by one: +27 to +28, +09 to +10, and -05 to -04, which
    // is also upward.
    EXPECT_EQ(RoundCalculatorText(" 9.9999999999999999e+27"), " 1e+28");
    EXPECT_EQ(RoundCalculatorText(" 9.9999999999999999e+09"), " 1e+10");
    EXPECT_EQ(RoundCalculatorText("-9.9999999999999999e-05"), "-1e-04");
}

TEST_F(SettingsMenusTest, TheCalculatorSpeaksItsKeysAndItsResultAndOkInsertsTheNumber) {
    status.SpeechOn.SetClamped(1);
    status.ScientificCalc.SetClamped(0);
    status.Output.SetClamped(1);
    status.DelayedOutput.SetClamped(0);
    // What goes to the output method is written to this file, so the test can read back exactly
    // what was sent.
    review_path = "OUT.TXT";
    const int one = CALC_ROW_DIGIT_0 + 1;
    Run(FN_CALCU_LATOR, {Push(one), Push(CALC_ROW_PLUS), Push(one), Push(CALC_ROW_EQUALS),
                         Push(CalculatorOkRow(CALC_BASIC_ROWS))});
    device->RunUntilIdle();
    const std::vector<std::string> said = device->Speech().Utterances();
    // At least the four keys pressed before OK must have been spoken. The result is looked for in
    // the last utterance, not at a fixed index, because the number of utterances is not fixed
    // here.
    ASSERT_GE(said.size(), 4u);
    EXPECT_NE(said[0].find('1'), std::string::npos);
    EXPECT_NE(said[1].find("plus"), std::string::npos);
    EXPECT_NE(said.back().find('2'), std::string::npos) << "the result";
    EXPECT_EQ(device->GetPlayedText(), "2 ");
    EXPECT_EQ(testsupport::ReadDataFile("OUT.TXT"), "2 ") << "sent to the output method, a blank after it";
}

// The mode switch keeps the calculation: the number shown and a pending operation go on in the other form,
// and the form is kept for the next start.
TEST_F(SettingsMenusTest, TheCalculatorModeSwitchKeepsTheCalculationAndIsKeptForTheNextStart) {
    status.ScientificCalc.SetClamped(0);
    status.SpeechOn.SetClamped(0);
    int items_after_switch = 0;
    std::string shown_after_switch;
    // The calculator opens in the basic form, so the switch is found by the basic row count, while
    // Cancel comes after the switch and needs the scientific one. With 12 + already entered and 3
    // shown, the = pressed in the new form has to find the pending addition.
    Run(FN_CALCU_LATOR, {Push(CALC_ROW_DIGIT_0 + 1), Push(CALC_ROW_DIGIT_0 + 2), Push(CALC_ROW_PLUS),
                         Push(CALC_ROW_DIGIT_0 + 3), Push(CalculatorModeSwitchRow(CALC_BASIC_ROWS)),
                         [&] {
                             items_after_switch = menuitems;
                             shown_after_switch = CalculatorShownText();
                             PushKeyEvent(CALC_ROW_EQUALS, 1);
                         },
                         Push(CalculatorCancelRow(CALC_SCIENTIFIC_ROWS))});
    EXPECT_EQ(items_after_switch, CALC_SCIENTIFIC_ROWS);
    EXPECT_EQ(shown_after_switch, "3");
    EXPECT_EQ(CalculatorShownText(), "15") << "12 + 3 finished in the scientific form";
    EXPECT_EQ(int(status.ScientificCalc), 1);
    // The second start opens in the scientific form because the switch was kept, which is why
    // Cancel is again looked up by the scientific row count.
    Run(FN_CALCU_LATOR, {Push(CalculatorCancelRow(CALC_SCIENTIFIC_ROWS))});
    EXPECT_EQ(CalculatorShownText(), "0") << "a new start begins at 0";
}

TEST_F(SettingsMenusTest, TheSmallKeyLayoutsPlaceTheCalculatorsKeysInTheirCellsWhenKeysAreTouched) {
    struct Case {
        int locations, selTech, scientific, keytype;
    } const cases[] = {
        {1, 0, 0, 1}, {5, 0, 0, 5}, {7, 0, 1, 7}, {5, 1, 0, 1}, {7, 2, 1, 1}, {2, 0, 0, 1},
    };
    // A layout of 5 or 7 is used only when SelTech is 0: five locations give key type 5 there, but
    // type 1 with SelTech 1. Location counts of 1 and 2 give type 1 in any case listed.
    for (const Case& c : cases) {
        status.Locations.SetClamped(c.locations);
        status.SelTech.SetClamped(c.selTech);
        status.ScientificCalc.SetClamped(c.scientific);
        std::vector<MenuItem> items;
        Run(FN_CALCU_LATOR, {[&] {
                // The rows are copied while the menu is open, since menutab and menuitems describe
                // only the open menu and the checks come after it has closed.
                items.assign(menutab->menu_ptr, menutab->menu_ptr + menuitems);
                PushKeyEvent(FindMenuItemByLabel(TXT_CANCEL), 1);
            }});
        ASSERT_EQ(items.size(), c.scientific ? 35u : 27u);
        EXPECT_EQ(CalculatorLayout(), c.keytype) << c.locations << " " << c.selTech;
        for (const MenuItem& item : items) {
            // The rows that close the menu and those of key types 0 and 8 keep a type of their own
            // in every layout, so they are not compared with it.
            if (item.opt_fn == CloseMenu || item.keytype == 0 || item.keytype == 8) continue;
            EXPECT_EQ(item.keytype, c.keytype) << c.locations << " key " << int(item.key);
            int x = 0, y = 0;
            // Rows of key type 1 carry no position of their own and must have 0, 0. For types 5
            // and 7 each row must hold the position that GetCellPosition gives for its key.
            if (c.keytype != 1) GetCellPosition(item.key, c.keytype, &x, &y);
            EXPECT_EQ(item.x, x) << c.locations << " key " << int(item.key);
            EXPECT_EQ(item.y, y) << c.locations << " key " << int(item.key);
        }
    }
}

// The maintenance menu gives back the message window with the prediction bar as word prediction now
// stands, not as it stood when the menu opened.
TEST_F(SettingsMenusTest, TheMaintenanceMenuShowsThePredictionBarAsWordPredictionNowStands) {
    status.WpActive.SetClamped(0);
    status.OrvndlPred.SetClamped(1);
    RunFunctionCode(FN_GOTO_CORE);
    ASSERT_EQ(wp_visible, 0);
    Run(FN_MAINT_MENU, {[] {
            // Word prediction is switched on from inside the step, while the menu covers the
            // window. A menu that only put back what it had covered would bring the bar back as
            // hidden, and wp_visible would stay 0.
            status.WpActive.SetClamped(1);
            PushKeyEvent(MAINT_OK, 1);
        }});
    EXPECT_EQ(wp_visible, 1);
}

// Erase All Vocabulary and the factory reset both ask the device's own erase question; declined, nothing
// is erased.
TEST_F(SettingsMenusTest, TheEraseAndTheResetAskTheEraseQuestion) {
    // The box's place is worked out from the text beforehand, so the same rectangle can be read
    // each time the question is on the screen.
    const plat::RECT box = LayOutMessageBox(TXT[TXT_ARE_YOU_SURE_YOU]).box;
    auto panel = [&box] {
        std::vector<plat::COLORREF> pixels;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x)
                pixels.push_back(GetScreenSurface().GetPixelColor(x, y));
        return pixels;
    };
    std::vector<plat::COLORREF> asked, erase_asked, reset_asked;
    device->AtIdleWaits({[&] {
        asked = panel();
        PushKeyEvent(YES_NO_BOX_NO, 1);
    }});
    // The question is first asked directly, and its picture becomes the pattern for the two menu
    // rows. The step queued above takes the picture and answers No, which is what lets this call
    // return.
    DeviceMessageBoxById(MSGBOX_YES_NO, TXT_ARE_YOU_SURE_YOU);
    // Two empty pictures would be equal, so the pattern has to hold pixels before the comparisons
    // below can mean anything.
    ASSERT_FALSE(asked.empty());
    for (const auto& [row, shown] : {std::pair{int(MAINT_ERASE_ALL_VOCABULARY), &erase_asked},
                                     std::pair{int(MAINT_FACTORY_RESET), &reset_asked}}) {
        // The pointer is copied into a plain variable because a lambda cannot capture a structured
        // binding in C++17.
        auto* into = shown;
        Run(FN_MAINT_MENU, {Push(row),
                            [into, &panel] {
                                *into = panel();
                                PushKeyEvent(YES_NO_BOX_NO, 1);
                            },
                            Push(MAINT_OK)});
    }
    EXPECT_TRUE(erase_asked == asked) << "Erase All Vocabulary";
    EXPECT_TRUE(reset_asked == asked) << "Reset to Factory Defaults";
}

// Brings the device into a state that differs from the factory one in vocabulary, settings and
// word lists. Each test then tells from these marks whether a reset was carried out whole or left
// everything alone. A failed ASSERT in SetUp keeps the test body from running.
class FactoryResetTest : public SettingsMenusTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(
            plat::ReadHostFile(plat::GetBuiltInContentFolder() + "/VOC/ORVANDEL.1", built_in, 1 << 24));
        ASSERT_EQ(StoreDbRecord(ORV_AREA, SEQUENCE.data(), int(SEQUENCE.size()), "mine", 4, nullptr, nullptr,
                                0, DB_NO_COLOR, nullptr, nullptr, 0),
                  DB_OK);
        // These two values stand for the user's own settings. The 2 differs from the 7 that a
        // reset brings, so the two outcomes cannot be confused.
        global_settings.Mp3Volume.SetClamped(2);
        status.EarVolume.SetClamped(1);
        // The record has been changed in memory only until this save. It has to be in the files
        // too, because the tests look it up again after a restart.
        ASSERT_EQ(SaveDatabase(0, 0, 0, 0), 1);
        // One list of the user's own, which a reset must remove, and one in the default folder,
        // which it must copy into WordLists. Together they show both halves of that step.
        ASSERT_TRUE(testsupport::WriteDataFile("WordLists\\mine.txt", "mine\r\n"));
        ASSERT_TRUE(testsupport::WriteDataFile("VOC\\DEFAULT\\WordLists\\food.txt", "apple\r\n"));
    }
    std::string built_in;
};

TEST_F(FactoryResetTest, TheResetBringsBackTheBuiltInVocabularyAndSettings) {
    testsupport::AnswerUnscriptedBoxesByDefault(true);
    // The script ends with the "y" and has no MAINT_OK, unlike the declined and failing runs,
    // where the maintenance menu is still there to be closed. Message boxes without a step of
    // their own get their default answer.
    Run(FN_MAINT_MENU, {Push(MAINT_FACTORY_RESET), Press("y")});
    EXPECT_EQ(testsupport::StoredMessage(ORV_AREA, SEQUENCE), "<none>");
    EXPECT_EQ(int(global_settings.Mp3Volume), 7);
    EXPECT_FALSE(testsupport::DataFileExists("WordLists\\mine.txt"));
    EXPECT_EQ(testsupport::ReadDataFile("WordLists\\food.txt"), "apple\r\n") << "the default word list";
    std::string file;
    ASSERT_TRUE(plat::ReadWholeFile("VOC\\ORVANDEL.1", file));
    // The stored file must match the built-in one byte for byte, a stricter check than looking up
    // the one sequence.
    EXPECT_EQ(file, built_in);
    // Up to here the vocabulary and settings were those in memory. The restart loads them again
    // and so shows that the reset also reached the files.
    Restart();
    EXPECT_EQ(testsupport::StoredMessage(ORV_AREA, SEQUENCE), "<none>");
    EXPECT_EQ(int(global_settings.Mp3Volume), 7);
    EXPECT_FALSE(plat::FolderExists("RESETBAK")) << "the safety copy is gone";
}

TEST_F(FactoryResetTest, DecliningOrAFailedStepChangesNothing) {
    Run(FN_MAINT_MENU, {Push(MAINT_FACTORY_RESET), Press("n"), Push(MAINT_OK)});
    EXPECT_EQ(testsupport::StoredMessage(ORV_AREA, SEQUENCE), "mine");

    // A folder where user area 6's new sequences file goes makes its save fail half-way through the reset.
    ASSERT_TRUE(plat::CreateFolder(SaveSetTempName(MakeVocPath("ORVANDEL.X", 6))));
    testsupport::AnswerUnscriptedBoxesByDefault(true);
    // The Return closes the message about the failed reset, and MAINT_OK then leaves the menu,
    // which stays open after a failure.
    Run(FN_MAINT_MENU, {Push(MAINT_FACTORY_RESET), Press("y"), Press("Return"), Push(MAINT_OK)});
    EXPECT_EQ(testsupport::StoredMessage(ORV_AREA, SEQUENCE), "mine");
    EXPECT_EQ(int(global_settings.Mp3Volume), 2);
    EXPECT_EQ(int(status.EarVolume), 1);
    // The checks before this line cover what is in memory, those after it what is read back from
    // the files. A failed reset has to leave both as they were.
    Restart();
    EXPECT_EQ(testsupport::StoredMessage(ORV_AREA, SEQUENCE), "mine") << "the files are as they were";
    EXPECT_EQ(int(global_settings.Mp3Volume), 2);
}

TEST_F(FactoryResetTest, ADefaultWordListThatCannotBeCopiedUndoesTheWholeReset) {
    ASSERT_TRUE(plat::CreateFolder("WordLists\\food.txt"));  // a folder where the default list goes
    testsupport::AnswerUnscriptedBoxesByDefault(true);
    Run(FN_MAINT_MENU, {Push(MAINT_FACTORY_RESET), Press("y"), Press("Return"), Push(MAINT_OK)});
    // The step that fails belongs to the word lists, but the vocabulary and the settings must come
    // back with them. The user's own list, which a reset removes, has to be there again with its
    // contents.
    EXPECT_EQ(testsupport::ReadDataFile("WordLists\\mine.txt"), "mine\r\n");
    EXPECT_EQ(testsupport::StoredMessage(ORV_AREA, SEQUENCE), "mine");
    EXPECT_EQ(int(global_settings.Mp3Volume), 2);
}

}  // namespace
