// Wave out and wave in over the audio sinks and sources: back-end choice, a player thread per device that
// feeds its sink piece by piece and hands finished buffers back, and a recorder thread per input.
#include "platform/audio.h"
#include "platform/log.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/private/audio_sink.h"
#include "platform/private/audio_voice.h"

namespace plat {
namespace {

// Plays and records wave buffers that the caller owns, over a back end named by a text such as
// "alsa" or "null:fast". Opening a device checks the format, makes a sink or source for the back
// end and wraps it in a device with its own queue. A thread takes buffers from the front of that
// queue, moves them in short pieces and returns each through the callback; a sink that consumes at
// once is fed on the calling thread instead. The device's mutex guards the queue and the flags,
// and is released around sink and source transfers and around the callbacks, so a callback may
// queue the next buffer.
constexpr uint32_t PIECE_MS = 10;

// Guards both the spec and the flag that says whether it has been chosen yet.
std::mutex backend_mutex;
std::string backend_spec;
bool backend_chosen = false;

std::string CurrentBackend() {
    std::lock_guard lock(backend_mutex);
    // The environment is read once, at the first need, and an empty variable counts as unset. A
    // back end selected before that keeps the variable from being read at all.
    if (!backend_chosen) {
        const char* env = std::getenv("ZEPH_AUDIO");
        backend_spec = env && *env ? env : "alsa";
        backend_chosen = true;
    }
    return backend_spec;
}

bool IsKnownBackend(const std::string& spec) {
    // A "wav:" spec needs at least one character of path after the colon, hence the length above
    // 4.
    return spec == "alsa" || spec == "null" || spec == "null:fast" || spec == "null:driven" ||
           (spec.rfind("wav:", 0) == 0 && spec.size() > 4);
}

ENullClock NullClockOf(const std::string& spec) {
    // Other specs, "alsa" included, get the real-time clock, so the null sink that stands in for a
    // failed ALSA device still runs at the pace of real sound.
    if (spec == "null:fast") return ENullClock::FULL_SPEED;
    if (spec == "null:driven") return ENullClock::DRIVEN;
    return ENullClock::REAL_TIME;
}

bool IsNullBackend(const std::string& spec) {
    return spec.rfind("null", 0) == 0;
}

bool FormatAcceptable(const WaveFormat& format) {
    if (format.format_tag != WAVE_FORMAT_PCM) return false;
    if (format.bits_per_sample != 8 && format.bits_per_sample != 16) return false;
    if (format.channels < 1 || format.channels > 2 || format.samples_per_sec == 0) return false;
    return !(format.bits_per_sample == 16 && NullRefuses16Bit());
}

int CreateSink(const WaveFormat& format, std::unique_ptr<CAudioSink>* sink) {
    std::string spec = CurrentBackend();
    if (spec.rfind("wav:", 0) == 0) return CreateWavSink(spec.substr(4), format, sink);
    if (spec == "alsa") {
        // A missing sound card is no error to the caller: the user is told and a null sink takes
        // over. A WAV sink that can't be made does fail the open.
        if (CreateAlsaSink(format, sink) == WAVE_OK) return WAVE_OK;
        TellNoSoundOutput();
    }
    *sink = CreateNullSink(format, NullClockOf(spec));
    return WAVE_OK;
}

uint32_t PieceBytes(const WaveFormat& format) {
    // Rounded down to whole frames, so a piece never splits a sample or a channel pair, but never
    // below one frame. 16-bit mono at 22050 Hz has 44100 bytes a second: 10 ms are 441 bytes, cut
    // to 440. The alignment is raised to at least 1 because it is the divisor.
    uint32_t align = std::max<uint32_t>(1, format.block_align);
    uint32_t bytes = format.avg_bytes_per_sec * PIECE_MS / 1000;
    return std::max(align, bytes / align * align);
}

// One open output. Headers are queued as pointers, so a header and its data must stay alive until
// its DONE event. On a device with a player thread, callbacks run on that thread and must not call
// Reset or Close: Reset would wait for the very thread it runs on, and Close would join it.
class CWaveOutDevice : public CWaveOut {
public:
    CWaveOutDevice(int device_id, const WaveFormat& format, WaveOutCallback callback,
                   std::unique_ptr<CAudioSink> sink)
        : m_device_id(device_id),
          m_piece_bytes(PieceBytes(format)),
          m_format(format),
          m_callback(std::move(callback)),
          m_sink(std::move(sink)),
          m_at_once(m_sink->ConsumesAtOnce()) {
        // The voice stage must exist before the thread starts, since the player reads m_voice
        // without further checks on its making.
        if (device_id == VOICE_WAVE_OUT_DEVICE) m_voice = std::make_unique<CVoiceLimiter>(format);
        if (!m_at_once) m_thread = std::thread([this] { RunPlayer(); });
    }
    ~CWaveOutDevice() override { Close(); }

