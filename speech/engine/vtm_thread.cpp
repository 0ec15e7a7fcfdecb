// The VTM thread: reads packets from the VTM pipe, synthesises frames and tones into the audio output,
// and stamps index marks, sync points and visual events with the play position for the sync thread.
#include <algorithm>
#include <memory>

#include "speech/engine/tts_state.h"
#include "speech/engine/vtm_synth.h"

namespace {

constexpr uint32_t PACKET_WORDS_MAX = 26;  // head word and a frame
constexpr uint16_t NO_VISUAL = 0x7FFF;
// Samples are handed to the audio output in batches of up to this many (about 370 ms at 11025 Hz): one
// write per frame would wake the audio output's threads every 6.4 ms of sound.
constexpr int BATCH_SAMPLES = 4096;
constexpr uint32_t VISUAL_PACKET_WORDS = 5;

struct VtmThread {
    TtsHandle* handle;
    TtsEngineState* state;
    VtmState synth;
    uint16_t last_visual = 0;
    int16_t batch[BATCH_SAMPLES] = {};
    int batched = 0;  // samples made but not yet written to the audio output
    // The audio output's reset count when the batch's first sample was made.
    uint64_t batch_resets = 0;
    bool peak_switch = false;  // debug switch 1001 was set at the last packet
};

constexpr uint32_t DEBUG_SWITCH_LIST = 0x1FFF;
constexpr uint32_t DEBUG_PEAK_MONITOR = 0x1001;

// The VTM's debug switches, printed once for the debug word 1FFF.
void PrintSwitchList(TtsEngineState* engine) {
    tts_debug_printf(engine, "%s",
                     "VTM debug switch description:\n"
                     "1001 -- peak monitor          1002 -- not used\n"
                     "1004 -- not used              1008 -- not used\n"
                     "1010 -- not used              1020 -- not used\n"
                     "1040 -- not used              1080 -- not used\n"
                     "1100 -- not used              1200 -- not used\n"
                     "1400 -- not used              1800 -- not used\n");
}

// Debug switch 1001 starts the peak monitor (again once it has tripped and the switch is set anew); a
// trip is told once.
void RunDebugSwitches(VtmThread* t) {
    const uint32_t word = t->state->debug_word;
    if (word == DEBUG_SWITCH_LIST) {
        PrintSwitchList(t->state);
        t->state->debug_word = 0;
        return;
    }
    VtmPeakMonitor& m = t->synth.peaks;
    const bool wanted = (word & 0xF001) == DEBUG_PEAK_MONITOR;
    if (wanted && !t->peak_switch) m = VtmPeakMonitor{true};
    t->peak_switch = wanted;
    if (!m.tripped) return;
    tts_debug_printf(t->state,
                     "\nVTM peak: cascade %d output %d phoneme %u previous %u filters %d %d %d %d %d %d %d\n",
                     m.cascade, m.output, m.phoneme, m.previous_phoneme, m.filters[0], m.filters[1],
                     m.filters[2], m.filters[3], m.filters[4], m.filters[5], m.filters[6]);
    m.tripped = false;
}

uint16_t PacketType(uint16_t head) {
    return static_cast<uint16_t>(head & 0xFF);
}

// Words that follow the head word of a packet of the given type.
uint32_t FollowingWords(uint16_t type) {
    switch (type) {
        case VTM_PACKET_FRAME:
            return VTM_FRAME_WORDS;
        case VTM_PACKET_SPEAKER:
            return VTM_SPEAKER_WORDS;
        case VTM_PACKET_TONE:
            return 5;
        case VTM_PACKET_INDEX:
            return 2;
        default:
            return 0;
    }
}

// Writes the batched samples to the audio output; a discard drops them instead. The output refuses a
// batch begun before any reset since: a batch kept over a whole reset (the thread idle between packets
// while the reset drained its pipe) is the stopped speech and must not be heard after it.
void FlushBatch(VtmThread* t) {
    const uint32_t bytes = static_cast<uint32_t>(t->batched) * 2;
    t->batched = 0;
    if (bytes == 0 || !t->handle->audio) return;
    if (t->state->discard) return;
    if (audio_write_since_reset(t->handle->audio, t->batch, bytes, t->batch_resets) == 0)
        AddPlayPosition(t->handle, bytes);
}

// The play position of the next sample made: what was written plus the batch.
uint32_t PositionWord(VtmThread* t) {
    int64_t position = GetPlayPosition(t->handle);
    return position < 0 ? TTS_POSITION_UNKNOWN : static_cast<uint32_t>(position + t->batched * 2);
}

// The sync thread waits for the positions it is given to be played: a write that could block on a full
// sync pipe hands the batch to the audio output first.
void WriteSyncPacket(VtmThread* t, const uint32_t* packet, uint32_t words) {
    if (pipe_count(t->state->sync_pipe) + words >= TTS_SYNC_PIPE_WORDS) FlushBatch(t);
    write_pipe(t->state->sync_pipe, packet, words);
}

void vtm_post_visual(VtmThread* t, uint16_t phoneme, uint32_t duration_ms) {
    uint32_t packet[VISUAL_PACKET_WORDS] = {SYNC_PACKET_VISUAL, PositionWord(t), phoneme, duration_ms,
                                            tts_phoneme_visual_code(phoneme)};
    WriteSyncPacket(t, packet, VISUAL_PACKET_WORDS);
}

void vtm_output_samples(VtmThread* t, const int16_t* samples, int count, uint16_t phoneme,
                        uint16_t duration_frames) {
    if (phoneme == NO_VISUAL) phoneme = 0;
    if (phoneme != t->last_visual) {
        t->last_visual = phoneme;
        vtm_post_visual(t, phoneme, static_cast<uint32_t>(duration_frames) * 64 / 10);
    }
    if (t->handle->output_mode != TTS_OUTPUT_AUDIO || !t->handle->audio) return;
    if (t->batched == 0 && count > 0) t->batch_resets = audio_reset_count(t->handle->audio);
    while (count > 0) {
        const int piece = std::min(count, BATCH_SAMPLES - t->batched);
        std::copy_n(samples, piece, t->batch + t->batched);
        t->batched += piece;
        samples += piece;
        count -= piece;
        if (t->batched == BATCH_SAMPLES) FlushBatch(t);
    }
}

void RunFrame(VtmThread* t, const uint16_t* words) {
    if (t->state->discard) {
        t->batched = 0;
        SetPlayPosition(t->handle, -1);
        return;
    }
    int count = vtm_synthesize_frame(&t->synth, words);
    vtm_output_samples(t, t->synth.samples, count, words[VTM_PHONEME], words[VTM_DURATION]);
}

void RunSpeaker(VtmThread* t, const uint16_t* words) {
    vtm_reset_state(&t->synth);
    vtm_set_speaker(&t->synth, words);
    t->state->speaker_word = words[VTM_SPK_ENGINE];
}

void RunTone(VtmThread* t, const uint16_t* words) {
    if (t->state->discard) return;
    vtm_tone(words[0], words[1], static_cast<int16_t>(words[2]), words[3], static_cast<int16_t>(words[4]),
             t->state->sample_rate, [t](const int16_t* samples, int count) {
                 if (t->state->discard) return false;
                 vtm_output_samples(t, samples, count, NO_VISUAL, 0);
                 return true;
             });
}

void RunIndex(VtmThread* t, uint16_t head, const uint16_t* words) {
    if (t->state->discard) return;
    uint32_t packet[4] = {head, words[0], words[1], PositionWord(t)};
    WriteSyncPacket(t, packet, 4);
}

void RunSync(VtmThread* t, uint16_t head) {
    if (t->state->discard) return;
    uint32_t packet[2] = {head, PositionWord(t)};
    WriteSyncPacket(t, packet, 2);
}

void RunPacket(VtmThread* t, uint16_t head, const uint16_t* words) {
    switch (PacketType(head)) {
        case VTM_PACKET_FRAME:
            RunFrame(t, words);
            break;
        case VTM_PACKET_SPEAKER:
            RunSpeaker(t, words);
            break;
        case VTM_PACKET_TONE:
            RunTone(t, words);
            break;
        case VTM_PACKET_INDEX:
            RunIndex(t, head, words);
            break;
        case VTM_PACKET_SYNC:
            RunSync(t, head);
            break;
        default:  // clause end and unknown types: one word, no effect
            break;
    }
}

uint32_t PacketWords(uint16_t head) {
    return 1 + FollowingWords(PacketType(head));
}

// Reads one whole packet (head word first) under the VTM pipe lock, so that a drain never takes half of
// one; after a drain it waits again. A thread that runs out of packets first writes its batch, so the
// stage is idle only once all its sound is with the audio output. False when the pipe was killed.
bool ReadPacket(VtmThread* t, uint16_t* packet, std::optional<CTtsStageBusy>* busy) {
    TtsEngineState* state = t->state;
    for (;;) {
        if (pipe_count(state->vtm_pipe) == 0) FlushBatch(t);
        busy->reset();
        if (!wait_pipe_data(state->vtm_pipe)) return false;
        std::lock_guard lock(state->vtm_pipe_lock);
        busy->emplace(state);
        bool killed = false;
        if (read_pipe_item(state->vtm_pipe, packet, PACKET_WORDS_MAX, PacketWords, &killed) > 0) return true;
        if (killed) return false;
    }
}

}  // namespace

void vtm_drain_pipe(TtsEngineState* state) {
    std::lock_guard lock(state->vtm_pipe_lock);
    flush_pipe(state->vtm_pipe);
}

int vtm_thread_main(TtsHandle* handle) {
    auto thread = std::make_unique<VtmThread>();
    thread->handle = handle;
    thread->state = handle->state.get();
    thread->state->magic = TTS_MAGIC;
    thread->state->sample_rate = TTS_SAMPLE_RATE;
    vtm_set_sample_rate(&thread->synth, TTS_SAMPLE_RATE);
    uint16_t speaker[VTM_SPEAKER_WORDS];
    vtm_default_speaker(speaker);
    vtm_set_speaker(&thread->synth, speaker);
    handle->ready.Set();
    uint16_t packet[PACKET_WORDS_MAX] = {};
    std::optional<CTtsStageBusy> busy;  // from taking a packet until the batch is written and it waits
    for (;;) {
        if (!ReadPacket(thread.get(), packet, &busy)) return 0;
        if (thread->state->vtm_reset_request.exchange(false)) vtm_reset_state(&thread->synth);
        RunDebugSwitches(thread.get());
        RunPacket(thread.get(), packet[0], packet + 1);
    }
}
