// ASSIGN-CORE-KEYS in the started device: the key menu and the dependent-icon menu, driven by item choices
// and grid keys given at the menu's first wait, texts answered by the text-entry script.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "access/scan.h"
#include "app/apptools.h"
#include "base/Settings.h"
#include "base/buffer.h"
#include "base/msgtext.h"
#include "platform/beep.h"
#include "platform/menubar.h"
#include "runtime/function.h"
#include "runtime/globals.h"
#include "runtime/io_screen.h"
#include "runtime/keyqueue.h"
#include "screen/colorpicker.h"
#include "screen/keyedit.h"
#include "screen/keygrid.h"
#include "screen/keytable.h"
#include "screen/menu.h"
#include "screen/page.h"
#include "tests/support/device_script.h"
#include "tests/support/prompt_script.h"
#include "vocab/dbase.h"

namespace {

using testsupport::CDeviceScript;

// Choice keys combine an item code with the button pressed. The two menus use opposite sides: in
// the key menu the left button makes a tool key and the right button goes back to an icon key,
// while in the dependent-icon menu the right button makes the icon dependent and the left one
// makes it regular.
constexpr int TOOL_CHOICE = ASSIGN_KEY_TYPE;                               // left-hand button
constexpr int DEPENDENT_CHOICE = DEPENDENT_ICON_TYPE | MENU_RIGHT_BUTTON;  // right-hand button
// Key codes hold the zero-based row in the high hex digit and the zero-based column in the low
// one, while prompts count from 1: 0x12 reads as "Row 2 Column 3" and 0x13 as "Row 2 Column 4".
constexpr int ASSIGNED_KEY = 0x12;
constexpr int SECOND_KEY = 0x13;
constexpr int TOOL_KEY = 0x14;

// Shared setup for tests that work on program-wide globals: the key table, the menu state, the
// prompt script and the sound log. The tests check these globals and the database records directly
// after AssignCoreKeys returns.
class AssignCoreKeysTest : public testing::Test {
protected:
    // Runs after the device member is constructed, so the values set here are laid over the
    // started device's state.
    void SetUp() override {
        testsupport::AnswerPromptsFromScript(true);
        dependent_icon_mode = 0;
        // The contents are what make TOOL_KEY a tool key; the tests that expect it to be refused
        // as an icon depend on this line.
        key_table[TOOL_KEY].Contents.SetBytes(reinterpret_cast<const uint8_t*>("tool"));
        // Cleared after the key table write above, so that a 1 seen by a test comes from the
        // test's own edit.
        keys_dirty = 0;
        plat::ClearSoundLog();
    }
    // Also runs when an ASSERT ends a test early, so an open menu's globals don't reach the next
    // test.
    void TearDown() override {
        testsupport::AnswerPromptsFromScript(false);
        in_menu = 0;
        menutab = nullptr;
        menuitems = 0;
    }
    // The keys arrive at the menu's first wait, one after the other.
    void AtMenu(std::initializer_list<int> keys) {
        // The list is copied into a vector because an initializer_list doesn't own its elements:
        // the callback runs inside the later AssignCoreKeys call, when the caller's braced array
        // is gone.
        device.WhenWaiting([keys = std::vector<int>(keys)] {
            for (int key : keys)
                PushKeyEvent(key, 1);
        });
    }
    // Returns the text stored for a dependent icon and its target. A missing record and an empty
    // one both give "", so a test that expects "" accepts either.
    static std::string DependentText(int icon, int target) {
        // The record key is three raw bytes, the kind 240, the icon and then the icon it depends
        // on. There is no terminating zero, hence the explicit length 3 in the fetch.
        const char key[] = {char(240), char(icon), char(target)};
        char* message = nullptr;
        const int length = FetchDbRecord(ORV_AREA, key, 3, &message, nullptr, nullptr, nullptr, nullptr,
                                         nullptr, nullptr, nullptr);
        std::string text = length > 0 ? std::string(message, size_t(length)) : std::string();
        // The text has been copied into the string by now, so the fetched buffer can be released.
        if (message) FreeBuffer(&message);
        return text;
    }