    int Write(WaveHeader* header) override {
        std::unique_lock lock(m_mutex);
        // A refused header was never queued, so no DONE event follows for it.
        if (m_closed) return WAVE_ERROR;
        m_queue.push_back(header);
        if (m_at_once) {
            // The buffer is usually played, and its DONE event sent, before Write returns. While
            // paused, or when another call is already playing, it stays queued.
            PlayQueuedAtOnce(lock);
            return WAVE_OK;
        }
        lock.unlock();
        m_changed.notify_all();  // after the lock, so the player does not wake only to wait for it
        return WAVE_OK;
    }

    int Pause() override {
        std::lock_guard lock(m_mutex);
        // Takes effect between pieces: a piece already handed to the sink is finished first. A
        // device that plays at once stops between whole buffers.
        m_paused = true;
        return WAVE_OK;
    }

    int Restart() override {
        std::unique_lock lock(m_mutex);
        m_paused = false;
        if (m_at_once) PlayQueuedAtOnce(lock);
        m_changed.notify_all();
        return WAVE_OK;
    }

    int Reset() override {
        std::unique_lock lock(m_mutex);
        if (m_closed) return WAVE_ERROR;
        if (m_at_once) {
            FinishReset(lock);
            return WAVE_OK;
        }
        // The player thread does the reset itself, because it may be inside Play without the lock.
        // The flag is set before the interrupt, so a Play cut short finds the reason when it takes
        // the lock again. The wait ends once FinishReset has returned the buffers and cleared the
        // flag.
        m_resetting = true;
        m_sink->Interrupt();
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return !m_resetting; });
        return WAVE_OK;
    }

    int GetPositionBytes(uint64_t* position_bytes) override {
        std::lock_guard lock(m_mutex);
        // Bytes given to the sink minus those it still holds: 4410 given with 880 waiting makes
        // 3530. When the latency is the larger, the result is 0, as the unsigned subtraction would
        // wrap.
        uint64_t latency = m_sink->GetLatencyBytes();
        *position_bytes = m_played_bytes > latency ? m_played_bytes - latency : 0;
        return WAVE_OK;
    }

    int Close() override {
        {
            std::lock_guard lock(m_mutex);
            // A second call does nothing, which lets the destructor call Close after the user has.
            if (m_closed) return WAVE_OK;
            m_closed = true;
            m_sink->Interrupt();
            m_changed.notify_all();
        }
        // Joined outside the lock, which the player needs to get to its exit. Only then are the
        // remaining buffers returned, a half-played one among them, and the sink finished; CLOSE
        // is the last event.
        if (m_thread.joinable()) m_thread.join();
        HandBack(std::exchange(m_queue, {}));
        // A sink that consumed everything at once still lacks the frames the voice stage holds.
        if (m_at_once && m_voice && m_voice->bHoldsSound()) PlayVoiceTail();
        m_sink->Finish();
        m_callback(EWaveOutEvent::CLOSE, nullptr);
        return WAVE_OK;
    }

    int GetVolume(uint32_t* volume) override {
        *volume = m_volume;
        return WAVE_OK;
    }
    int SetVolume(uint32_t volume) override {
        m_volume = volume;
        return WAVE_OK;
    }
    int GetDeviceId() const override { return m_device_id; }

private:
    void HandBack(std::deque<WaveHeader*> headers) {
        for (WaveHeader* header : headers)
            m_callback(EWaveOutEvent::DONE, header);
    }

