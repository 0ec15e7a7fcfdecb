// The voice channel's loudness stage. The gain that a frame needs to stay at the ceiling is held over the
// look-ahead (its smallest value in the window), released slowly, and averaged over the look-ahead: every
// averaged value includes the need of the frame that leaves the delay line at that moment, so that frame
// never exceeds the ceiling, and the gain reaches it along a ramp instead of a step.
#include "platform/private/audio_voice.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace plat {
namespace {

float DecibelsToFactor(double db) {
    return static_cast<float>(std::pow(10.0, db / 20));
}

size_t LookaheadFrames(uint32_t samples_per_sec) {
    return std::max<size_t>(2, static_cast<size_t>(std::lround(samples_per_sec * VOICE_LOOKAHEAD_MS / 1000)));
}

// The share of the way back to full gain that the envelope goes in one frame.
float ReleaseStep(uint32_t samples_per_sec) {
    return static_cast<float>(
        1 - std::exp(-1000.0 / (VOICE_RELEASE_MS * std::max<uint32_t>(1, samples_per_sec))));
}

}  // namespace

CVoiceLimiter::CVoiceLimiter(const WaveFormat& format)
    : m_channels(std::clamp<uint16_t>(format.channels, 1, 2)),
      m_bits(format.bits_per_sample == 8 ? 8 : 16),
      m_frames(LookaheadFrames(format.samples_per_sec)),
      m_makeup(DecibelsToFactor(VOICE_MAKEUP_DB)),
      m_ceiling(DecibelsToFactor(VOICE_CEILING_DBFS)),
      m_release(ReleaseStep(format.samples_per_sec)) {
    Clear();
}

void CVoiceLimiter::Clear() {
    m_delay.assign(m_frames * m_channels, 0.0f);
    m_required.assign(m_frames, 1.0f);
    m_smoothed.assign(m_frames, 1.0f);
    m_gain_sum = static_cast<double>(m_frames);
    m_envelope = 1;
    m_position = 0;
    m_held_frames = 0;
}

float CVoiceLimiter::ReadSample(const uint8_t* at) const {
    if (m_bits == 8) return (at[0] - 128) / 128.0f;
    return static_cast<int16_t>(at[0] | at[1] << 8) / 32768.0f;
}

void CVoiceLimiter::WriteSample(float value, uint8_t* at) const {
    if (m_bits == 8) {
        at[0] = static_cast<uint8_t>(std::clamp<long>(std::lround(value * 128) + 128, 0, 255));
        return;
    }
    const auto sample = static_cast<uint16_t>(std::clamp<long>(std::lround(value * 32768), -32768, 32767));
    at[0] = static_cast<uint8_t>(sample & 0xFF);
    at[1] = static_cast<uint8_t>(sample >> 8);
}

void CVoiceLimiter::Step(const float* in, float* out) {
    const size_t newest = m_position;
    float peak = 0;
    for (size_t c = 0; c < m_channels; ++c) {
        const float raised = in[c] * m_makeup;
        m_delay[newest * m_channels + c] = raised;
        peak = std::max(peak, std::fabs(raised));
    }
    m_required[newest] = peak > m_ceiling ? m_ceiling / peak : 1.0f;
    const float held = *std::min_element(m_required.begin(), m_required.end());
    m_envelope = std::min(held, m_envelope + (1 - m_envelope) * m_release);
    m_gain_sum += m_envelope - m_smoothed[newest];
    m_smoothed[newest] = m_envelope;
    const size_t oldest = (newest + 1) % m_frames;
    // The sum is taken afresh once per turn of the ring, so that rounding does not pile up.
    if (oldest == 0) m_gain_sum = std::accumulate(m_smoothed.begin(), m_smoothed.end(), 0.0);
    const auto gain = static_cast<float>(m_gain_sum / static_cast<double>(m_frames));
    // The product is at most the ceiling by construction; the bound only absorbs rounding.
    for (size_t c = 0; c < m_channels; ++c)
        out[c] = std::clamp(m_delay[oldest * m_channels + c] * gain, -m_ceiling, m_ceiling);
    m_position = oldest;
}

void CVoiceLimiter::Process(uint8_t* data, size_t length_bytes) {
    const size_t frame_bytes = size_t{m_channels} * (m_bits / 8);
    float in[2] = {0, 0}, out[2] = {0, 0};
    for (size_t at = 0; at + frame_bytes <= length_bytes; at += frame_bytes) {
        for (size_t c = 0; c < m_channels; ++c)
            in[c] = ReadSample(data + at + c * (m_bits / 8));
        Step(in, out);
        for (size_t c = 0; c < m_channels; ++c)
            WriteSample(out[c], data + at + c * (m_bits / 8));
        m_held_frames = std::min(m_held_frames + 1, m_frames - 1);
    }
}

void CVoiceLimiter::TakeTail(std::vector<uint8_t>* out) {
    const size_t frame_bytes = size_t{m_channels} * (m_bits / 8);
    const size_t silent_frames = m_frames - 1;
    const float silence[2] = {0, 0};
    float frame[2] = {0, 0};
    out->assign(m_held_frames * frame_bytes, 0);
    for (size_t i = 0; i < silent_frames; ++i) {
        Step(silence, frame);
        // The frames before the held ones are the silence the stage started from: only the held ones go out.
        if (i + m_held_frames < silent_frames) continue;
        uint8_t* at = out->data() + (i + m_held_frames - silent_frames) * frame_bytes;
        for (size_t c = 0; c < m_channels; ++c)
            WriteSample(frame[c], at + c * (m_bits / 8));
    }
    m_held_frames = 0;
}

}  // namespace plat
