// Fixed-point formant synthesis: tables, resonator coefficients, the glottal source, one frame, tones.
#include "speech/engine/vtm_synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr int COS_ENTRIES = 626;   // 0..5000 Hz of the 10 kHz base rate in 8 Hz steps
constexpr int EXP_ENTRIES = 1024;  // bandwidths 0..8184 Hz in 8 Hz steps
constexpr int DB_ENTRIES = 88;
constexpr int TILT_MAX = VTM_TILT_STEPS;
constexpr int32_t CUTOFF_HZ = 4500;
constexpr int SUB_STEPS = 4;
constexpr int32_t MIN_OPEN = 40;
constexpr int32_t MAX_OPEN = 263;
constexpr int32_t UNVOICED_PERIOD = 400;
constexpr int32_t FADE_STEP = 200;
constexpr int32_t GLOTTAL_GAIN_Q12 = 2400;
constexpr int32_t ANTI_GAIN_Q12 = 4096;
// Lip radiation: the smoothed glottal flow derivative is differenced once more (x - 0.8 x'), which lifts the
// spectrum by 6 dB per octave above a few hundred Hz, and scaled back to the level of the plain pulse.
// At 0.8 rather than 0.9 the band of the first harmonics keeps 4 dB more against the formants above 1 kHz:
// a measured choice, heard better by the recogniser bench together with the vowels' narrower B2 and B3.
constexpr int32_t RADIATION_Q12 = 3277;
constexpr int32_t RADIATION_GAIN = 4;
// The long-term balance: two fixed sections on the whole output take the voice's long-term spectrum toward
// the one the recogniser's acoustic model expects of speech (the mean cepstrum it assumes for an utterance).
// Over sentences, against that mean, the voice stood 4-5 dB too strong about 1 kHz (the broad hump of the
// voicing source and its smoothing resonator), 2 dB too strong about 3.6 kHz (where its frication is
// strongest) and 5-10 dB too weak above 4.5 kHz: a 6.4 dB dip at 975 Hz, with the level raised 2 dB so
// that the loudness (RMS) stays, and a pair of zeros at 4160 Hz under a pair of poles at 4810 Hz, level at
// low frequencies, which dips 2 dB at 3.8 kHz and lifts the top of the band by 8 dB. A section whose
// frequency lies above 0.45 of the sample rate is left flat. Measured on the recogniser bench (the man p,
// two offsets): sentence words wrong 104.0 -> 83.0 of 201 on the half of the sentences it was fitted on and
// 108.5 -> 96.5 of 196 on the other half; rhyme words right 474.5 -> 488.0 and 498.0 -> 507.5 of 588 on the
// two halves of the word list. Without the 3.8 kHz dip the words gained 9.5 and 2.
constexpr double BALANCE_DIP_HZ = 975;
constexpr double BALANCE_DIP_DB = -6.4;
constexpr double BALANCE_DIP_QUALITY = 0.94;
constexpr double BALANCE_LEVEL_DB = 2.0;
constexpr double BALANCE_ZEROS_HZ = 4160;
constexpr double BALANCE_ZEROS_BANDWIDTH_HZ = 1285;
constexpr double BALANCE_POLES_HZ = 4810;
constexpr double BALANCE_POLES_BANDWIDTH_HZ = 1420;
// Pulse amplitude of the voicing source per unit of gain; sets the level of voiced sound.
constexpr int32_t VOICING_SCALE = 16;
// Aspiration noise per unit of gain, 24 dB up: with it an h or the aspiration after p, t and k at their
// usual amplitudes (50-60) stands 15-20 dB below the vowel that follows, as in natural speech, where the
// plain noise lay 50 dB below it and was not heard.
constexpr int32_t ASPIRATION_SCALE = 16;

struct Tables {
    std::array<int32_t, COS_ENTRIES> cosine{};  // Q12 cos(2 pi f / 10000)
    std::array<int32_t, EXP_ENTRIES> radius{};  // Q12 exp(-pi b / 10000)
    std::array<int32_t, DB_ENTRIES> db{};       // Q15
    Tables() {
        for (int i = 0; i < COS_ENTRIES; ++i)
            cosine[static_cast<size_t>(i)] =
                static_cast<int32_t>(std::lround(4096 * std::cos(2 * PI * 8 * i / 10000)));
        for (int i = 0; i < EXP_ENTRIES; ++i)
            radius[static_cast<size_t>(i)] =
                static_cast<int32_t>(std::lround(4096 * std::exp(-PI * 8 * i / 10000)));
        for (int i = 1; i < DB_ENTRIES; ++i)
            db[static_cast<size_t>(i)] =
                static_cast<int32_t>(std::lround(32767 * std::pow(10.0, (i - 87) / 20.0)));
    }
};

const Tables& GetTables() {
    static const Tables tables;
    return tables;
}

int32_t Lookup(const int32_t* table, int entries, int64_t index) {
    return table[std::clamp<int64_t>(index, 0, entries - 1)];
}

// Clipping is rare: a branch the processor predicts keeps it out of the chain of sample arithmetic.
int16_t Saturate(int64_t value) {
    if (value != static_cast<int16_t>(value)) [[unlikely]]
        return value < 0 ? INT16_MIN : INT16_MAX;
    return static_cast<int16_t>(value);
}

int32_t Scale(int64_t value, int32_t gain_q15) {
    return Saturate(value * gain_q15 >> 15);
}

// A sample within 16 bits times a gain of at most unity (0..32767, as every dB word gives): the product
// fits 32 bits and the result stays within 16, so it needs no saturation.
[[gnu::always_inline]] inline int32_t ScaleSample(int32_t sample, int32_t gain_q15) {
    return sample * gain_q15 >> 15;
}

