// The clause pipeline of the phonetics stage (input conversion, allophones, durations, one consonant for
// two like ones across a word boundary, pitch commands) and its frame loop, which sends one parameter frame
// every 6.4 ms into the VTM pipe; and the thread entry that owns the stage's state.
#include <memory>

#include "speech/engine/ls_tables.h"
#include "speech/engine/ph_state.h"
#include "speech/engine/ph_tracks.h"
#include "speech/engine/vtm_packets.h"

namespace {

constexpr int SOURCE_SLOTS[] = {VTM_ASPIRATION, VTM_A2, VTM_A3, VTM_A4, VTM_A5, VTM_A6, VTM_BYPASS, VTM_AV};
// Slots of a frame that are filled in from the following frame's computation.
constexpr int LATE_SLOTS[] = {VTM_TILT, VTM_PERIOD, VTM_AV};

bool HasSource(const uint16_t* frame) {
    for (int slot : SOURCE_SLOTS)
        if (frame[slot] != 0) return true;
    return false;
}

void SendHeldFrame(PhState* state) {
    std::vector<uint16_t> packet = vtm_alloc_packet(VTM_PACKET_FRAME);
    std::copy(state->held_frame, state->held_frame + VTM_FRAME_WORDS, packet.begin() + 1);
    if (HasSource(state->held_frame)) ++state->source_frames;
    vtm_send_packet(state->engine, packet);
    ++state->frame_position;
}

// Sends the held frame with its late slots taken from the frame just computed, then holds that frame.
void SendFrame(PhState* state) {
    if (state->frame_held) {
        for (int slot : LATE_SLOTS)
            state->held_frame[slot] = state->frame[slot];
        SendHeldFrame(state);
    }
    std::copy(state->frame, state->frame + VTM_FRAME_WORDS, state->held_frame);
    state->frame_held = true;
}

void ReleaseIndexMarks(PhState* state, int32_t phone) {
    TtsEngineState* engine = state->engine;
    if (!engine->discard) ph_flush_due_index_marks(&engine->index_marks, phone, engine->vtm_pipe);
}

// Moves to the next phone when the current one is used up; false after the last phone. *finished is the
// last phone that ended, or -1.
bool AdvancePhone(PhState* state, int* finished) {
    *finished = -1;
    while (state->frame_in_phone >= state->phone_duration) {
        if (state->phone_index >= 0) *finished = state->phone_index;
        ++state->phone_index;
        if (state->phone_index >= state->phones.count) return false;
        state->frame_in_phone -= state->phone_duration;
        state->phone_duration = state->phones.duration[state->phone_index];
        state->frame[VTM_PHONEME] = state->phones.code[state->phone_index];
        state->frame[VTM_DURATION] = static_cast<uint16_t>(state->phone_duration);
        ph_setup_phone(state);
    }
    return true;
}

// Index marks are released between the last frame of the phone they follow and the next frame.
void RunFrameLoop(PhState* state) {
    state->phone_index = -1;
    state->frame_in_phone = -1;
    state->phone_duration = 0;
    state->frame_held = false;
    state->transition_start = state->phones.count > 0 ? state->phones.transition[0] : 0;
    bool silent = ph_debug_switch(state, 0x800);
    ReleaseIndexMarks(state, -1);
    for (;;) {
        if (state->engine->discard) {
            state->frame_held = false;
            ph_reset_tracks(state);
            return;
        }
        ++state->frame_in_phone;
        int finished = -1;
        bool more = AdvancePhone(state, &finished);
        if (!more) break;
        ph_voicing_period(state);
        ph_frame_values(state);
        if (!silent) SendFrame(state);
        if (finished >= 0) ReleaseIndexMarks(state, finished);
    }
    if (state->frame_held) SendHeldFrame(state);
    state->frame_held = false;
    int last = state->phones.count - 1;
    if (last >= 0) {
        state->phones.user_duration[last] = 0;
        state->phones.user_pitch[last] = 0;
    }
}

// The first of two like consonants across a word boundary ("this sentence", "want to", "big game") is
// not said apart: the two make one long consonant with one release. The second keeps its place at the
// head of its word and takes half the first one's length on top of its own.
bool SameConsonantAcrossWords(const PhPhones& p, int i) {
    if (i + 1 >= p.count || p.code[i] != p.code[i + 1] || p.code[i] == PH_SIL) return false;
    if (ph_phone_features(p.code[i]) & PHF_SYLLABIC) return false;
    return (p.features[i + 1] & FW_WORD_INITIAL) && (p.features[i] & FW_BOUNDARY) >= BK_WORD;
}

void MergeDoubledConsonants(PhState* state) {
    PhPhones& p = state->phones;
    for (int i = 0; i + 1 < p.count; ++i) {
        if (!SameConsonantAcrossWords(p, i) || p.user_duration[i] != 0) continue;
        p.duration[i + 1] = static_cast<int16_t>(p.duration[i + 1] + p.duration[i] / 2);
        ph_remove_phone(state, i);
    }
}

}  // namespace

void ph_process_clause(PhState* state) {
    if (state->first_clause) {
        state->voice_changed = true;
        state->first_clause = false;
    }
    if (state->voice_changed) {
        ph_send_voice(state);
        state->voice_changed = false;
    }
    if (!ph_convert_input(state)) return;
    ph_allophones(state);
    state->clause.caret = false;
    ph_durations(state);
    MergeDoubledConsonants(state);
    ph_pitch_commands(state);
    if (state->clause_observer) state->clause_observer(*state);
    RunFrameLoop(state);
}

int ph_thread_main(TtsHandle* handle) {
    auto state = std::make_unique<PhState>();
    state->handle = handle;
    state->engine = handle->state.get();
    state->requests = &state->engine->ph_requests;
    state->absolute_voice = (handle->flags & TTS_FLAG_ABSOLUTE_VOICE) != 0;
    handle->ready.Set();
    ph_main_loop(state.get());
    return 0;
}
