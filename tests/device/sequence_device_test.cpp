// Scripted runs of the starter vocabulary: touching the core keys of the screen builds icon sequences,
// complete ones are played, and the keys that can continue are marked.
#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/Settings.h"
#include "base/buffer.h"
#include "base/fncodes.h"
#include "base/msgtext.h"
#include "platform/beep.h"
#include "runtime/function.h"
#include "runtime/globals.h"
#include "runtime/keyqueue.h"
#include "screen/Editor.h"
#include "screen/keygrid.h"
#include "screen/keytable.h"
#include "screen/menu.h"
#include "screen/seqentry.h"
#include "tests/support/device_script.h"
#include "tests/support/testsupport.h"
#include "vocab/dbase.h"
#include "vocab/iconpred.h"
#include "vocab/orvndl.h"
#include "vocab/wordpred.h"
#include "vocab/wp_displ.h"

namespace {

using testsupport::CDeviceScript;

// Finds keys by the picture they show and drives them as a user would, with a simulated click that
// is worked off before the test looks at the outcome. The results are read from shared globals:
// seq_state and icon_seq_len for the sequence, pred_keys and pred_keys2 for the marks, drawn_keys
// for the screen. The modal tests further down queue their keys first, because the entry call
// returns only when the entry has ended. Settings and key table are globals too, so they are put
// back after each test.
class SequenceDeviceTest : public testing::Test {
protected:
    // Tests overwrite settings and key contents in place; without both resets the next test would
    // start with this one's function keys and modes.
    void TearDown() override {
        status.SetDefaults();
        ResetKeyTable();
    }

    // The location of the core key that shows a picture, or -1.
    static int KeyShowing(const char* picture) {
        // Takes the first match from location 0 upwards. A key that has text is passed over even
        // if its picture fits.
        for (int location = 0; location < KEY_TABLE_SIZE; ++location) {
            if (std::string(key_table[location].IconFile) == picture && !key_table[location].bHasText())
                return location;
        }
        // Touch checks for this value, but MaskStoredSequence, Post and FunctionKey index or post
        // with the result directly, so they need a picture that is on the screen.
        return -1;
    }