    void FinishReset(std::unique_lock<std::mutex>& lock) {
        // Entered and left with the lock held. The queue is emptied before the lock is released,
        // so a buffer written from one of the DONE callbacks lands in the new queue and is not
        // thrown out with the old ones.
        auto pending = std::exchange(m_queue, {});
        m_offset_bytes = 0;
        m_played_bytes = 0;
        // Tells a thread that is in the middle of PlayQueuedAtOnce that its buffer belongs to the
        // time before the reset.
        ++m_resets;
        if (m_voice) m_voice->Clear();
        lock.unlock();
        m_sink->Drop();
        HandBack(std::move(pending));
        m_sink->ClearInterrupt();
        lock.lock();
        m_resetting = false;
        m_changed.notify_all();
    }

    void RunPlayer() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            // A pause holds back the voice tail as well as buffers, but not a reset or a close.
            m_changed.wait(lock, [&] {
                return m_closed || m_resetting || (!m_paused && (!m_queue.empty() || bVoiceTailDue()));
            });
            // Tested before m_closed: a Reset still waiting when Close arrives must be answered,
            // or its caller would wait forever.
            if (m_resetting) {
                FinishReset(lock);
                continue;
            }
            if (m_closed) return;
            // Neither resetting nor closed with an empty queue means that the wait ended for the
            // voice tail.
            if (m_queue.empty()) {
                lock.unlock();
                PlayVoiceTail();
                lock.lock();
                continue;
            }
            PlayNextPiece(lock);
        }
    }

    // The voice stage lets out the frames it holds once nothing more is queued behind them.
    bool bVoiceTailDue() const { return m_voice && m_queue.empty() && m_voice->bHoldsSound(); }

    // Called by the player thread, or by Close once the player is gone.
    void PlayVoiceTail() {
        m_voice->TakeTail(&m_voice_tail);
        if (!m_voice_tail.empty()) m_sink->Play(m_voice_tail.data(), m_voice_tail.size());
    }

    // A sink that consumes at once gets each buffer whole from the writing thread, in order: a buffer
    // written meanwhile (from a callback, too) is queued and played by the thread already playing.
    void PlayQueuedAtOnce(std::unique_lock<std::mutex>& lock) {
        // Keeps buffers in order and stops recursion: a Write from the DONE callback only queues,
        // and the loop below picks the buffer up after the callback returns.
        if (m_playing_at_once) return;
        m_playing_at_once = true;
        while (!m_queue.empty() && !m_paused && !m_closed) {
            WaveHeader* header = m_queue.front();
            // Taken off the queue before the lock is released, so a Reset or Close meanwhile can't
            // return the same header a second time.
            m_queue.pop_front();
            uint64_t resets = m_resets;
            const uint8_t* data = ApplyVolume(header->data, header->length_bytes);
            lock.unlock();
            bool played = header->length_bytes == 0 || m_sink->Play(data, header->length_bytes);
            lock.lock();
            // Bytes from before a reset must not count towards the position, which has started
            // again at 0. The header gets its DONE event either way.
            if (played && resets == m_resets) m_played_bytes += header->length_bytes;
            lock.unlock();
            m_callback(EWaveOutEvent::DONE, header);
            lock.lock();
        }
        m_playing_at_once = false;
    }

    void PlayNextPiece(std::unique_lock<std::mutex>& lock) {
        WaveHeader* header = m_queue.front();
        // With 1000 bytes in the buffer and pieces of 440, the rounds play 440, 440 and 120 bytes.
        // An empty buffer gives a piece of 0, skips the sink and is returned at once.
        uint32_t piece = std::min(header->length_bytes - m_offset_bytes, m_piece_bytes);
        const uint8_t* data = ApplyVolume(header->data + m_offset_bytes, piece);
        lock.unlock();
        bool played = piece == 0 || m_sink->Play(data, piece);
        lock.lock();
        // The header is still at the front of the queue here, so FinishReset or Close returns it,
        // exactly once. After a failed Play without either, the next round tries the same piece
        // again.
        if (!played || m_resetting || m_closed) return;
        m_played_bytes += piece;
        m_offset_bytes += piece;
        if (m_offset_bytes < header->length_bytes) return;
        // Removed before the callback runs, so a callback that writes the same header again queues
        // it afresh.
        m_queue.pop_front();
        m_offset_bytes = 0;
        lock.unlock();
        m_callback(EWaveOutEvent::DONE, header);
        lock.lock();
    }

    // The samples scaled by the device volume (the left level for mono, each channel's for stereo), then
    // through the voice stage on the voice channel.
    const uint8_t* ApplyVolume(const uint8_t* data, uint32_t length_bytes) {
        // At full volume without a voice stage the caller's own data goes to the sink uncopied.
        // Otherwise the work is done in m_scaled, which leaves the caller's buffer unchanged; the
        // pointer returned holds only until the next call.
        if (m_volume == 0xFFFFFFFF && !m_voice) return data;
        m_scaled.assign(data, data + length_bytes);
        if (m_volume != 0xFFFFFFFF) ScaleByVolume(length_bytes);
        if (m_voice) m_voice->Process(m_scaled.data(), length_bytes);
        return m_scaled.data();
    }

    void ScaleByVolume(uint32_t length_bytes) {
        // Read once, so that a SetVolume from another thread can't change the level within a
        // piece.
        const uint32_t volume = m_volume;
        // The low half is the left level, the high half the right. Mono data flips between both
        // entries too, so both then hold the left level.
        uint32_t levels[2] = {volume & 0xFFFF, m_format.channels == 2 ? volume >> 16 : volume & 0xFFFF};
        uint32_t channel = 0;
        if (m_format.bits_per_sample == 16) {
            for (uint32_t i = 0; i + 1 < length_bytes; i += 2, channel ^= 1) {
                int32_t sample = static_cast<int16_t>(m_scaled[i] | m_scaled[i + 1] << 8);
                // Level 65535 leaves a sample as it is, and 32768 turns 20000 into 10000. The
                // largest product, 32768 times 65535, still fits in 32 bits with its sign.
                sample = sample * static_cast<int32_t>(levels[channel]) / 65535;
                m_scaled[i] = static_cast<uint8_t>(sample & 0xFF);
                m_scaled[i + 1] = static_cast<uint8_t>((sample >> 8) & 0xFF);
            }
        } else {
            for (uint32_t i = 0; i < length_bytes; ++i, channel ^= 1) {
                // 8-bit samples are unsigned with silence at 128, so the scaling works on the
                // distance from 128: at level 32768 a 228 becomes 178.
                int32_t sample = (m_scaled[i] - 128) * static_cast<int32_t>(levels[channel]) / 65535;
                m_scaled[i] = static_cast<uint8_t>(sample + 128);
            }
        }
    }

    const int m_device_id;
    const uint32_t m_piece_bytes;
    const WaveFormat m_format;
    std::vector<uint8_t> m_scaled;
    std::unique_ptr<CVoiceLimiter> m_voice;  // the voice channel's stage; used by the playing thread only
    std::vector<uint8_t> m_voice_tail;
    WaveOutCallback m_callback;
    std::unique_ptr<CAudioSink> m_sink;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<WaveHeader*> m_queue;
    // How much of the front buffer has been played; it must go back to 0 whenever that buffer
    // leaves the queue.
    uint32_t m_offset_bytes = 0;
    uint64_t m_played_bytes = 0;
    bool m_paused = false;
    bool m_resetting = false;
    bool m_closed = false;
    const bool m_at_once;
    bool m_playing_at_once = false;
    uint64_t m_resets = 0;
    // Atomic, so the volume can be read and set without the device's lock, even during a piece. It
    // starts at full level on both channels.
    std::atomic<uint32_t> m_volume{0xFFFFFFFF};
    std::thread m_thread;
};