// Runs for every formant of every sample: kept inline in the sample loop.
[[gnu::always_inline]] inline int32_t StepResonator(VtmResonator* r, int32_t x) {
    int32_t y = Saturate((static_cast<int64_t>(r->a) * x + static_cast<int64_t>(r->b) * r->z1 +
                          static_cast<int64_t>(r->c) * r->z2) >>
                         12);
    r->z2 = r->z1;
    r->z1 = y;
    return y;
}

// Anti-resonator: an FIR over the inputs; the wide intermediate is saturated by the stage after it.
int64_t StepAntiResonator(VtmResonator* r, int32_t x) {
    int64_t y = (static_cast<int64_t>(r->a) * x + static_cast<int64_t>(r->b) * r->z1 +
                 static_cast<int64_t>(r->c) * r->z2) >>
                12;
    r->z2 = r->z1;
    r->z1 = x;
    return y;
}

int32_t StepResonatorWide(VtmResonator* r, int64_t x) {
    int32_t y = Saturate((static_cast<int64_t>(r->a) * x + static_cast<int64_t>(r->b) * r->z1 +
                          static_cast<int64_t>(r->c) * r->z2) >>
                         12);
    r->z2 = r->z1;
    r->z1 = y;
    return y;
}

void SwitchOff(VtmResonator* r) {
    r->a = 4096;
    r->b = 0;
    r->c = 0;
}

// Frequency or bandwidth in Hz to the table units of the 10 kHz base rate.
int64_t ToBaseUnits(const VtmState* state, int32_t hz) {
    return static_cast<int64_t>(hz) * state->frequency_scale >> 15;
}

// 2 R cos and R x R in Q12 for a frequency and a bandwidth in Hz.
void PolePair(const VtmState* state, int32_t frequency_hz, int32_t bandwidth_hz, int32_t* two_r_cos,
              int32_t* r_squared) {
    const Tables& t = GetTables();
    int32_t r = Lookup(t.radius.data(), EXP_ENTRIES, ToBaseUnits(state, bandwidth_hz) / 8);
    int32_t cosine = Lookup(t.cosine.data(), COS_ENTRIES, ToBaseUnits(state, frequency_hz) / 8);
    *two_r_cos = 2 * (r * cosine >> 12);
    *r_squared = r * r >> 12;
}

uint16_t Word(const uint16_t* words, int index) {
    return words[index];
}
int32_t Signed(const uint16_t* words, int index) {
    return static_cast<int16_t>(words[index]);
}

int32_t FormantScale(const VtmState* state) {
    int32_t scale = Word(state->speaker, VTM_SPK_FORMANT_SCALE);
    return scale == 0 ? 4096 : scale;
}

// A frame formant moved by the speaker's formant scale s (Q12) toward a neutral frequency:
// s x F + neutral x (1 - s), kept within 0 and the word range.
int32_t ScaledFormant(const VtmState* state, uint16_t frequency_hz, int32_t neutral_hz) {
    int64_t s = FormantScale(state);
    int64_t scaled = (s * frequency_hz + neutral_hz * (4096 - s)) >> 12;
    return static_cast<int32_t>(std::clamp<int64_t>(scaled, 0, 0xFFFF));
}

// Breathiness after its reductions, and its effect on the bandwidths and the tilt.
struct Breath {
    int32_t db = 0;
    int32_t widen_b1 = 0;
    int32_t widen_b2 = 0;
};

Breath ReadBreathiness(const VtmState* state) {
    int32_t raw = std::min<int32_t>(Word(state->frame, VTM_BREATHINESS), 95);
    Breath breath;
    if (raw > 69) {
        breath.widen_b1 = 5 * (raw - 65);
        breath.widen_b2 = 2 * (raw - 65);
    }
    int32_t reduced = std::clamp(raw - 10, 0, 55) - 10;
    int32_t floor = Word(state->speaker, VTM_SPK_BREATH_FLOOR);
    if (reduced < floor) reduced = (floor + 1) / 2;
    breath.db = reduced;
    return breath;
}

void SetCascadeFormants(VtmState* state) {
    const uint16_t* f = state->frame;
    Breath breath = ReadBreathiness(state);
    int32_t f1 = std::max<int32_t>(250, ScaledFormant(state, Word(f, VTM_F1), 256));
    int32_t f2 = ScaledFormant(state, Word(f, VTM_F2), 512);
    int32_t f3 = ScaledFormant(state, Word(f, VTM_F3), 0);
    vtm_resonator_coefs(state, &state->f1, f1, Word(f, VTM_B1) + breath.widen_b1, 0,
                        EVtmResonatorKind::CASCADE);
    vtm_resonator_coefs(state, &state->f2, f2, Word(f, VTM_B2) + breath.widen_b2, 0,
                        EVtmResonatorKind::CASCADE);
    vtm_resonator_coefs(state, &state->f3, f3, Word(f, VTM_B3), 0, EVtmResonatorKind::CASCADE);
    if (Word(f, VTM_FNP) == 0) {
        SwitchOff(&state->nasal);
    } else {
        vtm_resonator_coefs(state, &state->nasal, Word(f, VTM_FNP), 120, 0, EVtmResonatorKind::CASCADE);
    }
}

