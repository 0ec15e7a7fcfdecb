// Activity records on an empty activity area of the started device: headers and their damage, the order
// list, numbering, the choice row's walk, and picture prediction.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/Settings.h"
#include "base/buffer.h"
#include "base/fncodes.h"
#include "base/msgtext.h"
#include "platform/msgbox.h"
#include "screen/activity.h"
#include "screen/manageactivities.h"
#include "tests/support/device_script.h"
#include "tests/support/fuzz_campaign.h"
#include "tests/support/testsupport.h"
#include "vocab/dbase.h"

// Drives activity records through storing, reading, numbering, ordering, choosing, predicting and
// shuffling, and compares what the readers give back. The tests share a fixture that empties the
// activity area first and whose helpers write a new header, raw header bytes or a single key. Raw
// writes do not go through the header writer, so a test that looks at the choices rebuilds the
// choice table after them. The shuffling test writes frames from short texts and reads them back
// in the same form. The last test feeds damaged byte series to the fuzz entry point declared here,
// which has to be linked in.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// gtest builds a new fixture object for each test, so device is constructed before SetUp and
// destroyed after TearDown. The helpers are static because they work on the global database and
// not on the fixture.
class ActivityTest : public testing::Test {
protected:
    // Removes what an earlier test may have left. Without deleting the last number handed out,
    // Make would not start at 0 as the numbering test expects. The table is rebuilt last, when the
    // records it is made from are gone.
    void SetUp() override {
        ClearArea(ACT_AREA);
        const char last = char(LAST_ACTIVITY_KIND);
        DeleteDbRecord(SPELL_AREA, &last, 1);
        status.Locations.SetClamped(7);
        RebuildActivityTable();
    }
    // status is global, so the prediction and choice settings of one test would otherwise reach
    // the next.
    void TearDown() override { status.SetDefaults(); }

    // Adds the activity at the end of the order list, which the position checks rely on. Type 0
    // makes a hidden activity. A failure is reported with EXPECT because ASSERT does not compile
    // in a function that returns a value.
    static int Make(const char* name, int type = 1) {
        const int activity = AllocateActivityNumber();
        EXPECT_EQ(CreateActivityHeader("", name, "", type, 0, activity, 0xFFFFFF, -1), DB_OK);
        return activity;
    }
    static void StoreHeaderBytes(int activity, const std::string& data) {
        // The number is split into its low 6 bits and the rest: activity 5 gives 'H', 5, 0 and
        // activity 70 would give 'H', 6, 1.
        const char key[3] = {'H', char(activity & 0x3F), char(activity >> 6)};
        // Any header already under this key goes first, so the new bytes, sound or damaged, are
        // the only ones there.
        DeleteDbRecord(ACT_AREA, key, 3);
        ASSERT_EQ(StoreDbRecord(ACT_AREA, key, 3, data.data(), int(data.size()), nullptr, "x", 0, 0xFFFFFF,
                                nullptr, nullptr, 0),
                  DB_OK);
    }
    static void Key(int activity, int frame, int key, const std::string& text, uint8_t score = 0,
                    uint8_t flags = 0) {
        // Score first, flags second; KeyText hands them back in the same order. A failed ASSERT
        // below leaves only this helper, and the calling test goes on.
        const uint8_t pred[2] = {score, flags};
        ASSERT_EQ(WriteActivityKey(activity, frame, key, text.data(), int(text.size()), "", "", 0, 0xFFFFFF,
                                   0, pred, 0),
                  DB_OK);
    }
    // A missing record and an empty message both read as "", so a test that must tell them apart
    // calls ReadActivityKey itself.
    static std::string KeyText(int activity, int frame, int key, uint8_t* pred = nullptr) {
        char* message = nullptr;
        const int length = ReadActivityKey(activity, frame, key, &message, nullptr, nullptr, nullptr, nullptr,
                                           nullptr, pred);
        std::string text = length > 0 ? std::string(message, size_t(length)) : "";
        // The message buffer is the caller's to free, and only after the text has been copied out
        // of it.
        if (message) FreeBuffer(&message);
        return text;
    }

