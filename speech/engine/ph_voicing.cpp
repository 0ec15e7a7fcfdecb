// Voicing-period generator: pitch contour, pitch commands, segmental perturbation, glottal dips,
// flutter and singing, into the frame's pitch and voicing period.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "speech/engine/cmd_phonemes.h"
#include "speech/engine/ph_tracks.h"
#include "speech/engine/ph_voice_data.h"

namespace {

// Each contour row holds 17 points, the bounds of 16 steps, so AdvanceContour may read up to index
// 16 and no further.
constexpr int CONTOUR_STEPS = 16;
// Pitch is held in tenths of Hz throughout, so the limits are 50 Hz and 512.1 Hz. The upper one
// lies just above the highest entry of NOTES.
constexpr int32_t MIN_PITCH = 500;
constexpr int32_t MAX_PITCH = 5121;
// Must stay negative and more than 7 frames away from any phone_frame (which does not fall below
// -3), so that neither the dip in ph_voicing_period nor the sign tests in EnterPhone take it for a
// real mark.
constexpr int32_t NO_MARK = -200;
constexpr uint32_t PH_SWITCH_LOG_PHONES = 0x008;  // debug switch 2008
constexpr uint32_t PH_LOG_OUTPUT_PHONES = 0x20;   // the log option outphon

// Contours A-E (tenths of Hz), read in 16 equal steps over the clause.
constexpr int16_t MALE_CONTOURS[5][17] = {
    {1157, 1145, 1139, 1127, 1113, 1109, 1095, 1082, 1079, 1065, 1053, 1040, 1038, 1024, 980, 952, 863},
    {1157, 1145, 1139, 1127, 1113, 1109, 1085, 1062, 1049, 1035, 1023, 1015, 1005, 1010, 1017, 1024, 1030},
    {1217, 1245, 1269, 1277, 1273, 1309, 1255, 1242, 1239, 1225, 1213, 1200, 1198, 1184, 1140, 1012, 1003},
    {1187, 1165, 1139, 1127, 1113, 1109, 1095, 1082, 1079, 1065, 1053, 940, 938, 924, 1010, 1014, 1018},
    {1160, 1150, 1140, 1152, 1132, 1140, 1130, 1124, 1110, 1100, 1090, 1090, 1080, 1080, 1070, 1070, 1060},
};
constexpr int16_t FEMALE_CONTOURS[5][17] = {
    {1887, 1865, 1839, 1827, 1813, 1809, 1795, 1782, 1779, 1765, 1763, 1750, 1738, 1714, 1700, 1694, 1678},
    {1887, 1865, 1839, 1827, 1813, 1809, 1785, 1762, 1749, 1725, 1703, 1710, 1718, 1764, 1750, 1744, 1738},
    {1887, 1865, 1839, 1827, 1813, 1809, 1785, 1762, 1749, 1725, 1706, 1986, 1966, 1944, 1910, 1884, 1858},
    {1887, 1865, 1839, 1827, 1813, 1809, 1785, 1762, 1749, 1725, 1703, 1980, 1968, 1944, 1960, 1974, 1718},
    {1890, 1880, 1880, 1870, 1870, 1860, 1860, 1854, 1858, 1844, 1840, 1830, 1830, 1820, 1820, 1812, 1810},
};
enum { CONTOUR_A, CONTOUR_B, CONTOUR_C, CONTOUR_D, CONTOUR_E };

// Semitones in tenths of Hz over three octaves: the value doubles every 12 entries (640, 1280,
// 2560, 5120).
constexpr int16_t NOTES[37] = {640,  678,  718,  761,  806,  854,  905,  959,  1016, 1076, 1140, 1208, 1280,
                               1356, 1437, 1522, 1613, 1709, 1810, 1918, 2032, 2152, 2280, 2416, 2560, 2712,
                               2874, 3044, 3226, 3418, 3620, 3836, 4064, 4304, 4560, 4832, 5120};

constexpr int16_t COSINE_QUARTER[17] = {164, 163, 161, 158, 154, 148, 141, 132, 123,
                                        112, 100, 86,  72,  56,  38,  20,  0};

// A full turn is 4096, read in 64 steps from a quarter-wave table by symmetry. Phase 1088 gives
// index 17, the mirror of 15, so -20; the second half turn is the first one negated. The peak is
// 164.
int32_t Cosine(int32_t phase) {
    const int index = std::clamp(phase, 0, 4096) / 64;
    if (index == 64) return 0;
    if (index >= 32) return -Cosine((index - 32) * 64);
    if (index > 16) return -COSINE_QUARTER[32 - index];
    return COSINE_QUARTER[index];
}

// a / b rounded away from zero; b at least 1.
int32_t DivideAway(int32_t a, int32_t b) {
    // The frame counts passed as b can be zero or negative; this keeps the division defined.
    b = std::max(1, b);
    // 10 / 4 gives 3 and -10 / 4 gives -3, so a nonzero distance never yields a zero step.
    return a >= 0 ? (a + b - 1) / b : -((-a + b - 1) / b);
}

bool IsVoiced(int code) {
    return (ph_phone_features(code) & PHF_VOICED) != 0;
}

// Called from StartClause only on a full reset (command_index -2) or when the speaker's parameters
// changed. Otherwise filter states, step sum and glide carry over from one clause to the next.
void ClearVoiceFilters(PhState* state) {
    PhVoicingState& g = state->voicing;
    const bool male = state->voice.male;
    std::memcpy(g.contours, male ? MALE_CONTOURS : FEMALE_CONTOURS, sizeof g.contours);
    g.impulse = g.impulse_decay = g.impulse_frames = 0;
    g.step_sum = 0;
    g.glide = g.glide_increment = g.glide_remaining = 0;
    g.raise_value = 0;
    g.filter_coef = state->voice.filter_coef > 0 ? state->voice.filter_coef : 2250;
    // The smoothing starts settled on the contour's level, so a first vowel does not rise from 50 Hz.
    const int32_t level = male ? g.contours[CONTOUR_E][0] : g.contours[CONTOUR_E][0] / 2;
    // The filter states are kept at 8 times the pitch. The female level is halved because
    // IntonationPitch filters half the pitch and doubles the result.
    g.command_y1 = g.command_y2 = 8 * level;
    g.perturbation_y1 = g.perturbation_y2 = 0;
    g.voiced_perturbation = g.voiceless_perturbation = 0;
    std::memcpy(g.loaded_speaker, state->speaker, sizeof g.loaded_speaker);
    g.command_index = -1;
}

// Reads last_clause_type, so StartClause must call this before it stores the new type. A short
// comma clause gets B, but A when the clause before it also ended in a comma.
int ChooseContour(const PhState* state) {
    const PhVoicingState& g = state->voicing;
    const int size = state->clause.size;
    switch (state->clause.type) {
        case CLAUSE_PERIOD:
            return size >= 2 ? CONTOUR_A : CONTOUR_E;
        case CLAUSE_COMMA:
            if (size > 4) return CONTOUR_A;
            return g.last_clause_type == CLAUSE_COMMA ? CONTOUR_A : CONTOUR_B;
        case CLAUSE_EXCLAMATION:
            return size >= 3 ? CONTOUR_A : CONTOUR_C;
        case CLAUSE_QUESTION:
            return CONTOUR_D;
    }
    return CONTOUR_A;
}

void StartClause(PhState* state) {
    PhVoicingState& g = state->voicing;
    if (g.command_index == -2 || std::memcmp(g.loaded_speaker, state->speaker, sizeof g.loaded_speaker) != 0)
        ClearVoiceFilters(state);
    g.contour_table = ChooseContour(state);
    g.last_clause_type = state->clause.type;
    // The running contour is kept in quarters of a tenth of Hz, so that slow changes per frame are
    // not lost to integer division.
    g.contour = 4 * g.contours[g.contour_table][0];
    g.contour_change = 0;
    g.step_index = 0;
    g.raise_value = 0;
    int32_t frames = 0;
    for (int i = 0; i < state->phones.count; ++i)
        frames += std::max<int16_t>(0, state->phones.duration[i]);
    // At least 1, since AdvanceContour divides by it.
    g.clause_frames = std::max(1, frames);
    g.clause_frame = 0;
    g.command_index = 0;
    g.frames_to_command = state->pitch_command_count > 0 ? state->pitch_commands[0].time : 0;
    // No phone entered yet: ph_segment_timing enters phone 0 on this clause's first frame. The
    // frame count starts at -3, the same value a phone starts with when the generator moves into
    // it 3 frames early.
    g.phone = -1;
    g.phone_frame = -3;
    g.glottal_mark = g.next_glottal_mark = NO_MARK;
    // Notes glide from the pitch last spoken, not from a fixed level.
    g.note_pitch = g.pitch;
}

void RunCommand(PhState* state, const PhPitchCommand& command) {
    PhVoicingState& g = state->voicing;
    // In this mode the kind of a command is ignored and its amplitude is always taken as a note or
    // pitch.
    if (state->clause.pitch_mode == 6) {
        ph_note_command(state, command.amplitude);
        return;
    }
    const int32_t value = command.amplitude;
    switch (command.kind) {
        case PITCH_TARGET:
            ph_note_command(state, value);
            break;
        case PITCH_IMPULSE:
            // IntonationPitch adds the decay and then halves it each frame, so a male impulse of
            // 400 gives 500, 550, 575 and levels off near 600 until its frames run out. With the
            // default coefficient 2250 the count is 20 - 3 = 17; a faster filter gets a shorter
            // impulse.
            g.impulse = state->voice.male ? value : 2 * value;
            g.impulse_decay = value / 4;
            g.impulse_frames = std::max(1, 20 - (g.filter_coef - 1300) / 256);
            break;
        case PITCH_STEP:
            g.step_sum += value;
            // A step in the opposite direction ends a running impulse, so the two do not work
            // against each other.
            if (g.impulse_frames > 0 && (g.impulse > 0) != (value > 0))
                g.impulse = g.impulse_decay = g.impulse_frames = 0;
            break;
        case PITCH_RESET:
            g.step_sum = 0;
            g.glide = g.glide_increment = g.glide_remaining = 0;
            break;
        case PITCH_LOWER:
            // Assertiveness is a fraction of 4096. The sum lasts until the next clause starts;
            // PITCH_RESET does not clear it.
            g.raise_value += value * state->voice.assertiveness / 4096;
            break;
        case PITCH_GLIDE:
            g.glide_remaining = value;
            g.glide_increment = value / std::max<int16_t>(1, command.settling);
            break;
        default:
            break;
    }
}

// Each time counts from the command before it, so commands with time 0 run in the same frame. A
// first command with time 3 runs at clause frame 3, after three decrements.
void RunDueCommands(PhState* state) {
    PhVoicingState& g = state->voicing;
    const int count = std::min(state->pitch_command_count, PH_MAX_PITCH_COMMANDS);
    while (g.command_index < count && g.frames_to_command <= 0) {
        RunCommand(state, state->pitch_commands[g.command_index]);
        ++g.command_index;
        if (g.command_index < count)
            g.frames_to_command += std::max<int16_t>(0, state->pitch_commands[g.command_index].time);
    }
    --g.frames_to_command;
}

void AdvanceContour(PhVoicingState& g) {
    // Step k starts at the first frame f with 16 f >= k N.
    if (g.step_index < CONTOUR_STEPS && CONTOUR_STEPS * g.clause_frame >= g.step_index * g.clause_frames) {
        ++g.step_index;
        const int32_t next = g.contours[g.contour_table][g.step_index];
        // The distance times 4 (quarter units), spread over a sixteenth of the clause, gives the
        // factor 64. From 1157 to 1145 over 160 frames: 12 * 64 / 160 = 4 quarters per frame.
        // Starting from the value actually reached, not from the table, keeps rounding errors from
        // adding up over the steps.
        g.contour_change = (g.contour / 4 - next) * 64 / g.clause_frames;
    }
    g.contour -= g.contour_change;
}

void AdvanceGlide(PhVoicingState& g) {
    if (g.glide_increment == 0) return;
    if (std::abs(g.glide_increment) >= std::abs(g.glide_remaining)) {
        g.glide_increment = 0;
        return;
    }
    // The amount moved stays in glide as a lasting offset to the pitch until PITCH_RESET or
    // ClearVoiceFilters.
    g.glide += g.glide_increment;
    g.glide_remaining -= g.glide_increment;
}

// Sums impulse, steps and contour, smooths them, then adds perturbation and glide unsmoothed by
// the pitch filter. It reads F1 from the frame, so that must already be written for this frame.
int32_t IntonationPitch(PhState* state) {
    PhVoicingState& g = state->voicing;
    if (g.impulse_frames > 0) {
        g.impulse += g.impulse_decay;
        g.impulse_decay /= 2;
        if (--g.impulse_frames == 0) g.impulse = g.impulse_decay = 0;
    }
    int32_t contour_part = g.contour / 4;
    if (state->voice.male || contour_part > 500) contour_part += g.raise_value;
    // A higher F1 lowers the pitch. For a male voice 350 is neutral and 700 takes off 175, that is
    // 17.5 Hz.
    const int32_t f1 = state->frame[VTM_F1];
    int32_t smoothed;
    if (state->voice.male) {
        smoothed = ph_pitch_filter(&g, 175 - f1 / 2 + g.impulse + g.step_sum + contour_part);
    } else {
        smoothed = 2 * ph_pitch_filter(&g, ((38 - f1) / 2 + g.impulse + g.step_sum + contour_part) / 2);
    }
    int32_t pitch = smoothed + ph_perturbation_filter(&g) + g.glide;
    g.voicing_correction1 = 0;
    // True in the last four frames of the clause, where a longer male statement drops to half its
    // pitch.
    const bool clause_end = g.clause_frames - g.clause_frame <= 4;
    if (state->voice.male && clause_end && state->clause.type == CLAUSE_PERIOD && state->clause.size >= 6) {
        pitch /= 2;
        g.voicing_correction1 = -6;
    }
    return pitch;
}

// The pitch stage asks a word-initial vowel to begin with a glottal onset; a stop before it is released
// into the vowel, so only a continuant or a vowel takes the dip at their boundary.
bool GlottalOnsetAsked(const PhState* state, int phone) {
    return phone < state->phones.count && (state->phones.features[phone] & FW_GLOTTAL_ONSET);
}

void EnterPhone(PhState* state, int phone) {
    PhVoicingState& g = state->voicing;
    g.phone = phone;
    const int code = ph_code_at(state, phone);
    int32_t value = ph_voice_set(state).perturbation[code];
    if ((state->phones.features[phone] & FW_STRESS) == 0) value /= 2;
    // Only one of the two inputs is ever set: ph_perturbation_filter lets the voiced one decay but
    // holds the voiceless one until the next phone.
    if (IsVoiced(code)) {
        g.voiced_perturbation = value;
        g.voiceless_perturbation = 0;
    } else {
        g.voiceless_perturbation = value;
        g.voiced_perturbation = 0;
    }
    // A positive mark is the old phone's end, which is frame 0 of the new one. Moving it to 0
    // keeps the distance unchanged: frame 17 of 20 and frame -3 are both 3 frames away. A mark
    // already at 0 belonged to the old phone's start and is dropped.
    if (g.glottal_mark > 0) {
        g.glottal_mark = 0;
    } else if (g.glottal_mark == 0) {
        g.glottal_mark = NO_MARK;
    }
    const int following = ph_code_at(state, phone + 1);
    const uint16_t features = ph_phone_features(code);
    const uint32_t boundary = state->phones.features[phone] & FW_BOUNDARY;
    const bool vowel_next = ph_phone_features(following) & PHF_VOWEL;
    const bool vowel_onset = vowel_next && (features & PHF_SYLLABIC) && boundary >= BK_PHRASE;
    const bool word_onset =
        vowel_next && boundary >= BK_WORD && GlottalOnsetAsked(state, phone + 1) &&
        ((features & PHF_SYLLABIC) ? (features & PHF_VOWEL) != 0 : !(features & PHF_STOP));
    const bool glottal = (ph_place(code) | ph_place(following)) & PLACE_GLOTTAL;
    // Only prepared here; ph_segment_timing puts it into force later, so the dip at this phone's
    // start can finish first.
    g.next_glottal_mark = vowel_onset || word_onset || glottal ? state->phones.duration[phone] : NO_MARK;
}

// Frame of the generator's phone at which it moves on to the next phone.
int32_t MovePoint(const PhState* state, int phone) {
    const int code = ph_code_at(state, phone);
    const int32_t length = state->phones.duration[phone];
    // The generator lingers in a voiceless phone beyond its end: a stressed stop of 10 frames is
    // left at frame 15, so the next phone begins at its frame 5.
    if (!IsVoiced(code) && code != PHN_SIL) {
        if (!(ph_phone_features(code) & PHF_STOP)) return length + 1;
        return length + ((state->phones.features[phone] & FW_STRESS) == 0 ? 3 : 5);
    }
    return IsVoiced(ph_code_at(state, phone + 1)) ? length - 3 : length;
}

}  // namespace