// One open input. Its thread fills the front buffer while the device is running and sends DATA
// when the buffer is full; Reset and Close return partly filled ones too, so recorded_bytes tells
// how much of a buffer counts. Close joins the thread and so must not be called from its
// callbacks.
class CWaveInDevice : public CWaveIn {
public:
    CWaveInDevice(const WaveFormat& format, WaveInCallback callback, std::unique_ptr<CAudioSource> source)
        : m_piece_bytes(PieceBytes(format)), m_callback(std::move(callback)), m_source(std::move(source)) {
        m_thread = std::thread([this] { RunRecorder(); });
    }
    ~CWaveInDevice() override { Close(); }

    int AddBuffer(WaveInHeader* header) override {
        std::lock_guard lock(m_mutex);
        if (m_closed) return WAVE_ERROR;
        // Cleared here because the recorder uses this count as its write position.
        header->recorded_bytes = 0;
        m_queue.push_back(header);
        m_changed.notify_all();
        return WAVE_OK;
    }
    int Start() override { return SetRunning(true); }
    int Stop() override { return SetRunning(false); }

    int Reset() override {
        std::deque<WaveInHeader*> pending;
        {
            std::unique_lock lock(m_mutex);
            m_running = false;
            m_source->Interrupt();
            // Waits until the recorder is out of Record, since it writes into the front buffer
            // without the lock. With m_running already false it can't begin another piece, so the
            // queue can be taken and the interrupt cleared.
            m_changed.wait(lock, [&] { return !m_recording; });
            pending = std::exchange(m_queue, {});
            m_source->ClearInterrupt();
        }
        for (WaveInHeader* header : pending)
            m_callback(EWaveInEvent::DATA, header);
        return WAVE_OK;
    }