// A new voicing period from the frame and the speaker: its length, open phase and pulse shape.
VtmGlottalPulse StartPeriod(const VtmState* state, VtmGlottalPulse pulse) {
    const uint16_t* f = state->frame;
    int32_t period =
        static_cast<int32_t>(static_cast<int64_t>(Word(f, VTM_PERIOD)) * state->period_scale >> 14);
    // Scaled before the shift, so that a weak voicing hold under a soft speaker gain keeps its few units.
    int64_t product = int64_t{vtm_db_gain(Word(f, VTM_AV))} * vtm_db_gain(Word(state->speaker, VTM_SPK_GV));
    int32_t amplitude = static_cast<int32_t>(std::min<int64_t>(product * VOICING_SCALE >> 15, 32767));
    pulse.voicing = period >= 4 * SUB_STEPS && amplitude > 0;
    if (!pulse.voicing) period = UNVOICED_PERIOD;
    int64_t alternation = int64_t{period} * Word(state->speaker, VTM_SPK_ALTERNATION) >> 12;
    period =
        static_cast<int32_t>(std::max<int64_t>(4 * SUB_STEPS, period + alternation * pulse.alternation_sign));
    pulse.alternation_sign = -pulse.alternation_sign;
    int64_t open = (int64_t{period} * Word(state->speaker, VTM_SPK_OPEN_SLOPE) >> 15) +
                   Signed(state->speaker, VTM_SPK_OPEN_OFFSET);
    open = std::min<int64_t>(std::clamp<int64_t>(open, MIN_OPEN, MAX_OPEN), period * 3 / 4);
    pulse.period_length = period;
    pulse.open_length = static_cast<int32_t>(open);
    pulse.period_counter = 0;
    pulse.restart_period = false;
    if (pulse.voicing) {
        // Derivative of a flow pulse t^2 (N - t): rises, falls through zero and closes at -amplitude.
        int64_t scaled = static_cast<int64_t>(amplitude) << 8;
        pulse.value_q8 = 0;
        pulse.slope_q8 = static_cast<int32_t>(scaled * (2 * open - 3) / (static_cast<int64_t>(open) * open));
        pulse.slope_step_q8 = static_cast<int32_t>(scaled * 6 / (static_cast<int64_t>(open) * open));
    }
    return pulse;
}

// Closed phase: the negative pulse value returns toward 0 as the closure-shape word says.
int32_t CloseToward0(int32_t value, int32_t shape) {
    if (shape == 0 || value >= -1999) return 0;
    if (shape > 4) return std::min(0, value + shape);
    return value - (value >> shape);
}

// One sub-step of the glottal pulse; sets period_started when it begins a new period.
[[gnu::always_inline]] inline int32_t NextGlottalSubStep(const VtmState* state, VtmGlottalPulse* pulse,
                                                         bool* period_started) {
    if (pulse->period_counter >= pulse->period_length || pulse->restart_period) [[unlikely]] {
        *pulse = StartPeriod(state, *pulse);
        *period_started = true;
    }
    ++pulse->period_counter;
    if (!pulse->voicing) return 0;
    if (pulse->period_counter <= pulse->open_length) {
        pulse->value_q8 += pulse->slope_q8;
        pulse->slope_q8 -= pulse->slope_step_q8;
    } else if (pulse->value_q8 != 0) {
        pulse->value_q8 = CloseToward0(pulse->value_q8 >> 8, Word(state->frame, VTM_CLOSURE)) * 256;
    }
    return pulse->value_q8 >> 8;
}

struct FrameGains {
    int32_t aspiration, breath, bypass, parallel;
    int32_t a2, a3, a4, a5, a6;
    int32_t g_nasal, g1, g2, g3, g4, g5;
    int32_t tilt_weight;
};

FrameGains SetFrame(VtmState* state) {
    const uint16_t* f = state->frame;
    const uint16_t* s = state->speaker;
    FrameGains g{};
    int32_t tilt = std::clamp<int32_t>((Word(f, VTM_TILT) + state->tilt) / 2, 1, TILT_MAX);
    Breath breath = ReadBreathiness(state);
    if (Word(f, VTM_BREATHINESS) >= tilt + 60)
        tilt = std::min<int32_t>(TILT_MAX, Word(f, VTM_BREATHINESS) - 60);
    state->tilt = tilt;
    g.tilt_weight = vtm_tilt_weights[tilt];
    g.aspiration = std::min(
        (vtm_db_gain(Word(f, VTM_ASPIRATION)) * vtm_db_gain(Word(s, VTM_SPK_GH)) >> 15) * ASPIRATION_SCALE,
        32767);
    g.breath = vtm_db_gain(breath.db);
    g.parallel = vtm_db_gain(Word(s, VTM_SPK_GF));
    g.bypass = vtm_db_gain(Word(f, VTM_BYPASS));
    g.g_nasal = vtm_db_gain(Word(s, VTM_SPK_GN));
    g.g1 = vtm_db_gain(Word(s, VTM_SPK_G1));
    g.g2 = vtm_db_gain(Word(s, VTM_SPK_G2));
    g.g3 = vtm_db_gain(Word(s, VTM_SPK_G3));
    g.g4 = vtm_db_gain(Word(s, VTM_SPK_G4));
    // The F1 stage takes the speaker's word as it stands (80, -7 dB, for every voice), not limited to half
    // and doubled to -1 dB: the cascade's voicing, breath and aspiration stand 6 dB lower against the
    // frication of the parallel branch and the direct noise. Measured on the recogniser bench (paired runs,
    // words wrong): everyday sentences 2024 -> 1969 of 3707, 400 further everyday sentences 2086 -> 1969,
    // the short sentence set 217 -> 200 of 397; rhyme words right 496 -> 501 of 588.
    g.g5 = vtm_db_gain(Word(s, VTM_SPK_G5));
    if (Word(f, VTM_FZ) == 0) {
        SwitchOff(&state->anti);
    } else {
        vtm_antiresonator_coefs(state, &state->anti, Word(f, VTM_FZ), 80, ANTI_GAIN_Q12);
    }
    int32_t f2 = ScaledFormant(state, Word(f, VTM_F2), 512);
    int32_t f3 = ScaledFormant(state, Word(f, VTM_F3), 0);
    g.a2 = vtm_resonator_coefs(state, &state->p2, f2, 210, vtm_db_gain(Word(f, VTM_A2)),
                               EVtmResonatorKind::PARALLEL);
    g.a3 = vtm_resonator_coefs(state, &state->p3, f3, 280, vtm_db_gain(Word(f, VTM_A3)),
                               EVtmResonatorKind::PARALLEL);
    g.a4 = vtm_resonator_coefs(state, &state->p4, Word(s, VTM_SPK_F7), 400, vtm_db_gain(Word(f, VTM_A4)),
                               EVtmResonatorKind::PARALLEL);
    g.a5 = state->sample_rate > 9600
               ? vtm_resonator_coefs(state, &state->p5, Word(s, VTM_SPK_F8), 500,
                                     vtm_db_gain(Word(f, VTM_A5)), EVtmResonatorKind::PARALLEL)
               : 0;
    // Fixed high resonator (about 2.9 kHz, 640 Hz wide): coefficients in Q13.
    state->p6.b = -1995 / 2;
    state->p6.c = -5702 / 2;
    state->p6.a = 4096 - state->p6.b - state->p6.c;
    g.a6 = vtm_db_gain(Word(f, VTM_A6)) * state->p6.a >> 12 << 1;
    return g;
}

