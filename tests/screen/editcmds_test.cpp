// Editing commands: word, sentence and line moves, deleting words, the abbreviation list, find and
// replace, and the clipboard.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fncodes.h"
#include "base/msgtext.h"
#include "platform/clipboard.h"
#include "runtime/sysmsg.h"
#include "runtime/typedchar.h"
#include "screen/editcmds.h"
#include "screen/notebook.h"
#include "tests/support/editor_fixture.h"

namespace {

// A bar in either text marks the caret: Put places the caret where the bar stands, and WithCaret
// writes it back into the text, so a whole move can be read from one pair of strings.
struct SMove {
    const char* before;
    const char* after;
};

class EditCommandTest : public EditorTest {
public:
    // Each case starts from a fresh text and runs the function once. The check is an EXPECT, so a
    // failing case is reported with its starting text and the cases after it still run.
    static void RunMoves(int mode, int code, const std::vector<SMove>& cases) {
        for (const SMove& c : cases) {
            Put(*workspace, c.before);
            // The step size is set for each case before the function runs, because the arrow codes
            // carry no unit themselves: the same FN_ARROW_RIGHT moves by character, word or
            // sentence depending on edit_step.
            edit_step = mode;
            RunEditorFunction(code);
            EXPECT_EQ(WithCaret(*workspace), c.after) << c.before;
        }
    }
};

TEST_F(EditCommandTest, CharacterMovesStepOverLineEndsAndFunctionReferencesAsOneUnit) {
    // CR LF counts as one step, and so does a whole function reference from 0xAB to 0xBB, so the
    // caret does not come to rest inside either. At the end of the text the move changes nothing.
    RunMoves(CHARACTER_MODE, FN_ARROW_RIGHT,
             {{"|ab", "a|b"}, {"a|\r\nb", "a\r\n|b"}, {"|\xABHOME\xBBx", "\xABHOME\xBB|x"}, {"ab|", "ab|"}});
    RunMoves(CHARACTER_MODE, FN_ARROW_LEFT,
             {{"ab|", "a|b"}, {"a\r\n|b", "a|\r\nb"}, {"\xABHOME\xBB|x", "|\xABHOME\xBBx"}, {"|ab", "|ab"}});
}

TEST_F(EditCommandTest, WordMovesGoToTheNextAndPreviousWordStart) {
    // Punctuation belongs to the word before it, so from inside "one," the caret goes past the
    // comma and the blank to "two". From the last word it goes to the end of the text. A function
    // reference is a stop like a word, but from the blank directly before one the move passes the
    // reference and lands on the word after it.
    RunMoves(WORD_MODE, FN_ARROW_RIGHT,
             {{"|one two", "one |two"},
              {"o|ne, two", "one, |two"},
              {"one |two", "one two|"},
              {"|one \xABSPEAK-ALL\xBB two", "one |\xABSPEAK-ALL\xBB two"},
              {"one| \xABSPEAK-ALL\xBB two", "one \xABSPEAK-ALL\xBB |two"}});
    // Blanks before the caret are skipped first, then the word: "one two |" lands before "two".
    // From the middle of a word the caret goes to that word's own start, not to the previous word.
    RunMoves(WORD_MODE, FN_ARROW_LEFT,
             {{"one two|", "one |two"},
              {"one two |", "one |two "},
              {"one, t|wo", "one, |two"},
              {"one \xABSPEAK-ALL\xBB |two", "one |\xABSPEAK-ALL\xBB two"},
              {"|one", "|one"}});
}

TEST_F(EditCommandTest, SentenceMovesStepOverAbbreviations) {
    // A period ends a sentence only if a blank follows and the word is not a known abbreviation:
    // "Dr." and "e.g." are passed, and so is the point in 3.14. A run such as "?!" or "..." counts
    // as one end, even with a small letter after it. Without any sentence end the caret goes to
    // the end of the text.
    RunMoves(SENTENCE_MODE, FN_ARROW_RIGHT,
             {{"|Ask Dr. Smith now. Then go.", "Ask Dr. Smith now. |Then go."},
              {"|Really?! Yes.", "Really?! |Yes."},
              {"|Wait... more", "Wait... |more"},
              {"|Pi is 3.14 or so. Yes", "Pi is 3.14 or so. |Yes"},
              {"|See e.g. this. Next", "See e.g. this. |Next"},
              {"|no end", "no end|"}});
    // Inside a sentence the caret goes to its start; already at a start, it goes to the start of
    // the sentence before. A period directly before the caret does not stop the move, so "One.
    // Two.|" lands before "Two."
    RunMoves(SENTENCE_MODE, FN_ARROW_LEFT,
             {{"One. Two th|ree", "One. |Two three"},
              {"One. Two.|", "One. |Two."},
              {"One. |Two", "|One. Two"},
              {"Ask Dr. Smith. Go|", "Ask Dr. Smith. |Go"}});
}

TEST_F(EditCommandTest, VerticalMovesKeepThePixelColumn) {
    Put(*workspace, "abcdef\r\nab\r\nabcdef");
    // Equal ends set only the caret, here after "abcd" on the first line.
    workspace->SetSelection(4, 4);
    edit_step = CHARACTER_MODE;
    // The second line has just two characters, so the caret stops at its end, offset 10, although
    // the wanted column lies further right.
    RunEditorFunction(FN_ARROW_DOWN);
    EXPECT_EQ(WithCaret(*workspace), "abcdef\r\nab|\r\nabcdef");
    // The column wanted is still that of "abcd", not that of the shorter line passed on the way.
    // The third line starts at offset 12, so the caret lands at 16. Taking the column anew from
    // each line would give 14.
    RunEditorFunction(FN_ARROW_DOWN);
    EXPECT_EQ(WithCaret(*workspace), "abcdef\r\nab\r\nabcd|ef") << "the column of the first line is kept";
    RunEditorFunction(FN_ARROW_DOWN);
    EXPECT_EQ(WithCaret(*workspace), "abcdef\r\nab\r\nabcdef|") << "down from the last line: the end";
    workspace->SetSelection(0, 0);
    RunEditorFunction(FN_ARROW_UP);
    EXPECT_EQ(workspace->m_iCaretLoc, 0);
    // In sentence mode the vertical arrows leave the lines aside: one step down from offset 0
    // reaches the end of the text.
    edit_step = SENTENCE_MODE;
    RunEditorFunction(FN_ARROW_DOWN);
    EXPECT_EQ(workspace->m_iCaretLoc, workspace->iTextLen());
}

TEST_F(EditCommandTest, HomeEndAndCtrlHomeEnd) {
    Put(*workspace, "one\r\ntw|o\r\nthree");
    // 160 and 161 are the codes of HOME and END, as the stored forms in the function reference
    // test show. Without a pending option they stay on the caret's line, and END stops before the
    // CR LF.
    RunEditorFunction(160);
    EXPECT_EQ(WithCaret(*workspace), "one\r\n|two\r\nthree");
    RunEditorFunction(161);
    EXPECT_EQ(WithCaret(*workspace), "one\r\ntwo|\r\nthree");
    // A pending option widens END from the line to the whole text. It holds for one function only:
    // the command sets it back to 0, so the next END is a plain one again.
    opt_pending = 1;
    RunEditorFunction(161);
    EXPECT_EQ(WithCaret(*workspace), "one\r\ntwo\r\nthree|");
    EXPECT_EQ(opt_pending, 0);
}

TEST_F(EditCommandTest, BlockMarkingGrowsTheSelectionWithTheCaret) {
    Put(*workspace, "one two three|");
    edit_step = WORD_MODE;
    // Block marking starts at the caret, offset 13, which becomes the fixed end. Two word moves to
    // the left take the caret to 8 and then to 4.
    RunEditorFunction(157);
    RunEditorFunction(FN_ARROW_LEFT);
    RunEditorFunction(FN_ARROW_LEFT);
    int start = 0;
    int length = 0;
    // GetSelection reports the lower end as the start although the caret moved backwards: 4 to 13
    // is a length of 9.
    ASSERT_TRUE(workspace->GetSelection(&start, &length));
    EXPECT_EQ(start, 4);
    EXPECT_EQ(length, 9);
    // The same code ends the marking and drops the selection with it. A length of -1 means no
    // selection, as distinct from an empty one, which has length 0.
    RunEditorFunction(157);
    EXPECT_EQ(workspace->GetSelectionLength(), -1);
    Put(*workspace, "");
    EXPECT_EQ(RunEditorFunction(157), 0) << "nothing to mark in an empty text";
}

TEST_F(EditCommandTest, DeleteWordTakesTheWordAtTheCaretAndTheBlanksAfterIt) {
    struct SCase {
        const char* before;
        int mode;
        const char* after;
    };
    // Mode 0 takes the whole word around the caret with the blank after it, so "one tw|o three"
    // becomes "one |three". Mode 1 takes only the part before the caret and leaves "o three". With
    // just a line end before the caret, the CR LF goes as one unit, and an empty text stays as it
    // is.
    const SCase cases[] = {
        {"one two|", 0, "one |"},
        {"one two |", 0, "one |"},
        {"one tw|o three", 0, "one |three"},
        {"one tw|o three", 1, "one |o three"},
        {"one\r\n|", 0, "one|"},
        {"|", 0, "|"},
    };
    for (const SCase& c : cases) {
        Put(*workspace, c.before);
        workspace->DeleteWord(c.mode);
        EXPECT_EQ(WithCaret(*workspace), c.after) << c.before << " mode " << c.mode;
    }
}

TEST_F(EditCommandTest, WordBeforeTheCaret) {
    struct SCase {
        const char* text;
        const char* word;
    };
    // Punctuation counts as part of the word, and so does the byte 0xA0, which does not separate
    // words here as a plain blank does. Directly after a blank or a line end there is no word, and
    // the result is empty.
    const SCase cases[] = {
        {"say hello|", "hello"}, {"say hello |", ""}, {"see Dr.|", "Dr."}, {"a\xA0word|", "a\xA0word"},
        {"one\r\n|", ""},        {"|", ""},           {"x!|", "x!"}};
    for (const SCase& c : cases) {
        Put(*workspace, c.text);
        char word[64];
        const int length = workspace->GetWordBeforeCaret(word, 62);
        // The word is built from the returned length, so the check does not depend on a terminator
        // in the buffer.
        EXPECT_EQ(std::string(word, size_t(length)), c.word) << c.text;
    }
}

TEST_F(EditCommandTest, AbbreviationsMatchExactlyAndSpacedFormsClose) {
    struct SCase {
        std::string word;
        int match;
        std::string replaced;
    };
    // Capitals and the period must match: "dr." and "Mr" are refused, while a leading 0xA0 is
    // allowed. A spaced form is closed up and filled with blanks to its old length: the 5
    // characters of "a. m." become "a.m." and one blank, the 8 of "U. S. A." become "U.S.A." and
    // two.
    const SCase cases[] = {
        {"Dr.", 1, "Dr."},     {"dr.", 0, "dr."},           {"\xA0Mrs.", 1, "\xA0Mrs."}, {"Mr", 0, "Mr"},
        {"a. m.", 1, "a.m. "}, {"U. S. A.", 1, "U.S.A.  "}, {"etc.", 1, "etc."},         {".", 0, "."},
    };
    for (const SCase& c : cases) {
        // MatchAbbreviation writes into the buffer it is given, so it gets a copy and the case's
        // own word remains for the failure message.
        std::string word = c.word;
        EXPECT_EQ(MatchAbbreviation(word.data(), int(word.size()), 1), c.match) << c.word;
        EXPECT_EQ(word, c.replaced);
    }
}

TEST_F(EditCommandTest, FindSelectsTheNextMatchInEitherDirection) {
    struct SCase {
        const char* text;
        int options;
        const char* search;
        int found;
        int anchor;
        int caret;
    };
    // The caret ends on the side the search moves to, so a backward match of "two" at 8 to 11 has
    // its anchor at 11 and its caret at 8. The search does not wrap round: backward from offset 0
    // finds nothing. Without SEARCH_MATCH_CASE accented letters match too, 0xC9 with 0xE9. In
    // cases with no match, anchor and caret are not compared.
    const SCase cases[] = {
        {"|one Two two", 0, "two", 1, 4, 7},
        {"|one Two two", SEARCH_MATCH_CASE, "two", 1, 8, 11},
        {"one two two|", SEARCH_BACKWARD, "two", 1, 11, 8},
        {"|one two", SEARCH_BACKWARD, "one", 0, -1, 0},
        {"caf\xC9 |caf\xE9", SEARCH_BACKWARD, "caf\xE9", 1, 4, 0},
        {"|abc", 0, "abcd", 0, -1, 0},
    };
    for (const SCase& c : cases) {
        Put(*workspace, c.text);
        SetSearchTexts(c.search, "");
        SetSearchOptions(c.options);
        // The log is emptied for each case, so that a beep from an earlier failed search is not
        // counted again.
        plat::ClearSoundLog();
        EXPECT_EQ(FindText(*workspace), c.found) << c.text;
        EXPECT_EQ(Beeps(), c.found ? 0u : 1u) << "not found beeps: " << c.text;
        if (c.found) {
            EXPECT_EQ(workspace->iSelAnchor(), c.anchor) << c.text;
            EXPECT_EQ(workspace->m_iCaretLoc, c.caret) << c.text;
        }
    }
    SetSearchOptions(0);
}

TEST_F(EditCommandTest, ReplaceAllContinuesAfterEachReplacement) {
    struct SCase {
        const char* text;
        const char* search;
        const char* replacement;
        int count;
        const char* after;
    };
    // In the first case the replacement contains the search text. Each search goes on after the
    // inserted text, so three matches give six letters; searching the inserted text again would
    // find a new match each time and not end.
    const SCase cases[] = {
        {"aaa", "a", "aa", 3, "aaaaaa"},
        {"cat Cat CAT", "cat", "dog", 3, "dog dog dog"},
        {"abcabc", "bc", "", 2, "aa"},
        {"none", "x", "y", 0, "none"},
    };
    for (const SCase& c : cases) {
        Put(*workspace, c.text);
        // A caret in the middle and the backward option must not limit the work: "cat Cat CAT"
        // still gives three replacements, the first of them starting before the caret.
        workspace->SetSelection(2, 2);
        SetSearchTexts(c.search, c.replacement);
        SetSearchOptions(SEARCH_BACKWARD);
        EXPECT_EQ(ReplaceAll(*workspace), c.count) << c.text;
        EXPECT_EQ(Text(*workspace), c.after);
        if (c.count == 0) {
            EXPECT_EQ(workspace->m_iCaretLoc, 2) << "the caret is put back";
        }
    }
    SetSearchOptions(0);
}

TEST_F(EditCommandTest, ReplaceAllWithConfirmationAsksForEveryMatch) {
    for (const int answer : {MSGBOX_RESULT_OK, MSGBOX_RESULT_CANCEL}) {
        Put(*workspace, "a cat, a cat|");
        SetSearchTexts("cat", "dog");
        SetSearchOptions(SEARCH_CONFIRM);
        // The answer is set before ReplaceAll runs, since the confirmation comes up inside that
        // call. It stays in force afterwards, which is why the test sets it back to OK at its end.
        AnswerBoxesWith(answer);
        const bool yes = answer == MSGBOX_RESULT_OK;
        EXPECT_EQ(ReplaceAll(*workspace), yes ? 2 : 0);
        EXPECT_EQ(Text(*workspace), yes ? "a dog, a dog" : "a cat, a cat");
        if (!yes) {
            EXPECT_EQ(workspace->m_iCaretLoc, 12) << "nothing replaced: the caret is put back";
        }
    }
    SetSearchOptions(0);
    AnswerBoxesWith(MSGBOX_RESULT_OK);
}

TEST_F(EditCommandTest, TheCurrentSentenceRunsBetweenTheSentenceEnds) {
    struct SCase {
        const char* text;
        const char* sentence;
    };
    // The sentence runs from its first character to its closing punctuation, without the blank
    // after it: "Two three." starts at 5 and has length 10. The last sentence may lack a period
    // and then runs to the end of the text. Abbreviations are passed just as in the sentence
    // moves.
    const SCase cases[] = {
        {"One. Tw|o three. Four", "Two three."},
        {"|One. Two", "One."},
        {"One. Two thr|ee", "Two three"},
        {"Ask Dr. Sm|ith now. Go", "Ask Dr. Smith now."},
    };
    for (const SCase& c : cases) {
        Put(*workspace, c.text);
        int start = 0;
        int length = 0;
        ASSERT_EQ(workspace->GetCurrentSentence(&start, &length), 1) << c.text;
        EXPECT_EQ(Text(*workspace).substr(size_t(start), size_t(length)), c.sentence) << c.text;
    }
}

TEST_F(EditCommandTest, ReplaceReplacesTheNextMatchOnly) {
    Put(*workspace, "|red red");
    SetSearchTexts("red", "blue");
    SetSearchOptions(0);
    EXPECT_EQ(ReplaceText(*workspace), 1);
    // The caret stands after the inserted text, and the second match is left alone.
    EXPECT_EQ(WithCaret(*workspace), "blue| red");
}

TEST_F(EditCommandTest, CopyAndPasteGoThroughTheSystemClipboardAsUnicode) {
    Put(*workspace, "caf\xE9 \x80 5|");
    // Offsets count bytes of the editor's text, one for each character: the six selected ones end
    // with the euro sign, 0x80, which takes three bytes in UTF-8.
    workspace->SetSelection(0, 6);
    EXPECT_EQ(workspace->CopyToClipboard(), 1);
    std::string host;
    ASSERT_TRUE(plat::GetClipboardUtf8(host));
    EXPECT_EQ(host, "caf\xC3\xA9 \xE2\x82\xAC");

    plat::SetClipboardUtf8("na\xC3\xAFve\nline \xE2\x80\x93 \xE4\xB8\xAD");
    // The copied range is still selected, and pasting would replace it. Passing -1 for both ends
    // drops the selection and puts the caret at the end, so the pasted text follows the 5.
    workspace->SetSelection(-1, -1);
    EXPECT_EQ(workspace->PasteFromClipboard(), 1);
    EXPECT_EQ(Text(*workspace), "caf\xE9 \x80 5na\xEFve\r\nline \x96 ?") << "LF becomes CR LF; no byte: ?";

    Put(*workspace, "cut me|");
    // The block is "cut " with its blank, so cutting leaves "me" and pasting at offset 0 restores
    // the text exactly.
    workspace->SetSelection(0, 4);
    EXPECT_EQ(workspace->CutBlock(), 1);
    EXPECT_EQ(Text(*workspace), "me");
    workspace->SetSelection(0, 0);
    workspace->PasteFromClipboard();
    EXPECT_EQ(Text(*workspace), "cut me");
    workspace->SetSelection(3, 3);
    EXPECT_EQ(workspace->CopyToClipboard(), 0) << "nothing selected";
}

TEST_F(EditCommandTest, PastingIntoAnAlmostFullNotebookInsertsWhatFits) {
    // Room is left for 10 characters and 20 are pasted. The first 10 go in, the rest are dropped,
    // and the paste still reports success because something was inserted.
    const std::string full(NOTEBOOK_CAPACITY - 10, 'n');
    Put(*notebook, full);
    plat::SetClipboardText(std::string(20, 'p'));
    EXPECT_EQ(notebook->PasteFromClipboard(), 1);
    EXPECT_EQ(notebook->iTextLen(), NOTEBOOK_CAPACITY);
    EXPECT_EQ(Text(*notebook).substr(full.size()), std::string(10, 'p'));
}

TEST_F(EditCommandTest, TypedFunctionReferencesBecomeTheirStoredForm) {
    // There are two stored forms. FUNC_MARK is followed by the function's code, and a text
    // argument stays in its parentheses. FUNC_MARK_ARG1 is followed by the code and a single
    // argument byte.
    const std::string mark(1, char(FUNC_MARK));
    const std::string arg1(1, char(FUNC_MARK_ARG1));
    struct SCase {
        std::string typed;
        std::string stored;
    };
    // Two numbers share the one argument byte: (2,3) is stored as 0x13. An unknown name, an
    // argument the function does not take or a missing closing mark leaves the text as typed. Two
    // literals are split after \xAB because the A or E that follows is a hexadecimal digit and
    // would be read as part of the escape.
    const SCase cases[] = {
        {"say \xABSPEAK-ALL\xBB now", "say " + mark + char(93) + " now"},
        {"\xABSET-PAGE(Food)\xBB", mark + char(140) + "(Food)"},
        {"\xABROLL-DICE(3)\xBB", arg1 + char(8) + char(3)},
        {"\xABSWITCH-USER-AREA(2)\xBB", arg1 + char(76) + char(2)},
        {"\xAB"
         "ACTIVATE-KEY(2,3)\xBB",
         arg1 + char(88) + char(0x13)},
        {"\xABSMART-PUNCT-UATION(?)\xBB", arg1 + char(26) + '?'},
        {"\xABSMART-PUNCT-UATION(x)\xBB", "\xABSMART-PUNCT-UATION(x)\xBB"},
        {"\xABNO-SUCH-THING\xBB", "\xABNO-SUCH-THING\xBB"},
        {"\xABSPEAK-ALL", "\xABSPEAK-ALL"},
        {"a \xABHOME\xBB b \xAB"
         "END\xBB",
         "a " + mark + char(160) + " b " + mark + char(161)},
    };
    for (const SCase& c : cases) {
        // The conversion works in place, so the typed text is first copied into a writable buffer
        // whose full size is passed along.
        char text[400];
        std::snprintf(text, sizeof text, "%s", c.typed.c_str());
        const int length = EncodeFunctionReferences(text, sizeof text);
        EXPECT_EQ(std::string(text, size_t(length)), c.stored) << c.typed;
    }
}

TEST_F(EditCommandTest, EditModeCyclesThroughTheThreeSteps) {
    // The starting step is set explicitly, since the expected names depend on it. Three calls lead
    // back to it, and each call leaves the name of the new mode in sysmsgbuf.
    edit_step = CHARACTER_MODE;
    for (const char* name : {"WORD MODE", "SENTENCE MODE", "CHARACTER MODE"}) {
        CycleEditMode();
        EXPECT_STREQ(sysmsgbuf, name);
    }
    EXPECT_EQ(edit_step, CHARACTER_MODE);
}

}  // namespace
