// Device menus run in the started device: drawing from the item table, clicks and PC keys choosing items,
// nested menus, the settings backup behind Cancel, and the window working while a menu waits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/main.h"
#include "base/Settings.h"
#include "base/buffer.h"
#include "base/fncodes.h"
#include "base/io.h"
#include "base/msgtext.h"
#include "base/timers.h"
#include "base/txt.h"
#include "base/txt_ids.h"
#include "platform/msgpump.h"
#include "platform/window_input.h"
#include "runtime/globals.h"
#include "runtime/io_screen.h"
#include "runtime/keyqueue.h"
#include "screen/display.h"
#include "screen/keydraw.h"
#include "screen/keygrid.h"
#include "screen/keytable.h"
#include "screen/menu.h"
#include "screen/msgbox.h"
#include "screen/private/fittext.h"
#include "screen/store.h"
#include "tests/support/device_script.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/testsupport.h"
#include "vocab/iconpred.h"

namespace {

using testsupport::CDeviceScript;

struct SChoice {
    int item;
    int action;
    int key;
    bool operator==(const SChoice&) const = default;
};

std::vector<SChoice> choices;
int draws = 0;
CDeviceScript* device = nullptr;

void Record(int item, int action, int key) {
    if (action == MENU_DRAW)
        ++draws;
    else
        choices.push_back({item, action, key});
}

void OnVolume(int action, int key) {
    Record(0, action, key);
    if (action == MENU_SELECT) status.Volume.SetClamped(status.Volume + 1);
    if (action == MENU_SELECT_LEFT) status.Volume.SetClamped(status.Volume - 1);
    DrawKeyNumber(key, static_cast<int>(status.Volume));
}
void OnWide(int action, int key) {
    Record(1, action, key);
}
void OnPlaced(int action, int key) {
    Record(2, action, key);
}

// A settings screen: a two-button value row, a wide button, a button placed by coordinates, OK and Cancel.
const MenuItem settings_rows[] = {
    {OnVolume, TXT_VOLUME, 2, 0x10, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0, 0},
    {OnWide, -1, 1, 0x30, 8, TXT_SPEAKER_VOLUME, 0, 0, 0, 0, 3},
    {OnPlaced, -1, 1, 0x00, 0, TXT_EARPHONE_VOLUME, 0, 600, 420, 0x00CCFF, 0},
    {CloseMenu, -1, 1, 0x17, 9, TXT_OK, 0, 0, 0, 0, 0},
    {CancelMenuChanges, -1, 1, 0x18, 9, TXT_CANCEL, 0, 0, 0, 0, 0},
};
const MenuHeader settings_menu{MenuId::Unlisted(0), settings_rows};
constexpr int SETTINGS_ITEMS = 5;

// The centre of the face of a menu button at a key position (and columns to its right).
int FaceX(int key, int columns = 0) {
    return (key & 0x0F) * 88 + 5 + 4 + 37 + columns * 88;
}
int FaceY(int key) {
    return ((key >> 4) & 0x0F) * 91 + 146 + 16 + 28;
}

class MenuTest : public testing::Test {
protected:
    void SetUp() override {
        choices.clear();
        draws = 0;
    }
    void TearDown() override {
        device = nullptr;
        status.SetDefaults();
        in_menu = 0;
        menutab = nullptr;
        menuitems = 0;
    }
    static void RunSettingsMenu() {
        RunMenuById(&settings_menu, SETTINGS_ITEMS, TXT_AUDITORY_PROMPTS_MENU, 0, 1, 0);
    }
    static void ClickWhenWaiting(CDeviceScript& script, int x, int y) {
        script.WhenWaiting([&script, x, y] { script.Click(x, y); });
    }
};

struct SClickCase {
    const char* what;
    int x;
    int y;
    std::vector<SChoice> chosen;
};

TEST_F(MenuTest, ClicksChooseTheItemsAndButtonsUnderThem) {
    const SClickCase cases[] = {
        {"left-hand button", FaceX(0x10), FaceY(0x10), {{0, MENU_SELECT_LEFT, 0x10}}},
        {"right-hand button", FaceX(0x10, 2), FaceY(0x10), {{0, MENU_SELECT, 0x10}}},
        {"the value box between", FaceX(0x10, 1), FaceY(0x10), {}},
        {"a wide button's far end", FaceX(0x30) + 120, FaceY(0x30), {{1, MENU_SELECT, 0x30}}},
        {"a button placed by coordinates", 600 + 40, 420 + 40, {{2, MENU_SELECT, 0x00}}},
        {"the title above an item", FaceX(0x10), FaceY(0x10) - 40, {}},
        {"the grey between items", 700, 420, {}},
    };
    for (const SClickCase& click : cases) {
        CDeviceScript script;
        SetUp();
        ClickWhenWaiting(script, click.x, click.y);
        RunSettingsMenu();
        EXPECT_EQ(choices, click.chosen) << click.what;
        EXPECT_EQ(draws, 3) << "every item drew itself once when the menu opened";
        EXPECT_EQ(in_menu, 0) << "the menu ends when the script runs out of input";
    }
}

TEST_F(MenuTest, TheOpenMenuShowsItsTitleItemsAndValues) {
    CDeviceScript script;
    status.Volume.SetClamped(7);
    bool looked = false;
    script.WhenWaiting([&] {
        looked = true;
        // The prompt line in the title bar.
        EXPECT_GT(ScreenTest::CountPixels(40, 9, 720, 50, 0x000000), 100);
        // The item's title in the band above its face, the value in its yellow box between the buttons.
        EXPECT_GT(ScreenTest::CountPixels(93, 237, 263, 14, 0x000000), 20);
        EXPECT_EQ(ScreenTest::Pixel(96, 271), MESSAGE_BOX_YELLOW);
        EXPECT_GT(ScreenTest::CountPixels(95, 270, 82, 27, 0x000000), 4) << "the value";
        // White button faces with their texts; the placed one in its own colour.
        EXPECT_EQ(ScreenTest::Pixel(FaceX(0x17) - 30, FaceY(0x17) - 20), 0xFFFFFFu);
        EXPECT_GT(ScreenTest::CountPixels(FaceX(0x17) - 30, FaceY(0x17) - 20, 60, 40, 0x000000), 10);
        EXPECT_EQ(ScreenTest::Pixel(600 + 10, 420 + 20), 0x00CCFFu);
        EXPECT_EQ(ScreenTest::Pixel(600 + 4 + 37, 420 + 16 + 1), 0x00CCFFu) << "the whole inside of its face";
        // Only the menu's buttons can be reached by scanning and dwell.
        EXPECT_EQ(pred_keys[0x10], MENU_KEY_MARK);
        EXPECT_EQ(pred_keys[0x12], MENU_KEY_MARK);
        EXPECT_EQ(pred_keys[0x11], 0);
        EXPECT_EQ(pred_keys[0x18], MENU_KEY_MARK);
        EXPECT_STREQ(GetPromptLine(), TXT[TXT_AUDITORY_PROMPTS_MENU]);
        ScreenTest::DumpScreenForReview("menu");
    });
    RunSettingsMenu();
    EXPECT_TRUE(looked);
}

struct SKeyCase {
    const char* key;  // a key name or one typed character
    bool typed;
    const MenuHeader* menu;
    int chosen;  // the item chosen; -1 none
};

// OK- and Cancel-like rows that record their choice (as 0 and 1) and end the menu.
void OnOkLike(int action, int) {
    Record(0, action, 0);
    CloseMenu(action, 0);
}
void OnCancelLike(int action, int) {
    Record(1, action, 0);
    CloseMenu(action, 0);
}
const MenuItem recording_ok_cancel_rows[] = {
    {OnCancelLike, -1, 1, 0x15, 9, TXT_CANCEL, 0, 0, 0, 0, 0},
    {OnOkLike, -1, 1, 0x13, 9, TXT_OK, 0, 0, 0, 0, 0},
};
const MenuItem recording_yes_no_rows[] = {
    {OnCancelLike, -1, 1, 0x15, 9, TXT_NO, 0, 0, 0, 0, 0},
    {OnOkLike, -1, 1, 0x13, 9, TXT_YES, 0, 0, 0, 0, 0},
};
const MenuHeader recording_ok_cancel_menu{MenuId::Unlisted(0), recording_ok_cancel_rows};
const MenuHeader recording_yes_no_menu{MenuId::Unlisted(0), recording_yes_no_rows};

TEST_F(MenuTest, PcKeysChooseOkCancelYesAndNo) {
    const SKeyCase cases[] = {
        {"Return", false, &recording_ok_cancel_menu, 0}, {"Esc", false, &recording_ok_cancel_menu, 1},
        {"y", true, &recording_ok_cancel_menu, -1},      {"n", true, &recording_ok_cancel_menu, -1},
        {"Return", false, &recording_yes_no_menu, 0},    {"Esc", false, &recording_yes_no_menu, 1},
        {"Y", true, &recording_yes_no_menu, 0},          {"n", true, &recording_yes_no_menu, 1},
        {"x", true, &recording_yes_no_menu, -1},
    };
    for (const SKeyCase& key : cases) {
        CDeviceScript script;
        SetUp();
        script.WhenWaiting([&key] { key.typed ? plat::TypeText(key.key) : plat::PressKey(key.key); });
        RunMenu(key.menu, 2, "Choose", 0, 1, 0);
        const std::vector<SChoice> expected =
            key.chosen < 0 ? std::vector<SChoice>{} : std::vector<SChoice>{{key.chosen, MENU_SELECT, 0}};
        EXPECT_EQ(choices, expected) << key.key
                                     << (key.menu == &recording_yes_no_menu ? " on YES/NO" : " on OK/Cancel");
    }
}

// An item that runs a submenu of its own.
void OnSubmenu(int action, int) {
    if (action != MENU_SELECT) return;
    device->WhenWaiting([] {
        EXPECT_EQ(menuitems, 2);
        EXPECT_STREQ(GetPromptLine(), "Inner");
        device->Click(FaceX(0x13), FaceY(0x13));  // OK of the inner menu
    });
    RunMenu(&recording_ok_cancel_menu, 2, "Inner", 0, 1, 0);
    EXPECT_EQ(in_menu, 1) << "the outer menu goes on";
    device->WhenWaiting([] { device->Click(FaceX(0x17), FaceY(0x17)); });  // then OK of the outer one
}
const MenuItem outer_rows[] = {
    {OnSubmenu, -1, 1, 0x11, 9, TXT_SPEAKER_VOLUME, 0, 0, 0, 0, 0},
    {CloseMenu, -1, 1, 0x17, 9, TXT_OK, 0, 0, 0, 0, 0},
};
const MenuHeader outer_menu{MenuId::Unlisted(1020), outer_rows};

TEST_F(MenuTest, ANestedMenuGivesBackItsParentsItemsCountAndPrompt) {
    CDeviceScript script;
    device = &script;
    script.WhenWaiting([] { device->Click(FaceX(0x11), FaceY(0x11)); });
    RunMenu(&outer_menu, 2, "Outer", 0, 1, 0);
    EXPECT_EQ(choices, (std::vector<SChoice>{{0, MENU_SELECT, 0}})) << "the inner OK";
    EXPECT_EQ(in_menu, 0) << "ended by the outer OK";
    EXPECT_EQ(menutab, nullptr);
}

TEST_F(MenuTest, NestedStateIsPutBackOnReturn) {
    CDeviceScript script;
    device = &script;
    menutab = &outer_menu;
    menuitems = 2;
    in_menu = 1;
    ShowPrompt("Outer");
    RunMenu(&recording_ok_cancel_menu, 2, "Inner", 0, 1, 0);  // no input: ends at once
    EXPECT_EQ(menutab, &outer_menu);
    EXPECT_EQ(menuitems, 2);
    EXPECT_EQ(in_menu, 1);
    EXPECT_STREQ(GetPromptLine(), "Outer");
}

// Cancel after a message box and a submenu: the volume is 5 when the outer menu opens; Louder (+3) shows a
// box, the submenu's Louder (+1) is cancelled inside the submenu, then the outer menu is cancelled.
extern const MenuHeader louder_menu;
extern const MenuHeader inner_louder_menu;

void OnLouderWithBox(int action, int) {
    if (action != MENU_SELECT) return;
    status.Volume.SetClamped(status.Volume + 3);
    device->WhenWaiting([] { plat::PressKey("Return"); });
    EXPECT_EQ(DeviceMessageBox(MSGBOX_OK, "Louder now."), MSGBOX_RESULT_OK);
    EXPECT_EQ(menutab, &louder_menu) << "the box gives back the menu it covered";
    EXPECT_EQ(menuitems, 4);
    EXPECT_STREQ(GetPromptLine(), "Louder");
    device->WhenWaiting([] { device->Click(FaceX(0x12), FaceY(0x12)); });
}
void OnLouderInSubmenu(int action, int) {
    if (action != MENU_SELECT) return;
    status.Volume.SetClamped(status.Volume + 1);
    EXPECT_EQ(static_cast<int>(status.Volume), 9);
    device->WhenWaiting([] { device->Click(FaceX(0x18), FaceY(0x18)); });
}
void OnLouderSubmenu(int action, int) {
    if (action != MENU_SELECT) return;
    device->WhenWaiting([] { device->Click(FaceX(0x11), FaceY(0x11)); });
    RunMenu(&inner_louder_menu, 2, "Inner", 0, 1, 0);
    EXPECT_EQ(static_cast<int>(status.Volume), 8) << "the submenu's Cancel gives its own opening state";
    device->WhenWaiting([] { device->Click(FaceX(0x18), FaceY(0x18)); });
}
const MenuItem louder_rows[] = {
    {OnLouderWithBox, -1, 1, 0x11, 9, TXT_SPEAKER_VOLUME, 0, 0, 0, 0, 0},
    {OnLouderSubmenu, -1, 1, 0x12, 9, TXT_EARPHONE_VOLUME, 0, 0, 0, 0, 0},
    {CloseMenu, -1, 1, 0x17, 9, TXT_OK, 0, 0, 0, 0, 0},
    {CancelMenuChanges, -1, 1, 0x18, 9, TXT_CANCEL, 0, 0, 0, 0, 0},
};
const MenuItem inner_louder_rows[] = {
    {OnLouderInSubmenu, -1, 1, 0x11, 9, TXT_SPEAKER_VOLUME, 0, 0, 0, 0, 0},
    {CancelMenuChanges, -1, 1, 0x18, 9, TXT_CANCEL, 0, 0, 0, 0, 0},
};
const MenuHeader louder_menu{MenuId::Unlisted(0), louder_rows};
const MenuHeader inner_louder_menu{MenuId::Unlisted(0), inner_louder_rows};

TEST_F(MenuTest, CancelGivesTheSettingsOfTheMenusOpeningAfterABoxAndASubmenu) {
    CDeviceScript script;
    device = &script;
    status.Volume.SetClamped(5);
    status.CrntPage.SetClamped(3);
    script.WhenWaiting([] {
        device->Click(FaceX(0x11), FaceY(0x11));
        status.CrntPage.SetClamped(4);  // a page change meanwhile is kept
    });
    RunMenu(&louder_menu, 4, "Louder", 0, 1, 0);
    EXPECT_EQ(static_cast<int>(status.Volume), 5);
    EXPECT_EQ(static_cast<int>(status.CrntPage), 4);
    EXPECT_EQ(in_menu, 0);
}

TEST_F(MenuTest, AMenuDrawnOverTheScreenGivesBackThePredictionMarks) {
    CDeviceScript script;
    uint8_t before[KEY_TABLE_SIZE];
    for (int key = 0; key < KEY_TABLE_SIZE; ++key)
        pred_keys[key] = static_cast<uint8_t>(key % 3);
    std::memcpy(before, pred_keys, sizeof(before));
    RunMenu(&recording_ok_cancel_menu, 2, nullptr, 0, 0, 0);
    EXPECT_EQ(std::memcmp(before, pred_keys, sizeof(before)), 0);
}

TEST_F(MenuTest, AStoredMessageDrivesTheMenuItOpened) {
    struct SCase {
        std::string text;
        const MenuHeader* menu;
        std::vector<SChoice> chosen;
        int beeps;
    };
    const auto code = [](int fn) { return std::string{char(FUNC_MARK), char(fn)}; };
    const SCase cases[] = {
        {code(45), &recording_ok_cancel_menu, {{0, MENU_SELECT, 0}}, 0},
        {code(112), &recording_yes_no_menu, {{1, MENU_SELECT, 0}}, 0},
        {code(112), &outer_menu, {}, 1},  // no Cancel or NO to choose: a beep, and the text is dropped
        // ACTIVATE-KEY presses the menu key at its location (the argument less one): OK at 0x13, NO at 0x15.
        {ByteArgumentItem(88, 0x13 + 1), &recording_ok_cancel_menu, {{0, MENU_SELECT, 0}}, 0},
        {ByteArgumentItem(88, 0x15 + 1), &recording_yes_no_menu, {{1, MENU_SELECT, 0}}, 0},
    };
    for (const SCase& step : cases) {
        CDeviceScript script;
        SetUp();
        key_text_buf = AllocBuffer(166, int(step.text.size()) + 1);
        std::memcpy(key_text_buf, step.text.c_str(), step.text.size() + 1);
        key_text_pos = key_text_buf;
        script.ClearLogs();
        RunMenu(step.menu, 2, "Driven", 0, 1, 0);
        EXPECT_EQ(choices, step.chosen) << int(uint8_t(step.text[1]));
        EXPECT_EQ(script.CountBeeps(), step.beeps) << int(uint8_t(step.text[1]));
        EXPECT_EQ(key_text_buf, nullptr) << "the used text is freed";
    }
}

TEST_F(MenuTest, PromptLinesUpToTheLimitAreTakenLongerOnesReported) {
    CDeviceScript script;
    const std::string full(MAX_MENU_MSG, 'a');
    ShowPrompt(full.c_str());
    EXPECT_EQ(std::string(GetPromptLine()), full);
    ShowPrompt(std::string(200, 'b').c_str(), std::string(53, 'c').c_str());
    EXPECT_EQ(std::strlen(GetPromptLine()), 255u) << "253 characters and the line break";
    ShowPrompt(std::string(200, 'b').c_str(), std::string(54, 'c').c_str());
    EXPECT_EQ(std::string(GetPromptLine()), std::string(200, 'b')) << "the second text is left out";
    ShowPrompt(std::string(MAX_MENU_MSG + 10, 'd').c_str());
    EXPECT_EQ(std::strlen(GetPromptLine()), size_t(MAX_MENU_MSG)) << "cut at the limit";
}

// An item drawn again while its button is shown pressed (a handler redraws its value) keeps the pressed
// look, so the release brings back the item's face where it belongs.
TEST_F(MenuTest, AnItemRedrawnWhileShownPressedComesBackWholeOnRelease) {
    CDeviceScript script;
    menutab = &settings_menu;
    menuitems = SETTINGS_ITEMS;
    RedrawMenu(1);
    KeyHit hit{};
    const int ok = HitTestMenuItem(FaceX(0x17), FaceY(0x17), &hit);
    ASSERT_EQ(ok, 3);
    const auto area = [&hit] {
        std::vector<plat::COLORREF> pixels;
        for (int y = hit.y; y < hit.y + 100; ++y)
            for (int x = hit.x; x < hit.x + 96; ++x)
                pixels.push_back(ScreenTest::Pixel(x, y));
        return pixels;
    };
    const std::vector<plat::COLORREF> drawn = area();
    pressed_key_x = hit.x;
    pressed_key_y = hit.y;
    pressed_key_type = hit.iLayout;
    pressed_key_location = hit.iKey;
    PressKeyImage();
    DrawMenuItem(ok);
    EXPECT_EQ(key_image_pressed, 1);
    ReleaseKeyImage();
    EXPECT_TRUE(area() == drawn) << "the face after the release is the face as drawn";
}

TEST_F(MenuTest, FindMenuItemByKeyAnswersZeroForTheFirstItemAndForNone) {
    menutab = &settings_menu;
    menuitems = SETTINGS_ITEMS;
    EXPECT_EQ(FindMenuItemByKey(0x10, -1), 0);
    EXPECT_EQ(FindMenuItemByKey(0x55, -1), 0);
    EXPECT_EQ(FindMenuItemByKey(0x18, 9), 4);
    EXPECT_EQ(FindMenuItemByKey(0x18, 0), 0);
    EXPECT_EQ(FindMenuItemByLabel(TXT_OK), 3);
    EXPECT_EQ(FindMenuItemByLabel(TXT_YES), -1);
}

TEST_F(MenuTest, WhileAMenuWaitsTheWindowPaintsAndTheCloseBoxShutsDownInOrder) {
    CDeviceScript script;
    uint32_t shown = 0;
    script.WhenWaiting([&shown] {
        for (int i = 0; i < 50 && !(plat::ReadShownPixel(96, 271, &shown) && shown == 0x00FFFFu); ++i)
            plat::PumpMessages(10);
        plat::ClickCloseBox();
    });
    RunSettingsMenu();
    EXPECT_EQ(shown, 0x00FFFFu) << "the value box was painted while the menu waited";
    EXPECT_EQ(in_menu, 0);
    EXPECT_TRUE(bIsDeviceQuitting());
    script.RunUntilIdle();
    EXPECT_TRUE(script.bHasQuit());
}

TEST_F(MenuTest, StatusKeysAreHitFromTheRightAndReachTheQueue) {
    CDeviceScript script;
    const StatusKeyEntry keys[] = {{STATUS_KEY_CODE, TXT_OK}, {STATUS_KEY_CODE + 1, TXT_CANCEL}};
    status_keys.SetKeys(keys, 2);
    EXPECT_EQ(bStatusBarHasItems(), 1);
    struct SHit {
        int x;
        int y;
        int key;
    };
    for (const SHit& hit : {SHit{794, 100, STATUS_KEY_CODE + 1}, SHit{708, 70, STATUS_KEY_CODE + 1},
                            SHit{706, 138, STATUS_KEY_CODE}, SHit{620, 100, STATUS_KEY_CODE},
                            SHit{619, 100, -1}, SHit{795, 100, -1}, SHit{700, 139, -1}})
        EXPECT_EQ(status_keys.HitTest(hit.x, hit.y, nullptr), hit.key) << hit.x << "," << hit.y;
    script.Click(750, 100);
    EXPECT_EQ(PopKeyEvent(1), STATUS_KEY_CODE + 1);
    status_keys.ClearKeys();
    EXPECT_EQ(bStatusBarHasItems(), 0);
    EXPECT_EQ(status_keys.HitTest(794, 100, nullptr), -1);
}

// Four status keys reach left of the status panel: clearing them gives the strip its white back. The
// status panel drawn again covers the clock, which comes back at the next clock check.
TEST_F(MenuTest, ClearedStatusKeysLeaveNoStripAndTheClockComesBack) {
    CDeviceScript script;
    const StatusKeyEntry keys[] = {{STATUS_KEY_CODE, TXT_OK},
                                   {STATUS_KEY_CODE + 1, TXT_CANCEL},
                                   {STATUS_KEY_CODE + 2, TXT_OK},
                                   {STATUS_KEY_CODE + 3, TXT_CANCEL}};
    status_keys.SetKeys(keys, 4);
    EXPECT_EQ(ScreenTest::Pixel(400, 100), KEY_AREA_GREY);
    status_keys.ClearKeys();
    EXPECT_EQ(ScreenTest::Pixel(400, 100), MESSAGE_WINDOW_WHITE);

    const auto clock_ink_after_a_clock_check = [] {
        for (int tick = 0; tick < 40; ++tick) {
            TimerTick();
            RunIdleTasks(0);
        }
        return ScreenTest::CountPixels(542, 76, 120, 14, 0x000000);
    };
    ASSERT_GT(clock_ink_after_a_clock_check(), 20);
    RedrawDeviceScreen();
    status_keys.SetKeys(keys, 2);
    EXPECT_EQ(clock_ink_after_a_clock_check(), 0) << "nothing is drawn over the status keys";
    status_keys.ClearKeys();
    EXPECT_GT(clock_ink_after_a_clock_check(), 20);
}

// A menu leaves the status panel in view and its clock goes on; a pop-up box or a screen that takes the
// whole display covers it, and nothing is drawn over them.
TEST_F(MenuTest, TheClockTicksOnWhileAMenuIsOpenButNotOverAPopupOrAWholeScreen) {
    CDeviceScript script;
    const auto clock_ink_after_a_clock_check = [] {
        FillScreenRect(537, 74, 672, 91, KEY_AREA_GREY);
        ForgetShownClock();
        for (int tick = 0; tick < 40; ++tick) {
            TimerTick();
            RunIdleTasks(0);
        }
        return ScreenTest::CountPixels(542, 76, 120, 14, 0x000000);
    };
    RedrawDeviceScreen();
    in_menu = 1;
    EXPECT_GT(clock_ink_after_a_clock_check(), 20) << "in a menu";
    popup_shown = 1;
    EXPECT_EQ(clock_ink_after_a_clock_check(), 0) << "under a pop-up box";
    popup_shown = 0;
    SetClockCovered(true);
    EXPECT_EQ(clock_ink_after_a_clock_check(), 0) << "under a whole-screen test";
    SetClockCovered(false);
    EXPECT_GT(clock_ink_after_a_clock_check(), 20);
}

// Button texts stay inside their button: a long text is wrapped into the box in a smaller font, and what
// still does not fit ends in "..."; a word joined by a slash is broken after it instead of being cut on
// both sides.
TEST_F(MenuTest, ButtonTextsAreFittedIntoTheirBox) {
    CDeviceScript script;
    const SRect16& face = screen_layout[BUTTON].face;
    for (const char* text :
         {"Erase All Sequences\nBeginning with selected Icon(s)", "Copy Pages/Activities", "OK"}) {
        FillScreenRect(0, 139, 799, 599, KEY_AREA_GREY);
        int x = 0, y = 0;
        GetCellPosition(0x23, SM_MENU_KEY, &x, &y);
        DrawTextBox(x, y, BUTTON, text, 1, 0, 0);
        int outside = 0, ink = 0;
        for (int row = 139; row < 600; ++row)
            for (int column = 0; column < 800; ++column) {
                const bool in_face = column >= x + face.x && column < x + face.x + face.width &&
                                     row >= y + face.y && row < y + face.y + face.height;
                const plat::COLORREF pixel = GetScreenSurface().GetPixelColor(column, row);
                if (!in_face && pixel != KEY_AREA_GREY) ++outside;
                if (in_face && pixel != 0xFFFFFF && pixel != KEY_AREA_GREY) ++ink;
            }
        EXPECT_EQ(outside, 0) << text;
        EXPECT_GT(ink, 20) << text;
    }
}

// The cursor keys' names are single pieces of the long arrows: each key shows its whole arrow, the right
// one pointing right (not a shaft alone), as the two-cell arrows of the menus do.
TEST_F(MenuTest, TheCursorKeysShowTheirWholeArrows) {
    CDeviceScript script;
    int x = 0, y = 0;
    GetCellPosition(0x23, SM_MENU_KEY, &x, &y);
    const auto drawn = [x, y](const char* text) {
        FillScreenRect(0, 139, 799, 599, KEY_AREA_GREY);
        DrawTextBox(x, y, SM_MENU_KEY, text, 1, 0, 0);
        return GetScreenSurface();
    };
    const auto same = [](const plat::CSurface& a, const plat::CSurface& b) {
        for (int row = 139; row < SCREEN_HEIGHT; ++row)
            for (int column = 0; column < SCREEN_WIDTH; ++column)
                if (a.GetPixel(column, row) != b.GetPixel(column, row)) return false;
        return true;
    };
    EXPECT_TRUE(same(drawn(fcode_names[FN_ARROW_RIGHT]), drawn(TXT[TXT_ARROW_RIGHT])));
    EXPECT_TRUE(same(drawn(fcode_names[FN_ARROW_LEFT]), drawn(TXT[TXT_ARROW_LEFT])));
    EXPECT_FALSE(same(drawn(TXT[TXT_ARROW_LEFT]), drawn(TXT[TXT_ARROW_RIGHT])));
}

TEST(FittedText, ASmallerFontIsTakenBeforeAWordIsBroken) {
    constexpr int LARGE = 5, SMALL = 8;
    for (const char* text : {"Change all Occurrences\nof an Icon", "DELETE CHARACTER"}) {
        int width = 20;
        while (width < 400 && !bWordsFitWidth(text, SMALL, width))
            ++width;
        ASSERT_FALSE(bWordsFitWidth(text, LARGE, width)) << text << ": the large font must break a word";
        std::vector<std::string> lines;
        EXPECT_EQ(ChooseFittingFont(text, {LARGE, SMALL}, width, 1000, &lines), SMALL) << text;
        EXPECT_EQ(ChooseFittingFont(text, {LARGE, SMALL}, width + 400, 1000, &lines), LARGE)
            << text << ": the large font where it keeps the words whole";
        EXPECT_EQ(ChooseFittingFont(text, {LARGE, SMALL}, width, 1, &lines), SMALL)
            << text << ": nothing fits, the last font";
    }
}

// "DELETE CHARACTER" on the calculator's keys: in the standard layout the word fits the picture area; on the
// 60-key layout's keys it is wider than the picture area in every font and takes the whole face, staying
// whole. On the spelling keyboard's face no font keeps it whole: it is broken between lines, every letter
// shown within the face, in parts of about even length marked with a hyphen, never cut at its sides.
TEST(FittedText, AWordWiderThanThePictureAreaTakesTheWholeFaceBeforeItIsBroken) {
    const struct {
        int keytype;
        bool kept_whole;
    } cases[] = {{1, true}, {7, true}, {10, false}};
    for (const auto& c : cases) {
        const STextBoxLayout layout = LayOutTextBox(0, 0, c.keytype, "DELETE|CHARACTER");
        const SRect16& face = screen_layout[c.keytype].face;
        EXPECT_GE(layout.box.left, face.x) << c.keytype;
        EXPECT_LE(layout.box.right, face.x + face.width) << c.keytype;
        std::string letters;
        for (const std::string& line : layout.lines) {
            letters += line;
            if (!letters.empty() && letters.back() == '-') letters.pop_back();
            EXPECT_TRUE(bWordsFitWidth(line.c_str(), layout.font, layout.box.right - layout.box.left))
                << c.keytype << ": " << line;
        }
        EXPECT_EQ(letters, "DELETECHARACTER") << c.keytype;
        if (c.kept_whole) {
            EXPECT_EQ(layout.lines, (std::vector<std::string>{"DELETE", "CHARACTER"})) << c.keytype;
        } else {
            ASSERT_EQ(layout.lines.size(), 3u) << c.keytype;
            EXPECT_EQ(layout.lines[1].back(), '-') << layout.lines[1];
            EXPECT_LE(std::abs(int(layout.lines[1].size()) - 1 - int(layout.lines[2].size())), 1)
                << layout.lines[1] << " " << layout.lines[2];
        }
    }
}

}  // namespace
