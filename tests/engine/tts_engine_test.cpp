#include "speech/engine/tts_engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/audio.h"
#include "platform/datafolder.h"
#include "platform/registry.h"
#include "speech/engine/audio_output.h"
#include "speech/engine/cmd_wave.h"
#include "speech/engine/ph_state.h"
#include "speech/engine/tts_notifications.h"
#include "speech/engine/tts_state.h"
#include "speech/engine/vol_table.h"
#include "speech/engine/vtm_packets.h"
#include "speech/engine/vtm_synth.h"

namespace {

// A whole utterance passes every stage of the engine: its waits get longer.
constexpr uint32_t SPEECH_HANG_GUARD_MS = 20000;

std::vector<int64_t> Values(const std::vector<TtsNotification>& notifications, uint32_t message_id) {
    std::vector<int64_t> values;
    for (const TtsNotification& n : notifications)
        if (n.message_id == message_id) values.push_back(n.value);
    return values;
}

int ThreadCount() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
    return -1;
}

// Polls (without sleeping) until the engine has made some sound, or the guard runs out.
void WaitUntilSynthesising(TtsHandle* tts) {
    int64_t position = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(SPEECH_HANG_GUARD_MS);
    while (position <= 0 && std::chrono::steady_clock::now() < end) {
        GetTtsPlayPosition(tts, &position);
        std::this_thread::yield();
    }
}

// The main dictionary the build compiled, which every engine needs to start.
std::string MainDictionary() {
    return (std::filesystem::canonical("/proc/self/exe").parent_path() / "../share/zeph/SPEECH_US.DIC")
        .string();
}

class TtsEngine : public ::testing::Test {
protected:
    // The tests name their dictionary files, so no registry look-up is logged where they run.
    void SetUp() override {
        plat::SelectAudioBackend("null:fast");
        SetTtsDictionaryPaths(MainDictionary(), "USER_US.DIC");
    }
    void TearDown() override { plat::SelectAudioBackend("null:fast"); }

    TtsHandle* Start() {
        TtsHandle* tts = nullptr;
        EXPECT_EQ(StartTtsEngine(&tts, -1, 0, m_queue.GetCallback(), nullptr), TTS_OK);
        return tts;
    }

    CTtsNotificationQueue m_queue;
};

TEST_F(TtsEngine, IndexMarksArriveInOrderOnceHeard) {
    TtsHandle* tts = Start();
    ASSERT_NE(tts, nullptr);
    ASSERT_EQ(
        SpeakTtsText(tts, "ab[:index mark 1]cd[:index mark 2] ef[:index bookmark 3 4]", TTS_SPEAK_FORCE_END),
        TTS_OK);
    ASSERT_EQ(SyncTtsEngine(tts), TTS_OK);
    auto notifications = m_queue.Drain();
    EXPECT_EQ(Values(notifications, TTS_MSG_INDEX), (std::vector<int64_t>{1, 2}));
    EXPECT_EQ(Values(notifications, TTS_MSG_BOOKMARK), (std::vector<int64_t>{3 << 16 | 4}));
    EXPECT_FALSE(Values(notifications, TTS_MSG_VISUAL).empty());
    int64_t position = 0;
    GetTtsPlayPosition(tts, &position);
    EXPECT_GT(position, 0);
    EXPECT_EQ(position % 142, 0);  // whole frames of 71 samples
    EXPECT_EQ(ShutDownTtsEngine(tts), TTS_OK);
}

TEST_F(TtsEngine, StartSpeakResetSyncPauseResumeShutDownRepeatedCleanly) {
    const int threads_before = ThreadCount();
    for (int round = 0; round < 100; ++round) {
        TtsHandle* tts = Start();
        ASSERT_NE(tts, nullptr) << round;
        SpeakTtsText(tts, "a long text that the reset cuts short [:index mark 9]", TTS_SPEAK_FORCE_END);
        if (round % 2 == 1) WaitUntilSynthesising(tts);  // else the text may still wait in the queue
        ASSERT_EQ(ResetTtsEngine(tts, false), TTS_OK) << round;
        m_queue.Drain();  // the mark of the first text may or may not have been heard
        ASSERT_EQ(PauseTtsOutput(tts), TTS_OK);
        SpeakTtsText(tts, "hi[:index mark 1] there[:index mark 2]", TTS_SPEAK_FORCE_END);
        ASSERT_EQ(ResumeTtsOutput(tts), TTS_OK);
        ASSERT_EQ(SyncTtsEngine(tts), TTS_OK) << round;
        EXPECT_EQ(Values(m_queue.Drain(), TTS_MSG_INDEX), (std::vector<int64_t>{1, 2})) << round;
        ASSERT_EQ(ShutDownTtsEngine(tts), TTS_OK) << round;
    }
    EXPECT_EQ(ThreadCount(), threads_before);
}

// A stored text that replays itself, directly or through another, is read once: the text ends and the
// engine speaks what follows.
TEST_F(TtsEngine, StoredTextsThatReplayThemselvesEnd) {
    TtsHandle* tts = Start();
    ASSERT_NE(tts, nullptr);
    const char* const LOOPS[] = {
        "[:loadv 0][:setv 0][:loadv 0][:setv 0] x [:setv 0][:index mark 1]",
        "[:loadv 1 hi[:setv 2]][:loadv 2 ho[:setv 1]][:setv 1][:index mark 1]",
        "[:loadv 3 a[:setv 3]][:setv 3][:setv 3][:index mark 1]",
    };
    for (const char* text : LOOPS) {
        ASSERT_EQ(SpeakTtsText(tts, text, TTS_SPEAK_FORCE_END), TTS_OK);
        EXPECT_TRUE(m_queue.WaitForMessage(TTS_MSG_INDEX, 1, SPEECH_HANG_GUARD_MS)) << text;
        m_queue.Drain();
    }
    SpeakTtsText(tts, "ok[:index mark 2]", TTS_SPEAK_FORCE_END);
    ASSERT_EQ(SyncTtsEngine(tts), TTS_OK);
    EXPECT_EQ(Values(m_queue.Drain(), TTS_MSG_INDEX), (std::vector<int64_t>{2}));
    EXPECT_EQ(ShutDownTtsEngine(tts), TTS_OK);
}

