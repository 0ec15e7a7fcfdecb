// Parameter tracks: phone context, targets, trajectories, the locus rule, the set-up of a phone's
// tracks and their evaluation into the frame at every frame.
#include "speech/engine/ph_tracks.h"

#include <algorithm>

#include "speech/engine/ph_voice_data.h"

namespace {

constexpr int32_t PULL_FACTOR = 1638;             // 0.1
// The pull factors are fractions of 16384, the fixed-point 1 used by Pull and by the duration
// ratio.
constexpr int32_t UNSTRESSED_PULL_FACTOR = 2457;  // 0.15
constexpr int32_t F2_PULL_FACTOR = 4096;          // 0.25
constexpr int MAX_TRANSITION = 20;
// Last resort for formants and bandwidths when neither the phone nor its neighbours have a target.
// The other tracks do not read it, so their entries stay 0.
constexpr int32_t DEFAULT_TARGET[PH_TRACKS] = {0, 600, 1600, 2600, 0, 50, 150, 250};
constexpr int32_t NASAL_ZERO = 400;
constexpr int32_t NASAL_POLE = 290;
// Front vowels keep this share (numerator / denominator) of their table's B2 and B3.
constexpr int32_t FRONT_VOWEL_BANDWIDTH_NUMERATOR = 3;
// A table bandwidth of 150 becomes 150 * 3 / 5 = 90.
constexpr int32_t FRONT_VOWEL_BANDWIDTH_DENOMINATOR = 5;

// Frame slot of each track.
constexpr int TRACK_SLOT[PH_TRACKS] = {VTM_PERIOD, VTM_F1, VTM_F2, VTM_F3,         VTM_FZ,  VTM_B1,
                                       VTM_B2,     VTM_B3, VTM_AV, VTM_ASPIRATION, VTM_A2,  VTM_A3,
                                       VTM_A4,     VTM_A5, VTM_A6, VTM_BYPASS,     VTM_TILT};

// Start and end class by phone code.
constexpr uint8_t CLASSES[PH_PHONES][2] = {
    {4, 4}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {2, 2}, {2, 1}, {2, 3}, {2, 2},  // _ .. ah
    {3, 3}, {3, 5}, {3, 1}, {3, 3}, {3, 5}, {3, 3}, {1, 3}, {2, 2}, {1, 1}, {1, 3},  // ao .. ir
    {1, 3}, {2, 3}, {3, 3}, {3, 3}, {5, 5}, {1, 1}, {5, 5}, {5, 5}, {4, 4}, {3, 3},  // er .. rx
    {5, 5}, {4, 4}, {4, 4}, {4, 4}, {5, 5}, {4, 4}, {4, 4}, {4, 4}, {4, 4}, {4, 4},  // lx .. th
    {4, 4}, {4, 4}, {4, 4}, {4, 4}, {4, 4}, {4, 4}, {4, 4}, {4, 4}, {4, 4}, {4, 4},  // dh .. k
    {4, 4}, {4, 4}, {4, 4}, {4, 4}, {4, 4}, {4, 4}, {4, 4},                          // g .. df
};

// Bits combine: 0xC0 marks a glide at both ends of the phone, 0x28 an alveolar with a glottal
// place. 0 means that no place rule applies.
constexpr uint16_t PLACES[PH_PHONES] = {
    0,    0x80, 0,    0x80, 0,    0,    0,    0,    0, 0, 0, 0,
    0,    0,    0,    0,    0x40, 0,    0,    0,    0, 0, 0, 0,  // _ .. ur
    0,    0xC0, 0,    0,    0,    0,    0,                       // w .. lx
    0x01, 0x08, 0x10, 0,    0x02, 0x08,                          // m .. en
    0x01, 0x01, 0x02, 0x02, 0x08, 0x08, 0x04, 0x04,              // f .. zh
    0x01, 0x01, 0x08, 0x08, 0x10, 0x10,                          // p .. g
    0,    0x28, 0x20, 0x04, 0x04, 0,                             // dx .. df
};

// 16384 / n, rounded. Entry 0 repeats entry 1, so a length of zero acts as one frame.
constexpr int16_t RECIPROCALS[17] = {16384, 16384, 8192, 5461, 4096, 3277, 2731, 2341, 2048,
                                     1820,  1638,  1489, 1365, 1260, 1170, 1092, 1024};

PhTrackState& Tracks(PhState* state) {
    return state->tracks;
}

bool IsFrontVowel(uint8_t code) {
    return code == PHN_IY || code == PHN_IH || code == PHN_EY || code == PHN_EH || code == PHN_AE ||
           code == PHN_IX;
}

bool IsUnstressed(uint32_t word) {
    return (word & FW_STRESS) == 0;
}

// Moves value toward the other by factor / 16384 of the distance: 1600 toward 2000 with 4096 gives
// 1700.
int32_t Pull(int32_t value, int32_t toward, int32_t factor) {
    return value + factor * (toward - value) / 16384;
}

// Outside the clause the word is 0: no release, no boundary, and unstressed.
uint32_t WordAt(const PhState* state, int phone) {
    if (phone < 0 || phone >= state->phones.count) return 0;
    return state->phones.features[phone];
}

// Table values have three forms: -1 means the phone has no target of its own, below -1 is the
// negated index of a segment list, and the rest is a plain target.
int32_t FirstValue(const PhVoiceSet& set, int32_t value) {
    return value < -1 ? set.segments[-value] : value;
}

// A list runs value, time, value, time, value and ends with -1, so the values sit at even places.
// The last one found before the terminator is where the phone ends.
int32_t LastValue(const PhVoiceSet& set, int32_t value) {
    if (value >= -1) return value;
    const int16_t* list = set.segments - value;
    int32_t last = list[0];
    for (int k = 1; list[k] != -1 && list[k + 1] != -1; k += 2)
        last = list[k + 1];
    return last;
}

// The nasal zero lies between the formants and the bandwidths in track order but has no table row,
// so this holds for those two kinds alone.
int TableRow(int track) {
    return track <= TR_F3 ? track - TR_F1 : track - TR_B1 + PH_ROW_B1;
}

// The result may still be a negated list index, which callers recognise by its being below -1. A
// value borrowed from a neighbour is reduced to one number first, because that neighbour's list
// would not fit this phone's timing.
int32_t FormantOrBandwidthTarget(PhState* state, int track, int phone) {
    const PhVoiceSet& set = ph_voice_set(state);
    const int row = TableRow(track);
    const uint8_t code = ph_code_at(state, phone);
    int32_t value = set.targets[row][code];
    // Later phones are asked before the previous one: next, the one after it, previous, then the
    // default. The first to supply a target wins.
    if (value == -1) value = FirstValue(set, set.targets[row][ph_code_at(state, phone + 1)]);
    if (value == -1) value = FirstValue(set, set.targets[row][ph_code_at(state, phone + 2)]);
    if (value == -1) value = LastValue(set, set.targets[row][ph_code_at(state, phone - 1)]);
    if (value == -1) value = DEFAULT_TARGET[track];
    const uint16_t features = ph_phone_features(code);
    const uint8_t previous = ph_code_at(state, phone - 1);
    const uint8_t next = ph_code_at(state, phone + 1);
    if (track == TR_F1 && (features & PHF_OBSTRUENT) && !(features & PHF_CLOSURE) &&
        (ph_phone_features(previous) & PHF_SYLLABIC))
        value += 40;
    // Front vowels sharpen their F2 and F3 peaks: these lie close together high above a strong F1, and at
    // the table's bandwidths they stood too weak for a listener to tell the vowel from a central or back one
    // ("is" heard as "use", "with" as "would").
    if ((track == TR_B2 || track == TR_B3) && IsFrontVowel(code) && value >= 0)
        value = value * FRONT_VOWEL_BANDWIDTH_NUMERATOR / FRONT_VOWEL_BANDWIDTH_DENOMINATOR;
    const bool n_or_en = code == PHN_N || code == PHN_EN;
    if (track == TR_B2 && n_or_en && ph_start_class(next) != CLASS_FRONT) value += 60;
    if (track == TR_B3 && (n_or_en || code == PHN_NX) &&
        ((ph_place(next) & PLACE_GLIDE_AFTER) || (ph_place(previous) & PLACE_GLIDE_BEFORE)))
        value = 1600;
    return value;
}

// The rules build on each other in this order. An h after a voiced phone is set to 54, and if it
// is unstressed the last rule takes it to 50; that rule also stops at 0.
int32_t VoicingTarget(PhState* state, int phone) {
    const uint8_t code = ph_code_at(state, phone);
    const uint32_t word = WordAt(state, phone);
    const uint16_t previous = ph_phone_features(ph_code_at(state, phone - 1));
    int32_t value = ph_voice_set(state).targets[PH_ROW_AV][code];
    if (word & FW_RELEASE) value -= 7;
    if ((ph_phone_features(code) & PHF_STOP) && !(previous & PHF_VOICED)) value = 0;
    const uint32_t stress = word & FW_STRESS;
    if (code == PHN_HX && (previous & PHF_VOICED) && stress != FW_PRIMARY && stress != FW_EMPHATIC)
        value = 54;
    if (IsUnstressed(word)) value = std::max(0, value - 4);
    return value;
}

// A row number of 0 means no noise. Otherwise it is an offset into blocks of six amplitudes, A2 to
// A6 and the bypass, one block per vowel class: A4 beside a back vowel is row + 6 * 2 + 2.
int32_t ParallelTarget(PhState* state, int track, int phone) {
    const uint8_t code = ph_code_at(state, phone);
    if (ph_released_by_fricative(code, ph_code_at(state, phone + 1), WordAt(state, phone + 1))) return 0;
    int32_t value = ph_amplitude_rows[code];
    if (value > 0) {
        const bool has_next = phone + 1 < state->phones.count;
        // The last phone of the clause has no follower, so the end of the phone before it picks
        // the class.
        int klass = has_next ? ph_start_class(ph_code_at(state, phone + 1))
                             : ph_end_class(ph_code_at(state, phone - 1));
        if (klass == CLASS_ROUNDED) klass = CLASS_BACK;
        value = ph_amplitude_table[value + 6 * (klass - 1) + (track - TR_A2)];
    }
    if ((WordAt(state, phone + 1) & FW_RELEASE) && value >= 4) value -= 4;
    return value;
}

// The cases are tried in order and the first that fits returns, so a release counts before the
// kind of phone. Before iy a nasal gets 26; the test must precede the front-vowel one, which would
// give 16.
int32_t TiltTarget(PhState* state, int phone) {
    const uint8_t code = ph_code_at(state, phone);
    const uint16_t features = ph_phone_features(code);
    const uint8_t next = ph_code_at(state, phone + 1);
    if (code == PHN_HX || (WordAt(state, phone) & FW_RELEASE)) return 20;
    if (features & PHF_OBSTRUENT) {
        if (!(features & PHF_VOICED)) return 7;
        return (features & PHF_STOP) || code == PHN_JH ? 40 : 7;
    }
    if (features & PHF_NASAL) {
        if (next == PHN_IY) return 26;
        return ph_start_class(next) == CLASS_FRONT && (ph_phone_features(next) & PHF_VOWEL) ? 16 : 0;
    }
    if (state->voice.male) return 0;
    return ph_start_class(code) == CLASS_FRONT || ph_end_class(code) == CLASS_FRONT ? 3 : 0;
}

// Scales a trajectory time into a frame of the phone.
int32_t SegmentFrame(const PhState* state, int32_t time_ms) {
    const PhSetupContext& c = state->tracks.context;
    return ph_scale_segment_time(time_ms, c.inherent, c.ratio);
}

// next_pair is the pair to load when this one's switch frame has passed.
void LoadPair(PhTrack* track, int pair) {
    track->next_switch = track->pairs[pair].switch_frame;
    track->slope = track->pairs[pair].slope;
    track->next_pair = pair + 1;
}

bool IsFormant(int track) {
    return ph_track_kind(track) == TRACK_FORMANT;
}

// Limits the working record's transition to the phone and to 20 frames, and its boundary to 0 or more.
void LimitTransition(PhSetupContext& c) {
    // ph_phone_context keeps the duration at 0 or more, so the upper limit cannot fall below the
    // lower one. A length of 0 means no transition.
    c.length = std::clamp<int32_t>(c.length, 0, std::min(c.duration, MAX_TRANSITION));
    c.boundary = std::max<int32_t>(0, c.boundary);
}

// Takes the pending second F2 movement: its per-frame step (eighths) and its length within the phone.
int32_t TakePendingF2(PhTrackState& t, int32_t* length) {
    *length = std::clamp<int32_t>(t.pending_length, 0, t.context.duration);
    int32_t step =
        *length > 0 && t.pending_amount != 0 ? ph_divide_by_frames(8 * t.pending_amount, *length) : 0;
    // Taken once: without the clearing, a movement found for the start of the phone would be
    // applied at its end as well.
    t.pending_amount = 0;
    t.pending_length = 0;
    return step;
}

// Sets up the begin transition (offset decaying to 0) of the current track.
void SetUpBegin(PhState* state, PhTrack* track) {
    PhTrackState& t = Tracks(state);
    PhSetupContext& c = t.context;
    // Defaults: five frames from the midpoint between the previous phone's end and this base.
    // ph_begin_transition works on the same record, and the limits are applied after it.
    c.length = 5;
    c.boundary = (track->previous_end + track->base) / 2;
    ph_begin_transition(state);
    LimitTransition(c);
    track->offset = 0;
    track->decrement = 0;
    int32_t offset = 8 * (c.boundary - track->base);
    if (c.length > 0 && offset != 0) {
        // The offset is rebuilt from the rounded step so that it lands exactly on 0, which is the
        // evaluators' sign to stop. 100 over 3 frames gives a step of 33 and an offset of 99; from
        // 100 it would step past 0 and run on.
        track->decrement = ph_divide_by_frames(offset, c.length);
        track->offset = track->decrement * c.length;
    }
    if (c.track != TR_F2) return;
    int32_t length = 0;
    t.f2_decrement = TakePendingF2(t, &length);
    t.f2_offset = t.f2_decrement * length;
}

// Sets up the end transition (accumulator growing over the phone's last frames) of the current track.
void SetUpEnd(PhState* state, PhTrack* track) {
    PhTrackState& t = Tracks(state);
    PhSetupContext& c = t.context;
    c.length = 4;
    c.boundary = (track->end_value + track->next_target) / 2;
    ph_end_transition(state);
    LimitTransition(c);
    track->end_accumulator = 0;
    track->end_increment = 0;
    // The accumulator is read before it grows, so with 20 frames and a length of 4, frames 16 to
    // 19 add 0, 1, 2 and 3 steps. The full step count would fall on the next phone's first frame.
    track->end_start = c.duration - c.length;
    int32_t difference = 8 * (c.boundary - track->end_value);
    if (c.length > 0 && difference != 0) track->end_increment = ph_divide_by_frames(difference, c.length);
    if (c.track != TR_F2) return;
    int32_t length = 0;
    t.f2_accumulator = 0;
    t.f2_increment = TakePendingF2(t, &length);
    t.f2_start = c.duration - length;
}

void SetUpTrack(PhState* state, int number) {
    PhTrackState& t = Tracks(state);
    PhSetupContext& c = t.context;
    PhTrack* track = &t.tracks[number];
    c.track = number;
    c.kind = ph_track_kind(number);
    // Must come first: end_value still belongs to the previous phone and is overwritten below.
    // next_target must also be known before a segment list is laid out, since its later values are
    // pulled toward it.
    track->previous_end = track->end_value;
    track->next_target = ph_next_target(state, number, c.index + 1);
    track->base = ph_phone_target(state, number, c.index);
    track->accumulated = 0;
    if (track->base < -1) {
        ph_segment_list(state, number, -track->base);
    } else {
        track->slope = 0;
        track->next_switch = c.duration;
        track->pair_count = 0;
        track->next_pair = 0;
        if (c.kind == TRACK_FORMANT) {
            // A flat formant leans toward the mean of its neighbours, F2 most strongly. With 1600
            // between 1200 and 2400 the mean is 1800 and F2 becomes 1650.
            int32_t factor = number == TR_F2                ? F2_PULL_FACTOR
                             : IsUnstressed(c.current_word) ? UNSTRESSED_PULL_FACTOR
                                                            : PULL_FACTOR;
            track->base = Pull(track->base, (track->next_target + track->previous_end) / 2, factor);
        }
        track->end_value = track->base;
    }
    if (c.kind == TRACK_FORMANT) track->next_target = Pull(track->next_target, track->end_value, PULL_FACTOR);
    SetUpBegin(state, track);
    SetUpEnd(state, track);
}

// Advances the track as it reads it, so it must run once per frame, in order. Slopes, offsets and
// accumulators are in eighths of a unit.
int32_t EvaluateFormantTrack(PhState* state, int number, int frame) {
    PhTrackState& t = Tracks(state);
    PhTrack* track = &t.tracks[number];
    if (frame > track->next_switch && frame > 0 && track->next_switch >= 0) {
        // The finished segment is folded into the base before the next slope starts from zero; the
        // remainder below one unit is dropped.
        track->base += track->accumulated / 8;
        track->accumulated = 0;
        if (track->next_pair < track->pair_count) {
            LoadPair(track, track->next_pair);
        } else {
            track->slope = 0;
            // After the last pair the track stays level, and this frame number keeps the switch
            // from firing again.
            track->next_switch = INT16_MAX;
        }
    }
    track->accumulated += track->slope;
    int32_t v = track->offset + track->accumulated;
    if (track->offset != 0) track->offset -= track->decrement;
    if (frame >= track->end_start) {
        v += track->end_accumulator;
        track->end_accumulator += track->end_increment;
    }
    if (number == TR_F2) {
        v += t.f2_offset;
        if (t.f2_offset != 0) t.f2_offset -= t.f2_decrement;
        if (frame >= t.f2_start) {
            v += t.f2_accumulator;
            t.f2_accumulator += t.f2_increment;
        }
    }
    // The hold is tested after the movements have advanced, so the track is at its proper place
    // when the hold ends.
    if (frame < track->hold_frame) return track->hold_value;
    int32_t value = v / 8 + track->base;
    // A breath factor of 4096 leaves B1 unchanged; 6144 turns 50 into 75.
    if (number == TR_B1) value = value * state->voice.breath_factor >> 12;
    return value;
}

int32_t EvaluateAmplitudeTrack(PhState* state, int number, int frame) {
    PhTrack* track = &Tracks(state).tracks[number];
    int32_t v = track->base + track->offset / 8;
    if (track->offset != 0) track->offset -= track->decrement;
    if (frame >= track->end_start) {
        v += track->end_accumulator / 8;
        track->end_accumulator += track->end_increment;
    }
    if (frame < track->hold_frame) return track->hold_value;
    // The first frame after a hold starts 10 lower, which softens the onset: 60 is sent as 50. The
    // test covers the tracks from A2 up, tilt included.
    if (number >= TR_A2 && track->hold_frame > 0 && frame == track->hold_frame && v > 9) v -= 10;
    return v;
}

void SetSlot(PhState* state, int slot, int32_t value) {
    // Frame slots are unsigned, so a target that the rules took below zero must become 0 and not
    // wrap to a huge value.
    state->frame[slot] = static_cast<uint16_t>(std::clamp<int32_t>(value, 0, UINT16_MAX));
}

int32_t Slot(const PhState* state, int slot) {
    return state->frame[slot];
}

// Creaky onset of a clause-final stretch: aspiration and tilt rise while the voicing is strong.
void ApplyLaryngealisation(PhState* state, int32_t* tilt) {
    PhTrackState& t = Tracks(state);
    if (!t.laryngeal) {
        t.laryngeal_ramp = 0;
        t.laryngeal_count = 0;
        return;
    }
    // Weakly voiced frames add nothing and leave the ramps where they are.
    if (Slot(state, VTM_AV) <= 40) return;
    // The ramp gains 2 per frame and stops at 28 after 14 frames; the count stops at 16. With lax
    // at 4096 these are the greatest additions to aspiration and tilt.
    if (t.laryngeal_ramp < 27) t.laryngeal_ramp += 2;
    if (t.laryngeal_count < 16) ++t.laryngeal_count;
    int32_t amount = state->voice.lax * t.laryngeal_ramp / 4096;
    if (Slot(state, VTM_ASPIRATION) < amount)
        SetSlot(state, VTM_ASPIRATION, Slot(state, VTM_ASPIRATION) + amount);
    *tilt += state->voice.lax * t.laryngeal_count / 4096;
}

// Works on the slots already written for this frame, so it must follow the tracks. Voicing is read
// again further down because the first correction may have changed it.
void ApplyVoiceQuality(PhState* state) {
    const PhVoicingState& g = state->voicing;
    int32_t av = Slot(state, VTM_AV);
    if (av > 6) SetSlot(state, VTM_AV, av + g.voicing_correction1 - g.voicing_correction2);
    int32_t tilt = Slot(state, VTM_TILT);
    int32_t reference = state->voice.male ? 900 : 1850;
    // Tilt grows with pitch above 90 Hz for male voices and 185 Hz for the others. At 130 Hz, a
    // male voice with tilt_with_pitch 205 gets 400 * 205 / 4096 = 20, halved to 10.
    tilt += std::max(0, (g.pitch - reference) * state->voice.tilt_with_pitch / 4096) / 2;
    tilt += state->voice.smoothness;
    ApplyLaryngealisation(state, &tilt);
    tilt = std::clamp(tilt, 0, 31);
    SetSlot(state, VTM_TILT, tilt);
    SetSlot(state, VTM_BREATHINESS, tilt > 18 ? state->transition_start : 0);
    av = Slot(state, VTM_AV);
    // Makes up for level lost to a strong tilt: the gain starts at tilt 20 with 1 and reaches 3 at
    // 28.
    if (av > 3 && tilt / 4 - 4 > 0) SetSlot(state, VTM_AV, av + tilt / 4 - 4);
    SetSlot(state, VTM_FNP, NASAL_POLE);
    SetSlot(state, VTM_CLOSURE, state->voice.glottal_closure);
}

}  // namespace

