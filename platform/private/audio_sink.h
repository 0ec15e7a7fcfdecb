// Audio sinks: where a wave-out device's samples go (ALSA, the null clock, a WAV file).
//
// The device's player thread hands a sink one small piece at a time through Play, which returns once the
// piece is consumed at the sink's own pace. Interrupt makes a blocked Play return false at once (reset,
// close); the player calls ClearInterrupt before it plays again. A sink that consumes at once (a file,
// the fast null clock) has no pace to keep: its device plays each buffer whole in the writing thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio.h"

namespace plat {

class CAudioSink {
public:
    virtual ~CAudioSink() = default;
    // True when the piece was consumed; false when interrupted or the device failed.
    virtual bool Play(const uint8_t* data, size_t length_bytes) = 0;
    // Bytes consumed by Play but not heard yet.
    virtual uint64_t GetLatencyBytes() = 0;
    virtual void Interrupt() = 0;
    virtual void ClearInterrupt() = 0;
    // Throws away what the sink still holds (reset).
    virtual void Drop() = 0;
    // Lets what the sink holds play out (close).
    virtual void Finish() = 0;
    // True when Play never waits: the sink keeps no pace of its own.
    virtual bool ConsumesAtOnce() const { return false; }
};

enum class ENullClock { REAL_TIME, FULL_SPEED, DRIVEN };

bool NullRefuses16Bit();
bool NullHasNoInput();
std::unique_ptr<CAudioSink> CreateNullSink(const WaveFormat& format, ENullClock clock);
// A WAV file's sizes are 32-bit: its sound data ends at MAX_WAV_DATA_BYTES. The bytes of a piece of
// length_bytes that still fit after data_bytes, in whole sample frames; the rest is not written (the sink
// says so once in the log, which zeph-say prints).
constexpr uint64_t MAX_WAV_DATA_BYTES = 0xFFFFFFFFull - 36;
size_t FitWavData(uint64_t data_bytes, size_t length_bytes, uint32_t block_align);
// WAVE_OK or an error code; the file is created on the first open of the process and appended later.
int CreateWavSink(const std::string& path, const WaveFormat& format, std::unique_ptr<CAudioSink>* out);
int CreateAlsaSink(const WaveFormat& format, std::unique_ptr<CAudioSink>* out);
// ALSA prints its own errors to stderr; a missing sound card is an expected case here (null takes over).
// Called before any use of ALSA (devices, mixer, beeps); later calls do nothing.
void SilenceAlsaErrors();
// Says once per process, in the program's own words, that no sound is heard: the sound card did not open.
void TellNoSoundOutput();
// Recording from ALSA "default"; length_bytes of the format are read per call of Record.
class CAudioSource {
public:
    virtual ~CAudioSource() = default;
    virtual bool Record(uint8_t* data, size_t length_bytes) = 0;
    virtual void Interrupt() = 0;
    virtual void ClearInterrupt() = 0;
};
std::unique_ptr<CAudioSource> CreateNullSource(const WaveFormat& format, ENullClock clock);
int CreateAlsaSource(const WaveFormat& format, std::unique_ptr<CAudioSource>* out);
// The samples of a PCM WAV file in the device's format, then silence, paced by the clock.
int CreateFileSource(const std::string& host_path, const WaveFormat& format, ENullClock clock,
                     std::unique_ptr<CAudioSource>* out);

}  // namespace plat