// The engine's files (log.txt of the log and of error mode text, output.log of the LTS debug switches,
// dbglog.txt of the log option dbglog)
// are in the working directory; a pipe in their place is never opened (that would wait for a reader for
// ever): log.txt is refused with the error notification, and the text goes on.
TEST_F(TtsEngine, ALogFileThatIsNoFileIsRefusedAndTheTextGoesOn) {
    struct Case {
        const char* file;
        const char* text;
        bool reported;
    };
    const Case cases[] = {
        {"log.txt", "[:log text on]hi[:log text off][:index mark 1]", true},
        {"log.txt", "[:error text][:bogus]hi[:index mark 1]", true},
        {"output.log", "[:debug 4001]hi[:debug 0][:index mark 1]", false},
        {"dbglog.txt", "[:log dbglog on]hi[:log dbglog off][:index mark 1]", true},
    };
    const std::filesystem::path before = std::filesystem::current_path();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zeph_log_" + std::to_string(getpid()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
        ASSERT_EQ(mkfifo(c.file, 0600), 0);
        TtsHandle* tts = Start();
        ASSERT_NE(tts, nullptr);
        SpeakTtsText(tts, c.text, TTS_SPEAK_FORCE_END);
        EXPECT_TRUE(m_queue.WaitForMessage(TTS_MSG_INDEX, 1, SPEECH_HANG_GUARD_MS));
        bool refused = false;
        for (const TtsNotification& n : m_queue.Drain())
            refused = refused || (n.message_id == TTS_MSG_ERROR && n.type == TTS_ERROR_LOG_FILE);
        EXPECT_EQ(refused, c.reported);
        EXPECT_EQ(ShutDownTtsEngine(tts), TTS_OK);
        std::filesystem::current_path(before);
        std::filesystem::remove_all(folder);
    }
}