    // Returns the colour stored with a record. It starts at -1, which is what the caller sees when
    // the fetch writes no colour. The key's size is passed on, so sequences of different lengths
    // work.
    static int StoredColour(const std::string& key) {
        char* message = nullptr;
        int colour = -1;
        FetchDbRecord(ORV_AREA, key.data(), int(key.size()), &message, nullptr, nullptr, nullptr, &colour,
                      nullptr, nullptr, nullptr);
        if (message) FreeBuffer(&message);
        return colour;
    }

    CDeviceScript device;
};

TEST_F(AssignCoreKeysTest, AnIconKeyTakesItsNewLabelOnOkAndNothingOnCancel) {
    // A real copy of the name, since a pointer into the key table would show any change and the
    // comparison would prove nothing.
    const std::string before(key_table[ASSIGNED_KEY].IconName);
    prompt_answers = {"LATER"};
    AtMenu({ASSIGN_KEY_CHANGE_LABEL, ASSIGN_KEY_CANCEL});
    AssignCoreKeys(ASSIGNED_KEY);
    EXPECT_EQ(std::string(key_table[ASSIGNED_KEY].IconName), before);
    EXPECT_EQ(keys_dirty, 0);

    // Ten letters are typed and the first eight stay: "DOGGYDOGGY" becomes "DOGGYDOG".
    prompt_answers = {"DOGGYDOGGY"};
    AtMenu({ASSIGN_KEY_CHANGE_LABEL, ASSIGN_KEY_OK});
    AssignCoreKeys(ASSIGNED_KEY);
    EXPECT_STREQ(key_table[ASSIGNED_KEY].IconName, "DOGGYDOG")
        << "an icon key's label has at most 8 characters";
    // Changing only the label leaves the key an icon key, so its contents stay empty.
    EXPECT_EQ(key_table[ASSIGNED_KEY].Contents.Length(), 0);
    EXPECT_EQ(keys_dirty, 1);
    EXPECT_EQ(prompts_asked.back(), "Spell text for label, then select OK");
}

TEST_F(AssignCoreKeysTest, AKeyMadeAToolKeyStoresItsContentsAndLabel) {
    // Noted before the edits, because key_index_map is looked up by icon number and the test
    // follows the same icon through both changes.
    const int icon = key_table[ASSIGNED_KEY].Icon;
    // Answers are used in the order the menu asks: the assignment comes first, then the label.
    // Swapping the two menu choices below would swap the stored texts.
    prompt_answers = {"hello there", "Greeting for everyone"};
    AtMenu({TOOL_CHOICE, ASSIGN_KEY_ENTER_ASSIGNMENT, ASSIGN_KEY_CHANGE_LABEL, ASSIGN_KEY_OK});
    AssignCoreKeys(ASSIGNED_KEY);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(
                  static_cast<const uint8_t*>(key_table[ASSIGNED_KEY].Contents))),
              "hello there");
    EXPECT_STREQ(key_table[ASSIGNED_KEY].Label, "Greeting for everyone");
    EXPECT_NE(key_index_map[icon], ASSIGNED_KEY) << "a tool key carries no icon";

    // The second run starts from the tool key just stored. Going back to an icon key drops the
    // contents, cuts the 21-character label to "Greeting" and puts the icon back in the index map.
    AtMenu({ASSIGN_KEY_TYPE | MENU_RIGHT_BUTTON, ASSIGN_KEY_OK});  // back to ICON
    AssignCoreKeys(ASSIGNED_KEY);
    EXPECT_EQ(key_table[ASSIGNED_KEY].Contents.Length(), 0);
    EXPECT_STREQ(key_table[ASSIGNED_KEY].IconName, "Greeting")
        << "the label is cut to an icon key's 8 characters";
    EXPECT_EQ(key_index_map[icon], ASSIGNED_KEY);
}