// What the voicing pass hands to the cascade and parallel passes, one entry per sample of the frame.
struct FrameSource {
    int32_t noise[VTM_MAX_SAMPLES_PER_FRAME];  // halved in the first half of a voicing period
    int32_t pulse[VTM_MAX_SAMPLES_PER_FRAME];  // mean of the sample's glottal sub-steps
    bool voiced[VTM_MAX_SAMPLES_PER_FRAME];    // voicing on after the sample's glottal sub-steps
    int first_period_start;  // first sample whose sub-steps began a period; the frame's length if none
    int32_t source[VTM_MAX_SAMPLES_PER_FRAME];     // voicing, breath and aspiration: the cascade's input
    int32_t frication[VTM_MAX_SAMPLES_PER_FRAME];  // noise of the parallel branch
};

// The next sample of the noise source: a 16-bit linear congruential sequence, smoothed.
[[gnu::always_inline]] inline int32_t NextNoise(uint16_t* seed, int32_t* previous) {
    *seed = static_cast<uint16_t>(*seed * 20077u + 12345u);
    *previous = Saturate((static_cast<int16_t>(*seed) >> 2) + (*previous * 0x6000 >> 15));
    return *previous;
}

// The sum of a sample's four glottal sub-steps. Inside the open phase the four follow from the pulse value
// and its slope at once; in a closed phase that has reached 0 and without voicing they are 0; near the
// phase and period ends they are stepped one by one.
[[gnu::always_inline]] inline int32_t GlottalSampleSum(const VtmState* state, VtmGlottalPulse* pulse,
                                                       bool* period_started) {
    if (!pulse->restart_period) {
        if (pulse->voicing && pulse->period_counter + SUB_STEPS <= pulse->open_length) {
            int32_t v = pulse->value_q8, s = pulse->slope_q8, d = pulse->slope_step_q8;
            int32_t v1 = v + s, v2 = v1 + s - d, v3 = v2 + s - 2 * d, v4 = v3 + s - 3 * d;
            pulse->value_q8 = v4;
            pulse->slope_q8 = s - 4 * d;
            pulse->period_counter += SUB_STEPS;
            return (v1 >> 8) + (v2 >> 8) + (v3 >> 8) + (v4 >> 8);
        }
        if (pulse->period_counter + SUB_STEPS - 1 < pulse->period_length &&
            (!pulse->voicing || (pulse->value_q8 == 0 && pulse->period_counter >= pulse->open_length))) {
            pulse->period_counter += SUB_STEPS;
            return 0;
        }
    }
    int32_t sum = 0;
    for (int step = 0; step < SUB_STEPS; ++step)
        sum += NextGlottalSubStep(state, pulse, period_started);
    return sum;
}

// Noise and the glottal pulse of every sample of the frame.
void PulsePass(VtmState* state, int count, FrameSource* out) {
    out->first_period_start = count;
    uint16_t noise_seed = state->noise_seed;
    int32_t noise_previous = state->noise_previous;
    VtmGlottalPulse pulse = state->pulse;
    for (int i = 0; i < count; ++i) {
        int32_t noise = NextNoise(&noise_seed, &noise_previous);
        out->noise[i] = pulse.voicing && pulse.period_counter < pulse.period_length / 2 ? noise / 2 : noise;
        bool period_started = false;
        out->pulse[i] = GlottalSampleSum(state, &pulse, &period_started) / SUB_STEPS;
        if (period_started && out->first_period_start == count) out->first_period_start = i;
        out->voiced[i] = pulse.voicing;
    }
    state->noise_seed = noise_seed;
    state->noise_previous = noise_previous;
    state->pulse = pulse;
}

// The sources of every sample of the frame: the glottal pulse through the smoothing filter, the lip
// radiation and the tilt mix, with breath noise while voicing, and aspiration, for the cascade; the
// frication noise for the parallel branch.
void VoicingPass(VtmState* state, const FrameGains& g, int count, FrameSource* out) {
    PulsePass(state, count, out);
    VtmResonator glottal = state->glottal;
    int32_t radiation_previous = state->radiation_previous;
    int32_t tilt_output = state->tilt_output;
    for (int i = 0; i < count; ++i) {
        int32_t smoothed = StepResonator(&glottal, out->pulse[i]);
        int32_t radiated = Saturate(
            (smoothed - (static_cast<int64_t>(radiation_previous) * RADIATION_Q12 >> 12)) * RADIATION_GAIN);
        radiation_previous = smoothed;
        tilt_output = Saturate((static_cast<int64_t>(tilt_output) * g.tilt_weight +
                                static_cast<int64_t>(radiated) * (32767 - g.tilt_weight)) >>
                               15);
        int32_t breath = out->voiced[i] ? ScaleSample(out->noise[i], g.breath) : 0;
        int32_t source = Saturate(tilt_output + breath);
        out->source[i] = Saturate(source + ScaleSample(out->noise[i], g.aspiration));
        out->frication[i] = ScaleSample(out->noise[i], g.parallel);
    }
    state->glottal = glottal;
    state->radiation_previous = radiation_previous;
    state->tilt_output = tilt_output;
}

