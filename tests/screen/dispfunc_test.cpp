// Display functions: volume steps, the spelling keyboards and the locked-functions texts.
#include <gtest/gtest.h>

#include <string>

#include "base/Settings.h"
#include "base/msgtext.h"
#include "platform/files.h"
#include "runtime/function.h"
#include "runtime/sysmsg.h"
#include "screen/dispfunc.h"
#include "tests/support/editor_fixture.h"

namespace {

using DisplayFunctionTest = EditorTest;

TEST_F(DisplayFunctionTest, VolumeStepsStayWithinTheirRange) {
    // The setting is held by reference, so the steps act on the live status and one table serves
    // both volumes.
    struct SCase {
        int (*step)(int);
        CIntSetting& setting;
        int before;
        // With 0 the step still returns 1 but leaves the setting alone.
        int bExecute;
        int after;
    };
    // Both volumes run from 0 to 20, and a step at either end stays there.
    const SCase cases[] = {
        {SpeakerVolumeUp, status.Volume, 20, 1, 20}, {SpeakerVolumeUp, status.Volume, 10, 1, 11},
        {SpeakerVolumeDown, status.Volume, 0, 1, 0}, {SpeakerVolumeDown, status.Volume, 10, 0, 10},
        {EarVolumeUp, status.EarVolume, 19, 1, 20},  {EarVolumeDown, status.EarVolume, 1, 1, 0},
    };
    for (const SCase& c : cases) {
        c.setting.SetClamped(c.before);
        EXPECT_EQ(c.step(c.bExecute), 1);
        EXPECT_EQ(int(c.setting), c.after) << c.before;
    }
}

TEST_F(DisplayFunctionTest, SwitchingTheKeyboardTwiceReturnsToTheNormalOne) {
    // The keyboard shown is global state, so the test starts from the normal one explicitly.
    ResetSpellingKeyboard();
    ASSERT_EQ(keyboard_key_count, NORMAL_KEYBOARD_KEYS);
    EXPECT_EQ(keyboard_keys[0].x, 5);
    EXPECT_EQ(keyboard_keys[0].y, 146);
    EXPECT_EQ(keyboard_keys[NORMAL_KEYBOARD_KEYS - 1].x, 725);
    EXPECT_EQ(keyboard_keys[NORMAL_KEYBOARD_KEYS - 1].code, 45);
    SwitchSpellingKeyboard();
    EXPECT_TRUE(bExtendedKeyboardShown());
    ASSERT_EQ(keyboard_key_count, EXTENDED_KEYBOARD_KEYS);
    EXPECT_EQ(keyboard_keys[0].x, 581);
    EXPECT_EQ(keyboard_keys[0].code, 4);
    SwitchSpellingKeyboard();
    EXPECT_FALSE(bExtendedKeyboardShown());
    EXPECT_EQ(keyboard_key_count, NORMAL_KEYBOARD_KEYS);
    // Every key face is drawn over the grey key area.
    EXPECT_NE(Pixel(5 + 35, 146 + 31), 0xDDDDDDu);
}

TEST_F(DisplayFunctionTest, ToolsTextsComeFromTheDefaultVocabularyFolder) {
    // Both files are removed first, and each change of a file is followed by Load, since the texts
    // come from memory in between.
    plat::DeleteFile("Voc\\Default\\Tools.def");
    plat::DeleteFile("Voc\\Default\\Tools.txt");
    tools_texts.Load();
    EXPECT_EQ(tools_texts.GetToolCodes(), nullptr);
    EXPECT_EQ(bIsFunctionLocked(58), 0);

    testsupport::WriteDataFile("Voc\\Default\\Tools.txt", "Ask your teacher.\r\n\r\n");
    tools_texts.Load();
    EXPECT_EQ(tools_texts.GetToolsMessage(), nullptr) << "no Tools.def: Tools.txt is not read";

    // Tools.def holds one byte per function code. 156 is negative where char is signed, so the
    // codes must be compared as unsigned bytes. Tools.txt from the step before is now read,
    // without its trailing line ends.
    testsupport::WriteDataFile("Voc\\Default\\Tools.def", std::string{char(58), char(156)});
    tools_texts.Load();
    EXPECT_STREQ(tools_texts.GetToolsMessage(), "Ask your teacher.");
    EXPECT_EQ(bIsFunctionLocked(58), 1);
    EXPECT_EQ(bIsFunctionLocked(156), 1);
    EXPECT_EQ(bIsFunctionLocked(55), 0);
}

TEST_F(DisplayFunctionTest, ALockedFunctionShowsTheMessageAndDoesNothing) {
    testsupport::WriteDataFile("Voc\\Default\\Tools.def", std::string{char(58)});
    testsupport::WriteDataFile("Voc\\Default\\Tools.txt", "Locked.\n");
    tools_texts.Load();
    ResetSysMsg();
    workspace->InsertText("keep me");
    // ExecuteFunction takes the function from this global; its argument is only the execute flag.
    fn_code = 58;  // CLEAR-DISPLAY
    ExecuteFunction(1);
    EXPECT_EQ(Text(*workspace), "keep me");
    EXPECT_STREQ(sysmsgbuf, "Locked.");
    EXPECT_EQ(Beeps(), 1u);
    // tools_texts is global: without the deletion and the reload, function 58 would stay locked
    // for later tests.
    plat::DeleteFile("Voc\\Default\\Tools.def");
    tools_texts.Load();
}

}  // namespace
