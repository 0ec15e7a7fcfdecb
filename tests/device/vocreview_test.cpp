// Vocabulary review on the running device: a small fixture vocabulary reviewed to the screen (the grid's
// two columns, paging with STEP, the ten-second AUTO step on the timer ticks), aloud, and to the kind's
// review file (exact text, the old file replaced, Cancel, a failing write told); the review log writer;
// the names of the review files and the cutting of long texts.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/GlobalSettings.h"
#include "base/fncodes.h"
#include "base/msgtext.h"
#include "base/txt_ids.h"
#include "base/upcalls.h"
#include "links/serial.h"
#include "menus/vocreview.h"
#include "platform/audio.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/window_input.h"
#include "runtime/function.h"
#include "runtime/globals.h"
#include "runtime/keyqueue.h"
#include "screen/menu.h"
#include "screen/msgbox.h"
#include "screen/page.h"
#include "screen/store.h"
#include "speech/Digspch.h"
#include "tests/support/device_script.h"
#include "tests/support/testsupport.h"
#include "vocab/dbase.h"

namespace {

using testsupport::CDeviceScript;
using Steps = std::vector<std::function<void()>>;

using testsupport::Push;

// At 50 ms a tick, 200 ticks make 10,000 ms.
constexpr int TICKS_OF_TEN_SECONDS = 200;

const char* const CORE_FILE = "VocabReview\\1\\CoreVocabulary.txt";

// A key is two bytes, 1 and n. The tests use n from 1 to 21, so neither byte is zero; callers pass
// the length 2 along with data().
std::string Key(int n) {
    return std::string{char(1), char(n)};
}

// The expected name comes from SequenceNames with the review's column width, so the tests check
// where a name is shown and not which icons make it up.
std::string Names(int n) {
    const std::string key = Key(n);
    return SequenceNames(key.data(), 2, REVIEW_COLMAX);
}

// Adding 100 gives every number three digits, so no message is part of another. Without it "m1"
// would also be found in "m10", and the searches in the spoken text would prove nothing.
std::string Message(int n) {
    return "m" + std::to_string(100 + n);
}

// The grid text at (row, col), up to the end of its column.
std::string GridText(int row, int col) {
    // The two columns start at 0 and 49, and 48 characters are taken from either. For a blank cell
    // find_last_not_of gives npos, npos + 1 wraps to 0, and the erase leaves an empty string.
    std::string text = GetReviewGridRow(row).substr(size_t(col), 48);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

class VocReviewTest : public testing::Test {
protected:
    // The core vocabulary is count sequences {1, n} with the messages "m101", "m102" ...
    void UseCoreSequences(int count) {
        // Drops the records already in the area, so that the review holds exactly the count
        // sequences stored below.
        ClearArea(ORV_AREA);
        for (int n = 1; n <= count; ++n) {
            const std::string key = Key(n);
            const std::string message = Message(n);
            // The second record is stored with the flag set; in the review file its text comes out
            // with "[DIGITIZED]" before it. A failed assertion leaves this helper but not the test
            // that called it.
            ASSERT_EQ(StoreDbRecord(ORV_AREA, key.data(), 2, message.data(), int(message.size()), nullptr,
                                    nullptr, n == 2, DB_NO_COLOR, nullptr, nullptr, 0),
                      DB_OK);
        }
    }
    // The review menu with the kind "Core" chosen, then the steps.
    void RunCoreReview(Steps steps) {
        // Two right touches reach "Core" from the kind the menu opens with. If the kinds were
        // reordered or another one were preset, every caller would review something else.
        Steps all = {Push(REVIEW_MENU_KIND | MENU_RIGHT_BUTTON), Push(REVIEW_MENU_KIND | MENU_RIGHT_BUTTON)};
        all.insert(all.end(), steps.begin(), steps.end());
        device->AtIdleWaits(std::move(all));
        fn_code = uint8_t(FN_REVIEW_VOCAB_MENU);
        ExecuteFunction(1);
        // Steps left over mean that a menu closed earlier than the script expected.
        EXPECT_EQ(device->IdleStepsLeft(), 0u);
    }

    // Each test has its own fixture object, so each one starts with a new device.
    std::unique_ptr<CDeviceScript> device = std::make_unique<CDeviceScript>();
};

// An entry takes three rows, so ten fit in a column: entry 10 has its text in row 28, entry 11
// opens the second column, and entry 20 ends the screen. The 21st is there to force a second
// screen with a single entry.
TEST_F(VocReviewTest, TheDisplayShowsTwentyEntriesAScreenInTwoColumnsAndMoreItemsPages) {
    UseCoreSequences(21);
    std::vector<std::string> first, second;
    // Stays at -1 if the last step never runs, which the check for 15 then shows.
    int in_paging_after_end = -1;
    RunCoreReview({Push(REVIEW_MENU_TO_DISPLAY),
                   [&] {
                       // The grid has to be read inside the step, because the next screen
                       // overwrites it.
                       first = {GridText(0, 0),  GridText(1, 0),  GridText(28, 0),
                                GridText(0, 49), GridText(1, 49), GridText(28, 49)};
                       PushKeyEvent(REVIEW_PAGING_MORE, 1);
                   },
                   [&] {
                       // Row 3 and the second column held entries before. They are read to show
                       // that the page change clears what the new screen does not fill.
                       second = {GridText(0, 0), GridText(1, 0), GridText(3, 0), GridText(0, 49)};
                       PushKeyEvent(REVIEW_PAGING_MORE, 1);
                   },
                   [&] {
                       in_paging_after_end = menuitems;
                       PushKeyEvent(REVIEW_MENU_OK, 1);
                   }});
    EXPECT_EQ(first,
              (std::vector<std::string>{"SEQUENCE: " + Names(1), "CONTAINS: m101", "CONTAINS: m110",
                                        "SEQUENCE: " + Names(11), "CONTAINS: m111", "CONTAINS: m120"}));
    EXPECT_EQ(second, (std::vector<std::string>{"SEQUENCE: " + Names(21), "CONTAINS: m121", "", ""}));
    // 15 is the number of rows of the review menu, so this count shows which menu was open when
    // the last step ran.
    EXPECT_EQ(in_paging_after_end, 15) << "More Items with nothing left closed the paging menu";
    EXPECT_TRUE(bReviewFinished());
}

// The AUTO review's wait runs idle steps: each one is a timer tick (50 ms) here. At the tick key_tick the
// key is pressed.
CDeviceScript* ticking_device = nullptr;
int auto_ticks = 0;
// -1 until the second screen is first seen; after that it keeps the tick count of that moment.
int auto_ticks_to_second_screen = -1;
int key_tick = -1;
int tick_key = 0;

// Runs in place of the idle step while the review waits. The screen and the key are looked at
// before the tick is counted, so auto_ticks is the number of ticks already past: after a full
// first wait of 200 ticks the next call finds the second screen with the count at 200.
int TickingIdleStep(int bPump) {
    // "m121" belongs to the 21st entry, the first one on the second screen.
    if (auto_ticks_to_second_screen < 0 && GridText(1, 0) == "CONTAINS: m121")
        auto_ticks_to_second_screen = auto_ticks;
    if (auto_ticks == key_tick) PushKeyEvent(tick_key, 1);
    ticking_device->Tick();
    ++auto_ticks;
    // Goes on to the idle tasks, so the rest of the device's idle work is done under the hook as
    // well.
    return RunIdleTasks(bPump);
}

class AutoReviewTest : public VocReviewTest {
protected:
    // The idle step is a plain function and reaches the test through globals, so the counters are
    // reset here. key_tick and tick_key are not: a test has to set both before its review starts.
    void SetUp() override {
        UseCoreSequences(21);
        ticking_device = device.get();
        SetIdleStep(TickingIdleStep);
        auto_ticks = 0;
        auto_ticks_to_second_screen = -1;
    }
    // The hook is removed before the fixture's device is destroyed, as it uses a bare pointer to
    // it. The AUTO setting is a global and is put back to STEP for the tests that page by hand.
    void TearDown() override {
        SetIdleStep(nullptr);
        review_auto = REVIEW_STEP;
    }
};

TEST_F(AutoReviewTest, TheNextScreenFollowsAfterTenSecondsAndTheTextAreaKeySpeaksTheScreen) {
    // The review is started without its menu, so the kind, the destination and the method that the
    // menu would set are set by hand.
    review_kind = REVIEW_CORE;
    review_dest = REVIEW_TO_DISPLAY;
    review_auto = REVIEW_AUTO;
    // The key comes on the tenth tick of the first screen. It speaks the screen but does not end
    // or lengthen the wait: the second screen still follows at tick 200.
    key_tick = 10;
    tick_key = TEXT_AREA_KEY;
    EXPECT_EQ(StartVocabularyReview(), -1);
    EXPECT_EQ(auto_ticks_to_second_screen, TICKS_OF_TEN_SECONDS);
    EXPECT_EQ(auto_ticks, 2 * TICKS_OF_TEN_SECONDS) << "the last screen waits too";
    EXPECT_TRUE(bReviewFinished());
    const std::vector<std::string> said = device->Speech().Utterances();
    ASSERT_EQ(said.size(), 1u);
    // "m120" is the last entry on the first screen, so the utterance reached the end of the
    // visible text.
    EXPECT_NE(said[0].find("m120"), std::string::npos) << "the visible text";
}

TEST_F(AutoReviewTest, AKeyDuringTheWaitEndsTheReviewAndClosesThePagingMenu) {
    key_tick = 50;
    tick_key = REVIEW_PAGING_CANCEL;
    int items_after_key = 0;
    // The right touch on the method row switches from STEP to AUTO. No step is given for the
    // paging menu, because the key comes from the idle step at tick 50.
    RunCoreReview({Push(REVIEW_MENU_METHOD | MENU_RIGHT_BUTTON), Push(REVIEW_MENU_TO_DISPLAY), [&] {
                       items_after_key = menuitems;
                       PushKeyEvent(REVIEW_MENU_OK, 1);
                   }});
    EXPECT_EQ(items_after_key, 15) << "back in the review menu";
    EXPECT_EQ(GridText(1, 0), "CONTAINS: m101") << "the first screen stayed";
    // The call that pushes the key at count 50 still counts itself, which makes 51; the wait ends
    // without a further tick.
    EXPECT_EQ(auto_ticks, 51);
    EXPECT_TRUE(bReviewFinished());
}

// The paging menu's Cancel once the screen was spoken: an entry's recording plays on the player's thread,
// which goes on with the entries after it.
std::function<void()> CancelOnceSpoken(CDeviceScript& device, size_t utterances) {
    // The device is held by reference and must outlive the step; the count is copied. Both waits
    // are needed before the Cancel: the first for the texts to reach the speech, the second for
    // the player to be done. A Cancel sent sooner could cut off entries that the tests expect to
    // hear.
    return [&device, utterances] {
        EXPECT_TRUE(
            testsupport::WaitUntil([&] { return device.Speech().Utterances().size() >= utterances; }));
        EXPECT_TRUE(testsupport::WaitUntil(WaitRecordingPlayer));
        PushKeyEvent(REVIEW_PAGING_CANCEL, 1);
    };
}

TEST_F(VocReviewTest, DisplayAndSpeakerSpeaksEachEntry) {
    UseCoreSequences(2);
    RunCoreReview({Push(REVIEW_MENU_TO_SPEAKER), CancelOnceSpoken(*device, 2), Push(REVIEW_MENU_OK)});
    device->RunUntilIdle();
    const std::vector<std::string> said = device->Speech().Utterances();
    ASSERT_EQ(said.size(), 2u);
    EXPECT_NE(said[0].find("m101"), std::string::npos);
    EXPECT_NE(said[1].find("m102"), std::string::npos);
}

// A 16-bit mono PCM wave file of count samples of a square wave.
std::string SquareWave(int count) {
    // Writes a number with its lowest byte first, as wave files need it: 11025 is 0x2B11 and comes
    // out as 0x11, 0x2B when two bytes are asked for.
    const auto le = [](uint32_t value, int bytes) {
        std::string out;
        for (int i = 0; i < bytes; ++i)
            out += char((value >> (8 * i)) & 0xFF);
        return out;
    };
    // i / 8 % 2 changes every eight samples, so a full wave is 16 samples long, about 689 Hz at
    // 11025 samples a second.
    std::string data;
    for (int i = 0; i < count; ++i)
        data += le(uint16_t(i / 8 % 2 ? 8000 : -8000), 2);
    // The fields in order: PCM, one channel, 11025 samples a second, 22050 bytes a second, two
    // bytes a sample, 16 bits. The rate in bytes is 11025 * 2 and must be changed along with the
    // others.
    const std::string format = le(1, 2) + le(1, 2) + le(11025, 4) + le(22050, 4) + le(2, 2) + le(16, 2);
    // The sizes are taken from the strings built so far. For 2000 samples the data is 4000 bytes,
    // the body 4 + 8 + 16 + 8 + 4000 = 4036, and the whole file 4044.
    const std::string body = "WAVE" + std::string("fmt ") + le(uint32_t(format.size()), 4) + format + "data" +
                             le(uint32_t(data.size()), 4) + data;
    return "RIFF" + le(uint32_t(body.size()), 4) + body;
}

// To the speaker, an entry that has a recording plays it before its message is spoken.
TEST_F(VocReviewTest, DisplayAndSpeakerPlaysAnEntrysRecording) {
    // The recording goes with sequence 2, the one UseCoreSequences stores with the flag set;
    // sequence 1 has none and is spoken only.
    UseCoreSequences(2);
    const std::string key = Key(2);
    ASSERT_TRUE(testsupport::WriteDataFile(BuildRecordingPath(key.data(), 2, 'M', 0), SquareWave(2000)));
    const std::string device_path = testsupport::GetDataFolder() + "/played.wav";
    // This backend writes what is played to a wave file, which lets the test measure it. The null
    // backend is selected again before the file is read.
    plat::SelectAudioBackend("wav:" + device_path);
    RunCoreReview({Push(REVIEW_MENU_TO_SPEAKER), CancelOnceSpoken(*device, 2), Push(REVIEW_MENU_OK)});
    device->RunUntilIdle();
    plat::SelectAudioBackend("null");
    std::string played;
    EXPECT_TRUE(plat::ReadHostFile(device_path, played, 1 << 20));
    // A header of 44 bytes and 2000 samples of two bytes make 4044. It is a lower bound, since
    // other sound may be in the file too.
    EXPECT_GE(played.size(), size_t(44 + 2 * 2000)) << "the recording of the second entry was played";
    const std::vector<std::string> said = device->Speech().Utterances();
    ASSERT_EQ(said.size(), 2u);
    EXPECT_NE(said[1].find("m102"), std::string::npos) << "and its message spoken";
}

// The dictionary's "Add A Word" and "Delete A Word" are buttons two cells wide.
TEST_F(VocReviewTest, TheDictionarysWordRowsAreDoubleWidth) {
    std::vector<int> faces;
    device->AtIdleWaits({[&] {
        // The labels are looked up inside the step, because their positions belong to the menu
        // that is open at that moment.
        for (const int label : {TXT_ADD_A_WORD, TXT_DELETE_A_WORD})
            faces.push_back(menutab->menu_ptr[FindMenuItemByLabel(label)].keytype);
        PushKeyEvent(FindMenuItemByLabel(TXT_OK), 1);
    }});
    fn_code = uint8_t(FN_DIC_TIONARY_MENU);
    ExecuteFunction(1);
    EXPECT_EQ(faces, (std::vector<int>{8, 8}));
}

// "Delete A Word" asks first: No keeps the word, Yes deletes it.
TEST_F(VocReviewTest, DeleteAWordAsksBeforeItDeletes) {
    // The word is stored in capitals while the script types it in small letters, so the test also
    // relies on the menu matching the two.
    ASSERT_EQ(StoreDbRecord(DICT_AREA, "ZEPHYR", 6, "zefer", 5, nullptr, nullptr, 0, DB_NO_COLOR, nullptr,
                            nullptr, 0),
              DB_OK);
    // Queues the whole dialogue before the menu starts: the delete row, the typed word, Return,
    // the answer to the question, and OK to leave. The rows are looked up when a step runs, as no
    // menu is open yet while the list is built.
    const auto delete_word = [this](const char* answer) {
        std::vector<std::function<void()>> steps = {
            [] { PushKeyEvent(FindMenuItemByLabel(TXT_DELETE_A_WORD), 1); }};
        for (auto& typed : CDeviceScript::TypingSteps("zephyr"))
            steps.push_back(typed);
        steps.push_back([] { plat::PressKey("Return"); });
        steps.push_back([answer] { plat::PressKey(answer); });
        steps.push_back([] { PushKeyEvent(FindMenuItemByLabel(TXT_OK), 1); });
        device->AtIdleWaits(steps);
        fn_code = uint8_t(FN_DIC_TIONARY_MENU);
        ExecuteFunction(1);
    };
    delete_word("n");
    // A result above 0 means the word was found; 0 means it is not there.
    EXPECT_GT(FindDbSequence(DICT_AREA, "ZEPHYR", 6), 0) << "No keeps the word";
    delete_word("y");
    EXPECT_EQ(FindDbSequence(DICT_AREA, "ZEPHYR", 6), 0) << "Yes deletes it";
    EXPECT_EQ(device->IdleStepsLeft(), 0u);
}

TEST_F(VocReviewTest, TheOutputMethodReplacesTheKindsFileWithTheWholeReview) {
    UseCoreSequences(2);
    // The parent folder is made first, then the one in it, so that an older file can be put where
    // the review will write.
    ASSERT_TRUE(plat::CreateFolder("VocabReview"));
    ASSERT_TRUE(plat::CreateFolder("VocabReview\\1"));
    ASSERT_TRUE(testsupport::WriteDataFile(CORE_FILE, "an earlier review\r\n"));
    RunCoreReview({Push(REVIEW_MENU_TO_OUTPUT), Push(REVIEW_MENU_OK)});
    // The comparison is exact: the older text is gone, lines end in CR LF, and a form feed closes
    // the review.
    EXPECT_EQ(testsupport::ReadDataFile(CORE_FILE), "SEQUENCE: " + Names(1) + "\r\nCONTAINS: m101\r\n" +
                                                        "SEQUENCE: " + Names(2) +
                                                        "\r\nCONTAINS: [DIGITIZED] m102\r\n\f");
}

TEST_F(VocReviewTest, CancellingTheOutputWritesNothing) {
    UseCoreSequences(2);
    // Both keys are queued in one step, so the Cancel is already waiting when the pop-up asks for
    // a key.
    RunCoreReview({[] {
                       PushKeyEvent(REVIEW_MENU_TO_OUTPUT, 1);
                       PushKeyEvent(0, 1);  // the pop-up's Cancel
                   },
                   Push(REVIEW_MENU_OK)});
    EXPECT_FALSE(testsupport::DataFileExists(CORE_FILE));
}

TEST_F(VocReviewTest, AFailingReviewFileIsToldAndNothingIsLeftHalfWritten) {
    UseCoreSequences(2);
    // With 0 the very first write operation fails already.
    testsupport::FailWritesAfterOperations(0);
    int box_shown = 0;
    RunCoreReview({Push(REVIEW_MENU_TO_OUTPUT),
                   [&] {
                       // Read while the box is still open, since the OK pushed next closes it.
                       box_shown = popup_shown;
                       PushKeyEvent(FindMenuItemByLabel(TXT_OK), 1);
                   },
                   Push(REVIEW_MENU_OK)});
    // The failure is switched off before the checks, so that nothing after this test's review runs
    // under it.
    testsupport::StopFailingWrites();
    EXPECT_EQ(box_shown, 1);
    EXPECT_FALSE(testsupport::DataFileExists(CORE_FILE));
}

TEST_F(VocReviewTest, TheReviewLogAppendsMakesItsFoldersAndWritesCrLfForALineBreak) {
    // With an empty path the append is refused with 0, and "lost" does not show up in the file
    // read below.
    review_path.clear();
    EXPECT_EQ(AppendVocabReview("lost"), 0) << "no review file";
    review_path = "VocabReview\\3\\Pages.txt";
    EXPECT_EQ(AppendVocabReview("PAGE: home"), 1) << "the folders are made";
    // The two texts that begin with a line break add two CR LF pairs between them, and the "x"
    // after the second break is not written.
    EXPECT_EQ(AppendVocabReview("\r\r"), 1);
    EXPECT_EQ(AppendVocabReview("\nx"), 1);
    EXPECT_EQ(AppendVocabReview("end"), 1);
    EXPECT_EQ(testsupport::ReadDataFile(review_path), "PAGE: home\r\n\r\nend");
    // The path names area 3 alone, yet the folders of all six areas are there after the first
    // append.
    for (int area = 1; area <= 6; ++area)
        EXPECT_TRUE(plat::FolderExists("VocabReview\\" + std::to_string(area))) << area;
}

// The area picks the numbered folder and the kind picks the file name; pairing each kind with a
// different area checks both parts at once.
TEST(VocReviewNames, FilesByKindAndArea) {
    EXPECT_EQ(ReviewFileName(REVIEW_ACTIVITIES, 1), "VocabReview\\1\\Activities.txt");
    EXPECT_EQ(ReviewFileName(REVIEW_CORE, 2), "VocabReview\\2\\CoreVocabulary.txt");
    EXPECT_EQ(ReviewFileName(REVIEW_PAGES, 3), "VocabReview\\3\\Pages.txt");
    EXPECT_EQ(ReviewFileName(REVIEW_DICTIONARY, 4), "VocabReview\\4\\Dictionary.txt");
    EXPECT_EQ(ReviewFileName(REVIEW_DYNAMIC, 5), "VocabReview\\5\\DynamicActivities.txt");
    EXPECT_EQ(ReviewFileName(REVIEW_WORD_PREDICTION, 6), "VocabReview\\6\\WordPrediction.txt");
}

// The dots count towards the width: "apples" in 5 keeps two letters and three dots. At 3 the dots
// alone are left, below that they are cut as well, and 0 gives an empty text. A text that fits,
// even exactly, is unchanged.
TEST(VocReviewNames, FitReviewTextCutsWithThreeDots) {
    struct Case {
        const char* text;
        int width;
        const char* fitted;
    } const cases[] = {
        {"apple", 5, "apple"}, {"apple", 9, "apple"}, {"apples", 5, "ap..."},
        {"apples", 3, "..."},  {"apples", 2, ".."},   {"apple", 0, ""},
        {"", 4, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitReviewText(c.text, c.width), c.fitted) << c.text << " " << c.width;
}

}  // namespace