    testsupport::CDeviceScript device;
};

TEST_F(ActivityTest, HeadersAreReadBackAndDamagedOnesAreRefusedWithAMessage) {
    struct SCase {
        std::string data;
        int frames;  // 0: refused
        // nullptr leaves the prompt unchecked.
        const char* prompt;
    };
    // Byte 1 is the number of frames and the prompt starts at byte 2, so the first case is 3
    // frames with the prompt "Hi". Lengths are passed to std::string because the data holds zero
    // bytes. The limits are tried from both sides: 16 frames and 32 prompt characters are read, 17
    // and 33 are refused.
    const SCase cases[] = {
        {std::string("\x01\x03Hi\0", 5), 3, "Hi"},
        {std::string("\x81\x01", 2), 1, ""},  // no prompt at all
        {std::string("\x01\x10", 2) + std::string(32, 'p'), 16, nullptr},
        {std::string("\x01", 1), 0, nullptr},                             // too short
        {std::string("\x01\x00\0", 3), 0, nullptr},                       // no frames
        {std::string("\x01\x11\0", 3), 0, nullptr},                       // 17 frames
        {std::string("\x01\x01", 2) + std::string(33, 'p'), 0, nullptr},  // prompt too long
    };
    for (const SCase& c : cases) {
        StoreHeaderBytes(5, c.data);
        // The start values show what a refused read still writes: frames must go from -1 to 0, and
        // colour from 0x12345678 to 0x12FFFFFF, with only the low 24 bits replaced.
        int type = -1, flag = -1, frames = -1, colour = 0x12345678;
        char prompt[ACTPROMPTLEN + 1] = "?";
        const int found = ReadActivityHeader(5, &type, &flag, &frames, nullptr, nullptr, prompt, &colour);
        EXPECT_EQ(frames, c.frames) << testing::PrintToString(c.data);
        EXPECT_EQ(found, c.frames ? 1 : 0);
        if (c.prompt) {
            EXPECT_STREQ(prompt, c.prompt);
        }
        if (c.frames == 0) {
            EXPECT_EQ(uint32_t(colour), 0x12FFFFFFu) << "a missing header keeps the colour's bits 24-30";
            // Queued before ReportDamagedActivities runs, since a damaged header brings up a
            // message that waits for OK; a sound header needs no answer.
            testsupport::ScriptAnswers({plat::IDOK});
        }
        std::string message;
        EXPECT_EQ(ReportDamagedActivities(&message), c.frames ? 0 : 1);
        if (c.frames == 0) {
            EXPECT_NE(message.find("Activity 5 is damaged and cannot be used: "), std::string::npos);
        }
    }
    EXPECT_EQ(NumberOfFrames(6), 0) << "no header";
}

TEST_F(ActivityTest, ADamagedActivityLeavesTheChoicesAndNothingElseIsLost) {
    const int good = Make("Good");
    const int bad = Make("Bad");
    Key(bad, 0, 1, "still here");
    // Replaces the sound header with one of 0 frames. The key written just before is a record of
    // its own and must not go with it.
    StoreHeaderBytes(bad, std::string("\x01\x00", 2));
    RebuildActivityTable();
    EXPECT_EQ(act_choice_table[0], good);
    EXPECT_EQ(act_choice_table[1], -1);
    testsupport::ScriptAnswers({plat::IDOK});
    std::string message;
    EXPECT_EQ(ReportDamagedActivities(&message), 1);
    EXPECT_NE(message.find("the number of rows is not 1 to 16"), std::string::npos) << message;
    EXPECT_EQ(KeyText(bad, 0, 1), "still here") << "its keys stay stored";
    // Still 2, because the damaged activity keeps its place in the order list and is missing only
    // from the choice table.
    EXPECT_EQ(NumberOfActivities(), 2);
}

