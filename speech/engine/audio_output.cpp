// Engine audio output: the sample ring, the audio server thread and the buffer-done threads.
#include "speech/engine/audio_output.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/sync.h"
#include "speech/engine/os_services.h"

namespace {

// Must be at least MAX_CHUNK_BYTES: SubmitChunk copies up to almost one whole chunk into the space
// in front of the ring's data area.
constexpr uint32_t RING_RESERVE = 0x4000;
constexpr int HEADERS = 8;
constexpr uint32_t MAX_CHUNK_BYTES = 16384;
constexpr uint32_t MIN_CHUNK_BYTES = 1600;
constexpr uint32_t WHOLE_REST_MARGIN = 1000;
// A pause of this length between writes is taken as the end of the utterance, so sound too short
// to reach the start threshold is still played.
constexpr uint32_t IDLE_GAP_MS = 100;
constexpr uint32_t MAX_START_WAIT_MS = 1000;
constexpr uint32_t RESET_WAIT_MS = 5000;
constexpr uint32_t MARKER_POLL_MS = 100;
constexpr uint32_t IDLE_POLL_MS = 10;
// A device that cannot open is tried this many times for the sound queued, OPEN_RETRY_MS apart; then
// that sound is dropped as if played, so that nothing waits for it.
constexpr int OPEN_TRIES = 3;
constexpr uint32_t OPEN_RETRY_MS = 100;

// The CMD_ values come from PostCommand, whose caller waits for the reply. The MSG_ values are the
// device's own event codes, cast unchanged in OpenDevice, so they must stay equal to those of
// plat::EWaveOutEvent.
enum ECommand {
    CMD_START = 0,
    CMD_RESET = 1,
    CMD_PAUSE = 2,
    CMD_RESUME = 3,
    CMD_SET_FORMAT = 4,
    CMD_GET_FORMAT = 5,
    CMD_SET_VOLUME = 6,
    CMD_GET_VOLUME = 7,
    CMD_ADD_MARKER = 8,
    CMD_END_SERVER = 10,
    CMD_CLOSE_DEVICE = 11,
    CMD_FLUSH = 12,
    MSG_OPEN = 955,
    MSG_CLOSE = 956,
    MSG_DONE = 957,
};

// The usual round is IDLE, OPENING, PLAYING, CLOSING, IDLE. With AUDIO_KEEP_OPEN the device stays
// open and the output goes from PLAYING straight back to IDLE.
enum EState { STATE_IDLE = 0, STATE_OPENING = 1, STATE_PLAYING = 2, STATE_CLOSING = 3 };

// The argument may point to a local variable of the poster, because PostCommand does not return
// before the server has run the command. For MSG_DONE it is the finished wave header.
struct ServerCommand {
    AudioOutput* output;
    int command;
    void* argument;
    bool wants_reply;
};

// There is a single reply slot, which is enough because the poster mutex is held from queuing a
// command until its reply is taken. Device messages bypass that mutex and get no reply.
struct AudioServer {
    std::mutex poster;  // one command and its reply at a time
    std::mutex queue_lock;
    std::condition_variable queue_changed;
    std::condition_variable reply_ready;
    std::deque<ServerCommand> queue;
    bool has_reply = false;
    int reply = 0;
    plat::CThread thread;
};

// The server and the count of open outputs change only while audio_owner_lock is held; the server
// lives from the first open to the last close.
AudioServer* audio_server = nullptr;
int open_outputs = 0;
OwnerLock audio_owner_lock;

}  // namespace

// One output, shared by its writers, its buffer-done thread and the server thread. The fields from
// the ring counters to the events are guarded by the lock, and the state changes only on the
// server thread, which is why starting, resetting and closing go through its queue.
struct AudioOutput {
    struct AudioHeader {
        plat::WaveHeader wave;
        bool in_use = false;
        // Counted in ring bytes, not device bytes: with 8-bit conversion a chunk of 3200 here has
        // a wave length of 1600.
        uint32_t ring_bytes = 0;
        // Has to live as long as the device plays the buffer, so each header owns its own.
        std::vector<uint8_t> converted;
    };
    struct Marker {
        // The value of written_total when the marker was added; the marker is due once the play
        // position gets there.
        int64_t written_bytes;
        uint32_t value;
    };
    // A raised event waits until the output's lock is left.
    struct PendingEvent {
        int event;
        int64_t value;
    };

    AudioEventCallback callback;
    uint32_t flags = 0;
    int device_id = -1;
    uint32_t support = 0;
    // The caller's format, in which the ring and all positions are counted. The device format
    // differs from it only when the sound is converted to 8 bits.
    plat::WaveFormat format;
    plat::WaveFormat device_format;
    bool convert_8bit = false;
    AudioChunkSizes chunks;
    std::unique_ptr<plat::CWaveOut> device;
    uint32_t volume = 0xFFFFFFFF;

    std::mutex lock;
    std::condition_variable changed;  // ring room, reset done, output idle: writers and waiters
    // The one progress waiter (the engine's sync thread): woken only once its wait is over.
    std::condition_variable progress_changed;
    bool progress_waiting = false;
    int64_t progress_target = 0;
    int64_t progress_base = 0;
    int progress_state = 0;
    std::condition_variable work_changed;  // work or stop for the buffer-done thread
    int state = STATE_IDLE;
    bool started = false;
    bool resetting = false;
    bool reset_done = true;
    bool paused = false;
    bool stop_thread = false;
    bool work = false;
    uint64_t resets = 0;                 // audio_reset calls: a write begun before one is dropped
    int open_failures = 0;               // failed opens for the sound queued now
    bool open_failure_reported = false;  // raised once until the device opens again