std::string FileText(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The log options write their forms into log.txt (commands with the voice parameter's name, " sp " for a
// caret, queued index marks, the form classes of a clause, and with outphon a line per phone with its
// duration and pitch); dbglog.txt takes the debug traces while it is open; the debug word 1FFF prints the
// VTM's switches once and is cleared.
TEST_F(TtsEngine, LogOptionsWriteTheirFormsAndDbglogTakesTheTraces) {
    const std::filesystem::path before = std::filesystem::current_path();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zeph_logs_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    TtsHandle* tts = Start();
    ASSERT_NE(tts, nullptr);
    ::testing::internal::CaptureStderr();
    SpeakTtsText(
        tts, "[:log dbglog on][:debug 4001]hi there.[:sync][:log dbglog off][:debug 1fff]ok[:index mark 1]",
        TTS_SPEAK_FORCE_END);
    EXPECT_TRUE(m_queue.WaitForMessage(TTS_MSG_INDEX, 1, SPEECH_HANG_GUARD_MS));
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(FileText("dbglog.txt").find("LTS Input:"), std::string::npos);
    EXPECT_EQ(FileText("dbglog.txt").find("VTM debug"), std::string::npos);  // closed by then
    EXPECT_NE(printed.find("VTM debug switch description:\n1001 -- peak monitor"), std::string::npos)
        << printed;
    EXPECT_EQ(tts->state->debug_word, 0u);
    m_queue.Drain();
    SpeakTtsText(
        tts,
        "[:log phonemes on][:log forms on][:log outphon on][:dv ap 120]a cat sat[:index mark 3] here."
        "[:sync][:log phonemes off][:log forms off][:log outphon off][:index mark 2]",
        TTS_SPEAK_FORCE_END);
    EXPECT_TRUE(m_queue.WaitForMessage(TTS_MSG_INDEX, 2, SPEECH_HANG_GUARD_MS));
    ASSERT_EQ(SyncTtsEngine(tts), TTS_OK);
    const std::string log = FileText("log.txt");
    for (const char* form : {":dv ap 120\n", " sp ", "[:i 3]", "\n[:form ", " fc "})
        EXPECT_NE(log.find(form), std::string::npos) << form << "\n" << log;
    EXPECT_NE(log.find("\nk "), std::string::npos) << log;  // the phone line of the k of "cat"
    EXPECT_EQ(ShutDownTtsEngine(tts), TTS_OK);
    std::filesystem::current_path(before);
    std::filesystem::remove_all(folder);
}

// With the null clock stopped nothing is heard, so the mark must wait; a reset throws it away.
TEST_F(TtsEngine, MarksWaitUntilHeardAndAResetDropsWhatWasQueued) {
    plat::SelectAudioBackend("null:driven");
    TtsHandle* tts = Start();
    ASSERT_NE(tts, nullptr);
    SpeakTtsText(tts, "abcdefghijklmnopqrstuvwxyz[:index mark 5]", TTS_SPEAK_FORCE_END);
    EXPECT_FALSE(m_queue.WaitForMessage(TTS_MSG_INDEX, 1, 300));
    ASSERT_EQ(ResetTtsEngine(tts, false), TTS_OK);
    SpeakTtsText(tts, "ok[:index mark 6]", TTS_SPEAK_FORCE_END);
    bool heard = false;
    for (int i = 0; i < 200 && !heard; ++i) {
        plat::AdvanceNullAudioClock(100);
        heard = m_queue.WaitForMessage(TTS_MSG_INDEX, 1, 100);
    }
    ASSERT_TRUE(heard);
    auto indexes = Values(m_queue.Drain(), TTS_MSG_INDEX);
    ASSERT_FALSE(indexes.empty());
    EXPECT_EQ(indexes.front(), 6);
    plat::AdvanceNullAudioClock(60000);
    EXPECT_EQ(ShutDownTtsEngine(tts), TTS_OK);
}

// A command that synchronises waits for its own sync point, not for the one that ended the text before,
// which is heard while it waits: the debug word that [:debug] sets after its sync changes only once the mark
// just before it is heard. The driven clock plays nothing until the test moves it, a few ms at a time.
TEST_F(TtsEngine, ASyncEndsAtItsOwnPointNotAtAnEarlierClausesPoint) {
    plat::SelectAudioBackend("null:driven");
    TtsHandle* tts = Start();
    ASSERT_NE(tts, nullptr);
    for (int round = 0; round < 3; ++round) {
        tts->state->debug_word = 0;
        m_queue.Drain();
        ASSERT_EQ(SpeakTtsText(tts, "hi.", TTS_SPEAK_FORCE_END), TTS_OK);  // ends with a sync point
        ASSERT_EQ(SpeakTtsText(tts, "there[:index mark 1][:debug 2000]", TTS_SPEAK_FORCE_END), TTS_OK);
        for (int step = 0; step < 2000 && tts->state->debug_word == 0; ++step) {
            plat::AdvanceNullAudioClock(5);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_NE(tts->state->debug_word, 0u) << round;
        EXPECT_TRUE(m_queue.WaitForMessage(TTS_MSG_INDEX, 1, 0)) << "the sync ended early, round " << round;
        plat::AdvanceNullAudioClock(60000);
    }
    EXPECT_EQ(ShutDownTtsEngine(tts), TTS_OK);
}

// A reset at any moment of a text that waits on the way (for its pause to be heard before a tone, for a
// sync point) ends the text for good: the reset does not wait for it, and nothing of it is heard after
// it. The driven clock plays nothing, so the stopped text's pause is never heard, and is longer than the
// output's ring: its sync point is still in the engine's pipes when the reset comes. A mark sent alone
// after the reset is heard at once, unless something of the stopped text came before it. The engine's
// threads share one processor, as on a small device: a thread that the reset wakes runs before the reset
// goes on.
TEST_F(TtsEngine, ResetsAtAnyMomentEndTheStoppedTextForGood) {
    plat::SelectAudioBackend("null:driven");
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    TtsHandle* tts = Start();  // its threads inherit the one processor
    ASSERT_NE(tts, nullptr);
    const char* const STOPPED[] = {"[:pause 10000][:tone 440 200]hi[:index mark 1]",
                                   "[:pause 10000][:sync]hi[:index mark 1]",
                                   "hello there [:tone 500 100][:pause 10000][:index mark 1]"};
    for (int round = 0; round < 200; ++round) {
        ASSERT_EQ(SpeakTtsText(tts, STOPPED[round % 3], TTS_SPEAK_FORCE_END), TTS_OK);
        if (round % 4 != 0) WaitUntilSynthesising(tts);  // else the text may not have reached the stages
        std::this_thread::sleep_for(std::chrono::microseconds(round % 7 * 150));
        ASSERT_EQ(ResetTtsEngine(tts, false), TTS_OK) << round;
        m_queue.Drain();
        ASSERT_EQ(SpeakTtsText(tts, "[:index mark 2]", TTS_SPEAK_FORCE_END), TTS_OK);
        ASSERT_TRUE(m_queue.WaitForMessage(TTS_MSG_INDEX, 1, SPEECH_HANG_GUARD_MS)) << round;
        ASSERT_EQ(Values(m_queue.Drain(), TTS_MSG_INDEX), (std::vector<int64_t>{2})) << round;
    }
    EXPECT_EQ(ShutDownTtsEngine(tts), TTS_OK);
    sched_setaffinity(0, sizeof before, &before);
}

// An output that cannot open (a capture file in a folder that does not exist) is tried a few times for
// each utterance, its sound is then dropped as if played: the marks arrive, the sync ends, and the
// client hears of the failure once.
TEST_F(TtsEngine, AnOutputThatCannotOpenIsReportedOnceAndLetsSyncEnd) {
    plat::SelectAudioBackend("wav:/nonexistent-zeph-folder/capture.wav");
    TtsHandle* tts = nullptr;
    ASSERT_EQ(StartTtsEngine(&tts, -1, TTS_FLAG_REPORT_OPEN_ERRORS, m_queue.GetCallback(), nullptr), TTS_OK);
    for (const char* text : {"hello there[:index mark 1]", "and again[:index mark 2]"}) {
        ASSERT_EQ(SpeakTtsText(tts, text, TTS_SPEAK_FORCE_END), TTS_OK);
        ASSERT_EQ(SyncTtsEngine(tts), TTS_OK) << text;
    }
    int open_errors = 0;
    std::vector<int64_t> marks;
    for (const TtsNotification& n : m_queue.Drain()) {
        if (n.message_id == TTS_MSG_ERROR && n.type == TTS_AUDIO_OPEN_ERROR) ++open_errors;
        if (n.message_id == TTS_MSG_INDEX) marks.push_back(n.value);
    }
    EXPECT_EQ(open_errors, 1);
    EXPECT_EQ(marks, (std::vector<int64_t>{1, 2}));
    EXPECT_EQ(ShutDownTtsEngine(tts), TTS_OK);
}

TEST_F(TtsEngine, VtmPacketsMoveThePlayPositionAndUnknownTypesAreSkipped) {
    TtsHandle* tts = Start();
    ASSERT_NE(tts, nullptr);
    TtsEngineState* state = tts->state.get();
    std::vector<uint16_t> packets = {99, 0x00FE};
    packets.push_back(VTM_PACKET_FRAME);
    for (int i = 0; i < 25; ++i)
        packets.push_back(i == 10 ? 50 : i == 9 ? 400 : 0);
    packets.insert(packets.end(), {250, VTM_PACKET_TONE, 100, 697, 0x7FFF, 1000, 0, 13, VTM_PACKET_SYNC});
    tts->sync_done.Reset();
    write_pipe(state->vtm_pipe, packets.data(), static_cast<uint32_t>(packets.size()));
    ASSERT_TRUE(tts->sync_done.Wait(SPEECH_HANG_GUARD_MS));
    int64_t position = 0;
    GetTtsPlayPosition(tts, &position);
    EXPECT_EQ(position, 142 + 1103 * 2);
    EXPECT_EQ(ShutDownTtsEngine(tts), TTS_OK);
}

// A visual event goes through the sync pipe by value: its duration in ms and the phoneme's visual code
// arrive intact, once per change of phoneme, in order with the index marks between the frames.
TEST_F(TtsEngine, VisualEventsCarryTheirPhonemeDurationAndCode) {
    TtsHandle* tts = Start();
    ASSERT_NE(tts, nullptr);
    m_queue.Drain();
    std::vector<uint16_t> packets;
    for (uint16_t phoneme : {uint16_t{'a'}, uint16_t{'a'}, uint16_t{'b'}}) {
        if (phoneme == 'b') packets.insert(packets.end(), {519, 5, 6});  // a word position between them
        std::vector<uint16_t> frame = vtm_alloc_packet(VTM_PACKET_FRAME);
        frame[1 + VTM_PERIOD] = 400;
        frame[1 + VTM_AV] = 50;
        frame[1 + VTM_PHONEME] = phoneme;
        frame[1 + VTM_DURATION] = phoneme == 'a' ? 12 : 5;  // frames: 76.8 and 32 ms
        packets.insert(packets.end(), frame.begin(), frame.end());
    }
    packets.push_back(VTM_PACKET_SYNC);
    tts->sync_done.Reset();
    write_pipe(tts->state->vtm_pipe, packets.data(), static_cast<uint32_t>(packets.size()));
    ASSERT_TRUE(tts->sync_done.Wait(SPEECH_HANG_GUARD_MS));
    std::vector<std::pair<uint32_t, int64_t>> heard;
    for (const TtsNotification& n : m_queue.Drain())
        if (n.message_id != TTS_MSG_ERROR) heard.emplace_back(n.message_id, n.value);
    const std::vector<std::pair<uint32_t, int64_t>> expected = {
        {TTS_MSG_VISUAL, 76 << 16 | tts_phoneme_visual_code('a')},
        {TTS_MSG_WORDPOS, 5 << 16 | 6},
        {TTS_MSG_VISUAL, 32 << 16 | tts_phoneme_visual_code('b')}};
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(ShutDownTtsEngine(tts), TTS_OK);
}

TEST_F(TtsEngine, CallsRefuseBadHandlesAndSpeakNeedsAnOutput) {
    TtsHandle* bogus = reinterpret_cast<TtsHandle*>(&m_queue);
    EXPECT_EQ(SpeakTtsText(bogus, "x", 0), TTS_BAD_HANDLE);
    EXPECT_EQ(ResetTtsEngine(nullptr, true), TTS_BAD_HANDLE);
    EXPECT_EQ(SyncTtsEngine(bogus), TTS_BAD_HANDLE);
    EXPECT_EQ(ShutDownTtsEngine(bogus), TTS_BAD_HANDLE);
    EXPECT_EQ(PauseTtsOutput(bogus), TTS_BAD_HANDLE);

    TtsHandle* silent = nullptr;
    ASSERT_EQ(StartTtsEngine(&silent, -1, TTS_FLAG_NO_AUDIO, m_queue.GetCallback(), nullptr), TTS_OK);
    EXPECT_EQ(SpeakTtsText(silent, "hello", 0), TTS_FAILURE);
    EXPECT_EQ(SyncTtsEngine(silent), TTS_OK);
    EXPECT_EQ(ShutDownTtsEngine(silent), TTS_OK);
    EXPECT_EQ(SpeakTtsText(silent, "hello", 0), TTS_BAD_HANDLE);  // shut down

    const char* text = nullptr;
    EXPECT_EQ(GetTtsVersionText(&text), 0x043C0109u);
    EXPECT_STREQ(text, "v4.60 R011 NORMAL ");
    EXPECT_STREQ(GetTtsMessageName(TTS_MSG_INDEX), "TtsIndexMessage");
}

TEST_F(TtsEngine, SpeakDuringAResetIsAcceptedAndDropped) {
    TtsHandle* tts = Start();
    ASSERT_NE(tts, nullptr);
    tts->reset_in_progress = true;  // as while ResetTtsEngine runs on another thread
    EXPECT_EQ(SpeakTtsText(tts, "dropped[:index mark 1]", TTS_SPEAK_FORCE_END), TTS_OK);
    tts->reset_in_progress = false;
    SpeakTtsText(tts, "kept[:index mark 2]", TTS_SPEAK_FORCE_END);
    EXPECT_EQ(SyncTtsEngine(tts), TTS_OK);
    EXPECT_EQ(Values(m_queue.Drain(), TTS_MSG_INDEX), (std::vector<int64_t>{2}));
    EXPECT_EQ(ShutDownTtsEngine(tts), TTS_OK);
}

TEST_F(TtsEngine, TwoEnginesRunSideBySide) {
    TtsHandle* first = Start();
    CTtsNotificationQueue other;
    TtsHandle* second = nullptr;
    auto poster = [&other](uint32_t message_id, uint32_t type, int64_t value) {
        other.Push({message_id, type, value});
    };
    ASSERT_EQ(StartTtsEngineForWindow(poster, &second, -1, TTS_FLAG_REPORT_OPEN_ERRORS), TTS_OK);
    SpeakTtsText(first, "one[:index mark 1]", TTS_SPEAK_FORCE_END);
    SpeakTtsText(second, "two[:index mark 2]", TTS_SPEAK_FORCE_END);
    SyncTtsEngine(first);
    SyncTtsEngine(second);
    EXPECT_EQ(Values(m_queue.Drain(), TTS_MSG_INDEX), (std::vector<int64_t>{1}));
    EXPECT_EQ(Values(other.Drain(), TTS_MSG_INDEX), (std::vector<int64_t>{2}));
    EXPECT_EQ(ShutDownTtsEngine(first), TTS_OK);
    EXPECT_EQ(ShutDownTtsEngine(second), TTS_OK);
}

TEST_F(TtsEngine, PauseHoldsTheSoundUntilResumed) {
    TtsHandle* tts = Start();
    ASSERT_NE(tts, nullptr);
    ASSERT_EQ(PauseTtsOutput(tts), TTS_OK);
    SpeakTtsText(tts, "abc[:index mark 4]", TTS_SPEAK_FORCE_END);
    const int64_t written = 3 * 12 * 142;  // three letters of the stand-in stages
    int64_t position = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(SPEECH_HANG_GUARD_MS);
    while (position < written && std::chrono::steady_clock::now() < end) {
        GetTtsPlayPosition(tts, &position);
        std::this_thread::yield();
    }
    ASSERT_GE(position, written);
    int64_t heard = -1;
    audio_get_position(tts->audio, &heard, false);
    EXPECT_EQ(heard, 0);
    EXPECT_TRUE(Values(m_queue.Drain(), TTS_MSG_INDEX).empty());
    ASSERT_EQ(ResumeTtsOutput(tts), TTS_OK);
    ASSERT_EQ(SyncTtsEngine(tts), TTS_OK);
    audio_get_position(tts->audio, &heard, false);
    GetTtsPlayPosition(tts, &position);
    EXPECT_EQ(heard, position);
    EXPECT_EQ(Values(m_queue.Drain(), TTS_MSG_INDEX), (std::vector<int64_t>{4}));
    EXPECT_EQ(ShutDownTtsEngine(tts), TTS_OK);
}

// The engine hands its start flags on to its audio output: kept open, the device opens at start (so a
// file that cannot be written fails the start) and stays open, and every sample the engine made reaches
// it, the last batch of each utterance included.
TEST_F(TtsEngine, AKeptOpenOutputOpensAtStartAndTakesEverySample) {
    plat::SelectAudioBackend("wav:/nonexistent-folder/speech.wav");
    TtsHandle* tts = nullptr;
    EXPECT_NE(StartTtsEngine(&tts, -1, TTS_FLAG_KEEP_AUDIO_OPEN, m_queue.GetCallback(), nullptr), TTS_OK);
    ASSERT_EQ(StartTtsEngine(&tts, -1, 0, m_queue.GetCallback(), nullptr), TTS_OK);  // opens when it speaks
    EXPECT_EQ(ShutDownTtsEngine(tts), TTS_OK);

    const std::filesystem::path wav =
        std::filesystem::temp_directory_path() / ("zeph-kept-open-" + std::to_string(getpid()) + ".wav");
    plat::SelectAudioBackend("wav:" + wav.string());
    ASSERT_EQ(StartTtsEngine(&tts, -1, TTS_FLAG_KEEP_AUDIO_OPEN, m_queue.GetCallback(), nullptr), TTS_OK);
    int64_t written = 0;
    for (const char* text :
         {"hello there", "a longer sentence that fills more than one batch of samples", "ok"}) {
        SpeakTtsText(tts, text, TTS_SPEAK_FORCE_END);
        ASSERT_EQ(SyncTtsEngine(tts), TTS_OK) << text;
        int64_t position = 0;
        GetTtsPlayPosition(tts, &position);
        written += position;
        ResetTtsEngine(tts, false);
    }
    EXPECT_EQ(ShutDownTtsEngine(tts), TTS_OK);
    EXPECT_GT(written, 8192 * 2);
    EXPECT_EQ(static_cast<int64_t>(std::filesystem::file_size(wav)), 44 + written);
    std::filesystem::remove(wav);
}

// The text spoken by a fresh engine started with the flags, as the bytes of its WAV file.
std::string SpokenWave(CTtsNotificationQueue* queue, uint32_t flags, const std::string& text) {
    const std::filesystem::path wav =
        std::filesystem::temp_directory_path() / ("zeph-voice-" + std::to_string(getpid()) + ".wav");
    plat::SelectAudioBackend("wav:" + wav.string());
    TtsHandle* tts = nullptr;
    EXPECT_EQ(StartTtsEngine(&tts, -1, flags, queue->GetCallback(), nullptr), TTS_OK);
    SpeakTtsText(tts, text.c_str(), TTS_SPEAK_FORCE_END);
    EXPECT_EQ(SyncTtsEngine(tts), TTS_OK) << text;
    ShutDownTtsEngine(tts);
    plat::SelectAudioBackend("null:fast");
    std::ifstream in(wav, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), {}};
    std::filesystem::remove(wav);
    return bytes;
}

// Without the flag a define-voice value is added to the speaker's own; with it, the value is the value: the
// speaker's own pitch and range given as values leave the voice as it is.
TEST_F(TtsEngine, TheAbsoluteVoiceFlagTakesDefineVoiceValuesAsTheyStand) {
    const int16_t* paul = ph_builtin_speaker(0, TTS_SAMPLE_RATE);
    const std::string own =
        "[:dv ap " + std::to_string(paul[VP_AP]) + " pr " + std::to_string(paul[VP_PR]) + "]";
    const std::string plain = SpokenWave(&m_queue, 0, "hello there");
    ASSERT_GT(plain.size(), 44u);
    EXPECT_EQ(SpokenWave(&m_queue, TTS_FLAG_ABSOLUTE_VOICE, own + "hello there"), plain);
    EXPECT_EQ(SpokenWave(&m_queue, 0, "[:dv ap 0 pr 0]hello there"), plain);
    EXPECT_NE(SpokenWave(&m_queue, 0, own + "hello there"), plain);
}

// A RIFF "WAVE" file of one channel: its "fmt " and "data" chunks.
std::string MonoWaveFile(uint16_t tag, uint32_t rate, uint16_t bits, const std::string& data) {
    const auto put = [](std::string* bytes, uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes->push_back(static_cast<char>(value >> (8 * i) & 0xFF));
    };
    std::string body = "WAVEfmt ";
    put(&body, 16, 4);
    put(&body, tag, 2);
    put(&body, 1, 2);
    put(&body, rate, 4);
    put(&body, rate * bits / 8, 4);
    put(&body, bits / 8, 2);
    put(&body, bits, 2);
    body += "data";
    put(&body, static_cast<uint32_t>(data.size()), 4);
    std::string file = "RIFF";
    put(&file, static_cast<uint32_t>(body.size() + data.size()), 4);
    return file + body + data;
}

uint32_t Le32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
    return value;
}

// [:play] switches the audio output to the file's format for the file and back to the engine's own
// afterwards: a 22050 Hz file is heard at 22050 Hz, a mu-law file as 16-bit samples at its own rate. A
// format the output refuses is error class 10, sub-code 1.
TEST_F(TtsEngine, PlaySwitchesTheOutputToTheFilesFormatAndBack) {
    std::string pcm;
    for (int i = 0; i < 3000; ++i)
        pcm.push_back(static_cast<char>(i * 7));
    std::string mulaw;
    std::string expanded;
    for (int i = 0; i < 1000; ++i) {
        const auto byte = static_cast<uint8_t>(i * 3);
        mulaw.push_back(static_cast<char>(byte));
        const auto sample = static_cast<uint16_t>(cmd_mulaw_sample(byte));
        expanded.push_back(static_cast<char>(sample & 0xFF));
        expanded.push_back(static_cast<char>(sample >> 8));
    }
    struct SCase {
        const char* what;
        std::string file;
        uint32_t heard_rate;  // 0: refused
        std::string heard;
    } const cases[] = {
        {"22050 Hz PCM", MonoWaveFile(plat::WAVE_FORMAT_PCM, 22050, 16, pcm), 22050, pcm},
        {"8000 Hz mu-law", MonoWaveFile(CMD_WAVE_FORMAT_MULAW, 8000, 8, mulaw), 8000, expanded},
        {"24-bit PCM", MonoWaveFile(plat::WAVE_FORMAT_PCM, 11025, 24, pcm), 0, ""},
    };
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string stem = "zeph-play-" + std::to_string(getpid()) + "-";
    plat::WaveFormat engine_format;
    plat::FillPcmFormat(&engine_format);
    int round = 0;
    for (const SCase& c : cases) {
        const std::filesystem::path played = folder / (stem + std::to_string(round) + ".wav");
        const std::filesystem::path heard = folder / (stem + std::to_string(round++) + "-heard.wav");
        std::ofstream(played, std::ios::binary) << c.file;
        plat::SelectAudioBackend("wav:" + heard.string());
        TtsHandle* tts = Start();
        ASSERT_NE(tts, nullptr);
        ASSERT_EQ(SpeakTtsText(tts, ("[:play " + played.string() + "]").c_str(), TTS_SPEAK_FORCE_END),
                  TTS_OK);
        ASSERT_EQ(SyncTtsEngine(tts), TTS_OK);
        std::vector<std::pair<uint32_t, int64_t>> errors;
        for (const TtsNotification& n : m_queue.Drain())
            if (n.message_id == TTS_MSG_ERROR && n.type != TTS_AUDIO_STARTED && n.type != TTS_AUDIO_STOPPED)
                errors.emplace_back(n.type, n.value);
        plat::WaveFormat after;
        audio_get_format(tts->audio, &after);
        EXPECT_EQ(ShutDownTtsEngine(tts), TTS_OK);
        EXPECT_EQ(after.samples_per_sec, engine_format.samples_per_sec)
            << c.what << ": the engine's format is back";
        EXPECT_EQ(after.bits_per_sample, engine_format.bits_per_sample) << c.what;
        std::string capture;
        if (std::ifstream in{heard, std::ios::binary}) capture.assign(std::istreambuf_iterator<char>(in), {});
        if (c.heard_rate == 0) {
            EXPECT_EQ(errors, (std::vector<std::pair<uint32_t, int64_t>>{{10, 1}})) << c.what;
            EXPECT_TRUE(capture.empty() || Le32(capture, 24) == engine_format.samples_per_sec)
                << c.what << ": only the engine's own sound is heard";
        } else {
            EXPECT_TRUE(errors.empty()) << c.what;
            ASSERT_GE(capture.size(), 44u) << c.what;
            EXPECT_EQ(Le32(capture, 24), c.heard_rate) << c.what;
            EXPECT_EQ(capture.substr(44), c.heard) << c.what;
        }
        std::filesystem::remove(played);
        std::filesystem::remove(heard);
    }
}

// A [:play] file that cannot be played is told by its cause: missing, not a regular file, not a wave file, a
// name too long to take.
TEST_F(TtsEngine, APlayFileThatCannotBePlayedIsToldByItsCause) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zeph-play-errors-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "a folder");
    std::ofstream(folder / "text.wav") << "not a wave file";
    struct SCase {
        std::string name;
        std::pair<uint32_t, int64_t> told;
    } const cases[] = {
        {(folder / "missing.wav").string(), {CMD_WAVE_CANNOT_OPEN, CMD_WAVE_SUB_MISSING}},
        {(folder / "a folder").string(), {CMD_WAVE_CANNOT_OPEN, 1}},
        {(folder / "text.wav").string(), {CMD_WAVE_NOT_WAVE, 1}},
        {std::string(100000, 'x') + ".wav", {CMD_WAVE_CANNOT_OPEN, CMD_WAVE_SUB_NAME_TOO_LONG}},
    };
    plat::SelectAudioBackend("null:fast");
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name.substr(0, 80));
        TtsHandle* tts = Start();
        ASSERT_NE(tts, nullptr);
        ASSERT_EQ(SpeakTtsText(tts, ("[:play \"" + c.name + "\"]").c_str(), TTS_SPEAK_FORCE_END), TTS_OK);
        ASSERT_EQ(SyncTtsEngine(tts), TTS_OK);
        std::vector<std::pair<uint32_t, int64_t>> errors;
        for (const TtsNotification& n : m_queue.Drain())
            if (n.message_id == TTS_MSG_ERROR && n.type != TTS_AUDIO_STARTED && n.type != TTS_AUDIO_STOPPED)
                errors.emplace_back(n.type, n.value);
        EXPECT_EQ(errors, (std::vector<std::pair<uint32_t, int64_t>>{c.told}));
        EXPECT_EQ(ShutDownTtsEngine(tts), TTS_OK);
    }
    std::filesystem::remove_all(folder);
}

