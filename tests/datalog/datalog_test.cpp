// The data log: its lines, the date lines, pruning of a full log, reading damaged or huge files and saving
// crash-safely.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "app/main.h"
#include "base/GlobalSettings.h"
#include "base/msgtext.h"
#include "base/popups.h"
#include "base/upcalls.h"
#include "platform/filedialog.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/window_input.h"
#include "runtime/globals.h"
#include "screen/msgbox.h"
#include "tests/support/device_script.h"
#include "tests/support/fuzz_campaign.h"
#include "tests/support/testsupport.h"
#include "vocab/datalog.h"

// Declared here so the last test can call the fuzz entry point directly. A check that fails in
// there traps and ends the whole test process, so it never shows up as an ordinary gtest failure.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// A day long past, so an event added after it has to open a date line of its own.
const std::string OLD_DATE_LINE = "*[YY-MM-DD=00-01-01]*\r\n";

// The tests share the global data_log, so the fixture empties it on both sides of each test.
// Text() and Load() pass explicit lengths, so zero bytes in a log are neither lost nor taken as
// its end.
class DataLogTest : public testing::Test {
protected:
    // Clear(1) empties the log without a question; Clear(0) asks first and would need a device
    // screen to answer it.
    void SetUp() override { data_log.Clear(1); }
    void TearDown() override {
        data_log.Clear(1);
        // The logging switch is global too and would otherwise stay on for later tests.
        global_settings.DataLogging.SetClamped(0, 0);
    }
    static std::string Text() { return std::string(data_log.GetText(), size_t(data_log.iUsed())); }
    static void Load(const std::string& bytes) { data_log.LoadBytes(bytes.data(), bytes.size()); }
};

TEST_F(DataLogTest, EventsAreTimedLinesUnderOneDateLineADay) {
    Load(OLD_DATE_LINE + "10:00:00 SEM \"yesterday\"\r\n");
    data_log.AddEvent("I want juice", "SEM");
    data_log.AddEvent("RECORD ON", "SEM");
    data_log.AddEvent("Page transition from Home to Food", "CTL");
    // The clock is real, so new times and dates are matched as digits only. RECORD ON is expected
    // without its SEM tag and quotes, unlike the other two events, and all three share one new
    // date line.
    const std::regex expected(
        "\\*\\[YY-MM-DD=00-01-01\\]\\*\r\n10:00:00 SEM \"yesterday\"\r\n"
        "\\*\\[YY-MM-DD=\\d\\d-\\d\\d-\\d\\d\\]\\*\r\n"
        "\\d\\d:\\d\\d:\\d\\d SEM \"I want juice\"\r\n"
        "\\d\\d:\\d\\d:\\d\\d RECORD ON\r\n"
        "\\d\\d:\\d\\d:\\d\\d CTL \"Page transition from Home to Food\"\r\n");
    EXPECT_TRUE(std::regex_match(Text(), expected)) << Text();
    EXPECT_EQ(data_log.bModified(), 1);
}