TEST_F(AssignCoreKeysTest, LastHitsTakeTheKeyColourAndOtherRecordsKeepTheirs) {
    const char icon = char(key_table[ASSIGNED_KEY].Icon);
    const char other = char(key_table[SECOND_KEY].Icon);
    // The key's colour is what the recolouring spreads, so it has to be set before the menu opens.
    key_table[ASSIGNED_KEY].Color.SetClamped(0x00FF00);
    struct SRecord {
        std::string key;
        int colour;
        int expected;
    };
    const SRecord records[] = {
        {{other, icon}, 0x0000FF, 0x00FF00},             // ends with the icon
        {{icon}, DB_NO_COLOR, 0x00FF00},                 // the icon alone, no colour of its own
        {{other, other, icon}, 0x00FF00, 0x00FF00},      // has the colour already: not counted
        {{icon, other}, 0x0000FF, 0x0000FF},             // the icon is not the last
        {{char(240), other, icon}, 0x0000FF, 0x0000FF},  // a dependent icon's text, not a sequence
    };
    // All records are stored before the single recolouring run, so that the matching and the other
    // ones lie side by side in the same area.
    for (const SRecord& record : records)
        ASSERT_EQ(StoreDbRecord(ORV_AREA, record.key.data(), int(record.key.size()), "hi", 2, nullptr,
                                nullptr, 0, record.colour, nullptr, nullptr, 0),
                  DB_OK);
    // The recolouring writes to the database as soon as it is chosen: the menu then ends with
    // Cancel, yet the records have changed. Only the key's own edit is dropped, so keys_dirty
    // stays 0.
    AtMenu({ASSIGN_KEY_RECOLOUR_LAST_HITS, ASSIGN_KEY_CANCEL});
    AssignCoreKeys(ASSIGNED_KEY);
    // On failure the first key byte is printed through uint8_t, so that 240 doesn't show as a
    // negative number where char is signed.
    for (const SRecord& record : records)
        EXPECT_EQ(StoredColour(record.key), record.expected) << int(uint8_t(record.key[0])) << " ...";
    EXPECT_EQ(keys_dirty, 0) << "the key itself is unchanged";
}

TEST_F(AssignCoreKeysTest, ChangeKeyColorStoresTheChosenColourOnOkAndCancelKeepsTheOld) {
    constexpr int RED = 6;  // row 2, column 1 of the palette
    // A click point inside the red cell: cells are 66 apart and the point lies 30 in, giving x = 5
    // + 66 + 30 = 101 and y = 146 + 132 + 30 = 308.
    constexpr int RED_X = 5 + 66 + 30, RED_Y = 146 + 2 * 66 + 30;
    constexpr int PALETTE_OK_X = 709 + 40, PALETTE_CANCEL_X = 533 + 40, BUTTON_Y = 510 + 40;
    // Green and not transparent is the known start, so that both a kept and a replaced colour can
    // be told from it.
    key_table[ASSIGNED_KEY].Color.SetClamped(0x00FF00);
    key_table[ASSIGNED_KEY].Transparent.SetClamped(0);
    // The colour row is chosen from inside the key menu's wait, so that the palette's own wait gets the
    // clicks; the key menu then takes its OK.
    const auto choose_red = [this](int paletteButtonX) {
        device.WhenWaiting([this, paletteButtonX] {
            // Registered before the colour row is run, because opt_fn returns only after the
            // palette has closed. Registered any later, the clicks would come too late for the
            // palette's wait.
            device.WhenWaiting([this, paletteButtonX] {
                device.Click(RED_X, RED_Y);
                device.Click(paletteButtonX, BUTTON_Y);
            });
            // menutab points to the key menu only while that menu is open, so the row is looked up
            // inside the callback.
            const MenuItem& row = menutab->menu_ptr[ASSIGN_KEY_CHANGE_COLOUR];
            row.opt_fn(MENU_SELECT, row.key);
            // Pushed after the palette has returned; pushed earlier, the palette's own wait could
            // take it.
            PushKeyEvent(ASSIGN_KEY_OK, 1);
        });
        AssignCoreKeys(ASSIGNED_KEY);
    };
    // Both runs end with OK in the key menu, so the palette's button alone decides whether green
    // stays. Cancel goes first, while the key still has its starting colour.
    choose_red(PALETTE_CANCEL_X);
    EXPECT_EQ(key_table[ASSIGNED_KEY].Color, 0x00FF00);
    choose_red(PALETTE_OK_X);
    EXPECT_EQ(uint32_t(int(key_table[ASSIGNED_KEY].Color)), std_key_colours[RED]);
    EXPECT_EQ(key_table[ASSIGNED_KEY].Transparent, 0) << "an outlined key stays outlined";
    EXPECT_EQ(keys_dirty, 1);
}