    uint32_t in_flight = 0;
    uint32_t in_flight_bytes = 0;
    // Positions are the sum of this base, which collects what earlier device runs played, and the
    // progress of the current run. A reset sets the base back to zero.
    int64_t position_base = 0;
    // Finished bytes of the current run only. It is cleared when playing starts, not when it
    // stops, so it may be added to the base only in STATE_PLAYING.
    int64_t done_bytes = 0;
    int64_t written_total = 0;

    // Only written bytes are ever handed on, so the ring is not filled beforehand: a short utterance
    // touches only the pages it uses.
    std::unique_ptr<uint8_t[]> ring;
    uint32_t write_index = 0;
    uint32_t submit_index = 0;
    // Bytes written and not yet finished, including those the device holds; writers may fill only
    // AUDIO_RING_BYTES minus this.
    uint32_t queued = 0;
    AudioHeader headers[HEADERS];
    std::list<Marker> markers;
    uint64_t first_write_ms = 0;  // tick counts of the platform clock
    uint64_t last_write_ms = 0;
    std::vector<PendingEvent> events;

    std::thread buffer_done_thread;

    uint8_t* Data() { return ring.get() + RING_RESERVE; }
};

namespace {

// A progress wait is over once the finished buffers reach its target, or the output starts, stops or
// resets.
bool ProgressReached(const AudioOutput* o) {
    return o->stop_thread || o->position_base != o->progress_base || o->state != o->progress_state ||
           (o->state == STATE_PLAYING && o->position_base + o->done_bytes >= o->progress_target);
}

// Wakes the threads that wait for the output to change, the progress waiter only when its wait is over.
void NotifyChanged(AudioOutput* o) {
    o->changed.notify_all();
    if (o->progress_waiting && ProgressReached(o)) o->progress_changed.notify_all();
}

// Wakes the buffer-done thread.
void SetWork(AudioOutput* o) {
    o->work = true;
    o->work_changed.notify_one();
}

// The events are moved out first, so that nothing raised meanwhile is delivered twice. The
// callback runs without the lock and may read positions, but on the server thread it must not call
// a function that posts a command: it would wait for a reply only that same thread can give.
// Callers must recheck the state afterwards, as others may have changed it.
void RaiseEvents(AudioOutput* o, std::unique_lock<std::mutex>& lock) {
    if (o->events.empty()) return;
    auto events = std::exchange(o->events, {});
    lock.unlock();
    for (const AudioOutput::PendingEvent& e : events)
        if (o->callback) o->callback(e.event, e.value);
    lock.lock();
}

// The wake-ups follow the unlock, so the woken thread does not wake only to wait for the lock.
void PostMessage(AudioOutput* output, int message, plat::WaveHeader* header) {
    {
        std::lock_guard lock(audio_server->queue_lock);
        audio_server->queue.push_back({output, message, header, false});
    }
    audio_server->queue_changed.notify_one();
}

// Runs a command on the server thread and returns its result. The caller must not hold the
// output's lock, since the server needs it to execute the command and both would wait forever.
int PostCommand(AudioOutput* output, int command, void* argument = nullptr) {
    std::lock_guard poster(audio_server->poster);
    std::unique_lock lock(audio_server->queue_lock);
    audio_server->queue.push_back({output, command, argument, true});
    lock.unlock();
    audio_server->queue_changed.notify_one();
    lock.lock();
    audio_server->reply_ready.wait(lock, [] { return audio_server->has_reply; });
    audio_server->has_reply = false;
    return audio_server->reply;
}

// Bytes in the ring that the device has not been given yet: with 10000 queued and 6400 in flight,
// 3600 remain.
uint32_t Unsubmitted(const AudioOutput* o) {
    return o->queued - o->in_flight_bytes;
}

AudioOutput::AudioHeader* FreeHeader(AudioOutput* o) {
    for (AudioOutput::AudioHeader& h : o->headers)
        if (!h.in_use) return &h;
    return nullptr;
}

// May run only when the device holds no buffer, since it frees every header. Writers waiting for
// room are woken; markers are left alone.
void EmptyRing(AudioOutput* o) {
    o->write_index = 0;
    o->submit_index = 0;
    o->queued = 0;
    o->in_flight = 0;
    o->in_flight_bytes = 0;
    for (AudioOutput::AudioHeader& h : o->headers)
        h.in_use = false;
    NotifyChanged(o);
}

// Turns signed 16-bit little-endian samples into unsigned 8-bit ones by keeping the high byte and
// moving zero to 128: 0x1234 becomes 18 + 128 = 146, and -32768 becomes 0.
void ConvertTo8Bit(const uint8_t* samples, uint32_t bytes, std::vector<uint8_t>* out) {
    out->resize(bytes / 2);
    for (uint32_t i = 0; i < bytes / 2; ++i) {
        int16_t sample = static_cast<int16_t>(samples[2 * i] | samples[2 * i + 1] << 8);
        (*out)[i] = static_cast<uint8_t>((sample >> 8) + 128);
    }
}

// Hands one chunk of the ring to the device; a chunk that crosses the ring's end is made contiguous by
// copying its first part into the reserve in front of the data area.
void SubmitChunk(AudioOutput* o, AudioOutput::AudioHeader* h, uint32_t chunk) {
    chunk = std::min({chunk, o->chunks.max_chunk, Unsubmitted(o)});
    if (chunk == 0) return;
    const uint8_t* start = o->Data() + o->submit_index;
    uint32_t before_end = AUDIO_RING_BYTES - o->submit_index;
    // With 1000 bytes left before the end and a chunk of 3000, those 1000 go to just below the
    // data area, where the other 2000 at its start follow on directly. One reserve is enough: two
    // such chunks cannot be in flight together, as both would contain the ring's last byte.
    if (chunk > before_end) {
        uint8_t* moved = o->Data() - before_end;
        std::memmove(moved, start, before_end);
        start = moved;
    }
    h->ring_bytes = chunk;
    h->wave.user = h;
    if (o->convert_8bit) {
        ConvertTo8Bit(start, chunk, &h->converted);
        h->wave.data = h->converted.data();
        h->wave.length_bytes = chunk / 2;
    } else {
        h->wave.data = start;
        h->wave.length_bytes = chunk;
    }
    // After a failed write no counter has changed, so the bytes stay queued and the callers' loops
    // recognise the failure by the unchanged in_flight.
    if (o->device->Write(&h->wave) != plat::WAVE_OK) {
        o->events.push_back({AUDIO_EVENT_WRITE_FAILED, 1});
        return;
    }
    // Setting these after the write is early enough: the finished message waits in the queue of
    // this same thread.
    h->in_use = true;
    ++o->in_flight;
    o->in_flight_bytes += chunk;
    o->submit_index = (o->submit_index + chunk) % AUDIO_RING_BYTES;
}

// Fills the free headers when playing starts. A short rest is joined to the last chunk: with a
// base chunk of 1600, 2500 remaining bytes go as one chunk, while 5000 go as 1600, 1600 and 1800.
void SubmitAll(AudioOutput* o) {
    AudioOutput::AudioHeader* h = nullptr;
    while (Unsubmitted(o) > 0 && (h = FreeHeader(o)) != nullptr) {
        uint32_t remaining = Unsubmitted(o);
        uint32_t chunk =
            remaining < o->chunks.base_chunk + WHOLE_REST_MARGIN ? remaining : o->chunks.base_chunk;
        uint32_t before = o->in_flight;
        SubmitChunk(o, h, chunk);
        // Without this check a device that refuses the buffer would keep the loop running forever.
        if (o->in_flight == before) return;
    }
}

// The position within the current run in ring bytes, hence doubled when the device plays 8-bit
// sound, or -1 when there is no device or it gives no position.
int64_t DevicePosition(AudioOutput* o) {
    uint64_t position = 0;
    if (!o->device || o->device->GetPositionBytes(&position) != plat::WAVE_OK) return -1;
    return static_cast<int64_t>(o->convert_8bit ? position * 2 : position);
}

// Ends a run. The device's position is added to the base before the device is reset or closed,
// while it can still be read. Without AUDIO_KEEP_OPEN the stop is only complete when the device's
// close message reaches OnDeviceClosed.
void StopOutput(AudioOutput* o) {
    if (o->flags & AUDIO_KEEP_OPEN) {
        int64_t position = DevicePosition(o);
        if (position > 0) o->position_base += position;
        o->device->Reset();
        o->state = STATE_IDLE;
        if (o->started) o->events.push_back({AUDIO_EVENT_STOPPED, 0});
        o->started = false;
        SetWork(o);
        NotifyChanged(o);
        return;
    }
    o->state = STATE_CLOSING;
    int64_t position = DevicePosition(o);
    if (position > 0) o->position_base += position;
    if (o->device) o->device->Close();
    o->device.reset();
}

// Sound written while the device was closing is still in the ring; waking the buffer-done thread
// lets it start the output again.
void OnDeviceClosed(AudioOutput* o) {
    o->state = STATE_IDLE;
    SetWork(o);
    if (o->started) o->events.push_back({AUDIO_EVENT_STOPPED, 0});
    o->started = false;
    NotifyChanged(o);
}

// Reached from the device's open message, and directly from Start when the device was kept open. A
// late message for a device already gone, or an output already playing, is ignored.
void OnDeviceOpened(AudioOutput* o) {
    if (!o->device || o->state == STATE_PLAYING) return;
    plat::WaveOutCaps caps;
    if (o->device_id == -1) o->device_id = o->device->GetDeviceId();
    int result = plat::CWaveOut::GetDeviceCaps(static_cast<unsigned>(o->device_id), &caps);
    if (result != plat::WAVE_OK) o->events.push_back({AUDIO_EVENT_CAPS_FAILED, result});
    // Nothing to play, because a reset emptied the ring or a kept-open device was just opened in
    // advance. As `started` is still false, no stopped event is raised without a started one.
    if (Unsubmitted(o) == 0) {
        StopOutput(o);
        return;
    }
    o->events.push_back({AUDIO_EVENT_STARTED, 0});
    o->started = true;
    o->state = STATE_PLAYING;
    o->done_bytes = 0;
    o->device->SetVolume(o->volume);
    // A pause asked for before the device was open takes effect here, ahead of the first buffer.
    if (o->paused) o->device->Pause();
    SubmitAll(o);
    SetWork(o);
    NotifyChanged(o);
}

// The queued sound that cannot be played is gone: it counts as played, so positions reach their targets.
void DropQueuedSound(AudioOutput* o) {
    // Must come before EmptyRing, which sets queued to zero. With a base of 5000 and 3000 bytes
    // queued, the position becomes 8000.
    o->position_base += o->queued;
    EmptyRing(o);
    o->open_failures = 0;
    SetWork(o);
}

// The state is still idle with sound queued, so the buffer-done thread tries again by itself. The
// third failure in a row drops the sound; the event is raised for the first failure only.
void OnOpenFailed(AudioOutput* o, int result) {
    if (!o->open_failure_reported) o->events.push_back({AUDIO_EVENT_OPEN_FAILED, result});
    o->open_failure_reported = true;
    if (++o->open_failures >= OPEN_TRIES) DropQueuedSound(o);
}

int OpenDevice(AudioOutput* o) {
    // The callback only queues a message, so the device is never handled on whatever thread the
    // platform calls it from.
    auto callback = [o](plat::EWaveOutEvent event, plat::WaveHeader* header) {
        PostMessage(o, static_cast<int>(event), header);
    };
    int result = plat::CWaveOut::Open(o->device_id, o->device_format, callback, &o->device);
    bool pcm16 =
        o->device_format.format_tag == plat::WAVE_FORMAT_PCM && o->device_format.bits_per_sample == 16;
    // A device that refuses 16-bit PCM is tried once more with 8 bits; from then on SubmitChunk
    // converts and DevicePosition doubles.
    if (result == plat::WAVE_BAD_FORMAT && pcm16) {
        o->device_format.bits_per_sample = 8;
        plat::FillPcmFormat(&o->device_format);
        o->convert_8bit = true;
        result = plat::CWaveOut::Open(o->device_id, o->device_format, callback, &o->device);
    }
    if (result != plat::WAVE_OK) {
        OnOpenFailed(o, result);
        return result;
    }
    o->open_failures = 0;
    o->open_failure_reported = false;
    // The open message cannot overtake this assignment, as it waits in the queue of the thread
    // running here.
    o->state = STATE_OPENING;
    return 0;
}

// Does nothing unless the output is idle, so a writer and the buffer-done thread may both ask for
// the same start.
int Start(AudioOutput* o) {
    if (o->state != STATE_IDLE) return 0;
    // A start asked for before a reset emptied the ring has nothing left to play.
    if (o->queued == 0 && !(o->flags & AUDIO_KEEP_OPEN)) return 0;
    if (o->device) {
        OnDeviceOpened(o);
        return 0;
    }
    return OpenDevice(o);
}

// Refill after a finished buffer: smaller pieces while few buffers are in flight, so that the device
// always has the next buffer while the ring fills.
void Refill(AudioOutput* o, AudioOutput::AudioHeader* h) {
    uint32_t remaining = Unsubmitted(o);
    uint32_t refill = remaining;
    // With 3 buffers in flight and 16000 bytes left, a quarter gives pieces of 4000; four of them
    // bring the device to 7 buffers. With 5 in flight the rest is halved. A part below
    // MIN_CHUNK_BYTES is not worth splitting, so the whole rest is taken. Clearing the lowest bit
    // keeps the size even, so that a 16-bit sample is not cut.
    if (o->in_flight <= 5) {
        uint32_t part = o->in_flight == 5 ? remaining / 2 : remaining / 4;
        if (part >= MIN_CHUNK_BYTES) refill = part & ~1u;
    }
    SubmitChunk(o, h, refill);
    while (Unsubmitted(o) > 0 && o->in_flight < HEADERS - 1 && (h = FreeHeader(o)) != nullptr) {
        // A tail that would be shorter than MIN_CHUNK_BYTES is joined to this piece: with pieces
        // of 4000 and 5000 bytes left, all 5000 go at once. The inner minimum keeps the unsigned
        // difference from wrapping below zero.
        uint32_t next =
            Unsubmitted(o) - std::min(refill, Unsubmitted(o)) < MIN_CHUNK_BYTES ? Unsubmitted(o) : refill;
        uint32_t before = o->in_flight;
        SubmitChunk(o, h, next);
        if (o->in_flight == before) return;
    }
}

void OnBufferDone(AudioOutput* o, plat::WaveHeader* wave) {
    auto* h = static_cast<AudioOutput::AudioHeader*>(wave->user);
    // A header no longer in use belongs to a ring that was emptied in the meantime; counting it
    // again would corrupt the counters.
    if (!h || !h->in_use) return;
    h->in_use = false;
    --o->in_flight;
    o->in_flight_bytes -= h->ring_bytes;
    // During a reset, returned buffers count neither as played nor as refillable. The last one
    // empties the ring, stops the output and completes the reset.
    if (o->resetting) {
        if (o->in_flight == 0) {
            EmptyRing(o);
            o->resetting = false;
            o->reset_done = true;
            StopOutput(o);
        }
        NotifyChanged(o);
        return;
    }
    o->queued -= h->ring_bytes;
    o->done_bytes += h->ring_bytes;
    if (!o->markers.empty()) o->work_changed.notify_one();  // the play position moved on
    // All sound is with the device: the output stops only when the last buffer is back, otherwise
    // the remaining ones play on.
    if (Unsubmitted(o) == 0) {
        if (o->queued == 0) StopOutput(o);
    } else if (o->state == STATE_PLAYING) {
        Refill(o, h);
    }
    NotifyChanged(o);
}

void ResetOutput(AudioOutput* o) {
    o->resetting = true;
    o->position_base = 0;
    o->done_bytes = 0;
    o->written_total = 0;
    o->markers.clear();
    // The device hands its buffers back as messages, and OnBufferDone completes the reset when the
    // last one arrives. With nothing in flight the reset is completed below.
    if (o->state == STATE_PLAYING && o->in_flight > 0) {
        o->device->Reset();
        return;
    }
    o->reset_done = true;
    if (o->in_flight == 0) {
        EmptyRing(o);
        o->resetting = false;
    }
    NotifyChanged(o);
}

// Asks whether the device takes the format, and for 16-bit PCM whether it takes the 8-bit form.
// The output's fields are changed only on success, so a refused format leaves the previous one in
// place.
int QueryDeviceFormat(AudioOutput* o, int device_id, const plat::WaveFormat& format) {
    int result = plat::CWaveOut::QueryFormat(device_id, format);
    if (result == plat::WAVE_BAD_FORMAT && format.format_tag == plat::WAVE_FORMAT_PCM &&
        format.bits_per_sample == 16) {
        plat::WaveFormat eight_bit = format;
        eight_bit.bits_per_sample = 8;
        plat::FillPcmFormat(&eight_bit);
        result = plat::CWaveOut::QueryFormat(device_id, eight_bit);
        if (result == plat::WAVE_OK) {
            o->device_format = eight_bit;
            o->convert_8bit = true;
            return result;
        }
    }
    if (result == plat::WAVE_OK) {
        o->device_format = format;
        o->convert_8bit = false;
    }
    return result;
}

int SetFormat(AudioOutput* o, const plat::WaveFormat* requested) {
    plat::WaveFormat format = *requested;
    plat::FillPcmFormat(&format);
    // An open device cannot change its format here: the same rate, channels and bits succeed,
    // anything else gives 1.
    if ((o->flags & AUDIO_KEEP_OPEN) && o->device) {
        bool same = format.samples_per_sec == o->format.samples_per_sec &&
                    format.channels == o->format.channels &&
                    format.bits_per_sample == o->format.bits_per_sample;
        return same ? 0 : 1;
    }
    if (o->state != STATE_IDLE) return AUDIO_BUSY;
    int result = QueryDeviceFormat(o, o->device_id, format);
    if (result != plat::WAVE_OK) return result;
    o->format = format;
    // The sizes depend on the byte rate and the block size, so they must follow each change of
    // format.
    o->chunks = audio_chunk_sizes(format);
    return 0;
}

int GetPosition(AudioOutput* o, int64_t* position) {
    if (o->state != STATE_PLAYING) {
        *position = o->position_base;
        return 0;
    }
    int64_t device_position = DevicePosition(o);
    if (device_position < 0) {
        *position = -1;
        return 1;
    }
    *position = o->position_base + device_position;
    return 0;
}

// Runs on the server thread with the output's lock held. The argument's type depends on the
// command; the result becomes the reply of PostCommand.
int Execute(AudioOutput* o, int command, void* argument) {
    switch (command) {
        case CMD_START:
            return Start(o);
        case CMD_RESET:
            ResetOutput(o);
            return 0;
        case CMD_PAUSE:
            o->paused = true;
            if (o->state == STATE_PLAYING) o->device->Pause();
            return 0;
        case CMD_RESUME:
            o->paused = false;
            if (o->state == STATE_PLAYING) o->device->Restart();
            // A paused output with sound queued is not started, so the buffer-done thread has to
            // look again after the resume.
            SetWork(o);
            return 0;
        case CMD_SET_FORMAT:
            return SetFormat(o, static_cast<const plat::WaveFormat*>(argument));
        case CMD_GET_FORMAT:
            *static_cast<plat::WaveFormat*>(argument) = o->format;
            return 0;
        case CMD_SET_VOLUME:
            if ((o->support & (plat::WAVECAPS_VOLUME | plat::WAVECAPS_LRVOLUME)) == 0) return 8;
            o->volume = *static_cast<uint32_t*>(argument);
            if (o->device) o->device->SetVolume(o->volume);
            return 0;
        case CMD_GET_VOLUME:
            *static_cast<uint32_t*>(argument) = o->volume;
            return 0;
        case CMD_ADD_MARKER:
            // The marker stands behind everything written so far: after 8000 bytes it is announced
            // when the play position reaches 8000.
            o->markers.push_back({o->written_total, *static_cast<uint32_t*>(argument)});
            SetWork(o);
            return 0;
        case CMD_CLOSE_DEVICE:
            if (o->device) o->device->Close();
            o->device.reset();
            // Going directly to idle makes the close message that follows a no-op, as MSG_CLOSE
            // acts only in STATE_CLOSING.
            o->state = STATE_IDLE;
            return 0;
        case MSG_OPEN:
            OnDeviceOpened(o);
            return 0;
        case MSG_CLOSE:
            if (o->state == STATE_CLOSING) OnDeviceClosed(o);
            return 0;
        case MSG_DONE:
            OnBufferDone(o, static_cast<plat::WaveHeader*>(argument));
            return 0;
        default:
            return 0;
    }
}

// Runs commands and device messages one after another, in the order queued. The queue lock is left
// before the output's lock is taken, so the device can post while a command runs.
void RunServer() {
    for (;;) {
        ServerCommand command;
        {
            std::unique_lock lock(audio_server->queue_lock);
            audio_server->queue_changed.wait(lock, [] { return !audio_server->queue.empty(); });
            command = audio_server->queue.front();
            audio_server->queue.pop_front();
        }
        int reply = 0;
        // These two touch no output. A flush does its work by its place in the queue: its reply
        // means that everything queued before it has been handled.
        if (command.command != CMD_END_SERVER && command.command != CMD_FLUSH) {
            std::unique_lock lock(command.output->lock);
            reply = Execute(command.output, command.command, command.argument);
            // Events are raised before the reply, so the poster finds them delivered when
            // PostCommand returns.
            RaiseEvents(command.output, lock);
        }
        if (command.wants_reply) {
            {
                std::lock_guard lock(audio_server->queue_lock);
                audio_server->reply = reply;
                audio_server->has_reply = true;
            }
            audio_server->reply_ready.notify_all();
        }
        if (command.command == CMD_END_SERVER) return;
    }
}

// The time the start threshold takes to play, at most MAX_START_WAIT_MS: 12800 bytes at 32000
// bytes per second give 400 ms. The product is computed in 64 bits so that it cannot overflow.
uint32_t ThresholdPlayMs(const AudioOutput* o) {
    uint32_t bytes_per_sec = std::max<uint32_t>(1, o->format.avg_bytes_per_sec);
    return std::min<uint32_t>(
        MAX_START_WAIT_MS, static_cast<uint32_t>(uint64_t{o->chunks.start_threshold} * 1000 / bytes_per_sec));
}

uint32_t MsSince(uint64_t then_ms) {
    return static_cast<uint32_t>(std::min<uint64_t>(plat::GetTickCount64Ms() - then_ms, UINT32_MAX));
}

// Announces the markers whose bytes have been played (also those an output played to the end before
// this thread looked).
void AnnounceMarkers(AudioOutput* o, std::unique_lock<std::mutex>& lock) {
    while (!o->markers.empty() && !o->stop_thread) {
        int64_t target = o->markers.front().written_bytes;
        // audio_get_position takes the same lock, which is not recursive, so it has to be released
        // here.
        lock.unlock();
        int64_t position = 0;
        if (audio_get_position(o, &position, false) != 0 && o->callback)
            o->callback(AUDIO_EVENT_POSITION_FAILED, 1);
        lock.lock();
        // A position that cannot be read counts as reached; otherwise the marker, and those behind
        // it, would be stuck.
        if (position >= target || position < 0) {
            // A reset may have cleared the list while the lock was released.
            if (o->markers.empty()) continue;
            uint32_t value = o->markers.front().value;
            o->markers.pop_front();
            o->events.push_back({AUDIO_EVENT_MARKER, value});
            RaiseEvents(o, lock);
            continue;
        }
        // The position does not advance in the other states, so the thread returns to its main
        // loop, which may have to start the output.
        if (o->state != STATE_PLAYING && o->state != STATE_OPENING) return;
        o->work_changed.wait_for(lock, std::chrono::milliseconds(MARKER_POLL_MS));
    }
}

bool IdleWithSound(const AudioOutput* o) {
    return o->state == STATE_IDLE && o->queued > 0 && !o->paused;
}

// After a failed open the next try waits OPEN_RETRY_MS: a device held by another program may be free.
void StartIdleOutput(AudioOutput* o, std::unique_lock<std::mutex>& lock) {
    const uint64_t retry_ms = plat::GetTickCount64Ms() + (o->open_failures > 0 ? OPEN_RETRY_MS : 0);
    // Polls every IDLE_POLL_MS, because each further write moves the idle gap on. The loop also
    // ends when a writer starts the output, it is paused, or a reset empties it.
    while (IdleWithSound(o) && !o->stop_thread &&
           (plat::GetTickCount64Ms() < retry_ms ||
            !audio_idle_start_due(MsSince(o->first_write_ms), MsSince(o->last_write_ms), ThresholdPlayMs(o))))
        o->work_changed.wait_for(lock, std::chrono::milliseconds(IDLE_POLL_MS));
    if (!IdleWithSound(o) || o->stop_thread) return;
    lock.unlock();
    PostCommand(o, CMD_START);
    lock.lock();
}

// Each round serves due markers, then an idle output with sound, and sleeps only when neither
// needs it. After a start attempt it goes round again, so a failed open is retried.
void audio_buffer_done_thread(AudioOutput* o) {
    std::unique_lock lock(o->lock);
    while (!o->stop_thread) {
        AnnounceMarkers(o, lock);
        if (IdleWithSound(o)) {
            StartIdleOutput(o, lock);
            continue;
        }
        o->work_changed.wait(lock, [&] { return o->work || o->stop_thread; });
        o->work = false;
    }
}

// The server runs every device call of the process: it asks for a high priority, so that buffers are
// handed back and refilled in time while the synthesiser works (a hint the system may refuse).
bool StartServerIfFirst() {
    if (audio_server) return true;
    audio_server = new AudioServer;
    if (audio_server->thread.Start(RunServer, plat::EThreadPriority::HIGH)) return true;
    delete audio_server;
    audio_server = nullptr;
    return false;
}

// The join must precede the delete, since the server still uses the condition variable after
// giving its last reply. The null output is allowed because CMD_END_SERVER does not touch it.
void EndServerIfLast() {
    if (open_outputs > 0 || !audio_server) return;
    PostCommand(nullptr, CMD_END_SERVER);
    audio_server->thread.Join();
    delete audio_server;
    audio_server = nullptr;
}

// Also wakes blocked writers and waiters, which give up on stop_thread. The join is outside the
// lock because the thread needs it to finish; the server must still run, as the thread may be
// waiting for a reply.
void StopBufferDoneThread(AudioOutput* o) {
    {
        std::lock_guard lock(o->lock);
        o->stop_thread = true;
        NotifyChanged(o);
        o->work_changed.notify_all();
    }
    if (o->buffer_done_thread.joinable()) o->buffer_done_thread.join();
}

// The device id is set before each attempt because SetFormat asks the device named there. A
// negative id takes the first device that accepts the format; a given id is tried alone, and 8
// reports its refusal.
int ChooseDevice(AudioOutput* o, int device_id, const plat::WaveFormat& format) {
    plat::WaveFormat requested = format;
    unsigned devices = plat::CWaveOut::GetDeviceCount();
    if (device_id >= 0) {
        o->device_id = device_id;
        return PostCommand(o, CMD_SET_FORMAT, &requested) == 0 ? 0 : 8;
    }
    for (unsigned id = 0; id < devices; ++id) {
        o->device_id = static_cast<int>(id);
        if (PostCommand(o, CMD_SET_FORMAT, &requested) == 0) return 0;
    }
    o->device_id = -1;
    return plat::WAVE_BAD_FORMAT;
}

// The order matters: first the thread that posts commands ends, then the device closes, then the
// flush lets the server handle messages that still point to this output, and only then is it
// deleted.
void DestroyOutput(AudioOutput* o) {
    StopBufferDoneThread(o);
    PostCommand(o, CMD_CLOSE_DEVICE);
    PostCommand(o, CMD_FLUSH);
    delete o;
}

// The caller holds audio_owner_lock. Results are 6 without a device, 2 for an id out of range, 7
// when memory or the server thread cannot be had, or the error of choosing and opening the device;
// `out` is set only on success.
int OpenOutputLocked(AudioOutput** out, int device_id, const plat::WaveFormat* format, uint32_t flags,
                     AudioEventCallback callback) {
    unsigned devices = plat::CWaveOut::GetDeviceCount();
    if (devices == 0) return 6;
    if (device_id >= static_cast<int>(devices)) return 2;
    auto* o = new (std::nothrow) AudioOutput;
    if (!o) return 7;
    o->callback = std::move(callback);
    o->flags = flags;
    plat::WaveFormat wanted = format ? *format : plat::WaveFormat{};
    plat::FillPcmFormat(&wanted);
    o->format = wanted;
    o->chunks = audio_chunk_sizes(wanted);
    try {
        o->ring = std::make_unique_for_overwrite<uint8_t[]>(RING_RESERVE + AUDIO_RING_BYTES);
        for (AudioOutput::AudioHeader& h : o->headers)
            h.converted.reserve(MAX_CHUNK_BYTES / 2);
    } catch (const std::bad_alloc&) {
        delete o;
        return 7;
    }
    // The server has to run before the buffer-done thread and ChooseDevice, both of which post
    // commands to it.
    if (!StartServerIfFirst()) {
        delete o;
        return 7;
    }
    ++open_outputs;
    o->buffer_done_thread = std::thread(audio_buffer_done_thread, o);
    int result = ChooseDevice(o, device_id, wanted);
    plat::WaveOutCaps caps;
    if (result == 0) result = plat::CWaveOut::GetDeviceCaps(static_cast<unsigned>(o->device_id), &caps);
    if (result == 0) {
        o->support = caps.support;
        // A kept-open device is opened at once, although nothing is queued; it then rests idle
        // until sound comes.
        if (flags & AUDIO_KEEP_OPEN) result = PostCommand(o, CMD_START) == 0 ? 0 : 8;
    }
    if (result != 0) {
        --open_outputs;
        DestroyOutput(o);
        EndServerIfLast();
        return result;
    }
    *out = o;
    return 0;
}

}  // namespace

