// SETUP-KEY in the started device: the key picked (or a status key) decides which editor opens.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "menus/menu.h"
#include "platform/beep.h"
#include "runtime/GlobalSettings.h"
#include "runtime/Settings.h"
#include "runtime/buffer.h"
#include "runtime/devio.h"
#include "runtime/function.h"
#include "runtime/keypopup.h"
#include "runtime/keyqueue.h"
#include "runtime/msgtext.h"
#include "screen/activity.h"
#include "screen/keytable.h"
#include "screen/page.h"
#include "screen/setupkey.h"
#include "tests/support/device_script.h"
#include "vocab/dbase.h"
#include "vocab/orvndl.h"
#include "vocab/store.h"

namespace {

using testsupport::CDeviceScript;

constexpr int COMM_MODE = 2;
constexpr int PAGE_MODE = 0;
constexpr int ICON_KEY = 0x12;
constexpr int CHANGE_LABEL = 1;
constexpr int OK = 8;

class SetupKeyTest : public testing::Test {
protected:
    void SetUp() override {
        SetReturnWhenIdle(true);
        key_clipboard_calls.clear();
        activity_edit_calls.clear();
        stored_core_sequences.clear();
        stored_partial_sequences.clear();
        prompt_answers.clear();
        plat::ClearSoundLog();
        ResetSequence(0, 0, 0);
    }
    void TearDown() override {
        SetReturnWhenIdle(false);
        global_settings.SystemLock.SetClamped(0, 0);
        status.SetDefaults();
        ResetKeyTable();
        in_menu = 0;
        menutab = nullptr;
        menuitems = 0;
    }
    // SETUP-KEY with the key picked when it asks.
    static void SetupPicked(int key) {
        PushKeyEvent(key, 1);
        fn_code = 101;
        ExecuteFunction(1);
    }
    static size_t Beeps() { return plat::GetSoundLog().size(); }
    static std::string IconSequence(std::initializer_list<int> icons) {
        std::string sequence;
        for (int icon : icons)
            sequence += char(icon);
        return sequence;
    }

    CDeviceScript device;
};

TEST_F(SetupKeyTest, StatusKeysCutCopyAndPasteAPickedKey) {
    for (int key : {STATUS_KEY_CODE + 1, STATUS_KEY_CODE + 2, STATUS_KEY_CODE + 3})
        SetupPicked(key);
    ASSERT_EQ(key_clipboard_calls.size(), 3u);
    EXPECT_EQ(key_clipboard_calls[0].operation, 'X');
    EXPECT_EQ(key_clipboard_calls[1].operation, 'C');
    EXPECT_EQ(key_clipboard_calls[2].operation, 'V');
    EXPECT_EQ(key_clipboard_calls[2].key, -1) << "each asks for its own key";
}

// The page editor's items by index: "Spell Message" and OK.
constexpr int PAGE_SPELL_MESSAGE = 6;
constexpr int PAGE_OK = 0;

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
    device.WhenWaiting([] {
        for (int key : {PAGE_SPELL_MESSAGE, PAGE_OK})
            PushKeyEvent(key, 1);
    });
    SetupPicked(0x21);
    EXPECT_EQ(PageKeyLength(12, 0x21), 2) << "the picked key was edited";
    device.WhenWaiting([] {
        for (int key : {0x21, SPEAK_DISPLAY_KEY})
            PushKeyEvent(key, 1);
    });
    SetupPicked(STATUS_KEY_CODE);
    EXPECT_EQ(bIsKeyHidden(12, 0x21), 1);
}

TEST_F(SetupKeyTest, ThePopupCommandsActOnTheRightClickedKeyOnce) {
    popup_key = 0x21;
    RunKeyPopupCommand(32795);  // Copy
    RunKeyPopupCommand(32796);  // Paste, with no key left: it asks for one
    ASSERT_EQ(key_clipboard_calls.size(), 2u);
    EXPECT_EQ(key_clipboard_calls[0].key, 0x21);
    EXPECT_EQ(key_clipboard_calls[1].key, -1);
    ASSERT_TRUE(WritePageRecord(12, 1, "TWELVE", nullptr));
    status.SpCom.SetClamped(PAGE_MODE);
    status.CrntPage.SetClamped(12);
    popup_key = 0x22;
    prompt_answers = {"hi"};
    device.WhenWaiting([] {
        for (int key : {PAGE_SPELL_MESSAGE, PAGE_OK})
            PushKeyEvent(key, 1);
    });
    RunKeyPopupCommand(32793);  // Setup
    EXPECT_EQ(PageKeyLength(12, 0x22), 2);
}

TEST_F(SetupKeyTest, KeysThatCannotBeSetUpAndTheSystemLockAreRefused) {
    SetupPicked(TOOLBOX_KEY);
    EXPECT_EQ(Beeps(), 1u);
    global_settings.SystemLock.SetClamped(1, 0);
    const int lock_messages = system_lock_messages;
    fn_code = 101;
    ExecuteFunction(1);
    EXPECT_EQ(system_lock_messages, lock_messages + 1);
}

TEST_F(SetupKeyTest, TheActivityRowOpensTheActivityEditors) {
    ASSERT_EQ(status.SpCom, COMM_MODE);
    status.GetActivity.SetClamped(0);
    status.CrntActivity.SetClamped(7);
    status.CrntActRow.SetClamped(2);
    temp_activity = -1;
    SetupPicked(0x03);
    status.GetActivity.SetClamped(1);
    SetupPicked(0x04);
    EXPECT_EQ(activity_edit_calls, (std::vector<std::string>{"edit 7 2 3", "assign 4"}));
}

TEST_F(SetupKeyTest, AnIconKeyStoresTheSequenceItWouldCompleteOrEditsTheKey) {
    ClearArea(ORV_AREA);
    const int icon = key_table[ICON_KEY].Icon;
    EXPECT_EQ(SetupKey(ICON_KEY), 1);
    EXPECT_EQ(stored_core_sequences, (std::vector<std::string>{IconSequence({icon})}))
        << "an unstored sequence of a named icon is stored";

    const std::string longer = IconSequence({icon, 1});
    ASSERT_EQ(StoreDbRecord(ORV_AREA, longer.data(), 2, "x", 1, nullptr, nullptr, 0, DB_NO_COLOR, nullptr,
                            nullptr, 0),
              DB_OK);
    status.DoMidSeqCats.SetClamped(0);
    prompt_answers = {"PREFIX"};
    device.WhenWaiting([] {
        for (int key : {CHANGE_LABEL, OK})
            PushKeyEvent(key, 1);
    });
    EXPECT_EQ(SetupKey(ICON_KEY), 1);
    EXPECT_STREQ(key_table[ICON_KEY].IconName, "PREFIX") << "the beginning of longer sequences: the key menu";

    status.DoMidSeqCats.SetClamped(1);
    EXPECT_EQ(SetupKey(ICON_KEY), 1);
    EXPECT_EQ(stored_partial_sequences, (std::vector<std::string>{IconSequence({icon})}));
}

}  // namespace
