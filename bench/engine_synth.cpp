// Synthesiser speed: audio seconds made per CPU second, from a fixed script of parameter frames (steady
// vowels with glides between them, a fricative and silence), and the tone generator.
#include <benchmark/benchmark.h>

#include <vector>

#include "speech/engine/vtm_synth.h"

namespace {

// Divides sample counts into seconds of audio: 22050 samples count as 2 s. It must agree with the
// integer 11025 handed to vtm_set_sample_rate and vtm_tone, or the reported speed is off by the
// ratio.
constexpr double SAMPLE_RATE = 11025.0;

// A zero formant means "not given" and takes ScriptFrames' stand-by value; a zero av or fricative
// is a real zero amplitude.
struct Target {
    uint16_t f1, f2, f3, av, fricative;
};

// One second and a half of frames: five vowels, a fricative, silence, glided frame by frame.
std::vector<std::vector<uint16_t>> ScriptFrames() {
    const Target targets[] = {{700, 1220, 2600, 56, 0}, {300, 2200, 2960, 54, 0}, {0, 1800, 2600, 0, 60},
                              {570, 840, 2410, 56, 0},  {530, 1840, 2480, 52, 0}, {0, 0, 0, 0, 0},
                              {320, 900, 2300, 50, 0}};
    std::vector<std::vector<uint16_t>> frames;
    for (const Target& t : targets) {
        // Each target lasts 34 frames, so the seven make 238.
        for (int i = 0; i < 34; ++i) {
            // Words not set below stay 0.
            std::vector<uint16_t> frame(VTM_FRAME_WORDS, 0);
            frame[VTM_F1] = t.f1 ? t.f1 : 400;
            frame[VTM_F2] = t.f2 ? t.f2 : 1500;
            frame[VTM_F3] = t.f3 ? t.f3 : 2500;
            frame[VTM_B1] = 60;
            frame[VTM_B2] = 90;
            frame[VTM_B3] = 150;
            frame[VTM_AV] = t.av;
            // Climbs from 380 to 446 within a target, then starts again at 380.
            frame[VTM_PERIOD] = static_cast<uint16_t>(380 + i * 2);
            frame[VTM_TILT] = 8;
            frame[VTM_FZ] = 290;
            frame[VTM_FNP] = 290;
            frame[VTM_A6] = t.fricative;
            frame[VTM_A3] = t.fricative ? 50 : 0;
            // 0 only for the all-zero target, whose formants still become 400, 1500 and 2500.
            frame[VTM_PHONEME] = t.av || t.fricative ? 1 : 0;
            frames.push_back(frame);
        }
    }
    return frames;
}

void BM_SynthesizeFrames(benchmark::State& state) {
    const auto frames = ScriptFrames();
    // Set up once, outside the timed loop, so each pass carries on from the state the last frame
    // left.
    VtmState synth;
    vtm_set_sample_rate(&synth, 11025);
    uint16_t speaker[VTM_SPEAKER_WORDS];
    vtm_default_speaker(speaker);
    vtm_set_speaker(&synth, speaker);
    int64_t samples = 0;
    for (auto _ : state) {
        for (const auto& frame : frames)
            samples += vtm_synthesize_frame(&synth, frame.data());
        benchmark::DoNotOptimize(synth.samples[0]);
    }
    // The total covers all iterations; kIsRate divides it by the measured CPU time.
    state.counters["audio_s_per_cpu_s"] =
        benchmark::Counter(static_cast<double>(samples) / SAMPLE_RATE, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SynthesizeFrames);

void BM_Tone(benchmark::State& state) {
    int64_t samples = 0;
    for (auto _ : state)
        samples += vtm_tone(1000, 697, 12676, 1209, 20090, 11025, [](const int16_t* s, int) {
            benchmark::DoNotOptimize(s[0]);
            return true;
        });
    state.counters["audio_s_per_cpu_s"] =
        benchmark::Counter(static_cast<double>(samples) / SAMPLE_RATE, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Tone);

}  // namespace

BENCHMARK_MAIN();
