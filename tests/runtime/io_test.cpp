// Device I/O services: the error report and its switch, beeps, the tone registers, file search and the
// power-down and audio-route timers.
#include "base/io.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "app/main.h"
#include "base/Settings.h"
#include "base/timers.h"
#include "platform/app.h"
#include "platform/beep.h"
#include "platform/msgpump.h"
#include "platform/paths.h"
#include "tests/support/testsupport.h"

namespace {

// The services under test keep their state in globals, so SetUp and TearDown both put it back; a
// test may change settings, timers or the report switch without undoing it.
class IoTest : public testing::Test {
protected:
    void SetUp() override {
        ResetTimers();
        status.SetDefaults();
        reporting_on = 1;
        test_mode = 0;
        device_quit = 0;
        // A timer index of -1 means that no timer is allocated yet. RestartInactivityTimer and
        // RestartAudioRouteTimer answer 0 in that state and start nothing.
        inactivity_timer = -1;
        wake_timer = -1;
        power_down_count = 0;
        audio_route_timer = -1;
    }
    void TearDown() override {
        ResetTimers();
        status.SetDefaults();
        reporting_on = 1;  // the reports of the tests that follow are shown
        device_quit = 0;
        // A quit request left standing would make later reports from other threads vanish without
        // a box.
        plat::ClearQuitRequest();
    }
};

TEST_F(IoTest, AssertionShowsTheProgramErrorBoxAndYesGoesOn) {
    testsupport::ScriptAnswers({plat::IDYES});
    // The macro yields the value of its condition, so a caller can branch on it. Only the false
    // condition uses up the scripted answer; the true one shows no box.
    EXPECT_FALSE(ZEPH_ASSERT(1 + 1 == 3));
    EXPECT_TRUE(ZEPH_ASSERT(1 + 1 == 2));
    const auto boxes = testsupport::GetShownBoxes();
    // A fatal check, because boxes[0] is read right after it.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Program Error!");
    EXPECT_EQ(boxes[0].flags, plat::MB_YESNOCANCEL);
    const std::string expected_start = "File: io_test.cpp\nLine: ";
    // Only the start is compared, as the line number that follows changes with edits to this file.
    EXPECT_EQ(boxes[0].text.substr(0, expected_start.size()), expected_start);
    EXPECT_NE(boxes[0].text.find("\nExpr: 1 + 1 == 3\n\nSomething very bad has happened.\n"
                                 "Do you want to keep running anyway?"),
              std::string::npos);
    EXPECT_EQ(device_quit, 0);
}

TEST_F(IoTest, NoAnswerRequestsAnOrderlyShutdown) {
    testsupport::ScriptAnswers({plat::IDNO});
    ReportAssertion("x", "file.cpp", 12);
    EXPECT_EQ(device_quit, 1);
    EXPECT_TRUE(plat::IsQuitRequested());
}

TEST_F(IoTest, ReportsFromOtherThreadsAreQueuedToTheMainThreadUntilShutdownBegins) {
    testsupport::ScriptAnswers({plat::IDYES});
    // The worker must not wait for the answer: it may hold a lock the main thread is waiting for.
    std::thread([] { ReportAssertion("worker", "file.cpp", 1); }).join();
    // The worker has been joined and still no box exists, which proves that the report was queued
    // and not shown from the worker. The box appears once the main thread handles its events.
    EXPECT_TRUE(testsupport::GetShownBoxes().empty());
    plat::ProcessPlatformEvents(0);
    EXPECT_EQ(testsupport::GetShownBoxes().size(), 1u);

    plat::RequestQuit();  // the main thread may now be joining the worker: no box
    std::thread([] { ReportAssertion("late", "file.cpp", 2); }).join();
    EXPECT_EQ(testsupport::GetShownBoxes().size(), 1u);
}

TEST_F(IoTest, MarkerFileSilencesReportsAndToggleKeepsFileAndFlagTogether) {
    // The presence of the file is what switches reports off; its content is empty and does not
    // matter.
    ASSERT_TRUE(testsupport::WriteDataFile("VOC\\REPORTING.OFF", ""));
    InitReporting();
    EXPECT_EQ(reporting_on, 0);
    ReportAssertion("silent", "file.cpp", 1);  // no box: an unscripted box would fail the test

    ToggleReporting();
    EXPECT_EQ(reporting_on, 1);
    EXPECT_FALSE(testsupport::DataFileExists("VOC\\REPORTING.OFF"));
    ToggleReporting();
    EXPECT_EQ(reporting_on, 0);
    EXPECT_TRUE(testsupport::DataFileExists("VOC\\REPORTING.OFF"));
    // Reading the marker again gives the state the toggle left, so the switch outlasts the flag in
    // memory.
    InitReporting();
    EXPECT_EQ(reporting_on, 0);
}

TEST_F(IoTest, ReportingSwitchedOffWorksWithoutAVocabularyFolder) {
    // Nothing in this test writes to VOC first, so the toggle itself has to get the marker file
    // into place.
    ToggleReporting();
    EXPECT_TRUE(testsupport::DataFileExists("VOC\\REPORTING.OFF"));
}

TEST_F(IoTest, BeepsFollowNoRaspForceAndTheRandomKeysTest) {
    struct Case {
        int no_rasp;
        uint32_t mode;
        int force;
        bool beeps;
    };
    // NoRasp silences the beep unless it is forced, and the random-keys test silences even a
    // forced one. ErrorBeep returns 1 in all four cases, so its result does not tell whether a
    // sound was made.
    const Case cases[] = {
        {0, 0, 0, true}, {1, 0, 0, false}, {1, 0, 1, true}, {0, RANDOM_KEYS_TEST, 1, false}};
    for (const Case& c : cases) {
        plat::ClearSoundLog();
        status.NoRasp.SetClamped(c.no_rasp);
        test_mode = c.mode;
        EXPECT_EQ(ErrorBeep(c.force), 1);
        const auto sounds = plat::GetSoundLog();
        ASSERT_EQ(sounds.size(), c.beeps ? 1u : 0u) << c.no_rasp << " " << c.force;
        if (c.beeps) {
            EXPECT_EQ(sounds[0].beep_kind, plat::BEEP_EXCLAMATION);
        }
    }

    plat::ClearSoundLog();
    EXPECT_EQ(SimpleBeep(), 0);  // still in the random-keys test
    test_mode = 0;
    EXPECT_EQ(SimpleBeep(), 1);
    // Unlike ErrorBeep, SimpleBeep reports silence by returning 0. The single log entry belongs to
    // the second call, so the first one made no sound.
    ASSERT_EQ(plat::GetSoundLog().size(), 1u);
    EXPECT_EQ(plat::GetSoundLog()[0].beep_kind, plat::BEEP_SIMPLE);
}

TEST_F(IoTest, ToneLevelTable) {
    struct Case {
        int level, volume, expected;
    };
    // A level or a volume of 0 gives 0, and the largest result here is 20. The level weighs more
    // than the volume: level 4 at volume 1 gives 19, while level 1 at volume 20 gives only 2.
    const Case cases[] = {{0, 10, 0}, {3, 0, 0}, {5, 10, 20}, {1, 20, 2}, {4, 1, 19}, {3, 10, 14}};
    for (const Case& c : cases)
        EXPECT_EQ(ToneLevel(c.level, c.volume), c.expected) << c.level << "," << c.volume;
}

TEST_F(IoTest, ToneWritesTheRegisterWordsAndSounds) {
    // Defaults: BeepVolume 3, Volume 10, EarVolume 10 -> speaker 6, earphone ToneLevel(3, 10) = 14.
    PlayTone(1000, 200, 3, 0);
    ToneRegisters regs = GetToneRegisters();
    // The word holds one byte per channel, from the lowest up: speaker, earphone, external
    // speaker. Each byte is 20 minus the level, so a larger value is quieter and 20 is silence.
    // Here the bytes are 14, 6 and 20.
    EXPECT_EQ(regs.levels, (20u - 6) | (20u - 14) << 8 | 20u << 16);
    // The low half holds the pitch value, 100 for 1000 Hz, and the high half ten times the
    // duration in milliseconds, so 200 ms becomes 2000.
    EXPECT_EQ(regs.timing, 100u | 2000u << 16);
    auto sounds = plat::GetSoundLog();
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].frequency_hz, 1000u);
    EXPECT_EQ(sounds[0].duration_ms, 200u);

    // Flags 0 repeat the last flags; the external speaker takes the speaker channel.
    status.ExtSpeaker.SetClamped(1);
    PlayTone(500, 100, 0, 0);
    // The repeated flags 3 sound speaker and earphone. With the external speaker on, the 14 moves
    // from the lowest byte to the third and the speaker byte becomes 20, while the earphone keeps
    // its 6.
    EXPECT_EQ(GetToneRegisters().levels, 20u | (20u - 14) << 8 | (20u - 6) << 16);

    // Bit 0x08 takes the volumes as they are; scan beeps use the scan beep level.
    status.ExtSpeaker.SetClamped(0);
    PlayTone(500, 100, 0x08 | 1, 0);
    // The volume 10 goes in directly, giving 20 - 10 = 10 instead of the 14 that the beep volume
    // led to. Flag 1 without 2 leaves the earphone silent.
    EXPECT_EQ(GetToneRegisters().levels, (20u - 10) | 20u << 8 | 20u << 16);
    status.ScanBeepVolume.SetClamped(0);
    PlayTone(500, 100, 1, 1);
    // The last argument marks a scan beep. Its level of 0 silences the speaker although BeepVolume
    // is still 3.
    EXPECT_EQ(GetToneRegisters().levels, 20u | 20u << 8 | 20u << 16);
}