// Two cascade resonators, each followed by its gain, over x[begin, end). Each loop of the cascade carries
// two or three of its resonators, whose memories then stay in registers.
void CascadeStages(VtmResonator* first, int32_t first_gain, VtmResonator* second, int32_t second_gain,
                   int32_t* x, int begin, int end) {
    VtmResonator r1 = *first, r2 = *second;
    for (int i = begin; i < end; ++i)
        x[i] =
            ScaleSample(StepResonator(&r2, ScaleSample(StepResonator(&r1, x[i]), first_gain)), second_gain);
    *first = r1;
    *second = r2;
}

bool SwitchedOff(const VtmResonator& r) {
    return r.a == 4096 && r.b == 0 && r.c == 0;
}

// The memories of a switched-off stage after the samples x[begin, end): its output is its input, and both
// kinds of memory hold the last two of them.
void PassedThrough(VtmResonator* r, const int32_t* x, int begin, int end) {
    if (end - begin >= 2) {
        r->z2 = x[end - 2];
        r->z1 = x[end - 1];
    } else if (end - begin == 1) {
        r->z2 = r->z1;
        r->z1 = x[begin];
    }
}

// The head of the cascade over [begin, end): anti-resonator, voicing-path resonator and F5 with their gains.
void CascadeFront(VtmState* state, const FrameGains& g, const int32_t* source, int begin, int end,
                  int32_t* out) {
    VtmResonator anti = state->anti, nasal = state->nasal, f5 = state->f5;
    const bool with_f5 = state->sample_rate > 9500;
    for (int i = begin; i < end; ++i) {
        int32_t x = ScaleSample(StepResonatorWide(&nasal, StepAntiResonator(&anti, source[i])), g.g_nasal);
        out[i] = with_f5 ? ScaleSample(StepResonator(&f5, x), g.g1) : ScaleSample(x, g.g1);
    }
    state->anti = anti;
    state->nasal = nasal;
    state->f5 = f5;
}

// The head of the cascade while the anti-resonator and the voicing-path resonator are switched off: the
// 16-bit source passes both unchanged, so only F5 runs.
void CascadeFrontOff(VtmState* state, const FrameGains& g, const int32_t* source, int begin, int end,
                     int32_t* out) {
    VtmResonator f5 = state->f5;
    const bool with_f5 = state->sample_rate > 9500;
    for (int i = begin; i < end; ++i) {
        int32_t x = ScaleSample(source[i], g.g_nasal);
        out[i] = with_f5 ? ScaleSample(StepResonator(&f5, x), g.g1) : ScaleSample(x, g.g1);
    }
    state->f5 = f5;
    PassedThrough(&state->anti, source, begin, end);
    PassedThrough(&state->nasal, source, begin, end);
}

// The cascade over samples [begin, end): anti-resonator, voicing-path resonator, F5, F1, F4, F3, F2 with
// their gains.
void CascadeRun(VtmState* state, const FrameGains& g, const FrameSource& in, int begin, int end,
                int32_t* out) {
    if (SwitchedOff(state->anti) && SwitchedOff(state->nasal))
        CascadeFrontOff(state, g, in.source, begin, end, out);
    else
        CascadeFront(state, g, in.source, begin, end, out);
    CascadeStages(&state->f1, g.g5, &state->f4, g.g2, out, begin, end);
    CascadeStages(&state->f3, g.g3, &state->f2, g.g4, out, begin, end);
}

// The fade after voicing: while the frame has no phoneme, each unvoiced sample is weakened a step further
// until silent; voicing or a phoneme opens it again.
void FadePass(VtmState* state, const FrameSource& in, int count, int32_t* out) {
    if (Word(state->frame, VTM_PHONEME) != 0) {
        state->fade = 0;
        return;
    }
    int32_t fade = state->fade;
    for (int i = 0; i < count; ++i) {
        if (in.voiced[i]) {
            fade = 0;
        } else {
            fade = std::min(4096, fade + FADE_STEP);
            out[i] = out[i] * (4096 - fade) >> 12;
        }
    }
    state->fade = fade;
}

// The cascade of every sample; a voicing period's start sets the frame's formants, from that sample on.
void CascadePass(VtmState* state, const FrameGains& g, const FrameSource& in, int count, int32_t* out) {
    CascadeRun(state, g, in, 0, in.first_period_start, out);
    if (in.first_period_start < count) {
        SetCascadeFormants(state);
        CascadeRun(state, g, in, in.first_period_start, count, out);
    }
    FadePass(state, in, count, out);
}

// One output of a biquad's coefficients from its input x, its last two inputs and its last two outputs.
[[gnu::always_inline]] inline int32_t BiquadOutput(const VtmBiquad& f, int32_t x, int32_t x1, int32_t x2,
                                                   int32_t y1, int32_t y2) {
    return Saturate((static_cast<int64_t>(f.b0) * x + static_cast<int64_t>(f.b1) * x1 +
                     static_cast<int64_t>(f.b2) * x2 - static_cast<int64_t>(f.a1) * y1 -
                     static_cast<int64_t>(f.a2) * y2) >>
                    14);
}

