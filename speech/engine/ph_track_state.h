// State of the phonetics stage's frame making, kept in PhState: the sixteen parameter tracks with the
// set-up context of the current phone, and the voicing-period generator. The functions are in
// ph_tracks.h.
#pragma once

#include <cstdint>

constexpr int PH_TRACKS = 17;  // 0 is the voicing period, 1-16 are the parameter tracks
constexpr int PH_MAX_SEGMENT_PAIRS = 8;

enum EPhTrackKind : uint8_t {
    TRACK_SOURCE = 0,
    TRACK_NASAL_ZERO = 1,
    TRACK_AMPLITUDE = 2,
    TRACK_FORMANT = 3,
    TRACK_BANDWIDTH = 4
};

enum EPhTrack : uint8_t {
    TR_F1 = 1,
    TR_F2,
    TR_F3,
    TR_FZ,
    TR_B1,
    TR_B2,
    TR_B3,
    TR_AV,
    TR_AH,
    TR_A2,
    TR_A3,
    TR_A4,
    TR_A5,
    TR_A6,
    TR_AB,
    TR_TILT
};

// Vowel colour classes of a phone's start and end.
constexpr int CLASS_FRONT = 1;
constexpr int CLASS_CENTRAL = 2;
constexpr int CLASS_BACK = 3;
constexpr int CLASS_CONSONANT = 4;
constexpr int CLASS_ROUNDED = 5;

// Place bits.
constexpr uint16_t PLACE_LABIAL = 0x01;
constexpr uint16_t PLACE_DENTAL = 0x02;
constexpr uint16_t PLACE_PALATAL = 0x04;
constexpr uint16_t PLACE_ALVEOLAR = 0x08;
constexpr uint16_t PLACE_VELAR = 0x10;
constexpr uint16_t PLACE_GLOTTAL = 0x20;
constexpr uint16_t PLACE_GLIDE_AFTER = 0x40;   // a palatal glide ends the phone (yu, yx)
constexpr uint16_t PLACE_GLIDE_BEFORE = 0x80;  // a palatal glide starts the phone (iy, ey, yx)

struct PhSegmentPair {
    int32_t switch_frame = 0;
    int32_t slope = 0;  // eighths per frame
};

struct PhTrack {
    int32_t base = 0;
    int32_t next_switch = 0;
    int32_t slope = 0;
    int32_t accumulated = 0;
    int32_t offset = 0;  // begin transition, decays to 0
    int32_t decrement = 0;
    int32_t end_accumulator = 0;  // end transition, grows from end_start on
    int32_t end_increment = 0;
    int32_t end_start = 0;
    int32_t hold_frame = 0;  // the slot holds hold_value before this frame
    int32_t hold_value = 0;
    int32_t next_target = 0;
    int32_t previous_end = 0;
    int32_t end_value = 0;
    PhSegmentPair pairs[PH_MAX_SEGMENT_PAIRS];
    int pair_count = 0;
    int next_pair = 0;
};

// The context of the phone being set up and the transition being computed.
struct PhSetupContext {
    int index = 0;
    uint8_t previous = 0, current = 0, next = 0, after = 0;  // phone codes, 0 beyond the clause
    uint16_t previous_ph = 0, current_ph = 0, next_ph = 0, after_ph = 0;
    uint32_t previous_word = 0, current_word = 0, next_word = 0, after_word = 0;
    uint32_t two_back_word = 0;
    uint8_t two_back = 0;
    int inherent = 1;  // inherent duration, frames
    int duration = 0;  // M, frames
    int32_t ratio = 16384;
    int32_t begin_factor = 16384;
    int32_t end_factor = 14784;
    // Working record of the current track.
    int track = 0;
    EPhTrackKind kind = TRACK_SOURCE;
    int32_t boundary = 0;
    int32_t length = 0;
};

struct PhTrackState {
    PhTrack tracks[PH_TRACKS];
    PhSetupContext context;
    // Second F2 movement across a short consonant: pending amount and length, then the running pair.
    int32_t pending_amount = 0;
    int32_t pending_length = 0;
    int32_t f2_offset = 0;
    int32_t f2_decrement = 0;
    int32_t f2_accumulator = 0;
    int32_t f2_increment = 0;
    int32_t f2_start = 0;
    bool laryngeal = false;
    int32_t laryngeal_ramp = 0;
    int32_t laryngeal_count = 0;
    bool started = false;       // end values set for the first clause
    int last_setup_index = -1;  // phone index of the last set-up; a smaller or equal one starts a clause
};

// The voicing-period generator's state.
struct PhVoicingState {
    int command_index = -2;  // -2 first clause after a voice change, -1 clause start
    int32_t frames_to_command = 0;
    int16_t contours[5][17] = {};
    int contour_table = 0;
    int step_index = 0;
    int32_t contour = 0;  // quarters of tenths of Hz
    int32_t contour_change = 0;
    int32_t clause_frames = 1;  // N
    int32_t clause_frame = 0;
    int32_t impulse = 0, impulse_decay = 0, impulse_frames = 0;
    int32_t step_sum = 0;
    int32_t glide = 0, glide_increment = 0, glide_remaining = 0;
    int32_t raise_value = 0;  // kind-4 commands, contour part raise
    int32_t filter_coef = 2250;
    int32_t command_y1 = 0, command_y2 = 0;
    int32_t perturbation_y1 = 0, perturbation_y2 = 0;
    int32_t voiced_perturbation = 0, voiceless_perturbation = 0;
    int32_t note_target = 0, note_step = 0, note_accumulated = 0;
    int32_t note_pitch = 1000;  // the sung pitch of the note modes
    bool vibrato = false;
    int32_t vibrato_phase = 0;
    int32_t flutter_phase1 = 0, flutter_phase2 = 0;
    int32_t exclamation_offset = 305;
    int phone = -1;           // the generator's own phone index
    int32_t phone_frame = 0;  // its frame count in that phone
    int32_t glottal_mark = -200, next_glottal_mark = -200;
    int32_t pitch = 1000;  // tenths of Hz
    int32_t voicing_correction1 = 0, voicing_correction2 = 0;
    int last_clause_type = -1;
    int16_t loaded_speaker[34] = {};
};
