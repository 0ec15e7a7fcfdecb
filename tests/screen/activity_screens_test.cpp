// The activity row, its editor and the modify screen in the started device with the starter activities:
// the row in every key layout, paging frames and choices, a key that speaks, and the editors driven item by
// item (each step runs at the device's next wait). With ZEPH_SCREEN_DUMP_DIR set the screens are saved.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/buffer.h"
#include "base/txt_ids.h"
#include "platform/gdi.h"
#include "runtime/globals.h"
#include "runtime/io_screen.h"
#include "runtime/keyqueue.h"
#include "screen/activity.h"
#include "screen/activityeditor.h"
#include "screen/activityrow.h"
#include "screen/display.h"
#include "screen/keygrid.h"
#include "screen/keytable.h"
#include "screen/manageactivities.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "screen/msgbox.h"
#include "screen/page.h"
#include "speech/speech.h"
#include "tests/support/device_script.h"
#include "tests/support/prompt_script.h"
#include "tests/support/screen_fixture.h"
#include "vocab/dbase.h"
#include "vocab/iconpred.h"

namespace {

using testsupport::CDeviceScript;

// One step: an action, and the menu it waits for (0: any wait).
struct SStep {
    // A template, so that a bare lambda in a braced list becomes a step in one conversion. With a
    // std::function parameter it would need two user-defined conversions, which the language does
    // not chain.
    template <class F>
    SStep(F f, int menuId = 0) : action(std::move(f)), menu_id(menuId) {}
    std::function<void()> action;
    int menu_id;
};

// With no menu given, the step runs at whichever wait comes next. The index may carry
// MENU_RIGHT_BUTTON, which makes it a right click on that item. It is captured by value because
// the step runs long after this function has returned.
SStep Item(int index) {
    return SStep([index] { PushKeyEvent(index, 1); });
}

// The button of the message box that shows the text, once the box is up.
SStep Answer(int textId) {
    // The label is looked up when the step runs, not when the list is built, because the button's
    // index exists only while the box is the current menu. TXT_OK waits for the OK box, any other
    // text for the yes/no box.
    return SStep([textId] { PushKeyEvent(FindMenuItemByLabel(textId), 1); },
                 textId == TXT_OK ? MENU_ID_OK_BOX : MENU_ID_YES_NO_BOX);
}

// Runs each step at the device's next wait for input (a menu, a message box, a chooser) that is the step's.
class CSteps {
public:
    // Only arms the first step. The test then calls the editor, which waits for input inside that
    // call, and the steps run from there. The callbacks hold this object's address, so it must
    // outlive the call it drives.
    CSteps(CDeviceScript& device, std::vector<SStep> steps) : m_device(device), m_steps(std::move(steps)) {
        Arm();
    }

private:
    void Arm() {
        if (m_next >= m_steps.size()) return;
        m_device.WhenWaiting([this] {
            // If another menu is up, the step is not used: m_next stays put and the same step is
            // tried again at the following wait.
            const SStep step = m_steps[m_next];
            const bool ready = step.menu_id == 0 || (menutab && menutab->id == step.menu_id);
            if (ready) ++m_next;
            // Advancing and arming come before the action, because an action may itself bring the
            // device to another wait, and the next step must be in place by then.
            Arm();
            if (ready) step.action();
        });
    }
    CDeviceScript& m_device;
    std::vector<SStep> m_steps;
    size_t m_next = 0;
};

class ActivityScreensTest : public testing::Test {
protected:
    // The device member has already started by now, so its starter activities can be found by
    // name, and clearing the speech drops whatever was spoken during the start.
    void SetUp() override {
        testsupport::AnswerPromptsFromScript(true);
        prompt_answers.clear();
        prompts_asked.clear();
        device.Speech().Clear();
        eating = FindActivityByName("Eating");
        playing = FindActivityByName("Playing");
    }
    // The menu globals are cleared so that a menu left open by one test cannot leak into the next.
    // The key table is rebuilt last because it follows the layout in status, which SetDefaults has
    // just put back.
    void TearDown() override {
        prompt_answers.clear();
        testsupport::AnswerPromptsFromScript(false);
        in_menu = 0;
        menutab = nullptr;
        menuitems = 0;
        status.SetDefaults();
        ResetKeyTable();
    }
    // Returns an empty string when the key has no message. ReadActivityKey hands over a buffer
    // that must be freed here, even when the length is zero.
    static std::string KeyText(int activity, int frame, int key, char* label = nullptr) {
        char* message = nullptr;
        const int length = ReadActivityKey(activity, frame, key, &message, nullptr, label);
        std::string text = length > 0 ? std::string(message, size_t(length)) : "";
        if (message) FreeBuffer(&message);
        return text;
    }
    static std::string Name(int activity) {
        char name[ACT_NAME_LEN + 1] = "";
        ReadActivityHeader(activity, nullptr, nullptr, nullptr, nullptr, name, nullptr, nullptr);
        return name;
    }
    // Pixels of a row cell's picture area that are neither white nor the band colour.
    static int CellInk(int key) {
        int x = 0, y = 0;
        GetActivityCellPosition(key, &x, &y);
        const SKeyGeometry& geometry = screen_layout[int(status.Locations)];
        int count = 0;
        // The margin of 4 pixels, 8 at the right, keeps the cell's edge out of the count. An empty
        // cell thus gives about 0, and the tests ask for more than 100 before they accept that a
        // picture is there.
        for (int row = y + 4; row < y + geometry.key_height - 4; ++row)
            for (int column = x + 4; column < x + geometry.key_width - 8; ++column) {
                const plat::COLORREF colour = GetScreenSurface().GetPixelColor(column, row);
                count += colour != 0xFFFFFF && colour != plat::COLORREF(int(status.ActBgColor)) ? 1 : 0;
            }
        return count;
    }
    // The point 20 right and 30 down from the corner lies inside the cell. Running until idle lets
    // the click take full effect, so callers can check the result at once. A failed ASSERT leaves
    // only this helper, not the test.
    static void ClickRowKey(CDeviceScript& device, int key) {
        int x = 0, y = 0;
        GetActivityCellPosition(key, &x, &y);
        ASSERT_TRUE(device.Click(x + 20, y + 30));
        device.RunUntilIdle();
    }