TEST_F(AssignCoreKeysTest, AUserKeyIsChangedOnlyWhenTheUserSaysYes) {
    struct SCase {
        int key;
        const char* before;
        const char* box_answer;  // nullptr: no question asked
        const char* typed;       // nullptr: the text entry is cancelled
        const char* after;
    };
    // The cases cover replacing after yes, refusing with Esc, cancelling the text entry, filling
    // an empty key without a question, and emptying a key with an empty text. USER_KEY1 appears
    // once, so its "hello" is still there for the menu text check after the loop.
    const SCase cases[] = {
        {USER_KEY1, "abc", "Return", "hello", "hello"}, {USER_KEY2, "abc", "Esc", "hello", "abc"},
        {USER_KEY3, "abc", "Return", nullptr, "abc"},   {USER_KEY3, "", nullptr, "new", "new"},
        {USER_KEY2, "abc", "Return", "", ""},
    };
    for (const SCase& c : cases) {
        // The casts to the common base give both branches of the conditional one type, so a single
        // reference can stand for any of the three settings.
        CArraySetting& setting = c.key == USER_KEY1   ? static_cast<CArraySetting&>(status.Udk1)
                                 : c.key == USER_KEY2 ? static_cast<CArraySetting&>(status.Udk2)
                                                      : static_cast<CArraySetting&>(status.Udk3);
        setting.SetBytes(reinterpret_cast<const uint8_t*>(c.before));
        prompt_answers.clear();
        prompts_asked.clear();
        // With typed null the answer list stays empty, and that is what cancels the text entry.
        if (c.typed) prompt_answers = {c.typed};
        bool asked = false;
        if (c.box_answer)
            device.WhenWaiting([&] {
                // The flag is captured by reference, which works because the callback runs within
                // the AssignCoreKeys call of the same round.
                asked = true;
                device.PressKey(c.box_answer);
            });
        AssignCoreKeys(c.key);
        const std::string stored(reinterpret_cast<const char*>(static_cast<const uint8_t*>(setting)));
        EXPECT_EQ(stored, c.after) << c.key << " " << c.before;
        EXPECT_EQ(asked, c.box_answer != nullptr);
        // Esc in the box ends the edit before the text entry, so no prompt is asked. Otherwise
        // exactly one is, even when the entry itself is cancelled.
        EXPECT_EQ(prompts_asked.size(), std::string(c.box_answer ? c.box_answer : "") == "Esc" ? 0u : 1u);
        // The null test comes first because comparing a std::string with a null pointer is
        // undefined. In the Esc case "abc" differs from "hello", so no confirmation line is
        // expected.
        if (c.typed && stored == c.typed) {
            EXPECT_EQ(std::string(GetPromptLine()), "User key is " + stored + ".");
        }
    }
    EXPECT_EQ(plat::GetMenuItemText(IDM_USER_KEY1), "User Key &1 hello\tAlt+1")
        << plat::GetMenuItemText(IDM_USER_KEY1);
    // User keys are kept in the status settings and not in the key table, so the table isn't
    // marked as changed.
    EXPECT_EQ(keys_dirty, 0);
}

TEST_F(AssignCoreKeysTest, ThePickTakesAUserKey) {
    status.Udk1.SetBytes(reinterpret_cast<const uint8_t*>(""));
    // The argument -1 starts the pick. The key is queued before the call, and the empty user key
    // goes straight to the text entry without a question.
    PushKeyEvent(USER_KEY1, 1);
    prompt_answers = {"picked"};
    AssignCoreKeys(-1);
    EXPECT_STREQ(reinterpret_cast<const char*>(static_cast<const uint8_t*>(status.Udk1)), "picked");
    EXPECT_TRUE(plat::GetSoundLog().empty());
}