TEST_F(TtsEngine, ADamagedUserDictionaryIsSkippedAndTheEngineSpeaks) {
    const auto path =
        std::filesystem::temp_directory_path() / ("zeph-corrupt-user-" + std::to_string(getpid()) + ".dic");
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    const uint8_t words[12] = {2, 0, 0, 0, 0xFF, 0xFF,
                               0, 0, 0, 0, 0,    0};  // 2 entries, 65535 bytes: truncated
    std::fwrite(words, 1, sizeof words, file);
    std::fclose(file);
    SetTtsDictionaryPaths(MainDictionary(), path.string());
    TtsHandle* tts = nullptr;
    EXPECT_EQ(StartTtsEngine(&tts, -1, 0, m_queue.GetCallback(), nullptr), TTS_OK);
    ASSERT_NE(tts, nullptr);
    EXPECT_EQ(ShutDownTtsEngine(tts), TTS_OK);
    // Kept aside and told once by the one who started the engine, not by an engine message.
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(std::filesystem::exists(path.string() + ".BAD"));
    EXPECT_NE(TakeUserDictionaryNotice().find(path.string() + ".BAD"), std::string::npos);
    EXPECT_EQ(TakeUserDictionaryNotice(), "");
    SetTtsDictionaryPaths(MainDictionary(), "USER_US.DIC");
    std::filesystem::remove(path.string() + ".BAD");
    for (const TtsNotification& n : m_queue.Drain())
        EXPECT_FALSE(n.message_id == TTS_MSG_ERROR && n.type == TTS_ERROR_DICTIONARY) << "no engine message";
}