TEST_F(IoTest, ToneOfZeroHertzIsSilentWithoutDividing) {
    PlayTone(0, 300, 3, 0);
    // The pitch half stays 0 instead of coming from a division by the frequency, while the 300 ms
    // are still written as 3000.
    EXPECT_EQ(GetToneRegisters().timing, 0u | 3000u << 16);
    EXPECT_TRUE(plat::GetSoundLog().empty());
}

TEST_F(IoTest, FindListsMatchingFilesAndFoldersOnlyWhenAsked) {
    ASSERT_TRUE(testsupport::WriteDataFile("VOC\\A.TXT", "12345"));
    ASSERT_TRUE(testsupport::WriteDataFile("VOC\\B.TXT", ""));
    ASSERT_TRUE(testsupport::WriteDataFile("VOC\\C.DAT", ""));
    ASSERT_TRUE(plat::CreateFolder("VOC\\D.TXT"));

    // Both find calls return 0 for a hit and 1 at the end, and asking again after the end gives 1
    // once more. The map makes the result independent of the order in which files are found. The
    // lower-case pattern has to match the upper-case names.
    auto list = [](int attrib) {
        std::map<std::string, FileRec> found;
        FileRec rec{};
        for (int result = FindFirst("voc\\*.txt", attrib, &rec); result == 0; result = FindNext(&rec))
            found[rec.name] = rec;
        EXPECT_EQ(FindNext(&rec), 1);
        return found;
    };
    auto files = list(0);
    // The pattern rules out C.DAT, and the attribute 0 rules out the folder D.TXT although its
    // name matches.
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files["A.TXT"].size_low, 5u);
    EXPECT_EQ(files["A.TXT"].bFolder, 0);
    // The directory attribute adds folders to the files and does not replace them: two files and
    // one folder.
    auto with_folders = list(plat::FILE_ATTR_DIRECTORY);
    ASSERT_EQ(with_folders.size(), 3u);
    EXPECT_EQ(with_folders["D.TXT"].bFolder, 1);

    FileRec rec{};
    EXPECT_EQ(FindFirst("VOC\\*.NONE", 0, &rec), 1);
    EXPECT_EQ(FindFirst("VOC\\*.DAT", 0, &rec), 0);
    CloseFind();
    EXPECT_EQ(FindNext(&rec), 1);
}