// All sizes are whole sample blocks. At 176400 bytes per second with blocks of 4, an eightieth of
// a second is 2205 bytes, rounded up to 2208, and playing starts at 8 times that, 17664. At 32000
// bytes per second the minimum of 1600 applies, and the threshold is 12800.
AudioChunkSizes audio_chunk_sizes(const plat::WaveFormat& format) {
    uint32_t align = std::max<uint32_t>(1, format.block_align);
    AudioChunkSizes sizes;
    sizes.max_chunk = MAX_CHUNK_BYTES / align * align;
    uint32_t base = std::max<uint32_t>(MIN_CHUNK_BYTES, format.avg_bytes_per_sec / 80);
    sizes.base_chunk = std::min(sizes.max_chunk, (base + align - 1) / align * align);
    sizes.start_threshold = 8 * sizes.base_chunk;
    return sizes;
}

// With a threshold worth 400 ms, sound starts 100 ms after the last write, or 400 ms after the
// first even if small writes keep coming.
bool audio_idle_start_due(uint32_t since_first_write_ms, uint32_t since_last_write_ms,
                          uint32_t threshold_play_ms) {
    return since_last_write_ms >= IDLE_GAP_MS ||
           since_first_write_ms >= std::min(threshold_play_ms, MAX_START_WAIT_MS);
}

