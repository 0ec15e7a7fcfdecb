// Scripted runs of the message window: typed text and stored messages land in the editor with their line
// breaks, caret and scrolling; undo, word and sentence moves, deleting, find and replace, copy and paste.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/Settings.h"
#include "base/msgtext.h"
#include "platform/clipboard.h"
#include "platform/window_input.h"
#include "runtime/globals.h"
#include "runtime/keyqueue.h"
#include "screen/Editor.h"
#include "screen/display.h"
#include "screen/editcmds.h"
#include "screen/fonts.h"
#include "screen/page.h"
#include "screen/prompt.h"
#include "tests/support/device_script.h"
#include "vocab/orvndl.h"
#include "vocab/wp_displ.h"

namespace {

using testsupport::CDeviceScript;

using testsupport::FUNCTION_KEY;
using testsupport::TEXT_KEY;

class EditorDeviceTest : public testing::Test {
protected:
    // Page mode once the device has started: page keys play their texts.
    void SetUp() override { status.SpCom.SetClamped(0); }
    void TearDown() override { status.SetDefaults(); }

    // Plays a stored message as a page key would.
    void PlayMessage(const std::string& text) {
        testsupport::SetPageKeyText(TEXT_KEY, text);
        PostKey(TEXT_KEY);
        device.RunUntilIdle();
    }
    // Runs a function code from a page key.
    void RunFunction(int code) {
        testsupport::SetPageKeyText(FUNCTION_KEY, std::string{char(FUNC_MARK), char(code)});
        PostKey(FUNCTION_KEY);
        device.RunUntilIdle();
    }
    std::string WithCaret() const {
        std::string text = device.GetPlayedText();
        text.insert(size_t(workspace->m_iCaretLoc), "|");
        return text;
    }

