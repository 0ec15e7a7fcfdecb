// The rows of the review menus that change the vocabulary or the settings, on the running device: dynamic
// activities added and deleted from their menu (the four-icon limit, a missing record), the data log's
// destination, and the icon tutor's advanced options; each change kept over a restart, and kept by a Cancel
// that only closes the menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/fncodes.h"
#include "base/msgtext.h"
#include "menus/vocreview.h"
#include "platform/filedialog.h"
#include "platform/files.h"
#include "platform/window_input.h"
#include "runtime/function.h"
#include "runtime/globals.h"
#include "runtime/keyqueue.h"
#include "runtime/typedchar.h"
#include "screen/activity.h"
#include "screen/filebrws.h"
#include "screen/keytable.h"
#include "screen/menu.h"
#include "screen/msgbox.h"
#include "screen/page.h"
#include "screen/seqentry.h"
#include "tests/support/device_menus.h"
#include "tests/support/device_script.h"
#include "tests/support/prompt_script.h"
#include "tests/support/testsupport.h"
#include "vocab/datalog.h"
#include "vocab/dbase.h"
#include "vocab/masking.h"
#include "vocab/tutor.h"

namespace {

using testsupport::CDeviceScript;
using Steps = std::vector<std::function<void()>>;

using testsupport::Press;
using testsupport::Push;

// Shared fixture for the review menu rows. The menus run on the scripted device: each step of a
// run is a function that pushes a key or first reads a global and then pushes one.
class VocReviewRowsTest : public testsupport::DeviceMenuTest {
protected:
    // The pending option keys are globals that outlive a test. Clearing them here keeps a test
    // that stops before its menu has used them up from changing what the next test's menus show.
    void TearDown() override {
        opt_pending = 0;
        shift_pending = 0;
    }
};

// Works on five keys that carry no text and builds from them both the touches that enter a
// sequence and the record key expected for it, so that the two agree on any starter vocabulary.
class DynamicActivityTest : public VocReviewRowsTest {
protected:
    void SetUp() override {
        // A location holds two numbers, one in its high four bits and one in its low four. The
        // scan starts at 0x10, so high part 0 is left out, and takes low parts 0 to 8 with high
        // parts 1 to 4: 0x18 can be taken, 0x19 and 0x50 cannot. It ends as soon as five keys are
        // found.
        for (int location = 0x10; location < KEY_TABLE_SIZE && keys_.size() < 5; ++location)
            if ((location & 15) < 9 && (location >> 4) < 5 && !key_table[location].bHasText())
                keys_.push_back(location);
        // The five-icon case reads keys_[4], so fewer keys would be read past the end of the
        // vector. A failed assertion in SetUp keeps the test body from running.
        ASSERT_EQ(keys_.size(), 5u);
        ASSERT_GT(NumberOfActivities(), 0) << "the starter vocabulary has activities";
    }
    // The icons of the first count keys touched on the sequence screen, then its OK.
    Steps Enter(size_t count) const {
        // count may be at most the five keys collected in SetUp. The steps use the same keys in
        // the same order as Key(count).
        Steps steps;
        for (size_t i = 0; i < count; ++i)
            steps.push_back(Push(keys_[i]));
        steps.push_back(Push(SEQUENCE_OK_KEY));
        return steps;
    }
    // The dynamic activity key of the first count icons.
    std::string Key(size_t count) const {
        // Each icon adds one byte after the leading "0", so four icons give a key of five bytes.
        std::string key = "0";
        for (size_t i = 0; i < count; ++i)
            key += char(int(key_table[keys_[i]].Icon));
        return key;
    }
    // Appends the lists in the order given, which lets a test mix single steps with the touches
    // made by Enter.
    static Steps Join(std::initializer_list<Steps> parts) {
        Steps all;
        for (const Steps& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    }
    // Locations in the key table, filled by SetUp in ascending order.
    std::vector<int> keys_;
};

TEST_F(DynamicActivityTest, AddedAndDeletedFromTheMenuWithTheFourIconLimitAndAMissingRecordBeeping) {
    const int activity = GetActivityAtPosition(0);
    // The record holds the activity number as two bytes: the low six bits and the rest, each plus
    // one, so that neither byte is zero. Activity 70 gives 6 + 1 = 7 and 1 + 1 = 2.
    const std::string linked = {char((activity & 63) + 1), char((activity >> 6) + 1)};
    // The first name in the list has to be the activity at position 0, since that is the number
    // the expected record was made from.
    Run(FN_DYNAMIC_ACTIVITY_MENU,
        Join({{Push(DYNAMIC_ADD)}, Enter(4), {Push(NAME_LIST_FIRST_NAME), Push(DYNAMIC_OK)}}));
    EXPECT_EQ(testsupport::StoredMessage(SPELL_AREA, Key(4)), linked);
    Restart();
    EXPECT_EQ(testsupport::StoredMessage(SPELL_AREA, Key(4)), linked) << "kept with the vocabulary";

    struct SCase {
        const char* what;
        Steps steps;
    } const refused[] = {
        {"five icons", Join({{Push(DYNAMIC_ADD)}, Enter(5), {Push(DYNAMIC_OK)}})},
        {"no record", Join({{Push(DYNAMIC_DELETE)}, Enter(1), {Push(DYNAMIC_OK)}})},
    };
    // Both refusals are checked by the beep alone here. The five-icon case goes one past the
    // limit; the delete case names a one-icon sequence for which no record was added.
    for (const SCase& c : refused) {
        // The count is taken anew before each run because it goes on over the device's life;
        // exactly one more beep is expected.
        const int beeps = device->CountBeeps();
        Run(FN_DYNAMIC_ACTIVITY_MENU, c.steps);
        EXPECT_EQ(device->CountBeeps(), beeps + 1) << c.what;
    }
    // The search is by prefix, so a record made from the five icons would turn up as a second,
    // longer key beside the four-icon one.
    EXPECT_EQ(FindDbKeysWithPrefix(SPELL_AREA, Key(4)), std::vector<std::string>{Key(4)}) << "nothing longer";

    // The delete is tried with NO first, while the record still exists, and then with YES. The
    // same steps are used for both, so the answer alone makes the difference.
    Run(FN_DYNAMIC_ACTIVITY_MENU, Join({{Push(DYNAMIC_DELETE)}, Enter(4), {Press("n"), Push(DYNAMIC_OK)}}));
    EXPECT_EQ(testsupport::StoredMessage(SPELL_AREA, Key(4)), linked) << "NO keeps it";
    Run(FN_DYNAMIC_ACTIVITY_MENU, Join({{Push(DYNAMIC_DELETE)}, Enter(4), {Press("y"), Push(DYNAMIC_OK)}}));
    EXPECT_EQ(testsupport::StoredMessage(SPELL_AREA, Key(4)), "<none>");
}

TEST_F(VocReviewRowsTest, TheLoggingDestinationStepsOverTheSdCardAndIsKept) {
    std::vector<int> seen;
    // Each noted step reads the setting before it pushes its own key, so an entry in seen shows
    // the effect of the step before it. Right gives 2, right again stays at 2, left goes to 0
    // without stopping at 1, and left again stays at 0.
    const auto note = [&](int key) {
        return [&seen, key] {
            seen.push_back(global_settings.LogDestination);
            PushKeyEvent(key, 1);
        };
    };
    Run(FN_REVIEW_VOCAB_MENU,
        {Push(REVIEW_MENU_LOG_DESTINATION | MENU_RIGHT_BUTTON),
         note(REVIEW_MENU_LOG_DESTINATION | MENU_RIGHT_BUTTON), note(REVIEW_MENU_LOG_DESTINATION),
         note(REVIEW_MENU_LOG_DESTINATION), note(REVIEW_MENU_CANCEL)});
    EXPECT_EQ(seen, (std::vector<int>{2, 2, 0, 0}));
    // The run before ended on 0, so the change to 2 made here can be told from the old value after
    // the Cancel and after the restart.
    Run(FN_REVIEW_VOCAB_MENU,
        {Push(REVIEW_MENU_LOG_DESTINATION | MENU_RIGHT_BUTTON), Push(REVIEW_MENU_CANCEL)});
    EXPECT_EQ(int(global_settings.LogDestination), 2) << "Cancel closes the menu: the row's change stands";
    Restart();
    EXPECT_EQ(int(global_settings.LogDestination), 2) << "kept in Voc\\QJ.INI";
}

std::string HostFile(const std::string& path) {
    std::string bytes;
    return plat::ReadHostFile(path, bytes, 1 << 20) ? bytes : "<none>";
}

// "Save Data Log" goes where the logging destination says: to a disk through the device's folder and name
// choice (an existing file replaced only after YES), to the output method through the PC's Save As dialog.
TEST_F(VocReviewRowsTest, SaveDataLogGoesWhereTheLoggingDestinationSays) {
    // The log is a global. Starting it empty means the events looked for below come from this
    // test, and it is emptied again at the end.
    data_log.Clear(1);
    data_log.AddEvent("I want juice", "SEM");
    const std::string folder = testsupport::GetDataFolder() + "/Logs";
    std::filesystem::create_directories(folder);
    // Sets the folder that the "use preset" step picks in the folder choice.
    ASSERT_TRUE(SetRecentFolder(RECENT_FOLDER_RUV, folder));
    global_settings.LogDestination.SetClamped(2);
    testsupport::AnswerPromptsFromScript(true);
    // The scripted names are used up in order: the first save takes "visit", the second asks for
    // "visit" again and meets the existing file, and after NO the third answer, "other", is taken.
    prompt_answers = {"visit", "visit", "other"};
    // The box "RUV data saved to ..." is answered.
    const auto answer = [](const char* key) {
        // The key is captured by value because the step runs after answer has returned. The check
        // makes sure the key goes to the box and not to a menu behind it.
        return [key] {
            EXPECT_EQ(popup_shown, 1);
            plat::PressKey(key);
        };
    };
    Run(FN_REVIEW_VOCAB_MENU, {Push(REVIEW_MENU_SAVE_DATA_LOG), Push(SAVE_FOLDER_USE_PRESET),
                               answer("Return"), Push(REVIEW_MENU_OK)});
    const std::string saved = HostFile(folder + "/visit.txt");
    // rfind with start 0 can match at the beginning alone, so this checks that the file starts
    // with the header.
    EXPECT_EQ(saved.rfind(GetDataLogHeader(), 0), 0u);
    EXPECT_NE(saved.find("SEM \"I want juice\""), std::string::npos);
    EXPECT_EQ(prompts_asked.back(), "Spell name for RUV data, then select OK");

    data_log.AddEvent("more", "SEM");
    // One step more than in the first save: "n" answers the question about replacing visit.txt,
    // then the box for other.txt is answered.
    Run(FN_REVIEW_VOCAB_MENU, {Push(REVIEW_MENU_SAVE_DATA_LOG), Push(SAVE_FOLDER_USE_PRESET), Press("n"),
                               answer("Return"), Push(REVIEW_MENU_OK)});
    EXPECT_EQ(HostFile(folder + "/visit.txt"), saved) << "NO keeps the file";
    EXPECT_NE(HostFile(folder + "/other.txt").find("more"), std::string::npos);

    global_settings.LogDestination.SetClamped(0);
    plat::SSaveFileRequest asked;
    // Stands in for the PC dialog: it keeps the request for the checks below and returns a path
    // with true, as a user who chose a file would. It refers to locals of this test, so it has to
    // be taken out before the test ends.
    plat::SetSaveFileHook([&](const plat::SSaveFileRequest& request, std::string* path) {
        asked = request;
        *path = folder + "/pc.txt";
        return true;
    });
    Run(FN_REVIEW_VOCAB_MENU, {Push(REVIEW_MENU_SAVE_DATA_LOG), Press("Return"), Push(REVIEW_MENU_OK)});
    plat::SetSaveFileHook({});
    testsupport::AnswerPromptsFromScript(false);
    EXPECT_EQ(asked.default_name, "qjruv.txt");
    EXPECT_EQ(HostFile(folder + "/pc.txt").rfind(GetDataLogHeader(), 0), 0u);
    data_log.Clear(1);
}

TEST_F(VocReviewRowsTest, TheAdvancedTutorOptionsShowTheirLastTwoRowsOnlyWithBothOptionKeys) {
    int items = 0;
    // Reads the number of rows while the options menu is open, since another menu's count replaces
    // it later, and then pushes the key that goes on.
    const auto count = [&](int key) {
        return [&items, key] {
            items = menuitems;
            PushKeyEvent(key, 1);
        };
    };
    Run(FN_REVIEW_VOCAB_MENU,
        {Push(REVIEW_MENU_TUTOR_ADVANCED), count(TUTOR_ADVANCED_OK), Push(REVIEW_MENU_OK)});
    EXPECT_EQ(items, 4);

    const int phrases = status.CoreDynamicPhrases;
    const int limit = status.VocMaskSeqLimit;
    opt_pending = 1;
    shift_pending = 1;
    // The button depends on the value found: right when the option is 0, left when it is set. Both
    // options therefore flip whatever they start from, and the checks compare with !phrases and
    // !limit.
    Run(FN_REVIEW_VOCAB_MENU,
        {Push(REVIEW_MENU_TUTOR_ADVANCED), count(TUTOR_ADVANCED_PHRASES | (phrases ? 0 : MENU_RIGHT_BUTTON)),
         Push(TUTOR_ADVANCED_SEQUENCE_LIMIT | (limit ? 0 : MENU_RIGHT_BUTTON)), Push(TUTOR_ADVANCED_CANCEL),
         Push(REVIEW_MENU_OK)});
    EXPECT_EQ(items, 6);
    EXPECT_EQ(opt_pending + shift_pending, 0) << "the option keys are used up";
    // Cancel closes the menu: the rows' changes stand.
    EXPECT_EQ(int(status.CoreDynamicPhrases), !phrases);
    EXPECT_EQ(int(status.VocMaskSeqLimit), !limit);
    EXPECT_EQ(int(status.ITNeedsBuilt), 1) << "the tutor is built anew for the new phrases";
    Run(FN_REVIEW_VOCAB_MENU, {Push(REVIEW_MENU_OK)});
    Restart();
    EXPECT_EQ(int(status.CoreDynamicPhrases), !phrases) << "kept in SETTINGS.X";
    EXPECT_EQ(int(status.VocMaskSeqLimit), !limit);
}

TEST_F(VocReviewRowsTest, TheExclusionListsStartFromTheMarksAndSetThemOnOk) {
    const int page = FindFreePageNumber(1);
    ASSERT_GT(page, 0);
    ASSERT_EQ(WritePageRecord(page, 1, "AAA FIRST", nullptr), 1);  // sorts first in the page list
    const int activity = GetActivityAtPosition(0);
    struct SCase {
        int row, number, kind;
    } const cases[] = {
        {TUTOR_ADVANCED_EXCLUDE_PAGES, page, PAGE_MARK_KIND},
        {TUTOR_ADVANCED_EXCLUDE_ACTIVITIES, activity, ACTIVITY_MARK_KIND},
    };
    for (const SCase& c : cases) {
        // The expected values 1 and then 0 hold only if the mark is clear before the first pass.
        ASSERT_EQ(IsMaskMarkSet(c.number, c.kind), 0);
        // The first name ticked, then unticked again from its mark.
        for (int expected : {1, 0}) {
            // Both passes make the same touches. If the list opened without regard to the mark,
            // the second pass would tick the name again and the mark would stay 1.
            Run(FN_REVIEW_VOCAB_MENU,
                {Push(REVIEW_MENU_TUTOR_ADVANCED), Push(c.row), Push(CHECK_LIST_FIRST_NAME),
                 Push(CHECK_LIST_OK), Push(TUTOR_ADVANCED_OK), Push(REVIEW_MENU_OK)});
            EXPECT_EQ(IsMaskMarkSet(c.number, c.kind), expected) << c.kind;
        }
    }
}

}  // namespace
