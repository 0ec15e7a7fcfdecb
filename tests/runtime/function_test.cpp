// The function-code dispatcher: routing, lock rules, state codes, and its own small functions.
#include "runtime/function.h"

#include <vector>

#include <string>

#include "base/fncodes.h"
#include "base/function_table.h"
#include "base/txt.h"
#include "runtime/devio.h"
#include "runtime/globals.h"
#include "runtime/io_screen.h"
#include "runtime/keyqueue.h"
#include "runtime/sysmsg.h"
#include "screen/keygrid.h"
#include "screen/keypopup.h"
#include "screen/page.h"
#include "tests/runtime/output_fixture.h"
#include "tests/support/testsupport.h"
#include "vocab/dbase.h"

namespace {

using FunctionTest = COutputTest;

// Runs function codes through the dispatcher and reads their effects from shared state: the
// globals, the sound log, the key queue, the editor text and the spoken output. RunCode puts the
// code in fn_code and calls ExecuteFunction, so arguments must already be in fn_par or fn_str;
// with bExecute 0 the function is asked about but not carried out. RandomChoiceTest adds a small
// vocabulary database, in which tests write one page and its keys before a random key is played.
int RunCode(int code, int bExecute = 1) {
    fn_code = uint8_t(code);
    return int(ExecuteFunction(bExecute) & 0xFF);
}

TEST_F(FunctionTest, UnbuiltOperationsBeepAndNoOperationCodesStayQuiet) {
    // A valid code whose operation has no handler (IR-SETUP-MENU with its handler taken away).
    const int code = FN_IR_SETUP_MENU;
    // The handler is kept and registered again below, so that the table is left as it was found.
    const FunctionHandler built = FindFunctionHandler(code);
    RegisterFunctionHandler(code, nullptr);
    plat::ClearSoundLog();
    RunCode(code);
    EXPECT_EQ(Beeps(), 1u);
    plat::ClearSoundLog();
    RunCode(code, 0);
    EXPECT_EQ(Beeps(), 0u) << "only asked";
    RegisterFunctionHandler(code, built);
    // The log is not cleared between these codes, so the first code named in a failure is the one
    // that beeped.
    for (const int code : {26, 27, 31, 42, 46, 106, 119, 134, 148, 0, 1, 13, 240, 255}) {
        RunCode(code);
        EXPECT_EQ(Beeps(), 0u) << code;
    }
}

TEST_F(FunctionTest, EveryRegisteredCodeIsAValidCode) {
    // Covers the whole range of fn_code, which holds one byte.
    for (int code = 0; code < 256; ++code) {
        if (FindFunctionHandler(code)) {
            EXPECT_TRUE(isfunc(code)) << code;
        }
    }
}

TEST_F(FunctionTest, ModifiersToggleAndCapsCodesClearTheShift) {
    RunCode(130);
    EXPECT_EQ(shift_pending, 1);
    RunCode(130);
    EXPECT_EQ(shift_pending, 0);
    RunCode(131);
    EXPECT_EQ(opt_pending, 1);
    // Sets the shift directly, so that the caps code has something to clear.
    shift_pending = 1;
    RunCode(137);
    EXPECT_EQ(status.CapsLock, 1);
    EXPECT_EQ(shift_pending, 0);
    RunCode(175);
    EXPECT_EQ(status.CapsLock, 0);
    RunCode(174);
    EXPECT_EQ(status.CapsLock, 1);
    RunCode(111);
    EXPECT_EQ(opt_pending, 0) << "MP3-STOP clears CTRL";
}

TEST_F(FunctionTest, SettingsFunctionsStayInRange) {
    global_settings.Brightness.SetClamped(6, 0);
    // At 6 this code changes nothing while 48 steps down to 5, so 6 is the top of the range; 187
    // likewise leaves the volume at 9.
    RunCode(47);
    EXPECT_EQ(global_settings.Brightness, 6);
    RunCode(48);
    EXPECT_EQ(global_settings.Brightness, 5);
    RunCode(39);
    EXPECT_EQ(status.AudPrompts, 1);
    RunCode(86);
    EXPECT_EQ(status.Beeps, 0);
    RunCode(87);
    EXPECT_EQ(status.Beeps, 1);
    global_settings.Mp3Volume.SetClamped(9, 0);
    RunCode(187);
    EXPECT_EQ(global_settings.Mp3Volume, 9);
}

TEST_F(FunctionTest, IconThemeCodesTakeOneOrTwoNamedIcons) {
    struct SCase {
        int code;
        int theme;
    };
    for (const SCase& c : {SCase{197, 1}, SCase{198, 2}}) {
        status.Theme.SetClamped(0);
        // An icon number travels as 64 plus the number, so 64 + 5 must arrive in ThemeIcon1 as 5.
        fn_par[0] = char(64 + 5);
        fn_par[1] = char(64 + 7);
        RunCode(c.code);
        EXPECT_EQ(status.Theme, c.theme) << c.code;
        EXPECT_EQ(status.ThemeIcon1, 5) << c.code;
    }
    fn_par[0] = fn_par[1] = 0;
    // The two good calls above made no beep, so the one counted next belongs to the call without
    // icons.
    EXPECT_EQ(Beeps(), 0u);
    RunCode(197);
    EXPECT_EQ(Beeps(), 1u) << "no icon named";
}

TEST_F(FunctionTest, EditStepSurvivesOnlyStateKeepingCodes) {
    edit_step = 2;
    RunCode(130);
    RunCode(51);
    EXPECT_EQ(edit_step, 2);
    RunCode(63);
    EXPECT_EQ(edit_step, 0);
}

TEST_F(FunctionTest, UndoIsTheOnlyCodeThatOpensNoUndoStep) {
    crntedit->InsertText("a");
    // This code opens a new undo step, so "a" and "b" lie in different steps and the first undo
    // takes back "b" alone.
    RunCode(130);
    crntedit->InsertText("b");
    RunCode(239);
    EXPECT_EQ(Shown(), "a") << "the function between the two texts opened a step";
    EXPECT_EQ(prev_fn_code, 239);
    // A second undo goes on to the earlier step; if undo opened a step of its own, it could not
    // get back to the empty text this way.
    RunCode(239);
    EXPECT_EQ(Shown(), "");
}

TEST_F(FunctionTest, TheSystemLockRefusesListedToolsOnTheToolboxOnly) {
    global_settings.SystemLock.SetClamped(1, 0);
    // Page 3 and SpCom 0 go with the refusal; further down just SpCom changes, and the same code
    // 213 is let through.
    status.CrntPage.SetClamped(3);
    status.SpCom.SetClamped(0);
    // The refusal is the system-lock pop-up.
    const auto lock_message_shown = [](int code, int bExecute) {
        return testsupport::bProgressPopupStoodWhile([code, bExecute] { RunCode(code, bExecute); });
    };
    EXPECT_TRUE(lock_message_shown(213, 1));
    EXPECT_FALSE(lock_message_shown(72, 0)) << "only asked";
    RunCode(130);
    EXPECT_EQ(shift_pending, 1) << "SHIFT is not locked";
    status.SpCom.SetClamped(2);
    EXPECT_FALSE(lock_message_shown(213, 1)) << "not in sequence mode";
}

// The argument is the location + 1; the key there is pressed and released ahead of what already waits,
// and not at all while the QWERTY keyboard is shown.
TEST_F(FunctionTest, ActivateKeyPressesTheLocationOfItsArgumentFirst) {
    // Already waiting in the queue, so the order of the pops below shows that the activated key
    // goes ahead of it.
    PostKey(0x25);
    fn_par[0] = 0x13;
    // A leftover in the second byte, which the code must clear together with the first.
    fn_par[1] = 9;
    RunCode(88);
    EXPECT_EQ(fn_par[0], 0);
    EXPECT_EQ(fn_par[1], 0);
    EXPECT_EQ(PopKeyEvent(1), 0x12);
    EXPECT_EQ(PopKeyEvent(1), 0x12 | KEY_RELEASE);
    EXPECT_EQ(PopKeyEvent(1), 0x25);
    // The queue was emptied by the pops above, so the -1 below means that nothing was pressed.
    qwerty_shown = 1;
    fn_par[0] = 0x13;
    RunCode(88);
    qwerty_shown = 0;
    EXPECT_EQ(PopKeyEvent(1), -1);
}

// An argument of another vocabulary's grid (or 0, no location) presses nothing and reports nothing.
TEST_F(FunctionTest, ActivateKeyOffTheGridPressesNothingQuietly) {
    int rows = 0, columns = 0;
    GetKeyGrid(KeyAreaLayout(), &rows, &columns);
    // A location is the row times 16 plus the column. The second and third values name the first
    // row and the first column past the grid: for 5 x 9 they would be 81 and 10.
    for (const int argument : {0, (rows << 4 | 0) + 1, (0 << 4 | columns) + 1, LAST_KEY_LOCATION + 2, 255}) {
        fn_par[0] = char(argument);
        RunCode(88);
        EXPECT_EQ(PopKeyEvent(1), -1) << argument;
    }
}

TEST_F(FunctionTest, DiceGoToTheEditorAndToSpeech) {
    fn_par[0] = 3;
    RunCode(8);
    // Each die adds a digit and a space, so three dice make six characters and the loop steps by
    // two.
    const std::string shown = Shown();
    ASSERT_EQ(shown.size(), 6u);
    for (size_t i = 0; i < 6; i += 2) {
        EXPECT_GE(shown[i], '1');
        EXPECT_LE(shown[i], '6');
        EXPECT_EQ(shown[i + 1], ' ');
    }
    EXPECT_EQ(Spoken().size(), 3u);
    EXPECT_EQ(RollDice(200), 6) << "at most six dice";
}

TEST_F(FunctionTest, PopupCommandsOutsideTheRangeAnswerTheirOffset) {
    EXPECT_EQ(RunKeyPopupCommand(32800), 7);
    // The offset is counted from 32793, so 32800 gives 7 and a command below the base gives a
    // negative number that is not clamped.
    EXPECT_EQ(RunKeyPopupCommand(100), 100 - 32793);
}

// Sets up a database in which tests describe page 10. The base fixture is set up first and torn
// down last, around the database images.
class RandomChoiceTest : public COutputTest {
protected:
    static constexpr int PAGE = 10;
    void SetUp() override {
        COutputTest::SetUp();
        InitDbImages(1);
        // Clears the page names, so that a search by name cannot meet one left from elsewhere.
        std::memset(page_names, 0, sizeof page_names);
        SetLayout(1);
    }
    void TearDown() override {
        FreeDbImages();
        COutputTest::TearDown();
    }
    // Writes the page record again with another layout; keys already written stay, which lets a
    // test move a key out of the grid and back.
    static void SetLayout(int layout) { WritePageRecord(PAGE, layout, "Animals", nullptr); }
    static void SetKey(int location, const std::string& text) {
        WritePageKey(PAGE, location, text.data(), int(text.size()), "", "", 0, DB_NO_COLOR, 0, 0);
    }
};

TEST_F(RandomChoiceTest, APageWithoutUsableKeysInItsGridHasNoChoice) {
    SetKey(0x00, Fn(123) + "prompt only");
    // 0x6B is row 6, column 11. The other key is within the grid but holds nothing besides its
    // prompt, so neither can be chosen.
    SetKey(0x6B, "outside the 5 x 9 grid");
    EXPECT_EQ(PlayRandomChoice(10), -1);
    std::strcpy(fn_str, "Animals");
    RunCode(6);
    EXPECT_EQ(Shown(), "");
    std::strcpy(fn_str, "Nowhere");
    plat::ClearSoundLog();
    RunCode(6);
    EXPECT_EQ(Beeps(), 1u);
}

TEST_F(RandomChoiceTest, TheChosenKeyPlaysWithoutItsConsumedItems) {
    // Both 123 markers take their following text with them, up to the next function code; 58 and
    // 116 show nothing, and the "!" behind them remains.
    SetKey(0x12, "cat" + Fn(123) + "prompt" + Fn(123) + "s" + Fn(58) + Fn(116) + "!");
    SetLayout(4);  // 2 x 2: location 0x12 lies outside
    EXPECT_EQ(PlayRandomChoice(10), -1);
    SetLayout(1);
    // Logging is on, so an empty log shows that the play itself held logging back; the setting
    // must be 1 again afterwards.
    global_settings.DataLogging.SetClamped(1, 0);
    EXPECT_EQ(PlayRandomChoice(10), 0x12);
    EXPECT_EQ(Shown(), "cat!") << "each prompt marker drops the text after it";
    EXPECT_EQ(data_log.iUsed(), 0) << "a random choice is not logged";
    EXPECT_EQ(global_settings.DataLogging, 1);
}

}  // namespace
