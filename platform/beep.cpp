// Beeps and tones: synthesized square-wave bursts played on ALSA's "default" device by a worker thread.
#include "platform/beep.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "platform/audio.h"
#include "platform/log.h"
#include "platform/private/audio_sink.h"
#include "platform/private/tone.h"

namespace plat {
namespace {

constexpr unsigned SAMPLE_RATE_HZ = 22050;
constexpr unsigned CAPTURE_RATE_HZ = 11025;  // the rate of the speech output
constexpr uint32_t MAX_DURATION_MS = 10000;
constexpr size_t MAX_LOGGED_SOUNDS = 256;
constexpr size_t MAX_QUEUED_SOUNDS = 16;
constexpr int16_t AMPLITUDE = 6000;
constexpr unsigned FADE_SAMPLES = 64;  // soft edges, so a burst does not click

struct STone {
    uint32_t frequency_hz;
    uint32_t duration_ms;
};

// Every kind without a case of its own, BEEP_OK and BEEP_SIMPLE included, gets the short 750 Hz
// burst.
STone GetBeepTone(uint32_t kind) {
    switch (kind) {
        case BEEP_EXCLAMATION:
            return {880, 180};
        case BEEP_ERROR:
            return {440, 250};
        case BEEP_QUESTION:
            return {660, 150};
        case BEEP_INFORMATION:
            return {1000, 120};
        default:
            return {750, 100};
    }
}

class CSoundPlayer {
public:
    ~CSoundPlayer() { Stop(); }

    // The record is logged before anything can turn the sound away, so the log also holds sounds
    // that stay silent or find the queue full.
    void Enqueue(const SSoundRecord& record, const STone& tone) {
        std::lock_guard lock(m_mutex);
        m_log.push_back(record);
        if (m_log.size() > MAX_LOGGED_SOUNDS) m_log.pop_front();
        if (IsSilent()) {
            ZLOG_INFO(ELogChannel::AUDIO, "sound %u Hz %u ms (silent: no audio device)", tone.frequency_hz,
                      tone.duration_ms);
            return;
        }
        if (m_queue.size() >= MAX_QUEUED_SOUNDS) return;  // a flood of beeps would only lag behind
        m_queue.push_back(tone);
        // The thread starts with the first audible sound. After Stop() has joined it, it is no
        // longer joinable, so the next sound clears m_stopping and starts a new one.
        if (!m_worker.joinable()) {
            m_stopping = false;
            m_worker = std::thread([this] { RunWorker(); });
        }
        m_wake.notify_one();
    }

    std::vector<SSoundRecord> GetLog() {
        std::lock_guard lock(m_mutex);
        return {m_log.begin(), m_log.end()};
    }

    void ClearLog() {
        std::lock_guard lock(m_mutex);
        m_log.clear();
    }

    // Sounds still waiting are discarded, but the one being played runs to its end. The join
    // happens outside the lock because the worker must take m_mutex again before it can see
    // m_stopping and leave.
    void Stop() {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
            m_queue.clear();
        }
        m_wake.notify_one();
        if (m_worker.joinable()) m_worker.join();
    }

private:
    // Called with m_mutex held. A "wav:" capture gets the sounds too; "null" back ends stay silent.
    bool IsSilent() {
        // Nothing resets this flag: after one failed playback, later sounds are only logged.
        if (m_device_failed) return true;
        const std::string backend = GetAudioBackend();
        return backend != "alsa" && !IsWavCapture(backend);
    }

    static bool IsWavCapture(const std::string& backend) { return backend.rfind("wav:", 0) == 0; }

    // Holds m_mutex except while a tone plays, so callers can queue and log sounds during
    // playback. The queue is tested again after each wait, which covers spurious wake-ups and a
    // Stop() that emptied it.
    void RunWorker() {
        std::unique_lock lock(m_mutex);
        while (!m_stopping) {
            if (m_queue.empty()) {
                m_wake.wait(lock);
                continue;
            }
            const STone tone = m_queue.front();
            m_queue.pop_front();
            lock.unlock();
            const bool played = Play(tone);
            lock.lock();
            if (!played) {
                m_device_failed = true;
                m_queue.clear();
            }
        }
        // Writing returns once ALSA has buffered the samples, so closing without the drain would
        // cut off the end of the last tone. The null pointer makes the next worker open the device
        // afresh.
        if (m_pcm) {
            snd_pcm_drain(m_pcm);
            snd_pcm_close(m_pcm);
            m_pcm = nullptr;
        }
    }

    // Worker thread only.
    bool OpenDevice() {
        if (m_pcm) return true;
        SilenceAlsaErrors();
        int error = snd_pcm_open(&m_pcm, "default", SND_PCM_STREAM_PLAYBACK, 0);
        if (error == 0) {
            // One channel, with ALSA allowed to resample if the hardware lacks this rate, and a
            // latency of 100000 microseconds (0.1 s).
            error = snd_pcm_set_params(m_pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                                       SAMPLE_RATE_HZ, 1, 100000);
        }
        if (error != 0) {
            TellNoSoundOutput();
            // The open may have succeeded and only the parameters been refused; the handle is then
            // still ours to close.
            if (m_pcm) snd_pcm_close(m_pcm);
            m_pcm = nullptr;
            return false;
        }
        return true;
    }