    CDeviceScript device;
};

TEST_F(EditorDeviceTest, TypedTextAndStoredMessagesShareTheWindowWithTheirLineBreaks) {
    device.TypeText("Hi");
    PlayMessage(" there.\rHow are you? ");
    device.TypeText("Fine");
    EXPECT_EQ(WithCaret(), "Hi there.\r\nHow are you? Fine|");
    EXPECT_EQ(workspace->iLineCount(), 2);
    const plat::RECT caret = workspace->CaretRect();
    EXPECT_EQ(caret.left, 5 + workspace->TextWidth(workspace->LineStartOf(1), workspace->iTextLen()));
    EXPECT_EQ(caret.top, 2 + workspace->iLineHeight());
}

TEST_F(EditorDeviceTest, KeysTypedFasterThanTheDeviceTakesThemAreAllKeptInOrder) {
    // Everything arrives before the device loop runs again, as when a person types quickly.
    plat::TypeText("the quick fox");
    for (int i = 0; i < 3; ++i)
        plat::PressKey("Backspace");
    plat::TypeText("cat");
    device.RunUntilIdle();
    EXPECT_EQ(WithCaret(), "the quick cat|");
}

TEST_F(EditorDeviceTest, LongMessagesWrapAndTheWindowScrollsWithTheCaret) {
    for (int i = 0; i < 6; ++i)
        PlayMessage("The quick brown fox jumps over the lazy dog and runs far away into the woods. ");
    const int lines = workspace->iLineCount();
    const int visible = workspace->iVisibleLines();
    ASSERT_GT(lines, visible);
    EXPECT_EQ(workspace->iTopLine(), lines - visible) << "the caret's line is the last one shown";
    for (int line = 1; line < lines; ++line)
        EXPECT_EQ(device.GetPlayedText()[size_t(workspace->LineStartOf(line) - 1)], ' ') << line;
    for (int i = 0; i < visible; ++i)
        RunFunction(51);
    EXPECT_EQ(workspace->LineOfOffset(workspace->m_iCaretLoc), lines - 1 - visible);
    EXPECT_EQ(workspace->iTopLine(), lines - 1 - visible) << "moving above the window scrolls it";
}

TEST_F(EditorDeviceTest, UndoTakesBackOneKeyAtATime) {
    PlayMessage("one ");
    PlayMessage("two ");
    device.TypeText("x");
    RunFunction(239);
    EXPECT_EQ(device.GetPlayedText(), "one two ");
    RunFunction(239);
    EXPECT_EQ(device.GetPlayedText(), "one ");
    RunFunction(55);
    RunFunction(239);
    EXPECT_EQ(device.GetPlayedText(), "one ") << "the deletion is undone";
}

TEST_F(EditorDeviceTest, EditModeChoosesWordAndSentenceMoves) {
    PlayMessage("One two. Three four.");
    RunFunction(50);  // WORD MODE
    RunFunction(52);
    EXPECT_EQ(WithCaret(), "One two. Three |four.");
    RunFunction(52);
    EXPECT_EQ(WithCaret(), "One two. |Three four.");
    RunFunction(50);  // SENTENCE MODE
    RunFunction(52);
    EXPECT_EQ(WithCaret(), "|One two. Three four.");
    RunFunction(53);
    EXPECT_EQ(WithCaret(), "One two. |Three four.");
    device.TypeText("X");
    RunFunction(53);
    EXPECT_EQ(WithCaret(), "One two. XT|hree four.") << "a typed character ends the word mode";
}

TEST_F(EditorDeviceTest, DeleteKeysTakeCharactersLineEndsAndWords) {
    PlayMessage("first\rsecond word");
    device.PressKey("Backspace");
    device.RunUntilIdle();
    EXPECT_EQ(device.GetPlayedText(), "first\r\nsecond wor");
    RunFunction(56);  // DELETE-WORD
    EXPECT_EQ(device.GetPlayedText(), "first\r\nsecond ");
    RunFunction(56);
    RunFunction(55);
    EXPECT_EQ(device.GetPlayedText(), "first") << "a CR LF pair goes as one";
    RunFunction(58);  // CLEAR-DISPLAY
    EXPECT_EQ(device.GetPlayedText(), "");
}

// The PC's Delete key takes what follows the caret: a character, a line end as one, nothing at the end; Undo
// gives it back.
TEST_F(EditorDeviceTest, ThePcDeleteKeyTakesWhatFollowsTheCaret) {
    PlayMessage("ab\rcd");
    for (const char* key : {"Home", "Up", "Right", "Delete"}) {
        device.PressKey(key);
        device.RunUntilIdle();
    }
    EXPECT_EQ(WithCaret(), "a|\r\ncd");
    device.PressKey("Delete");
    device.RunUntilIdle();
    EXPECT_EQ(WithCaret(), "a|cd") << "a CR LF pair goes as one";
    device.PressKey("End");
    device.PressKey("Delete");
    device.RunUntilIdle();
    EXPECT_EQ(WithCaret(), "acd|");
    RunFunction(239);  // UNDO
    EXPECT_EQ(device.GetPlayedText(), "a\r\ncd");
}

TEST_F(EditorDeviceTest, FindAndReplaceWorkOnTheMessageWindow) {
    PlayMessage("I like tea. Tea is good.");
    SetSearchTexts("tea", "coffee");
    SetSearchOptions(0);
    crntedit->ShiftUndoBuffers();  // as the function dispatcher does before each function
    workspace->SetSelection(0, 0);
    EXPECT_EQ(FindText(*crntedit), 1);
    EXPECT_EQ(workspace->GetSelectionLength(), 3);
    EXPECT_EQ(ReplaceAll(*crntedit), 2);
    EXPECT_EQ(device.GetPlayedText(), "I like coffee. coffee is good.");
    RunFunction(239);
    EXPECT_EQ(device.GetPlayedText(), "I like tea. Tea is good.") << "one undo takes the replacements back";
}

TEST_F(EditorDeviceTest, CopyAndPasteThroughTheSystemClipboard) {
    PlayMessage("Caf\xE9 au lait");
    RunFunction(157);  // BLOCK-MARK
    RunFunction(50);   // WORD MODE (any other function sets the character steps again)
    RunFunction(52);
    RunFunction(153);  // COPY-BLOCK
    std::string host;
    ASSERT_TRUE(plat::GetClipboardUtf8(host));
    EXPECT_EQ(host, "lait");
    RunFunction(157);  // the selection ends
    workspace->SetSelection(0, 0);
    RunFunction(154);  // PASTE-BLOCK
    EXPECT_EQ(WithCaret(), "lait|Caf\xE9 au lait");

    plat::SetClipboardUtf8(
        "\xE2\x82\xAC"
        "5");
    RunFunction(154);
    EXPECT_EQ(WithCaret(),
              "lait\x80"
              "5|Caf\xE9 au lait");
    RunFunction(157);
    RunFunction(50);
    RunFunction(52);
    RunFunction(152);  // CUT-BLOCK
    EXPECT_EQ(device.GetPlayedText(), "Caf\xE9 au lait");
}

// The PC's caret keys, the wheel, the scroll bar and a press in the text move the caret of the message
// window, in the page mode and in the communication mode alike; the wheel and the scroll bar's arrows
// scroll the lines shown with it.
TEST_F(EditorDeviceTest, PcCaretKeysTheWheelTheScrollBarAndAPressMoveTheCaret) {
    for (bool comm_mode : {false, true}) {
        status.SpCom.SetClamped(0);
        workspace->ClearText();
        PlayMessage("first line\rsecond line\rthird line\rfourth line\rfifth line");
        if (comm_mode) EnterCommMode(1, 1);
        const int last = workspace->iLineCount() - 1;
        const auto caret_line = [] { return workspace->LineOfOffset(workspace->m_iCaretLoc); };
        const auto press = [this](const char* key) {
            device.PressKey(key);
            device.RunUntilIdle();
        };
        press("Home");
        EXPECT_EQ(workspace->m_iCaretLoc, workspace->LineStartOf(last)) << "communication mode " << comm_mode;
        press("End");
        EXPECT_EQ(workspace->m_iCaretLoc, workspace->iTextLen());
        press("Left");
        EXPECT_EQ(workspace->m_iCaretLoc, workspace->iTextLen() - 1);
        press("Up");
        EXPECT_EQ(caret_line(), last - 1);
        press("Down");
        EXPECT_EQ(caret_line(), last);

        // The wheel and the scroll bar's arrows scroll the lines shown a line at a time, the caret with them.
        const int top = workspace->iTopLine();
        ASSERT_GT(top, 1);
        plat::TurnWheelAt(300, 30, 1);
        device.RunUntilIdle();
        EXPECT_EQ(caret_line(), last - 1) << "the wheel turned away: a line up";
        EXPECT_EQ(workspace->iTopLine(), top - 1);
        device.Click(790, 5);  // the scroll bar's up arrow
        device.RunUntilIdle();
        EXPECT_EQ(caret_line(), last - 2);
        EXPECT_EQ(workspace->iTopLine(), top - 2);
        device.Click(790, 62);  // its down arrow
        device.RunUntilIdle();
        EXPECT_EQ(caret_line(), last - 1);
        EXPECT_EQ(workspace->iTopLine(), top - 1);

        // A press before the first letter of the top line shown.
        device.Click(5, 2 + workspace->iLineHeight() / 2);
        device.RunUntilIdle();
        EXPECT_EQ(workspace->m_iCaretLoc, workspace->LineStartOf(workspace->iTopLine()));
    }
}

// Every line the window shows is whole, at every text size.
TEST_F(EditorDeviceTest, TheShownLinesFitTheWindowAtEveryTextSize) {
    for (int size = 0; size <= 4; ++size) {
        status.TextSize.SetClamped(size);
        workspace->Hide();
        workspace->Show();
        plat::SIZE glyphs{};
        GetTextExtent("Wgjy|", workspace->iFontType(), &glyphs);
        EXPECT_LE(2 + (workspace->iVisibleLines() - 1) * workspace->iLineHeight() + glyphs.cy, 68 - 1)
            << "text size " << size;
    }
}

// A text prompt opened on the toolbox (the icon tutor, a new notebook) shows the spelling page meanwhile;
// leaving the toolbox afterwards goes back to where the user came from, not to that page.
TEST_F(EditorDeviceTest, LeavingTheToolboxAfterATextPromptGoesBackWhereTheUserCameFrom) {
    EnterCommMode(1, 1);
    GoToPage(TOOLBOX_PAGE, 0);
    ASSERT_EQ(int(status.CrntPage), TOOLBOX_PAGE);
    char name[32] = "";
    device.WhenWaiting([] {
        plat::TypeText("x");
        plat::PressKey("Return");
    });
    EXPECT_EQ(PromptForText(30, name, nullptr, FN_PROMPT_OK, "Spell name, then select OK"), 1);
    EXPECT_STREQ(name, "x");
    EXPECT_EQ(int(status.CrntPage), TOOLBOX_PAGE);
    ReturnToPreviousPage();
    EXPECT_EQ(int(status.SpCom), COMM_MODE) << "back on the core keys, page " << int(status.CrntPage);
}

// F1 in a text prompt shows help and comes back to the prompt with its text; Esc cancels the prompt and
// leaves the text as it was. Other PC function keys type nothing.
TEST_F(EditorDeviceTest, F1InATextPromptShowsHelpAndEscCancelsIt) {
    GoToPage(TOOLBOX_PAGE, 0);
    bool help_shown = false;
    std::vector<std::function<void()>> steps = CDeviceScript::TypingSteps("ab");
    steps.push_back(CDeviceScript::PressStep("F1"));
    steps.push_back([&] {
        help_shown = in_menu != 0;
        plat::PressKey("Escape");  // leaves the help
    });
    steps.push_back(CDeviceScript::PressStep("F5"));
    for (const auto& step : CDeviceScript::TypingSteps("c"))
        steps.push_back(step);
    steps.push_back(CDeviceScript::PressStep("Return"));
    device.AtIdleWaits(steps);
    char name[32] = "";
    EXPECT_EQ(PromptForText(30, name, nullptr, FN_PROMPT_OK, "Spell name, then select OK"), 1);
    EXPECT_TRUE(help_shown);
    EXPECT_STREQ(name, "abc");

    steps = CDeviceScript::TypingSteps("x");
    steps.push_back(CDeviceScript::PressStep("Escape"));
    device.AtIdleWaits(steps);
    EXPECT_EQ(PromptForText(30, name, nullptr, FN_PROMPT_OK, "Spell name, then select OK"), 0);
    EXPECT_STREQ(name, "abc");
}

// The entry line of a text prompt is its text area: a touch there speaks what was entered ("Select Text
// Area to hear pronunciation"), and the prompt goes on.
TEST_F(EditorDeviceTest, TouchingThePromptsEntryLineSpeaksWhatWasEntered) {
    GoToPage(TOOLBOX_PAGE, 0);
    std::vector<std::function<void()>> steps = CDeviceScript::TypingSteps("zef");
    steps.push_back([this] {
        device.Speech().Clear();
        device.Click(400, 52);
    });
    std::string spoken;
    steps.push_back([&] {
        spoken = device.Speech().AllText();
        plat::PressKey("Return");
    });
    device.AtIdleWaits(steps);
    char word[64] = "";
    EXPECT_EQ(PromptForText(63, word, nullptr, FN_PROMPT_OK, "Enter pronunciation, then select OK."), 1);
    EXPECT_NE(spoken.find("zef"), std::string::npos) << spoken;
    EXPECT_STREQ(word, "zef");
}

// GOTO CORE inside a text prompt shows the core keys under it: the prompt's title and its second text stay
// on the screen above the entry line.
TEST_F(EditorDeviceTest, ThePromptsTitleStaysWhenTheCoreKeysAreShownUnderIt) {
    GoToPage(TOOLBOX_PAGE, 0);
    const auto ink = [](int x, int y, int width, int height, plat::COLORREF colour) {
        int count = 0;
        for (int row = y; row < y + height; ++row)
            for (int column = x; column < x + width; ++column)
                count += GetScreenSurface().GetPixelColor(column, row) == colour;
        return count;
    };
    int title_before = 0, title_after = 0, second_before = 0, second_after = 0, core_keys = 0;
    std::vector<std::function<void()>> steps;
    steps.push_back([&] {
        title_before = ink(36, 3, 728, 30, plat::WHITE);
        second_before = ink(8, 78, 370, 12, plat::BLACK);
        device.Click(612, 582);  // GOTO CORE on the spelling keyboard
    });
    steps.push_back([&] {
        core_keys = bIsCommMode();
        title_after = ink(36, 3, 728, 30, plat::WHITE);
        second_after = ink(8, 78, 370, 12, plat::BLACK);
        plat::PressKey("Escape");
    });
    device.AtIdleWaits(steps);
    char name[32] = "";
    EXPECT_EQ(PromptForText(30, name, nullptr, FN_PROMPT_OK, "Spell name, then select OK", 0, 0, "Second"),
              0);
    EXPECT_TRUE(core_keys);
    EXPECT_GT(title_before, 50);
    EXPECT_EQ(title_after, title_before);
    EXPECT_GT(second_before, 10);
    EXPECT_EQ(second_after, second_before);
}

// Word prediction offers words for a spelled prompt; once the prompt is answered they go with it.
TEST_F(EditorDeviceTest, ThePredictionBarOfASpelledPromptGoesWithIt) {
    status.WpActive.SetClamped(1);
    GoToPage(TOOLBOX_PAGE, 0);
    ASSERT_EQ(wp_visible, 0);
    int shown_while_spelling = -1;
    std::vector<std::function<void()>> steps = CDeviceScript::TypingSteps("th");
    steps.push_back([&] {
        shown_while_spelling = wp_visible;
        plat::PressKey("Return");
    });
    device.AtIdleWaits(steps);
    char name[32] = "";
    EXPECT_EQ(PromptForText(30, name, nullptr, FN_PROMPT_OK, "Spell name, then select OK"), 1);
    EXPECT_EQ(shown_while_spelling, 1) << "the bar offered words for the prompt";
    EXPECT_EQ(wp_visible, 0) << "back on the toolbox, no words are offered";
    EXPECT_EQ(GetScreenSurface().GetPixelColor(100, 100), plat::WHITE) << "and none is left drawn";
}

}  // namespace
