// SETUP-KEY in the started device: the key picked (or a status key) decides which editor opens.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/buffer.h"
#include "base/msgtext.h"
#include "base/txt.h"
#include "platform/beep.h"
#include "platform/menubar.h"
#include "platform/window_input.h"
#include "runtime/devio.h"
#include "runtime/function.h"
#include "runtime/globals.h"
#include "runtime/keyqueue.h"
#include "runtime/sysmsg.h"
#include "screen/activity.h"
#include "screen/activityeditor.h"
#include "screen/display.h"
#include "screen/keyclip.h"
#include "screen/keyedit.h"
#include "screen/keygrid.h"
#include "screen/keypopup.h"
#include "screen/keytable.h"
#include "screen/menu.h"
#include "screen/page.h"
#include "screen/pageedit.h"
#include "screen/setupkey.h"
#include "screen/store.h"
#include "tests/support/device_script.h"
#include "tests/support/prompt_script.h"
#include "tests/support/testsupport.h"
#include "vocab/dbase.h"
#include "vocab/orvndl.h"

namespace {

using testsupport::CDeviceScript;

// Runs the set-up command as the device would and checks what the chosen editor leaves behind: a
// stored sequence, a page key, the key table, the beep log or the screen. Input reaches the
// command in three ways: keys queued beforehand, scripted steps that run when the device waits,
// and typed text taken from prompt_answers. All of it has to be in place before the command
// starts, because the call returns only when the command is over. Waits return when idle, so a
// command that runs out of input ends instead of hanging.
constexpr int ICON_KEY = 0x12;
// The high digit of a location is its row and the low digit its column, both from 0: 0x13 is row
// 1, column 3, right beside ICON_KEY.
constexpr int OTHER_KEY = 0x13;

class SetupKeyTest : public testing::Test {
protected:
    // The device member is built before SetUp and destroyed after TearDown, so both work on a
    // started device. The clipboard, sound log and icon sequence outlive a test and are emptied
    // here.
    void SetUp() override {
        SetReturnWhenIdle(true);
        testsupport::AnswerPromptsFromScript(true);
        ClearKeyClipboard();
        plat::ClearSoundLog();
        ResetSequence(0, 0, 0);
    }
    // Undoes what tests change in the program's globals. A system lock left on would make the next
    // test's command refuse to run.
    void TearDown() override {
        testsupport::AnswerPromptsFromScript(false);
        SetReturnWhenIdle(false);
        global_settings.SystemLock.SetClamped(0, 0);
        status.SetDefaults();
        ResetKeyTable();
        in_menu = 0;
        // The menu pointer is cleared together with its count, so that neither refers to a menu
        // that has ended.
        menutab = nullptr;
        menuitems = 0;
    }
    // SETUP-KEY with the key picked when it asks.
    static void SetupPicked(int key) {
        PushKeyEvent(key, 1);
        // ExecuteFunction takes the function to run from fn_code. The key is already queued, so
        // the command finds it when it asks.
        fn_code = 101;
        ExecuteFunction(1);
    }
    // SETUP-KEY with a status key picked, then the key it asks for.
    static void SetupPickedThen(int statusKey, int key) {
        // The order matters: the status key selects the action, and only then does the command ask
        // for the key to act on.
        PushKeyEvent(statusKey, 1);
        PushKeyEvent(key, 1);
        fn_code = 101;
        ExecuteFunction(1);
    }
    static size_t Beeps() { return plat::GetSoundLog().size(); }
    static std::string Message(const std::string& sequence) {
        return testsupport::StoredMessage(ORV_AREA, sequence);
    }
    // One byte for each icon. The result is a database key, so it is passed with its length and
    // not as zero-ended text.
    static std::string IconSequence(std::initializer_list<int> icons) {
        std::string sequence;
        for (int icon : icons)
            sequence += char(icon);
        return sequence;
    }