int audio_open_output(AudioOutput** out, int device_id, const plat::WaveFormat* format, uint32_t flags,
                      AudioEventCallback callback) {
    if (!owner_lock_enter(&audio_owner_lock, OWNER_LOCK_SECONDS)) return 1;
    int result = OpenOutputLocked(out, device_id, format, flags, std::move(callback));
    owner_lock_leave(&audio_owner_lock);
    return result;
}

// Discards what is still queued, then frees the output, so no other thread may use the pointer
// afterwards. The server ends with the last output.
int audio_close_output(AudioOutput* output) {
    if (!output) return 1;
    if (!owner_lock_enter(&audio_owner_lock, OWNER_LOCK_SECONDS)) return 1;
    --open_outputs;
    audio_reset(output);
    DestroyOutput(output);
    EndServerIfLast();
    owner_lock_leave(&audio_owner_lock);
    return 0;
}

// Take this count before producing sound and pass it to audio_write_since_reset; a reset in
// between then drops that sound.
uint64_t audio_reset_count(AudioOutput* o) {
    if (!o) return 0;
    std::lock_guard lock(o->lock);
    return o->resets;
}

int audio_write(AudioOutput* o, const void* bytes, uint32_t length) {
    return audio_write_since_reset(o, bytes, length, audio_reset_count(o));
}