TEST_F(AssignCoreKeysTest, ThePickRefusesKeysOffTheGridAndTheFunctionCodeOpensIt) {
    // 0x02 is on the activity row, 0x0A and 0x60 lie outside the 6 x 10 grid: each beeps and the wait goes
    // on.
    for (int key : {0x02, 0x0A, 0x60, ASSIGNED_KEY})
        PushKeyEvent(key, 1);
    prompt_answers = {"PICKED"};
    AtMenu({ASSIGN_KEY_CHANGE_LABEL, ASSIGN_KEY_OK});
    // Function code 18 leads to the same pick as AssignCoreKeys(-1), which then works through the
    // four queued keys.
    fn_code = 18;
    ExecuteFunction(1);
    // Three of the four keys beep; the fourth, ASSIGNED_KEY, is accepted silently.
    EXPECT_EQ(plat::GetSoundLog().size(), 3u);
    EXPECT_STREQ(key_table[ASSIGNED_KEY].IconName, "PICKED");
}

// The category prompt of a key that begins a scanned row (column 0) or a scan block: area 2 under
// (36, location) or (44, location).
TEST_F(AssignCoreKeysTest, CategoryPromptsAreStoredUnderTheirKindAndCleared) {
    constexpr int ROW_START = 0x20;  // column 0 below the grid's first key row
    constexpr int MIDDLE = 0x33;
    constexpr int NOTHING_STARTS = 0x34;
    const auto prompt_of = [](int kind, int location) {
        const char key[] = {char(kind), char(location)};
        char* message = nullptr;
        const int length = FetchDbRecord(SPELL_AREA, key, 2, &message, nullptr, nullptr, nullptr, nullptr,
                                         nullptr, nullptr, nullptr);
        std::string text = length > 0 ? std::string(message, size_t(length)) : std::string("<none>");
        if (message) FreeBuffer(&message);
        return text;
    };
    // A stored scan pattern of one block that starts at MIDDLE (5 bytes, bit 7 set on each).
    const char pattern_key[] = {char(SCAN_PATTERN_KIND), char(int(status.Locations))};
    // The first two bytes are the row and column of the block's start: 0x33 gives 3 and 3, each
    // stored as 0x83 with bit 7 set.
    const char pattern[] = {char(0x80 | (MIDDLE >> 4)), char(0x80 | (MIDDLE & 15)), char(0x81), char(0x82),
                            char(0x81)};
    StoreDbRecord(SPELL_AREA, pattern_key, 2, pattern, 5, nullptr, nullptr, 0, 0, nullptr, nullptr, 0);
    prompt_answers = {"Food"};
    AtMenu({ASSIGN_KEY_CATEGORY_PROMPT, ASSIGN_KEY_OK});
    AssignCoreKeys(ROW_START);
    EXPECT_EQ(prompt_of(36, ROW_START), "Food");
    EXPECT_EQ(prompts_asked.back(), "Spell prompt for Row 3 Col 1, then select OK");

    prompt_answers = {"Middle"};
    AtMenu({ASSIGN_KEY_CATEGORY_PROMPT, ASSIGN_KEY_OK});
    AssignCoreKeys(MIDDLE);
    EXPECT_EQ(prompt_of(44, MIDDLE), "Middle") << "a block start alone needs no choice";

    // Emptied so that the count below covers this one call.
    plat::ClearSoundLog();
    AtMenu({ASSIGN_KEY_CATEGORY_PROMPT, ASSIGN_KEY_OK});
    AssignCoreKeys(NOTHING_STARTS);
    EXPECT_EQ(plat::GetSoundLog().size(), 1u) << "a key that begins nothing has no prompt";

    prompt_answers = {""};
    AtMenu({ASSIGN_KEY_CATEGORY_PROMPT, ASSIGN_KEY_OK});
    AssignCoreKeys(ROW_START);
    EXPECT_EQ(prompt_of(36, ROW_START), "<none>") << "an empty prompt is deleted";
    // A prompt is stored again so that Clear has something to remove. The check that follows is an
    // ASSERT, because without the record the last expectation would hold for the wrong reason.
    prompt_answers = {"Again"};
    AtMenu({ASSIGN_KEY_CATEGORY_PROMPT, ASSIGN_KEY_OK});
    AssignCoreKeys(ROW_START);
    ASSERT_EQ(prompt_of(36, ROW_START), "Again");
    AtMenu({ASSIGN_KEY_CLEAR_KEY, ASSIGN_KEY_OK});
    AssignCoreKeys(ROW_START);
    EXPECT_EQ(prompt_of(36, ROW_START), "<none>") << "clearing the key clears its row prompt";
    DeleteDbRecord(SPELL_AREA, pattern_key, 2);
}