    CDeviceScript device;
    int eating = -1;
    int playing = -1;
    // The starter's row: the tools (activities, speak, clear, spell) before the first activity key.
    static constexpr int FIRST_KEY = 4;
};

TEST_F(ActivityScreensTest, TheStarterRowShowsTheCurrentActivityAndItsKeySpeaks) {
    ASSERT_GE(eating, 0);
    EXPECT_EQ(status.CrntActivity, eating);
    EXPECT_EQ(status.GetActivity, 0);
    EXPECT_EQ(act_row_drawn, 1);
    for (int key = 0; key < KeysPerRow(); ++key)
        EXPECT_GT(CellInk(key), 100) << "key " << key << " shows a picture";
    ScreenTest::DumpScreenForReview("activity_row_starter");

    ClickRowKey(device, FIRST_KEY);
    ClickRowKey(device, FIRST_KEY);
    EXPECT_EQ(device.GetPlayedText(), "I want an apple. I want an apple. ") << "each message ends as a word";
    // Stops the test if nothing was spoken, since back() on an empty list is undefined.
    ASSERT_FALSE(device.Speech().Utterances().empty());
    EXPECT_NE(device.Speech().Utterances().back().find("I want an apple."), std::string::npos);
}

TEST_F(ActivityScreensTest, MoreItemsStepsThroughFramesAndChoosingAnotherActivityChangesTheRow) {
    // MORE is the last key of the row. Eating has three frames, so the row number goes 0, 1, 2 and
    // back to 0.
    ClickRowKey(device, KeysPerRow() - 1);  // MORE
    EXPECT_EQ(status.CrntActRow, 1);
    ClickRowKey(device, KeysPerRow() - 1);
    EXPECT_EQ(status.CrntActRow, 2);
    ClickRowKey(device, KeysPerRow() - 1);
    EXPECT_EQ(status.CrntActRow, 0) << "past the last frame comes the first";

    ClickRowKey(device, 0);  // the tool key: CHOOSE-ACTIVITY
    EXPECT_EQ(status.GetActivity, 1);
    EXPECT_EQ(act_first_choice, 0);
    ScreenTest::DumpScreenForReview("activity_row_choices");
    // In choice mode the activities start at FIRST_KEY, so key 5 is the second one, Playing.
    // Choosing it also ends choice mode, and the same keys speak messages again.
    ClickRowKey(device, FIRST_KEY + 1);  // the second activity: the tool keys keep their places
    EXPECT_EQ(status.GetActivity, 0);
    EXPECT_EQ(status.CrntActivity, playing);
    ClickRowKey(device, FIRST_KEY);
    EXPECT_EQ(device.GetPlayedText(), "Let's play ball. ");
}

TEST_F(ActivityScreensTest, TheRowIsDrawnInLayoutsOneFiveAndSevenOnly) {
    struct SCase {
        int layout;
        int keys;  // 0: no activity row
    };
    for (const SCase c : {SCase{1, 9}, SCase{5, 12}, SCase{7, 10}, SCase{2, 0}, SCase{3, 0}, SCase{4, 0}}) {
        // The key table must be rebuilt after the layout changes, before anything is drawn.
        // act_row_drawn is cleared as well, so that the value checked below comes from this call
        // and not from the previous layout.
        status.Locations.SetClamped(c.layout);
        ResetKeyTable();
        ClearScreenAreas(1);
        act_row_drawn = 0;
        status.GetActivity.SetClamped(0);
        status.CrntActivity.SetClamped(playing);
        DrawActivityRow();
        EXPECT_EQ(act_row_drawn, c.keys ? 1 : 0) << "layout " << c.layout;
        if (!c.keys) continue;
        EXPECT_EQ(KeysPerRow(), c.keys);
        for (int key = 1; key <= 8; ++key)
            EXPECT_GT(CellInk(key), 100) << "layout " << c.layout << " key " << key;
        // Only layout 5, with 12 keys, has a key 10. Playing fills keys 0 to 9, so that place must
        // stay empty.
        if (c.keys > 10) {
            EXPECT_EQ(pred_keys[10], 0) << "layout " << c.layout << ": Playing's frame fills ten places";
        }
        EXPECT_EQ(pred_keys[8], PRED_TEXT_KEY);
        ScreenTest::DumpScreenForReview("activity_row_layout_" + std::to_string(c.layout));
        ShowActivityChoices();
        EXPECT_EQ(status.GetActivity, 1);
        EXPECT_GT(CellInk(FIRST_KEY + 3), 100) << "the fourth activity's key";
        // Four activities take keys 4 to 7, which leaves key 8 without one.
        EXPECT_EQ(pred_keys[FIRST_KEY + 3], PRED_TEXT_KEY);
        EXPECT_EQ(pred_keys[FIRST_KEY + 4], 0) << "only four activities";
    }
}

TEST_F(ActivityScreensTest, TheBandColourCyclesThroughNineColours) {
    // 0x00FFFF is the first colour and 0xDDDDDD the last, after which the cycle starts again.
    EXPECT_EQ(NextBandColour(0x00FFFF), 0x6699FF);
    EXPECT_EQ(NextBandColour(0xDDDDDD), 0x00FFFF);
    EXPECT_EQ(NextBandColour(0x123456), 0x6699FF) << "an unknown colour counts as the first";
    NextActivityBandColor();
    EXPECT_EQ(status.ActBgColor, 0x6699FF);
    // The setting alone would not show that the band was repainted, so one pixel inside it is read
    // back.
    EXPECT_EQ(GetScreenSurface().GetPixelColor(400, 141), plat::COLORREF(0x6699FF));
}

TEST_F(ActivityScreensTest, TheEditorStoresAKeyOnOkAndOnLeavingItAndNothingOnCancel) {
    const std::string before = KeyText(eating, 0, FIRST_KEY);
    prompt_answers = {"cancelled text"};
    // The steps must exist before the editor opens, because OpenActivityEditor returns only once
    // OK or Cancel has closed it.
    CSteps cancel(device, {Item(AE_SPELL_MESSAGE), Item(AE_CANCEL)});
    OpenActivityEditor(eating, 0, FIRST_KEY);
    EXPECT_EQ(KeyText(eating, 0, FIRST_KEY), before);

    // The answers are used in order: message and label for key 4, then a message for key 5. Moving
    // to key 5 stores key 4, and the final Cancel throws away only "second".
    prompt_answers = {"first", "Lbl", "second"};
    CSteps edit(device, {[] {
                             ScreenTest::DumpScreenForReview("activity_editor");
                             PushKeyEvent(AE_SPELL_MESSAGE, 1);
                         },
                         Item(AE_CHANGE_LABEL), Item(AE_FIRST_CELL + FIRST_KEY + 1), Item(AE_SPELL_MESSAGE),
                         Item(AE_CANCEL)});
    OpenActivityEditor(eating, 0, FIRST_KEY);
    char label[ACT_NAME_LEN + 1] = "";
    EXPECT_EQ(KeyText(eating, 0, FIRST_KEY, label), "first") << "choosing another key stored this one";
    EXPECT_STREQ(label, "Lbl");
    EXPECT_EQ(KeyText(eating, 0, FIRST_KEY + 1), "I want a banana. ") << "cancel drops the key being edited";

    prompt_answers = {"third"};
    CSteps ok(device, {Item(AE_SPELL_MESSAGE), Item(AE_OK)});
    OpenActivityEditor(eating, 0, FIRST_KEY + 2);
    EXPECT_EQ(KeyText(eating, 0, FIRST_KEY + 2), "third");
    EXPECT_EQ(prompts_asked.back(), "Spell message, then select OK");
}

// A key that vocabulary masking hides is shown again only when the editor gives it a message that says a
// word: then its masked flag and its activity's are cleared; any other new message keeps both.
TEST_F(ActivityScreensTest, OnlyANewWordUnmasksAnEditedKeyAndItsActivity) {
    char key_bytes[4];
    ActivityKeyBytes(eating, 0, FIRST_KEY, key_bytes);
    // The header record's key is the kind, the low six bits of the activity number, then the
    // remaining bits: activity 70 would give 6 and 1. Its length is always passed along, since a
    // zero byte may occur inside.
    const char header[] = {char(ACT_HEADER_KIND), char(eating & 0x3F), char(eating >> 6)};
    const auto masked = [](const char* key, int length) {
        // Starts at -1, so a fetch that sets no flag matches neither expected value.
        int flag = -1;
        FetchDbRecord(ACT_AREA, key, length, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      &flag);
        return flag;
    };
    struct SCase {
        const char* message;
        int masked_after;
    } const cases[] = {{"?!", 1}, {"a pear", 0}};
    for (const SCase& c : cases) {
        // Both records are masked afresh for each case, so neither case depends on what the one
        // before it left behind.
        ASSERT_EQ(SetDbRecordMasked(ACT_AREA, key_bytes, 4, 1), DB_OK);
        ASSERT_EQ(SetDbRecordMasked(ACT_AREA, header, 3, 1), DB_OK);
        prompt_answers = {c.message};
        CSteps ok(device, {Item(AE_SPELL_MESSAGE), Item(AE_OK)});
        OpenActivityEditor(eating, 0, FIRST_KEY);
        ASSERT_EQ(KeyText(eating, 0, FIRST_KEY), c.message);
        EXPECT_EQ(masked(key_bytes, 4), c.masked_after) << c.message;
        EXPECT_EQ(masked(header, 3), c.masked_after) << c.message;
    }
}

TEST_F(ActivityScreensTest, TheEditorMovesClearsAndLocksKeys) {
    // Moving forward swaps keys 4 and 5, and the editor follows the moved key. The right click
    // therefore locks "Let's play ball." in its new place, key 5.
    CSteps move(device, {Item(AE_MOVE_FORWARD), Item(AE_KEY_POSITION | MENU_RIGHT_BUTTON), Item(AE_OK)});
    OpenActivityEditor(playing, 0, FIRST_KEY);
    EXPECT_EQ(KeyText(playing, 0, FIRST_KEY), "Let's build with blocks. ");
    EXPECT_EQ(KeyText(playing, 0, FIRST_KEY + 1), "Let's play ball. ");
    uint8_t pred[2] = {};
    char* message = nullptr;
    ReadActivityKey(playing, 0, FIRST_KEY + 1, &message, nullptr, nullptr, nullptr, nullptr, nullptr, pred);
    if (message) FreeBuffer(&message);
    EXPECT_EQ(pred[1] & PRED_KEEP_PLACE, PRED_KEEP_PLACE) << "locked";

    // Key 6 moves back past locked key 5 and swaps with key 4, so "Let's build with blocks." lands
    // on key 6. The editor is now on key 4, and that is the key AE_CLEAR_KEY empties.
    CSteps blocked(device, {Item(AE_MOVE_BACK), Item(AE_CLEAR_KEY), Item(AE_OK)});
    OpenActivityEditor(playing, 0, FIRST_KEY + 2);
    EXPECT_EQ(KeyText(playing, 0, FIRST_KEY + 2), "Let's build with blocks. ")
        << "the locked key before it is passed";
    EXPECT_EQ(KeyText(playing, 0, FIRST_KEY), "") << "the moved key was cleared and keeps no record";
}

// Simple mode: the key chosen from the row, the type of message, the message, then the six-item key menu.
TEST_F(ActivityScreensTest, TheSimpleEditorAsksStepByStepAndOffersSixItems) {
    // TearDown does not restore this global setting, so the test turns it off itself at the end.
    global_settings.SimpleMode.SetClamped(1);
    int key_menu_items = 0;
    // Returns std::function rather than the bare lambda, so that steps made by push and key_menu
    // can share one list.
    const auto push = [](int item) { return std::function<void()>([item] { PushKeyEvent(item, 1); }); };
    const auto key_menu = [&](int answer) {
        // The answer is captured by value because it is a parameter that is gone when the step
        // runs. The counter is captured by reference, so the test can read how many items the menu
        // had.
        return std::function<void()>([&, answer] {
            key_menu_items = menuitems;
            PushKeyEvent(answer, 1);
        });
    };
    const std::string before = KeyText(eating, 0, 5);
    prompt_answers = {"dropped"};
    device.AtIdleWaits(
        {push(SIMPLE_CHOOSER_FIRST_CELL + 5), push(SIMPLE_ACTIVITY_OK), key_menu(SIMPLE_ACTIVITY_CANCEL)});
    // Frame -1 makes the editor ask for the key first, which is why the first step answers the
    // chooser.
    OpenActivityEditor(eating, -1, 0);
    EXPECT_EQ(KeyText(eating, 0, 5), before);
    EXPECT_EQ(key_menu_items, 6);

    prompt_answers = {"simple words"};
    device.AtIdleWaits(
        {push(SIMPLE_CHOOSER_FIRST_CELL + 4), push(SIMPLE_ACTIVITY_OK), key_menu(SIMPLE_ACTIVITY_OK)});
    OpenActivityEditor(eating, -1, 0);
    EXPECT_EQ(KeyText(eating, 0, 4), "simple words");
    // Shows that no scripted step was left over, so the editor really asked each question.
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    global_settings.SimpleMode.SetClamped(0);
}

TEST_F(ActivityScreensTest, ToolKeysAreAssignedAndClearedFromTheRow) {
    prompt_answers = {"{tool}"};
    CSteps assign(device, {Item(AK_ASSIGN_AS), Item(AK_ENTER_ASSIGNMENT), Item(AK_OK)});
    AssignActivityKeys(5);
    EXPECT_TRUE(bIsActTool(5));

    // A right click on AK_ASSIGN_AS turns the tool key back into an activity key, but only OK
    // stores that. The same click is therefore tried with Cancel first, then with OK.
    CSteps cancel(device, {Item(AK_ASSIGN_AS | MENU_RIGHT_BUTTON), Item(AK_CANCEL)});
    AssignActivityKeys(5);
    EXPECT_TRUE(bIsActTool(5)) << "cancel keeps it";

    CSteps to_activity(device, {Item(AK_ASSIGN_AS | MENU_RIGHT_BUTTON), Item(AK_OK)});
    AssignActivityKeys(5);
    EXPECT_FALSE(bIsActTool(5));
}

TEST_F(ActivityScreensTest, CreatingAnActivityPutsItFirstAndCancelAtAnyStepCreatesNothing) {
    const int count = NumberOfActivities();
    // With no answer left in the script, a prompt counts as cancelled.
    prompt_answers = {};
    CreateNewActivity();  // the name entry cancelled
    EXPECT_EQ(NumberOfActivities(), count);

    // The first two names are refused, each with an OK box: one for its brackets, the other
    // because "eating" matches "Eating" whatever the case. Only "Trip" gets as far as the icon
    // choice.
    prompt_answers = {"Bad(name)", "eating", "Trip"};
    CSteps create(device, {Answer(TXT_OK),  // "Invalid Character"
                           Answer(TXT_OK),  // "That name is already used!"
                           [this] { device.Click(8 * 88 + 5 + 40, 4 * 91 + 146 + 44); },  // no icon
                           Item(AE_CANCEL)});
    CreateNewActivity();
    const int trip = FindActivityByName("Trip");
    ASSERT_GE(trip, 0);
    EXPECT_EQ(GetActivityPosition(trip), 0);
    EXPECT_EQ(NumberOfFrames(trip), 1);
    // The length is given explicitly so that exactly these two bytes are compared.
    EXPECT_EQ(KeyText(trip, 0, KeysPerRow() - 1), std::string("\xA4\x2C", 2)) << "the new frame's MORE key";
    EXPECT_EQ(act_choice_table[0], trip);
}

TEST_F(ActivityScreensTest, TheModifyScreenRenamesMovesAndHides) {
    prompt_answers = {"Food"};
    CSteps rename(device, {Item(MA_CHANGE_LABEL), Item(MA_MOVE_LATER), Item(MA_HIDE_SHOW), Item(MA_OK)});
    ShowModifyActivityMenu(eating);
    EXPECT_EQ(Name(eating), "Food");
    // Moving changes the position from 0 to 1 but not the activity's number, so eating still finds
    // the renamed record.
    EXPECT_EQ(GetActivityPosition(eating), 1);
    int type = -1;
    ReadActivityHeader(eating, &type, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(type, 0) << "hidden";

    prompt_answers = {"Toys"};
    CSteps cancel(device, {[] {
                               ScreenTest::DumpScreenForReview("activity_modify");
                               PushKeyEvent(MA_CHANGE_LABEL, 1);
                           },
                           Item(MA_CANCEL)});
    ShowModifyActivityMenu(playing);
    EXPECT_EQ(Name(playing), "Playing") << "cancel keeps the name";
}

TEST_F(ActivityScreensTest, TheModifyScreenShowsEachActivityWithItsOwnPictureAfterTheToolbox) {
    GoToPage(TOOLBOX_PAGE, 0);  // the toolbox's keys are drawn in the cells the activity choices take
    device.RunUntilIdle();
    int x = 0, y = 0;
    GetActivityCellPosition(0, &x, &y);
    const SKeyGeometry& geometry = screen_layout[int(status.Locations)];
    std::vector<plat::COLORREF> shown, fresh;
    // Takes the whole cell, edges included, unlike CellInk, because two drawings are compared
    // pixel by pixel.
    const auto cell = [&] {
        std::vector<plat::COLORREF> pixels;
        for (int row = y; row < y + geometry.key_height; ++row)
            for (int column = x; column < x + geometry.key_width; ++column)
                pixels.push_back(GetScreenSurface().GetPixelColor(column, row));
        return pixels;
    };
    // Runs while the modify menu is up: it keeps the picture as first shown, clears the key marks,
    // redraws the menu and reads the cell again. A toolbox picture left over in the first drawing
    // would make the two differ.
    CSteps look(device, {[&] {
                    shown = cell();
                    ClearKeyMarks();
                    RedrawMenu(1);
                    fresh = cell();
                    PushKeyEvent(MA_CANCEL, 1);
                }});
    ShowModifyActivityMenu(eating);
    // If the step never ran, both lists would be empty and compare equal, so this check comes
    // first.
    ASSERT_FALSE(fresh.empty());
    // Comparing inside EXPECT_TRUE keeps a failure from printing long lists of pixels.
    EXPECT_TRUE(shown == fresh) << "the first activity shows its own picture, not the toolbox key's";
}

}  // namespace