// Values up to 37 are note numbers, larger ones are Hz, both also accepted with 2000 added: 2005
// is note 5 (80.6 Hz), 120 is 120 Hz. Only note numbers turn on vibrato.
void ph_note_command(PhState* state, int value) {
    PhVoicingState& g = state->voicing;
    if (value >= 2000) value -= 2000;
    g.note_accumulated = 0;
    if (value <= 37) {
        g.note_target = NOTES[std::clamp(value, 1, 37) - 1];
        g.vibrato = true;
        // A quarter of the distance, in quarter units, moves a sixteenth of it per frame: 640 to
        // 1280 takes 16 frames.
        g.note_step = (g.note_target - g.note_pitch) / 4;
        return;
    }
    g.note_target = std::clamp(value * 10, MIN_PITCH, MAX_PITCH);
    g.vibrato = false;
    int32_t frames;
    if (state->clause.pitch_mode == 6) {
        frames = g.frames_to_command;
    } else {
        // Before the first phone is entered g.phone is -1, so this picks phone 0.
        const int next = g.phone + 1;
        frames = next >= 0 && next < state->phones.count ? state->phones.duration[next] : 1;
    }
    g.note_step = DivideAway(4 * (g.note_target - g.note_pitch), frames);
}

void ph_note_glide(PhVoicingState* g) {
    g->note_accumulated += g->note_step;
    // Whole units move the pitch and the remainder is carried: a step of 14 moves 3, then 4.
    const int32_t move = g->note_accumulated / 4;
    g->note_accumulated -= 4 * move;
    const int32_t before = g->note_pitch;
    g->note_pitch += move;
    // The product is zero or negative once the target is reached or crossed; the pitch then snaps
    // to it and the glide stops.
    if ((before - g->note_target) * (g->note_pitch - g->note_target) <= 0) {
        g->note_pitch = g->note_target;
        g->note_step = 0;
        g->note_accumulated = 0;
    }
}