TEST_F(TtsEngine, EnginesShareTheMainDictionaryLoadedOnce) {
    const auto path =
        std::filesystem::temp_directory_path() / ("zeph-main-" + std::to_string(getpid()) + ".dic");
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    // Two entries "a" and "b": form classes, spelling, pronunciation.
    const uint8_t dictionary[] = {2, 0, 0, 0, 16,  0, 0,  0, 0, 0, 0, 0, 8,   0, 0,  0,
                                  0, 0, 0, 0, 'a', 0, 17, 0, 0, 0, 0, 0, 'b', 0, 46, 0};
    std::fwrite(dictionary, 1, sizeof dictionary, file);
    std::fclose(file);
    SetTtsDictionaryPaths(path.string(), "USER_US.DIC");
    TtsHandle* first = Start();
    ASSERT_NE(first, nullptr);
    std::filesystem::remove(path);  // a second engine must not need the file again
    TtsHandle* second = Start();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->state->main_dictionary, first->state->main_dictionary);
    EXPECT_EQ(second->state->main_dictionary->GetEntryCount(), 2u);
    EXPECT_EQ(ShutDownTtsEngine(first), TTS_OK);
    EXPECT_EQ(second->state->main_dictionary->GetEntryCount(), 2u);
    EXPECT_EQ(ShutDownTtsEngine(second), TTS_OK);
    SetTtsDictionaryPaths(MainDictionary(), "USER_US.DIC");
}

