// The vocal-tract synthesiser: a fixed-point cascade/parallel formant synthesiser that turns one
// parameter frame (25 words, one every 6.4 ms) into 16-bit samples, plus the tone generator.
//
// Usage: VtmState state; vtm_set_sample_rate(&state, 11025); vtm_set_speaker(&state, words);
// then per frame n = vtm_synthesize_frame(&state, frame) leaves n samples (71 at 11025 Hz) in
// state.samples. vtm_reset_state clears the filter memories and the voicing source (reset, new speaker).
// Frequencies and bandwidths are in Hz; amplitudes and gains are dB words (0 = off, 87 = unity gain,
// 6 dB per doubling); the period word counts quarter samples at a 10 kHz base rate. Every filter stage
// saturates at the 16-bit limits, so no input within the word ranges wraps a sample.
#pragma once

#include <cstdint>
#include <functional>

constexpr int VTM_FRAME_WORDS = 25;
constexpr int VTM_SPEAKER_WORDS = 24;
constexpr int VTM_MAX_SAMPLES_PER_FRAME = 128;
constexpr int VTM_TILT_STEPS = 40;
// Weight (Q15) of the previous output in the voicing source's tilt low-pass, by tilt step; made by
// tools/gen-voice/gen_voice.py from data/speech/voice/synth.txt.
extern const int32_t vtm_tilt_weights[VTM_TILT_STEPS + 1];

// Frame slots (after the packet's type word).
enum EVtmFrameSlot {
    VTM_ASPIRATION = 0,  // dB: noise added to the voicing before the cascade
    VTM_F1 = 1,          // Hz: cascade F1
    VTM_A2 = 2,          // dB: parallel F2 (bandwidth 210 Hz)
    VTM_A3 = 3,          // dB: parallel F3 (bandwidth 280 Hz)
    VTM_A4 = 4,          // dB: parallel resonator at speaker word 4 (bandwidth 400 Hz)
    VTM_A5 = 5,          // dB: parallel resonator at speaker word 5 (bandwidth 500 Hz)
    VTM_A6 = 6,          // dB: fixed high parallel resonator
    VTM_BYPASS = 7,      // dB: noise added straight to the output
    VTM_TILT = 8,        // 1..40: spectral tilt of the voicing
    VTM_PERIOD = 9,      // quarter samples at 10 kHz; 0 = no voicing
    VTM_AV = 10,         // dB: voicing amplitude
    VTM_F2 = 11,         // Hz: cascade F2
    VTM_F3 = 12,         // Hz: cascade F3
    VTM_FZ = 13,         // Hz: anti-resonator (bandwidth 80 Hz); 0 = off
    VTM_B1 = 14,         // Hz: cascade bandwidths
    VTM_B2 = 15,
    VTM_B3 = 16,
    VTM_PHONEME = 17,   // phoneme of the frame (visual events); nonzero holds the output fade open
    VTM_DURATION = 18,  // phoneme's duration in frames (visual events)
    VTM_FNP = 19,       // Hz: resonator of the voicing path (bandwidth 120 Hz); 0 = off
    VTM_CLOSURE = 20,   // glottal closure shape (see vtm_synth.cpp)
    VTM_BREATHINESS = 21,
};

// Speaker definition words (after the packet's type word).
enum EVtmSpeakerWord {
    VTM_SPK_F4 = 0,
    VTM_SPK_B4 = 1,
    VTM_SPK_F5 = 2,
    VTM_SPK_B5 = 3,
    VTM_SPK_F7 = 4,           // Hz: first fixed parallel resonator
    VTM_SPK_F8 = 5,           // Hz: second fixed parallel resonator
    VTM_SPK_ALTERNATION = 6,  // period alternation, 1/4096 of the period
    VTM_SPK_G1 = 7,           // dB gains of the cascade F5, F4, F3, F2, F1 stages
    VTM_SPK_G2 = 8,
    VTM_SPK_G3 = 9,
    VTM_SPK_G4 = 10,
    VTM_SPK_G5 = 11,
    VTM_SPK_OPEN_SLOPE = 12,  // open phase = period x slope / 32768 + offset (quarter samples)
    VTM_SPK_OPEN_OFFSET = 13,
    VTM_SPK_BREATH_FLOOR = 14,
    VTM_SPK_FORMANT_SCALE = 15,  // Q12, 4096 = 1
    VTM_SPK_GF = 16,             // dB: parallel branch
    VTM_SPK_GN = 17,             // dB: resonator of frame slot 19
    VTM_SPK_GV = 18,             // dB: glottal pulse
    VTM_SPK_GH = 19,             // dB: aspiration
    VTM_SPK_ENGINE = 22,
};

