#include "speech/engine/vtm_synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

namespace {

struct VowelFrame {
    uint16_t words[VTM_FRAME_WORDS] = {};
    VowelFrame(uint16_t f1, uint16_t f2, uint16_t f3) {
        words[VTM_F1] = f1;
        words[VTM_F2] = f2;
        words[VTM_F3] = f3;
        words[VTM_B1] = 60;
        words[VTM_B2] = 90;
        words[VTM_B3] = 150;
        words[VTM_PERIOD] = 400;  // 100 Hz
        words[VTM_AV] = 56;
        words[VTM_TILT] = 6;
        words[VTM_FZ] = 290;
        words[VTM_FNP] = 290;
        words[VTM_PHONEME] = 1;
    }
};

VtmState MakeSynth() {
    VtmState state;
    vtm_set_sample_rate(&state, 11025);
    uint16_t speaker[VTM_SPEAKER_WORDS];
    vtm_default_speaker(speaker);
    vtm_set_speaker(&state, speaker);
    return state;
}

std::vector<int16_t> Synthesize(VtmState* state, const uint16_t* frame, int frames) {
    std::vector<int16_t> out;
    for (int i = 0; i < frames; ++i) {
        int n = vtm_synthesize_frame(state, frame);
        out.insert(out.end(), state->samples, state->samples + n);
    }
    return out;
}

// Power of the last 4096 samples at one frequency (Hann window).
double PowerAt(const std::vector<int16_t>& samples, int hz) {
    const size_t n = 4096;
    const size_t start = samples.size() - n;
    double re = 0, im = 0;
    for (size_t i = 0; i < n; ++i) {
        double x = samples[start + i] * (0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / (n - 1)));
        re += x * std::cos(2 * std::numbers::pi * hz * i / 11025.0);
        im -= x * std::sin(2 * std::numbers::pi * hz * i / 11025.0);
    }
    return re * re + im * im;
}

// The strongest harmonic of the 100 Hz voice within 200 Hz of the given frequency. Formant peaks of
// the spectrum show as the harmonic nearest the formant standing out.
int StrongestHarmonicNear(const std::vector<int16_t>& samples, int hz) {
    int best = 0;
    double best_power = -1;
    for (int harmonic = (hz - 200 + 99) / 100 * 100; harmonic <= hz + 200; harmonic += 100) {
        double power = PowerAt(samples, harmonic);
        if (power > best_power) {
            best_power = power;
            best = harmonic;
        }
    }
    return best;
}

TEST(VtmSynth, FrameIs71SamplesAt11025Hz) {
    VtmState state = MakeSynth();
    VowelFrame vowel(700, 1220, 2600);
    EXPECT_EQ(vtm_synthesize_frame(&state, vowel.words), 71);
    vtm_set_sample_rate(&state, 8000);
    EXPECT_EQ(vtm_synthesize_frame(&state, vowel.words), 51);
}

// While voicing is on, the noise is halved over the first half of every period, the frication too: direct
// noise under a barely audible voice has about 5/8 of the power it has without voicing.
TEST(VtmSynth, NoiseIsHalvedInTheFirstHalfOfEachVoicingPeriod) {
    auto power = [](uint16_t voicing) {
        uint16_t frame[VTM_FRAME_WORDS] = {};
        frame[VTM_PERIOD] = 400;
        frame[VTM_AV] = voicing;
        frame[VTM_BYPASS] = 70;
        frame[VTM_TILT] = 1;
        frame[VTM_PHONEME] = 1;
        VtmState state = MakeSynth();
        double sum = 0;
        for (int16_t sample : Synthesize(&state, frame, 100))
            sum += static_cast<double>(sample) * sample;
        return sum;
    };
    const double ratio = power(1) / power(0);
    EXPECT_GT(ratio, 0.5);
    EXPECT_LT(ratio, 0.75);
}

// The F1 stage's gain is the speaker's dB word as it stands, over its whole range: each step of the word
// moves a steady vowel by a dB, up to the loudest word, 87 (unity).
TEST(VtmSynth, TheF1StageFollowsTheSpeakersGainWord) {
    auto level_db = [](uint16_t g5) {
        VtmState state = MakeSynth();
        uint16_t speaker[VTM_SPEAKER_WORDS];
        vtm_default_speaker(speaker);
        speaker[VTM_SPK_G5] = g5;
        vtm_set_speaker(&state, speaker);
        VowelFrame vowel(500, 1500, 2500);
        double sum = 0;
        for (int16_t sample : Synthesize(&state, vowel.words, 100))
            sum += static_cast<double>(sample) * sample;
        return 10 * std::log10(sum);
    };
    const double at80 = level_db(80);
    for (auto [g5, db] : {std::pair{74, -6.0}, std::pair{84, 4.0}, std::pair{87, 7.0}})
        EXPECT_NEAR(level_db(static_cast<uint16_t>(g5)) - at80, db, 0.5) << g5;
}