uint8_t ph_code_at(const PhState* state, int phone) {
    // Positions outside the clause read as silence, so rules can look two phones back or ahead
    // without checking the ends.
    if (phone < 0 || phone >= state->phones.count) return PHN_SIL;
    return state->phones.code[phone];
}

const PhVoiceSet& ph_voice_set(const PhState* state) {
    return ph_voice_sets[state->voice.male ? 0 : 1];
}

int ph_start_class(int code) {
    return code >= 0 && code < PH_PHONES ? CLASSES[code][0] : CLASS_CONSONANT;
}

int ph_end_class(int code) {
    return code >= 0 && code < PH_PHONES ? CLASSES[code][1] : CLASS_CONSONANT;
}

uint16_t ph_place(int code) {
    return code >= 0 && code < PH_PHONES ? PLACES[code] : 0;
}

int ph_burst_ms(int code) {
    switch (code) {
        case 35:  // dz
        case 47:  // t
        case 48:  // d
            return 13;
        case 45:  // p
        case 46:  // b
            return 7;
        case 49:  // k
            return 14;
        case 50:  // g
            return 20;
        case PHN_CH:
            return 71;
        case PHN_JH:
            return 39;
        default:
            return 0;
    }
}

// Measured: the carrier's "word" before a fricative onset was heard with a t ("word fall" as "word call",
// "word vice" as "word lice"), its burst and the burst's tail into the fricative making a second onset.
bool ph_released_by_fricative(int code, int next, uint32_t next_word) {
    return (ph_phone_features(code) & PHF_STOP) && (next_word & FW_WORD_INITIAL) &&
           ph_is_fricative(ph_phone_features(next));
}

