// The voice channel's loudness stage: quiet sound raised by the makeup gain, peaks held under the ceiling
// with the gain lowered ahead of them and given back smoothly, and every frame given out once.
#include "platform/private/audio_voice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr uint32_t RATE = 11025;

// Only the rate is set by hand. The helpers below count on one 16-bit channel, so a frame is two
// bytes and a sample index is also a frame index.
plat::WaveFormat Mono16() {
    plat::WaveFormat format;
    format.samples_per_sec = RATE;
    plat::FillPcmFormat(&format);
    return format;
}

// Little-endian, low byte first: -2 becomes FE FF. Going through uint16_t makes the shift bring in
// zeros instead of copies of the sign bit.
std::vector<uint8_t> Bytes(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> bytes;
    for (int16_t sample : samples) {
        bytes.push_back(static_cast<uint8_t>(sample & 0xFF));
        bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(sample) >> 8));
    }
    return bytes;
}

// The inverse of Bytes. Testing i + 1 against the size skips an odd last byte and also copes with
// an empty vector, where size() - 1 would wrap.
std::vector<int16_t> Samples(const std::vector<uint8_t>& bytes) {
    std::vector<int16_t> samples;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        samples.push_back(static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8));
    return samples;
}

// The samples through a fresh stage in pieces of 110 frames (as the player hands them), then its tail.
std::vector<int16_t> Limit(const std::vector<int16_t>& in, size_t* lookahead = nullptr) {
    plat::CVoiceLimiter limiter(Mono16());
    if (lookahead) *lookahead = limiter.GetLookaheadFrames();
    std::vector<uint8_t> bytes = Bytes(in);
    // 220 bytes are 110 two-byte frames, and the last piece may be shorter. Process writes its
    // result over its input, so afterwards bytes holds the output.
    for (size_t at = 0; at < bytes.size(); at += 220)
        limiter.Process(bytes.data() + at, std::min<size_t>(220, bytes.size() - at));
    std::vector<uint8_t> tail;
    // The stage still holds the last frames of the input; without the tail the result would lack
    // them.
    limiter.TakeTail(&tail);
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return Samples(bytes);
}

// Level is relative to 32768, so -30 dBFS gives a crest of about 1036.
std::vector<int16_t> Sine(double dbfs, double hz, size_t frames) {
    std::vector<int16_t> samples(frames);
    const double amplitude = 32768 * std::pow(10.0, dbfs / 20);
    for (size_t i = 0; i < frames; ++i)
        samples[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hz * i / RATE)));
    return samples;
}

// Covers from up to but not including to, cut to the vector's end; an empty range gives 0.
// Widening to int lets -32768 count as 32768.
int PeakOf(const std::vector<int16_t>& samples, size_t from, size_t to) {
    int peak = 0;
    for (size_t i = from; i < std::min(to, samples.size()); ++i)
        peak = std::max(peak, std::abs(int{samples[i]}));
    return peak;
}

// The cast drops the fraction, which is why the checks against this value allow one step more.
const int CEILING = static_cast<int>(32768 * std::pow(10.0, plat::VOICE_CEILING_DBFS / 20));
const double MAKEUP = std::pow(10.0, plat::VOICE_MAKEUP_DB / 20);

TEST(VoiceLimiter, NoSampleRisesAboveTheCeilingWhateverComesIn) {
    std::vector<int16_t> spike(2000, 0);
    spike[1000] = 32767;
    // The sign flips every 7 samples, and both extremes of the 16-bit range are used.
    std::vector<int16_t> square(2000);
    for (size_t i = 0; i < square.size(); ++i)
        square[i] = (i / 7) % 2 ? int16_t{-32768} : int16_t{32767};
    // Alternating signs growing by 8 a frame: the last magnitude is 3999 * 8 = 31992, still within
    // 16 bits.
    std::vector<int16_t> rising(4000);
    for (size_t i = 0; i < rising.size(); ++i)
        rising[i] = static_cast<int16_t>((i % 2 ? -1 : 1) * static_cast<int>(i * 8));
    for (const std::vector<int16_t>& in :
         {spike, square, rising, Sine(0, 3000, 3000), Sine(-12, 150, 3000)}) {
        const std::vector<int16_t> out = Limit(in);
        EXPECT_LE(PeakOf(out, 0, out.size()), CEILING + 1);
        EXPECT_GT(PeakOf(out, 0, out.size()), CEILING * 9 / 10) << "loud sound comes out at the ceiling";
    }
}

