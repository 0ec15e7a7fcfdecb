// The voice tables of the phonetics stage, made by tools/gen-voice/gen_voice.py from the readable
// tables in data/speech/voice/ (each number there carries its source).
//
// Two voice sets, male (index 0) and female (index 1), each with:
// - targets[row][phone]: F1 F2 F3 B1 B2 B3 (Hz) and the voicing amplitude (dB word). A value of 0 or
//   more is the target, -1 means no target of its own, a value below -1 is the negated index of a
//   trajectory in the set's segment store.
// - segments: trajectories y0 t1 y1 t2 y2 ... -1 (Hz, ms from the phone's start at its inherent
//   duration; y0 holds until t1, then the value glides to y1, reached at t2, and so on; the last value
//   is reached at the phone's end).
// - locus[consonant][class 0 front, 1 central, 2 back][formant F1-F3] = {locus Hz, percentage, ms};
//   all 0 where the consonant has no locus.
// - perturbation[phone]: segmental pitch perturbation (tenths of Hz); flutter: the flutter factor (Q14).
// The amplitude table is shared: a phone with a positive row number r in ph_amplitude_rows reads its
// parallel amplitudes A2 A3 A4 A5 A6 AB at r + 6 x (class - 1), class 1 front, 2 central, 3 back,
// 4 consonant or silence; a row number of 0 means no frication.
// ph_builtin_speakers[0] serves output above 8762 samples per second, [1] lower rates: ten speakers of
// 34 words (the 32 voice parameters, a spare word, the speaker number).
#pragma once

#include <cstdint>

#include "speech/engine/ph_state.h"

constexpr int PH_PHONES = 57;

enum EPhTargetRow {
    PH_ROW_F1,
    PH_ROW_F2,
    PH_ROW_F3,
    PH_ROW_B1,
    PH_ROW_B2,
    PH_ROW_B3,
    PH_ROW_AV,
    PH_TARGET_ROWS
};

struct PhLocus {
    int16_t locus, percent, ms;
};

struct PhVoiceSet {
    int16_t targets[PH_TARGET_ROWS][PH_PHONES];
    const int16_t* segments;
    int segment_words;
    PhLocus locus[PH_PHONES][3][3];
    int16_t perturbation[PH_PHONES];
    int16_t flutter;
};

extern const PhVoiceSet ph_voice_sets[2];
extern const int16_t ph_amplitude_table[];
extern const int ph_amplitude_table_size;
extern const int16_t ph_amplitude_rows[PH_PHONES];
extern const int16_t ph_builtin_speakers[2][PH_SPEAKERS][PH_SPEAKER_PARAMS];
