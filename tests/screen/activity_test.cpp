// Activity records on an empty activity area of the started device: headers and their damage, the order
// list, numbering, the choice row's walk, and picture prediction.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/msgbox.h"
#include "runtime/Settings.h"
#include "runtime/buffer.h"
#include "screen/activity.h"
#include "tests/support/device_script.h"
#include "tests/support/testsupport.h"
#include "tests/vocab/fuzz_campaign.h"
#include "vocab/dbase.h"

// The libFuzzer entry point, called as a plain function by the mutation test at the end. The C
// linkage and the signature must match its definition, or the link fails.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// Fixture that gives each test a fresh numbering and an empty activity area. The helpers come in
// two kinds: Make goes through the normal creation calls and so also gives the activity its place
// in the order list, while StoreHeaderBytes writes one raw record and touches nothing else.
class ActivityTest : public testing::Test {
protected:
    void SetUp() override {
        ClearArea(ACT_AREA);
        const char last = char(LAST_ACTIVITY_KIND);
        // The last number handed out is kept in SPELL_AREA, so clearing ACT_AREA does not reach
        // it. If it stayed, numbering would go on from an earlier test and the expected 0, 1, 2
        // would not come.
        DeleteDbRecord(SPELL_AREA, &last, 1);
        status.Locations.SetClamped(7);
        // Rebuilt last, so that the table in memory matches the emptied area and the setting
        // above.
        RebuildActivityTable();
    }
    // The settings are global and outlive the fixture, so Locations, PictPred and the current
    // activity would otherwise leak into the next test.
    void TearDown() override { status.SetDefaults(); }

    // Type 0 makes an activity that the choices leave out. The check is an EXPECT because gtest's
    // ASSERT macros need a void function; after a failure the number is still returned.
    static int Make(const char* name, int type = 1) {
        const int activity = AllocateActivityNumber();
        EXPECT_EQ(CreateActivityHeader("", name, "", type, 0, activity, 0xFFFFFF, -1), DB_OK);
        return activity;
    }
    // Stores the bytes unchecked, which is how damaged headers get into the area. An ASSERT that
    // fails here leaves only this helper, and the calling test runs on.
    static void StoreHeaderBytes(int activity, const std::string& data) {
        // The number is split into its low six bits and the rest: 5 gives 5, 0 and 65 gives 1, 1.
        const char key[3] = {'H', char(activity & 0x3F), char(activity >> 6)};
        DeleteDbRecord(ACT_AREA, key, 3);
        ASSERT_EQ(StoreDbRecord(ACT_AREA, key, 3, data.data(), int(data.size()), nullptr, "x", 0, 0xFFFFFF,
                                nullptr, nullptr, 0),
                  DB_OK);
    }
    static void Key(int activity, int frame, int key, const std::string& text, uint8_t score = 0,
                    uint8_t flags = 0) {
        // Byte 0 is the score that prediction compares, byte 1 holds flags such as
        // PRED_KEEP_PLACE.
        const uint8_t pred[2] = {score, flags};
        ASSERT_EQ(WriteActivityKey(activity, frame, key, text.data(), int(text.size()), "", "", 0, 0xFFFFFF,
                                   0, pred, 0),
                  DB_OK);
    }
    // Returns an empty string both for a missing key and for one without text, so a test that must
    // tell them apart has to look at the result of ReadActivityKey itself.
    static std::string KeyText(int activity, int frame, int key, uint8_t* pred = nullptr) {
        char* message = nullptr;
        const int length = ReadActivityKey(activity, frame, key, &message, nullptr, nullptr, nullptr, nullptr,
                                           nullptr, pred);
        // The text is copied by its length before the buffer is released; the caller of
        // ReadActivityKey owns that buffer.
        std::string text = length > 0 ? std::string(message, size_t(length)) : "";
        if (message) FreeBuffer(&message);
        return text;
    }

    // As a member it is constructed before SetUp and destroyed after TearDown, so the device
    // exists during both.
    testsupport::CDeviceScript device;
};