bool ph_is_fricative(uint16_t features) {
    return (features & PHF_OBSTRUENT) && (features & PHF_FRICATIVE) && !(features & PHF_CLOSURE);
}

int ph_inherent_frames(int code) {
    // At least one frame, because the duration ratio divides by this number.
    return std::max(1, (ph_inherent_ms(code) * 10 + 50) / 64);
}

EPhTrackKind ph_track_kind(int track) {
    if (track >= TR_F1 && track <= TR_F3) return TRACK_FORMANT;
    if (track == TR_FZ) return TRACK_NASAL_ZERO;
    if (track >= TR_B1 && track <= TR_B3) return TRACK_BANDWIDTH;
    if (track == TR_AV || track == TR_AH) return TRACK_SOURCE;
    return TRACK_AMPLITUDE;
}

int32_t ph_reciprocal(int n) {
    return RECIPROCALS[std::clamp(n, 0, 16)];
}

int32_t ph_divide_by_frames(int32_t value, int32_t frames) {
    if (frames <= 1) return value;
    // The reciprocal form rounds down, the plain division toward zero: -800 over 5 frames gives
    // -161, not -160. Lengths of 0 and 1 return the whole value, so a jump takes one frame and
    // nothing divides by zero.
    if (frames <= 16) return static_cast<int32_t>(static_cast<int64_t>(value) * RECIPROCALS[frames] >> 14);
    return value / frames;
}