// Writes a dictionary of entries, each four header bytes, a spelling and a pronunciation.
void WriteDictionary(const std::filesystem::path& path, const std::vector<std::string>& spellings) {
    std::string data;
    std::vector<uint32_t> words = {static_cast<uint32_t>(spellings.size()), 0};
    for (const std::string& spelling : spellings) {
        words.push_back(static_cast<uint32_t>(data.size()));
        data += std::string(4, '\1') + spelling + '\0' + "x" + '\0';
    }
    words[1] = static_cast<uint32_t>(data.size());
    std::ofstream file(path, std::ios::binary);
    for (uint32_t word : words) {
        const char bytes[4] = {char(word), char(word >> 8), char(word >> 16), char(word >> 24)};
        file.write(bytes, 4);
    }
    file << data;
}

// The dictionary names come from the registry; a missing main name is logged and the default taken.
TEST_F(TtsEngine, DictionaryNamesComeFromTheRegistry) {
    const char USER_KEY[] = "Software\\Speech Engine\\Dictionaries\\US";
    const char MACHINE_KEY[] = "SOFTWARE\\Speech Engine\\Dictionaries\\US";
    const auto folder =
        std::filesystem::temp_directory_path() / ("zeph-engine-registry-" + std::to_string(getpid()));
    const auto old_directory = std::filesystem::current_path();
    ASSERT_TRUE(plat::SetDataFolder(folder.string()));
    SetTtsDictionaryPaths("", "");
    WriteDictionary(folder / "machine.dic", {"one", "two"});
    WriteDictionary(folder / "mine.dic", {"three"});
    ASSERT_TRUE(plat::WriteRegistryString(plat::ERegistryRoot::LOCAL_MACHINE, MACHINE_KEY, "MainDict",
                                          (folder / "machine.dic").string()));
    ASSERT_TRUE(
        plat::WriteRegistryString(plat::ERegistryRoot::CURRENT_USER, USER_KEY, "UserDict", "mine.dic"));

    TtsHandle* tts = Start();
    ASSERT_NE(tts, nullptr);
    EXPECT_EQ(tts->state->main_dictionary->GetEntryCount(), 2u);
    EXPECT_EQ(tts->state->user_dictionary.GetEntryCount(), 1u);
    // A second engine shares the loaded main dictionary and does not look for its name again.
    ASSERT_TRUE(plat::DeleteRegistryKey(plat::ERegistryRoot::LOCAL_MACHINE, MACHINE_KEY));
    TtsHandle* second = Start();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->state->main_dictionary->GetEntryCount(), 2u);
    EXPECT_EQ(ShutDownTtsEngine(second), TTS_OK);
    EXPECT_EQ(ShutDownTtsEngine(tts), TTS_OK);
    EXPECT_FALSE(std::filesystem::exists(folder / "speechdic.log"));

    // No SPEECH_US.DIC here: the engine does not start without its main dictionary.
    tts = nullptr;
    EXPECT_EQ(StartTtsEngine(&tts, -1, 0, m_queue.GetCallback(), nullptr), 11);
    EXPECT_EQ(tts, nullptr);
    std::ifstream log(folder / "speechdic.log");
    std::string line;
    std::getline(log, line);
    EXPECT_NE(line.find(" : Dictionary key MainDict not found; using default name"), std::string::npos)
        << line;

    plat::DeleteRegistryKey(plat::ERegistryRoot::CURRENT_USER, USER_KEY);
    SetTtsDictionaryPaths(MainDictionary(), "USER_US.DIC");
    std::filesystem::current_path(old_directory);
    std::filesystem::remove_all(folder);
}