TEST_F(ActivityTest, TheOrderListKeepsPositionsAndAnOddLengthReadsAsWholeEntries) {
    const int a = Make("A"), b = Make("B"), c = Make("C");
    EXPECT_EQ(GetActivityPosition(c), 2);
    // Taking b out of a, b, c leaves a, c; removing 77 changes nothing; inserting b at position 0
    // gives b, a, c.
    RemoveActivityFromOrder(b);
    RemoveActivityFromOrder(77);  // not in the list
    InsertActivityInOrder(b, 0);
    EXPECT_EQ(
        (std::vector<int>{GetActivityAtPosition(0), GetActivityAtPosition(1), GetActivityAtPosition(2)}),
        (std::vector<int>{b, a, c}));
    EXPECT_EQ(GetActivityAtPosition(3), -1);
    EXPECT_EQ(FindActivityByName("c"), c) << "names compare without regard to case";
    EXPECT_EQ(FindActivityByName("D"), -1);

    const char key = 'D';
    DeleteDbRecord(ACT_AREA, &key, 1);
    // An entry takes two bytes, so three bytes hold one entry, activity 2, and a spare byte that
    // must not count as a second one.
    ASSERT_EQ(StoreDbRecord(ACT_AREA, &key, 1, "\x02\x00\x01", 3, nullptr, nullptr, 0, 0xFFFFFF, nullptr,
                            nullptr, 0),
              DB_OK);
    EXPECT_EQ(NumberOfActivities(), 1);
    EXPECT_EQ(GetActivityAtPosition(0), 2);
}

TEST_F(ActivityTest, NumbersAreHandedOutAfterTheLastOneAndRestartFromZero) {
    EXPECT_EQ(Make("first"), 0);
    EXPECT_EQ(Make("second"), 1);
    const char last = char(LAST_ACTIVITY_KIND);
    DeleteDbRecord(SPELL_AREA, &last, 1);
    // The low byte comes first: 0x0F * 256 + 0x6D = 3840 + 109 = 3949.
    ASSERT_EQ(StoreDbRecord(SPELL_AREA, &last, 1, "\x6D\x0F", 2, nullptr, nullptr, 0, 0xFFFFFF, nullptr,
                            nullptr, 0),
              DB_OK);  // 3949
    EXPECT_EQ(AllocateActivityNumber(), 2) << "after 3949 the search starts again at 0";
    // Puts a one-frame header under each free number below the reserved ones. A header alone takes
    // a number, without an entry in the order list, so the next allocation finds nothing and must
    // give -1.
    for (int n = 0; n < FIRST_RESERVED_ACTIVITY; ++n)
        if (bIsActivityNumberFree(n)) StoreHeaderBytes(n, std::string("\x01\x01\0", 3));
    EXPECT_EQ(AllocateActivityNumber(), -1);
}

TEST_F(ActivityTest, DeletingAnActivityRemovesItsKeysMarkAndPlace) {
    const int a = Make("A");
    const int other = Make("Other");
    Key(a, 0, 0, "zero");
    // Frame 15 is the last one an activity can have, so this key shows that deleting reaches the
    // far end and not just the first frame.
    Key(a, 15, 11, "last");
    Key(other, 0, 0, "kept");
    // Here the kind stands last, after the two parts of the number, while a header key begins with
    // its 'H'.
    const char mark[3] = {char(a & 0x3F), char(a >> 6), char(ACT_MASK_MARK)};
    ASSERT_EQ(StoreDbRecord(ACT_AREA, mark, 3, "\x01", 1, nullptr, nullptr, 0, 0xFFFFFF, nullptr, nullptr, 0),
              DB_OK);
    DeleteActivity(a);
    EXPECT_EQ(KeyText(a, 0, 0), "");
    EXPECT_EQ(KeyText(a, 15, 11), "");
    EXPECT_EQ(FindDbSequence(ACT_AREA, mark, 3) & 2, 0);
    EXPECT_EQ(NumberOfActivities(), 1);
    EXPECT_EQ(KeyText(other, 0, 0), "kept");

    Key(other, 0, 1, "x");
    // Writing an empty message over a stored key is the way to remove it. The next check reads the
    // key directly, because KeyText would give "" for an empty record as well.
    ASSERT_EQ(WriteActivityKey(other, 0, 1, "", 0, "", "", 0, 0xFFFFFF, 0, nullptr, 0), DB_OK);
    EXPECT_EQ(ReadActivityKey(other, 0, 1, nullptr), DB_NOT_FOUND) << "an empty key keeps no record";
}