TEST(VtmSynth, SteadyVowelsPeakAtTheirFirstTwoFormants) {
    struct Vowel {
        uint16_t f1, f2, f3;
    };
    for (Vowel v : {Vowel{700, 1200, 2600}, Vowel{300, 2200, 2900}, Vowel{500, 1000, 2400}}) {
        VtmState state = MakeSynth();
        VowelFrame vowel(v.f1, v.f2, v.f3);
        std::vector<int16_t> samples = Synthesize(&state, vowel.words, 100);
        EXPECT_NEAR(StrongestHarmonicNear(samples, v.f1), v.f1, 50) << v.f1 << "/" << v.f2;
        EXPECT_NEAR(StrongestHarmonicNear(samples, v.f2), v.f2, 50) << v.f1 << "/" << v.f2;
    }
}

// A neutral vowel's upper formants stand about as high against F1 as in a natural voice (F2 some 10-15 dB
// and F3 some 20-30 dB below F1), so that the voice is not muffled.
TEST(VtmSynth, NeutralVowelKeepsItsUpperFormantsAudible) {
    VtmState state = MakeSynth();
    VowelFrame vowel(500, 1500, 2500);
    vowel.words[VTM_TILT] = 1;
    std::vector<int16_t> samples = Synthesize(&state, vowel.words, 100);
    auto level_near = [&samples](int hz) {  // dB of the strongest harmonic within 60 Hz
        double best = 0;
        for (int f = hz - 60; f <= hz + 60; f += 2)
            best = std::max(best, PowerAt(samples, f));
        return 10 * std::log10(best);
    };
    double f1 = level_near(500);
    EXPECT_GT(level_near(1500) - f1, -16);
    EXPECT_GT(level_near(2500) - f1, -34);
}

// Gain of a biquad at a frequency, from its coefficients.
double BiquadGain(const VtmBiquad& f, double hz, double rate) {
    const double w = 2 * std::numbers::pi * hz / rate;
    auto magnitude = [w](double c0, double c1, double c2) {
        return std::hypot(c0 + c1 * std::cos(w) + c2 * std::cos(2 * w),
                          c1 * std::sin(w) + c2 * std::sin(2 * w));
    };
    return magnitude(f.b0, f.b1, f.b2) / magnitude(16384, f.a1, f.a2);
}

// dB of the long-term balance's dip and lift together at a frequency.
double BalanceDb(const VtmState& state, double hz) {
    return 20 * std::log10(BiquadGain(state.balance_dip, hz, state.sample_rate) *
                           BiquadGain(state.balance_lift, hz, state.sample_rate));
}

// The long-term balance raises the level, takes the band about 1 kHz down and lifts the top; where the sample
// rate leaves the lift's poles out, the lift stays flat rather than lifting the top of a narrower band.
TEST(VtmSynth, BalanceDipsAboutOneKilohertzAndLiftsTheTop) {
    VtmState state;
    vtm_set_sample_rate(&state, 11025);
    EXPECT_NEAR(BalanceDb(state, 100), 2.0, 0.5);
    EXPECT_LT(BalanceDb(state, 975), -4);
    EXPECT_NEAR(BalanceDb(state, 2500), 0.4, 1.0);
    EXPECT_GT(BalanceDb(state, 5000), 7);
    vtm_set_sample_rate(&state, 8000);
    EXPECT_LT(BalanceDb(state, 975), -4);
    EXPECT_LT(BalanceDb(state, 3900), 3);
}

uint16_t Pick(std::mt19937& random, int low, int high) {
    return static_cast<uint16_t>(std::uniform_int_distribution<>(low, high)(random));
}