// Blocks until the whole length fits, so a paused output with a full ring holds the writer up.
// Returns 11 for more than the ring can ever hold, 1 when the output is closing and 12 when a
// reset came in between; in these cases nothing is stored.
int audio_write_since_reset(AudioOutput* o, const void* bytes, uint32_t length, uint64_t reset_count) {
    if (!o) return 5;
    if (length > AUDIO_RING_BYTES) return 11;
    bool start = false;
    {
        std::unique_lock lock(o->lock);
        o->changed.wait(lock, [&] {
            return o->stop_thread || o->resets != reset_count || AUDIO_RING_BYTES - o->queued >= length;
        });
        if (o->stop_thread) return 1;
        if (o->resets != reset_count) return 12;
        if (o->state == STATE_IDLE && o->queued == 0) o->first_write_ms = plat::GetTickCount64Ms();
        o->last_write_ms = plat::GetTickCount64Ms();
        const auto* from = static_cast<const uint8_t*>(bytes);
        // With 1000 bytes left before the ring's end, a write of 3000 puts 1000 there and 2000 at
        // the start; without a wrap the second copy has length zero.
        uint32_t first = std::min(length, AUDIO_RING_BYTES - o->write_index);
        std::memcpy(o->Data() + o->write_index, from, first);
        std::memcpy(o->Data(), from + first, length - first);
        o->write_index = (o->write_index + length) % AUDIO_RING_BYTES;
        bool first_sound = o->queued == 0;
        o->queued += length;
        o->written_total += length;
        if (o->state == STATE_IDLE) {
            if (first_sound) SetWork(o);  // the buffer-done thread then times the start by itself
            start = !o->paused && o->queued >= o->chunks.start_threshold;
        }
    }
    // Posted only after the lock is left, as the server needs it. Whatever changed in between,
    // Start checks the state again.
    if (start) PostCommand(o, CMD_START);
    return 0;
}