TEST_F(ActivityTest, ChoiceKeysSkipToolKeysAndHiddenActivitiesAndChoosingMakesOneCurrent) {
    const int a = Make("A");
    Make("Hidden", 0);
    const int c = Make("C");
    const char tool[2] = {'L', 1};
    ASSERT_EQ(StoreDbRecord(ACT_AREA, tool, 2, "t", 1, nullptr, nullptr, 0, 0xFFFFFF, nullptr, nullptr, 0),
              DB_OK);
    // The tool record was written straight to the database, so the table has to be rebuilt before
    // the keys are asked.
    RebuildActivityTable();
    status.GetActivity.SetClamped(1);
    // The walk starts at this position and gives each key that is not a tool key the next visible
    // activity: key 0 takes A, key 2 takes C, and nothing is left for key 3.
    act_first_choice = 0;
    EXPECT_EQ(GetChoiceKeyActivity(0), a);
    EXPECT_EQ(GetChoiceKeyActivity(2), c) << "key 1 is a tool key, the hidden activity is skipped";
    EXPECT_EQ(GetChoiceKeyActivity(3), -1);
    ChooseActivityByKey(2);
    EXPECT_EQ(status.CrntActivity, c);
    EXPECT_EQ(status.GetActivity, 0);

    act_first_choice = -1;
    // Choosing C above switched the choices off, so they are switched on again for this check.
    status.GetActivity.SetClamped(1);
    EXPECT_EQ(GetChoiceKeyActivity(0), -1) << "no activities in the choices";
    SetActivity(a, 0);
    EXPECT_EQ(status.CrntActivity, a);
    SetActivity(99, 0);
    EXPECT_EQ(status.CrntActivity, a) << "an activity outside the order list is refused";
    status.CrntActRow.SetClamped(5);
    CheckCurrentActivity();
    EXPECT_EQ(status.GetActivity, 1) << "a frame past the activity's frames falls back to the choices";
}

TEST_F(ActivityTest, PicturePredictionMovesAUsedKeyPastLowerScoresAndAroundLockedKeys) {
    status.PictPred.SetClamped(1);
    const int a = Make("A");
    // Two frames, so that the used key can start in frame 1 and cross into frame 0.
    StoreHeaderBytes(a, std::string("\x01\x02\0", 3));
    Key(a, 0, 0, "first", 5);
    Key(a, 0, 1, "locked", 0, PRED_KEEP_PLACE);
    Key(a, 0, 2, "low", 0);
    Key(a, 1, 0, "used", 0);
    // The use raises the score from 0 to 1. On the way back the key passes the empty places and
    // "low" (0), jumps the locked key in place 1 and stops at "first" (5). It lands in place 2 and
    // "low" moves on to place 3.
    PromoteActivityKey(a, 1, 0);
    uint8_t pred[2] = {};
    EXPECT_EQ(KeyText(a, 0, 2, pred), "used")
        << "back over empty places and the lower key, around the locked one";
    EXPECT_EQ(pred[0], 1);
    EXPECT_EQ(KeyText(a, 0, 1), "locked");
    EXPECT_EQ(KeyText(a, 0, 3), "low");
    EXPECT_EQ(KeyText(a, 1, 0), "");
    EXPECT_EQ(KeyText(a, 0, 0), "first") << "a higher score stops the walk";

    Key(a, 0, 0, "top", 254);
    PromoteActivityKey(a, 0, 0);
    KeyText(a, 0, 0, pred);
    EXPECT_EQ(pred[0], 170) << "the top score starts again at 170";
    // Scaling changes the score in pred[0] only; the flags beside it must come through, or the key
    // would lose its lock.
    KeyText(a, 0, 1, pred);
    EXPECT_EQ(pred[1], PRED_KEEP_PLACE);
    // 90 * 2 / 3 is 60, and the top key's 254 + 1 = 255 gives 170 in the same way, so the two
    // scores keep their proportion.
    Key(a, 0, 2, "mid", 90);
    // Written again because the promotion above left this key at 170, too low to start another
    // scaling.
    Key(a, 0, 0, "top", 254);
    PromoteActivityKey(a, 0, 0);
    KeyText(a, 0, 2, pred);
    EXPECT_EQ(pred[0], 60) << "the others are scaled by 2/3";

    StoreHeaderBytes(a, std::string("\x81\x02\0", 3));  // prediction off for the activity
    // Place 0 of frame 1 has been empty since the first promotion, so this key has somewhere to go
    // and stays only because of the header's high bit (0x81 instead of 0x01).
    Key(a, 1, 1, "stays", 0);
    PromoteActivityKey(a, 1, 1);
    EXPECT_EQ(KeyText(a, 1, 1), "stays");
}