TEST_F(IoTest, InactivityTimerRunsForTheConfiguredMinutesAndWakeUpStartsTheWakeTimer) {
    EXPECT_EQ(RestartInactivityTimer(), 0);  // never allocated
    inactivity_timer = AllocTimer();
    status.AutoPowerDown.SetClamped(3);
    // The count is not proportional to the setting: 3 gives 60000, five times the 12000 that 1
    // gives.
    EXPECT_EQ(RestartInactivityTimer(), 60000);
    EXPECT_EQ(GetTimerCount(inactivity_timer), 60000);
    EXPECT_EQ(wake_timer, -1);

    // A power_down_count above 0 makes the next restart count as a wake-up: it clears the count
    // and allocates and starts wake_timer. The restart before this one found 0 and left wake_timer
    // at -1.
    power_down_count = 1;
    status.AutoPowerDown.SetClamped(1);
    EXPECT_EQ(RestartInactivityTimer(), 12000);
    EXPECT_EQ(power_down_count, 0);
    ASSERT_GE(wake_timer, 0);
    EXPECT_EQ(GetTimerCount(wake_timer), 10);

    status.AutoPowerDown.SetClamped(0);
    // Stopped first, so that the count of 0 below shows that a setting of 0 does not start the
    // timer again.
    StopTimer(inactivity_timer);
    EXPECT_EQ(RestartInactivityTimer(), 0);
    EXPECT_EQ(GetTimerCount(inactivity_timer), 0);
}

TEST_F(IoTest, AudioRouteTimerFollowsTheEarphoneAndExternalSpeakerOptions) {
    EXPECT_EQ(RestartAudioRouteTimer(), 0);  // not created yet
    CreateAudioRouteTimer();
    ASSERT_GE(audio_route_timer, 0);
    // Creating the timer only allocates it; it does not run until RestartAudioRouteTimer is
    // called.
    EXPECT_EQ(GetTimerCount(audio_route_timer), 0);

    // The delay follows the options: 200 counts with both off, 1 with only the earphone on, and
    // 200 again once the external speaker is on too. The pending routes are separate bits, so both
    // can be set together.
    EXPECT_EQ(RestartAudioRouteTimer(), 200);
    EXPECT_EQ(audio_route_pending, 0);
    status.UseEarphone.SetClamped(1);
    EXPECT_EQ(RestartAudioRouteTimer(), 1);
    EXPECT_EQ(audio_route_pending, AUDIO_ROUTE_EARPHONE);
    status.ExtSpeaker.SetClamped(1);
    EXPECT_EQ(RestartAudioRouteTimer(), 200);
    EXPECT_EQ(audio_route_pending, AUDIO_ROUTE_EARPHONE | AUDIO_ROUTE_EXT_SPEAKER);
}

}  // namespace