TEST_F(DataLogTest, AFullLogDropsItsOldestLinesAndKeepsTheNewestDateLineBeforeTheCut) {
    std::string bytes = OLD_DATE_LINE;
    const std::string second_date = "*[YY-MM-DD=00-01-02]*\r\n";
    int line = 0;
    // Puts the second date line just past 5000 bytes. The expectations below hold only while that
    // lies before the cut at DATA_LOG_PRUNE and the first date line is older still.
    while (bytes.size() < 5000)
        bytes += "10:00:00 SEM \"first day " + std::to_string(line++) + "\"\r\n";
    bytes += second_date;
    // Each line is a little over 30 bytes, so the loop ends with at most 60 bytes free and the
    // text still fits the buffer whole, as the assertion on iUsed() confirms.
    while (bytes.size() < DATA_LOG_SIZE - 60)
        bytes += "11:00:00 SEM \"second day " + std::to_string(line++) + "\"\r\n";
    Load(bytes);
    ASSERT_EQ(data_log.iUsed(), int(bytes.size()));
    data_log.AddEvent("one more", "SEM");
    const std::string text = Text();
    EXPECT_EQ(text.substr(0, second_date.size()), second_date) << "the newest date line before the cut";
    // The search starts two bytes early so that a line ending exactly at DATA_LOG_PRUNE counts: a
    // "\r\n" at DATA_LOG_PRUNE - 2 gives a cut at DATA_LOG_PRUNE itself, one at DATA_LOG_PRUNE +
    // 10 gives DATA_LOG_PRUNE + 12.
    const size_t cut = bytes.find("\r\n", DATA_LOG_PRUNE - 2) + 2;
    EXPECT_EQ(text.substr(second_date.size(), 40), bytes.substr(cut, 40)) << "cut at a line boundary";
    // At least DATA_LOG_PRUNE bytes go. The allowance of 100 covers what is added: the carried
    // date line (23 bytes), today's date line (23) and the new event (25), 71 in all.
    EXPECT_LE(data_log.iUsed(), DATA_LOG_SIZE - DATA_LOG_PRUNE + 100);
    EXPECT_NE(text.find("\"one more\"\r\n"), std::string::npos);
}

TEST_F(DataLogTest, LogFilesAreReadWithOrWithoutTheirHeaderAndCutToTheBuffer) {
    const std::string body = "10:00:00 SEM \"hello\"\r\n";
    struct SCase {
        std::string file;
        std::string expected;
    };
    // The last file holds three buffers of text after its header. Exactly DATA_LOG_SIZE bytes must
    // remain, so the header takes no room in the buffer.
    const SCase cases[] = {
        {std::string(GetDataLogHeader()) + body, body},
        {body, body},
        {"", ""},
        {std::string(GetDataLogHeader()) + std::string(3 * DATA_LOG_SIZE, 'x'),
         std::string(DATA_LOG_SIZE, 'x')},
    };
    for (const SCase& c : cases) {
        ASSERT_TRUE(testsupport::WriteDataFile("VOC\\DATA.LOG", c.file));
        // Start() replaces what the previous case left in memory, which the empty file proves, and
        // a log just read counts as unchanged.
        data_log.Start();
        EXPECT_EQ(Text(), c.expected) << c.file.size();
        EXPECT_EQ(data_log.bModified(), 0);
    }
}

// The busy pop-ups shown through the installed upcall, counted.
int busy_popups_shown = 0;
// Kept outside the test because the counting lambda must convert to a plain function pointer and
// so cannot capture a local.
std::unique_ptr<BusyPopup> (*installed_busy_popup)(int, int, int) = nullptr;

TEST_F(DataLogTest, SavingWritesHeaderAndTextOnlyWhenChangedAndAFailedSaveKeepsTheOldFile) {
    testsupport::CDeviceScript device;
    data_log.Clear(1);
    data_log.AddEvent("first", "SEM");
    installed_busy_popup = upcalls.ShowBusyPopup;
    busy_popups_shown = 0;
    upcalls.ShowBusyPopup = [](int textId, int bCancel, int kind) {
        ++busy_popups_shown;
        return installed_busy_popup(textId, bCancel, kind);
    };
    ASSERT_EQ(data_log.Save(1), 1);
    upcalls.ShowBusyPopup = installed_busy_popup;
    EXPECT_EQ(busy_popups_shown, 1) << "a progress window while the log is written";
    const std::string saved = testsupport::ReadDataFile("VOC\\DATA.LOG");
    EXPECT_EQ(saved, std::string(GetDataLogHeader()) + Text());
    EXPECT_EQ(data_log.Save(1), 0) << "nothing changed";

    data_log.AddEvent("second", "SEM");
    // The write breaks off after 10 bytes, in the middle of the file, so the old content survives
    // only if the save does not write over it directly.
    testsupport::FailWritesAfterBytes(10);
    // Has to be set up before Save, which does not return until the key press has answered its
    // failure message.
    device.WhenWaiting([&device] { device.PressKey("Return"); });
    EXPECT_EQ(data_log.Save(1), -1);
    testsupport::StopFailingWrites();
    EXPECT_EQ(testsupport::ReadDataFile("VOC\\DATA.LOG"), saved) << "the old file is kept";
    EXPECT_EQ(data_log.bModified(), 1) << "the next save tries again";
    EXPECT_EQ(data_log.Save(1), 1);
    // Reads the file back, so "second" is found only if the repeated save reached the disk.
    data_log.Start();
    EXPECT_NE(Text().find("\"second\""), std::string::npos);
}