    // Touches the middle of the key that shows the picture.
    static void Touch(CDeviceScript& device, const char* picture) {
        // A fatal assertion leaves only this helper, not the test that called it: nothing is
        // clicked, and the test goes on with its failure recorded.
        const int location = KeyShowing(picture);
        ASSERT_GE(location, 0) << picture;
        TouchLocation(device, location);
    }
    static void TouchLocation(CDeviceScript& device, int location) {
        int x = 0;
        int y = 0;
        // Position and key size must come from the same layout, so status.Locations selects both.
        // Half the width and height are added to the position to hit the middle of the key.
        GetCellPosition(location, status.Locations, &x, &y);
        const SKeyGeometry& geometry = screen_layout[int(status.Locations)];
        ASSERT_TRUE(device.Click(x + geometry.key_width / 2, y + geometry.key_height / 2)) << location;
        // The click is only input until the device has run; waiting here lets callers check the
        // state straight after a touch.
        device.RunUntilIdle();
    }
    // A stored sequence masked as the masking tool leaves it: the same record with its masked bit.
    static void MaskStoredSequence(std::initializer_list<const char*> pictures) {
        // The record key is one byte per icon, in the order of touching: "i", "want", "apple" make
        // a key of three bytes.
        std::string key;
        for (const char* picture : pictures)
            key += char(int(key_table[KeyShowing(picture)].Icon));
        const int key_len = int(key.size());
        char* message = nullptr;
        // The message has to be fetched before the record is deleted, since the same text is
        // stored again below.
        const int length = FetchDbRecord(ORV_AREA, key.data(), key_len, &message, nullptr, nullptr, nullptr,
                                         nullptr, nullptr, nullptr, nullptr);
        ASSERT_GT(length, 0);
        ASSERT_EQ(DeleteDbRecord(ORV_AREA, key.data(), key_len), DB_OK);
        // The last argument sets the masked bit; key, message and length are those of the deleted
        // record.
        ASSERT_EQ(StoreDbRecord(ORV_AREA, key.data(), key_len, message, length, nullptr, nullptr, 0,
                                DB_NO_COLOR, nullptr, nullptr, 1),
                  DB_OK);
        // The fetched buffer belongs to the caller and is still read by the store call, so it is
        // released only now.
        FreeBuffer(&message);
    }
};

TEST_F(SequenceDeviceTest, TouchingTheKeysOfAStoredSequencePlaysItsMessage) {
    CDeviceScript device;
    ASSERT_EQ(status.SpCom, 2) << "the starter vocabulary starts in icon-sequence mode";
    Touch(device, "i");
    EXPECT_EQ(device.GetPlayedText(), "") << "a beginning waits for more keys";
    EXPECT_EQ(seq_state, SEQ_PREFIX);
    Touch(device, "want");
    EXPECT_EQ(device.GetPlayedText(), "");
    Touch(device, "eat");
    EXPECT_EQ(device.GetPlayedText(), "I want to eat. ");

    // Empties the logs so that the text compared below is that of the second sequence alone.
    device.ClearLogs();
    Touch(device, "question");
    Touch(device, "bathroom");
    EXPECT_EQ(device.GetPlayedText(), "Where is the bathroom? ") << "the next key began a new sequence";
}

// The message goes in at the caret as it is stored: the blank between words is the user's to type.
TEST_F(SequenceDeviceTest, AMessageIsPutInAtTheCaretAsItIsStored) {
    const struct {
        const char* typed;
        const char* expected;
    } cases[] = {
        {"abc", "abcI want to eat. "},
        {"abc ", "abc I want to eat. "},
        {"", "I want to eat. "},
    };
    for (const auto& c : cases) {
        // A new device for each case, so that text typed or played in one case is not in the
        // window of the next.
        CDeviceScript device;
        device.TypeText(c.typed);
        // The typed letters must be in the message window before the first icon is touched, or
        // they would not stand in front of the message.
        device.RunUntilIdle();
        Touch(device, "i");
        Touch(device, "want");
        Touch(device, "eat");
        EXPECT_EQ(device.GetPlayedText(), c.expected) << '"' << c.typed << '"';
    }
}

// No stored sequence begins with "i", "apple". If those two icons were kept, "hello" would become
// the third icon of a dead sequence and play nothing.
TEST_F(SequenceDeviceTest, ASequenceThatMatchesNothingPlaysNothingAndTheNextKeyStartsAfresh) {
    CDeviceScript device;
    Touch(device, "i");
    Touch(device, "apple");
    EXPECT_EQ(seq_state, SEQ_NO_MATCH);
    EXPECT_EQ(device.GetPlayedText(), "");
    Touch(device, "hello");
    EXPECT_EQ(device.GetPlayedText(), "Hello! ");
}

// "clear" empties the message window and drops a started sequence: the next key starts afresh.
TEST_F(SequenceDeviceTest, ClearDropsAStartedSequence) {
    CDeviceScript device;
    Touch(device, "i");
    ASSERT_EQ(seq_state, SEQ_PREFIX);
    // ExecuteFunction takes the function to run from the global fn_code, so the code is set before
    // the call.
    fn_code = FN_CLEAR_DISPLAY;
    ExecuteFunction(1);
    EXPECT_EQ(icon_seq_len, 0);
    Touch(device, "hello");
    EXPECT_EQ(device.GetPlayedText(), "Hello! ");
}

TEST_F(SequenceDeviceTest, PredictionMarksTheKeysThatCanContinue) {
    CDeviceScript device;
    Touch(device, "i");
    const int want = KeyShowing("want");
    const int sad = KeyShowing("sad");
    const int apple = KeyShowing("apple");
    // The three outcomes after "i": "want" leads on to longer sequences, "sad" ends one, and no
    // sequence goes on with "apple".
    EXPECT_EQ(pred_keys[want], PRED_CONTINUES);
    EXPECT_EQ(pred_keys[sad], PRED_COMPLETES);
    EXPECT_EQ(pred_keys[apple], 0);
    // drawn_keys is indexed by row and column, 16 columns to a row: location 35 is row 35 >> 4 =
    // 2, column 35 & 15 = 3.
    EXPECT_STREQ(drawn_keys[sad >> 4][sad & 15].label, "I am sad. ") << "a completing key shows its message";
    EXPECT_EQ(drawn_keys[apple >> 4][apple & 15].kind, 0) << "drawn as a key that cannot continue";

    // The marks are worked out anew after each icon: "apple" now completes a sequence, while
    // "sad", which completed one before, is no longer possible.
    Touch(device, "want");
    EXPECT_EQ(pred_keys[apple], PRED_COMPLETES);
    EXPECT_EQ(pred_keys[sad], 0);
    Touch(device, "apple");
    EXPECT_EQ(device.GetPlayedText(), "I want an apple. ");
    EXPECT_NE(pred_keys[KeyShowing("i")], 0) << "after a message every first key is offered again";
}

TEST_F(SequenceDeviceTest, VocabularyMaskingHidesAMaskedSequenceAndOffersTheOthers) {
    CDeviceScript device;
    MaskStoredSequence({"i", "sad"});
    // Only one of the sequences through "want" is masked; "i", "want", "eat" stays open, which is
    // why "want" must still be offered below.
    MaskStoredSequence({"i", "want", "apple"});
    // Two core keys become the keys VOCABULARY-MASKING-ON and -OFF.
    const int masking_on = KeyShowing("car");
    const int masking_off = KeyShowing("bed");
    // The key text is a function mark, the function code and a closing 0.
    key_table[masking_on].Contents.SetBytes(std::array<uint8_t, 3>{FUNC_MARK, 210, 0}.data());
    key_table[masking_off].Contents.SetBytes(std::array<uint8_t, 3>{FUNC_MARK, 211, 0}.data());
    const int sad = KeyShowing("sad");
    const int want = KeyShowing("want");
    const int apple = KeyShowing("apple");

    TouchLocation(device, masking_on);
    EXPECT_EQ(status.VocabMasking, 1);
    Touch(device, "i");
    // pred_keys2 holds 1 for a key hidden by masking and 0 otherwise, separately from the continue
    // and complete marks in pred_keys.
    EXPECT_EQ(pred_keys2[sad], 1) << "the masked sequence is not offered";
    EXPECT_EQ(drawn_keys[sad >> 4][sad & 15].kind, KEY_EMPTY);
    EXPECT_EQ(drawn_keys[sad >> 4][sad & 15].prediction, PREDICT_BLANK) << "drawn blank";
    EXPECT_EQ(pred_keys[want], PRED_CONTINUES) << "an unmasked sequence still is";
    EXPECT_EQ(pred_keys2[want], 0);
    TouchLocation(device, sad);
    EXPECT_EQ(device.GetPlayedText(), "") << "a masked key cannot be chosen";
    Touch(device, "want");
    EXPECT_EQ(pred_keys2[apple], 1) << "the third icon of a masked sequence is not offered";
    EXPECT_EQ(pred_keys[KeyShowing("eat")], PRED_COMPLETES);
    Touch(device, "eat");
    EXPECT_EQ(device.GetPlayedText(), "I want to eat. ");

    device.ClearLogs();
    // The record still has its masked bit; only the mode changes, and the same sequence is offered
    // and played again.
    TouchLocation(device, masking_off);
    Touch(device, "i");
    EXPECT_EQ(pred_keys2[sad], 0);
    EXPECT_EQ(pred_keys[sad], PRED_COMPLETES);
    Touch(device, "sad");
    EXPECT_EQ(device.GetPlayedText(), "I am sad. ");
}

// While a predicting sequence entry runs, predictive selection does not narrow what touch, dwell and scanning
// may choose; afterwards it does again.
TEST_F(SequenceDeviceTest, APredictingSequenceEntryLeavesEveryKeySelectable) {
    CDeviceScript device;
    status.PredSel.SetClamped(1);
    status.IconPred.SetClamped(1);
    const int apple = KeyShowing("apple");
    // Neither 0 nor 1, so a step that never ran cannot be taken for a result.
    int during = -1;
    // The step runs while the entry waits for input, the only time its effect on GetKeyScanMark
    // can be seen. The cancel key it pushes lets the call below return.
    device.AtIdleWaits({[&] {
        pred_keys[apple] = 0;
        during = GetKeyScanMark(apple);
        PushKeyEvent(SEQUENCE_CANCEL_KEY, 1);
    }});
    EnterIconSequence("Select sequence", 45, 0, 1);
    EXPECT_EQ(during, 1);
    // Cleared again, so that the check does not depend on the marks the entry left behind; the
    // same 0 that was ignored during the entry now counts.
    pred_keys[apple] = 0;
    EXPECT_EQ(GetKeyScanMark(apple), 0) << "after the entry";
}

// Modal entry of a sequence, as the store functions use it.
class ModalSequenceTest : public SequenceDeviceTest {
protected:
    // With this set, an entry that runs out of queued input gives up instead of waiting for a
    // user; SelectOneIcon then returns -1.
    void SetUp() override { SetReturnWhenIdle(true); }
    // The base TearDown has to be called by hand, as this override replaces it; without it the
    // function keys made by the tests would remain.
    void TearDown() override {
        SetReturnWhenIdle(false);
        SequenceDeviceTest::TearDown();
    }
    // Turns the key showing a picture into a tool key that runs a function (the status keys of the
    // sequence screen need the status bar).
    static int FunctionKey(const char* picture, int code) {
        const int location = KeyShowing(picture);
        // The code takes one byte and must not be 0, which would end the key text early.
        const uint8_t text[] = {FUNC_MARK, uint8_t(code), 0};
        key_table[location].Contents.SetBytes(text);
        return location;
    }
    // Only queues the keys. They are taken by the entry that is called next, or by the one already
    // waiting when a step posts them.
    static void Post(std::initializer_list<const char*> pictures) {
        for (const char* picture : pictures)
            PostKey(KeyShowing(picture));
    }
    static std::string Pictures() {
        std::string names;
        // The sequence holds icon numbers, not locations; key_index_map leads from an icon to its
        // key, whose picture gives the name.
        for (int i = 0; i < icon_seq_len; ++i)
            names += std::string(names.empty() ? "" : " ") +
                     static_cast<const char*>(key_table[key_index_map[icon_seq[i]]].IconFile);
        return names;
    }
};

TEST_F(ModalSequenceTest, OkEndsTheEntryAndKeepsTheSequenceAndCancelGivesNothing) {
    CDeviceScript device;
    const int ok = FunctionKey("car", 45);
    const int cancel = FunctionKey("bed", 112);
    Post({"i", "want"});
    PostKey(ok);
    // 45 is the end code: the key carrying that function ends the entry with result 2. A cancelled
    // entry gives 0, and one ended by a complete stored sequence gives 1.
    EXPECT_EQ(EnterIconSequence("Select sequence", 45, 0, 1), 2);
    EXPECT_EQ(Pictures(), "i want");
    EXPECT_EQ(device.GetPlayedText(), "") << "nothing is spoken while a sequence is entered";

    Post({"i"});
    PostKey(cancel);
    EXPECT_EQ(EnterIconSequence("Select sequence", 45, 0, 1), 0);
}

// The PC's F1 shows help and comes back to the entry; Esc cancels it, as the Cancel status key does.
TEST_F(ModalSequenceTest, F1ShowsHelpAndEscCancelsTheEntry) {
    CDeviceScript device;
    bool help_shown = false;
    Post({"i"});
    // One step runs at each idle wait: the first opens the help from the entry, the second runs
    // inside the help, the third is back in the entry and cancels it.
    device.AtIdleWaits({CDeviceScript::PressStep("F1"),
                        [&] {
                            help_shown = in_menu != 0;
                            CDeviceScript::PressStep("Escape")();  // leaves the help
                        },
                        CDeviceScript::PressStep("Escape")});
    EXPECT_EQ(EnterIconSequence("Select sequence", 45, 0, 1), 0);
    EXPECT_TRUE(help_shown);
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    Post({"apple"});
    EXPECT_EQ(SelectOneIcon("Select Icon for 1-icon theme", 0), key_table[KeyShowing("apple")].Icon)
        << "the entry after help works as before";
}

// The help over the entry has none of the entry's status keys: a touch where Cancel stood reaches nothing
// (it was handed to the help's menu as an item it does not have); back in the entry they stand again.
TEST_F(ModalSequenceTest, TheHelpOverTheEntryTakesNoTouchOfItsStatusKeys) {
    CDeviceScript device;
    testsupport::CConsistencyReports reports;
    const int ok = FunctionKey("car", 45);
    plat::RECT cancel{};
    bool help_shown = false, keys_back = false;
    Post({"i"});
    device.AtIdleWaits({[&] {
                            // The rectangle of Cancel must be read before F1, while the entry's
                            // status keys still stand.
                            cancel = status_keys.KeyFace(2);
                            CDeviceScript::PressStep("F1")();
                        },
                        [&] {
                            device.Click((cancel.left + cancel.right) / 2, (cancel.top + cancel.bottom) / 2);
                            help_shown = in_menu != 0;
                            CDeviceScript::PressStep("Escape")();  // leaves the help
                        },
                        [&] {
                            // Back in the entry, the remaining keys are queued from here, so that
                            // they reach the entry and not the help.
                            keys_back = bStatusBarHasItems() == 1;
                            Post({"want"});
                            PostKey(ok);
                        }});
    EXPECT_EQ(EnterIconSequence("Select sequence", 45, 0, 1), 2);
    EXPECT_EQ(Pictures(), "i want") << "the icons chosen before the help are kept";
    EXPECT_TRUE(help_shown) << "the touch left the help standing";
    EXPECT_TRUE(keys_back);
    EXPECT_EQ(reports.Take(), std::vector<std::string>{});
}

TEST_F(ModalSequenceTest, AStoredSequenceEndsTheEntryWithoutAnEndCode) {
    CDeviceScript device;
    Post({"i", "want", "apple"});
    // With 0 there is no end code, so the entry ends by itself as soon as the icons make up a
    // stored sequence.
    EXPECT_EQ(EnterIconSequence("Select sequence", 0, 0, 1), 1);
    EXPECT_EQ(Pictures(), "i want apple");
}

TEST_F(ModalSequenceTest, DeleteTakesBackTheIconThatMatchedNothing) {
    CDeviceScript device;
    const int delete_icon = FunctionKey("tv", 138);
    const int ok = FunctionKey("car", 45);
    Post({"i", "apple"});
    PostKey(delete_icon);
    Post({"sad"});
    PostKey(ok);
    // "i", "sad" is complete before OK is read, yet the entry waits for its end code: the result
    // is 2, not 1.
    EXPECT_EQ(EnterIconSequence("Select sequence", 45, 0, 1), 2);
    EXPECT_EQ(Pictures(), "i sad");
    EXPECT_EQ(seq_state, SEQ_COMPLETE);
}

TEST_F(ModalSequenceTest, SelectOneIconGivesTheFirstIconOrMinusOne) {
    CDeviceScript device;
    const int cancel = FunctionKey("bed", 112);
    Post({"apple"});
    EXPECT_EQ(SelectOneIcon("Select Icon for 1-icon theme", 0), key_table[KeyShowing("apple")].Icon);
    PostKey(cancel);
    EXPECT_EQ(SelectOneIcon("Select Icon for 1-icon theme", 0), -1);
    EXPECT_EQ(SelectOneIcon("Select Icon for 1-icon theme", 0), -1) << "no input left";
}

TEST_F(ModalSequenceTest, TheStatusKeysDeleteConfirmAndCancelWhileTheEditorIsHidden) {
    CDeviceScript device;
    bool screen_shown = false;
    // The status keys and the hidden editor exist only while the entry runs, so they are looked
    // at, and the keys posted, from inside its wait.
    device.WhenWaiting([&screen_shown] {
        screen_shown = bStatusBarHasItems() && !crntedit->bIsVisible();
        Post({"i", "want", "apple"});
        PostKey(SEQUENCE_DELETE_KEY);
        PostKey(SEQUENCE_OK_KEY);
    });
    EXPECT_EQ(EnterIconSequence("Select sequence", 45, 0, 1), 2);
    EXPECT_TRUE(screen_shown);
    // Delete took back "apple", although it had completed a stored sequence.
    EXPECT_EQ(Pictures(), "i want");
    EXPECT_FALSE(bStatusBarHasItems());
    EXPECT_TRUE(crntedit->bIsVisible());

    Post({"i"});
    PostKey(SEQUENCE_CANCEL_KEY);
    EXPECT_EQ(EnterIconSequence("Select sequence", 45, 0, 1), 0);
}

// A key text that stores a sequence names its icons with ACTIVATE-KEY items and ends it with OK.
TEST_F(ModalSequenceTest, AKeyTextBeingPlayedGivesTheSequenceItsKeysAndEndCode) {
    CDeviceScript device;
    const auto activate = [](const char* picture) {
        // The location is stored plus one, so location 0 becomes byte 1 and not a 0 that would end
        // the text.
        return std::string{char(FUNC_MARK_ARG1), char(88), char(KeyShowing(picture) + 1)};
    };
    std::string text = "ab" + activate("i") + std::string{char(FUNC_MARK), char(58)} + activate("want") +
                       std::string{char(FUNC_MARK), char(45)} + "after";
    // Playing reads straight from the local string, which must therefore live until the entry has
    // returned; both pointers are cleared at the end of the test.
    key_text_buf = text.data();
    key_text_pos = key_text_buf;
    EXPECT_EQ(EnterIconSequence("Select sequence", 45, 0, 1), 2);
    EXPECT_EQ(Pictures(), "i want") << "plain text and other functions are passed over";
    // Reading stops just behind the end code, leaving the rest of the key text to be played.
    EXPECT_STREQ(key_text_pos, "after");
    key_text_buf = key_text_pos = nullptr;
}

TEST_F(ModalSequenceTest, ThemeIconsGoIntoTheParameterBytesOfTheFunction) {
    CDeviceScript device;
    const int cancel = FunctionKey("bed", 112);
    const int apple = key_table[KeyShowing("apple")].Icon;
    const int want = key_table[KeyShowing("want")].Icon;
    Post({"apple"});
    ASSERT_EQ(SelectThemeIcons(1), 1);
    // The parameter byte is the icon number plus 64. It is compared as unsigned: icon 100 gives
    // 164, which a signed char would show as -92.
    EXPECT_EQ(uint8_t(fn_par[0]), apple + 64);

    Post({"want", "apple"});
    ASSERT_EQ(SelectThemeIcons(2), 1);
    EXPECT_EQ(uint8_t(fn_par[0]), want + 64);
    EXPECT_EQ(uint8_t(fn_par[1]), apple + 64);

    Post({"want"});
    PostKey(cancel);
    EXPECT_EQ(SelectThemeIcons(2), 0);
    EXPECT_EQ(uint8_t(fn_par[0]), want + 64) << "a cancelled choice leaves the parameters alone";

    // A user key gives its function to SelectOneIcon, but is no icon for a theme.
    const uint8_t toolbox[] = {FUNC_MARK, 149, 0};
    status.Udk1.SetBytes(toolbox);
    PostKey(USER_KEY1);
    EXPECT_EQ(SelectOneIcon("Select the target icon", 0), 149);
    // Empties the sound log so that the count below covers the theme choice alone.
    plat::ClearSoundLog();
    PostKey(USER_KEY1);
    // The refused user key does not end the choice; "apple", next in the queue, is taken as the
    // icon.
    Post({"apple"});
    EXPECT_EQ(SelectThemeIcons(1), 1);
    EXPECT_EQ(uint8_t(fn_par[0]), apple + 64);
    EXPECT_EQ(plat::GetSoundLog().size(), 1u) << "the user key was refused with the error beep";
}

// GOTO-SPELL shows the spelling page. A word spelled there, typed or finished by a predicted word, keeps it
// unless "Spell One Word" is on: then the word ends spelling and the core keys come back.
TEST_F(SequenceDeviceTest, TheSpellingPageStaysAfterAWordUnlessSpellOneWordIsOn) {
    for (const int one_word : {0, 1}) {
        for (const bool predicted : {false, true}) {
            CDeviceScript device;
            status.SpellOneWord.SetClamped(one_word);
            status.WpActive.SetClamped(1);  // switched on on the core keys
            fn_code = 132;
            ExecuteFunction(1);
            EXPECT_EQ(int(status.SpCom), one_word ? SPELL_MODE : PAGE_MODE);
            device.TypeText("th");
            device.RunUntilIdle();
            // Two ways to finish "th": the first predicted word is chosen, or "e" and a blank are
            // typed.
            if (predicted) {
                ASSERT_EQ(wp_visible, 1);
                PostKey(WP_FIRST_SLOT_KEY);
            } else {
                device.TypeText("e ");
            }
            device.RunUntilIdle();
            const std::string played = device.GetPlayedText();
            // The predicted word is not fixed, so only its form is checked: longer than three
            // characters and closed by a blank, as "the " is.
            EXPECT_TRUE(played.size() > 3 && played.back() == ' ') << played;
            EXPECT_EQ(bIsCommMode(), one_word == 1)
                << "Spell One Word " << one_word << ", predicted " << predicted;
            // Function 133 must end in the core keys from either state, also when the finished
            // word has already brought them back.
            fn_code = 133;
            ExecuteFunction(1);
            EXPECT_EQ(int(status.SpCom), COMM_MODE);
            // TearDown runs only after all four rounds, so each round puts the settings back
            // itself.
            status.SetDefaults();
        }
    }
}

}  // namespace
