// The engine's audio output: a large sample ring in front of the wave-out device, fed to the device in
// up to eight buffers, opened when enough sound is queued and closed when the ring runs dry, with a play
// position in bytes so that index marks are announced when they are heard.
//
// Usage: audio_open_output(&out, -1, nullptr, flags, callback) (nullptr: 11025 Hz 16-bit mono);
// audio_write(out, bytes, length) from the synthesiser's thread; audio_get_position from any thread;
// audio_reset to stop and empty; audio_close_output at the end. All device calls of all outputs run on one
// audio server thread of the process, but for the position, which the caller reads under the output's lock;
// each output has a buffer-done thread that starts an idle output that has sound but not enough for the start
// threshold (100 ms after the last write, at the latest the threshold's play time) and raises the marker
// events. Events to the callback (any audio thread): AUDIO_EVENT_* below. Flag bit 0 keeps the device open
// between utterances.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/audio.h"

struct AudioOutput;

enum EAudioEvent {
    AUDIO_EVENT_STARTED = 1,
    AUDIO_EVENT_STOPPED = 2,
    AUDIO_EVENT_OPEN_FAILED = 3,
    AUDIO_EVENT_MARKER = 4,
    AUDIO_EVENT_POSITION_FAILED = 5,
    AUDIO_EVENT_CAPS_FAILED = 6,
    AUDIO_EVENT_WRITE_FAILED = 7,
};

using AudioEventCallback = std::function<void(int event, int64_t value)>;

constexpr uint32_t AUDIO_RING_BYTES = 0x24000;
constexpr uint32_t AUDIO_KEEP_OPEN = 0x1;

// 0 ok, 1 failure, 2 device id not below the device count, 6 no device, 7 no memory, 8 or 32 format refused.
int audio_open_output(AudioOutput** out, int device_id, const plat::WaveFormat* format, uint32_t flags,
                      AudioEventCallback callback);
int audio_close_output(AudioOutput* output);
// 0; 5 no output; 11 longer than the ring; 12 dropped by a reset that came while it waited. Blocks while
// the ring lacks room.
int audio_write(AudioOutput* output, const void* bytes, uint32_t length);
// The same, but dropped (12) also when the output was reset since audio_reset_count gave reset_count: a
// writer that reads the count before it checks its own stop flag never writes sound a reset has stopped.
int audio_write_since_reset(AudioOutput* output, const void* bytes, uint32_t length, uint64_t reset_count);
uint64_t audio_reset_count(AudioOutput* output);
// Stops and empties the output; returns once the device is stopped (or closed), at most after 5 s.
int audio_reset(AudioOutput* output);
int audio_pause(AudioOutput* output);
int audio_resume(AudioOutput* output);
int audio_get_format(AudioOutput* output, plat::WaveFormat* format);
// Switches the output to another format while it is idle: 0 switched (or already that format);
// AUDIO_BUSY while it plays or closes (the caller tries again later); otherwise refused (the device does not
// take the format, or a kept-open output is asked for another format), the old format kept.
constexpr int AUDIO_BUSY = 4;
int audio_set_format(AudioOutput* output, const plat::WaveFormat* format);
// Bytes played (in the bytes of the caller's format) since the last reset; quick reads the count of
// finished buffers without asking the device. 0 or 1 (position unknown: -1).
int audio_get_position(AudioOutput* output, int64_t* position_bytes, bool quick);
int audio_add_marker(AudioOutput* output, uint32_t value);
int audio_wait_played(AudioOutput* output);
// Waits at most max_ms for the output's finished buffers to reach target_bytes, or for it to start, stop or
// reset. One thread at a time waits on an output (the engine's sync thread).
int audio_wait_progress(AudioOutput* output, uint32_t max_ms, int64_t target_bytes);
// Starts an idle output that holds sound at once, without the start threshold or the idle gap (when no
// more sound is coming).
int audio_start_now(AudioOutput* output);
int audio_get_volume(AudioOutput* output, uint32_t* volume);
int audio_set_volume(AudioOutput* output, uint32_t volume);

// Chunk sizes of a format: the largest block-aligned size not above 16384 bytes, the base chunk (the
// larger of 1600 bytes and 1.25% of a second, block-aligned, capped by the maximum) and the start
// threshold (8 base chunks).
struct AudioChunkSizes {
    uint32_t max_chunk = 0;
    uint32_t base_chunk = 0;
    uint32_t start_threshold = 0;
};
AudioChunkSizes audio_chunk_sizes(const plat::WaveFormat& format);

// Whether an idle output holding less than the start threshold starts now: once 100 ms went by without
// new data, or once the threshold's play time (at most 1000 ms) went by since its first bytes.
bool audio_idle_start_due(uint32_t since_first_write_ms, uint32_t since_last_write_ms,
                          uint32_t threshold_play_ms);

// Whether the output is idle (device closed) with an empty ring; for the engine's waits.
bool audio_is_idle(AudioOutput* output);
// 0 idle (device closed), 1 opening, 2 playing, 3 closing.
int audio_get_state(AudioOutput* output);
