// The text editor: line breaking by the font's widths, tab stops, the workspace's length limit, the line
// table, selection, undo, deleting units and the conversion of stored text.
#include <gtest/gtest.h>

#include <string>

#include "base/Settings.h"
#include "base/msgtext.h"
#include "base/timers.h"
#include "platform/gdi_dirty.h"
#include "screen/Editor.h"
#include "tests/support/editor_fixture.h"

namespace {

// The text of a line must stay narrower than these 761 pixels; a line that would be exactly this
// wide is already too long.
constexpr int LINE_LIMIT_PX = 781 - 20;

TEST_F(EditorTest, ALineWithoutBlanksBreaksWhereTheNextCharacterWouldReachTheLimitInEveryFontSize) {
    for (int size = 0; size <= 4; ++size) {
        // The size is set before the editor is built, and the editor then uses font 8 + size, so
        // the sizes 0 to 4 cover fonts 8 to 12.
        status.TextSize.SetClamped(size);
        CEditor editor(EDITOR_NOTEBOOK, 1000, nullptr);
        ASSERT_EQ(editor.iFontType(), 8 + size);
        const std::string line(300, 'a');
        editor.InsertDisplayText(line.data(), int(line.size()));
        const int width = Width(8 + size, 'a');
        // With a width of 10, for example, 760 / 10 gives 76 characters: 760 pixels are still
        // below the limit, while the 77th would make 770.
        const int fitting = (LINE_LIMIT_PX - 1) / width;  // n x width stays below the limit
        ASSERT_GT(editor.iLineCount(), 1) << size;
        EXPECT_EQ(editor.LineStartOf(1), fitting) << "font " << 8 + size;
        EXPECT_LT(editor.TextWidth(0, fitting), LINE_LIMIT_PX);
        EXPECT_GE(editor.TextWidth(0, fitting + 1), LINE_LIMIT_PX);
    }
}

TEST_F(EditorTest, WordsWrapAfterTheLastBlankThatFits) {
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "word" + std::to_string(i) + " ";
    Put(*workspace, text);
    ASSERT_GT(workspace->iLineCount(), 1);
    for (int line = 1; line < workspace->iLineCount(); ++line) {
        const int start = workspace->LineStartOf(line);
        // The blank at which a line breaks stays at the end of the line above, so a new line
        // begins with the first letter of a word.
        EXPECT_EQ(text[size_t(start - 1)], ' ') << "line " << line << " starts after a blank";
        EXPECT_LT(workspace->TextWidth(workspace->LineStartOf(line - 1), start), LINE_LIMIT_PX);
        // The next word would not have fitted on the line before.
        const size_t next_blank = text.find(' ', size_t(start));
        // The next word is measured without the blank after it. The bound is 20 pixels below the
        // limit, so a line may also break slightly early without failing here.
        EXPECT_GE(workspace->TextWidth(workspace->LineStartOf(line - 1), int(next_blank)),
                  LINE_LIMIT_PX - 20);
    }
}

TEST_F(EditorTest, TabsAdvanceToTheNextStopEvery150Pixels) {
    struct SCase {
        std::string text;
        int width;
    };
    // A tab moves to the next multiple of 150 and does not add 150: "a" and a tab are 150 wide
    // together, and in "\tab\t" the second tab goes from just beyond 150 to 300.
    const SCase cases[] = {{"\t", 150}, {"a\t", 150}, {"\t\t", 300}, {"\tab\t", 300}};
    for (const SCase& c : cases) {
        Put(*workspace, c.text);
        EXPECT_EQ(workspace->TextWidth(0, int(c.text.size())), c.width) << c.text.size();
    }
}

TEST_F(EditorTest, LineEndsAndLoneCarriageReturnsEachEndALine) {
    struct SCase {
        std::string text;
        int lines;
    };
    // CR LF is one line end and so is a lone CR. An empty text still has one line, and a line end
    // at the very end opens one more, so "a\r\n" has two.
    const SCase cases[] = {{"", 1}, {"a", 1}, {"a\r\nb", 2}, {"a\r\n", 2}, {"a\rb\rc", 3}, {"\r\r\r", 4}};
    for (const SCase& c : cases) {
        Put(*notebook, c.text);
        EXPECT_EQ(notebook->iLineCount(), c.lines) << c.text.size();
    }
    // A text of nothing but lone CRs has a line for every character: far more than half the capacity.
    const std::string crs(5000, '\r');
    CEditor small(EDITOR_NOTEBOOK, 6000, nullptr);
    small.InsertDisplayText(crs.data(), int(crs.size()));
    EXPECT_EQ(small.iLineCount(), 5001);
    EXPECT_EQ(small.LineOfOffset(4999), 4999);
}

TEST_F(EditorTest, TheWorkspaceDropsWholeLinesFromTheTopBeyond2000Characters) {
    std::string lines;
    for (int i = 0; i < 199; ++i)
        lines += "xxxxxxxx\r\n";  // 10 characters a line: 1990 in all
    Put(*workspace, lines);
    const std::string added(20, 'y');
    // The 20 characters bring the text from 1990 to 2010, over the limit of 2000. Trimming goes
    // down towards 1800 and not just to 2000, so not every following insertion has to trim again.
    workspace->InsertDisplayText(added.data(), int(added.size()));
    // 2010 - 1800 = 210: the kept text starts at the first line start beyond 210, which is 220.
    EXPECT_EQ(workspace->iTextLen(), 1990 - 220 + 20);
    EXPECT_EQ(Text(*workspace), lines.substr(220) + added);
    EXPECT_EQ(workspace->m_iCaretLoc, workspace->iTextLen());

    Put(*workspace, "");
    // This text has no line end to cut at, so the result is exactly 1800 characters and not a
    // whole number of lines.
    const std::string huge(2500, 'z');
    workspace->InsertDisplayText(huge.data(), int(huge.size()));
    EXPECT_EQ(workspace->iTextLen(), 1800) << "one insertion of more than 2000 at the end is cut";
}

TEST_F(EditorTest, EqualSelectionEndsClearTheSelectionUnlessBlockMarking) {
    Put(*workspace, "0123456789");
    workspace->SetSelection(2, 7);
    EXPECT_EQ(workspace->GetSelectionLength(), 5);
    // Without block marking, equal ends mean that there is only a caret: the anchor becomes -1,
    // and so does the selection length.
    workspace->SetSelection(5, 5);
    EXPECT_EQ(workspace->iSelAnchor(), -1);
    EXPECT_EQ(workspace->GetSelectionLength(), -1);
    // While marking, an empty selection has to keep its anchor, because the following moves grow
    // the block from there. The length is then 0 and not -1.
    workspace->SetBlockMarking(true);
    workspace->SetSelection(5, 5);
    EXPECT_EQ(workspace->iSelAnchor(), 5);
    EXPECT_EQ(workspace->GetSelectionLength(), 0);
    workspace->SetSelection(40, -1);
    EXPECT_EQ(workspace->iSelAnchor(), 10) << "both ends are clamped to the text";
}

TEST_F(EditorTest, OnlyTheNewestThirtyStepsCanBeUndone) {
    for (int i = 0; i < 31; ++i) {
        // ShiftUndoBuffers opens a new undo step, and the edits that follow are collected in it.
        // Called before each insertion, it makes 31 separate steps.
        workspace->ShiftUndoBuffers();
        workspace->InsertText("a");
    }
    int undone = 0;
    // UndoLastEdit returns false when no step is left, which ends the loop. The first of the 31
    // steps was pushed out, so its "a" can no longer be taken back and remains.
    while (workspace->UndoLastEdit())
        ++undone;
    EXPECT_EQ(undone, 30);
    EXPECT_EQ(Text(*workspace), "a");
}

TEST_F(EditorTest, UndoTakesBackAWholeStepNewestEditFirst) {
    Put(*workspace, "keep |end");
    // One step is opened for all the edits below. They turn "keep |end" into "keep abc|end", then
    // "keep ab|end", and replacing the first five characters gives "X|abend". Each edit's offsets
    // fit only the text as it was at that moment, so undo has to take them back in reverse order.
    workspace->ShiftUndoBuffers();
    workspace->InsertText("abc");
    workspace->DeleteCharacter();
    workspace->SetSelection(0, 5);
    workspace->InsertText("X");
    EXPECT_EQ(WithCaret(*workspace), "X|abend");
    EXPECT_TRUE(workspace->UndoLastEdit());
    EXPECT_EQ(Text(*workspace), "keep end");
    // Nothing is left to undo: the text set by Put did not become a step of its own.
    EXPECT_FALSE(workspace->UndoLastEdit());
}

TEST_F(EditorTest, UndoOfABlockDeletionRestoresTheSelection) {
    Put(*workspace, "one two three");
    workspace->SetBlockMarking(true);
    workspace->SetSelection(4, 7);
    workspace->ShiftUndoBuffers();
    // With a selection, DeleteCharacter removes the whole block and not the one character before
    // the caret.
    workspace->DeleteCharacter();
    EXPECT_EQ(Text(*workspace), "one  three");
    workspace->UndoLastEdit();
    EXPECT_EQ(Text(*workspace), "one two three");
    int start = 0;
    int length = 0;
    ASSERT_TRUE(workspace->GetSelection(&start, &length));
    EXPECT_EQ(start, 4);
    EXPECT_EQ(length, 3);
}

TEST_F(EditorTest, DeleteCharacterTakesAWholeUnit) {
    struct SCase {
        const char* before;
        const char* after;
    };
    // The unit before the caret goes as a whole: a character, a CR LF, a lone LF or a complete
    // function reference. Removing just the LF of a CR LF would leave a lone CR, which still ends
    // a line. At the start of the text nothing happens.
    const SCase cases[] = {
        {"ab|", "a|"},  {"ab\r\n|cd", "ab|cd"}, {"say \xABSPEAK-ALL\xBB|", "say |"},
        {"|ab", "|ab"}, {"a\n|b", "a|b"},
    };
    for (const SCase& c : cases) {
        Put(*workspace, c.before);
        workspace->DeleteCharacter();
        EXPECT_EQ(WithCaret(*workspace), c.after) << c.before;
    }
}

TEST_F(EditorTest, StoredTextIsInsertedAsDisplayText) {
    const std::string fn = std::string(1, char(FUNC_MARK));
    struct SCase {
        std::string stored;
        std::string shown;
    };
    // A lone CR becomes CR LF, while an existing CR LF is not doubled. A mark and its code become
    // the function's name between 0xAB and 0xBB. A text argument ends at its closing parenthesis,
    // so the "!" after it stays outside the reference.
    const SCase cases[] = {
        {"one\rtwo", "one\r\ntwo"},
        {"one\r\ntwo", "one\r\ntwo"},
        {"go " + fn + char(93), "go \xABSPEAK-ALL\xBB"},
        {fn + char(140) + "(Food)!", "\xABSET-PAGE(Food)\xBB!"},
    };
    for (const SCase& c : cases) {
        Put(*workspace, "");
        // The value is set to one that none of the cases decodes, so a conversion that left its
        // own code behind would show.
        fn_code = 77;
        workspace->InsertText(c.stored.c_str());
        EXPECT_EQ(Text(*workspace), c.shown);
        EXPECT_EQ(fn_code, 77) << "the caller's decoded item survives the conversion";
    }
}

TEST_F(EditorTest, TheCaretStandsAfterTheTextBeforeItOnItsLine) {
    Put(*workspace, "ab\r\ncd|");
    const plat::RECT caret = workspace->CaretRect();
    const int height = workspace->iLineHeight();
    // The text begins 5 pixels from the left and 2 from the top. Only "cd" counts for the column,
    // as the line before adds height but no width.
    EXPECT_EQ(caret.left, 5 + Width(workspace->iFontType(), 'c') + Width(workspace->iFontType(), 'd'));
    EXPECT_EQ(caret.top, 2 + height);
    EXPECT_EQ(caret.bottom - caret.top, height);
}

TEST_F(EditorTest, TheWindowScrollsToKeepTheCaretVisible) {
    std::string text;
    for (int i = 0; i < 20; ++i)
        text += "line\r\n";
    Put(*workspace, text);
    const int visible = workspace->iVisibleLines();
    // The division drops the remainder, so a line that is only partly visible does not count.
    EXPECT_EQ(visible, (68 - 4) / workspace->iLineHeight());
    // Twenty line ends make 21 lines, and the caret is on the empty last one. The window scrolls
    // just far enough to show that line at the bottom.
    EXPECT_EQ(workspace->iTopLine(), 21 - visible);
    EXPECT_EQ(workspace->GetLineEnd(), workspace->iTextLen());
    workspace->SetSelection(0, 0);
    EXPECT_EQ(workspace->iTopLine(), 0);
    EXPECT_EQ(workspace->GetLineStart(), 0);
    // GetLineStart and GetLineEnd span the lines in the window, not the caret's line. Each line
    // has 6 characters with its CR LF, so with 3 visible lines, for example, the end would be
    // offset 18.
    EXPECT_EQ(workspace->GetLineEnd(), 6 * visible);
}

TEST_F(EditorTest, TheEditorDrawsItsTextAndTheCaretOnTheScreen) {
    Put(*workspace, "");
    const plat::RECT caret_before = workspace->CaretRect();
    EXPECT_EQ(CountPixels(1, 1, 700, 60, 0xFFFFFF) > 0, true) << "the background";
    // The empty editor may already show black pixels, so the text is proved by an increase and not
    // by a fixed count.
    const int ink_before = CountPixels(1, 1, 700, 60, 0x000000);
    Put(*workspace, "WWWW");
    EXPECT_GT(CountPixels(1, 1, 700, 60, 0x000000), ink_before);
    // The caret blinks by inverting its pixels.
    const plat::RECT caret = workspace->CaretRect();
    EXPECT_GT(caret.left, caret_before.left);
    const plat::COLORREF shown = Pixel(caret.left, caret.top + 1);
    // Taking the region empties it. Without this, the repaint from drawing the text would be mixed
    // with that of the blink, and the rectangle compared below would be too large.
    plat::GetScreenDirtyRegion().Take(nullptr);
    // The clock runs at 20 ticks a second and the caret toggles every half second, so ten ticks
    // bring exactly one change.
    for (int i = 0; i < 10; ++i)
        TimerTick();
    EXPECT_NE(Pixel(caret.left, caret.top + 1), shown);
    // Only the caret's rectangle is repainted.
    plat::RECT repainted;
    ASSERT_TRUE(plat::GetScreenDirtyRegion().Take(&repainted));
    EXPECT_EQ(repainted.left, caret.left);
    EXPECT_EQ(repainted.top, caret.top);
    EXPECT_EQ(repainted.right, caret.right);
    EXPECT_EQ(repainted.bottom, caret.bottom);
}

// Ten seconds without input the caret stops blinking and stays drawn, so that the idle device need not wake
// for it; a key or a touch (a queued key or switch event) makes it blink again.
TEST_F(EditorTest, TheCaretStaysDrawnAfterTenSecondsWithoutInputAndBlinksAgainOnAKey) {
    Put(*workspace, "abc");
    const plat::RECT caret = workspace->CaretRect();
    const plat::COLORREF shown = Pixel(caret.left, caret.top + 1);
    // One pixel inside the caret stands for the whole of it, since blinking inverts the rectangle.
    // It is read after every tick, so each toggle is counted once.
    auto blinks_in_ticks = [&](int ticks) {
        int changes = 0;
        plat::COLORREF last = Pixel(caret.left, caret.top + 1);
        for (int i = 0; i < ticks; ++i) {
            TimerTick();
            const plat::COLORREF now = Pixel(caret.left, caret.top + 1);
            changes += now != last;
            last = now;
        }
        return changes;
    };
    // 200 ticks with a toggle every 10 make 20 changes. That number is even, so the caret ends in
    // the drawn state it started from.
    EXPECT_EQ(blinks_in_ticks(10 * 20), 20);  // ten seconds, a toggle every half second
    EXPECT_EQ(Pixel(caret.left, caret.top + 1), shown);
    // -1 means that no timer is due, so the timer thread has nothing to wake for.
    EXPECT_EQ(TicksUntilTimerThreadWakes(), -1);
    EXPECT_EQ(blinks_in_ticks(60 * 20), 0);
    EXPECT_EQ(Pixel(caret.left, caret.top + 1), shown);

    PushKeyEvent(0x11, 1);
    EXPECT_EQ(blinks_in_ticks(20), 2);
    FlushKeyQueue();
    // The key started a new span of 200 ticks, of which 20 have passed with 2 changes. The other
    // 180 bring 18, and the last 60 of these 240 ticks bring none. Emptying the queue does not
    // count as input, or there would be 20 changes here.
    EXPECT_EQ(blinks_in_ticks(12 * 20), 18);  // the rest of the ten seconds from the key
    EXPECT_EQ(Pixel(caret.left, caret.top + 1), shown);
}

// A hidden editor's caret neither blinks nor keeps a timer running (an idle device must not wake for it);
// shown again, it blinks.
TEST_F(EditorTest, AHiddenCaretStopsBlinkingAndItsTimer) {
    Put(*workspace, "abc");
    workspace->Hide();
    // These ticks let the hiding and its repaint settle before the region is emptied, so that
    // anything found afterwards can only come from the following 20 ticks, long enough for two
    // toggles.
    for (int i = 0; i < 10; ++i)
        TimerTick();
    plat::GetScreenDirtyRegion().Take(nullptr);
    for (int i = 0; i < 20; ++i)
        TimerTick();
    EXPECT_FALSE(plat::GetScreenDirtyRegion().Take(nullptr));
    EXPECT_EQ(TicksUntilTimerThreadWakes(), -1);
    workspace->Show();
    // Showing the editor starts the timer afresh, with the first toggle a full half second away.
    EXPECT_EQ(TicksUntilTimerThreadWakes(), 10);
}

}  // namespace