void ph_reset_tracks(PhState* state) {
    state->tracks.started = false;
    state->tracks.last_setup_index = -1;
    // -2 is kept by ph_setup_phone, which would otherwise mark a new clause with -1.
    state->voicing.command_index = -2;
}

void ph_phone_context(PhState* state) {
    PhTrackState& t = Tracks(state);
    PhSetupContext& c = t.context;
    const int i = state->phone_index;
    c.index = i;
    c.two_back = ph_code_at(state, i - 2);
    c.previous = ph_code_at(state, i - 1);
    c.current = ph_code_at(state, i);
    c.next = ph_code_at(state, i + 1);
    c.after = ph_code_at(state, i + 2);
    c.previous_ph = ph_phone_features(c.previous);
    c.current_ph = ph_phone_features(c.current);
    c.next_ph = ph_phone_features(c.next);
    c.after_ph = ph_phone_features(c.after);
    c.two_back_word = WordAt(state, i - 2);
    c.previous_word = WordAt(state, i - 1);
    c.current_word = WordAt(state, i);
    c.next_word = WordAt(state, i + 1);
    c.after_word = WordAt(state, i + 2);
    c.inherent = ph_inherent_frames(c.current);
    c.duration = std::max(0, state->phone_duration);
    // Obstruents and silence leave the three factors as the last other phone set them.
    if (!(c.current_ph & PHF_OBSTRUENT) && c.current != PHN_SIL) {
        // 16384 means the phone has its inherent length; twice that length or more is capped at
        // 32767. 12 frames against an inherent 16 give 12288, a begin factor of 14336 and an end
        // factor of 12736.
        c.ratio = c.duration < 2 * c.inherent ? c.duration * 16384 / c.inherent : 32767;
        c.begin_factor = c.ratio / 2 + 8192;
        c.end_factor = c.ratio / 2 + 6592;
    }
    for (PhTrack& track : t.tracks)
        track.hold_frame = 0;
    // The first phone after a reset has no predecessor to move from, so the end values start at
    // phone 0's own targets instead of leftovers or zeros.
    if (!t.started) {
        t.started = true;
        for (int number = 1; number < PH_TRACKS; ++number)
            t.tracks[number].end_value = ph_next_target(state, number, 0);
    }
}

