// Time from a spoken key to the first samples handed to the audio device, engine warm: the message of
// the key ("Hello!") goes through the speech front end as the output dispatcher sends it (characters,
// then the end of the utterance), and the clock stops when the engine's play position (bytes handed to
// the audio output) moves. The null audio device consumes at the real rate, as a sound card does.
// Prints the median and the spread over many presses; each press waits for the end of the one before.
//
//   build/bench/speech_latency [PRESSES]      (default 60)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "app/main.h"
#include "base/Settings.h"
#include "base/buffer.h"
#include "platform/audio.h"
#include "speech/engine/tts_engine.h"
#include "speech/speech.h"

namespace {

TtsHandle* engine = nullptr;
std::atomic<int> end_marks{0};

int StartEngine(TtsHandle** out) {
    auto on_notification = [](uint32_t, int64_t value, void*, uint32_t message_id) {
        if (message_id == TTS_MSG_INDEX && value == 2) ++end_marks;
    };
    const int result = StartTtsEngine(out, -1, 0, on_notification, nullptr);
    engine = *out;
    return result;
}
int ResetEngine(TtsHandle* handle) {
    return ResetTtsEngine(handle, true);
}
const SSpeechEngineCalls bench_calls{StartEngine, SpeakTtsText, ResetEngine, ShutDownTtsEngine};

int64_t PlayPosition() {
    int64_t position = 0;
    GetTtsPlayPosition(engine, &position);
    return position;
}

// One press: ms until the first samples, then waits for the end mark and hands it to the front end.
double Press() {
    const int marks = end_marks;
    const int64_t before = PlayPosition();
    const auto start = std::chrono::steady_clock::now();
    SpeechPutString("Hello!");
    FlushSpeechText(1);
    while (PlayPosition() <= before)
        std::this_thread::yield();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    while (end_marks == marks)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    OnSpeechIndexMark(2);
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    InstallUpcalls();
    const int presses = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    plat::SelectAudioBackend("null");
    const auto share = std::filesystem::canonical("/proc/self/exe").parent_path() / "../share/zeph";
    SetTtsDictionaryPaths((share / "SPEECH_US.DIC").string(), "USER_US.DIC");
    InitBufferPools();
    status.SetDefaults();
    SetSpeechEngineCalls(&bench_calls);
    if (StartSpeechOutput() != 0) {
        std::fprintf(stderr, "speech_latency: the speech engine did not start\n");
        return 1;
    }
    InitSpeechText();
    Press();  // warm-up
    std::vector<double> ms;
    for (int i = 0; i < presses; ++i)
        ms.push_back(Press());
    std::sort(ms.begin(), ms.end());
    std::printf(
        "key to first samples over %d presses: median %.1f ms, min %.1f ms, 90th percentile %.1f ms\n",
        presses, ms[ms.size() / 2], ms.front(), ms[ms.size() * 9 / 10]);
    ShutdownSpeech();
    SetSpeechEngineCalls(nullptr);
    return 0;
}
