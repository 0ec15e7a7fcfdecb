// Pages on the running device: the starter pages reached from core keys, links, temporary pages, the park
// scene's hot spots, and the page editor (create, modify, delete, swap keys, cancel at every step).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/buffer.h"
#include "base/fncodes.h"
#include "base/msgtext.h"
#include "base/txt_ids.h"
#include "runtime/function.h"
#include "runtime/globals.h"
#include "runtime/keyqueue.h"
#include "screen/Editor.h"
#include "screen/display.h"
#include "screen/keygrid.h"
#include "screen/menu.h"
#include "screen/page.h"
#include "screen/pageedit.h"
#include "screen/vscene.h"
#include "tests/support/device_script.h"
#include "tests/support/prompt_script.h"
#include "tests/support/testsupport.h"
#include "vocab/datalog.h"
#include "vocab/dbase.h"

namespace {

using testsupport::CDeviceScript;

// Core keys of the starter layout (6 x 10 under the activity row) and keys of the starter pages.
constexpr int EAT_KEY = 0x22;
constexpr int HOME_KEY = 0x46;
constexpr int PLAY_KEY = 0x25;
// The cell of the scene menu's Cancel.
constexpr int SCENE_MENU_CANCEL_CELL = 0x47;

std::string KeyText(int page, int location) {
    char* message = nullptr;
    const int length =
        ReadPageKey(page, location, &message, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    const std::string text = length >= 0 ? std::string(message, size_t(length)) : "<none>";
    if (message) FreeBuffer(&message);
    return text;
}

int CountPages() {
    int count = 0;
    for (int page = FIRST_USER_PAGE; page < MAX_PAGES; ++page)
        count += page_names[page][0] ? 1 : 0;
    return count;
}

class PageDeviceTest : public testing::Test {
protected:
    void SetUp() override { testsupport::AnswerPromptsFromScript(true); }
    void TearDown() override {
        testsupport::AnswerPromptsFromScript(false);
        status.SetDefaults();
    }

    void Press(int key) {
        PostKey(key);
        device.RunUntilIdle();
    }
    int Page(const char* name) const { return FindPageByName(name); }
    // The keys given at the device's waits, one list a wait; -id stands for the open menu's item with the
    // button text id.
    void AtWaits(std::vector<std::vector<int>> waits) {
        if (waits.empty()) return;
        device.WhenWaiting([this, waits] {
            AtWaits(std::vector<std::vector<int>>(waits.begin() + 1, waits.end()));
            for (int key : waits.front())
                PushKeyEvent(key >= 0 ? key : FindMenuItemByLabel(-key), 1);
        });
    }
    void Run(int code) {
        fn_code = uint8_t(code);
        ExecuteFunction(1);
        device.RunUntilIdle();
    }
    // With ZEPH_SCREEN_DUMP_DIR set, the screen is saved there as <name>.png for a look by eye.
    static void Dump(const std::string& name) {
        const char* folder = std::getenv("ZEPH_SCREEN_DUMP_DIR");
        if (folder && *folder) SaveScreenDump(std::string(folder) + "/" + name + ".png", nullptr);
    }

    // Pixels of a key's face that are dark in every colour: a greyed face has every second one so.
    static int DarkFacePixels(int location) {
        int x = 0, y = 0;
        GetCellPosition(location, page_locations, &x, &y);
        const SRect16& face = screen_layout[page_locations].face;
        const plat::CSurface& screen = GetScreenSurface();
        int dark = 0;
        for (int dy = 2; dy < face.height - 2; ++dy)
            for (int dx = 2; dx < face.width - 2; ++dx) {
                const plat::COLORREF c = screen.GetPixelColor(x + face.x + dx, y + face.y + dy);
                dark += (c & 0xC0C0C0) == 0 ? 1 : 0;
            }
        return dark;
    }
    static int GreyFacePixels(int location) {
        int x = 0, y = 0;
        GetCellPosition(location, page_locations, &x, &y);
        const SRect16& face = screen_layout[page_locations].face;
        int grey = 0;
        for (int dy = 0; dy < face.height; ++dy)
            for (int dx = 0; dx < face.width; ++dx)
                grey += GetScreenSurface().GetPixelColor(x + face.x + dx, y + face.y + dy) == KEY_AREA_GREY;
        return grey;
    }

    CDeviceScript device;
};

TEST_F(PageDeviceTest, CoreKeysOpenPagesWhoseKeysSpeakLinkAndComeBack) {
    ASSERT_EQ(status.SpCom, COMM_MODE);
    Press(EAT_KEY);
    ASSERT_EQ(status.CrntPage, Page("FOOD"));
    EXPECT_EQ(page_locations, 1);
    Dump("page_food");
    Press(0x00);
    EXPECT_EQ(device.GetPlayedText(), "apple ");
    Press(0x40);  // drinks
    EXPECT_EQ(status.CrntPage, Page("DRINKS"));
    Press(0x24);  // back (OK)
    EXPECT_EQ(status.CrntPage, Page("FOOD"));
    Press(0x48);  // core words
    EXPECT_EQ(status.SpCom, COMM_MODE);

    Press(HOME_KEY);
    ASSERT_EQ(status.CrntPage, Page("PEOPLE"));
    Press(0x40);  // feelings, for one key
    EXPECT_EQ(status.CrntPage, Page("FEELINGS"));
    Press(0x00);
    EXPECT_EQ(status.CrntPage, Page("PEOPLE")) << "back after one key";
    EXPECT_EQ(device.GetPlayedText(), "apple I feel happy. ");
}

// The spelling page has a key that speaks the spelled text and keeps the spelling page up.
TEST_F(PageDeviceTest, TheSpellingPageSpeaksTheSpelledTextAndStaysUp) {
    GoToPage(Page("SPELLING"), 0);
    device.RunUntilIdle();
    const int spelling = int(status.CrntPage);
    Press(0x00);  // a
    const size_t before = device.Speech().Utterances().size();
    Press(0x46);  // speak
    EXPECT_EQ(int(status.CrntPage), spelling);
    EXPECT_EQ(device.GetPlayedText(), "a");
    ASSERT_EQ(device.Speech().Utterances().size(), before + 1) << device.Speech().AllText();
    EXPECT_EQ(device.Speech().Utterances().back(), "a ");
}

// A page key that speaks only its recording is noted in the data log (as a digitized message) while logging
// is on; a key with text logs its text.
TEST_F(PageDeviceTest, AKeyWithARecordingAndNoTextIsLoggedAsDigitized) {
    Press(EAT_KEY);
    const int page = int(status.CrntPage);
    const std::string key = {char(page & 0x3F), char(page >> 6), 0x33};
    DeleteDbRecord(PAGE_AREA, key.data(), 3);
    ASSERT_EQ(
        StoreDbRecord(PAGE_AREA, key.data(), 3, "", 0, nullptr, nullptr, 1, DB_NO_COLOR, nullptr, nullptr, 0),
        DB_OK);
    data_log.Clear(1);
    for (const int logging : {0, 1}) {
        global_settings.DataLogging.SetClamped(logging, 0);
        Press(0x33);
        EXPECT_EQ(int(status.CrntPage), page);
    }
    global_settings.DataLogging.SetClamped(0, 0);
    const std::string text(data_log.GetText(), size_t(data_log.iUsed()));
    data_log.Clear(1);
    const std::string event = "DIGITIZED message with no Text to Display";
    ASSERT_NE(text.find(event), std::string::npos) << text;
    EXPECT_EQ(text.find(event), text.rfind(event)) << "once: logging was off the first time";
}

// Page changes reach the data log only while logging is on, as CTL events by the pages' names.
TEST_F(PageDeviceTest, PageChangesAreLoggedOnlyWhileLoggingIsOn) {
    data_log.Clear(1);
    for (const int logging : {0, 1}) {
        global_settings.DataLogging.SetClamped(logging, 0);
        Press(EAT_KEY);
        ASSERT_EQ(status.CrntPage, Page("FOOD"));
        Press(0x40);  // drinks
        ASSERT_EQ(status.CrntPage, Page("DRINKS"));
        Press(0x24);  // back (OK)
        Press(0x48);  // core words
    }
    global_settings.DataLogging.SetClamped(0, 0);
    const std::string text(data_log.GetText(), size_t(data_log.iUsed()));
    data_log.Clear(1);
    EXPECT_EQ(text.find("\"PAG\""), std::string::npos) << text;
    EXPECT_NE(text.find("CTL \"Page transition from FOOD to DRINKS\""), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3)
        << "a date line and the logged run's two changes\n"
        << text;
}

// The scene's hot spots are the keys under the picture: a touch on the sun says what that key says.
// The band above the keys: the message window, the page-name area and the status panel.
constexpr int TOP_BAND_BOTTOM_PX = 139;

// Whether the top band matches the copy but in the clock's text, which each clock check may redraw.
bool bTopBandAsIn(const plat::CSurface& copy) {
    const plat::CSurface& screen = GetScreenSurface();
    for (int y = 0; y < TOP_BAND_BOTTOM_PX; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            const bool clock = x >= 537 && x <= 672 && y >= 74 && y <= 91;
            if (!clock && copy.GetPixel(x, y) != screen.GetPixel(x, y)) return false;
        }
    return true;
}

// Back on the core keys the message window and the status panel are drawn again, whichever way the
// user comes back; the toolbox shows no page name, whichever page it was opened from.
TEST_F(PageDeviceTest, BackOnTheCoreKeysTheTopBandIsWholeAndTheToolboxHasNoPageName) {
    ASSERT_EQ(status.SpCom, COMM_MODE);
    const plat::CSurface core_band = GetScreenSurface();
    Dump("top_band_core");
    device.PressKey("F9");
    device.RunUntilIdle();
    ASSERT_EQ(status.CrntPage, TOOLBOX_PAGE);
    device.PressKey("F9");
    device.RunUntilIdle();
    ASSERT_EQ(status.SpCom, COMM_MODE);
    EXPECT_TRUE(bTopBandAsIn(core_band)) << "after the toolbox";
    Dump("top_band_after_toolbox");

    Press(EAT_KEY);
    ASSERT_GT(testsupport::CountPageNameInk(), 0) << "FOOD PAGE";
    device.PressKey("F9");
    device.RunUntilIdle();
    ASSERT_EQ(status.CrntPage, TOOLBOX_PAGE);
    EXPECT_EQ(testsupport::CountPageNameInk(), 0) << "the food page's name is left on the toolbox";
    device.PressKey("F9");
    device.RunUntilIdle();
    ASSERT_EQ(status.CrntPage, Page("FOOD")) << "back where the toolbox was opened";
    Press(0x48);  // core words
    ASSERT_EQ(status.SpCom, COMM_MODE);
    EXPECT_TRUE(bTopBandAsIn(core_band)) << "after the food page";
    Dump("top_band_after_food_page");
}

TEST_F(PageDeviceTest, TheParkScenesHotSpotsAnswerTouches) {
    Press(PLAY_KEY);
    ASSERT_EQ(status.CrntPage, Page("PARK"));
    ASSERT_TRUE(visual_scene.bIsActive());
    Dump("page_park_scene");
    const SKeyGeometry& cell = screen_layout[3];
    const auto centre = [&](int row, int column) {
        return std::pair{KEY_AREA_LEFT_PX + column * cell.key_width + cell.key_width / 2,
                         KEY_AREA_TOP_PX + row * cell.key_height + cell.key_height / 2};
    };
    for (const auto& [row, column] : {std::pair{0, 3}, std::pair{2, 1}}) {
        const auto [x, y] = centre(row, column);
        ASSERT_TRUE(device.Click(x, y));
        device.RunUntilIdle();
    }
    EXPECT_EQ(device.GetPlayedText(), "The sun is shining. Let's play ball! ");
    const auto [x, y] = centre(0, 0);  // open sky: no key there
    device.Click(x, y);
    device.RunUntilIdle();
    EXPECT_EQ(device.GetPlayedText(), "The sun is shining. Let's play ball! ");
}

// Each step is given its keys at its own wait: a page is made only when every step went through.
TEST_F(PageDeviceTest, CreatingAPageCanBeCancelledAtEveryStep) {
    const int pages = CountPages();
    Run(49);  // the name prompt cancelled
    EXPECT_EQ(CountPages(), pages);
    prompt_answers = {"TOYS"};
    AtWaits({{NEW_PAGE_CANCEL}});
    Run(49);
    EXPECT_EQ(CountPages(), pages);
    EXPECT_EQ(Page("TOYS"), -1);
    prompt_answers = {"toys"};
    AtWaits({{NEW_PAGE_OK}});
    Run(49);  // the editor then waits for a key; none comes
    const int toys = Page("TOYS");
    ASSERT_GT(toys, 0);
    EXPECT_EQ(CountPages(), pages + 1);
    EXPECT_EQ(status.CrntPage, toys);
    EXPECT_EQ(GetPageLocations(toys), 7)
        << "the grid of the current layout (the starter's 6 x 10) is preselected";
    Dump("page_toys_made");
}

// In simple mode a blank page just made offers a scene picture: Yes opens the picture chooser and the
// picture chosen becomes the page's scene; No leaves the page without one.
TEST_F(PageDeviceTest, ABlankPageInSimpleModeOffersAScenePicture) {
    constexpr int MAX_SCENE_PICS = 2000;
    std::vector<std::string> names(MAX_SCENE_PICS);
    names.resize(size_t(ListScenePictures(names.data(), MAX_SCENE_PICS)));
    ASSERT_FALSE(names.empty()) << "the starter scene";
    global_settings.SimpleMode.SetClamped(1);
    for (const bool yes : {false, true}) {
        const char* name = yes ? "WITHSCENE" : "NOSCENE";
        prompt_answers = {name};
        std::vector<std::function<void()>> steps = {CDeviceScript::PushStep(NEW_PAGE_OK),
                                                    CDeviceScript::PressStep(yes ? "Y" : "N")};
        if (yes)
            steps.insert(steps.end(), {CDeviceScript::PushStep(SCENE_PICTURE_FIRST_CELL),
                                       CDeviceScript::PushStep(SCENE_PICTURE_OK)});
        device.AtIdleWaits(steps);
        Run(49);  // the editor then waits for a key; none comes
        EXPECT_EQ(device.IdleStepsLeft(), 0u) << name;
        ASSERT_GT(Page(name), 0);
        int locations = 0;
        SceneDef scene;
        ReadPageRecord(Page(name), &locations, nullptr, &scene);
        EXPECT_EQ(scene.version != 0, yes) << name;
        if (yes) {
            EXPECT_EQ(std::string(scene.name), names[0]);
        }
    }
    global_settings.SimpleMode.SetClamped(0);
}

TEST_F(PageDeviceTest, ThePageEditorStoresOnOkAndNothingOnCancel) {
    const int food = Page("FOOD");
    prompt_answers = {"melon "};
    AtWaits({{PAGE_EDITOR_SPELL_MESSAGE, PAGE_EDITOR_CANCEL}});
    ModifyPage(food, 0x01);
    EXPECT_EQ(KeyText(food, 0x01), "banana ");
    prompt_answers = {"pear "};
    device.WhenWaiting([] {
        Dump("page_editor");
        for (int key : {PAGE_EDITOR_SPELL_MESSAGE, PAGE_EDITOR_OK})
            PushKeyEvent(key, 1);
    });
    ModifyPage(food, 0x01);
    EXPECT_EQ(KeyText(food, 0x01), "pear ");
    EXPECT_EQ(status.CrntPage, food) << "the edited page is shown afterwards";
    AtWaits({{NAME_LIST_CANCEL}});
    EXPECT_EQ(ChoosePage("Choose", 0), 0);
    // The list is sorted: DRINKS, FEELINGS, FOOD, PARK, PEOPLE, SPELLING.
    AtWaits({{NAME_LIST_FIRST_NAME + 2}});
    EXPECT_EQ(ChoosePage("Choose", 0), food);
    AtWaits({{NAME_LIST_CANCEL}});
    Run(77);
    EXPECT_EQ(Page("DRINKS") > 0 && Page("PARK") > 0, true) << "DELETE-PAGE cancelled in the list";
}

// A key hidden by vocabulary masking that the editor gives a new word is shown again: its masked flag is
// cleared, and so is its page's; an edit that leaves the message as it was keeps both.
TEST_F(PageDeviceTest, ANewWordInThePageEditorUnmasksTheKeyAndItsPage) {
    const int food = Page("FOOD");
    const char page_key[] = {char(PAGE_RECORD_KIND), char(PageLo(food)), char(PageHi(food))};
    const char key_key[] = {char(PageLo(food)), char(PageHi(food)), 0x01};
    const auto masked = [](const char* key, int length) {
        int flag = -1;
        FetchDbRecord(PAGE_AREA, key, length, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      &flag);
        return flag;
    };
    const auto mask_both = [&] {
        ASSERT_EQ(SetDbRecordMasked(PAGE_AREA, key_key, 3, 1), DB_OK);
        ASSERT_EQ(SetDbRecordMasked(PAGE_AREA, page_key, 3, 1), DB_OK);
    };
    mask_both();
    prompt_answers = {"banana "};  // the message it has
    AtWaits({{PAGE_EDITOR_SPELL_MESSAGE, PAGE_EDITOR_OK}});
    ModifyPage(food, 0x01);
    EXPECT_EQ(masked(key_key, 3), 1);
    EXPECT_EQ(masked(page_key, 3), 1);
    prompt_answers = {"pear "};
    AtWaits({{PAGE_EDITOR_SPELL_MESSAGE, PAGE_EDITOR_OK}});
    ModifyPage(food, 0x01);
    ASSERT_EQ(KeyText(food, 0x01), "pear ");
    EXPECT_EQ(masked(key_key, 3), 0);
    EXPECT_EQ(masked(page_key, 3), 0);
    EXPECT_EQ(std::string(page_names[food]), "FOOD");
}

// Simple mode: the type of message, the message, then the seven-item key menu; Cancel keeps the key.
TEST_F(PageDeviceTest, TheSimplePageEditorAsksStepByStepAndOffersSevenItems) {
    const int food = Page("FOOD");
    global_settings.SimpleMode.SetClamped(1);
    int key_menu_items = 0;
    bool hide_show_offered = true;
    const auto key_menu = [&](int answer) {
        return [&, answer] {
            key_menu_items = menuitems;
            hide_show_offered = FindMenuItemByLabel(TXT_HIDE_SHOW_KEYS) >= 0;
            PushKeyEvent(answer, 1);
        };
    };
    prompt_answers = {"melon "};
    device.AtIdleWaits({[] { PushKeyEvent(SIMPLE_PAGE_OK, 1); }, key_menu(SIMPLE_PAGE_CANCEL)});
    ModifyPage(food, 0x01);
    EXPECT_EQ(KeyText(food, 0x01), "banana ") << "cancelled";
    EXPECT_EQ(key_menu_items, 7);
    EXPECT_FALSE(hide_show_offered);

    prompt_answers = {"pear "};
    device.AtIdleWaits({[] { PushKeyEvent(SIMPLE_PAGE_OK, 1); }, key_menu(SIMPLE_PAGE_OK)});
    ModifyPage(food, 0x01);
    EXPECT_EQ(KeyText(food, 0x01), "pear ");
    EXPECT_EQ(prompts_asked.back(), "Spell message, then select OK");
    global_settings.SimpleMode.SetClamped(0);
}

TEST_F(PageDeviceTest, APictureIsDeletedFromTheDeviceInTheScenePictureChooser) {
    constexpr int MAX_SCENE_PICS = 2000;
    std::vector<std::string> names(MAX_SCENE_PICS);
    names.resize(size_t(ListScenePictures(names.data(), MAX_SCENE_PICS)));
    ASSERT_FALSE(names.empty()) << "the starter scene";
    // Delete without a picture selected only beeps; then the first picture is selected and deleted.
    std::vector<std::function<void()>> steps;
    for (int key : {int(PAGE_EDITOR_CHANGE_SCENE), int(SCENE_MENU_CHOOSE_SCENE), int(SCENE_PICTURE_DELETE),
                    int(SCENE_PICTURE_FIRST_CELL), int(SCENE_PICTURE_DELETE), int(SCENE_PICTURE_CANCEL),
                    int(SCENE_MENU_CANCEL), int(PAGE_EDITOR_CANCEL)})
        steps.push_back([key] { PushKeyEvent(key, 1); });
    device.AtIdleWaits(steps);
    const int beeps = device.CountBeeps();
    ModifyPage(Page("PARK"), 0x00);
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    EXPECT_EQ(device.CountBeeps(), beeps + 1);
    EXPECT_FALSE(bSceneExists(names[0].c_str()));
    std::vector<std::string> left(MAX_SCENE_PICS);
    left.resize(size_t(ListScenePictures(left.data(), MAX_SCENE_PICS)));
    EXPECT_EQ(left.size(), names.size() - 1);
}

// After "Change the size" the scene menu's value box tells the block chosen (1-based) and its size in pixels.
TEST_F(PageDeviceTest, TheSceneSizeBoxShowsTheChosenBlock) {
    std::string shown;
    plat::COLORREF box_colour = 0;
    std::vector<std::function<void()>> steps;
    for (int key : {int(PAGE_EDITOR_CHANGE_SCENE), int(SCENE_MENU_PICTURE_SIZE), 0x11, 0x23})
        steps.push_back([key] { PushKeyEvent(key, 1); });
    steps.push_back([&] {
        shown = SceneSizeText();
        box_colour = GetScreenSurface().GetPixelColor(100, 340);
        Dump("scene_size_box");
        PushKeyEvent(SCENE_MENU_CANCEL, 1);
    });
    steps.push_back([] { PushKeyEvent(PAGE_EDITOR_CANCEL, 1); });
    device.AtIdleWaits(steps);
    ModifyPage(Page("PARK"), 0x00);
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    const SKeyGeometry& cell = screen_layout[page_locations];
    EXPECT_EQ(shown, "Start: Row 2 Col 2\nEnd: Row 3 Col 4\nSize: " + std::to_string(3 * cell.key_width - 1) +
                         " x " + std::to_string(2 * cell.key_height));
    EXPECT_EQ(box_colour, MESSAGE_BOX_YELLOW) << "the value box";
}

// A touch user picks the scene's block on the page shown for it (the scene menu still runs), also when the
// page editor was opened from the core keys, whose grid differs from the page's.
TEST_F(PageDeviceTest, TouchesPickTheSceneBlockInChangeTheSize) {
    const int park = Page("PARK");
    const int layout = GetPageLocations(park);
    ASSERT_NE(layout, int(status.Locations));
    std::string shown;
    device.AtIdleWaits({device.PushStep(PAGE_EDITOR_CHANGE_SCENE), device.PushStep(SCENE_MENU_PICTURE_SIZE),
                        device.TouchKeyStep(0x12, layout), device.TouchKeyStep(0x23, layout),
                        [&] {
                            shown = SceneSizeText();
                            PushKeyEvent(SCENE_MENU_CANCEL, 1);
                        },
                        device.PushStep(PAGE_EDITOR_CANCEL)});
    ModifyPage(park, 0x00);
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    EXPECT_EQ(shown.substr(0, shown.find("\nSize")), "Start: Row 2 Col 3\nEnd: Row 3 Col 4");
}

// A switch user picks it by scanning: while the pick runs the frame goes over the page's grid, not over the
// scene menu's items, and back over the menu's items once the pick is made (Cancel is scanned there).
TEST_F(PageDeviceTest, SwitchesPickTheSceneBlockInChangeTheSize) {
    const int park = Page("PARK");
    const int layout = GetPageLocations(park);
    constexpr int MENU_LAYOUT = 1;
    ASSERT_NE(screen_layout[layout].key_width, screen_layout[MENU_LAYOUT].key_width);
    const testsupport::CSwitchUser switch_user;
    std::string shown;
    device.AtIdleWaits(
        {device.PushStep(PAGE_EDITOR_CHANGE_SCENE), device.PushStep(SCENE_MENU_PICTURE_SIZE),
         device.ScanKeyStep(0x12, layout), device.ScanKeyStep(0x23, layout), [&] { shown = SceneSizeText(); },
         device.ScanKeyStep(SCENE_MENU_CANCEL_CELL, MENU_LAYOUT), device.PushStep(PAGE_EDITOR_CANCEL)});
    ModifyPage(park, 0x00);
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    EXPECT_EQ(shown.substr(0, shown.find("\nSize")), "Start: Row 2 Col 3\nEnd: Row 3 Col 4");
}

// "Choose key to define" is left with Esc or the Toolbox key (F9), as with the text area: no key is defined
// and no further input is waited for.
TEST_F(PageDeviceTest, ChooseKeyToDefineIsLeftWithEscOrTheToolboxKey) {
    Press(EAT_KEY);
    device.AtIdleWaits({CDeviceScript::PressStep("Escape"), CDeviceScript::PushStep(TOOLBOX_KEY),
                        CDeviceScript::PushStep(TEXT_AREA_KEY)});
    EditPageKeys(-1);
    EXPECT_EQ(device.IdleStepsLeft(), 2u) << "Esc left the pick";
    EditPageKeys(-1);
    EXPECT_EQ(device.IdleStepsLeft(), 1u) << "the Toolbox key left the pick";
    EditPageKeys(-1);
    EXPECT_EQ(device.IdleStepsLeft(), 0u) << "the text area left the pick";
}

// The Hide/Show mode of a page marks each hidden key (its face greyed) and offers "Hide All" and
// "Show All" as status keys until the text area ends it.
TEST_F(PageDeviceTest, TheHideShowModeMarksHiddenKeysAndHidesOrShowsAllByItsStatusKeys) {
    Press(EAT_KEY);
    const int food = Page("FOOD");
    ASSERT_EQ(status.CrntPage, food);
    constexpr int KEY = 0x01;
    SetKeyHidden(food, KEY, 1);
    // Pixels of the key's face that are dark in every colour: a greyed face has every second one so.
    const auto dark_pixels = [] { return DarkFacePixels(KEY); };
    int hidden_dark = 0, shown_dark = 0, status_keys_shown = 0;
    std::vector<int> hidden_after_all;
    const auto count_hidden = [&] {
        int hidden = 0;
        for (int location : {0x00, 0x01, 0x10, 0x11})
            hidden += bIsKeyHidden(food, location);
        hidden_after_all.push_back(hidden);
    };
    device.AtIdleWaits({[&] {
                            hidden_dark = dark_pixels();
                            status_keys_shown = status_keys.m_iMenuItems;
                            Dump("hide_show_mode");
                            PushKeyEvent(KEY, 1);
                        },
                        [&] {
                            shown_dark = dark_pixels();
                            PushKeyEvent(STATUS_KEY_CODE, 1);  // "Hide All"
                        },
                        [&] {
                            count_hidden();
                            PushKeyEvent(STATUS_KEY_CODE + 1, 1);  // "Show All"
                        },
                        [&] {
                            count_hidden();
                            PushKeyEvent(TEXT_AREA_KEY, 1);
                        }});
    EditHiddenKeys(food);
    EXPECT_EQ(status_keys_shown, 2);
    const SRect16& face = screen_layout[page_locations].face;
    EXPECT_GT(hidden_dark, shown_dark + face.width * face.height / 4) << "the hidden key is greyed";
    EXPECT_EQ(hidden_after_all, (std::vector<int>{4, 0}));
    EXPECT_EQ(status_keys.m_iMenuItems, 0) << "the status keys go with the mode";
}

// An empty page key under the hidden icon prediction mode is dimmed, not left out; the Hide/Show view still
// tells a hidden empty key (dimmed) from a shown one (a blank face).
TEST_F(PageDeviceTest, EmptyPageKeysAreDimmedUnderHiddenPredictionAndTheHideShowViewKeepsItsMarks) {
    Press(EAT_KEY);
    const int food = Page("FOOD");
    ASSERT_EQ(status.CrntPage, food);
    constexpr int SHOWN = 0x01, HIDDEN = 0x02;
    for (int location : {SHOWN, HIDDEN}) {
        const std::string key = {char(food & 0x3F), char(food >> 6), char(location)};
        DeleteDbRecord(PAGE_AREA, key.data(), 3);
    }
    SetKeyHidden(food, HIDDEN, 1);
    const SRect16& face = screen_layout[page_locations].face;
    const int area = face.width * face.height;
    struct SCase {
        int prediction;
        bool dimmed;
    };
    for (const SCase& c : {SCase{3, true}, SCase{2, false}, SCase{0, false}}) {
        status.IconPred.SetClamped(c.prediction);
        GoToPage(food, 0);
        EXPECT_EQ(DarkFacePixels(SHOWN) > area / 4, c.dimmed) << "mode " << c.prediction;
        EXPECT_LT(GreyFacePixels(SHOWN), area / 2) << "mode " << c.prediction << ": the face is drawn";
    }
    status.IconPred.SetClamped(3);
    int shown_dark = -1, hidden_dark = -1;
    device.AtIdleWaits({[&] {
        shown_dark = DarkFacePixels(SHOWN);
        hidden_dark = DarkFacePixels(HIDDEN);
        PushKeyEvent(TEXT_AREA_KEY, 1);
    }});
    EditHiddenKeys(food);
    EXPECT_GT(hidden_dark, area / 4) << "a hidden empty key is greyed";
    EXPECT_LT(shown_dark, area / 8) << "a shown empty key has a blank face";
}

TEST_F(PageDeviceTest, SwappingExchangesTwoKeysUntilTheTextAreaIsChosen) {
    Press(EAT_KEY);
    const int food = Page("FOOD");
    SetKeyHidden(food, 0x01, 1);
    AtWaits({{0x00, 0x01, 0x00, TEXT_AREA_KEY}});
    Run(19);
    EXPECT_EQ(KeyText(food, 0x00), "banana ");
    EXPECT_EQ(KeyText(food, 0x01), "apple ");
    EXPECT_EQ(bIsKeyHidden(food, 0x00), 1) << "the hidden bit moves with the key";
    EXPECT_EQ(bIsKeyHidden(food, 0x01), 0);
    Press(0x48);  // core words
    AtWaits({{0x00, 0x01, TEXT_AREA_KEY}});
    Run(19);
    EXPECT_EQ(KeyText(food, 0x00), "banana ") << "no page to swap on in icon-sequence mode";
}

// F12 on a key of a page opens the page editor; leaving it by Cancel or OK gives the message window back,
// and the next cycle of the loop finds nothing amiss.
TEST_F(PageDeviceTest, SetupKeyOnAPageKeyGivesTheMessageWindowBackWhenTheEditorCloses) {
    Press(EAT_KEY);
    testsupport::CConsistencyReports reports;
    for (int ending : {PAGE_EDITOR_CANCEL, PAGE_EDITOR_OK}) {
        AtWaits({{0x01}, {ending}});
        device.PressKey("F12");
        device.RunUntilIdle();
        EXPECT_TRUE(crntedit->bIsVisible()) << ending;
        Press(0x02);
        EXPECT_TRUE(crntedit->bIsVisible()) << ending;
    }
    EXPECT_EQ(reports.Take(), std::vector<std::string>{});
}

// Under the system lock the icon tutor keeps the user: GOTO-CORE beeps while it runs. Only asked whether it
// could run, GOTO-CORE does nothing.
TEST_F(PageDeviceTest, GotoCoreIsRefusedWhileTheLockedDeviceRunsTheIconTutor) {
    Press(EAT_KEY);
    fn_code = FN_GOTO_CORE;
    ExecuteFunction(0);
    EXPECT_FALSE(bIsCommMode()) << "only asked";
    global_settings.SystemLock.SetClamped(1, 0);
    tutor_running = 1;
    device.ClearLogs();
    Run(FN_GOTO_CORE);
    EXPECT_FALSE(bIsCommMode());
    EXPECT_EQ(device.CountBeeps(), 1);
    tutor_running = 0;
    Run(FN_GOTO_CORE);
    EXPECT_TRUE(bIsCommMode()) << "the lock alone does not refuse it";
    global_settings.SystemLock.SetClamped(0, 0);
}

// Hide/Show Keys, from SETUP-KEY's status key: each touched key changes, hidden ones too, until a touch on
// the message window or Esc ends the mode; the touch after that plays the key.
TEST_F(PageDeviceTest, HideShowKeysEndsOnATouchOfTheMessageWindowAndOnEsc) {
    Press(EAT_KEY);
    const int food = Page("FOOD");
    const int layout = GetPageLocations(food);
    const std::function<void()> touch_message_window = [this] { device.Click(400, 30); };
    for (const std::function<void()>& end : {touch_message_window, device.PressStep("Escape")}) {
        SetKeyHidden(food, 0x00, 1);
        device.AtIdleWaits({device.PushStep(STATUS_KEY_CODE), device.TouchKeyStep(0x00, layout),
                            device.TouchKeyStep(0x01, layout), end, device.TouchKeyStep(0x02, layout)});
        device.PressKey("F12");
        device.RunUntilIdle();
        EXPECT_EQ(device.IdleStepsLeft(), 0u);
        EXPECT_EQ(bIsKeyHidden(food, 0x00), 0) << "a hidden key can be touched to show it";
        EXPECT_EQ(bIsKeyHidden(food, 0x01), 1);
        EXPECT_EQ(bIsKeyHidden(food, 0x02), 0) << "the mode ended before this touch";
        EXPECT_TRUE(crntedit->bIsVisible());
        SetKeyHidden(food, 0x01, 0);
    }
}

}  // namespace
