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

TtsHandle* Engine() {
    static TtsHandle* engine = [] {
        plat::SelectAudioBackend("null:fast");
        SetTtsDictionaryPaths(plat::GetBuiltInContentFolder() + "/SPEECH_US.DIC", "USER_US.DIC");
        TtsHandle* started = nullptr;
        if (StartTtsEngine(
                &started, -1, 0, [](uint32_t, int64_t, void*, uint32_t) {}, nullptr) != TTS_OK)
            __builtin_trap();
        return started;
    }();
    return engine;
}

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
    TtsHandle* engine = Engine();
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (SpeakTtsText(engine, text.c_str(), TTS_SPEAK_FORCE_END) != TTS_OK) __builtin_trap();
    if (SyncOrStop(engine) != TTS_OK) __builtin_trap();
    // The engine still speaks after whatever the text set.
    if (ResetTtsEngine(engine, true) != TTS_OK) __builtin_trap();
    if (SpeakTtsText(engine, "[:np] ok.", TTS_SPEAK_FORCE_END) != TTS_OK || SyncTtsEngine(engine) != TTS_OK)
        __builtin_trap();
    return 0;
}