TEST_F(AssignCoreKeysTest, NextKeyStoresTheFirstAndEditsTheSecond) {
    prompt_answers = {"ONE", "TWO"};
    // Next key asks for another key, which SECOND_KEY answers, and the menu goes on with that one.
    // The single OK at the end belongs to the second key; "ONE" was already stored when moving on.
    AtMenu(
        {ASSIGN_KEY_CHANGE_LABEL, ASSIGN_KEY_NEXT_KEY, SECOND_KEY, ASSIGN_KEY_CHANGE_LABEL, ASSIGN_KEY_OK});
    AssignCoreKeys(ASSIGNED_KEY);
    EXPECT_STREQ(key_table[ASSIGNED_KEY].IconName, "ONE");
    EXPECT_STREQ(key_table[SECOND_KEY].IconName, "TWO");
}

TEST_F(AssignCoreKeysTest, ClearEmptiesPictureLabelAndContentsAndWhitensTheKey) {
    // Each field gets a value first, so that finding it empty or white afterwards shows that Clear
    // changed it. The contents come from SetUp.
    key_table[TOOL_KEY].IconFile.SetText("apple");
    key_table[TOOL_KEY].Label.SetText("Apple");
    key_table[TOOL_KEY].Color.SetClamped(0x00FF00);
    key_table[TOOL_KEY].Transparent.SetClamped(0);
    AtMenu({ASSIGN_KEY_CLEAR_KEY, ASSIGN_KEY_OK});
    AssignCoreKeys(TOOL_KEY);
    EXPECT_STREQ(key_table[TOOL_KEY].IconFile, "");
    EXPECT_STREQ(key_table[TOOL_KEY].Label, "");
    EXPECT_EQ(key_table[TOOL_KEY].Contents.Length(), 0);
    EXPECT_EQ(key_table[TOOL_KEY].Color, 0xFFFFFF);
    EXPECT_EQ(key_table[TOOL_KEY].Transparent, 0) << "the flag bits are kept";
}

TEST_F(AssignCoreKeysTest, HideShowFromTheMenuIsKeptByOk) {
    // Hide/show takes keys from the core grid until the text area key ends it, and only then does
    // OK reach the key menu. Show all needs the same ending key.
    AtMenu({ASSIGN_KEY_HIDE_SHOW, ASSIGNED_KEY, SPEAK_DISPLAY_KEY, ASSIGN_KEY_OK});
    AssignCoreKeys(ASSIGNED_KEY);
    EXPECT_EQ(key_table[ASSIGNED_KEY].Hidden, 1);
    AtMenu({ASSIGN_KEY_SHOW_ALL, SPEAK_DISPLAY_KEY, ASSIGN_KEY_OK});
    AssignCoreKeys(ASSIGNED_KEY);
    EXPECT_EQ(key_table[ASSIGNED_KEY].Hidden, 0);
}

TEST_F(AssignCoreKeysTest, ADependentIconStoresItsTextUnderItsTargetAndLosesItWhenMadeRegular) {
    // The dependent text is filed by icon numbers, not by key locations, so both icons are read
    // from the key table.
    const int icon = key_table[ASSIGNED_KEY].Icon;
    const int target = key_table[SECOND_KEY].Icon;
    prompt_answers = {"is big"};
    // This mode makes AssignCoreKeys open the dependent-icon menu instead of the key menu. It is
    // back at 0 when that menu ends, so it has to be set again before the second call.
    dependent_icon_mode = 1;
    AtMenu({DEPENDENT_CHOICE, DEPENDENT_CHOOSE_TARGET, SECOND_KEY, DEPENDENT_ENTER_TEXT, DEPENDENT_OK});
    AssignCoreKeys(ASSIGNED_KEY);
    EXPECT_EQ(key_table[ASSIGNED_KEY].IsDependent, 1);
    EXPECT_EQ(key_table[ASSIGNED_KEY].DependsOn, target);
    EXPECT_EQ(DependentText(icon, target), "is big");

    dependent_icon_mode = 1;
    AtMenu({DEPENDENT_ICON_TYPE, DEPENDENT_OK});
    AssignCoreKeys(ASSIGNED_KEY);
    EXPECT_EQ(key_table[ASSIGNED_KEY].IsDependent, 0);
    EXPECT_EQ(DependentText(icon, target), "");
}

