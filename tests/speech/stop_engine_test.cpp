// The front end on the real engine: StopSpeech in the middle of an utterance leaves the audio output idle
// with nothing pending, so the sound stops within the buffer being played.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "app/hid.h"
#include "base/Settings.h"
#include "base/buffer.h"
#include "platform/audio.h"
#include "platform/msgbox.h"
#include "platform/window_msg.h"
#include "speech/engine/audio_output.h"
#include "speech/engine/tts_state.h"
#include "speech/speech.h"
#include "tests/support/testsupport.h"

namespace {

TtsHandle* engine = nullptr;

int StartEngine(TtsHandle** out) {
    const int result = StartTtsEngine(out, -1, 0, nullptr, nullptr);
    engine = *out;
    return result;
}
int ResetEngine(TtsHandle* handle) {
    return ResetTtsEngine(handle, true);
}
const SSpeechEngineCalls engine_calls{StartEngine, SpeakTtsText, ResetEngine, ShutDownTtsEngine};

int64_t PlayedBytes() {
    int64_t played = 0;
    audio_get_position(engine->audio, &played, false);
    return played;
}

TEST(StopSpeechTest, StoppingMidUtteranceEmptiesTheAudioOutputAtOnce) {
    ASSERT_TRUE(plat::SelectAudioBackend("null:driven"));
    const auto share = std::filesystem::canonical("/proc/self/exe").parent_path() / "../share/zeph";
    SetTtsDictionaryPaths((share / "SPEECH_US.DIC").string(), "USER_US.DIC");
    InitBufferPools();
    status.SetDefaults();
    SetSpeechEngineCalls(&engine_calls);
    ASSERT_EQ(StartSpeechOutput(), 0);
    InitSpeechText();
    SpeechPutString(
        "This sentence is long enough to be still playing when the speech is stopped by the user.");
    FlushSpeechText(1);
    // Let the device play some of it.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (PlayedBytes() <= 0 && std::chrono::steady_clock::now() < give_up) {
        plat::AdvanceNullAudioClock(10);
        std::this_thread::yield();
    }
    ASSERT_GT(PlayedBytes(), 0) << "the utterance started";
    StopSpeech();
    EXPECT_TRUE(audio_is_idle(engine->audio)) << "nothing left queued for the device";
    EXPECT_EQ(PlayedBytes(), 0) << "the output was reset";
    EXPECT_EQ(CountQueuedSpeechBlocks(), 0);
    ShutdownSpeech();
    SetSpeechEngineCalls(nullptr);
    SetTtsDictionaryPaths("", "");
    plat::SelectAudioBackend("null");
}

// A text whose in-text commands replay themselves, then a long sentence: Escape in the device silences it at
// once and leaves the engine free for the next text (a generous bound only tells a hang).
TEST(StopSpeechTest, EscapeStopsATextThatReplaysItsCommands) {
    ASSERT_TRUE(plat::SelectAudioBackend("null:driven"));
    const auto share = std::filesystem::canonical("/proc/self/exe").parent_path() / "../share/zeph";
    SetTtsDictionaryPaths((share / "SPEECH_US.DIC").string(), "USER_US.DIC");
    InitBufferPools();
    status.SetDefaults();
    SetSpeechEngineCalls(&engine_calls);
    ASSERT_EQ(StartSpeechOutput(), 0);
    InitSpeechText();
    SpeechPutString(
        "[:loadv 0][:setv 0][:loadv 0][:setv 0] x [:setv 0] This sentence is long enough to be "
        "still playing when the user presses Escape to silence the device.");
    FlushSpeechText(1);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (PlayedBytes() <= 0 && std::chrono::steady_clock::now() < give_up) {
        plat::AdvanceNullAudioClock(10);
        std::this_thread::yield();
    }
    ASSERT_GT(PlayedBytes(), 0) << "the utterance started";
    MainWndProc(plat::WM_KEYDOWN, plat::VK_ESCAPE, 0);
    EXPECT_TRUE(audio_is_idle(engine->audio)) << "nothing left queued for the device";
    EXPECT_EQ(CountQueuedSpeechBlocks(), 0);
    // The engine is free again: the next text plays.
    SpeechPutString("Yes.");
    FlushSpeechText(1);
    const auto hang_bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (PlayedBytes() <= 0 && std::chrono::steady_clock::now() < hang_bound) {
        plat::AdvanceNullAudioClock(10);
        std::this_thread::yield();
    }
    EXPECT_GT(PlayedBytes(), 0) << "the engine still runs the text stopped by Escape";
    StopSpeech();
    ShutdownSpeech();
    SetSpeechEngineCalls(nullptr);
    SetTtsDictionaryPaths("", "");
    plat::SelectAudioBackend("null");
}

}  // namespace

namespace {

// A missing main dictionary: the device goes on without speech, says why once, and drops every block.
TEST(SpeechStartTest, WithoutTheMainDictionaryTheUserIsToldOnceAndNothingIsQueued) {
    plat::SelectAudioBackend("null:fast");
    SetTtsDictionaryPaths("no-such-folder/SPEECH_US.DIC", "USER_US.DIC");
    InitBufferPools();
    status.SetDefaults();
    testsupport::ScriptAnswers({plat::IDOK});
    EXPECT_NE(StartSpeechOutput(), 0);
    InitSpeechText();
    const auto boxes = testsupport::GetShownBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(
        boxes[0].text.rfind("The speech dictionary SPEECH_US.DIC could not be loaded. The device goes on "
                            "without speech.",
                            0),
        0u)
        << boxes[0].text;
    EXPECT_FALSE(bIsSpeechAvailable());
    EXPECT_EQ(SpeechPutString("hello"), 1);
    EXPECT_EQ(FlushSpeechText(1), 1) << "dropped without a word";
    EXPECT_EQ(CountQueuedSpeechBlocks(), 0);
    StopSpeech();
    ShutdownSpeech();
    SetTtsDictionaryPaths("", "");
    plat::SelectAudioBackend("null");
}

// A damaged main dictionary in the data folder is put back from the files ZEPH came with: the device
// speaks, and the user is told once what was done.
TEST(SpeechStartTest, ADamagedMainDictionaryIsPutBackAndTheDeviceSpeaks) {
    plat::SelectAudioBackend("null:fast");
    ASSERT_TRUE(testsupport::WriteDataFile("SPEECH_US.DIC", "damaged"));
    SetTtsDictionaryPaths("SPEECH_US.DIC", "USER_US.DIC");
    InitBufferPools();
    status.SetDefaults();
    testsupport::ScriptAnswers({plat::IDOK});
    EXPECT_EQ(StartSpeechOutput(), 0);
    InitSpeechText();
    const auto boxes = testsupport::GetShownBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("SPEECH_US.DIC.BAD"), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("put in its place"), std::string::npos) << boxes[0].text;
    EXPECT_TRUE(bIsSpeechAvailable());
    EXPECT_EQ(testsupport::ReadDataFile("SPEECH_US.DIC.BAD"), "damaged");
    StopSpeech();
    ShutdownSpeech();
    SetTtsDictionaryPaths("", "");
    plat::SelectAudioBackend("null");
}

}  // namespace