int32_t ph_phone_target(PhState* state, int track, int phone) {
    switch (ph_track_kind(track)) {
        case TRACK_FORMANT:
        case TRACK_BANDWIDTH:
            return FormantOrBandwidthTarget(state, track, phone);
        case TRACK_NASAL_ZERO:
            // Outside nasals the zero sits at the pole's frequency, so the two cancel; a nasal
            // moves the zero away from it.
            return (ph_phone_features(ph_code_at(state, phone)) & PHF_NASAL) ? NASAL_ZERO : NASAL_POLE;
        case TRACK_SOURCE:
            if (track == TR_AV) return VoicingTarget(state, phone);
            if (ph_code_at(state, phone) != PHN_HX) return 0;
            return ph_start_class(ph_code_at(state, phone + 1)) == CLASS_FRONT ? 53 : 60;
        case TRACK_AMPLITUDE:
            return track == TR_TILT ? TiltTarget(state, phone) : ParallelTarget(state, track, phone);
    }
    return 0;
}

int32_t ph_next_target(PhState* state, int track, int phone) {
    int32_t value = ph_phone_target(state, track, phone);
    if (value >= -1) return value;
    // Just values from a segment list get the context correction; a plain target is returned above
    // without it.
    value = FirstValue(ph_voice_set(state), value);
    if (IsFormant(track)) value += ph_formant_correction(state, track, phone, 0);
    return value;
}