// Frames written and read as text: frames split by "|", keys by blanks; "_" an empty place, "M" a MORE key,
// a trailing "!" a locked key.
const std::string MORE_KEY = {char(FUNC_MARK), char(FN_MORE_ITEMS)};

// Cuts text at each separator and trims the blanks around each part, so "a | b" cut at '|' gives
// "a" and "b". Empty parts are kept as "". The case texts therefore need single blanks between
// keys: two in a row would give an empty word, and write calls back() on each word.
std::vector<std::string> Split(const std::string& text, char by) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t end; (end = text.find(by, start)) != std::string::npos; start = end + 1)
        parts.push_back(text.substr(start, end - start));
    parts.push_back(text.substr(start));
    std::vector<std::string> words;
    for (const std::string& part : parts) {
        const size_t first = part.find_first_not_of(' ');
        // A part of blanks only has no first character, and substr would throw if it were given
        // npos.
        words.push_back(
            first == std::string::npos ? "" : part.substr(first, part.find_last_not_of(' ') - first + 1));
    }
    return words;
}

TEST_F(ActivityTest, ShufflingMovesMoreKeysFillsGapsAndReflowsToShorterRows) {
    // Reads the header first so that only the number of frames changes. It removes no keys, so the
    // activity must have none when it is called.
    const auto write = [](int activity, const std::string& frames) {
        const std::vector<std::string> rows = Split(frames, '|');
        SActivityHeader h;
        ReadActivityHeader(activity, &h.type, &h.flag, &h.numFrames, h.icon, h.name, h.prompt, &h.colour);
        WriteActivityHeader(activity, h.type, h.flag, int(rows.size()), h.icon, h.name, h.prompt, h.colour);
        for (size_t frame = 0; frame < rows.size(); ++frame) {
            const std::vector<std::string> keys = Split(rows[frame], ' ');
            for (size_t key = 0; key < keys.size(); ++key) {
                std::string word = keys[key];
                // An empty place is a place without a record, so nothing is written for it.
                if (word == "_") continue;
                const bool locked = word.back() == '!';
                if (locked) word.pop_back();
                Key(activity, int(frame), int(key), word == "M" ? MORE_KEY : word, 0,
                    locked ? PRED_KEEP_PLACE : 0);
            }
        }
    };
    // Takes the number of frames from the header as the shuffle left it, so an added or dropped
    // frame shows up in the text.
    const auto read = [](int activity, int perRow) {
        std::string frames;
        for (int frame = 0; frame < NumberOfFrames(activity); ++frame) {
            if (frame) frames += " | ";
            for (int key = 0; key < perRow; ++key) {
                uint8_t pred[2] = {};
                std::string text = KeyText(activity, frame, key, pred);
                // MORE keys and empty places are recognised before the "!" is added, because the
                // comparison needs the bare message.
                if (text == MORE_KEY) text = "M";
                if (text.empty()) text = "_";
                if (pred[1] & PRED_KEEP_PLACE) text += "!";
                frames += (key ? " " : "") + text;
            }
        }
        return frames;
    };
    struct SCase {
        const char* what;
        const char* before;
        // count is the row length of the text before and per_row that of the text after. With 4
        // and 3, a MORE key at the end of each new row leaves two places in it, so the six keys a
        // to f need three frames.
        int move_more, fill, keep_locked, count, per_row;
        const char* after;
        int tool_key = -1;  // a tool key of the row stands over this place
    } cases[] = {
        {"one frame loses its MORE key; filling closes its place", "a M b _", MORE_STAYS, 1, 1, 4, 4,
         "a b _ _"},
        {"without filling the place stays empty", "a M b _", MORE_STAYS, 0, 1, 4, 4, "a _ b _"},
        {"MORE keys go right", "a b c M | d e M _", MORE_RIGHT, 0, 1, 4, 4, "a b c M | d e _ M"},
        {"MORE keys go left", "a b c M | d M _ _", MORE_LEFT, 0, 1, 4, 4, "M a b c | M d _ _"},
        {"a MORE key that is the last key goes to the end, later keys fill the gap", "a b M _ | c d e M",
         MORE_STAYS, 0, 1, 4, 4, "a b c M | _ d e M"},
        {"locked keys keep their places", "_ a! _ b", MORE_STAYS, 1, 1, 4, 4, "b a! _ _"},
        {"or move when they need not stay", "_ a! _ b", MORE_STAYS, 1, 0, 4, 4, "a! b _ _"},
        {"later keys fill earlier gaps unless already there", "a _ _ M | a b _ M", MORE_STAYS, 0, 1, 4, 4,
         "a b _ M | a _ _ M"},
        {"a trailing frame left with only its MORE key goes", "a b _ M | c _ _ M", MORE_STAYS, 0, 1, 4, 4,
         "a b c _"},
        {"shorter rows re-flow, frame 0's MORE key at each end", "a b c M | d e f M", MORE_STAYS, 0, 1, 4, 3,
         "a b M | c d M | e f M"},
        {"re-flowing without a MORE key leaves the last place empty", "a b c d", MORE_STAYS, 0, 1, 4, 3,
         "a b _ | c d _"},
        {"no key is moved under a tool key", "_ a b _", MORE_STAYS, 1, 1, 4, 4, "_ a b _", 0},
        {"MORE keys go to the first place beside it", "a b c M | d M _ _", MORE_LEFT, 0, 1, 4, 4,
         "a M b c | d M _ _", 0},
        {"nor re-flowed there", "a b c d", MORE_STAYS, 0, 1, 4, 3, "_ a _ | _ b _ | _ c _ | _ d _", 0},
    };
    for (const SCase& c : cases) {
        // Each case needs an empty area: the keys and tool record of the case before would mix
        // with the new ones, and its three activities would shift the positions checked below.
        ClearArea(ACT_AREA);
        // The neighbours on both sides show a lost or misplaced order entry: the shuffled activity
        // must still be at position 1 between them.
        const int before = Make("before");
        const int activity = Make("shuffled");
        const int after = Make("after");
        write(activity, c.before);
        const char tool[2] = {char(ACT_TOOL_KIND), char(c.tool_key)};
        if (c.tool_key >= 0) {
            ASSERT_EQ(
                StoreDbRecord(ACT_AREA, tool, 2, "t", 1, nullptr, nullptr, 0, 0xFFFFFF, nullptr, nullptr, 0),
                DB_OK);
        }
        // The result is the number the activity has afterwards, which may differ from the one
        // passed in, so the checks below read result. A negative value means failure.
        const int result = ShuffleActivity(activity, c.move_more, c.fill, c.keep_locked, c.count, c.per_row);
        ASSERT_GE(result, 0) << c.what;
        EXPECT_EQ(read(result, c.per_row), c.after) << c.what;
        EXPECT_EQ(GetActivityPosition(result), 1) << c.what << ": the order stays";
        EXPECT_EQ(NumberOfActivities(), 3) << c.what;
        EXPECT_EQ(GetActivityAtPosition(0), before);
        EXPECT_EQ(GetActivityAtPosition(2), after);
        if (result != activity) {
            EXPECT_EQ(NumberOfFrames(activity), 0) << c.what << ": the old activity is gone";
            char name[ACT_NAME_LEN + 1] = "";
            GetActivityNameAtPosition(1, name);
            EXPECT_STREQ(name, "shuffled");
        }
    }
}

