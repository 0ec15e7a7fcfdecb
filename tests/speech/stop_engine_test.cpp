// The front end on the real engine: StopSpeech in the middle of an utterance leaves the audio output idle
// with nothing pending, so the sound stops within the buffer being played.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/hid.h"
#include "base/Settings.h"
#include "base/buffer.h"
#include "platform/audio.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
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

// Waits until the engine has taken in every text and every stage is idle; whether it got there within the
// bound.
bool bEngineSettled(std::chrono::seconds bound) {
    const auto give_up = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < give_up) {
        bool handed_on = false;
        {
            std::lock_guard lock(engine->sequence_lock);
            handed_on = engine->last_handed_id == engine->last_queued_id;
        }
        if (handed_on && engine->state->SynthesisPipesEmpty() && engine->state->busy_stages == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// The front end on the real engine with the driven null audio output.
class StopSpeechTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(plat::SelectAudioBackend("null:driven"));
        const auto share = std::filesystem::canonical("/proc/self/exe").parent_path() / "../share/zeph";
        SetTtsDictionaryPaths((share / "SPEECH_US.DIC").string(), "USER_US.DIC");
        InitBufferPools();
        status.SetDefaults();
        SetSpeechEngineCalls(&engine_calls);
        ASSERT_EQ(StartSpeechOutput(), 0);
        InitSpeechText();
    }
    void TearDown() override {
        ShutdownSpeech();
        SetSpeechEngineCalls(nullptr);
        SetTtsDictionaryPaths("", "");
        plat::SelectAudioBackend("null");
    }

    // Speaks the text and lets the device play until the first sound is heard (at most within the bound);
    // whether it was heard.
    static bool bHeard(const char* text, std::chrono::seconds bound) {
        SpeechPutString(text);
        FlushSpeechText(1);
        const auto give_up = std::chrono::steady_clock::now() + bound;
        while (PlayedBytes() <= 0 && std::chrono::steady_clock::now() < give_up) {
            plat::AdvanceNullAudioClock(10);
            std::this_thread::yield();
        }
        return PlayedBytes() > 0;
    }
};

TEST_F(StopSpeechTest, StoppingMidUtteranceEmptiesTheAudioOutputAtOnce) {
    ASSERT_TRUE(
        bHeard("This sentence is long enough to be still playing when the speech is stopped by the user.",
               std::chrono::seconds(20)))
        << "the utterance started";
    StopSpeech();
    EXPECT_TRUE(audio_is_idle(engine->audio)) << "nothing left queued for the device";
    EXPECT_EQ(PlayedBytes(), 0) << "the output was reset";
    EXPECT_EQ(CountQueuedSpeechBlocks(), 0);
}

// A text whose in-text commands replay themselves, then a long sentence: Escape in the device silences it at
// once and leaves the engine free for the next text (a generous bound only tells a hang).
TEST_F(StopSpeechTest, EscapeStopsATextThatReplaysItsCommands) {
    ASSERT_TRUE(
        bHeard("[:loadv 0][:setv 0][:loadv 0][:setv 0] x [:setv 0] This sentence is long enough to be "
               "still playing when the user presses Escape to silence the device.",
               std::chrono::seconds(20)))
        << "the utterance started";
    MainWndProc(plat::WM_KEYDOWN, plat::VK_ESCAPE, 0);
    EXPECT_TRUE(audio_is_idle(engine->audio)) << "nothing left queued for the device";
    EXPECT_EQ(CountQueuedSpeechBlocks(), 0);
    EXPECT_TRUE(bHeard("Yes.", std::chrono::seconds(30)))
        << "the engine still runs the text stopped by Escape";
    StopSpeech();
}

// Phonemes of a clause not yet ended wait in the engine; a reset drops them, and the sync point with
// which it settles does not speak them.
TEST_F(StopSpeechTest, AClauseBegunBeforeAResetIsNeverSpoken) {
    ASSERT_EQ(SpeakTtsText(engine, "[hx ax l ow w er l d]", 0), TTS_OK);
    ASSERT_TRUE(bEngineSettled(std::chrono::seconds(20)));
    ASSERT_TRUE(audio_is_idle(engine->audio)) << "nothing is said before the clause ends";
    ASSERT_EQ(ResetTtsEngine(engine, true), TTS_OK);
    ASSERT_TRUE(bEngineSettled(std::chrono::seconds(20)));
    EXPECT_TRUE(audio_is_idle(engine->audio)) << "the words before the reset were spoken";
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

// A registry MainDict that names no dictionary (a device, a pipe, a folder, a text file, nothing) is told
// once by its name, and the device speaks with the healthy dictionary of its data folder, which stays where
// it is.
TEST(SpeechStartTest, AMainDictThatNamesNoDictionaryIsToldOnceAndTheDataFoldersIsUsed) {
    namespace fs = std::filesystem;
    const char MACHINE_KEY[] = "SOFTWARE\\Speech Engine\\Dictionaries\\US";
    const fs::path data = testsupport::GetDataFolder();
    const fs::path share = fs::canonical("/proc/self/exe").parent_path() / "../share/zeph";
    ASSERT_TRUE(fs::copy_file(share / "SPEECH_US.DIC", data / "SPEECH_US.DIC"));
    const std::string healthy = testsupport::ReadDataFile("SPEECH_US.DIC");
    ASSERT_EQ(mkfifo((data / "pipe").c_str(), 0600), 0);
    fs::create_directory(data / "folder");
    ASSERT_TRUE(testsupport::WriteDataFile("passwd", "root:x:0:0:root:/root:/bin/bash\n"));
    const std::vector<std::string> named = {"/dev/zero", (data / "pipe").string(), (data / "folder").string(),
                                            (data / "passwd").string(), (data / "missing.dic").string()};
    plat::SelectAudioBackend("null:fast");
    SetTtsDictionaryPaths("", "");
    InitBufferPools();
    status.SetDefaults();
    for (const std::string& value : named) {
        SCOPED_TRACE(value);
        ASSERT_TRUE(
            plat::WriteRegistryString(plat::ERegistryRoot::LOCAL_MACHINE, MACHINE_KEY, "MainDict", value));
        for (int start = 1; start <= 2; ++start) {
            const size_t boxes_before = testsupport::GetShownBoxes().size();
            if (start == 1) testsupport::ScriptAnswers({plat::IDOK});
            EXPECT_EQ(StartSpeechOutput(), 0);
            InitSpeechText();
            EXPECT_TRUE(bIsSpeechAvailable());
            const auto boxes = testsupport::GetShownBoxes();
            if (start == 1) {
                ASSERT_EQ(boxes.size(), boxes_before + 1);
                const plat::SMessageBoxRequest& box = boxes.back();
                EXPECT_NE(box.text.find("MainDict"), std::string::npos) << box.text;
                EXPECT_NE(box.text.find("\"" + value + "\""), std::string::npos) << box.text;
                EXPECT_FALSE(box.title.empty()) << "the box has a title";
            } else {
                EXPECT_EQ(boxes.size(), boxes_before) << "told once";
            }
            EXPECT_EQ(testsupport::ReadDataFile("SPEECH_US.DIC"), healthy);
            EXPECT_FALSE(fs::exists(data / "SPEECH_US.DIC.BAD")) << "the healthy dictionary stays in place";
            StopSpeech();
            ShutdownSpeech();
        }
    }
    SetTtsDictionaryPaths("", "");
    plat::SelectAudioBackend("null");
}

}  // namespace
