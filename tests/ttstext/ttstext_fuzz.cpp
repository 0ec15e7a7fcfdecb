// Fuzz entry point for the speech engine's text input: any text, in-text commands ("[:rate 200]",
// "[:dv ap 100]", phonemic input ...) included, is spoken by a running engine, which then synchronises and
// stays usable.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <future>
#include <string>

#include "platform/audio.h"
#include "platform/datafolder.h"
#include "speech/engine/tts_engine.h"

namespace {

// The engine that speaks one input, on silent fast audio with the built-in dictionary. It is started for
// each input and the audio and dictionary choice put back after it: an engine left running would keep the
// main dictionary mapped for every later engine of the process.
class CInputEngine {
public:
    CInputEngine() : m_audio(plat::GetAudioBackend()) {
        plat::SelectAudioBackend("null:fast");
        SetTtsDictionaryPaths(plat::GetBuiltInContentFolder() + "/SPEECH_US.DIC", "USER_US.DIC");
        if (StartTtsEngine(
                &m_engine, -1, 0, [](uint32_t, int64_t, void*, uint32_t) {}, nullptr) != TTS_OK)
            __builtin_trap();
    }
    ~CInputEngine() {
        if (ShutDownTtsEngine(m_engine) != TTS_OK) __builtin_trap();
        SetTtsDictionaryPaths("", "");
        plat::SelectAudioBackend(m_audio);
    }
    CInputEngine(const CInputEngine&) = delete;
    CInputEngine& operator=(const CInputEngine&) = delete;
    TtsHandle* Get() const { return m_engine; }

private:
    std::string m_audio;
    TtsHandle* m_engine = nullptr;
};

// In-text commands may ask for minutes of speech or silence ("[:pause 600000]"), and the engine does what
// they ask. The entry point waits this long for the engine to finish, then stops it as a user would.
constexpr auto SPEAKING_LIMIT = std::chrono::seconds(2);

int SyncOrStop(TtsHandle* engine) {
    std::future<int> synced = std::async(std::launch::async, [engine] { return SyncTtsEngine(engine); });
    if (synced.wait_for(SPEAKING_LIMIT) == std::future_status::timeout) ResetTtsEngine(engine, true);
    return synced.get();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const CInputEngine input_engine;
    TtsHandle* engine = input_engine.Get();
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (SpeakTtsText(engine, text.c_str(), TTS_SPEAK_FORCE_END) != TTS_OK) __builtin_trap();
    if (SyncOrStop(engine) != TTS_OK) __builtin_trap();
    // The engine still speaks after whatever the text set.
    if (ResetTtsEngine(engine, true) != TTS_OK) __builtin_trap();
    if (SpeakTtsText(engine, "[:np] ok.", TTS_SPEAK_FORCE_END) != TTS_OK || SyncTtsEngine(engine) != TTS_OK)
        __builtin_trap();
    return 0;
}
