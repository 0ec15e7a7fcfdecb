// Frame making of the phonetics stage: the sixteen parameter tracks (formants, bandwidths, amplitudes,
// tilt), their transition and source rules, and the voicing-period generator.
//
// Entry points for the frame loop (declared in ph_state.h): at the first frame of each phone (phone
// index and duration already advanced) ph_setup_phone(state); at every frame ph_voicing_period(state)
// and then ph_frame_values(state), which fill state->frame slots 0-16 and 19-21. ph_reset_tracks(state)
// makes the next clause start from fresh track end values and reloads the pitch contours (engine reset).
//
// Units: frequencies and bandwidths in Hz, amplitudes in dB words, slopes and transition offsets in
// eighths, factors in Q14 (16384 = 1); pitch in tenths of Hz; times in 6.4-ms frames.
#pragma once

#include <cstdint>

#include "speech/engine/ph_state.h"
#include "speech/engine/ph_track_state.h"

// Phone tables.
int ph_start_class(int code);
int ph_end_class(int code);
uint16_t ph_place(int code);
int ph_burst_ms(int code);
// A word-final stop before a word that begins with a fricative has no burst of its own: the fricative's
// noise releases it. next_word is the fricative's feature word.
bool ph_released_by_fricative(int code, int next, uint32_t next_word);
// s z sh zh f v th dh: frication without a closure (not the affricates, the flaps or h).
bool ph_is_fricative(uint16_t features);
int ph_inherent_frames(int code);
EPhTrackKind ph_track_kind(int track);
// 16384 / n for n = 1..16 (16384 for 0).
int32_t ph_reciprocal(int n);
// value / frames for a transition or segment of that many frames (1 for 0 or less): by the reciprocal
// table up to 16 frames, by division beyond.
int32_t ph_divide_by_frames(int32_t value, int32_t frames);

// Tracks (ph_tracks.cpp).
// The code of phone i of the clause; silence before its start and after its end.
uint8_t ph_code_at(const PhState* state, int phone);
void ph_reset_tracks(PhState* state);
void ph_phone_context(PhState* state);
int32_t ph_phone_target(PhState* state, int track, int phone);
int32_t ph_next_target(PhState* state, int track, int phone);
int32_t ph_prev_end_target(PhState* state, int track, int phone);
int32_t ph_formant_correction(const PhState* state, int track, int phone, int segment);
int32_t ph_scale_segment_time(int32_t time_ms, int32_t inherent_frames, int32_t ratio);
// Loads the track's (switch frame, slope) list from a trajectory; sets its base and end value.
void ph_segment_list(PhState* state, int track, int list_index);
// The consonant-vowel locus rule for the current formant track; side is +1 when the consonant comes
// before the vowel, -1 after it; far is the phone beyond the consonant (-1 none).
void ph_locus(PhState* state, int consonant, int vowel, int side, int far);
const struct PhVoiceSet& ph_voice_set(const PhState* state);

// Transition and source rules (ph_transitions.cpp).
void ph_begin_transition(PhState* state);
void ph_end_transition(PhState* state);
void ph_source_setup(PhState* state);

// Voicing period (ph_voicing.cpp).
void ph_note_command(PhState* state, int value);
void ph_segment_timing(PhState* state);
int32_t ph_pitch_filter(PhVoicingState* voicing, int32_t input);
int32_t ph_perturbation_filter(PhVoicingState* voicing);
void ph_note_glide(PhVoicingState* voicing);
int32_t ph_voicing_period_of(int32_t pitch);
// Logs the current phone with its duration (ms) and pitch (Hz) as "name ms hz" (debug switch 2008).
void ph_log_phoneme(PhState* state);

// Phone codes the rules name.
enum EPhCode : uint8_t {
    PHN_SIL = 0,
    PHN_IY = 1,
    PHN_IH = 2,
    PHN_EY = 3,
    PHN_EH = 4,
    PHN_AE = 5,
    PHN_AY = 7,
    PHN_UW = 14,
    PHN_RR = 15,
    PHN_YU = 16,
    PHN_IX = 18,
    PHN_OY = 12,
    PHN_W = 24,
    PHN_R = 26,
    PHN_L = 27,
    PHN_HX = 28,
    PHN_RX = 29,
    PHN_LX = 30,
    PHN_M = 31,
    PHN_N = 32,
    PHN_NX = 33,
    PHN_EN = 36,
    PHN_F = 37,
    PHN_V = 38,
    PHN_TH = 39,
    PHN_DH = 40,
    PHN_S = 41,
    PHN_Z = 42,
    PHN_SH = 43,
    PHN_ZH = 44,
    PHN_P = 45,
    PHN_TX = 52,
    PHN_CH = 54,
    PHN_JH = 55,
};