TEST_F(DataLogTest, ExportAsWritesTheLogToTheChosenFileAndTellsTheUser) {
    testsupport::CDeviceScript device;
    int boxes = 0;  // device message boxes, each answered with OK
    // Call this before ExportAs, which blocks while its box is open. The step counts only when a
    // pop-up is really showing.
    auto answer_box = [&] {
        device.AtIdleWaits({[&] {
            if (popup_shown) ++boxes;
            device.PressKey("Return");
        }});
    };
    std::vector<plat::SSaveFileRequest> asked;
    std::string chosen = testsupport::GetDataFolder() + "/export.txt";
    // Takes the place of the save dialog: an empty chosen path plays the user cancelling, and
    // asked records whether the dialog was reached at all.
    plat::SetSaveFileHook([&](const plat::SSaveFileRequest& request, std::string* path) {
        asked.push_back(request);
        if (chosen.empty()) return false;
        *path = chosen;
        return true;
    });
    EXPECT_EQ(data_log.ExportAs(), 0) << "an empty log";
    EXPECT_TRUE(asked.empty());

    data_log.AddEvent("exported", "SEM");
    answer_box();
    EXPECT_EQ(data_log.ExportAs(), 1);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].default_name, "qjruv.txt");
    std::string bytes;
    ASSERT_TRUE(plat::ReadHostFile(chosen, bytes, 1 << 20));
    EXPECT_EQ(bytes, std::string(GetDataLogHeader()) + Text());
    EXPECT_EQ(testsupport::ReadDataFile("VOC\\DATA.LOG"), bytes) << "the log file is saved too";
    EXPECT_EQ(data_log.bModified(), 0);
    EXPECT_EQ(boxes, 1) << "\"RUV data saved to ...\"";

    chosen = testsupport::GetDataFolder() + "/no such folder/export.txt";
    answer_box();
    EXPECT_EQ(data_log.ExportAs(), -1);
    EXPECT_EQ(boxes, 2) << "\"Error creating ...\"";
    chosen.clear();
    EXPECT_EQ(data_log.ExportAs(), 0) << "cancelled";
    // The hook refers to locals of this test, so it must be gone before they are.
    plat::SetSaveFileHook({});
}

// "Delete all logged data?": only YES empties the log; NO keeps it, and so does a question that no device
// screen could ask.
TEST_F(DataLogTest, ClearingAsksFirstAndOnlyYesEmptiesTheLog) {
    data_log.AddEvent("kept", "SEM");
    const auto installed = upcalls.ConfirmOnDevice;
    upcalls.ConfirmOnDevice = nullptr;
    testsupport::ScriptAnswers({plat::IDYES});  // the report of the uninstalled call
    data_log.Clear(0);
    upcalls.ConfirmOnDevice = installed;
    EXPECT_NE(Text().find("\"kept\""), std::string::npos) << "nobody was asked";

    testsupport::CDeviceScript device;
    data_log.AddEvent("kept", "SEM");
    const std::string logged = Text();
    int asked = 0;
    const auto answer = [&](const char* key) {
        // The key is captured by value because the step runs after answer() has returned, when its
        // parameter no longer exists.
        device.AtIdleWaits({[&, key] {
            if (popup_shown) ++asked;
            plat::TypeText(key);
        }});
    };
    answer("n");
    data_log.Clear(0);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Text(), logged) << "NO";
    answer("y");
    data_log.Clear(0);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(data_log.iUsed(), 0) << "YES";
}