    CDeviceScript device;
};

TEST_F(SetupKeyTest, StatusKeysCutCopyAndPasteAPickedKey) {
    // Empties the area first, so that a built-in sequence for either icon cannot be mistaken for a
    // result.
    ClearArea(ORV_AREA);
    const std::string from = IconSequence({key_table[ICON_KEY].Icon});
    const std::string to = IconSequence({key_table[OTHER_KEY].Icon});
    ASSERT_EQ(StoreDbRecord(ORV_AREA, from.data(), 1, "apple", 5, nullptr, nullptr, 0, DB_NO_COLOR, nullptr,
                            nullptr, 0),
              DB_OK);
    // The status keys count up from STATUS_KEY_CODE: 0 is Hide/Show, 1 Cut, 2 Copy and 3 Paste.
    SetupPickedThen(STATUS_KEY_CODE + 2, ICON_KEY);   // Copy
    SetupPickedThen(STATUS_KEY_CODE + 3, OTHER_KEY);  // Paste
    EXPECT_EQ(Message(to), "apple");
    SetupPickedThen(STATUS_KEY_CODE + 1, ICON_KEY);  // Cut
    EXPECT_EQ(Message(from), "<none>");
    // Cut removes the record of the first key only; the pasted one is a record of its own.
    EXPECT_EQ(Message(to), "apple");
}

// The length is enough to tell whether the prompt's text was stored: "hi" gives 2. The buffer is
// freed here, so callers get nothing to release.
int PageKeyLength(int page, int location) {
    char* message = nullptr;
    const int length =
        ReadPageKey(page, location, &message, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (message) FreeBuffer(&message);
    return length;
}

TEST_F(SetupKeyTest, OnAPageThePageEditorOpensAndHideShowActsOnThePage) {
    ASSERT_TRUE(WritePageRecord(12, 1, "TWELVE", nullptr));
    status.SpCom.SetClamped(PAGE_MODE);
    status.CrntPage.SetClamped(12);
    prompt_answers = {"hi"};
    // These keys are pushed only once the command waits. The picked key is queued before that, so
    // it is read first and these reach the page editor.
    device.WhenWaiting([] {
        for (int key : {PAGE_EDITOR_SPELL_MESSAGE, PAGE_EDITOR_OK})
            PushKeyEvent(key, 1);
    });
    SetupPicked(0x21);
    EXPECT_EQ(PageKeyLength(12, 0x21), 2) << "the picked key was edited";
    device.WhenWaiting([] {
        for (int key : {0x21, SPEAK_DISPLAY_KEY})
            PushKeyEvent(key, 1);
    });
    // Hide/Show first takes 0x21 from the script above, then the text-area key, which ends the
    // mode.
    SetupPicked(STATUS_KEY_CODE);
    // In page mode the change goes to the page's hidden-keys record, not to the Hidden flag in
    // key_table.
    EXPECT_EQ(bIsKeyHidden(12, 0x21), 1);
}

TEST_F(SetupKeyTest, ThePopupCommandsActOnTheRightClickedKeyOnce) {
    ClearArea(ORV_AREA);
    const std::string from = IconSequence({key_table[ICON_KEY].Icon});
    ASSERT_EQ(StoreDbRecord(ORV_AREA, from.data(), 1, "pear", 4, nullptr, nullptr, 0, DB_NO_COLOR, nullptr,
                            nullptr, 0),
              DB_OK);
    popup_key = ICON_KEY;
    EXPECT_EQ(RunKeyPopupCommand(32795), 1);  // Copy
    // A command uses up popup_key. Without this the next command would act on the old key instead
    // of asking for one.
    EXPECT_EQ(popup_key, -1);
    EXPECT_EQ(RunKeyPopupCommand(32796), 0) << "Paste with no key left asks for one; no input cancels it";
    // A cancelled Paste leaves the copied key on the clipboard.
    EXPECT_TRUE(bKeyClipboardFull());
    ASSERT_TRUE(WritePageRecord(12, 1, "TWELVE", nullptr));
    status.SpCom.SetClamped(PAGE_MODE);
    status.CrntPage.SetClamped(12);
    // Set again because the Copy above used it up.
    popup_key = 0x22;
    prompt_answers = {"hi"};
    device.WhenWaiting([] {
        for (int key : {PAGE_EDITOR_SPELL_MESSAGE, PAGE_EDITOR_OK})
            PushKeyEvent(key, 1);
    });
    RunKeyPopupCommand(32793);  // Setup
    EXPECT_EQ(PageKeyLength(12, 0x22), 2);
}

TEST_F(SetupKeyTest, ARightClickOffersTheFourCommandsForTheKeyUnderIt) {
    ClearArea(ORV_AREA);
    const std::string from = IconSequence({key_table[ICON_KEY].Icon});
    ASSERT_EQ(StoreDbRecord(ORV_AREA, from.data(), 1, "plum", 4, nullptr, nullptr, 0, DB_NO_COLOR, nullptr,
                            nullptr, 0),
              DB_OK);
    std::vector<std::string> offered;
    // Stands in for the real menu: it records the entries and returns the command number of the
    // chosen one.
    plat::SetPopupMenuHook([&offered](const std::vector<plat::SMenuEntry>& items, int, int) {
        for (const plat::SMenuEntry& item : items)
            offered.push_back(item.text);
        return 32795;  // Copy
    });
    int x = 0;
    int y = 0;
    GetCellPosition(ICON_KEY, status.Locations, &x, &y);
    // Ten pixels right of and below the cell's corner, so that the click falls inside the key.
    ShowKeyPopupMenu(x + 10, y + 10);
    // The hook holds a reference to the local list, so it has to be removed before the test ends.
    plat::SetPopupMenuHook({});
    EXPECT_EQ(offered, (std::vector<std::string>{"Setup", "Cut", "Copy", "Paste"}));
    // Lets the device run before the checks, so that a command the menu has only queued is carried
    // out as well.
    device.RunUntilIdle();
    EXPECT_TRUE(bKeyClipboardFull()) << "the chosen command acts on the key under the click";
    EXPECT_EQ(popup_key, -1);
}

TEST_F(SetupKeyTest, TheRightClickMenuLeavesNoFrameAndItsSetupEditsTheKeyUnderTheClick) {
    ClearArea(ORV_AREA);
    // Finishes pending drawing, so that a difference found later can only come from the menu.
    device.RunUntilIdle();
    int x = 0;
    int y = 0;
    GetCellPosition(ICON_KEY, status.Locations, &x, &y);
    // This has to be a copy: a reference to the screen's surface would be compared with itself.
    const plat::CSurface before = GetScreenSurface();
    // Returning 0 stands for a menu closed without a choice.
    plat::SetPopupMenuHook([](const std::vector<plat::SMenuEntry>&, int, int) { return 0; });
    ShowKeyPopupMenu(x + 10, y + 10);
    bool same = true;
    for (int py = 0; py < SCREEN_HEIGHT && same; ++py)
        for (int px = 0; px < SCREEN_WIDTH && same; ++px)
            same = before.GetPixel(px, py) == GetScreenSurface().GetPixel(px, py);
    EXPECT_TRUE(same) << "the red frame goes with the menu";

    plat::SetPopupMenuHook([](const std::vector<plat::SMenuEntry>&, int, int) { return 32793; });  // Setup
    prompt_answers = {"a new word"};
    // Each step waits for its own idle moment: the first opens the message prompt, answered from
    // prompt_answers, and the second presses OK once the menu waits again.
    device.AtIdleWaits({[] { PushKeyEvent(STORE_MENU_MESSAGE, 1); }, [] { PushKeyEvent(STORE_MENU_OK, 1); }});
    ShowKeyPopupMenu(x + 10, y + 10);
    plat::SetPopupMenuHook({});
    device.RunUntilIdle();
    EXPECT_EQ(Message(IconSequence({key_table[ICON_KEY].Icon})), "a new word");
    EXPECT_EQ(Beeps(), 0u);
}

// The frame is eight pixels thick. In layout 1 its left side covers columns 89 to 96, so 89 + 7
// has to be red and 89 + 8 must not be. The frame's edges are written out for each layout instead
// of being computed, so a change in the grid's geometry shows up here.
TEST_F(SetupKeyTest, ThePopUpFrameStraddlesTheKeyFaceOfEachLayout) {
    ASSERT_EQ(status.SpCom, COMM_MODE);
    struct SCase {
        int layout;
        int left, top, right, bottom;  // the frame's outer edges, included, around the key in row 1, column 1
    };
    const SCase cases[] = {
        {1, 89, 232, 182, 327},  {2, 199, 369, 398, 599}, {3, 160, 290, 321, 442},
        {4, 397, 369, 794, 599}, {5, 67, 206, 139, 278},  {7, 80, 216, 165, 298},
    };
    // The colour has blue in the high byte and red in the low one: 0x0033FF is red 255, green 51,
    // blue 0.
    constexpr plat::COLORREF RED = 0x0033FF;
    for (const SCase& c : cases) {
        status.Locations.SetClamped(c.layout);
        // White from row 141 down wipes the frame of the layout before; the highest frame in the
        // table starts at row 206.
        FillScreenRect(0, 141, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1, 0xFFFFFF);
        MarkPopupKey(0x11);
        auto at = [](int x, int y) { return GetScreenSurface().GetPixelColor(x, y); };
        // The four outer corners, then the innermost red pixel at two opposite corners.
        for (const auto& [x, y] : {std::pair{c.left, c.top},
                                   {c.right, c.top},
                                   {c.left, c.bottom},
                                   {c.right, c.bottom},
                                   {c.left + 7, c.top + 7},
                                   {c.right - 7, c.bottom - 7}})
            EXPECT_EQ(at(x, y), RED) << "layout " << c.layout << " at " << x << "," << y;
        // One pixel beyond the outer edge on each side, then the first pixel inside the frame,
        // where the key shows again.
        for (const auto& [x, y] : {std::pair{c.left - 1, c.top},
                                   {c.left, c.top - 1},
                                   {c.right + 1, c.bottom},
                                   {c.right, c.bottom + 1},
                                   {c.left + 8, c.top + 8},
                                   {c.right - 8, c.bottom - 8}})
            EXPECT_NE(at(x, y), RED) << "layout " << c.layout << " at " << x << "," << y;
    }
}

TEST_F(SetupKeyTest, TheKeyChoiceIsCancelledByEscOrAClickOnTheMessageWindow) {
    for (const char* cancel : {"Esc", "text area"}) {
        // The text is captured by value, because the step runs later, inside SetupKey.
        device.WhenWaiting([cancel] {
            if (std::string(cancel) == "Esc") {
                plat::PressKey("Esc");
            } else {
                PushKeyEvent(SPEAK_DISPLAY_KEY, 1);
            }
        });
        // With -1 no key is given, so the command asks for one. It returns 0 because nothing was
        // set up.
        EXPECT_EQ(SetupKey(-1), 0) << cancel;
        EXPECT_EQ(Beeps(), 0u) << cancel;
        // The status keys and the select mode have to go on the cancel path too, or the next key
        // press would still be taken as a choice.
        EXPECT_EQ(status_keys.m_iMenuItems, 0) << "the status keys are gone";
        EXPECT_EQ(key_select_mode, 0);
    }
}

TEST_F(SetupKeyTest, HideShowKeysEndsOnTheTextAreaAsItsPromptSays) {
    PushKeyEvent(STATUS_KEY_CODE, 1);  // Hide/Show Keys
    PushKeyEvent(ICON_KEY, 1);         // hidden
    PushKeyEvent(SPEAK_DISPLAY_KEY, 1);
    // Queued behind the text-area key, so it would be hidden only if the mode ran on too long.
    PushKeyEvent(OTHER_KEY, 1);  // after the mode ended: not hidden
    EXPECT_EQ(SetupKey(-1), 1);
    EXPECT_EQ(key_table[ICON_KEY].Hidden, 1);
    EXPECT_EQ(key_table[OTHER_KEY].Hidden, 0);
    // Drops what the ended mode left unread; otherwise the next SetupKey could take OTHER_KEY as
    // its pick.
    FlushKeyQueue();

    // The script is set before the call because SetupKey returns only after Esc has ended the
    // mode.
    device.WhenWaiting([] { plat::PressKey("Esc"); });
    PushKeyEvent(STATUS_KEY_CODE, 1);
    EXPECT_EQ(SetupKey(-1), 1) << "Esc ends the mode too";
    EXPECT_EQ(status_keys.m_iMenuItems, 0);
}

TEST_F(SetupKeyTest, KeysThatCannotBeSetUpAndTheSystemLockAreRefused) {
    SetupPicked(TOOLBOX_KEY);
    EXPECT_EQ(Beeps(), 1u);
    global_settings.SystemLock.SetClamped(1, 0);
    // No key is queued this time: the lock refuses the command before it asks for one.
    fn_code = 101;
    EXPECT_TRUE(testsupport::bProgressPopupStoodWhile([] { ExecuteFunction(1); }))
        << "the system-lock pop-up";
    // The log still holds the beep for the toolbox key, so the refusal by the lock makes two.
    EXPECT_EQ(Beeps(), 2u);
}

TEST_F(SetupKeyTest, TheActivityRowOpensTheActivityEditors) {
    ASSERT_EQ(status.SpCom, COMM_MODE);
    const int activity = AllocateActivityNumber();
    ASSERT_EQ(CreateActivityHeader("", "Seven", "", 1, 0, activity, 0xFFFFFF, 0), DB_OK);
    // GetActivity chooses the editor: with 0 the activity's own editor opens, with 1 the one that
    // assigns an activity key.
    status.GetActivity.SetClamped(0);
    status.CrntActivity.SetClamped(activity);
    temp_activity = -1;
    std::vector<std::string> prompts;
    // The inner step takes cancelItem by value, since it runs after this lambda has returned. It
    // reads the prompt line before cancelling, as the prompt is the proof of which editor opened.
    const auto cancel_when_open = [&](int cancelItem) {
        device.WhenWaiting([&prompts, cancelItem] {
            prompts.push_back(GetPromptLine());
            PushKeyEvent(cancelItem, 1);
        });
    };
    cancel_when_open(AE_CANCEL);
    SetupPicked(0x03);
    status.GetActivity.SetClamped(1);
    cancel_when_open(AK_CANCEL);
    SetupPicked(0x04);
    // Prompts count from 1 and locations from 0, so 0x03 is shown as Row 1 Column 4.
    EXPECT_EQ(prompts,
              (std::vector<std::string>{"Choose key assignment for Row 1 Column 4",
                                        "ASSIGN ACTIVITY KEY\r\nChoose key assignment for Row 1 Column 5"}));
    DeleteActivity(activity);
}

TEST_F(SetupKeyTest, AnIconKeyStoresTheSequenceItWouldCompleteOrEditsTheKey) {
    ClearArea(ORV_AREA);
    const int icon = key_table[ICON_KEY].Icon;
    prompt_answers = {"a new word"};
    device.AtIdleWaits({[] { PushKeyEvent(STORE_MENU_MESSAGE, 1); }, [] { PushKeyEvent(STORE_MENU_OK, 1); }});
    // With the key passed in, the command does not ask for one and goes straight to the editor
    // that fits it.
    EXPECT_EQ(SetupKey(ICON_KEY), 1);
    EXPECT_EQ(Message(IconSequence({icon})), "a new word")
        << "an unstored sequence of a named icon is stored";
    // Removes the sequence just stored, so that the icon alone is only the beginning of a longer
    // one in the next two cases.
    ClearArea(ORV_AREA);

    const std::string longer = IconSequence({icon, 1});
    ASSERT_EQ(StoreDbRecord(ORV_AREA, longer.data(), 2, "x", 1, nullptr, nullptr, 0, DB_NO_COLOR, nullptr,
                            nullptr, 0),
              DB_OK);
    // For the beginning of longer sequences this setting decides: 0 opens the key menu, 1 the menu
    // for a mid-sequence category.
    status.DoMidSeqCats.SetClamped(0);
    prompt_answers = {"PREFIX"};
    device.WhenWaiting([] {
        for (int key : {ASSIGN_KEY_CHANGE_LABEL, ASSIGN_KEY_OK})
            PushKeyEvent(key, 1);
    });
    EXPECT_EQ(SetupKey(ICON_KEY), 1);
    EXPECT_STREQ(key_table[ICON_KEY].IconName, "PREFIX") << "the beginning of longer sequences: the key menu";

    status.DoMidSeqCats.SetClamped(1);
    prompt_answers = {"Fruit"};
    device.AtIdleWaits(
        {[] { PushKeyEvent(PARTIAL_MENU_LABEL, 1); }, [] { PushKeyEvent(PARTIAL_MENU_OK, 1); }});
    EXPECT_EQ(SetupKey(ICON_KEY), 1);
    // A category is stored under the byte 196 followed by the icons so far, here two bytes in all.
    // Its name is the label, so the message stays empty.
    const std::string category = std::string(1, char(196)) + IconSequence({icon});
    char label[DB_LABEL_LEN + 1] = "";
    char* message = nullptr;
    EXPECT_EQ(FetchDbRecord(ORV_AREA, category.data(), 2, &message, nullptr, label, nullptr, nullptr, nullptr,
                            nullptr, nullptr),
              0)
        << "a mid-sequence category: an empty message";
    if (message) FreeBuffer(&message);
    EXPECT_STREQ(label, "Fruit");
}

TEST_F(SetupKeyTest, AfterAMessageTheKeyPickedBeginsANewSequence) {
    ClearArea(ORV_AREA);
    const int icon = key_table[ICON_KEY].Icon;
    const std::string said = IconSequence({key_table[OTHER_KEY].Icon});
    ASSERT_EQ(StoreDbRecord(ORV_AREA, said.data(), 1, "said", 4, nullptr, nullptr, 0, DB_NO_COLOR, nullptr,
                            nullptr, 0),
              DB_OK);
    char* message = nullptr;
    // Completes a one-icon sequence, so its icon is the last one entered when the set-up begins.
    // The message it returns belongs to the caller.
    ASSERT_EQ(ProcessSequenceIcon(said[0], 0, &message, 0), SEQ_COMPLETE);
    FreeBuffer(&message);

    prompt_answers = {"a new word"};
    device.AtIdleWaits({[] { PushKeyEvent(STORE_MENU_MESSAGE, 1); }, [] { PushKeyEvent(STORE_MENU_OK, 1); }});
    EXPECT_EQ(SetupKey(ICON_KEY), 1);
    EXPECT_EQ(Message(IconSequence({icon})), "a new word");
    // Had the old icon still counted, the text would be stored under both icons together.
    EXPECT_EQ(Message(said + IconSequence({icon})), "<none>") << "not after the icons of the last message";
}

TEST_F(SetupKeyTest, AKeyThatSaysAMessageAndBeginsLongerOnesGetsItsCategory) {
    ClearArea(ORV_AREA);
    const std::string alone = IconSequence({key_table[ICON_KEY].Icon});
    // The icon alone has a message and also begins a longer sequence, so both kinds of set-up
    // could apply to the key.
    for (const std::string& sequence : {alone, alone + IconSequence({1})})
        ASSERT_EQ(StoreDbRecord(ORV_AREA, sequence.data(), int(sequence.size()), "x", 1, nullptr, nullptr, 0,
                                DB_NO_COLOR, nullptr, nullptr, 0),
                  DB_OK);
    status.DoMidSeqCats.SetClamped(1);
    prompt_answers = {"Fruit"};
    // Yes to "not the beginning of an existing sequence ... continue?" (it is also a sequence of its own),
    // then the label and OK.
    device.AtIdleWaits({[] { plat::PressKey("Y"); }, [] { PushKeyEvent(PARTIAL_MENU_LABEL, 1); },
                        [] { PushKeyEvent(PARTIAL_MENU_OK, 1); }});
    EXPECT_EQ(SetupKey(ICON_KEY), 1);
    // All three steps were used, so the question really was asked and Y was not left for a later
    // wait.
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    const std::string category = std::string(1, char(196)) + alone;
    char label[DB_LABEL_LEN + 1] = "";
    char* message = nullptr;
    EXPECT_EQ(FetchDbRecord(ORV_AREA, category.data(), 2, &message, nullptr, label, nullptr, nullptr, nullptr,
                            nullptr, nullptr),
              0)
        << "not refused as a sequence that would hide others";
    if (message) FreeBuffer(&message);
    EXPECT_STREQ(label, "Fruit");
}

}  // namespace