TEST_F(ActivityTest, HeadersAreReadBackAndDamagedOnesAreRefusedWithAMessage) {
    struct SCase {
        std::string data;
        int frames;  // 0: refused
        const char* prompt;
    };
    // The second byte is the row count, 1 to 16, and the prompt runs to a zero byte or to the end
    // of the data, up to 32 characters. The lengths are given explicitly because a string built
    // from a plain literal would stop at its first zero byte.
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
        // frames starts at -1, so a refused header passes only if the reader itself writes 0.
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
            // The answer to the report's message box has to be queued before the report runs.
            testsupport::ScriptAnswers({plat::IDOK});
        }
        std::string message;
        // Activity 5 was never put in the order list and is still counted, so a stored header is
        // enough for the report to find it.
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
    // Replaces the good header by one with a row count of 0. The key record and the order entry
    // are separate records and stay as they were.
    StoreHeaderBytes(bad, std::string("\x01\x00", 2));
    RebuildActivityTable();
    EXPECT_EQ(act_choice_table[0], good);
    // The table ends with -1, so this also shows that the damaged activity was left out and not
    // merely moved.
    EXPECT_EQ(act_choice_table[1], -1);
    testsupport::ScriptAnswers({plat::IDOK});
    std::string message;
    EXPECT_EQ(ReportDamagedActivities(&message), 1);
    EXPECT_NE(message.find("the number of rows is not 1 to 16"), std::string::npos) << message;
    EXPECT_EQ(KeyText(bad, 0, 1), "still here") << "its keys stay stored";
    // The damaged activity keeps its place in the order list; only the choices skip it.
    EXPECT_EQ(NumberOfActivities(), 2);
}

TEST_F(ActivityTest, TheOrderListKeepsPositionsAndAnOddLengthReadsAsWholeEntries) {
    const int a = Make("A"), b = Make("B"), c = Make("C");
    EXPECT_EQ(GetActivityPosition(c), 2);
    // From A, B, C the removal leaves A, C; removing 77 changes nothing, and inserting at 0 gives
    // B, A, C.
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
    // The order list is one record of two-byte entries, low byte first. Three bytes make one whole
    // entry, 02 00 = 2, and the odd byte left over is ignored.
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
    // The bytes are low byte first: 0x0F6D = 3949.
    ASSERT_EQ(StoreDbRecord(SPELL_AREA, &last, 1, "\x6D\x0F", 2, nullptr, nullptr, 0, 0xFFFFFF, nullptr,
                            nullptr, 0),
              DB_OK);  // 3949
    // Activities 0 and 1 have headers, so the restarted search passes them and gives 2.
    EXPECT_EQ(AllocateActivityNumber(), 2) << "after 3949 the search starts again at 0";
    // Gives a header to each number still free below the reserved ones, so that the next search
    // goes all the way round and finds nothing.
    for (int n = 0; n < FIRST_RESERVED_ACTIVITY; ++n)
        if (bIsActivityNumberFree(n)) StoreHeaderBytes(n, std::string("\x01\x01\0", 3));
    EXPECT_EQ(AllocateActivityNumber(), -1);
}

TEST_F(ActivityTest, DeletingAnActivityRemovesItsKeysMarkAndPlace) {
    const int a = Make("A");
    const int other = Make("Other");
    Key(a, 0, 0, "zero");
    // Row 15 is the last of the 16 a header may have, so the two keys check that deletion reaches
    // both ends and does not stop at the rows in use.
    Key(a, 15, 11, "last");
    Key(other, 0, 0, "kept");
    // In the mark's key the number comes first and the kind last, the other way round from a
    // header's key, so deletion has to remove it separately.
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
    // The key exists at this point: writing an empty text succeeds and deletes the record.
    ASSERT_EQ(WriteActivityKey(other, 0, 1, "", 0, "", "", 0, 0xFFFFFF, 0, nullptr, 0), DB_OK);
    EXPECT_EQ(ReadActivityKey(other, 0, 1, nullptr), DB_NOT_FOUND) << "an empty key keeps no record";
}

