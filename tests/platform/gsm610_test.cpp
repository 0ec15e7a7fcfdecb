// GSM 6.10 in the layout of WAVE files: a tone encoded by libgsm comes back as the same tone.
#include "platform/gsm610.h"

#include <gtest/gtest.h>

#include <gsm.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace {

// Encodes a 440 Hz tone with libgsm, decodes it block by block and compares loudness and pitch
// with the original. GSM 6.10 is lossy, so samples are not compared one by one: root mean square
// stands for loudness and the number of sign changes for pitch.
constexpr int RATE_HZ = 8000;
constexpr double TONE_HZ = 440;
constexpr size_t BLOCKS = 10;

std::vector<int16_t> Tone() {
    std::vector<int16_t> samples(BLOCKS * plat::GSM610_BLOCK_SAMPLES);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(8000 * std::sin(2 * std::numbers::pi * TONE_HZ * double(i) / RATE_HZ));
    return samples;
}

// The tone as WAVE-layout blocks: two frames each, the second written over the first's last half byte.
std::vector<uint8_t> EncodeBlocks(const std::vector<int16_t>& tone) {
    // One encoder serves all blocks, because each frame is coded with state kept from the frames
    // before.
    gsm encoder = gsm_create();
    int wav49 = 1;
    gsm_option(encoder, GSM_OPT_WAV49, &wav49);
    std::vector<uint8_t> blocks(BLOCKS * plat::GSM610_BLOCK_BYTES);
    for (size_t b = 0; b < BLOCKS; ++b) {
        auto* source = const_cast<gsm_signal*>(tone.data() + b * plat::GSM610_BLOCK_SAMPLES);
        gsm_byte* block = blocks.data() + b * plat::GSM610_BLOCK_BYTES;
        gsm_encode(encoder, source, block);
        // A frame takes 160 samples. In this layout the encoder alternates between first and
        // second frames, so the two calls must stay paired and in order.
        gsm_encode(encoder, source + 160, block + 32);
    }
    gsm_destroy(encoder);
    return blocks;
}

// The start must lie before the end of the samples, or the division is by zero.
double Rms(const std::vector<int16_t>& samples, size_t from) {
    double sum = 0;
    for (size_t i = from; i < samples.size(); ++i)
        sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(samples.size() - from));
}

int SignChanges(const std::vector<int16_t>& samples, size_t from) {
    int changes = 0;
    for (size_t i = from + 1; i < samples.size(); ++i)
        changes += (samples[i - 1] < 0) != (samples[i] < 0);
    return changes;
}

TEST(Gsm610Decoder, AToneComesBackAtItsPitchAndLoudness) {
    const std::vector<int16_t> tone = Tone();
    const std::vector<uint8_t> blocks = EncodeBlocks(tone);
    plat::CGsm610Decoder decoder;
    std::vector<uint8_t> pcm;
    for (size_t b = 0; b < BLOCKS; ++b)
        ASSERT_TRUE(decoder.DecodeBlock(blocks.data() + b * plat::GSM610_BLOCK_BYTES, &pcm));
    ASSERT_EQ(pcm.size(), 2 * tone.size()) << "320 samples a block";
    std::vector<int16_t> decoded(tone.size());
    // The decoder delivers the low byte first: 0x34, 0x12 becomes 0x1234.
    for (size_t i = 0; i < decoded.size(); ++i)
        decoded[i] = int16_t(pcm[2 * i] | pcm[2 * i + 1] << 8);
    const size_t settled = plat::GSM610_BLOCK_SAMPLES;  // the first block, while the decoder settles
    EXPECT_NEAR(Rms(decoded, settled), Rms(tone, settled), Rms(tone, settled) / 3);
    // The remaining 2880 samples last 0.36 s, and 440 Hz changes sign 880 times a second, so about
    // 317 changes are expected.
    const double expected = SignChanges(tone, settled);
    EXPECT_NEAR(SignChanges(decoded, settled), expected, expected / 10)
        << "the pitch, in both frames of a block";
}

}  // namespace