// The bytes of sound one text makes, spoken to its end.
int64_t SoundBytes(TtsHandle* tts, const char* text) {
    int64_t before = 0, after = 0;
    GetTtsPlayPosition(tts, &before);
    EXPECT_EQ(SpeakTtsText(tts, text, TTS_SPEAK_FORCE_END), TTS_OK);
    EXPECT_EQ(SyncTtsEngine(tts), TTS_OK);
    GetTtsPlayPosition(tts, &after);
    return after - before;
}

// A rate asked for by the client speeds up the next text; say mode "syllable" lengthens it with a pause
// after every syllable until a full reset brings back the default say mode.
TEST_F(TtsEngine, ClientRateAndSayModeChangeTheLengthOfSpeech) {
    TtsHandle* tts = Start();
    ASSERT_NE(tts, nullptr);
    const char* text = "Remember the information tomorrow";
    int64_t normal = SoundBytes(tts, text);
    EXPECT_GT(normal, 0);
    EXPECT_EQ(RequestTtsVoiceChange(tts, TTS_REQUEST_RATE, 400), TTS_OK);
    EXPECT_LT(SoundBytes(tts, text), normal * 3 / 4);
    EXPECT_EQ(RequestTtsVoiceChange(tts, TTS_REQUEST_RATE, 180), TTS_OK);
    EXPECT_EQ(SoundBytes(tts, text), normal);
    SpeakTtsText(tts, "[:say syllable]", 0);
    EXPECT_GT(SoundBytes(tts, text), normal * 3 / 2);
    ASSERT_EQ(ResetTtsEngine(tts, true), TTS_OK);
    EXPECT_EQ(SoundBytes(tts, text), normal);
    EXPECT_EQ(RequestTtsVoiceChange(tts, TTS_REQUEST_SPEAKER, 12), TTS_FAILURE);
    EXPECT_EQ(RequestTtsVoiceChange(tts, static_cast<ETtsVoiceRequest>(0x40), 1), TTS_FAILURE);
    EXPECT_EQ(ShutDownTtsEngine(tts), TTS_OK);
    EXPECT_EQ(RequestTtsVoiceChange(tts, TTS_REQUEST_RATE, 200), TTS_BAD_HANDLE);
}

TEST_F(TtsEngine, VolumeMovesInTableSteps) {
    TtsHandle* tts = Start();
    ASSERT_NE(tts, nullptr);
    ASSERT_EQ(vol_set_output_steps(tts, 97, 50), 0);
    ASSERT_EQ(vol_change_output(tts, 5, 1, true, true), 0);
    uint32_t volume = 0;
    audio_get_volume(tts->audio, &volume);
    EXPECT_EQ(volume & 0xFFFF, 65535u);
    EXPECT_EQ(volume >> 16, vol_step_to_level(55));
    EXPECT_EQ(ShutDownTtsEngine(tts), TTS_OK);
}

}  // namespace