void StoreMemories(VtmBiquad* f, int32_t x1, int32_t x2, int32_t y1, int32_t y2) {
    f->x1 = x1;
    f->x2 = x2;
    f->y1 = y1;
    f->y2 = y2;
}

// The balance's dip and lift in one loop, so that their recursions overlap. In series, the dip's last
// outputs are the lift's last inputs, so the two keep three pairs of memories.
void OutputPass(VtmState* state, int32_t* x, int count) {
    const VtmBiquad dip = state->balance_dip, lift = state->balance_lift;
    int32_t in1 = dip.x1, in2 = dip.x2;
    int32_t dipped1 = dip.y1, dipped2 = dip.y2;
    int32_t out1 = lift.y1, out2 = lift.y2;
    for (int i = 0; i < count; ++i) {
        const int32_t dipped = BiquadOutput(dip, x[i], in1, in2, dipped1, dipped2);
        const int32_t out = BiquadOutput(lift, dipped, dipped1, dipped2, out1, out2);
        in2 = in1;
        in1 = x[i];
        dipped2 = dipped1;
        dipped1 = dipped;
        out2 = out1;
        out1 = out;
        x[i] = out;
    }
    StoreMemories(&state->balance_dip, in1, in2, dipped1, dipped2);
    StoreMemories(&state->balance_lift, dipped1, dipped2, out1, out2);
}

// Coefficients of a peaking biquad of gain_db at hz with the given quality at the sample rate, its output
// scaled by level_db; its memory carries on.
void SetPeak(VtmBiquad* peak, double gain_db, double hz, double quality, double level_db, uint32_t rate_hz) {
    const double a = std::pow(10.0, gain_db / 40), level = std::pow(10.0, level_db / 20);
    const double w = 2 * PI * hz / rate_hz;
    const double alpha = std::sin(w) / (2 * quality), c = std::cos(w);
    const double a0 = 1 + alpha / a;
    auto q14 = [a0](double v) { return static_cast<int32_t>(std::lround(16384 * v / a0)); };
    peak->b0 = q14(level * (1 + alpha * a));
    peak->b1 = q14(level * -2 * c);
    peak->b2 = q14(level * (1 - alpha * a));
    peak->a1 = q14(-2 * c);
    peak->a2 = q14(1 - alpha / a);
}

// Coefficients of a biquad of a pair of zeros under a pair of poles, its gain 1 at 0 Hz; its memory carries
// on.
void SetZerosAndPoles(VtmBiquad* f, double zeros_hz, double zeros_bandwidth_hz, double poles_hz,
                      double poles_bandwidth_hz, uint32_t rate_hz) {
    auto pair = [rate_hz](double hz, double bandwidth_hz, double* first, double* second) {
        const double radius = std::exp(-PI * bandwidth_hz / rate_hz);
        *first = -2 * radius * std::cos(2 * PI * hz / rate_hz);
        *second = radius * radius;
    };
    double b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    pair(zeros_hz, zeros_bandwidth_hz, &b1, &b2);
    pair(poles_hz, poles_bandwidth_hz, &a1, &a2);
    const double gain = (1 + a1 + a2) / (1 + b1 + b2);
    auto q14 = [](double v) { return static_cast<int32_t>(std::lround(16384 * v)); };
    f->b0 = q14(gain);
    f->b1 = q14(gain * b1);
    f->b2 = q14(gain * b2);
    f->a1 = q14(a1);
    f->a2 = q14(a2);
}

// The dip and the lift of the long-term balance at the sample rate, from silence; the dip carries the level.
void SetBalance(VtmState* state) {
    const double top_hz = 0.45 * state->sample_rate;
    state->balance_dip = VtmBiquad{};
    SetPeak(&state->balance_dip, BALANCE_DIP_HZ < top_hz ? BALANCE_DIP_DB : 0, BALANCE_DIP_HZ,
            BALANCE_DIP_QUALITY, BALANCE_LEVEL_DB, state->sample_rate);
    state->balance_lift = VtmBiquad{};
    if (BALANCE_POLES_HZ < top_hz)
        SetZerosAndPoles(&state->balance_lift, BALANCE_ZEROS_HZ, BALANCE_ZEROS_BANDWIDTH_HZ, BALANCE_POLES_HZ,
                         BALANCE_POLES_BANDWIDTH_HZ, state->sample_rate);
}

int32_t ParallelStep(VtmResonator* r, int32_t x, int32_t branch_gain) {
    int32_t y = Saturate((static_cast<int64_t>(branch_gain) * x + static_cast<int64_t>(r->b) * r->z1 +
                          static_cast<int64_t>(r->c) * r->z2) >>
                         12);
    r->z2 = r->z1;
    r->z1 = y;
    return y;
}

// True when a resonator without input stays where it is: its output repeats itself for good (at zero,
// or at a small value that the rounding of its step holds it at).
bool Settled(const VtmResonator& r) {
    return r.z1 == r.z2 &&
           ((static_cast<int64_t>(r.b) * r.z1 + static_cast<int64_t>(r.c) * r.z2) >> 12) == r.z1;
}

// A parallel resonator with the gain and the sign (+1 or -1) of its output in the sum.
struct ParallelBranch {
    VtmResonator* resonator;
    int32_t gain;
    int32_t sign;
};

void AddOneBranch(const ParallelBranch& branch, const int32_t* frication, int count, int32_t* mix) {
    VtmResonator r = *branch.resonator;
    for (int i = 0; i < count; ++i)
        mix[i] += branch.sign * ParallelStep(&r, frication[i], branch.gain);
    *branch.resonator = r;
}

