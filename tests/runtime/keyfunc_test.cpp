// The sequence engine's key reader, DELETE-LAST-SELECTION and what happens when a word ends.
#include "runtime/keyfunc.h"

#include <string>

#include "runtime/keyqueue.h"
#include "runtime/wordend.h"
#include "screen/activity.h"
#include "screen/keytable.h"
#include "screen/page.h"
#include "tests/runtime/output_fixture.h"
#include "vocab/dbase.h"

namespace {

// The key reader takes its input from globals and leaves its results there, so the ones that
// COutputTest does not reset are cleared here.
class KeyFuncTest : public COutputTest {
protected:
    void TearDown() override {
        pc_key_pending = 0;
        ResetKeyTable();
        last_seq_result = 0;
        output_kind = 0;
        table_key_pending = 0;
        // Must come before the base TearDown, whose Reset sets the pointer to null and starts the
        // buffer pools anew.
        if (tutor_word) FreeBuffer(&tutor_word);
        COutputTest::TearDown();
    }
};

TEST_F(KeyFuncTest, PcCharactersGiveOkCancelOrNothing) {
    // Enter (13) gives function 45 and Escape (27) gives 112; another character gives 0. The
    // function is returned in the high byte above 0xFF, so Enter yields 0x2DFF, and is also left
    // in fn_code.
    const int cases[][2] = {{13, 45}, {27, 112}, {'x', 0}};
    for (const auto& c : cases) {
        pc_key_pending = c[0];
        EXPECT_EQ(GetKeyFunction(0), c[1] << 8 | 0xFF) << c[0];
        EXPECT_EQ(fn_code, c[1]);
    }
}

TEST_F(KeyFuncTest, SequenceModeKeysGiveTheirIconOrTheirFunction) {
    status.SpCom.SetClamped(2);
    key_table[0x21].Icon.SetClamped(77);
    // A key with an icon returns half its location in the high byte and the icon in the low byte:
    // 0x21 >> 1 is 0x10 and 77 is 0x4D, so 0x104D.
    EXPECT_EQ(GetKeyFunction(0x21), (0x21 >> 1) << 8 | 77);
    EXPECT_EQ(fn_code, 0);
    const std::string text = Fn(58);
    key_table[0x21].Contents.SetBytes(reinterpret_cast<const uint8_t*>(text.c_str()));
    // A function in the key's contents wins over the icon 77, which is still set. The high byte is
    // 0 here, so the caller has to take the function from fn_code.
    EXPECT_EQ(GetKeyFunction(0x21), 0xFF);
    EXPECT_EQ(fn_code, 58);
}

TEST_F(KeyFuncTest, PageKeysGiveTheirCharacterOrTheirFunctionWithItsArgument) {
    status.SpCom.SetClamped(0);
    InitDbImages(1);
    const auto set_key = [](int location, const std::string& text) {
        WritePageKey(GetKeyPage(location), location, text.data(), int(text.size()), "", "", 0, DB_NO_COLOR, 0,
                     0);
    };
    set_key(0x05, "q");
    // A mark for one argument, the function code 88 and the argument 7, which the reader leaves in
    // fn_par[0].
    set_key(0x06, std::string{char(FUNC_MARK_ARG1), char(88), char(7)});
    set_key(0x07, "word");
    EXPECT_EQ(GetKeyFunction(0x05), 'q');
    EXPECT_EQ(GetKeyFunction(0x06), 0xFF);
    EXPECT_EQ(fn_code, 88);
    EXPECT_EQ(fn_par[0], 7);
    // Of a longer text only the first character is returned.
    EXPECT_EQ(GetKeyFunction(0x07), 'w');
    EXPECT_EQ(GetKeyFunction(0x08), 0xFF) << "no text";
    EXPECT_EQ(fn_code, 0);
    FreeDbImages();
}

// A tool key of the activity row gives the function of its own record, in an activity's frame as among
// the choices; the activity's key in its column is not read.
TEST_F(KeyFuncTest, AnActivityToolKeyGivesTheFunctionOfItsOwnRecord) {
    status.SpCom.SetClamped(2);
    InitDbImages(1);
    constexpr int COLUMN = 3;
    // Functions 42 and 93 are decoys in the same column, one in the key table and one in the
    // activity's own key. Only the tool record, found by its kind and column, holds 58.
    const std::string marker = Fn(42);
    key_table[COLUMN].Contents.SetBytes(reinterpret_cast<const uint8_t*>(marker.c_str()));
    const char tool[2] = {char(ACT_TOOL_KIND), char(COLUMN)};
    const std::string tool_text = Fn(58);
    ASSERT_EQ(StoreDbRecord(ACT_AREA, tool, 2, tool_text.data(), 2, nullptr, nullptr, 0, DB_NO_COLOR, nullptr,
                            nullptr, 0),
              DB_OK);
    const std::string key_text = Fn(93);
    ASSERT_EQ(WriteActivityKey(status.CrntActivity, status.CrntActRow, COLUMN, key_text.data(), 2, "", "", 0,
                               DB_NO_COLOR, 0, nullptr, 0),
              DB_OK);
    for (const int choosing : {0, 1}) {
        status.GetActivity.SetClamped(choosing);
        EXPECT_EQ(GetKeyFunction(COLUMN), 0xFF);
        EXPECT_EQ(fn_code, 58) << "choosing " << choosing;
    }
    FreeDbImages();
}

TEST_F(KeyFuncTest, DeleteLastSelectionTakesBackAWholeStoredMessage) {
    Play("hi ");
    Play("big dog");
    // Play goes straight to OutputText and bypasses the sequence engine, so the state that marks
    // the last selection as a stored message is set by hand.
    output_kind = 2;
    last_seq_result = 2;
    TakeBackLastSelection();
    EXPECT_EQ(Shown(), "hi ");
}

TEST_F(KeyFuncTest, DeleteLastSelectionOtherwiseDeletesOneCharacter) {
    status.SpCom.SetClamped(0);
    Play("abc");
    // With neither of those values set, only the "c" goes.
    TakeBackLastSelection();
    EXPECT_EQ(Shown(), "ab");
}

TEST_F(KeyFuncTest, AnEndedWordWaitsInLowerCaseForTheIconTutorWhileItIsOn) {
    status.SpCom.SetClamped(0);  // words end outside icon-sequence mode
    status.IconTutor.SetClamped(1);
    Play("Big Dog ");
    // The blank ends the second word, and the tutor keeps only the latest one, in lower case and
    // without the blank.
    ASSERT_NE(tutor_word, nullptr);
    EXPECT_STREQ(tutor_word, "dog");

    // Speaking the word appends a blank to what is spoken, not to the tutor's word.
    status.SpeechOn.SetClamped(1);
    status.SpeakSpell.SetClamped(2);
    Play("Cat ");
    EXPECT_STREQ(tutor_word, "cat");
    std::string spoken;
    // The utterances are joined because only the words matter here, not how they are split between
    // calls.
    for (const std::string& utterance : Spoken())
        spoken += utterance;
    EXPECT_NE(spoken.find("cat "), std::string::npos) << spoken;

    status.IconTutor.SetClamped(0);
    Play("Emu ");
    // Switching the tutor off stops new words from being stored but does not clear the old one.
    EXPECT_STREQ(tutor_word, "cat");
}

}  // namespace