int32_t ph_prev_end_target(PhState* state, int track, int phone) {
    int32_t value = ph_phone_target(state, track, phone);
    if (value >= -1) return value;
    value = LastValue(ph_voice_set(state), value);
    if (IsFormant(track)) value += ph_formant_correction(state, track, phone, 1);
    return value;
}

// Gives the shift, in Hz, that neighbouring phones cause in a formant. segment counts the values
// of the phone's list from 0, so a diphthong's glide can be shifted differently from its start.
int32_t ph_formant_correction(const PhState* state, int track, int phone, int segment) {
    const uint8_t code = ph_code_at(state, phone);
    const uint8_t previous = ph_code_at(state, phone - 1);
    const uint8_t next = ph_code_at(state, phone + 1);
    const uint32_t word = WordAt(state, phone);
    auto is_r_like = [](uint8_t c) { return c == PHN_W || c == PHN_R || c == PHN_RX; };
    const bool front = IsFrontVowel(code);
    int32_t h = 0;
    if (track == TR_F3 && (ph_phone_features(code) & PHF_VOWEL) && code != PHN_RR &&
        (is_r_like(previous) || is_r_like(next)))
        h = -150;
    if (track == TR_F2) {
        if (next == PHN_LX) {
            if (front) h -= 150;
            if ((code == PHN_AY || code == PHN_OY) && segment >= 1) h -= segment == 1 ? 250 : 350;
        }
        if ((previous == PHN_W || previous == PHN_L || previous == PHN_LX) && front) h -= 150;
        // Sets the shift, and the next rule adds to it: uw between two alveolars gets 200 + 200 =
        // 400.
        if (code == PHN_UW && (ph_place(previous) & PLACE_ALVEOLAR)) h = 200;
        if ((code == PHN_UW || (code == PHN_YU && segment >= 1)) && (ph_place(next) & PLACE_ALVEOLAR))
            h += 200;
    }
    if (!IsUnstressed(word)) {
        // A stressed phone at a phrase boundary or stronger takes half the shift, an unstressed
        // one half as much again: -150 becomes -75 or -225. The limit of 400 holds back sums such
        // as -300 * 3 / 2.
        if ((word & FW_BOUNDARY) >= BK_PHRASE) h /= 2;
    } else if (code == PHN_YU && segment >= 1 && h != 0) {
        return 400;
    } else {
        h = h * 3 / 2;
    }
    return std::clamp<int32_t>(h, -400, 400);
}