// Two one-pole low-passes in series, each closing c / 16384 of its gap per frame. From rest, an
// input of 1000 with c = 2250 gives y1 = 1098, y2 = 150 and an output of 18.
int32_t ph_pitch_filter(PhVoicingState* g, int32_t input) {
    const int64_t c = g->filter_coef;
    g->command_y1 = static_cast<int32_t>((input * 8 * c + g->command_y1 * (16384 - c)) / 16384);
    g->command_y2 = static_cast<int32_t>((g->command_y1 * c + g->command_y2 * (16384 - c)) / 16384);
    return g->command_y2 / 8;
}

int32_t ph_perturbation_filter(PhVoicingState* g) {
    g->voiced_perturbation = g->voiced_perturbation * 251 / 256;
    // 24000 is 8 * 3000, so this stage settles at 8 times its input, the same scale as the
    // voiceless value added to the second stage.
    g->perturbation_y1 = (g->voiced_perturbation * 24000 + g->perturbation_y1 * 13384) / 16384;
    g->perturbation_y2 =
        ((g->perturbation_y1 + 8 * g->voiceless_perturbation) * 3000 + g->perturbation_y2 * 13384) / 16384;
    return g->perturbation_y2 / 8;
}

void ph_segment_timing(PhState* state) {
    PhVoicingState& g = state->voicing;
    if (state->phones.count <= 0) return;
    int phone = g.phone;
    if (phone < 0) {
        phone = 0;
        EnterPhone(state, phone);
    }
    // A loop, since short phones can be passed within one frame. The last phone is never left. The
    // old phone's duration must come off before EnterPhone, which moves the glottal mark to match.
    while (phone + 1 < state->phones.count && g.phone_frame >= MovePoint(state, phone)) {
        g.phone_frame -= state->phones.duration[phone];
        EnterPhone(state, ++phone);
    }
    // The generator leaves a phone at its move point, 3 frames early before a voiced phone: its last
    // frame is the one before that point (a phone shorter than 9 frames has no frame 8).
    const int32_t last_frame =
        phone + 1 < state->phones.count ? MovePoint(state, phone) - 1 : state->phones.duration[phone] - 1;
    // The dip reaches 7 frames, so at frame 8 the one around this phone's start is over and the
    // mark for its end can replace it.
    if (g.phone_frame == 8 || g.phone_frame == last_frame) g.glottal_mark = g.next_glottal_mark;
}

