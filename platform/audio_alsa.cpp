// ALSA sinks and sources on the "default" device; ALSA's plug layer converts rate and format as needed.
#include <alsa/asoundlib.h>

#include <atomic>
#include <mutex>

#include "platform/log.h"
#include "platform/private/audio_sink.h"

namespace plat {
namespace {

// Opens the PCM device named "default" for playback or capture and wraps the handle in a sink or
// source that moves whole sample frames with blocking calls. Both factories go through one open
// routine, and the object they make owns the handle until its destructor closes it. An atomic flag
// lets another thread break the transfer loops between two ALSA calls, and it stays set until it
// is cleared.
constexpr unsigned ALSA_LATENCY_US = 100000;

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// On failure no handle is left open, so callers have nothing to release. The next to last argument
// of snd_pcm_set_params lets ALSA resample, so a rate such as 11025 Hz can be taken by a card that
// lacks it.
int OpenPcm(const WaveFormat& format, snd_pcm_stream_t stream, snd_pcm_t** pcm) {
    SilenceAlsaErrors();
    if (format.format_tag != WAVE_FORMAT_PCM || (format.bits_per_sample != 8 && format.bits_per_sample != 16))
        return WAVE_BAD_FORMAT;
    if (snd_pcm_open(pcm, "default", stream, 0) < 0) return WAVE_NO_DRIVER;
    snd_pcm_format_t sample_format = format.bits_per_sample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
    if (snd_pcm_set_params(*pcm, sample_format, SND_PCM_ACCESS_RW_INTERLEAVED, format.channels,
                           format.samples_per_sec, 1, ALSA_LATENCY_US) < 0) {
        // No sink or source owns the handle yet, so it has to be closed here.
        snd_pcm_close(*pcm);
        *pcm = nullptr;
        return WAVE_BAD_FORMAT;
    }
    return WAVE_OK;
}

class CAlsaSink : public CAudioSink {
public:
    CAlsaSink(snd_pcm_t* pcm, const WaveFormat& format) : m_pcm(pcm), m_block_align(format.block_align) {}
    ~CAlsaSink() override { snd_pcm_close(m_pcm); }

    bool Play(const uint8_t* data, size_t length_bytes) override {
        // Counts whole frames only: 4097 bytes at 2 bytes a frame give 2048 frames, and the odd
        // byte is not played.
        snd_pcm_uframes_t frames = length_bytes / m_block_align;
        while (frames > 0) {
            // Checked before each write, so an interrupt takes effect once the current
            // snd_pcm_writei returns.
            if (m_interrupted) return false;
            snd_pcm_sframes_t written = snd_pcm_writei(m_pcm, data, frames);
            if (written < 0) {
                // Recovery covers an underrun, a suspend or an interrupted system call. Neither
                // data nor frames has moved, so the retry sends the same frames again; another
                // error ends the call with false.
                if (snd_pcm_recover(m_pcm, static_cast<int>(written), 1) < 0) return false;
                continue;
            }
            frames -= static_cast<snd_pcm_uframes_t>(written);
            data += static_cast<size_t>(written) * m_block_align;
        }
        return true;
    }

    uint64_t GetLatencyBytes() override {
        snd_pcm_sframes_t delay = 0;
        // A failed query or a negative delay, as after an underrun, counts as nothing queued;
        // otherwise 1000 frames of 2 bytes give 2000.
        if (snd_pcm_delay(m_pcm, &delay) < 0 || delay < 0) return 0;
        return static_cast<uint64_t>(delay) * m_block_align;
    }

    void Interrupt() override { m_interrupted = true; }
    void ClearInterrupt() override { m_interrupted = false; }
    void Drop() override {
        snd_pcm_drop(m_pcm);
        // Dropping leaves the stream stopped in its setup state, where writes fail; preparing it
        // makes the next Play possible.
        snd_pcm_prepare(m_pcm);
    }
    void Finish() override { snd_pcm_drain(m_pcm); }

private:
    snd_pcm_t* m_pcm;
    unsigned m_block_align;
    std::atomic<bool> m_interrupted{false};
};

class CAlsaSource : public CAudioSource {
public:
    CAlsaSource(snd_pcm_t* pcm, const WaveFormat& format) : m_pcm(pcm), m_block_align(format.block_align) {}
    ~CAlsaSource() override { snd_pcm_close(m_pcm); }

    bool Record(uint8_t* data, size_t length_bytes) override {
        snd_pcm_uframes_t frames = length_bytes / m_block_align;
        while (frames > 0) {
            if (m_interrupted) return false;
            snd_pcm_sframes_t read = snd_pcm_readi(m_pcm, data, frames);
            if (read < 0) {
                if (snd_pcm_recover(m_pcm, static_cast<int>(read), 1) < 0) return false;
                continue;
            }
            frames -= static_cast<snd_pcm_uframes_t>(read);
            data += static_cast<size_t>(read) * m_block_align;
        }
        return true;
    }
    void Interrupt() override { m_interrupted = true; }
    void ClearInterrupt() override { m_interrupted = false; }

private:
    snd_pcm_t* m_pcm;
    unsigned m_block_align;
    std::atomic<bool> m_interrupted{false};
};

}  // namespace

void SilenceAlsaErrors() {
    static std::once_flag silenced;
    // The handler is global to the ALSA library, so setting it once covers the mixer code as well.
    std::call_once(silenced, [] { snd_lib_error_set_handler(IgnoreAlsaError); });
}

void TellNoSoundOutput() {
    static std::once_flag told;
    std::call_once(told, [] {
        ZLOG_WARN(ELogChannel::AUDIO, "there is no sound output: no sound card opened, so nothing is heard");
    });
}

int CreateAlsaSink(const WaveFormat& format, std::unique_ptr<CAudioSink>* out) {
    snd_pcm_t* pcm = nullptr;
    int result = OpenPcm(format, SND_PCM_STREAM_PLAYBACK, &pcm);
    // The output pointer is set only on success; after an error it keeps what it held.
    if (result == WAVE_OK) *out = std::make_unique<CAlsaSink>(pcm, format);
    return result;
}

int CreateAlsaSource(const WaveFormat& format, std::unique_ptr<CAudioSource>* out) {
    snd_pcm_t* pcm = nullptr;
    int result = OpenPcm(format, SND_PCM_STREAM_CAPTURE, &pcm);
    if (result == WAVE_OK) *out = std::make_unique<CAlsaSource>(pcm, format);
    return result;
}

}  // namespace plat