// Every exit keeps the log: the saving one of the menu, and one that saves nothing else (the error panel's
// F3, "No" in the program-error box).
TEST_F(DataLogTest, TheShutdownSavesTheLogAndTheNextStartReadsItBack) {
    const std::vector<std::pair<const char*, bool>> exits = {{"Exit", true}, {"exit without saving", false}};
    for (const auto& [name, bSaving] : exits) {
        {
            testsupport::CDeviceScript device;
            global_settings.DataLogging.SetClamped(1, 0);
            data_log.AddEvent(name, "SEM");
            if (bSaving) {
                EXPECT_EQ(device.Exit(), 0);
            } else {
                EndProgramWithoutSaving();
                EXPECT_TRUE(device.bHasQuit());
            }
        }
        // Empties the memory copy, so the event can only come back from the file.
        data_log.Clear(1);
        testsupport::CDeviceScript device;
        EXPECT_NE(Text().find("\"" + std::string(name) + "\""), std::string::npos) << name;
    }
}

TEST_F(DataLogTest, TheMarkerLogsTheTextUpToTheNextItemAndSkipsTheClosingMarker) {
    global_settings.DataLogging.SetClamped(1, 0);
    char text[] = "secret\xA4\x10rest";
    // LogMarkedText reads from this shared position and moves it on, here past both marker bytes
    // to "rest".
    key_text_pos = text;
    LogMarkedText();
    EXPECT_NE(Text().find("CTL \"secret\""), std::string::npos) << Text();
    EXPECT_EQ(std::string(key_text_pos), "rest");

    global_settings.DataLogging.SetClamped(0, 0);
    data_log.Clear(1);
    char unlogged[] = "quiet";
    key_text_pos = unlogged;
    LogMarkedText();
    EXPECT_EQ(data_log.iUsed(), 0);
    EXPECT_EQ(*key_text_pos, '\0') << "the marked text is consumed either way";
    // It still points into a local array that is about to go.
    key_text_pos = nullptr;
}

TEST_F(DataLogTest, PageTransitionsAreLoggedByNameAwayFromTheToolbox) {
    global_settings.DataLogging.SetClamped(1, 0);
    LogPageTransition(10, "Home", 11, "Food");
    // Neither entering nor leaving the toolbox is logged, nor are pages without names or a move to
    // the same page, so only the first call adds an event.
    LogPageTransition(10, "Home", 3, "Toolbox");
    LogPageTransition(3, "Toolbox", 11, "Food");
    LogPageTransition(12, "", 13, "");
    LogPageTransition(11, "Food", 11, "Food");
    const std::string text = Text();
    EXPECT_NE(text.find("CTL \"Page transition from Home to Food\""), std::string::npos) << text;
    EXPECT_EQ(text.find("Toolbox"), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << "a date line and one event";
}

TEST_F(DataLogTest, MutatedLogFilesNeverBreakTheLog) {
    std::string sound = std::string(GetDataLogHeader()) + OLD_DATE_LINE + "10:00:00 SEM \"hello\"\r\n";
    std::mt19937 rng(fuzz::Seed(17));
    for (int i = 0, rounds = fuzz::Rounds(3000); i < rounds; ++i) {
        std::string file = sound;
        for (int e = 1 + int(rng() % 4); e > 0; --e) {
            // The file must not be empty here, since the remainder by zero is undefined. A cut at
            // 0 empties it, hence the reset to the sound file after every edit.
            const size_t at = rng() % file.size();
            switch (rng() % 3) {
                case 0:
                    file[at] = char(rng());
                    break;
                case 1:
                    file.resize(at);
                    break;
                default:
                    file.insert(at, std::string(rng() % 40, char(rng())));
                    break;
            }
            if (file.empty()) file = sound;
        }
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(file.data()), file.size());
    }
}

}  // namespace
