// How loud the device speaks: the default voice through the speech front end on the real engine, played on
// the voice channel into a WAV file at the master volume of the speaker volume step, as a sound card plays
// it.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/Settings.h"
#include "base/buffer.h"
#include "platform/audio.h"
#include "platform/files.h"
#include "speech/engine/tts_engine.h"
#include "speech/speech.h"

namespace {

namespace fs = std::filesystem;

TtsHandle* voice_engine = nullptr;

int StartEngineOnTheVoiceChannel(TtsHandle** out) {
    const int result = StartTtsEngine(out, plat::VOICE_WAVE_OUT_DEVICE, 0, nullptr, nullptr);
    voice_engine = *out;
    return result;
}
int FullyResetEngine(TtsHandle* handle) {
    return ResetTtsEngine(handle, true);
}
const SSpeechEngineCalls voice_channel_calls{StartEngineOnTheVoiceChannel, SpeakTtsText, FullyResetEngine,
                                             ShutDownTtsEngine};

struct SLevel {
    double peak_dbfs = -200;
    int clipped = 0;  // samples at full scale
};

SLevel LevelOfWave(const fs::path& wav) {
    std::string bytes;
    EXPECT_TRUE(plat::ReadHostFile(wav.string(), bytes, 1 << 24)) << wav;
    SLevel level;
    int peak = 0;
    for (size_t i = 44; i + 1 < bytes.size(); i += 2) {
        const int sample = int16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8);
        peak = std::max(peak, std::abs(sample));
        if (sample == INT16_MAX || sample == INT16_MIN) ++level.clipped;
    }
    if (peak > 0) level.peak_dbfs = 20 * std::log10(peak / 32768.0);
    return level;
}

class SpeechLoudnessTest : public testing::Test {
protected:
    void SetUp() override {
        const auto share = fs::canonical("/proc/self/exe").parent_path() / "../share/zeph";
        SetTtsDictionaryPaths((share / "SPEECH_US.DIC").string(), "USER_US.DIC");
        InitBufferPools();
        status.SetDefaults();
        SetSpeechEngineCalls(&voice_channel_calls);
    }
    void TearDown() override {
        SetSpeechEngineCalls(nullptr);
        SetTtsDictionaryPaths("", "");
        status.SetDefaults();
        plat::SelectAudioBackend("null");
    }

    // The text spoken at the speaker volume step from the start of the speech output to its end.
    static SLevel SpeakAtStep(const std::string& text, int step) {
        const fs::path wav = fs::path(testing::TempDir()) / ("loudness_" + std::to_string(getpid()) + ".wav");
        fs::remove(wav);
        EXPECT_TRUE(plat::SelectAudioBackend("wav:" + wav.string()));
        status.Volume.SetClamped(step);
        EXPECT_EQ(StartSpeechOutput(), 0);
        InitSpeechText();
        SpeechPutString(text.c_str());
        FlushSpeechText(1);
        EXPECT_EQ(SyncTtsEngine(voice_engine), TTS_OK);
        ShutdownSpeech();
        plat::SelectAudioBackend("null");
        const SLevel level = LevelOfWave(wav);
        fs::remove(wav);
        return level;
    }
};

// At full volume the voice peaks near 3 dB under full scale, whether a short key message or a long sentence
// with loud consonants (whose peaks the engine makes far above its vowels'), and nothing is clipped.
TEST_F(SpeechLoudnessTest, AtFullVolumeSpeechPeaksNearThreeDecibelsUnderFullScaleWithoutClipping) {
    for (const char* text :
         {"Hello!", "Please call Stella and ask her to bring these things with her from the store."}) {
        SCOPED_TRACE(text);
        const SLevel level = SpeakAtStep(text, 20);
        EXPECT_GE(level.peak_dbfs, -4.0);
        EXPECT_LE(level.peak_dbfs, -2.9);
        EXPECT_EQ(level.clipped, 0);
    }
}

// The speaker volume follows the mixer mapping n * 2926 + 7000 of full level: the default step 10 plays
// 5.1 dB under full volume (peaks within about 9 dB of full scale), step 1 16.4 dB under it, every step
// louder than the one below; 0 is silent.
TEST_F(SpeechLoudnessTest, TheVolumeStepsFollowTheMixerMappingOfFullLevel) {
    EXPECT_EQ(SpeakAtStep("Hello!", 0).peak_dbfs, -200) << "step 0 is silent";
    const double full = SpeakAtStep("Hello!", 20).peak_dbfs;
    EXPECT_NEAR(SpeakAtStep("Hello!", 10).peak_dbfs - full, -5.1, 0.3);
    EXPECT_GE(SpeakAtStep("Hello!", 10).peak_dbfs, -9.1);
    double below = SpeakAtStep("Hello!", 1).peak_dbfs;
    EXPECT_NEAR(below - full, -16.4, 0.3);
    for (int step = 2; step <= 20; ++step) {
        const double level = SpeakAtStep("Hello!", step).peak_dbfs;
        EXPECT_GT(level - below, 0.3) << "from step " << step - 1 << " to " << step;
        below = level;
    }
}

}  // namespace