// The pick of ASSIGN-CORE-KEYS has a status key into DEFINE DEPENDENT ICON: the icon to be made dependent
// is asked for (a tool key is refused) and its menu opens.
TEST_F(AssignCoreKeysTest, ThePickLeadsIntoTheDependentIconMenu) {
    std::vector<std::string> prompts;
    // Builds a step that notes the prompt on show and then gives a key. The key is captured by
    // value because the step runs after note_then has returned.
    const auto note_then = [&prompts](int key) {
        return [&prompts, key] {
            prompts.push_back(GetPromptLine());
            PushKeyEvent(key, 1);
        };
    };
    // One step for each wait: the status key switches to the dependent icon, the tool key is
    // refused, ASSIGNED_KEY is accepted, and Cancel closes the menu. prompts[2] is read after the
    // refusal, so it shows that the same question still stands.
    device.AtIdleWaits({note_then(STATUS_KEY_CODE), note_then(TOOL_KEY), note_then(ASSIGNED_KEY),
                        note_then(DEPENDENT_CANCEL)});
    AssignCoreKeys(-1);
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    ASSERT_EQ(prompts.size(), 4u);
    EXPECT_EQ(prompts[0], "Select key to view or modify\r\nSelect the text area to cancel");
    EXPECT_EQ(prompts[2], "Select the icon to be made dependent.\r\nSelect the text area to cancel");
    EXPECT_EQ(prompts[3], "Set icon type for Row 2 Column 3");
    EXPECT_EQ(plat::GetSoundLog().size(), 1u) << "the tool key";
    EXPECT_EQ(dependent_icon_mode, 0);
    EXPECT_EQ(status_keys.m_iMenuItems, 0);
}

// From inside the menu the target is picked on the core keys: by a touch, or by a switch user scanning them
// (the frame goes over the core keys while the pick runs, not over the menu's items).
TEST_F(AssignCoreKeysTest, TheTargetIconIsPickedOnTheCoreKeysByTouchOrScanning) {
    // A touch aimed at the core grid proves something only if the menu's cells have another size;
    // with equal widths it could land right on either layout.
    ASSERT_NE(screen_layout[int(status.Locations)].key_width, screen_layout[1].key_width)
        << "the menu's cells";
    struct SPick {
        int target;
        bool bScanning;
    };
    for (const SPick pick : {SPick{SECOND_KEY, false}, SPick{0x23, true}}) {
        SCOPED_TRACE(pick.bScanning ? "scanning" : "touch");
        // The switch user exists only in the scanning round and goes away at the end of that
        // round.
        std::optional<testsupport::CSwitchUser> switch_user;
        if (pick.bScanning) switch_user.emplace();
        prompt_answers = {"is big"};
        dependent_icon_mode = 1;
        // Only the target step depends on the round; it finds the key in the core keys' layout,
        // given by status.Locations, although the pick starts from inside the menu.
        device.AtIdleWaits({device.PushStep(DEPENDENT_CHOICE), device.PushStep(DEPENDENT_CHOOSE_TARGET),
                            pick.bScanning ? device.ScanKeyStep(pick.target, status.Locations)
                                           : device.TouchKeyStep(pick.target, status.Locations),
                            device.PushStep(DEPENDENT_ENTER_TEXT), device.PushStep(DEPENDENT_OK)});
        AssignCoreKeys(ASSIGNED_KEY);
        EXPECT_EQ(device.IdleStepsLeft(), 0u);
        EXPECT_EQ(key_table[ASSIGNED_KEY].DependsOn, key_table[pick.target].Icon);
        EXPECT_EQ(DependentText(key_table[ASSIGNED_KEY].Icon, key_table[pick.target].Icon), "is big");
    }
}