// The device hands back its buffers, and closes, through the server's queue: the reset waits (bounded) for
// both, so the output is stopped and empty when it returns, and a write begun before it is dropped.
int audio_reset(AudioOutput* o) {
    if (!o) return 11;
    {
        std::lock_guard lock(o->lock);
        ++o->resets;
        o->reset_done = false;
        NotifyChanged(o);  // a write waiting for room gives up
    }
    PostCommand(o, CMD_RESET);
    std::unique_lock lock(o->lock);
    // Either the buffers are not back yet or a start slipped in around the first command; a second
    // reset covers both.
    if (o->state == STATE_PLAYING) {
        lock.unlock();
        PostCommand(o, CMD_RESET);
        lock.lock();
    }
    // An output still opening is waited for too, since it finds its ring empty and stops again.
    // The result is 0 even if the time runs out.
    o->changed.wait_for(lock, std::chrono::milliseconds(RESET_WAIT_MS), [&] {
        return o->stop_thread || (o->reset_done && o->state != STATE_OPENING && o->state != STATE_CLOSING);
    });
    return 0;
}

// The pause is remembered in an idle output as well: it holds back the automatic start, and
// applies to the device once opened.
int audio_pause(AudioOutput* o) {
    return o ? PostCommand(o, CMD_PAUSE) : 5;
}
int audio_resume(AudioOutput* o) {
    return o ? PostCommand(o, CMD_RESUME) : 5;
}

