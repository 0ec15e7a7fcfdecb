// Speech as the device plays it, into a WAV file: each line of the standard input is one utterance of the
// device's default voice, sent through the speech front end at the speaker volume step, the engine playing
// on the voice channel (with --engine on the plain device: the engine's own samples, the master volume
// alone on them). bench/speech_levels.py measures the files beside espeak-ng's.
//
//   build/bench/speech_levels [--engine] STEP OUT.wav < lines
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "app/main.h"
#include "base/Settings.h"
#include "base/buffer.h"
#include "platform/audio.h"
#include "speech/engine/tts_engine.h"
#include "speech/speech.h"

namespace {

std::atomic<int> end_marks{0};
int engine_device = plat::VOICE_WAVE_OUT_DEVICE;

int StartEngine(TtsHandle** out) {
    auto on_notification = [](uint32_t, int64_t value, void*, uint32_t message_id) {
        if (message_id == TTS_MSG_INDEX && value == 2) ++end_marks;
    };
    return StartTtsEngine(out, engine_device, 0, on_notification, nullptr);
}
int ResetEngine(TtsHandle* handle) {
    return ResetTtsEngine(handle, true);
}
const SSpeechEngineCalls bench_calls{StartEngine, SpeakTtsText, ResetEngine, ShutDownTtsEngine};

void Say(const std::string& line) {
    const int marks = end_marks;
    SpeechPutString(line.c_str());
    FlushSpeechText(1);
    while (end_marks == marks)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    OnSpeechIndexMark(2);
}

}  // namespace

int main(int argc, char** argv) {
    int arg = 1;
    if (arg < argc && std::strcmp(argv[arg], "--engine") == 0) {
        engine_device = 0;
        ++arg;
    }
    if (argc - arg != 2) {
        std::fprintf(stderr, "usage: speech_levels [--engine] STEP OUT.wav < lines\n");
        return 2;
    }
    InstallUpcalls();
    std::filesystem::remove(argv[arg + 1]);
    plat::SelectAudioBackend(std::string("wav:") + argv[arg + 1]);
    const auto share = std::filesystem::canonical("/proc/self/exe").parent_path() / "../share/zeph";
    SetTtsDictionaryPaths((share / "SPEECH_US.DIC").string(), "USER_US.DIC");
    InitBufferPools();
    status.SetDefaults();
    status.Volume.SetClamped(std::atoi(argv[arg]));
    SetSpeechEngineCalls(&bench_calls);
    if (StartSpeechOutput() != 0) {
        std::fprintf(stderr, "speech_levels: the speech engine did not start\n");
        return 1;
    }
    InitSpeechText();
    for (std::string line; std::getline(std::cin, line);)
        if (!line.empty()) Say(line);
    ShutdownSpeech();
    SetSpeechEngineCalls(nullptr);
    return 0;
}