    int Close() override {
        {
            std::lock_guard lock(m_mutex);
            if (m_closed) return WAVE_OK;
            m_closed = true;
            m_source->Interrupt();
            m_changed.notify_all();
        }
        // After the join no other thread of the device touches the queue, so the remaining buffers
        // go back without the lock, followed by CLOSE.
        m_thread.join();
        for (WaveInHeader* header : std::exchange(m_queue, {}))
            m_callback(EWaveInEvent::DATA, header);
        m_callback(EWaveInEvent::CLOSE, nullptr);
        return WAVE_OK;
    }

private:
    int SetRunning(bool running) {
        std::lock_guard lock(m_mutex);
        // Stopping returns no buffers: a partly filled one stays at the front and is filled
        // further after the next Start.
        m_running = running;
        m_changed.notify_all();
        return WAVE_OK;
    }

    void RunRecorder() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [&] { return m_closed || (m_running && !m_queue.empty()); });
            if (m_closed) return;
            WaveInHeader* header = m_queue.front();
            uint32_t piece = std::min(header->length_bytes - header->recorded_bytes, m_piece_bytes);
            // Marks the time spent in Record without the lock, which is what Reset waits out.
            m_recording = true;
            lock.unlock();
            bool recorded = piece == 0 || m_source->Record(header->data + header->recorded_bytes, piece);
            lock.lock();
            m_recording = false;
            m_changed.notify_all();
            // The count has not moved, so a failed or interrupted piece is recorded again at the
            // same place if the device still runs.
            if (!recorded) continue;
            header->recorded_bytes += piece;
            if (header->recorded_bytes < header->length_bytes) continue;
            m_queue.pop_front();
            lock.unlock();
            m_callback(EWaveInEvent::DATA, header);
            lock.lock();
        }
    }

    const uint32_t m_piece_bytes;
    WaveInCallback m_callback;
    std::unique_ptr<CAudioSource> m_source;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<WaveInHeader*> m_queue;
    bool m_running = false;
    bool m_recording = false;
    bool m_closed = false;
    std::thread m_thread;
};

}  // namespace

void FillPcmFormat(WaveFormat* format) {
    if (format->format_tag != WAVE_FORMAT_PCM) return;
    // 16-bit stereo at 22050 Hz gives 4 bytes a frame and 88200 bytes a second. PieceBytes relies
    // on both values.
    format->block_align = static_cast<uint16_t>(format->channels * format->bits_per_sample / 8);
    format->avg_bytes_per_sec = format->samples_per_sec * format->block_align;
}