TEST_F(ActivityTest, ChoiceKeysSkipToolKeysAndHiddenActivitiesAndChoosingMakesOneCurrent) {
    const int a = Make("A");
    Make("Hidden", 0);
    const int c = Make("C");
    // A tool key is stored under 'L' and its key number, and takes key 1 away from the choices.
    // That leaves A on key 0 and C on key 2, with nothing for key 3.
    const char tool[2] = {'L', 1};
    ASSERT_EQ(StoreDbRecord(ACT_AREA, tool, 2, "t", 1, nullptr, nullptr, 0, 0xFFFFFF, nullptr, nullptr, 0),
              DB_OK);
    RebuildActivityTable();
    status.GetActivity.SetClamped(1);
    act_first_choice = 0;
    EXPECT_EQ(GetChoiceKeyActivity(0), a);
    EXPECT_EQ(GetChoiceKeyActivity(2), c) << "key 1 is a tool key, the hidden activity is skipped";
    EXPECT_EQ(GetChoiceKeyActivity(3), -1);
    ChooseActivityByKey(2);
    EXPECT_EQ(status.CrntActivity, c);
    EXPECT_EQ(status.GetActivity, 0);

    // -1 stands for no choices at all, unlike 0, which starts the row at the first one.
    act_first_choice = -1;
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
    StoreHeaderBytes(a, std::string("\x01\x02\0", 3));
    Key(a, 0, 0, "first", 5);
    Key(a, 0, 1, "locked", 0, PRED_KEEP_PLACE);
    Key(a, 0, 2, "low", 0);
    Key(a, 1, 0, "used", 0);
    // The use raises the score from 0 to 1. The key then walks back from row 1 into row 0, over
    // the empty places and past "low" (0), jumps the locked key and stops at "first" (5). It ends
    // at key 2, and "low" moves on to key 3.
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
    // One use takes 254 to 255, and two thirds of that is 170; the same factor takes 90 to 60
    // below, so the scores keep their order.
    PromoteActivityKey(a, 0, 0);
    KeyText(a, 0, 0, pred);
    EXPECT_EQ(pred[0], 170) << "the top score starts again at 170";
    KeyText(a, 0, 1, pred);
    EXPECT_EQ(pred[1], PRED_KEEP_PLACE);
    Key(a, 0, 2, "mid", 90);
    // The score has just dropped to 170, so it is written as 254 again to bring on a second
    // scaling.
    Key(a, 0, 0, "top", 254);
    PromoteActivityKey(a, 0, 0);
    KeyText(a, 0, 2, pred);
    EXPECT_EQ(pred[0], 60) << "the others are scaled by 2/3";

    // PictPred is still 1, so this shows that the header's high bit alone stops the walk, even
    // with an empty place just before the key.
    StoreHeaderBytes(a, std::string("\x81\x02\0", 3));  // prediction off for the activity
    Key(a, 1, 1, "stays", 0);
    PromoteActivityKey(a, 1, 1);
    EXPECT_EQ(KeyText(a, 1, 1), "stays");
}

// Records as the fuzz entry point reads them: key length - 1, data length, key, data.
std::string Record(const std::string& key, const std::string& data) {
    // Both lengths are single bytes, so a key must have 1 to 256 bytes and the data at most 255.
    // "D" with six data bytes becomes 0, 6, 'D' and the data.
    return std::string(1, char(key.size() - 1)) + char(data.size()) + key + data;
}

TEST_F(ActivityTest, MutatedActivityRecordsNeverBreakTheChoicesOrTheReader) {
    // The order record lists 0, 1 and 65. Number 65 splits into 1 and 1, which is the header key
    // with 16 rows and no prompt.
    const std::string sound = Record("D", std::string("\x00\x00\x01\x00\x41\x00", 6)) +
                              Record("H\x00\x00", std::string("\x01\x02Hi\0", 5)) +
                              Record("H\x01\x00", std::string("\x00\x01\0", 3)) +
                              Record("H\x01\x01", std::string("\x01\x10", 2)) + Record("L\x03", "tool") +
                              Record(std::string("\x00\x00\x01\x02", 4), "key");
    std::mt19937 rng(fuzz::Seed(131));
    for (int i = 0, rounds = fuzz::Rounds(3000); i < rounds; ++i) {
        // Each round starts again from the sound records, so at most four edits separate the input
        // from valid data and much of it still parses.
        std::string bytes = sound;
        for (int edits = 1 + int(rng() % 4); edits > 0; --edits) {
            const size_t at = rng() % bytes.size();
            switch (rng() % 3) {
                case 0:
                    bytes[at] = char(rng());
                    break;
                case 1:
                    // Cutting after the chosen byte keeps at least one, so the size used as
                    // divisor above is never 0.
                    bytes.resize(at + 1);
                    break;
                default:
                    bytes.insert(at, 1, char(rng()));
                    break;
            }
        }
        // Nothing is compared here: a round passes when the call comes back without a crash.
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
}

}  // namespace