TEST(VtmSynth, RandomFramesWithinTheLimitsStayInRange) {
    std::mt19937 random(12345);
    VtmState state = MakeSynth();
    for (int i = 0; i < 3000; ++i) {
        uint16_t frame[VTM_FRAME_WORDS] = {};
        for (int slot : {VTM_ASPIRATION, VTM_A2, VTM_A3, VTM_A4, VTM_A5, VTM_A6, VTM_BYPASS, VTM_AV})
            frame[slot] = Pick(random, 0, 87);
        for (int slot : {VTM_F1, VTM_F2, VTM_F3, VTM_FZ, VTM_FNP})
            frame[slot] = Pick(random, 0, 5500);
        for (int slot : {VTM_B1, VTM_B2, VTM_B3})
            frame[slot] = Pick(random, 20, 1000);
        frame[VTM_TILT] = Pick(random, 0, 60);
        frame[VTM_PERIOD] = Pick(random, 0, 2000);
        frame[VTM_CLOSURE] = Pick(random, 0, 3000);
        frame[VTM_BREATHINESS] = Pick(random, 0, 100);
        frame[VTM_PHONEME] = Pick(random, 0, 1);
        EXPECT_EQ(vtm_synthesize_frame(&state, frame), 71);
    }
}

// Any words at all, in frames and speaker definitions alike, are synthesised without overflow (the
// sanitizer build checks every product), and a reset afterwards leaves nothing of them behind.
TEST(VtmSynth, AnyWordsAreSafeAndAResetForgetsThem) {
    VowelFrame vowel(700, 1220, 2600);
    VtmState fresh = MakeSynth();
    const std::vector<int16_t> expected = Synthesize(&fresh, vowel.words, 20);

    std::mt19937 random(4711);
    VtmState state = MakeSynth();
    for (int round = 0; round < 300; ++round) {
        uint16_t speaker[VTM_SPEAKER_WORDS];
        for (uint16_t& word : speaker)
            word = Pick(random, 0, 0xFFFF);
        vtm_set_speaker(&state, speaker);
        for (int i = 0; i < 10; ++i) {
            uint16_t frame[VTM_FRAME_WORDS];
            for (uint16_t& word : frame)
                word = Pick(random, 0, 0xFFFF);
            ASSERT_EQ(vtm_synthesize_frame(&state, frame), 71);
        }
    }
    vtm_reset_state(&state);
    uint16_t speaker[VTM_SPEAKER_WORDS];
    vtm_default_speaker(speaker);
    vtm_set_speaker(&state, speaker);
    EXPECT_EQ(Synthesize(&state, vowel.words, 20), expected);
}

// A weak voicing hold (AV 10) under the softest speaker voicing gain still voices: the amplitude is
// scaled before it is shifted down, so its few units do not round away to silence.
TEST(VtmSynth, WeakVoicingUnderSoftSpeakerGainStillVoices) {
    VtmState state = MakeSynth();
    uint16_t speaker[VTM_SPEAKER_WORDS];
    vtm_default_speaker(speaker);
    speaker[VTM_SPK_GV] = 66;
    vtm_set_speaker(&state, speaker);
    VowelFrame hold(400, 1200, 2500);
    hold.words[VTM_AV] = 10;
    Synthesize(&state, hold.words, 10);
    EXPECT_TRUE(state.pulse.voicing);
}

// Overdriven low-frequency voicing: a wrapped sample would jump across the whole range between
// neighbours, where a saturated one stays at the limit.
TEST(VtmSynth, OverdrivenVoicingSaturatesInsteadOfWrapping) {
    std::mt19937 random(777);
    VtmState state = MakeSynth();
    uint16_t speaker[VTM_SPEAKER_WORDS];
    vtm_default_speaker(speaker);
    for (int word :
         {VTM_SPK_G1, VTM_SPK_G2, VTM_SPK_G3, VTM_SPK_G4, VTM_SPK_G5, VTM_SPK_GV, VTM_SPK_GH, VTM_SPK_GN})
        speaker[word] = 87;
    speaker[VTM_SPK_F4] = speaker[VTM_SPK_F5] = 6000;
    vtm_set_speaker(&state, speaker);
    int previous = 0;
    int largest_step = 0;
    int at_limit = 0;
    for (int i = 0; i < 2000; ++i) {
        uint16_t frame[VTM_FRAME_WORDS] = {};
        frame[VTM_AV] = Pick(random, 70, 87);
        frame[VTM_F1] = Pick(random, 250, 600);
        frame[VTM_B1] = Pick(random, 30, 200);
        frame[VTM_F2] = frame[VTM_F3] = 4500;  // switched off
        frame[VTM_PERIOD] = Pick(random, 200, 1200);
        frame[VTM_TILT] = Pick(random, 1, 40);
        frame[VTM_CLOSURE] = Pick(random, 0, 3000);
        frame[VTM_PHONEME] = 1;
        int n = vtm_synthesize_frame(&state, frame);
        for (int k = 0; k < n; ++k) {
            largest_step = std::max(largest_step, std::abs(state.samples[k] - previous));
            previous = state.samples[k];
            at_limit += std::abs(previous) >= 32766;
        }
    }
    EXPECT_GT(at_limit, 1000);
    EXPECT_LT(largest_step, 40000);
}