// The pick of the key to edit has a way out: the text area (a touch, or the text strip a switch user scans)
// and Esc cancel it, and no key menu opens.
TEST_F(AssignCoreKeysTest, TheTextAreaOrEscCancelsThePick) {
    const std::function<void()> cancels[] = {device.PushStep(SPEAK_DISPLAY_KEY), device.PressStep("Escape")};
    for (const auto& cancel : cancels) {
        std::string prompt;
        device.AtIdleWaits({[&prompt, cancel] {
                                prompt = GetPromptLine();
                                // This second step must not be used by the pick. One step left
                                // over shows that the pick ended at the cancel, and the WaitForKey
                                // below takes it, so the next round starts with none left.
                                cancel();
                            },
                            device.PushStep(ASSIGNED_KEY)});
        AssignCoreKeys(-1);
        EXPECT_EQ(device.IdleStepsLeft(), 1u) << "the pick ended at the cancel";
        EXPECT_EQ(WaitForKey(0), ASSIGNED_KEY) << "the key given after it is left for the next wait";
        EXPECT_EQ(prompt, "Select key to view or modify\r\nSelect the text area to cancel");
        EXPECT_TRUE(plat::GetSoundLog().empty());
    }
}

// Run from a page, the pick shows the core keys and takes touches on them; the page comes back afterwards.
TEST_F(AssignCoreKeysTest, FromAPageThePickShowsTheCoreKeysForTouches) {
    const int park = FindPageByName("PARK");
    GoToPage(park, 0);
    // The page needs a different layout from the core keys, or the check that it comes back would
    // prove nothing.
    ASSERT_NE(GetPageLocations(park), int(status.Locations));
    std::string prompt;
    device.AtIdleWaits({device.TouchKeyStep(SECOND_KEY, status.Locations), [&prompt] {
                            prompt = GetPromptLine();
                            PushKeyEvent(ASSIGN_KEY_CANCEL, 1);
                        }});
    AssignCoreKeys(-1);
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    EXPECT_EQ(prompt, "Choose key assignment for Row 2 Column 4");
    EXPECT_EQ(status.CrntPage, park);
    // Both the page number and its key layout have to be restored, since the pick had put the core
    // grid in its place.
    EXPECT_EQ(KeyAreaLayout(), GetPageLocations(park));
}

TEST_F(AssignCoreKeysTest, TheTargetPickRefusesTheIconItselfToolKeysAndTheActivityRow) {
    dependent_icon_mode = 1;
    // Three refusals in a row: the icon can't depend on itself, TOOL_KEY carries no icon, and 0x05
    // has row digit 0, the activity row. Each one beeps, which gives the count of 3.
    AtMenu({DEPENDENT_CHOICE, DEPENDENT_CHOOSE_TARGET, ASSIGNED_KEY, TOOL_KEY, 0x05});
    AssignCoreKeys(ASSIGNED_KEY);
    EXPECT_EQ(plat::GetSoundLog().size(), 3u);
}

TEST_F(AssignCoreKeysTest, ADependentIconWithoutTextStaysRegular) {
    dependent_icon_mode = 1;
    // A target is chosen but no text is entered. OK still goes through and marks the keys as
    // changed, yet the icon stays regular and no text is found under the pair.
    AtMenu({DEPENDENT_CHOICE, DEPENDENT_CHOOSE_TARGET, SECOND_KEY, DEPENDENT_OK});
    AssignCoreKeys(ASSIGNED_KEY);
    EXPECT_EQ(dependent_icon_mode, 0);
    EXPECT_EQ(key_table[ASSIGNED_KEY].IsDependent, 0);
    EXPECT_EQ(DependentText(key_table[ASSIGNED_KEY].Icon, key_table[SECOND_KEY].Icon), "");
    EXPECT_EQ(keys_dirty, 1);
}

}  // namespace