TEST(VoiceLimiter, QuietSoundIsRaisedByTheMakeupGainAndDelayedByTheLookahead) {
    const std::vector<int16_t> in = Sine(-30, 200, 2000);
    size_t lookahead = 0;
    const std::vector<int16_t> out = Limit(in, &lookahead);
    // An assertion that stops the test, because the loops below index out on the strength of this
    // size.
    ASSERT_EQ(out.size(), in.size() + lookahead - 1)
        << "each frame once, after the silence the stage starts from";
    for (size_t i = 0; i + 1 < lookahead; ++i)
        EXPECT_EQ(out[i], 0);
    // Input frame i comes out at i + lookahead - 1; the tolerance of 1 absorbs rounding to whole
    // samples.
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_NEAR(out[i + lookahead - 1], in[i] * MAKEUP, 1.0) << i;
}

// A loud burst within quiet speech: the gain is already down when the burst arrives, comes down along a
// ramp rather than a step, and is given back within a few release times.
TEST(VoiceLimiter, TheGainComesDownAheadOfAPeakAndReturnsSmoothly) {
    std::vector<int16_t> in = Sine(-26, 200, RATE);
    const size_t burst = RATE / 2;
    for (size_t i = burst; i < burst + 50; ++i)
        in[i] = static_cast<int16_t>(i % 2 ? -20000 : 20000);
    size_t lookahead = 0;
    const std::vector<int16_t> out = Limit(in, &lookahead);
    const size_t delay = lookahead - 1;
    // Gain relative to the makeup gain: 1 means no reduction. It divides by the input sample, so
    // it must not be asked about a zero.
    auto gain_at = [&](size_t i) { return std::abs(out[i + delay]) / (std::abs(in[i]) * MAKEUP); };
    // Where the sine is near its crest, sample by sample before the burst.
    double previous = 1;
    double lowest = 1;
    for (size_t i = burst - lookahead; i < burst; ++i) {
        // Near zero crossings the rounding of a small output sample would swamp the ratio, and a
        // zero would divide by zero. The crest is about 1642, so enough samples remain.
        if (std::abs(in[i]) < 1000) continue;
        const double gain = gain_at(i);
        EXPECT_LE(gain, previous + 1e-3) << "the gain only falls towards the burst";
        EXPECT_GE(previous - gain, -1e-3);
        previous = gain;
        lowest = std::min(lowest, gain);
    }
    EXPECT_LT(lowest, 0.9) << "the gain came down before the burst";
    EXPECT_LE(PeakOf(out, burst + delay, burst + delay + 50), CEILING + 1);
    // Six release times past the burst's end, turned from milliseconds into frames.
    const size_t later = burst + 50 + static_cast<size_t>(RATE * 6 * plat::VOICE_RELEASE_MS / 1000);
    // RATE / 50 is 220 frames, about four periods of the 200 Hz sine, so both windows contain
    // crests to compare.
    EXPECT_NEAR(PeakOf(out, later + delay, later + delay + RATE / 50),
                PeakOf(in, later, later + RATE / 50) * MAKEUP, CEILING / 100)
        << "the full gain is back";
}

TEST(VoiceLimiter, AClearedStageForgetsWhatItHeld) {
    plat::CVoiceLimiter limiter(Mono16());
    // Full-scale sound makes the stage lower its gain, so Clear has a reduction to forget as well
    // as held frames.
    std::vector<uint8_t> loud = Bytes(Sine(0, 1000, 500));
    limiter.Process(loud.data(), loud.size());
    EXPECT_TRUE(limiter.bHoldsSound());
    limiter.Clear();
    EXPECT_FALSE(limiter.bHoldsSound());
    std::vector<uint8_t> tail;
    limiter.TakeTail(&tail);
    EXPECT_TRUE(tail.empty());
    std::vector<uint8_t> quiet = Bytes(Sine(-30, 200, 500));
    // Copied first, because Process overwrites quiet.
    const std::vector<int16_t> before = Samples(quiet);
    limiter.Process(quiet.data(), quiet.size());
    const std::vector<int16_t> after = Samples(quiet);
    const size_t delay = limiter.GetLookaheadFrames() - 1;
    // Starts past the initial silence. The tail is not taken here, so the last delay input frames
    // go unchecked.
    for (size_t i = delay; i < after.size(); ++i)
        ASSERT_NEAR(after[i], before[i - delay] * MAKEUP, 1.0) << "the full gain at once, " << i;
}

}  // namespace