// Two branches in one loop, so that their recursions overlap.
void AddTwoBranches(const ParallelBranch& first, const ParallelBranch& second, const int32_t* frication,
                    int count, int32_t* mix) {
    VtmResonator r1 = *first.resonator, r2 = *second.resonator;
    for (int i = 0; i < count; ++i)
        mix[i] += first.sign * ParallelStep(&r1, frication[i], first.gain) +
                  second.sign * ParallelStep(&r2, frication[i], second.gain);
    *first.resonator = r1;
    *second.resonator = r2;
}

// The parallel branch and the direct noise, added to the cascade output in mix. A resonator whose gain is
// zero and whose output has settled only adds that settled value. The direct noise goes out through a
// first difference, the lips' radiation: the smoothed noise source falls some 14 dB from 500 Hz to 5 kHz,
// and its difference stays within 3 dB from 500 Hz up, as flat as the frication of f, v and th is.
// Left falling, an f or v was a low murmur under the vowel's level and was heard as b, w or l.
void ParallelPass(VtmState* state, const FrameGains& g, const int32_t* frication, int count, int32_t* mix) {
    const ParallelBranch branches[] = {{&state->p3, g.a3, 1},
                                       {&state->p5, g.a5, 1},
                                       {&state->p4, g.a4, -1},
                                       {&state->p6, g.a6, -1},
                                       {&state->p2, g.a2, -1}};
    ParallelBranch sounding[std::size(branches)];
    size_t sounding_count = 0;
    for (const ParallelBranch& branch : branches) {
        if (branch.gain != 0 || !Settled(*branch.resonator)) {
            sounding[sounding_count++] = branch;
        } else if (int32_t settled = branch.sign * branch.resonator->z1; settled != 0) {
            for (int i = 0; i < count; ++i)
                mix[i] += settled;
        }
    }
    size_t next = 0;
    for (; next + 1 < sounding_count; next += 2)
        AddTwoBranches(sounding[next], sounding[next + 1], frication, count, mix);
    if (next < sounding_count) AddOneBranch(sounding[next], frication, count, mix);
    int32_t previous = state->bypass_previous;
    state->bypass_previous = frication[count - 1];
    if (g.bypass == 0) return;
    for (int i = 0; i < count; ++i) {
        mix[i] += Scale(frication[i] - previous, g.bypass);
        previous = frication[i];
    }
}

}  // namespace

int32_t vtm_db_gain(int32_t db) {
    return GetTables().db[static_cast<size_t>(std::clamp(db, 0, DB_ENTRIES - 1))];
}

void vtm_set_sample_rate(VtmState* state, uint32_t rate_hz) {
    rate_hz = std::clamp<uint32_t>(rate_hz, 4000, 48000);
    state->sample_rate = rate_hz;
    state->rate_mode = rate_hz == 11025 ? 0 : rate_hz == 8000 ? 1 : 2;
    state->period_scale = static_cast<int32_t>(std::lround(rate_hz * 16384.0 / 10000));
    state->frequency_scale = static_cast<int32_t>(std::lround(10000 * 32768.0 / rate_hz));
    state->samples_per_frame =
        std::min(VTM_MAX_SAMPLES_PER_FRAME, static_cast<int>(std::lround(rate_hz * 0.0064)));
    vtm_reset_state(state);
}

void vtm_default_speaker(uint16_t words[VTM_SPEAKER_WORDS]) {
    static const uint16_t DEFAULT_SPEAKER[VTM_SPEAKER_WORDS] = {3300, 250, 3850, 200, 4400,  3800, 0,   87,
                                                                87,   86,  82,   80,  12000, 20,   0,   4096,
                                                                60,   87,  80,   62,  0,     0,    256, 0};
    std::memcpy(words, DEFAULT_SPEAKER, sizeof DEFAULT_SPEAKER);
}

void vtm_set_speaker(VtmState* state, const uint16_t words[VTM_SPEAKER_WORDS]) {
    std::memcpy(state->speaker, words, sizeof state->speaker);
    const uint16_t* s = state->speaker;
    vtm_resonator_coefs(state, &state->f4, s[VTM_SPK_F4], s[VTM_SPK_B4], 0, EVtmResonatorKind::NYQUIST);
    vtm_resonator_coefs(state, &state->f5, s[VTM_SPK_F5], s[VTM_SPK_B5], 0, EVtmResonatorKind::NYQUIST);
    state->pulse.restart_period = true;
}

void vtm_reset_state(VtmState* state) {
    for (VtmResonator* r :
         {&state->anti, &state->nasal, &state->f5, &state->f1, &state->f4, &state->f3, &state->f2,
          &state->glottal, &state->p6, &state->p5, &state->p4, &state->p3, &state->p2}) {
        r->z1 = 0;
        r->z2 = 0;
    }
    int32_t glottal_hz = state->rate_mode == 0 ? 948 : state->rate_mode == 1 ? 698 : 860;
    int32_t glottal_bw = state->rate_mode == 0 ? 615 : state->rate_mode == 1 ? 453 : 558;
    vtm_resonator_coefs(state, &state->glottal, glottal_hz, glottal_bw, 0, EVtmResonatorKind::CASCADE);
    SetBalance(state);
    state->glottal.a = state->glottal.a * GLOTTAL_GAIN_Q12 >> 12;
    state->pulse = VtmGlottalPulse{};
    state->tilt = 1;
    state->tilt_output = 0;
    state->radiation_previous = 0;
    state->noise_previous = 0;
    state->bypass_previous = 0;
    state->fade = 0;
}

