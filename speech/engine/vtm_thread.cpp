// The VTM thread: reads packets from the VTM pipe, synthesises frames and tones into the audio output,
// and stamps index marks, sync points and visual events with the play position for the sync thread.
#include <memory>

#include "speech/engine/tts_state.h"
#include "speech/engine/vtm_synth.h"

namespace {

constexpr uint32_t PACKET_WORDS_MAX = 26;  // head word and a frame
constexpr uint16_t NO_VISUAL = 0x7FFF;

struct VtmThread {
    TtsHandle* handle;
    TtsEngineState* state;
    VtmState synth;
    uint16_t last_visual = 0;
};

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

uint32_t PositionWord(TtsHandle* handle) {
    int64_t position = GetPlayPosition(handle);
    return position < 0 ? TTS_POSITION_UNKNOWN : static_cast<uint32_t>(position);
}

void PostVisual(VtmThread* t, uint16_t phoneme, uint32_t duration_ms) {
    uint32_t packet[5] = {SYNC_PACKET_VISUAL, PositionWord(t->handle), phoneme, duration_ms,
                          tts_phoneme_visual_code(phoneme)};
    write_pipe(t->state->sync_pipe, packet, 5);
}

void OutputSamples(VtmThread* t, const int16_t* samples, int count, uint16_t phoneme,
                   uint16_t duration_frames) {
    if (phoneme == NO_VISUAL) phoneme = 0;
    if (phoneme != t->last_visual) {
        t->last_visual = phoneme;
        PostVisual(t, phoneme, static_cast<uint32_t>(duration_frames) * 64 / 10);
    }
    if (t->handle->output_mode != TTS_OUTPUT_AUDIO || !t->handle->audio) return;
    uint32_t bytes = static_cast<uint32_t>(count) * 2;
    if (audio_write(t->handle->audio, samples, bytes) == 0) AddPlayPosition(t->handle, bytes);
}

void RunFrame(VtmThread* t, const uint16_t* words) {
    if (t->state->discard) {
        SetPlayPosition(t->handle, -1);
        return;
    }
    int count = vtm_synthesize_frame(&t->synth, words);
    OutputSamples(t, t->synth.samples, count, words[VTM_PHONEME], words[VTM_DURATION]);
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
                 OutputSamples(t, samples, count, NO_VISUAL, 0);
                 return true;
             });
}

void RunIndex(VtmThread* t, uint16_t head, const uint16_t* words) {
    if (t->state->discard) return;
    uint32_t packet[4] = {head, words[0], words[1], PositionWord(t->handle)};
    write_pipe(t->state->sync_pipe, packet, 4);
}

void RunSync(VtmThread* t) {
    if (t->state->discard) return;
    uint32_t packet[2] = {VTM_PACKET_SYNC, PositionWord(t->handle)};
    write_pipe(t->state->sync_pipe, packet, 2);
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
            RunSync(t);
            break;
        default:  // clause end and unknown types: one word, no effect
            break;
    }
}

uint32_t PacketWords(uint16_t head) {
    return 1 + FollowingWords(PacketType(head));
}

// Reads one whole packet (head word first) under the VTM pipe lock, so that a drain never takes half of
// one; after a drain it waits again. False when the pipe was killed.
bool ReadPacket(TtsEngineState* state, uint16_t* packet, std::optional<CTtsStageBusy>* busy) {
    for (;;) {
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
    for (;;) {
        std::optional<CTtsStageBusy> busy;
        if (!ReadPacket(thread->state, packet, &busy)) return 0;
        if (thread->state->vtm_reset_request.exchange(false)) vtm_reset_state(&thread->synth);
        RunPacket(thread.get(), packet[0], packet + 1);
    }
}
