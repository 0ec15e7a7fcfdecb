// Transition rules (boundary value and length of each track's begin and end transition) and the source
// set-up that holds amplitudes and bandwidths through closures, bursts, aspiration and devoicing.
#include <algorithm>

#include "speech/engine/ph_tracks.h"

namespace {

// The rules below share this context: they read the neighbouring phones from it and leave their
// result in its boundary and length. Both fields must hold starting values before a rule runs,
// since many paths adjust or keep what they find there.
PhSetupContext& Context(PhState* state) {
    return state->tracks.context;
}

// Follows context.track, so that index has to be set before a transition rule is called.
PhTrack& Current(PhState* state) {
    return state->tracks.tracks[Context(state).track];
}

bool Voiced(uint16_t features) {
    return (features & PHF_VOICED) != 0;
}

bool IsStopOrJh(uint8_t code, uint16_t features) {
    return (features & PHF_STOP) || code == PHN_JH;
}

bool IsVoicelessFricative(uint8_t code) {
    return code == PHN_F || code == PHN_TH || code == PHN_S || code == PHN_SH;
}

bool IsPrimary(uint32_t word) {
    uint32_t stress = word & FW_STRESS;
    return stress == FW_PRIMARY || stress == FW_EMPHATIC;
}

// Bandwidth widening step: 2 on B1, 1 on B2, 0 on B3.
int32_t WideningSteps(int track) {
    // Callers multiply this by 50 Hz, so next to silence B1 widens by 100 Hz, B2 by 50 Hz and B3
    // not at all.
    return track == TR_B1 ? 2 : track == TR_B2 ? 1 : 0;
}

// The F1 track's base must already be loaded for the current phone when B1 is worked out,
// otherwise the widening follows an old F1.
int32_t F1Target(PhState* state) {
    return state->tracks.tracks[TR_F1].base;
}

// The locus rule across the boundary between phones a (before) and b (after), for formant tracks.
void LocusAcross(PhState* state, int a, int b) {
    // Each phone is judged by the edge that faces the boundary: the end class of the first, the
    // start class of the second. The locus rule runs when exactly one of the two is a consonant;
    // two consonants, two vowels or a silence leave the boundary as it was.
    const uint8_t first = ph_code_at(state, a);
    const uint8_t second = ph_code_at(state, b);
    if (first == PHN_SIL || second == PHN_SIL) return;
    if (ph_end_class(first) == CLASS_CONSONANT && ph_start_class(second) != CLASS_CONSONANT)
        ph_locus(state, a, b, +1, a - 1);
    else if (ph_start_class(second) == CLASS_CONSONANT && ph_end_class(first) != CLASS_CONSONANT)
        ph_locus(state, b, a, -1, b + 1);
}

void BeginNasalZero(PhSetupContext& c) {
    c.length = 0;
    // The zero moves only where nasality changes. After a nasal it starts from 370 Hz and takes 13
    // frames, about 83 ms; between two nasals the length stays 0 and nothing glides.
    if ((c.previous_ph & PHF_NASAL) && !(c.current_ph & PHF_NASAL)) {
        c.boundary = 370;
        c.length = 13;
    }
}

// A nasal's formants glide over the whole murmur (F1 jumps); n and en next to a front phone start or end
// lower on F2 and F3, m next to a palatal glide lower on F2.
void BeginNasalFormant(PhSetupContext& c) {
    c.length = c.track == TR_F1 ? 0 : c.duration;
    if ((c.current == PHN_N || c.current == PHN_EN) && ph_end_class(c.previous) == CLASS_FRONT) {
        if (c.track == TR_F2) c.boundary -= (ph_place(c.previous) & PLACE_GLIDE_BEFORE) ? 200 : 100;
        if (c.track == TR_F3) c.boundary -= 100;
    }
    if (c.current == PHN_M && c.track == TR_F2 && (ph_place(c.previous) & PLACE_GLIDE_BEFORE))
        c.boundary -= 150;
}

void EndNasalFormant(PhSetupContext& c) {
    c.length = c.track == TR_F1 ? 0 : c.duration;
    if ((c.current == PHN_N || c.current == PHN_EN) && ph_start_class(c.next) == CLASS_FRONT) {
        if (c.track == TR_F2) c.boundary -= (ph_place(c.next) & PLACE_GLIDE_AFTER) ? 200 : 100;
        if (c.track == TR_F3) c.boundary -= 100;
    }
    if (c.current == PHN_M && c.track == TR_F2 && (ph_place(c.next) & PLACE_GLIDE_AFTER)) c.boundary -= 150;
}

// Adjusts the preset boundary in stages, so order matters: manner averaging first, then the locus
// rule, then the voiceless-stop offset and the lengths for obstruents, stops and nasals, where a
// later match replaces an earlier length.
void BeginFormant(PhState* state) {
    PhSetupContext& c = Context(state);
    const PhTrack& track = Current(state);
    if (c.current != PHN_SIL && (c.current_ph & PHF_CONTINUANT)) {
        if (c.current_ph & PHF_LIQUID) {
            // Coming from a non-liquid, the boundary is pulled halfway to the liquid's own start
            // value: 1500 Hz against a base of 1100 Hz becomes 1300 Hz.
            if (!(c.previous_ph & PHF_LIQUID)) c.boundary = (c.boundary + track.base) / 2;
            c.length = 5;
        } else {
            c.length = 7;
            if (c.previous_ph & PHF_LIQUID) {
                // After a liquid the boundary leans towards the liquid's end value instead, so its
                // colour carries into this phone. An r also stretches the upper formants'
                // transition to 11 frames.
                c.boundary = (c.boundary + track.previous_end) / 2;
                if (c.track == TR_F1 && c.previous == PHN_L) c.boundary += 80;
                if (c.track != TR_F1 && c.previous == PHN_R) c.length = 11;
            }
        }
    }
    if (c.current == PHN_HX) c.boundary = (c.boundary + track.previous_end) / 2;
    if (c.current == PHN_SIL) {
        // A silence at index 0 or 1 takes the coming phone's target, so the formants are in place
        // before speech starts. A later silence keeps the values the last phone ended on.
        c.boundary = c.index < 2 ? track.next_target : track.previous_end;
        c.length = c.duration;
    } else {
        LocusAcross(state, c.index - 1, c.index);
        const bool voiceless_stop = (c.previous_ph & PHF_STOP) && !Voiced(c.previous_ph);
        if (c.track == TR_F1 && voiceless_stop) c.boundary += 100;
        if (c.current_ph & PHF_OBSTRUENT) c.length = c.track == TR_F1 ? 3 : 5;
        if (c.current_ph & PHF_STOP) c.length = c.duration;
        if (c.current_ph & PHF_NASAL) BeginNasalFormant(c);
    }
    // Scales the length by the Q14 factor where no consonant edge is involved. With a factor of
    // 8192, 7 frames become 3 + 1 = 4. A length of 0 is skipped because the added 1 would turn a
    // jump into a glide.
    if (!(c.current_ph & PHF_OBSTRUENT) && ph_end_class(c.previous) != CLASS_CONSONANT && c.length >= 1)
        c.length = c.length * c.begin_factor / 16384 + 1;
}

// Starts from a default of 6 frames and lets each later block override the earlier ones, so the
// nasal rules at the end win over those for voicing and silence.
void BeginBandwidth(PhState* state) {
    PhSetupContext& c = Context(state);
    const PhTrack& track = Current(state);
    const int32_t k = WideningSteps(c.track);
    c.length = 6;
    if (Voiced(c.current_ph)) {
        if (c.track == TR_B1 && !Voiced(c.previous_ph)) {
            c.length = 8;
            // Coming from a voiceless phone, B1 starts wider by an eighth of F1: with F1 at 600 Hz
            // that adds 75 Hz to the base.
            c.boundary = F1Target(state) / 8 + track.base;
        }
    } else {
        c.length = 3;
    }
    if (c.previous == PHN_SIL) {
        c.boundary = track.base + 50 * k;
        c.length = 8;
    }
    if (c.current == PHN_SIL) {
        c.boundary = track.previous_end + 50 * k;
        c.length = 8;
        if (c.track == TR_B1 && !Voiced(ph_phone_features(c.two_back)) && (c.previous_word & FW_RELEASE))
            c.boundary = 260;
    }
    if (c.previous_ph & PHF_NASAL) {
        // Resetting to the base drops any widening set above before the nasal's own is added: 60
        // Hz on B2 after n or en unless a front phone follows, 70 Hz on B1 over 16 frames.
        c.boundary = track.base;
        if (c.track == TR_B2 && (c.previous == PHN_N || c.previous == PHN_EN) &&
            ph_start_class(c.current) != CLASS_FRONT) {
            c.boundary = track.base + 60;
            c.length = 9;
        }
        if (c.track == TR_B1) {
            c.boundary += 70;
            c.length = 16;
        }
    }
    if (c.current_ph & PHF_NASAL) c.length = 0;
}

// Serves the source and amplitude tracks alike. The first blocks limit how far the start may lie
// below this phone's base and the previous phone's end; the later ones replace that result for
// particular tracks.
void BeginSource(PhState* state) {
    PhSetupContext& c = Context(state);
    const PhTrack& track = Current(state);
    const bool voicing = c.track == TR_AV;
    // The start is kept within 10 dB of the base: with base 60, a boundary of 40 becomes 50. After
    // a stop or jh it is set to 50 even if it was higher.
    if (c.boundary < track.base - 10 || IsStopOrJh(c.previous, c.previous_ph)) {
        c.boundary = track.base - 10;
        if (!(c.current_ph & PHF_OBSTRUENT)) c.length = 3;
        if (voicing) {
            // With a voicing base of 60, a voiced phone after silence starts at 42 and rises over
            // 7 frames. After an obstruent it starts at 56, and the stop test comes second so that
            // a stop gives 55.
            if (c.previous == PHN_SIL && Voiced(c.current_ph)) {
                c.boundary -= 8;
                c.length = 7;
            }
            if (c.previous_ph & PHF_OBSTRUENT) c.boundary = track.base - 4;
            if (c.previous_ph & PHF_STOP) c.boundary = track.base - 5;
        }
    }
    if ((c.previous_ph & PHF_NASAL) && Voiced(c.current_ph)) c.length = 0;
    if (voicing && (c.current_ph & PHF_NASAL) && Voiced(c.previous_ph)) c.length = 0;
    // A drop of more than 10 dB from the previous end is cut to 13 dB: from 60, a boundary of 45
    // becomes 47. Into silence the fade takes 11 frames, but voicing resets that to 0 and stops at
    // once.
    if (c.boundary < track.previous_end - 10) {
        c.boundary = track.previous_end - 13;
        if (c.current == PHN_SIL) c.length = 11;
        if (voicing) c.length = 0;
    }
    if (c.track == TR_A3 && (c.current == PHN_CH || c.current == PHN_JH)) {
        c.length = c.duration - 2;
        c.boundary = track.base - 30;
    }
    // Lets breath noise trail off after a voiced sonorant: from 52 dB over 13 frames into silence,
    // from 48 dB over 7 into a voiceless fricative.
    if (c.track == TR_AH && (c.current == PHN_SIL || IsVoicelessFricative(c.current)) &&
        Voiced(c.previous_ph) && !(c.previous_ph & PHF_OBSTRUENT)) {
        c.boundary = c.current == PHN_SIL ? 52 : 48;
        c.length = c.current == PHN_SIL ? 13 : 7;
    }
    if (c.track == TR_TILT) {
        c.length = 4;
        if (c.previous == PHN_SIL) c.boundary = track.base;
        // The output frame still holds the tilt last sent, so the silence moves on from the value
        // in use and no step appears.
        if (c.current == PHN_SIL) c.boundary = state->frame[VTM_TILT];
        if ((c.previous_ph | c.current_ph) & PHF_CLOSURE) c.length = 0;
    }
}

void EndNasalZero(PhSetupContext& c) {
    c.length = 0;
    // Mirrors the begin rule on the vowel side, with 20 frames instead of 13 when the coming nasal
    // is en.
    if ((c.next_ph & PHF_NASAL) && !(c.current_ph & PHF_NASAL)) {
        c.boundary = 370;
        c.length = c.next == PHN_EN ? 20 : 13;
    }
}

// Counterpart of BeginFormant for the phone's end, with the same stages in the same order; here
// averaging pulls towards the phone's own end value or the next phone's target.
void EndFormant(PhState* state) {
    PhSetupContext& c = Context(state);
    const PhTrack& track = Current(state);
    if (c.current != PHN_SIL && (c.current_ph & PHF_CONTINUANT)) {
        c.length = 7;
        if (c.current_ph & PHF_LIQUID) {
            c.length = 6;
            if (!(c.next_ph & PHF_LIQUID)) {
                c.boundary = (c.boundary + track.end_value) / 2;
                c.length = 3;
            }
        }
    }
    if (c.next_ph & PHF_LIQUID) {
        // Applies to whatever phone precedes the liquid. A liquid before a liquid skipped the
        // averaging above, so its boundary is not halved twice.
        c.boundary = (c.boundary + track.next_target) / 2;
        if (c.track == TR_F3) c.length = 10;
        if (c.track == TR_F1 && c.next == PHN_L) c.boundary += 80;
    }
    if (c.next == PHN_HX) c.boundary = (c.boundary + track.end_value) / 2;
    if (c.next == PHN_SIL) {
        // The formants stay where the phone leaves them; the following silence picks them up from
        // the previous end value in BeginFormant.
        c.length = 0;
    } else {
        LocusAcross(state, c.index, c.index + 1);
        if (c.current_ph & PHF_OBSTRUENT) c.length = c.track == TR_F1 ? 3 : 5;
        if (c.current_ph & PHF_STOP) {
            c.length = c.duration;
            // Same 100 Hz raise as BeginFormant gives the phone after a voiceless stop, so F1 is
            // treated alike on both sides of the release.
            if (c.track == TR_F1 && !Voiced(c.current_ph)) c.boundary += 100;
        }
        if (c.current_ph & PHF_NASAL) EndNasalFormant(c);
    }
    if (!(c.current_ph & PHF_OBSTRUENT) && ph_start_class(c.next) != CLASS_CONSONANT && c.length >= 1)
        c.length = c.length * c.end_factor / 16384 + 1;
}

void EndBandwidth(PhState* state) {
    PhSetupContext& c = Context(state);
    const PhTrack& track = Current(state);
    const int32_t k = WideningSteps(c.track);
    c.length = 6;
    if (!Voiced(c.current_ph)) {
        c.length = 3;
    } else if (c.track == TR_B1 && !Voiced(c.next_ph)) {
        // Before a voiceless phone B1 widens by an eighth of F1, over 8 frames for a male voice
        // and 16 for others.
        c.length = state->voice.male ? 8 : 16;
        c.boundary = F1Target(state) / 8 + track.end_value;
    }
    if (c.next == PHN_SIL) {
        c.boundary = track.end_value + 50 * k;
        c.length = 8;
    }
    if (c.current == PHN_SIL) {
        c.boundary = track.next_target + 50 * k;
        c.length = 8;
    }
    if (c.next_ph & PHF_NASAL) {
        // As at the beginning, the nasal cancels earlier widening, but B1 opens by 100 Hz here
        // rather than 70.
        c.boundary = track.end_value;
        if (c.track == TR_B2 && (c.next == PHN_N || c.next == PHN_EN) &&
            ph_end_class(c.current) != CLASS_FRONT) {
            c.boundary = track.end_value + 60;
            c.length = 9;
        }
        if (c.track == TR_B1) {
            c.boundary += 100;
            c.length = 16;
        }
    }
    if (c.current_ph & PHF_NASAL) c.length = 0;
}

// The voicing amplitude's end rules; true when they settle the transition.
bool EndVoicing(PhSetupContext& c, const PhTrack& track) {
    const bool sustained = c.current == PHN_V || c.current == PHN_DH || c.current == PHN_Z ||
                           c.current == PHN_ZH || c.current == PHN_JH;
    // Voicing that would rise into the next phone jumps at the boundary instead, except in the
    // voiced fricatives and jh. Stops and ch settle the matter here: voiced ones sag to 3 dB below
    // their end value over 7 frames, voiceless ones go to 0. Other phones return false, and the
    // length of 0 stands unless a later rule changes it.
    if (c.boundary < track.next_target && !sustained) {
        c.length = 0;
        if ((c.current_ph & PHF_STOP) || c.current == PHN_CH) {
            if (Voiced(c.current_ph)) {
                c.length = 7;
                c.boundary = track.end_value - 3;
            } else {
                c.boundary = 0;
            }
            return true;
        }
    }
    return false;
}

void EndSource(PhState* state) {
    PhSetupContext& c = Context(state);
    const PhTrack& track = Current(state);
    const bool voicing = c.track == TR_AV;
    if (c.boundary < track.next_target - 10) {
        c.boundary = track.next_target - 10;
        if (c.current == PHN_SIL) c.length = 11;
    }
    if (voicing && EndVoicing(c, track)) return;
    if ((c.next_ph & PHF_NASAL) && Voiced(c.current_ph)) c.length = 0;
    // A nasal fades over 6 frames before a voiceless, obstruent or released phone and otherwise
    // holds its level up to the boundary.
    if (c.current_ph & PHF_NASAL)
        c.length = !Voiced(c.next_ph) || (c.next_ph & PHF_OBSTRUENT) || (c.next_word & FW_RELEASE) ? 6 : 0;
    int32_t floor = track.end_value - 10;
    // Relies on the code numbering: p and the codes above it, tx, ch and jh among them.
    // Renumbering the phones would change which ones get this short end.
    if (c.current >= PHN_P) {
        c.length = 2;
        if (c.next == PHN_CH) floor = track.end_value;
    }
    const bool released_next = (c.next_word & FW_RELEASE) != 0;
    // In turn: the floor rule holds for every source track, and the voicing amplitude then rises above the
    // floor, so a voicing end below the floor keeps the floor rule's length unless the next phone is silence
    // or a released one.
    if (c.boundary < floor) {
        c.boundary = floor - 3;
        c.length = 3;
    }
    // With an end value of 60 the floor is 50: a boundary of 40 first becomes 47 over 3 frames,
    // where other tracks stay, and voicing then goes to 53. The floor > 0 test keeps a phone
    // without voicing from gaining some before a released one.
    if (voicing && (c.boundary < floor || (floor > 0 && released_next))) {
        c.boundary = floor + 3;
        if (c.next == PHN_SIL || released_next) c.length = 12;
    }
    if (c.next >= PHN_P && (!voicing || !(c.current_ph & PHF_NASAL))) c.length = 0;
    // Placed after the jump before stops and affricates, so these breath rules have the last word
    // on length. A syllabic phone before silence breathes out towards 52 dB over 20 frames, 128
    // ms.
    if (c.track == TR_AH) {
        if (IsVoicelessFricative(c.current) && Voiced(c.next_ph) && !(c.next_ph & PHF_OBSTRUENT)) {
            c.boundary = 52;
            c.length = 6;
        }
        if ((c.current_ph & PHF_SYLLABIC) && c.next == PHN_SIL) {
            c.boundary = 52;
            c.length = 20;
        }
    }
    if (c.track == TR_TILT) {
        c.length = 4;
        if (c.next == PHN_SIL) c.boundary = track.end_value;
        if (c.current == PHN_SIL) c.boundary = track.next_target;
        if ((c.next_ph | c.current_ph) & PHF_CLOSURE) c.length = 0;
        // Comes last so that a phrase-final voiced sound tilts towards 15 over 20 frames whatever
        // the rules above chose.
        if (Voiced(c.current_ph) && !(c.current_ph & PHF_NASAL) && c.next == PHN_SIL) {
            c.boundary = 15;
            c.length = 20;
        }
    }
}

// A track has one hold, so a later call replaces an earlier one. The clamp covers very short
// phones: a duration of 1 less 2 frames gives 0, not -1.
void Hold(PhState* state, int track, int32_t until, int32_t value) {
    PhTrack& t = state->tracks.tracks[track];
    t.hold_frame = std::max<int32_t>(0, until);
    t.hold_value = value;
}

void HoldBurst(PhState* state) {
    const PhSetupContext& c = Context(state);
    // Converts ms to 6.4-ms frames, leaning upwards: 10 ms gives 150 / 64 = 2 frames, 20 ms gives
    // 250 / 64 = 3.
    int32_t burst = (ph_burst_ms(c.current) * 10 + 50) / 64;
    const bool stop = (c.current_ph & PHF_STOP) != 0;
    if (ph_released_by_fricative(c.current, c.next, c.next_word)) burst = 0;
    if (c.next_ph & (PHF_STOP | PHF_NASAL)) {
        const uint16_t place = ph_place(c.current);
        const uint16_t next_place = ph_place(c.next);
        // Before a stop or nasal, a stop loses its burst whatever the place; an affricate loses it
        // when the places match, fully or in the bits above the lowest four.
        if (stop || place == next_place || (place >> 4) == (next_place >> 4)) burst = 0;
    }
    // Shortens the burst by a frame in clusters and short phones, but leaves at least one.
    if (burst > 1 && ((stop && (c.next_ph & PHF_OBSTRUENT)) || c.duration < 8)) --burst;
    // Noise is held at 0 for the closure: 10 frames with a burst of 2 stay silent for 8, and a
    // burst of 0 silences the whole phone. The cap of 13 gives a long affricate's extra time to
    // its frication.
    int32_t until = c.duration - burst;
    if (c.current == PHN_CH || c.current == PHN_JH) until = std::min(until, 13);
    for (int track = TR_A2; track <= TR_AB; ++track)
        Hold(state, track, until, 0);
}

// Replaces voicing with breath noise at the start of a phone after a voiceless stop. A
// primary-stressed front vowel of 10 frames gets 52 dB for 5 frames: 6 by stress, then cut to half
// its duration.
void HoldAspiration(PhState* state) {
    PhSetupContext& c = Context(state);
    const bool primary = IsPrimary(c.current_word);
    int32_t level = ph_start_class(c.next) != CLASS_FRONT ? 55 : 52;
    if (!primary) level -= 3;
    if ((c.current_ph & PHF_LIQUID) || c.current == PHN_RR) level += 3;
    int32_t frames = primary ? 6 : 4;
    if (!(c.current_ph & PHF_SYLLABIC)) frames += 3;
    // A voiceless fricative before the stop, with no boundary flag on it, leaves hardly any
    // aspiration, as in "spin" against "pin".
    if (IsVoicelessFricative(c.two_back) && (c.two_back_word & FW_BOUNDARY) == 0) frames = 2;
    // Leaves at least one frame for voicing; the release case below deliberately comes after this
    // limit and takes the whole phone.
    frames = std::min(frames, c.duration - 1);
    if (primary && (c.current_ph & PHF_SYLLABIC)) frames = std::min(frames, c.duration / 2);
    if (c.current_word & FW_RELEASE) {
        frames = c.duration;
        level -= 3;
    }
    Hold(state, TR_AV, frames, 0);
    Hold(state, TR_AH, frames, level);
    PhTrack* tracks = state->tracks.tracks;
    // The widths are relative to the base values, so B1 and B2 must be loaded before the source
    // set-up runs.
    Hold(state, TR_B1, frames, tracks[TR_B1].base + 500);
    Hold(state, TR_B2, frames, tracks[TR_B2].base + 50);
}

}  // namespace