TEST(VtmSynth, ResonatorsAtOrAbove4500HzAreSwitchedOff) {
    VtmState state = MakeSynth();
    VtmResonator r;
    EXPECT_EQ(vtm_resonator_coefs(&state, &r, 4500, 100, 1000, EVtmResonatorKind::PARALLEL), 0);
    EXPECT_EQ(r.a, 4096);
    EXPECT_EQ(r.b, 0);
    EXPECT_EQ(r.c, 0);
    vtm_resonator_coefs(&state, &r, 4400, 100, 0, EVtmResonatorKind::CASCADE);
    EXPECT_NE(r.b, 0);
    // Frequencies and bandwidths far outside the tables are clamped, not read out of bounds.
    vtm_resonator_coefs(&state, &r, 60000, 65535, 0, EVtmResonatorKind::NYQUIST);
    vtm_antiresonator_coefs(&state, &r, 65535, 65535, 4096);
}

TEST(VtmSynth, ToneHasTheExactLengthAndFrequency) {
    std::vector<int16_t> samples;
    auto collect = [&](const int16_t* s, int n) {
        samples.insert(samples.end(), s, s + n);
        return true;
    };
    EXPECT_EQ(vtm_tone(100, 697, 0x7FFF, 1000, 0, 11025, collect), 1103);
    ASSERT_EQ(samples.size(), 1103u);
    int crossings = 0;
    for (size_t i = 1; i < samples.size(); ++i)
        crossings += (samples[i - 1] < 0) != (samples[i] < 0);
    EXPECT_NEAR(crossings / 2.0 / 0.1, 697, 15);
    EXPECT_LT(std::abs(samples.front()), 200);  // ramps in and out
    EXPECT_LT(std::abs(samples.back()), 200);

    samples.clear();
    EXPECT_EQ(vtm_tone(3, 697, 0x7FFF, 0, 0, 11025, collect), 33);  // shorter than two ramps
    EXPECT_EQ(vtm_tone(0, 697, 0x7FFF, 0, 0, 11025, collect), 0);
}

TEST(VtmSynth, ToneStopsWhenTheOutputSaysSo) {
    int blocks = 0;
    int made = vtm_tone(1000, 440, 1000, 0, 0, 11025, [&](const int16_t*, int) { return ++blocks < 2; });
    EXPECT_EQ(blocks, 2);
    EXPECT_EQ(made, 2048);
}

// The peak monitor keeps the largest values while it is on and switches itself off once the output passes
// its limit, keeping the frame's phoneme and the one before; off, it keeps nothing.
TEST(VtmSynth, ThePeakMonitorTripsOnALoudFrameAndKeepsItsPhonemes) {
    VtmState state = MakeSynth();
    VowelFrame soft(500, 1500, 2500);
    Synthesize(&state, soft.words, 20);
    EXPECT_EQ(state.peaks.cascade, 0);  // off
    state.peaks.on = true;
    Synthesize(&state, soft.words, 20);
    EXPECT_TRUE(state.peaks.on);
    EXPECT_GT(state.peaks.output, 0);
    uint16_t speaker[VTM_SPEAKER_WORDS];
    vtm_default_speaker(speaker);
    for (int word :
         {VTM_SPK_G1, VTM_SPK_G2, VTM_SPK_G3, VTM_SPK_G4, VTM_SPK_G5, VTM_SPK_GV, VTM_SPK_GH, VTM_SPK_GN})
        speaker[word] = 87;  // overdriven, as a speaker definition can make it
    vtm_set_speaker(&state, speaker);
    uint16_t loud[VTM_FRAME_WORDS] = {};
    loud[VTM_AV] = 87;
    loud[VTM_F1] = 300;
    loud[VTM_B1] = 30;
    loud[VTM_F2] = loud[VTM_F3] = 4500;
    loud[VTM_PERIOD] = 800;
    loud[VTM_TILT] = 1;
    loud[VTM_PHONEME] = 7;
    for (int frame = 0; frame < 100 && state.peaks.on; ++frame)
        vtm_synthesize_frame(&state, loud);
    EXPECT_FALSE(state.peaks.on);
    EXPECT_TRUE(state.peaks.tripped);
    EXPECT_TRUE(state.peaks.cascade > 16000 || state.peaks.output > 28000)
        << state.peaks.cascade << " " << state.peaks.output;
    EXPECT_EQ(state.peaks.phoneme, 7);
    EXPECT_EQ(state.peaks.previous_phoneme, 1);
}

}  // namespace