void ph_log_phoneme(PhState* state) {
    const int phone = state->phone_index;
    // Uses the frame loop's phone index, which can differ from voicing.phone because the generator
    // moves early or late.
    if (phone < 0 || phone >= state->phones.count) return;
    char line[48];
    std::snprintf(line, sizeof line, "%s %d %d\n",
                  std::string(cmd_phoneme_name(state->phones.code[phone])).c_str(),
                  state->phone_duration * 71 / 10, state->voicing.pitch / 10);
    ph_write_log(state, line);
}

// The period counts units of 1/40000 s: 100 Hz is 1000, giving 400. Clamping here also covers mode
// 4, which scales the pitch after the caller's own clamp.
int32_t ph_voicing_period_of(int32_t pitch) {
    return 400 * 1000 / std::clamp(pitch, MIN_PITCH, MAX_PITCH);
}

// Runs once per frame. Commands, contour, glide and phone timing must advance before the pitch is
// computed from them, and the frame counters move on last, so the first frame sees clause_frame 0.
void ph_voicing_period(PhState* state) {
    PhVoicingState& g = state->voicing;
    if (g.command_index < 0) StartClause(state);
    const int mode = state->clause.pitch_mode;
    RunDueCommands(state);
    AdvanceContour(g);
    AdvanceGlide(g);
    ph_segment_timing(state);
    int32_t pitch;
    if (mode <= 3) {
        pitch = IntonationPitch(state);
    } else {
        ph_note_glide(&g);
        pitch = g.note_pitch;
        if (g.vibrato) {
            // At most 20 tenths, so the vibrato swings 2 Hz either way, one cycle in about 25
            // frames.
            pitch += Cosine(g.vibrato_phase) / 8;
            g.vibrato_phase = (g.vibrato_phase + 165) % 4096;
        }
        g.voicing_correction1 = 0;
    }
    const int32_t distance = std::abs(g.phone_frame - g.glottal_mark);
    // The dip is 55 Hz deep at the mark and shrinks by 7 Hz per frame, to 6 Hz at distance 7. In
    // the intonation modes the range scaling below applies to it as well.
    if (distance <= 7) pitch += 70 * distance - 550;
    g.voicing_correction2 = distance <= 5 ? 6 - distance : 0;
    const bool exclamation = state->clause.type == CLAUSE_EXCLAMATION;
    if (mode <= 3) {
        // Two unequal rates, about 31 and 52 frames per cycle, keep the wobble from repeating
        // quickly.
        g.flutter_phase1 = (g.flutter_phase1 + 131) % 4096;
        g.flutter_phase2 = (g.flutter_phase2 + 79) % 4096;
        const int32_t wobble = Cosine(g.flutter_phase1) - Cosine(g.flutter_phase2);
        const int32_t flutter = ph_voice_set(state).flutter;
        pitch += wobble * flutter / 16384;
        if (exclamation) {
            pitch += g.exclamation_offset * wobble / 16384;
            // The sign flips every frame, so the exclamation term alternates between raising and
            // lowering the pitch.
            g.exclamation_offset = -g.exclamation_offset;
        }
        const int32_t reference = state->voice.male ? 1000 : 1800;
        const int32_t range = state->voice.pitch_range + (exclamation ? 1000 : 0);
        // Scales the distance from the reference, then recentres on the speaker's average: a male
        // pitch of 1100 with range 2048 and average 1220 gives 1220 + 50 = 1270.
        pitch = state->voice.average_pitch + range * (pitch - reference) / 4096;
    }
    pitch = std::clamp(pitch, MIN_PITCH, MAX_PITCH);
    if (mode == 4) pitch = pitch * 4190 / 4096;
    g.pitch = pitch;
    state->frame[VTM_PERIOD] = static_cast<uint16_t>(ph_voicing_period_of(pitch));
    if (state->frame_in_phone == 0 && state->engine &&
        ((state->engine->log_flags & PH_LOG_OUTPUT_PHONES) || ph_debug_switch(state, PH_SWITCH_LOG_PHONES)))
        ph_log_phoneme(state);
    ++g.phone_frame;
    ++g.clause_frame;
}