bool SelectAudioBackend(const std::string& spec) {
    // An unknown spec leaves the earlier choice in force. Devices already open keep the sink or
    // source they were made with.
    if (!IsKnownBackend(spec)) return false;
    std::lock_guard lock(backend_mutex);
    backend_spec = spec;
    backend_chosen = true;
    return true;
}

std::string GetAudioBackend() {
    return CurrentBackend();
}

unsigned CWaveOut::GetDeviceCount() {
    return 2;
}

int CWaveOut::GetDeviceCaps(unsigned device_id, WaveOutCaps* caps) {
    if (device_id >= GetDeviceCount()) return WAVE_BAD_DEVICE_ID;
    caps->name = CurrentBackend() + (static_cast<int>(device_id) == VOICE_WAVE_OUT_DEVICE ? " (voice)" : "");
    caps->support = WAVECAPS_VOLUME | WAVECAPS_LRVOLUME;
    return WAVE_OK;
}

int CWaveOut::QueryFormat(int device_id, const WaveFormat& format) {
    // Compared as signed numbers, so a negative id passes; Open then uses device 0 for it.
    if (device_id >= static_cast<int>(GetDeviceCount())) return WAVE_BAD_DEVICE_ID;
    return FormatAcceptable(format) ? WAVE_OK : WAVE_BAD_FORMAT;
}

int CWaveOut::Open(int device_id, const WaveFormat& format, WaveOutCallback callback,
                   std::unique_ptr<CWaveOut>* out) {
    int result = QueryFormat(device_id, format);
    if (result != WAVE_OK) return result;
    std::unique_ptr<CAudioSink> sink;
    result = CreateSink(format, &sink);
    if (result != WAVE_OK) return result;
    auto device = std::make_unique<CWaveOutDevice>(std::max(device_id, 0), format, callback, std::move(sink));
    // The OPEN event comes before the caller's pointer is set, so the callback can't use the
    // device through it yet. On failure there is no event and the pointer stays untouched.
    callback(EWaveOutEvent::OPEN, nullptr);
    *out = std::move(device);
    return WAVE_OK;
}

unsigned CWaveIn::GetDeviceCount() {
    return 1;
}

int CWaveIn::Open(int device_id, const WaveFormat& format, WaveInCallback callback,
                  std::unique_ptr<CWaveIn>* out) {
    if (device_id >= static_cast<int>(GetDeviceCount())) return WAVE_BAD_DEVICE_ID;
    if (!FormatAcceptable(format)) return WAVE_BAD_FORMAT;
    std::string spec = CurrentBackend();
    std::unique_ptr<CAudioSource> source;
    const std::string input_file = GetAudioInputFile();
    // An input file goes before the back end's own input, whichever back end is chosen.
    if (!input_file.empty()) {
        // A fed file arrives as fast as a microphone would, except where a null clock sets the pace.
        const ENullClock clock = IsNullBackend(spec) ? NullClockOf(spec) : ENullClock::REAL_TIME;
        const int result = CreateFileSource(input_file, format, clock, &source);
        if (result != WAVE_OK) return result;
    } else if (spec == "alsa") {
        // Without a microphone there is nothing to record: silence in its place would arrive at full speed
        // and fill the recording at once.
        const int result = CreateAlsaSource(format, &source);
        if (result != WAVE_OK) return result;
    } else if (IsNullBackend(spec) && NullHasNoInput()) {
        return WAVE_NO_DRIVER;
    } else {
        // Reached by the null back ends that have an input and by "wav:", which records from a
        // null source at full speed.
        source = CreateNullSource(format, IsNullBackend(spec) ? NullClockOf(spec) : ENullClock::FULL_SPEED);
    }
    auto device = std::make_unique<CWaveInDevice>(format, callback, std::move(source));
    callback(EWaveInEvent::OPEN, nullptr);
    *out = std::move(device);
    return WAVE_OK;
}

}  // namespace plat