// Scales a time by its distance from the phone's middle, with half the length change; the edges
// absorb the rest. With 16 inherent frames and ratio 8192 the distance shrinks to three quarters:
// 30 ms lands on frame 1 and 80 ms on frame 7. The result is at least 1.
int32_t ph_scale_segment_time(int32_t time_ms, int32_t inherent_frames, int32_t ratio) {
    int32_t x = 10 * time_ms + 5;
    const int32_t half = inherent_frames * 71 / 2;
    const int32_t scaled_half = static_cast<int32_t>(static_cast<int64_t>(ratio) * half / 16384);
    const bool second_half = x > half;
    if (second_half) x = inherent_frames * 71 - x;
    int32_t d = static_cast<int32_t>(static_cast<int64_t>(half - x) * ((ratio + 16384) / 2) / 16384);
    d = std::min(d, scaled_half);
    int32_t y = scaled_half - d;
    if (second_half) y = 2 * scaled_half - y;
    y = std::max(y, 71);
    return y >> 6;
}

void ph_segment_list(PhState* state, int number, int list_index) {
    PhTrackState& t = Tracks(state);
    const PhSetupContext& c = t.context;
    const PhVoiceSet& set = ph_voice_set(state);
    PhTrack* track = &t.tracks[number];
    const bool formant = IsFormant(number);
    const int16_t* list = set.segments + list_index;
    int32_t value = list[0];
    if (formant) {
        value = Pull(value, track->previous_end, PULL_FACTOR);
        value += ph_formant_correction(state, number, c.index, 0);
    }
    track->base = value;
    int32_t frame = list[1] == -1 ? c.duration : SegmentFrame(state, list[1]);
    track->pair_count = 0;
    // The first value is held without slope up to its time; each later pair moves to its value by
    // the following time, or by the phone's end.
    track->pairs[track->pair_count++] = {frame, 0};
    int32_t previous_value = value;
    for (int k = 1; list[2 * k - 1] != -1 && list[2 * k] != -1 && track->pair_count < PH_MAX_SEGMENT_PAIRS;
         ++k) {
        value = list[2 * k];
        if (formant) {
            if (track->next_target >= 1) value = Pull(value, track->next_target, PULL_FACTOR);
            value += ph_formant_correction(state, number, c.index, k);
        }
        const bool last = list[2 * k + 1] == -1;
        int32_t next_frame = last ? c.duration : SegmentFrame(state, list[2 * k + 1]);
        // Eighths per frame: 500 to 600 in 10 frames gives 800 * 1638 >> 14 = 79.
        int32_t slope = ph_divide_by_frames(8 * (value - previous_value), next_frame - frame);
        track->pairs[track->pair_count++] = {next_frame, slope};
        frame = next_frame;
        previous_value = value;
    }
    // The exact last target, not the slightly rounded point the slopes reach; the end transition
    // and the next phone start from it.
    track->end_value = previous_value;
    LoadPair(track, 0);
}