TEST_F(ActivityTest, AMoreKeyIsOneMoreItemsBesideMarkedSpansOnly) {
    // A function item is two characters, the mark and the function's code.
    const auto fn = [](int code) { return std::string{char(FUNC_MARK), char(code)}; };
    // Text inside a marked span does not count against the MORE item, but text after the closing
    // FN_TEXT_MARKER does, as "shown" does. A second function item, even another MORE, also makes
    // the answer false.
    const struct {
        std::string message;
        bool more;
    } cases[] = {
        {MORE_KEY, true},
        {MORE_KEY + MORE_KEY, false},
        {"x" + MORE_KEY, false},
        {"", false},
        {fn(FN_RUV_MARKER) + "said" + fn(FN_RUV_MARKER) + MORE_KEY, true},
        {fn(FN_SPEECH_MARKER) + "spoken" + fn(FN_TEXT_MARKER) + MORE_KEY, true},
        {fn(FN_SPEECH_MARKER) + "spoken" + fn(FN_TEXT_MARKER) + "shown" + MORE_KEY, false},
        {fn(FN_CHOOSE_ACTIVITY) + MORE_KEY, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bIsMoreItemsText(c.message), c.more) << testing::PrintToString(c.message);
}

// Records as the fuzz entry point reads them: key length - 1, data length, key, data.
std::string Record(const std::string& key, const std::string& data) {
    // The reader takes the first byte % 4 plus 1 and the second % 48, so a key must have 1 to 4
    // bytes and the data at most 47. Key "D" with 6 bytes of data begins with 0 and 6.
    return std::string(1, char(key.size() - 1)) + char(data.size()) + key + data;
}

TEST_F(ActivityTest, MutatedActivityRecordsNeverBreakTheChoicesOrTheReader) {
    const std::string sound = Record("D", std::string("\x00\x00\x01\x00\x41\x00", 6)) +
                              Record("H\x00\x00", std::string("\x01\x02Hi\0", 5)) +
                              Record("H\x01\x00", std::string("\x00\x01\0", 3)) +
                              Record("H\x01\x01", std::string("\x01\x10", 2)) + Record("L\x03", "tool") +
                              Record(std::string("\x00\x00\x01\x02", 4), "key");
    std::mt19937 rng(fuzz::Seed(131));
    for (int i = 0, rounds = fuzz::Rounds(3000); i < rounds; ++i) {
        // Each round starts from the sound records again, so the damage does not pile up and most
        // of the input can still be read as records.
        std::string bytes = sound;
        // Makes one to four edits. None of them can empty bytes: overwriting keeps the length,
        // cutting keeps at + 1 characters and inserting adds one. The modulo by bytes.size()
        // therefore never divides by zero.
        for (int edits = 1 + int(rng() % 4); edits > 0; --edits) {
            const size_t at = rng() % bytes.size();
            switch (rng() % 3) {
                case 0:
                    bytes[at] = char(rng());
                    break;
                case 1:
                    bytes.resize(at + 1);
                    break;
                default:
                    bytes.insert(at, 1, char(rng()));
                    break;
            }
        }
        // Nothing is asserted here: the entry point traps when a header it accepts has a number of
        // frames out of range, which ends the test program. It clears the activity area itself
        // before and after each run.
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
}

}  // namespace