struct VtmResonator {
    int32_t a = 4096, b = 0, c = 0;  // Q12
    int32_t z1 = 0, z2 = 0;          // delayed outputs (inputs for an anti-resonator)
};

// A biquad in Q14: the dip and the lift of the long-term balance on the whole output.
struct VtmBiquad {
    int32_t b0 = 16384, b1 = 0, b2 = 0, a1 = 0, a2 = 0;  // Q14
    int32_t x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

// Glottal pulse generator, counting quarter samples.
struct VtmGlottalPulse {
    int32_t period_counter = 0;
    int32_t period_length = 0;
    int32_t open_length = 0;
    int32_t value_q8 = 0;
    int32_t slope_q8 = 0;
    int32_t slope_step_q8 = 0;
    int32_t alternation_sign = 1;
    bool voicing = false;
    bool restart_period = true;
};

// The peak monitor (a debug aid): while on, it tracks the largest cascade output, output sample and each
// cascade filter's output per frame; when the cascade passes 16000 or the output 28000 it switches itself
// off and keeps those values with the frame's phoneme and the one before.
constexpr int VTM_MONITORED_FILTERS = 7;  // anti-resonator, voicing path, F5, F1, F4, F3, F2
struct VtmPeakMonitor {
    bool on = false;
    bool tripped = false;
    int32_t cascade = 0;
    int32_t output = 0;
    int32_t filters[VTM_MONITORED_FILTERS] = {};
    uint16_t phoneme = 0;
    uint16_t previous_phoneme = 0;
};

struct VtmState {
    // Rate
    uint32_t sample_rate = 11025;
    int rate_mode = 0;                // 0 = 11025 Hz, 1 = 8000 Hz, 2 = other
    int32_t period_scale = 18063;     // rate / 10 kHz in Q14
    int32_t frequency_scale = 29722;  // 10 kHz / rate in Q15
    int samples_per_frame = 71;

    uint16_t frame[VTM_FRAME_WORDS] = {};
    uint16_t speaker[VTM_SPEAKER_WORDS] = {};

    // Cascade: anti-resonator, voicing-path resonator, F5, F1, F4, F3, F2; glottal smoothing.
    VtmResonator anti, nasal, f5, f1, f4, f3, f2, glottal;
    // Parallel: fixed, speaker word 5, speaker word 4, F3, F2.
    VtmResonator p6, p5, p4, p3, p2;
    VtmBiquad balance_dip;
    VtmBiquad balance_lift;

    // Voicing source.
    VtmGlottalPulse pulse;
    int32_t tilt = 1;
    int32_t tilt_output = 0;
    int32_t radiation_previous = 0;  // glottal filter output of the previous sample

    uint16_t noise_seed = 1;
    int32_t noise_previous = 0;
    int32_t bypass_previous = 0;  // frication sample before the frame, for the direct path's first difference
    int32_t fade = 0;

    int16_t samples[VTM_MAX_SAMPLES_PER_FRAME] = {};
    VtmPeakMonitor peaks;
};

void vtm_set_sample_rate(VtmState* state, uint32_t rate_hz);
void vtm_set_speaker(VtmState* state, const uint16_t words[VTM_SPEAKER_WORDS]);
// A plain adult voice, used until the phonetic stage sends its own.
void vtm_default_speaker(uint16_t words[VTM_SPEAKER_WORDS]);
void vtm_reset_state(VtmState* state);
int vtm_synthesize_frame(VtmState* state, const uint16_t frame[VTM_FRAME_WORDS]);

// Linear gain of a dB word in Q15 (87 and above: 32767; 0 and below: 0).
int32_t vtm_db_gain(int32_t db);

enum class EVtmResonatorKind { CASCADE, PARALLEL, NYQUIST };
// Sets the coefficients for frequency and bandwidth in Hz; returns the branch gain (amplitude x A >> 12,
// times 2). At 4500 Hz or more a cascade or parallel resonator is switched off (a parallel one gains 0);
// the NYQUIST kind moves to half the sample rate with a quarter of it as bandwidth.
int32_t vtm_resonator_coefs(const VtmState* state, VtmResonator* resonator, int32_t frequency_hz,
                            int32_t bandwidth_hz, int32_t amplitude, EVtmResonatorKind kind);
void vtm_antiresonator_coefs(const VtmState* state, VtmResonator* resonator, int32_t frequency_hz,
                             int32_t bandwidth_hz, int32_t gain_q12);

// Writes the samples of a tone in blocks of at most 1024 through output, which returns false to stop
// early. Returns the number of samples made.
using VtmSampleOutput = std::function<bool(const int16_t* samples, int count)>;
int vtm_tone(uint32_t duration_ms, uint32_t frequency1_hz, int32_t amplitude1, uint32_t frequency2_hz,
             int32_t amplitude2, uint32_t rate_hz, const VtmSampleOutput& output);
