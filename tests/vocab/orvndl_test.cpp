// Icon-sequence engine and next-icon prediction over a small vocabulary of the 5 x 9 core grid with its
// activity row: the key of icon n is at location 16 + n (row 1, column n, for n up to 8).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main.h"
#include "base/Settings.h"
#include "base/buffer.h"
#include "base/msgtext.h"
#include "platform/beep.h"
#include "screen/activity.h"
#include "screen/keytable.h"
#include "tests/support/vocab_fixture.h"
#include "vocab/iconpred.h"
#include "vocab/masking.h"
#include "vocab/orvndl.h"

namespace {

// Feeds icons one at a time into the sequence engine and checks the state, the message and the
// globals it leaves behind: icon_seq, seq_state, temp_activity, pred_keys and drawn_keys. The
// tests share four stored sequences and start with an empty one. Press sends an icon through
// ProcessSequenceIcon, and Sequence reads back what the engine kept. The state carries over from
// press to press, so the order of the presses within a test matters. The globals outlive a test,
// which is why TearDown puts back the settings, the key table and the sequence.
class SequenceEngineTest : public VocabTest {
protected:
    void SetUp() override {
        VocabTest::SetUp();
        status.SetDefaults();
        // Set after SetDefaults, which would overwrite it. The locations that KeyOf computes hold
        // for this grid.
        status.Locations.SetClamped(1);
        ResetKeyTable();
        // The four records cover the cases of a lookup: {1} is only a beginning, {1, 2} is
        // complete but also begins {1, 2, 3}, {1, 5} is complete with nothing longer, and {7} is
        // complete after a single icon.
        ASSERT_EQ(Store(ORV_AREA, "\x01\x02", "one two"), DB_OK);
        ASSERT_EQ(Store(ORV_AREA, "\x01\x02\x03", "one two three"), DB_OK);
        ASSERT_EQ(Store(ORV_AREA, "\x01\x05", "one five"), DB_OK);
        ASSERT_EQ(Store(ORV_AREA, "\x07", "seven"), DB_OK);
        ResetSequence(1, 1, 0);
    }
    void TearDown() override {
        status.SetDefaults();
        ResetKeyTable();
        ResetSequence(0, 0, 0);
        VocabTest::TearDown();
    }