// Places the boundary between a consonant's locus and the vowel's target. A positive side means
// the vowel comes after the consonant, so its start counts; otherwise its end does. Without a
// vowel class or a table entry the caller's defaults stay.
void ph_locus(PhState* state, int consonant, int vowel, int side, int far) {
    PhSetupContext& c = Tracks(state).context;
    const uint8_t consonant_code = ph_code_at(state, consonant);
    const uint8_t vowel_code = ph_code_at(state, vowel);
    int klass = side > 0 ? ph_start_class(vowel_code) : ph_end_class(vowel_code);
    const bool rounded = klass == CLASS_ROUNDED;
    if (rounded) klass = CLASS_BACK;
    if (klass == CLASS_CONSONANT) return;
    const PhLocus& entry = ph_voice_set(state).locus[consonant_code][klass - 1][c.track - TR_F1];
    if (entry.locus == 0) return;
    int32_t percent = entry.percent;
    int32_t length = (entry.ms * 10 + 50) / 64;
    if (rounded && c.track != TR_F1 && !(ph_place(consonant_code) & (PLACE_DENTAL | PLACE_PALATAL)))
        percent = percent / 2 + 50;
    const uint16_t glide = side > 0 ? PLACE_GLIDE_AFTER : PLACE_GLIDE_BEFORE;
    if ((ph_place(vowel_code) & glide) && c.track == TR_F2) {
        // A glide next to the consonant shortens F2's movement and also brings it closer to the
        // vowel: 60 percent becomes 70.
        length = length / 2 + 2;
        percent = percent + 25 - percent / 4;
    }
    c.length = length;
    const int32_t target =
        side > 0 ? ph_next_target(state, c.track, vowel) : ph_prev_end_target(state, c.track, vowel);
    int32_t amount = 0;
    PhTrackState& t = Tracks(state);
    if (c.track == TR_F2 && far >= 0 && (ph_phone_features(ph_code_at(state, far)) & PHF_VOWEL)) {
        const int32_t d = state->phones.duration[consonant];
        if (d <= 16) {
            const int32_t far_target =
                side > 0 ? ph_prev_end_target(state, c.track, far) : ph_next_target(state, c.track, far);
            // Across a consonant of up to 16 frames the far vowel still draws F2, more so the
            // shorter it is: 600 Hz apart at 8 frames gives 134, spread over 13 - 2 = 11 frames.
            amount = (far_target - target) * (16 - d) * 460 / 16384;
            t.pending_amount = amount;
            t.pending_length = 13 - d / 4;
        }
    }
    // 0 percent is the locus, 100 the target: locus 1800, target 1200 and 60 percent give 1440.
    // The amount is taken off again because the pending F2 movement adds it separately.
    c.boundary = entry.locus + percent * (target - entry.locus + amount) / 100 - amount;
}

void ph_setup_phone(PhState* state) {
    PhTrackState& t = Tracks(state);
    // Phone indices rise within a clause, so an index that does not rise means a new one.
    if (state->phone_index <= t.last_setup_index && state->voicing.command_index != -2)
        state->voicing.command_index = -1;  // a new clause
    t.last_setup_index = state->phone_index;
    ph_phone_context(state);
    const PhSetupContext& c = t.context;
    // The flag outlives the phone that raised it and holds until a silence.
    if (c.current == PHN_SIL) t.laryngeal = false;
    if (c.current_word & BK_CLAUSE_END) t.laryngeal = true;
    t.pending_amount = 0;
    t.pending_length = 0;
    for (int number = 1; number < PH_TRACKS; ++number)
        SetUpTrack(state, number);
    ph_source_setup(state);
}

// Call once per frame in rising order, since the evaluators advance their tracks. Voice quality
// comes last because it reads the voicing, aspiration and tilt slots filled here.
void ph_frame_values(PhState* state) {
    const int frame = state->frame_in_phone;
    for (int number = 1; number < PH_TRACKS; ++number) {
        int32_t value = ph_track_kind(number) == TRACK_SOURCE || ph_track_kind(number) == TRACK_AMPLITUDE
                            ? EvaluateAmplitudeTrack(state, number, frame)
                            : EvaluateFormantTrack(state, number, frame);
        SetSlot(state, TRACK_SLOT[number], value);
    }
    ApplyVoiceQuality(state);
}