int audio_get_format(AudioOutput* o, plat::WaveFormat* format) {
    return o ? PostCommand(o, CMD_GET_FORMAT, format) : 5;
}

int audio_set_format(AudioOutput* o, const plat::WaveFormat* format) {
    if (!o) return 5;
    plat::WaveFormat requested = *format;
    return PostCommand(o, CMD_SET_FORMAT, &requested);
}

// The quick form counts finished buffers only, so it advances in steps of a buffer but needs no
// device call. The other form asks the device and gives 1 with position -1 if that fails.
int audio_get_position(AudioOutput* o, int64_t* position_bytes, bool quick) {
    if (!o) return 5;
    std::lock_guard lock(o->lock);
    if (quick) {
        *position_bytes = o->position_base + (o->state == STATE_PLAYING ? o->done_bytes : 0);
        return 0;
    }
    return GetPosition(o, position_bytes);  // the device's position is safe to read from any thread
}

int audio_add_marker(AudioOutput* o, uint32_t value) {
    return o ? PostCommand(o, CMD_ADD_MARKER, &value) : 5;
}

// Starts queued sound without waiting for the idle gap or the threshold; with nothing to start it
// returns 0.
int audio_start_now(AudioOutput* o) {
    if (!o) return 5;
    {
        std::lock_guard lock(o->lock);
        if (!IdleWithSound(o)) return 0;
    }
    return PostCommand(o, CMD_START);
}

