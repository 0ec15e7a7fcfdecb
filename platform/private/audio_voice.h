// The voice channel's loudness stage: a makeup gain under a smooth look-ahead peak limiter.
//
// Every sample frame is raised by VOICE_MAKEUP_DB; where that would take a peak above VOICE_CEILING_DBFS the
// gain comes down before the peak arrives (a ramp over the look-ahead) and goes back up over the release
// time afterwards, so the output never exceeds the ceiling and is never clipped. The engine makes its vowels
// far below its loudest consonants: the gain brings a key's short message near the ceiling, and the
// limiter takes the consonant peaks of longer sentences back under it. The stage delays the sound by the
// look-ahead (VOICE_LOOKAHEAD_FRAMES frames at the rate): Process gives out as many bytes as it takes in, the
// frames taken in last stay in the stage until more sound pushes them out or TakeTail lets them out.
//
//     CVoiceLimiter limiter(format);
//     limiter.Process(samples, length_bytes);   // in place
//     limiter.TakeTail(&tail);                  // the held frames, at the end of the sound
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/audio.h"

namespace plat {

constexpr double VOICE_MAKEUP_DB = 18.0;
constexpr double VOICE_CEILING_DBFS = -3.0;
constexpr double VOICE_LOOKAHEAD_MS = 5.0;
constexpr double VOICE_RELEASE_MS = 20.0;

class CVoiceLimiter {
public:
    // PCM of 8 (unsigned) or 16 bits (signed little-endian), one or two channels.
    explicit CVoiceLimiter(const WaveFormat& format);

    // Frames of the look-ahead: the stage's delay plus one.
    size_t GetLookaheadFrames() const { return m_frames; }
    // Runs whole frames of the buffer through the stage, in place.
    void Process(uint8_t* data, size_t length_bytes);
    // True while frames taken in have not been given out yet.
    bool bHoldsSound() const { return m_held_frames > 0; }
    // Gives out the held frames as if silence followed them (the look-ahead's length less one frame); the
    // stage is then empty of sound.
    void TakeTail(std::vector<uint8_t>* out);
    // Forgets the held frames and the gain (the sound was thrown away).
    void Clear();

private:
    // One frame in (its channels' samples, full scale 1.0), the frame from the look-ahead ago out.
    void Step(const float* in, float* out);
    float ReadSample(const uint8_t* at) const;
    void WriteSample(float value, uint8_t* at) const;

    const uint16_t m_channels;
    const uint16_t m_bits;
    const size_t m_frames;
    const float m_makeup;
    const float m_ceiling;
    const float m_release;
    size_t m_position = 0;
    size_t m_held_frames = 0;
    float m_envelope = 1;
    double m_gain_sum = 0;
    std::vector<float> m_delay;     // m_frames frames of m_channels samples, raised by the makeup gain
    std::vector<float> m_required;  // per frame: the gain that keeps it at the ceiling (1 when below)
    std::vector<float> m_smoothed;  // per frame: the released envelope, averaged over the look-ahead
};

}  // namespace plat