void ph_begin_transition(PhState* state) {
    PhSetupContext& c = Context(state);
    switch (c.kind) {
        case TRACK_NASAL_ZERO:
            BeginNasalZero(c);
            break;
        case TRACK_FORMANT:
            BeginFormant(state);
            break;
        case TRACK_BANDWIDTH:
            BeginBandwidth(state);
            break;
        case TRACK_SOURCE:
        case TRACK_AMPLITUDE:
            BeginSource(state);
            break;
    }
}

void ph_end_transition(PhState* state) {
    PhSetupContext& c = Context(state);
    switch (c.kind) {
        case TRACK_NASAL_ZERO:
            EndNasalZero(c);
            break;
        case TRACK_FORMANT:
            EndFormant(state);
            break;
        case TRACK_BANDWIDTH:
            EndBandwidth(state);
            break;
        case TRACK_SOURCE:
        case TRACK_AMPLITUDE:
            EndSource(state);
            break;
    }
}

void ph_source_setup(PhState* state) {
    const PhSetupContext& c = Context(state);
    if (c.current_ph & PHF_BURST) HoldBurst(state);
    // The weak dental noise is held at 30 dB and let go for the last two frames.
    if (c.current == PHN_TH || c.current == PHN_DH) {
        Hold(state, TR_A6, c.duration - 2, 30);
        Hold(state, TR_AB, c.duration - 2, 30);
    }
    const bool after_voiceless_stop = (c.previous_ph & PHF_STOP) && !Voiced(c.previous_ph);
    if (c.current != PHN_SIL && (c.current_ph & PHF_CONTINUANT) && after_voiceless_stop)
        HoldAspiration(state);
    const bool voiced_plosive = (c.current_ph & PHF_BURST) && Voiced(c.current_ph) && c.current != PHN_TX;
    // A voiced plosive between a voiced and a voiceless phone loses most of its voicing, down to
    // 10 dB until its last two frames, while very wide bandwidths flatten the formants throughout.
    // The flap is left out.
    if (voiced_plosive && Voiced(c.previous_ph) && !Voiced(c.next_ph)) {
        Hold(state, TR_AV, c.duration - 2, 10);
        Hold(state, TR_B1, c.duration, 1000);
        Hold(state, TR_B2, c.duration, 1000);
        Hold(state, TR_B3, c.duration, 1500);
    }
}