// The base and state are noted first, so that any later change of them ends the wait. The target
// is compared with finished buffers, as in the quick position. The result does not tell whether
// the target was reached or the time ran out.
int audio_wait_progress(AudioOutput* o, uint32_t max_ms, int64_t target_bytes) {
    if (!o) return 5;
    std::unique_lock lock(o->lock);
    o->progress_target = target_bytes;
    o->progress_base = o->position_base;
    o->progress_state = o->state;
    o->progress_waiting = true;
    o->progress_changed.wait_for(lock, std::chrono::milliseconds(max_ms), [o] { return ProgressReached(o); });
    o->progress_waiting = false;
    return 0;
}

// Has no time limit: a paused output with sound queued keeps the caller until it is resumed or
// reset. A device that cannot open does not, since its sound is dropped after OPEN_TRIES.
int audio_wait_played(AudioOutput* o) {
    if (!o) return 5;
    std::unique_lock lock(o->lock);
    o->changed.wait(lock, [&] { return o->stop_thread || (o->state == STATE_IDLE && o->queued == 0); });
    return 0;
}

int audio_get_volume(AudioOutput* o, uint32_t* volume) {
    return o ? PostCommand(o, CMD_GET_VOLUME, volume) : 5;
}
// Gives 8 when the device reports no volume control. Otherwise the volume is kept and set again
// each time playing starts.
int audio_set_volume(AudioOutput* o, uint32_t volume) {
    return o ? PostCommand(o, CMD_SET_VOLUME, &volume) : 5;
}

// The output must not be null. An idle state alone is not enough, as written sound may still be
// waiting for its start.
bool audio_is_idle(AudioOutput* o) {
    std::lock_guard lock(o->lock);
    return o->state == STATE_IDLE && o->queued == 0;
}

int audio_get_state(AudioOutput* o) {
    std::lock_guard lock(o->lock);
    return o->state;
}