    struct SResult {
        int state;
        std::string message;
    };
    // One icon through the engine: its state and the message it gave ("" none).
    static SResult Press(int icon) {
        char* message = nullptr;
        SResult result{ProcessSequenceIcon(icon, 0, &message, 0), ""};
        if (message) {
            // The length comes from msg_len, which belongs to the latest message, so it is read
            // before any other icon is processed. The buffer is the caller's to free once the text
            // is copied.
            result.message.assign(message, size_t(msg_len));
            FreeBuffer(&message);
        }
        return result;
    }
    // A location holds the row in its high four bits and the column in the low four: icon 5 gives
    // 21 = 0x15, so pred_keys[KeyOf(5)] and drawn_keys[1][5] are the same key.
    static constexpr int KeyOf(int icon) { return 16 + icon; }
    // Takes icon_seq_len icons; a mark written behind the last of them is left out and has to be
    // checked in icon_seq directly.
    static std::vector<int> Sequence() { return std::vector<int>(icon_seq, icon_seq + icon_seq_len); }
};

TEST_F(SequenceEngineTest, LongerSequencesWaitAndTheConfirmCodeTakesTheShorterOne) {
    EXPECT_EQ(seq_state, SEQ_EMPTY);
    EXPECT_EQ(Press(1).state, SEQ_PREFIX);
    // {1, 2} has a message, but {1, 2, 3} could still follow, so the engine holds the message back
    // and reports the mixed state.
    SResult two = Press(2);
    EXPECT_EQ(two.state, SEQ_COMPLETE_PREFIX);
    EXPECT_EQ(two.message, "");
    SResult three = Press(3);
    EXPECT_EQ(three.state, SEQ_COMPLETE);
    EXPECT_EQ(three.message, "one two three");

    // A new sequence starts after a complete one, before the message was ever spoken.
    EXPECT_EQ(Press(1).state, SEQ_PREFIX);
    EXPECT_EQ(Sequence(), (std::vector<int>{1}));
    Press(2);
    SResult confirmed = Press(CONFIRM_ICON);
    EXPECT_EQ(confirmed.state, SEQ_COMPLETE);
    EXPECT_EQ(confirmed.message, "one two");
    // The confirm code lies in the slot after icons 1 and 2, and showing the sequence again still
    // finds it complete.
    EXPECT_EQ(icon_seq[2], CONFIRM_ICON);
    EXPECT_EQ(ShowIconSequence(1, 0), SEQ_COMPLETE);

    EXPECT_EQ(Press(7).message, "seven");
    // An ordinary icon would start a new sequence here; the confirm code does not.
    EXPECT_EQ(Press(CONFIRM_ICON).state, SEQ_COMPLETE) << "confirming a complete sequence keeps it";
    EXPECT_EQ(Press(1).state, SEQ_PREFIX);
    EXPECT_EQ(Press(CONFIRM_ICON).state, SEQ_NO_MATCH) << "only the beginning of longer ones";
}

TEST_F(SequenceEngineTest, NoMatchGivesNothingButARaspberryAndTheNextIconStartsAfresh) {
    Press(1);
    plat::ClearSoundLog();
    // No stored sequence begins with {1, 9}. Both icons stay in the sequence until the next press
    // replaces them.
    SResult none = Press(9);
    EXPECT_EQ(none.state, SEQ_NO_MATCH);
    EXPECT_EQ(none.message, "");
    EXPECT_EQ(plat::GetSoundLog().size(), 1u) << "Raspberries are on by default";
    EXPECT_EQ(Sequence(), (std::vector<int>{1, 9})) << "the mark is drawn, never kept";
    // The mark is at index 2 while the length is 2, so Sequence does not return it.
    EXPECT_EQ(icon_seq[2], SEQ_END_MARK);
    EXPECT_EQ(Press(7).message, "seven");
    EXPECT_EQ(Sequence(), (std::vector<int>{7}));
    status.NoRasp.SetClamped(1);
    plat::ClearSoundLog();
    Press(9);
    EXPECT_EQ(plat::GetSoundLog().size(), 0u) << "Raspberries off";
    status.NoRasp.SetClamped(0);
}

TEST_F(SequenceEngineTest, ASixthIconIsRefusedWithABeep) {
    plat::ClearSoundLog();
    // The return value is the new length: icon 10 gives 1 and icon 14 gives 5. No record starts
    // with 10, so appending does not depend on a match.
    for (int icon = 10; icon < 15; ++icon)
        EXPECT_EQ(AddIconToSequence(icon), icon - 9);
    // The sequence is full at five: the return is -1 and the five icons stay as they were.
    EXPECT_EQ(AddIconToSequence(15), -1);
    EXPECT_EQ(Sequence(), (std::vector<int>{10, 11, 12, 13, 14}));
    EXPECT_EQ(plat::GetSoundLog().size(), 1u);
}

TEST_F(SequenceEngineTest, AThemeGoesInFrontOfEveryNewSequence) {
    status.ThemeIcon1.SetClamped(1);
    status.ThemeIcon2.SetClamped(2);
    status.Theme.SetClamped(2);
    // The theme settings alone do not touch the current sequence; the reset puts {1, 2} into it,
    // which already gives the state of a stored sequence with a longer one.
    ResetSequence(1, 1, 0);
    EXPECT_EQ(seq_state, SEQ_COMPLETE_PREFIX);
    SResult three = Press(3);
    EXPECT_EQ(three.message, "one two three");
    EXPECT_EQ(Press(3).message, "one two three") << "the theme is put in front again";
    // The sequence before was complete, so 4 is looked up behind the theme as {1, 2, 4}, which is
    // not stored.
    EXPECT_EQ(Press(4).state, SEQ_NO_MATCH);
}

// The theme functions name their icons in parameter bytes, each the icon code plus 64.
TEST_F(SequenceEngineTest, VocabularyMaskingRefusesAThemeItHides) {
    ASSERT_EQ(DeleteDbRecord(ORV_AREA, "\x01\x05", 2), DB_OK);
    // Stores {1, 5} again with the last argument 1, which marks the record as masked; the other
    // records here are stored with 0.
    ASSERT_EQ(StoreDbRecord(ORV_AREA, "\x01\x05", 2, "one five", 8, nullptr, nullptr, 0, DB_NO_COLOR, nullptr,
                            nullptr, 1),
              DB_OK);
    status.VocabMasking.SetClamped(1);
    masks_dirty = 1;
    fn_par[0] = char(64 + 1);
    fn_par[1] = char(64 + 5);
    // A return of 1 tells of a theme refused by masking, and the theme stays at 0. With {1, 2},
    // which is not masked, the same call returns 0 and sets it.
    EXPECT_EQ(SetIconTheme(2), 1) << "the pair leads only to a masked record";
    EXPECT_EQ(status.Theme, 0);
    fn_par[1] = char(64 + 2);
    EXPECT_EQ(SetIconTheme(2), 0);
    EXPECT_EQ(status.Theme, 2);
}

TEST_F(SequenceEngineTest, IconThemeFunctionsTakeTheirIconsFromTheParameterBytes) {
    fn_par[0] = char(64 + 1);
    fn_par[1] = char(64 + 2);
    EXPECT_EQ(SetIconTheme(2), 0);
    EXPECT_EQ(Sequence(), (std::vector<int>{1, 2}));
    EXPECT_EQ(Press(3).message, "one two three");
    // With a count of one, the second parameter byte, still naming icon 2, is ignored: the theme
    // is {1} and icon 5 completes {1, 5}.
    EXPECT_EQ(SetIconTheme(1), 0);
    EXPECT_EQ(Press(5).message, "one five");

    struct SCase {
        const char* what;
        int count;
        int first;
        int second;
    };
    // 63 - 64 gives icon -1, and the second case names icon 144. The last two cases have valid
    // bytes, so the count alone causes the refusal.
    const SCase refused[] = {
        {"below the icon codes", 1, 63, 0},
        {"past the core icons", 2, 65, 64 + 144},
        {"no icons", 0, 65, 65},
        {"three icons", 3, 65, 65},
    };
    for (const SCase& c : refused) {
        plat::ClearSoundLog();
        fn_par[0] = char(c.first);
        fn_par[1] = char(c.second);
        // The return is 0 here as well as for an accepted theme, so it does not tell the two
        // apart. The beep and the unchanged theme {1} from the call above do.
        EXPECT_EQ(SetIconTheme(c.count), 0) << c.what;
        EXPECT_EQ(plat::GetSoundLog().size(), 1u) << c.what;
        EXPECT_EQ(status.Theme, 1) << c.what;
        EXPECT_EQ(status.ThemeIcon1, 1) << c.what;
    }
    fn_par[0] = fn_par[1] = 0;
}

TEST_F(SequenceEngineTest, SetThemeHereTakesTheSequenceButNotTheIconThatChoseAMessage) {
    // A marker that no message uses: if it has changed after a press, that press logged a message.
    log_tag = "???";
    Press(1);
    SetThemeHere();
    EXPECT_EQ(status.Theme, 1);
    EXPECT_EQ(status.ThemeIcon1, 1);
    EXPECT_EQ(Sequence(), (std::vector<int>{1}));

    status.Theme.SetClamped(0);
    // Needed after clearing the theme, since the sequence still holds icon 1 and 7 would not be
    // looked up alone.
    ResetSequence(1, 0, 0);
    log_tag = "???";
    Press(7);
    EXPECT_STREQ(log_tag, "SEM") << "the message of a stored sequence is logged as the sequence's text";
    SetThemeHere();
    EXPECT_EQ(status.Theme, 0) << "the completed sequence {7} leaves no theme";
    log_tag = "???";
}

TEST_F(SequenceEngineTest, DeletingIconsStepsBackThroughTheStates) {
    Press(1);
    Press(2);
    EXPECT_EQ(DeleteLastIcon(0), 1);
    EXPECT_EQ(Sequence(), (std::vector<int>{1}));
    EXPECT_EQ(seq_state, SEQ_PREFIX);
    DeleteLastIcon(0);
    EXPECT_EQ(seq_state, SEQ_EMPTY);
    DeleteLastIcon(0);
    EXPECT_EQ(seq_state, SEQ_EMPTY);
    // If icon 1 were still there, this would complete {1, 5}. On its own, 5 begins nothing.
    EXPECT_EQ(Press(5).state, SEQ_NO_MATCH);
}

// Area 2 links sequences to activities: {48} + sequence, the activity in one byte or two (each plus 1).
TEST_F(SequenceEngineTest, ALinkedSequenceShowsItsActivityUntilTheSequenceMovesOn) {
    // A single byte is the activity number itself, here 5. The two bytes 2 and 3 of the next
    // record give 1 + 2 * 64 = 129.
    ASSERT_EQ(Store(SPELL_AREA, std::string("\x30\x01", 2), "\x05"), DB_OK);
    ASSERT_EQ(Store(SPELL_AREA, std::string("\x30\x01\x05", 3), "\x02\x03"), DB_OK);
    ASSERT_EQ(Store(SPELL_AREA, std::string("\x30\x07", 2), "\x01\x02\x03"), DB_OK);
    for (int activity : {5, 1 | 2 << 6})
        ASSERT_EQ(
            CreateActivityHeader("", std::to_string(activity).c_str(), "", 1, 0, activity, 0xFFFFFF, -1),
            DB_OK);
    temp_activity = -1;
    Press(1);
    EXPECT_EQ(temp_activity, 5);
    Press(5);
    EXPECT_EQ(temp_activity, 1 | 2 << 6) << "two bytes: (b0 - 1) | (b1 - 1) << 6";
    DeleteLastIcon(0);
    EXPECT_EQ(temp_activity, 5) << "deleting an icon shows the shorter sequence's activity";
    Press(2);
    EXPECT_EQ(temp_activity, -1) << "{1, 2} has no link: the activity ends";
    Press(7);  // matches nothing
    // The first 7 made {1, 2, 7}; only this second one starts the sequence {7}, whose link holds
    // three bytes.
    Press(7);
    EXPECT_EQ(temp_activity, -1) << "a three-byte message names no activity";

    Press(1);
    ASSERT_EQ(temp_activity, 5);
    ResetSequence(0, 0, 0);
    EXPECT_EQ(temp_activity, -1) << "a new sequence ends the activity the old one showed";
    EXPECT_EQ(act_row_drawn, 1) << "and the row is drawn again";

    // {1} is linked to activity 5 but has no message, so the result is null, and temp_activity
    // shows that the lookup had no side effect.
    EXPECT_EQ(EvaluateKeySequence(KeyOf(1)), nullptr);
    EXPECT_EQ(temp_activity, -1) << "evaluating a key shows no activity";
    status.DynAct.SetClamped(0);
    Press(1);
    EXPECT_EQ(temp_activity, -1) << "dynamic activities off";
}

TEST_F(SequenceEngineTest, EvaluatingAKeyLeavesTheSequenceAsItWas) {
    Press(1);
    const std::vector<int> before = Sequence();
    char* message = EvaluateKeySequence(KeyOf(5));
    ASSERT_NE(message, nullptr);
    EXPECT_STREQ(message, "one five");
    FreeBuffer(&message);
    EXPECT_EQ(Sequence(), before);
    EXPECT_EQ(seq_state, SEQ_PREFIX);
    EXPECT_EQ(EvaluateKeySequence(KeyOf(8) + 16), nullptr) << "no match";
    EXPECT_EQ(Sequence(), before);

    // The same key gave "one five" above, so its new contents alone make the result null.
    key_table[KeyOf(5)].Contents.SetBytes(reinterpret_cast<const uint8_t*>("tool"));
    EXPECT_EQ(EvaluateKeySequence(KeyOf(5)), nullptr) << "a tool key has no sequence";
    EXPECT_EQ(EvaluateKeySequence(200), nullptr);
}

TEST_F(SequenceEngineTest, ARecordWithARecordingIsRememberedForRecordedSpeech) {
    ASSERT_EQ(
        StoreDbRecord(ORV_AREA, "\x08", 1, "hi", 2, nullptr, nullptr, 1, DB_NO_COLOR, nullptr, nullptr, 0),
        DB_OK);
    // Cleared first, so that the 1 below can only come from this press. The record was stored with
    // its recording argument set to 1.
    recorded_seq_len = 0;
    EXPECT_EQ(Press(8).message, "hi");
    EXPECT_EQ(recorded_seq_len, 1);
    EXPECT_EQ(recorded_seq[0], 8);
}

TEST_F(SequenceEngineTest, PredictionMarksTheKeysThatCanContinue) {
    key_table[0x30].Contents.SetBytes(reinterpret_cast<const uint8_t*>("tool"));
    key_table[0x31].Hidden.SetClamped(1);

    ResetIconPrediction(1);  // first level: the first icons of stored sequences
    EXPECT_EQ(pred_keys[KeyOf(1)], PRED_CONTINUES);
    EXPECT_EQ(pred_keys[KeyOf(7)], PRED_COMPLETES);
    EXPECT_EQ(pred_keys[KeyOf(2)], 0);
    EXPECT_EQ(pred_keys[0x30], PRED_TEXT_KEY);
    EXPECT_EQ(pred_keys2[0x31], 1);
    EXPECT_EQ(drawn_keys[3][1].kind, KEY_EMPTY);
    EXPECT_EQ(drawn_keys[3][1].prediction, PREDICT_HIDDEN);
    EXPECT_GT(keys_changed, 0);
    // Nothing changed between the two calls, so the second finds no key to redraw.
    ResetIconPrediction(1);
    EXPECT_EQ(keys_changed, 0) << "keys are redrawn only when what they show changes";

    Press(1);
    // The two flags are separate bits and can stand together: {1, 2} is stored and also begins {1,
    // 2, 3}.
    EXPECT_EQ(pred_keys[KeyOf(2)], PRED_CONTINUES | PRED_COMPLETES);
    EXPECT_EQ(pred_keys[KeyOf(5)], PRED_COMPLETES);
    EXPECT_STREQ(drawn_keys[1][5].label, "one five") << "a completing key shows its message";
    EXPECT_EQ(drawn_keys[1][5].kind, PRED_COMPLETES);
    EXPECT_EQ(pred_keys[KeyOf(7)], 0);
    EXPECT_EQ(pred_keys[KeyOf(1)], 0);

    Press(2);
    EXPECT_EQ(pred_keys[KeyOf(3)], PRED_COMPLETES);
    EXPECT_EQ(pred_keys[KeyOf(2)], 0);
    Press(3);  // complete: the next icon starts afresh, so the first level shows again
    EXPECT_EQ(pred_keys[KeyOf(1)], PRED_CONTINUES);
    EXPECT_EQ(pred_keys[KeyOf(3)], 0);
}

// A key that completes a sequence takes the record's colour, transparent flag included; a key that only
// continues keeps its own.
TEST_F(SequenceEngineTest, CompletingKeysTakeTheRecordsColour) {
    // The array has no terminating zero, so the length 2 has to be passed with it.
    const char key[] = {1, 6};
    ASSERT_EQ(StoreDbRecord(ORV_AREA, key, 2, "one six", 7, nullptr, nullptr, 0, int(0x80336699u), nullptr,
                            nullptr, 0),
              DB_OK);
    key_table[KeyOf(2)].Color.SetClamped(0x00FF00);
    key_table[KeyOf(2)].Transparent.SetClamped(0);
    Press(1);
    // The top bit of 0x80336699 is the transparent flag and 0x336699 the colour; the drawn key
    // keeps both.
    EXPECT_EQ(drawn_keys[1][6].colour, 0x80336699u);
    EXPECT_EQ(drawn_keys[1][2].colour, 0x00FF00u) << "continues too: the stored colour is not used";
}

TEST_F(SequenceEngineTest, CategoryRecordsGiveMidSequenceKeysTheirOwnLabel) {
    // The key is the byte 0xC4 followed by the sequence {1, 2}. The record has no message, just an
    // icon name, a label and a colour for the key that leads to {1, 2}.
    ASSERT_EQ(StoreDbRecord(ORV_AREA, "\xC4\x01\x02", 3, "", 0, "FOOD", "Food words", 0, 0x00FF00, nullptr,
                            nullptr, 0),
              DB_OK);
    Press(1);
    EXPECT_STREQ(drawn_keys[1][2].label, "Food words");
    EXPECT_STREQ(drawn_keys[1][2].iconName, "FOOD");
    EXPECT_EQ(drawn_keys[1][2].colour, 0x00FF00u);
    status.DoMidSeqCats.SetClamped(0);
    // Works the keys out again, so that the setting just switched off takes effect on the drawn
    // labels.
    ResetIconPrediction(0);
    EXPECT_STRNE(drawn_keys[1][2].label, "Food words");
}

}  // namespace