    // The back end is looked up for each tone, and a capture never opens the ALSA device. A false
    // result makes the worker empty the queue and silence the player.
    bool Play(const STone& tone) {
        if (IsWavCapture(GetAudioBackend())) return PlayThroughWaveOut(tone);
        if (!OpenDevice()) return false;
        const std::vector<int16_t> samples =
            SynthesizeTone(tone.frequency_hz, tone.duration_ms, SAMPLE_RATE_HZ);
        size_t done = 0;
        while (done < samples.size()) {
            const snd_pcm_sframes_t written =
                snd_pcm_writei(m_pcm, samples.data() + done, samples.size() - done);
            // The device runs dry in the pauses between tones, so a write may report an underrun.
            // After a successful recovery nothing has been added to done, and the loop offers the
            // same samples again.
            if (written < 0 && snd_pcm_recover(m_pcm, static_cast<int>(written), 1) < 0) return false;
            if (written > 0) done += static_cast<size_t>(written);
        }
        return true;
    }

    // Worker thread only: the tone goes to the wave-out device (the capture file), in the format of the
    // speech output so that both land in one file.
    static bool PlayThroughWaveOut(const STone& tone) {
        WaveFormat format;
        format.samples_per_sec = CAPTURE_RATE_HZ;
        FillPcmFormat(&format);
        std::vector<int16_t> samples = SynthesizeTone(tone.frequency_hz, tone.duration_ms, CAPTURE_RATE_HZ);
        std::mutex done_mutex;
        std::condition_variable done_signal;
        bool done = false;
        // Only DONE releases the wait below; other events are ignored. The lambda refers to locals
        // of this function, which therefore has to stay until the sound is finished.
        auto on_event = [&](EWaveOutEvent event, WaveHeader*) {
            if (event != EWaveOutEvent::DONE) return;
            std::lock_guard lock(done_mutex);
            done = true;
            done_signal.notify_one();
        };
        std::unique_ptr<CWaveOut> out;
        if (CWaveOut::Open(-1, format, on_event, &out) != WAVE_OK) {
            ZLOG_WARN(ELogChannel::AUDIO, "the capture file refuses beeps and tones");
            return false;
        }
        WaveHeader header;
        header.data = reinterpret_cast<const uint8_t*>(samples.data());
        header.length_bytes = static_cast<uint32_t>(samples.size() * sizeof(int16_t));
        // A tone without samples is not written, and after a refused write there is no wait
        // either, since no DONE could be counted on. The predicate also covers a DONE that arrives
        // before the wait begins.
        if (header.length_bytes > 0 && out->Write(&header) == WAVE_OK) {
            std::unique_lock lock(done_mutex);
            done_signal.wait(lock, [&] { return done; });
        }
        out->Close();
        return true;
    }

    // Guards the queue, the log and both flags; m_pcm is left to the worker and is used during
    // playback without the lock.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<STone> m_queue;
    std::deque<SSoundRecord> m_log;
    std::thread m_worker;
    bool m_stopping = false;
    bool m_device_failed = false;
    snd_pcm_t* m_pcm = nullptr;
};

CSoundPlayer& GetPlayer() {
    // Built on first use; its destructor stops and joins the worker at process exit if StopSound()
    // was not called.
    static CSoundPlayer player;
    return player;
}

}  // namespace

std::vector<int16_t> SynthesizeTone(uint32_t frequency_hz, uint32_t duration_ms, uint32_t rate_hz) {
    // For example, 180 ms at 22050 Hz gives 180 * 22050 / 1000 = 3969 samples.
    const size_t count = static_cast<size_t>(duration_ms) * rate_hz / 1000;
    std::vector<int16_t> samples(count, 0);
    if (frequency_hz == 0 || rate_hz < 2) return samples;
    // Kept as a fraction so that the pitch is not rounded to whole samples: 880 Hz at 22050 Hz
    // flips every 12.53 samples. Capping the frequency at half the rate keeps this at one sample
    // or more.
    const double half_period_samples = rate_hz / (2.0 * std::min(frequency_hz, rate_hz / 2));
    for (size_t i = 0; i < count; ++i) {
        const bool high = static_cast<uint64_t>(i / half_period_samples) % 2 == 0;
        // Distance to the nearer end. The first and last samples are 0, and sample 32 has half the
        // amplitude, 3000. A burst of 128 samples or fewer never reaches the full amplitude.
        const size_t edge = std::min(i, count - 1 - i);
        const double fade = edge < FADE_SAMPLES ? static_cast<double>(edge) / FADE_SAMPLES : 1.0;
        samples[i] = static_cast<int16_t>((high ? AMPLITUDE : -AMPLITUDE) * fade);
    }
    return samples;
}

void PlayMessageBeep(uint32_t kind) {
    SSoundRecord record;
    record.is_beep = true;
    record.beep_kind = kind;
    GetPlayer().Enqueue(record, GetBeepTone(kind));
}

void PlayTone(uint32_t frequency_hz, uint32_t duration_ms) {
    SSoundRecord record;
    record.frequency_hz = frequency_hz;
    record.duration_ms = duration_ms;
    // Only the played tone is cut to 10 seconds; the log record keeps the duration asked for.
    GetPlayer().Enqueue(record, {frequency_hz, std::min(duration_ms, MAX_DURATION_MS)});
}

std::vector<SSoundRecord> GetSoundLog() {
    return GetPlayer().GetLog();
}

void ClearSoundLog() {
    GetPlayer().ClearLog();
}

void StopSound() {
    GetPlayer().Stop();
}

}  // namespace plat
