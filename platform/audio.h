// Wave audio: playback (wave out), recording (wave in) and the master mixer.
//
// CWaveOut plays PCM buffers in the order they are written and hands each one back through the callback
// (EWaveOutEvent::DONE) once the device has consumed it; Reset hands back every pending buffer at once and
// sets the position to 0; Pause holds playback and Restart continues it; GetPositionBytes counts the bytes
// played since the device opened or was reset. Every call returns a WAVE_* code. Callbacks arrive on a
// thread of the audio layer (OPEN on the thread that opens): a callback may post work elsewhere, and must
// not call back into the same device.
//
// The back end comes from ZEPH_AUDIO (read once, or set by SelectAudioBackend):
//   unset or "alsa"  the ALSA "default" device (PipeWire or PulseAudio where they run; ALSA resamples
//                    11025 Hz as needed), falling back to "null" when no device opens;
//   "null"           consumes samples at the real rate of the format;
//   "null:fast"      consumes samples at once (benchmarks, tests);
//   "null:driven"    consumes samples only as far as AdvanceNullAudioClock allowed (tests);
//   "wav:FILE"       writes everything played into the WAV file FILE at full speed (appending across
//                    open and close within the process; the file is valid after each close).
// Two wave-out devices play on that back end: 0, the sound card as it is, and VOICE_WAVE_OUT_DEVICE, the
// voice channel, which raises what it plays under a look-ahead peak limiter (the device's synthetic speech,
// whose samples are made with headroom; recorded sound and tones play on device 0 at their own level).
// Usage: CWaveOut::Open(-1 or a device id, format, callback, &out); out->Write(&header); ...; out.reset().
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace plat {

constexpr int WAVE_OK = 0;
constexpr int WAVE_ERROR = 1;
constexpr int WAVE_BAD_DEVICE_ID = 2;
constexpr int WAVE_NOT_ENABLED = 3;
constexpr int WAVE_NO_DRIVER = 6;
constexpr int WAVE_NO_MEMORY = 7;
constexpr int WAVE_NOT_SUPPORTED = 8;
constexpr int WAVE_BAD_FORMAT = 32;

constexpr uint16_t WAVE_FORMAT_PCM = 1;
// Support bits of WaveOutCaps: the device has a volume control, and separate left and right volumes.
constexpr uint32_t WAVECAPS_VOLUME = 0x04;
constexpr uint32_t WAVECAPS_LRVOLUME = 0x08;
// The device id of the voice channel (-1, "any device", takes device 0).
constexpr int VOICE_WAVE_OUT_DEVICE = 1;

struct WaveFormat {
    uint16_t format_tag = WAVE_FORMAT_PCM;
    uint16_t channels = 1;
    uint32_t samples_per_sec = 11025;
    uint32_t avg_bytes_per_sec = 22050;  // filled in by FillPcmFormat
    uint16_t block_align = 2;            // bytes per sample frame
    uint16_t bits_per_sample = 16;       // 8 (unsigned) or 16 (signed little-endian)
};

// Completes block_align and avg_bytes_per_sec of a PCM format from channels, bits and rate.
void FillPcmFormat(WaveFormat* format);

// One buffer handed to the device; it stays the caller's memory and must live until handed back.
struct WaveHeader {
    const uint8_t* data = nullptr;
    uint32_t length_bytes = 0;
    void* user = nullptr;
};

struct WaveOutCaps {
    std::string name;
    uint32_t support = 0;  // WAVECAPS_* bits
};

enum class EWaveOutEvent { OPEN = 955, CLOSE = 956, DONE = 957 };
using WaveOutCallback = std::function<void(EWaveOutEvent event, WaveHeader* header)>;

class CWaveOut {
public:
    static unsigned GetDeviceCount();
    static int GetDeviceCaps(unsigned device_id, WaveOutCaps* caps);
    // WAVE_OK when the device would open with the format, WAVE_BAD_FORMAT when it refuses it.
    static int QueryFormat(int device_id, const WaveFormat& format);
    // device_id -1 takes the first device. The callback gets OPEN before Open returns.
    static int Open(int device_id, const WaveFormat& format, WaveOutCallback callback,
                    std::unique_ptr<CWaveOut>* out);

    virtual ~CWaveOut() = default;  // closes the device (see Close)

    virtual int Write(WaveHeader* header) = 0;
    virtual int Pause() = 0;
    virtual int Restart() = 0;
    virtual int Reset() = 0;
    virtual int GetPositionBytes(uint64_t* position_bytes) = 0;
    // Hands back what is still pending, stops the device and sends CLOSE.
    virtual int Close() = 0;
    virtual int GetVolume(uint32_t* volume) = 0;  // left in the low 16 bits, right in the high
    virtual int SetVolume(uint32_t volume) = 0;
    virtual int GetDeviceId() const = 0;
};

// Recording. Buffers added with AddBuffer are filled in order and handed back (DATA) with their
// recorded length; Reset hands back the rest unfilled. The null back ends record silence; on "alsa" Open
// fails when there is no capture device.
struct WaveInHeader {
    uint8_t* data = nullptr;
    uint32_t length_bytes = 0;
    uint32_t recorded_bytes = 0;
    void* user = nullptr;
};
enum class EWaveInEvent { OPEN = 958, CLOSE = 959, DATA = 960 };
using WaveInCallback = std::function<void(EWaveInEvent event, WaveInHeader* header)>;

class CWaveIn {
public:
    static unsigned GetDeviceCount();
    static int Open(int device_id, const WaveFormat& format, WaveInCallback callback,
                    std::unique_ptr<CWaveIn>* out);
    virtual ~CWaveIn() = default;
    virtual int AddBuffer(WaveInHeader* header) = 0;
    virtual int Start() = 0;
    virtual int Stop() = 0;
    virtual int Reset() = 0;
    virtual int Close() = 0;
};

// The recording source: a PCM WAV file whose samples every wave-in device records (then silence) in place
// of the microphone, in real time (with a null back end at the pace of its clock).
// Read once from ZEPH_AUDIO_IN; "" records from the back end itself. A file that is not a PCM WAV of the
// recording format makes Open fail with WAVE_BAD_FORMAT.
void SetAudioInputFile(const std::string& host_path);
std::string GetAudioInputFile();

// Master volume of the sound card, 0..65535 per channel (left low 16 bits, right high 16 bits). The value
// is a linear share of full level: 65535 is full, half of it 6 dB down, 0 silent (see MasterVolumeGain).
int GetMasterVolume(uint32_t* volume);
int SetMasterVolume(uint32_t volume);
// The factor one channel's master volume value (0..65535) puts on the samples.
double MasterVolumeGain(uint32_t value);

// Back-end selection; false for an unknown spec. Affects devices opened afterwards.
bool SelectAudioBackend(const std::string& spec);
std::string GetAudioBackend();

// Null back end controls for tests.
// Lets a "null:driven" device consume the given further milliseconds of sound.
void AdvanceNullAudioClock(uint32_t elapsed_ms);
// Makes null devices refuse 16-bit formats (as some old sound cards do), so callers fall back to 8-bit.
void SetNullAudioRefuses16Bit(bool refuses);
// Gives null back ends no recording device (as a PC without a microphone): CWaveIn::Open fails.
void SetNullAudioHasNoInput(bool none);

}  // namespace plat