int32_t vtm_resonator_coefs(const VtmState* state, VtmResonator* resonator, int32_t frequency_hz,
                            int32_t bandwidth_hz, int32_t amplitude, EVtmResonatorKind kind) {
    if (frequency_hz >= CUTOFF_HZ) {
        if (kind != EVtmResonatorKind::NYQUIST) {
            SwitchOff(resonator);
            return 0;
        }
        frequency_hz = static_cast<int32_t>(state->sample_rate / 2);
        bandwidth_hz = static_cast<int32_t>(state->sample_rate / 4);
    }
    int32_t two_r_cos = 0;
    int32_t r_squared = 0;
    PolePair(state, frequency_hz, bandwidth_hz, &two_r_cos, &r_squared);
    resonator->b = two_r_cos;
    resonator->c = -r_squared;
    resonator->a = 4096 - resonator->b - resonator->c;
    return (amplitude * resonator->a >> 12) * 2;
}

void vtm_antiresonator_coefs(const VtmState* state, VtmResonator* resonator, int32_t frequency_hz,
                             int32_t bandwidth_hz, int32_t gain_q12) {
    int32_t two_r_cos = 0;
    int32_t r_squared = 0;
    PolePair(state, std::min(frequency_hz, CUTOFF_HZ), bandwidth_hz, &two_r_cos, &r_squared);
    int64_t h = std::max<int64_t>(1, r_squared - two_r_cos + 4096);
    resonator->a = static_cast<int32_t>((static_cast<int64_t>(gain_q12) << 12) / h);
    resonator->b = static_cast<int32_t>(-(static_cast<int64_t>(gain_q12) * two_r_cos / h));
    resonator->c = static_cast<int32_t>(static_cast<int64_t>(r_squared) * gain_q12 / h);
}

int32_t LargestMagnitude(const int32_t* values, int count) {
    int32_t largest = 0;
    for (int i = 0; i < count; ++i)
        largest = std::max(largest, std::abs(values[i]));
    return largest;
}

// Keeps the largest values of the frame; past a limit the monitor keeps them and switches itself off.
void MonitorPeaks(VtmState* state, int32_t cascade, int32_t output, uint16_t phoneme) {
    VtmPeakMonitor& m = state->peaks;
    const VtmResonator* filters[VTM_MONITORED_FILTERS] = {&state->anti, &state->nasal, &state->f5, &state->f1,
                                                          &state->f4,   &state->f3,    &state->f2};
    for (int i = 0; i < VTM_MONITORED_FILTERS; ++i)
        m.filters[i] = std::max(m.filters[i], std::abs(filters[i]->z1));
    m.cascade = std::max(m.cascade, cascade);
    m.output = std::max(m.output, output);
    if (phoneme != m.phoneme) {
        m.previous_phoneme = m.phoneme;
        m.phoneme = phoneme;
    }
    if (cascade > 16000 || output > 28000) {
        m.on = false;
        m.tripped = true;
    }
}

// In passes over the frame: the source of all its samples, then the cascade, then the parallel branch.
int vtm_synthesize_frame(VtmState* state, const uint16_t frame[VTM_FRAME_WORDS]) {
    std::memcpy(state->frame, frame, sizeof state->frame);
    FrameGains g = SetFrame(state);
    const int count = state->samples_per_frame;
    FrameSource source;
    VoicingPass(state, g, count, &source);
    int32_t mix[VTM_MAX_SAMPLES_PER_FRAME];
    CascadePass(state, g, source, count, mix);
    const int32_t cascade_peak = state->peaks.on ? LargestMagnitude(mix, count) : 0;
    ParallelPass(state, g, source.frication, count, mix);
    OutputPass(state, mix, count);
    for (int i = 0; i < count; ++i) {
        int32_t sum = mix[i];
        if (sum < -16384 || sum > 16383) [[unlikely]]
            sum = sum < 0 ? -16384 : 16383;
        state->samples[i] = static_cast<int16_t>(sum * 2);
    }
    if (state->peaks.on)
        MonitorPeaks(state, cascade_peak, LargestMagnitude(mix, count) * 2, frame[VTM_PHONEME]);
    return count;
}

int vtm_tone(uint32_t duration_ms, uint32_t frequency1_hz, int32_t amplitude1, uint32_t frequency2_hz,
             int32_t amplitude2, uint32_t rate_hz, const VtmSampleOutput& output) {
    constexpr int TABLE = 1024;
    constexpr int BLOCK = 1024;
    if (rate_hz == 0) return 0;
    const int total = static_cast<int>((static_cast<uint64_t>(duration_ms) * rate_hz + 500) / 1000);
    const int ramp = std::min(static_cast<int>(rate_hz * 2 / 1000), total / 2);
    static const std::array<double, TABLE> sine = [] {
        std::array<double, TABLE> table{};
        for (int i = 0; i < TABLE; ++i)
            table[static_cast<size_t>(i)] = std::sin(2 * PI * i / TABLE);
        return table;
    }();
    const double step1 = static_cast<double>(frequency1_hz) * TABLE / rate_hz;
    const double step2 = static_cast<double>(frequency2_hz) * TABLE / rate_hz;
    double phase1 = 0;
    double phase2 = 0;
    int16_t block[BLOCK];
    int made = 0;
    while (made < total) {
        int count = std::min(BLOCK, total - made);
        for (int i = 0; i < count; ++i) {
            int n = made + i;
            double envelope = 1.0;
            if (n < ramp) envelope = std::pow(std::sin(PI / 2 * n / ramp), 2);
            if (n >= total - ramp) envelope = std::pow(std::sin(PI / 2 * (total - 1 - n) / ramp), 2);
            // Each phase reads the sine table at its whole part.
            double value = amplitude1 * sine[static_cast<size_t>(phase1)] +
                           amplitude2 * sine[static_cast<size_t>(phase2)];
            block[i] = Saturate(std::lround(value * envelope));
            phase1 = std::fmod(phase1 + step1, TABLE);
            phase2 = std::fmod(phase2 + step2, TABLE);
        }
        made += count;
        if (!output(block, count)) break;
    }
    return made;
}
