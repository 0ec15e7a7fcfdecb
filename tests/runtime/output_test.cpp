// The output dispatcher: where characters go, the gates, the markers, the logs.
#include "runtime/output.h"

#include "runtime/keyqueue.h"
#include "tests/runtime/output_fixture.h"
#include "vocab/masking.h"

namespace {

using OutputTest = COutputTest;

TEST_F(OutputTest, CharactersAndFunctionsPlayInOrder) {
    // Function 130 turns the next letter into a capital. The text between the two 123 marks
    // reaches neither the editor nor the utterances.
    Play("a" + Fn(130) + "b" + Fn(123) + "spoken prompt" + Fn(123) + "c");
    EXPECT_EQ(Shown(), "aBc");
    ASSERT_EQ(Spoken().size(), 1u);
    EXPECT_EQ(Spoken()[0], "aBc ") << "the last word is ended by a blank";
    // Play hands its buffer over and does not free it; once the text is done, no pointer into it
    // may remain.
    EXPECT_EQ(key_text_buf, nullptr);
    EXPECT_EQ(key_text_pos, nullptr);
}

TEST_F(OutputTest, TextMarkerShowsWithoutSpeakingUntilTheEndOfTheKey) {
    // After 116 the text is shown but not spoken, and after 117 it is spoken but not shown. The
    // parts " shown" and " spoken" therefore each turn up in one place only.
    Play("say" + Fn(116) + " shown" + Fn(117) + " spoken");
    EXPECT_EQ(Shown(), "say shown");
    ASSERT_EQ(Spoken().size(), 1u);
    EXPECT_EQ(Spoken()[0], "say spoken ");
    EXPECT_EQ(speech_request, 1) << "re-armed after the key";
    EXPECT_EQ(display_request, 1);
    Play("x" + Fn(116) + "y", 0);
    EXPECT_EQ(speech_request, 0) << "a text that is not final leaves the gates as the markers set them";
}

TEST_F(OutputTest, TheTextEndsAtItsLengthAndAtAMalformedTail) {
    char* text = AllocBuffer(166, 64);
    std::strcpy(text, "abcdef");
    // The length 3 wins over the terminator after six characters.
    OutputText(text, 3, 1);
    EXPECT_EQ(Shown(), "abc");
    // The mark promises two argument bytes but the text ends after the code, so the item is
    // dropped and only "d" is played.
    Play("d" + std::string(1, char(FUNC_MARK_ARG2)) + char(88));
    EXPECT_EQ(Shown(), "abcd");
}

// Each text starts the masking walks afresh: a walk left unfinished does not count against it.
TEST_F(OutputTest, EachTextResetsTheMaskingWalkDepths) {
    page_mask_depth = 3;
    act_mask_depth = 2;
    Play("a");
    EXPECT_EQ(page_mask_depth, 0);
    EXPECT_EQ(act_mask_depth, 0);
}

TEST_F(OutputTest, ASingleTypedCharacterIsEchoedOnlyWhenAsked) {
    status.SpeakSpell.SetClamped(0);
    Play("k");
    EXPECT_TRUE(Spoken().empty());
    status.SpeakSpell.SetClamped(1);
    Play("k");
    ASSERT_EQ(Spoken().size(), 1u);
    // No word has ended, so the echoed letter goes out without the blank that ends a word.
    EXPECT_EQ(Spoken()[0], "k");
    EXPECT_EQ(Shown(), "kk");
}

TEST_F(OutputTest, SpokenWordsOutsideSequenceModeGoOutAtTheirEnd) {
    status.SpCom.SetClamped(0);
    status.SpeakSpell.SetClamped(2);
    Play("Big dog.");
    EXPECT_EQ(Shown(), "Big dog.");
    ASSERT_EQ(Spoken().size(), 1u);
    // The full stop ends the last word and is spoken as a blank, and the capital is lowered for
    // speech only.
    EXPECT_EQ(Spoken()[0], "big dog ");
}

TEST_F(OutputTest, ReviewOutputStopsForTheRestOfTheTextWhenItFails) {
    status.Output.SetClamped(1);
    review_path = "OUT.TXT";
    output_pending = 1;
    Play("one" + Fn(116) + "two");
    // Marker 116 closes the speech gate but does not hold back the review output.
    EXPECT_EQ(testsupport::ReadDataFile("OUT.TXT"), "onetwo");
    testsupport::FailWritesAfterOperations(0);
    SetReturnWhenIdle(true);  // the box that tells the failure closes at once
    // Once "three" fails, output_pending drops to 0 and "four" is not written, while the editor
    // still receives both. The text is not final, so the end of the key does not touch the gates
    // before the check.
    Play("three" + Fn(116) + "four", 0);
    SetReturnWhenIdle(false);
    EXPECT_EQ(output_pending, 0);
    testsupport::StopFailingWrites();
    EXPECT_EQ(testsupport::ReadDataFile("OUT.TXT"), "onetwo") << "the failed write kept the file";
    EXPECT_EQ(Shown(), "onetwothreefour");
}

// In the delayed mode nothing goes out while the message is written; clearing the message window sends it
// as a line.
TEST_F(OutputTest, DelayedOutputSendsTheMessageWhenTheDisplayIsCleared) {
    status.Output.SetClamped(1);
    status.DelayedOutput.SetClamped(1);
    review_path = "OUT.TXT";
    output_pending = 1;
    Play("hello there");
    EXPECT_FALSE(testsupport::DataFileExists("OUT.TXT"));
    // Function 58 clears the display, and that is what sends the waiting message.
    Play(Fn(58));
    EXPECT_EQ(Shown(), "");
    Play("bye" + Fn(58));
    Play(Fn(58));
    EXPECT_EQ(testsupport::ReadDataFile("OUT.TXT"), "hello there\r\nbye\r\n")
        << "an empty display sends nothing";
    status.Output.SetClamped(0);
    Play("not sent" + Fn(58));
    EXPECT_EQ(testsupport::ReadDataFile("OUT.TXT"), "hello there\r\nbye\r\n");
}

TEST_F(OutputTest, DataLogTagsAndLines) {
    global_settings.DataLogging.SetClamped(1, 0);
    log_tag = "PAG";
    Play("t");
    log_tag = "PAG";
    Play("the\r\nend");
    log_tag = "SEM";
    Play(Fn(116));
    // The single character is logged as SPE in spite of the tag PAG. The line break becomes two
    // blanks, one for each of its characters, and the marker alone writes no line.
    EXPECT_EQ(LoggedEvents(), (std::vector<std::string>{"SPE t", "PAG the  end"}));
    Play(std::string(300, 'x'));
    // The tag SEM set before the marker is still in force, because no line has used it yet.
    EXPECT_EQ(LoggedEvents().back(), "SEM " + std::string(255, 'x'))
        << "the log line is cut, the text is not";
    EXPECT_EQ(Shown().size(), 1u + 8u + 300u);
}

TEST_F(OutputTest, LongTextsReachTheEditorWhole) {
    const std::string text(1000, 'z');
    Play(text);
    EXPECT_EQ(Shown(), text);
}

}  // namespace
