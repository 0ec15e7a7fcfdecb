// Pitch commands: the clause's hat pattern (a rise at the first marked stress, a fall at the last), a
// stress impulse on every stressed syllable that declines through the phrase, and boundary rises and
// falls, placed in time on the final phone array. Also each phone's transition value and the short
// release vowel after a clause-final stop.
#include <algorithm>
#include <cstdio>
#include <initializer_list>

#include "speech/engine/ls_tables.h"
#include "speech/engine/ph_state.h"

namespace {

constexpr int RELEASE_FRAMES = 4;
constexpr int STRESS_AMPLITUDE_MALE[4] = {0, 71, 31, 281};
constexpr int STRESS_AMPLITUDE_FEMALE[4] = {0, 71, 31, 311};
constexpr int POSITION_TERM_MALE[7] = {280, 90, 60, 40, 10, 10, 10};
constexpr int POSITION_TERM_FEMALE[7] = {140, 90, 60, 40, 30, 20, 10};

enum EFallState { FALL_NONE = 0, FALL_RISEN = 1, FALL_FALLEN = 2, FALL_FINAL = 3 };

struct PitchWalk {
    int running = 0;  // frames since the previous command
    int hat = 0;
    int hat_sum = 0;
    int position = 0;
    bool rise_pending = false;
    bool fall_pending = false;
    int fall_state = FALL_NONE;
    int continuations = 0;
    bool comma_reset = false;
    bool early_fall_done = false;  // a fall before a comma or question end has been placed early once
};

uint16_t Features(const PhPhones& p, int i) {
    return ph_phone_features(i >= 0 && i < p.count ? p.code[i] : uint8_t{PH_SIL});
}

bool Voiced(uint16_t pf) {
    return (pf & PHF_VOICED) != 0;
}

// Front vowels and glides ask for the release vowel ix.
bool AsksForIx(uint8_t code) {
    return OneOf(code, {PH_IY, PH_IH, PH_EY, PH_EH, PH_AE, PH_IX, PH_YX, PH_IR});
}

void InsertReleaseVowel(PhState* state) {
    PhPhones& p = state->phones;
    int stop = p.count - 2;
    if (stop < 0 || p.count >= PH_MAX_PHONES || p.code[p.count - 1] != PH_SIL) return;
    uint16_t pf = ph_phone_features(p.code[stop]);
    if ((pf & PHF_STOP) == 0 || (pf & PHF_BURST) == 0) return;
    int at = stop + 1;
    for (int k = p.count; k > at; --k) {
        p.code[k] = p.code[k - 1];
        p.features[k] = p.features[k - 1];
        p.duration[k] = p.duration[k - 1];
        p.user_duration[k] = p.user_duration[k - 1];
        p.user_pitch[k] = p.user_pitch[k - 1];
        p.transition[k] = p.transition[k - 1];
    }
    bool ix = Voiced(pf) || (stop > 0 && AsksForIx(p.code[stop - 1]));
    p.code[at] = ix ? PH_IX : PH_AX;
    p.features[at] = FW_RELEASE | (p.features[stop] & FW_BOUNDARY);
    p.duration[at] = RELEASE_FRAMES;
    p.user_duration[at] = 0;
    p.user_pitch[at] = 0;
    ++p.count;
    state->clause.total += 71 * RELEASE_FRAMES;
    ph_move_index_marks(&state->engine->index_marks, at, 1);
}

// A stressed vowel that begins a content word inside the clause starts with a glottal onset (a brief dip
// of pitch and voicing at its start), as English speakers often begin an accented word-initial vowel: it
// keeps the word's onset from merging with the consonant or like vowel that ends the word before ("an
// apple" kept apart from "a napple", "see even" from "seeven"). Function words ("at", "is", "of") and
// unstressed vowels link to a consonant before without one; after a vowel (hiatus: "money is", "go
// in") every word-initial vowel takes the onset, so that the two vowels do not glide into one.
void MarkGlottalOnsets(PhState* state) {
    PhPhones& p = state->phones;
    for (int i = 1; i < p.count; ++i) {
        const uint32_t fw = p.features[i];
        const bool word_vowel = (fw & FW_WORD_INITIAL) && (ph_phone_features(p.code[i]) & PHF_VOWEL);
        const bool hiatus = (ph_phone_features(p.code[i - 1]) & PHF_VOWEL) != 0;
        const bool accented = (fw & FW_PRIMARY) && !(fw & FW_FUNCTION);
        if (word_vowel && (accented || hiatus) && p.code[i - 1] != PH_SIL)
            ph_set_feature(state, FW_GLOTTAL_ONSET, i);
    }
}

// Without marks of its own, a clause's hat rises at its first primary stress and falls at its last.
void MarkHat(PhState* state) {
    PhPhones& p = state->phones;
    int first = -1, last = -1;
    for (int i = 0; i < p.count; ++i) {
        if (p.features[i] & (FW_RISE | FW_FALL)) return;
        bool stressed = (p.features[i] & FW_PRIMARY) && (ph_phone_features(p.code[i]) & PHF_SYLLABIC);
        if (!stressed) continue;
        if (first < 0) first = i;
        last = i;
    }
    if (first < 0) return;
    ph_set_feature(state, FW_RISE, first);
    ph_set_feature(state, FW_FALL, last);
}

int TransitionValue(const PhPhones& p, int i, const PitchWalk& walk) {
    uint8_t previous = i > 0 ? p.code[i - 1] : uint8_t{PH_SIL};
    uint16_t pf = Features(p, i), ppf = Features(p, i - 1);
    bool silence = p.code[i] == PH_SIL;
    int value = 50;
    if (previous != PH_SIL && !Voiced(ppf) && (pf & PHF_SONORANT))
        value = OneOf(previous, {PH_F, PH_TH, PH_S, PH_SH, PH_CH}) ? 30 : 70;
    else if ((ppf & PHF_OBSTRUENT) && Voiced(ppf) && !(ppf & PHF_BURST))
        value = 70;
    else if (previous == PH_SIL && (p.features[i] & FW_STRESS))
        value = 30;
    if (walk.fall_state == FALL_FINAL && !Voiced(pf)) value = 30;
    if (!Voiced(pf) && Voiced(ppf)) {
        bool next_silence = i + 1 >= p.count || p.code[i + 1] == PH_SIL;
        value = (silence || next_silence) ? 30 : 70;
    }
    return value;
}

int PositionTerm(const PhState* state, int position) {
    position = std::clamp(position, 0, 6);
    return state->voice.male ? POSITION_TERM_MALE[position] : POSITION_TERM_FEMALE[position];
}

int ClassBoost(uint32_t fw) {
    if (fw & FW_VERB) return 80;
    if (fw & FW_NOUN) return 60;
    if (fw & FW_ADJECTIVE) return 30;
    return 0;
}

// The next user pitch target of the clause, or none.
const PhPitchTarget* NextTarget(PhState* state) {
    PhClauseValues& c = state->clause;
    if (c.next_target >= c.target_count) return nullptr;
    return &c.targets[c.next_target++];
}

void HatRise(PhState* state, PitchWalk* walk, int i) {
    const PhPhones& p = state->phones;
    const PhClauseValues& c = state->clause;
    walk->rise_pending = false;
    int delay = (p.features[i] & FW_FALL) ? -13 : 0;
    int amplitude;
    if (c.pitch_mode == 3) {
        const PhPitchTarget* target = NextTarget(state);
        walk->hat = target ? std::max(2, 10 * target->value - 1998) : 2;
        delay = target ? target->time : 0;
        amplitude = 2 * walk->hat;
    } else {
        walk->hat = state->voice.hat_rise;
        if (c.question || c.words < 3) walk->hat /= 4;
        amplitude = walk->hat;
    }
    ph_add_pitch_command(state, PITCH_STEP, amplitude, delay, 20, &walk->running);
    walk->hat_sum += walk->hat;
    walk->fall_state = FALL_RISEN;
}

void StressImpulse(PhState* state, PitchWalk* walk, int i) {
    const PhPhones& p = state->phones;
    const PhClauseValues& c = state->clause;
    uint32_t fw = p.features[i];
    int level = static_cast<int>(fw & FW_STRESS);
    int stress = state->voice.male ? STRESS_AMPLITUDE_MALE[level] : STRESS_AMPLITUDE_FEMALE[level];
    int boost = ClassBoost(fw);
    int amplitude = boost ? boost + stress / 2 : stress;
    amplitude += PositionTerm(state, walk->position);
    if (c.words == 1) amplitude -= amplitude / 4;
    if (c.question) amplitude /= 4;
    int dur = p.duration[i];
    int delay = dur / 4;
    if ((fw & FW_FALL) || (fw & BK_CLAUSE_END)) {
        delay = -3;
        amplitude -= 50;
        if (amplitude < 0) amplitude = 30;
    }
    if (level == FW_EMPHATIC) delay = 1;
    if (c.pitch_mode == 3) {
        const PhPitchTarget* target = NextTarget(state);
        amplitude = target ? std::max(1, 10 * target->value - 9999) : 1;
        delay = target ? target->time : 0;
    }
    int rise = state->voice.stress_rise;
    if (level == FW_EMPHATIC) rise = std::max(rise, 16);
    ph_add_pitch_command(state, PITCH_IMPULSE, rise * amplitude / 32, delay, 20, &walk->running);
    walk->position = walk->position % 6 + 1;
}

// Finds how the phrase after phone i ends; adjusts the fall's base, delay and the hat. Returns the kind
// of the phrase end found, or 0 when a rise mark or the clause's end comes first.
uint32_t SearchPhraseEnd(const PhPhones& p, int i, int* base, int* delay, PitchWalk* walk) {
    for (int j = i + 1; j < p.count; ++j) {
        uint32_t fw = p.features[j];
        uint32_t kind = fw & FW_BOUNDARY;
        if (fw & FW_RISE) {
            *base = 0;
            return 0;
        }
        if ((ph_phone_features(p.code[j]) & PHF_SYLLABIC) && (fw & FW_STRESS) == 0)
            *delay = p.duration[j] - 8;
        if (kind == BK_PHRASE) {
            *base = 0;
            return kind;
        }
        if (kind > BK_PHRASE) {
            *base = 150;
            walk->hat -= 150;
            walk->fall_state = FALL_FINAL;
            return kind;
        }
    }
    return 0;
}

void HatFall(PhState* state, PitchWalk* walk, int i) {
    const PhPhones& p = state->phones;
    const PhClauseValues& c = state->clause;
    walk->fall_pending = false;
    walk->fall_state = FALL_FALLEN;
    int dur = p.duration[i];
    uint32_t kind = p.features[i] & FW_BOUNDARY;
    int base = 212;
    int delay = dur < 18 ? 4 : dur / 2 - 5;
    uint32_t phrase_end = kind;
    if (kind == BK_COMMA || c.type == CLAUSE_COMMA) {
        base = 60;
        walk->fall_state = FALL_FINAL;
    } else if (kind == BK_PHRASE) {
        base = 0;
    } else if (kind < BK_PHRASE) {
        phrase_end = SearchPhraseEnd(p, i, &base, &delay, walk);
    } else if (kind == BK_QUESTION) {
        base = 80;
    }
    // A fall on a syllable before its phrase's end comes late in that syllable; the first one before the
    // end of a comma or question phrase comes early and deeper.
    if (phrase_end != 0 && phrase_end != kind) {
        delay = dur - 3;
        if ((phrase_end == BK_COMMA || phrase_end == BK_QUESTION) && !walk->early_fall_done) {
            walk->early_fall_done = true;
            delay = -3;
            base = 140;
        }
    }
    int fall = state->voice.assertiveness * base / 4096;
    if (c.question) fall /= 2;
    fall += walk->hat;
    if (c.pitch_mode == 3) {
        const PhPitchTarget* target = NextTarget(state);
        fall = target ? std::max(2, 10 * target->value - 3998) : 2;
        delay = target ? target->time : delay;
    }
    if (Features(p, i + 1) & PHF_CONTINUANT && p.code[i + 1 < p.count ? i + 1 : i] != PH_SIL) delay = 14;
    ph_add_pitch_command(state, PITCH_STEP, -fall, delay, 20, &walk->running);
    walk->hat_sum -= base;
}

// Boundary rise or fall at the end of a stressed clause-final syllable.
void StressedClauseEnd(PhState* state, PitchWalk* walk, int i) {
    uint32_t kind = state->phones.features[i] & FW_BOUNDARY;
    int dur = state->phones.duration[i];
    if (kind == BK_QUESTION) {
        ph_add_pitch_command(state, PITCH_IMPULSE, 351, dur - 13, 24, &walk->running);
        ph_add_pitch_command(state, PITCH_IMPULSE, 451, dur, 24, &walk->running);
    } else if (kind == BK_COMMA) {
        bool continued = walk->continuations > 0;
        ph_add_pitch_command(state, PITCH_IMPULSE, 171, continued ? dur - 16 : 3, continued ? 24 : 22,
                             &walk->running);
        ph_add_pitch_command(state, PITCH_IMPULSE, 250, dur / 2, continued ? 24 : 18, &walk->running);
        ++walk->continuations;
    }
}

void LoweringStep(PhState* state, PitchWalk* walk, int i, bool odd) {
    const PhPhones& p = state->phones;
    int amplitude = state->voice.assertiveness * -20 / 4096;
    if (odd) amplitude |= 1;
    int dur = p.duration[i];
    if (!Voiced(Features(p, i + 1)))
        ph_add_pitch_command(state, PITCH_LOWER, amplitude, dur / 2, 0, &walk->running);
    else if (Voiced(Features(p, i + 2)))
        ph_add_pitch_command(state, PITCH_LOWER, amplitude, dur, 0, &walk->running);
}

void AnySyllabic(PhState* state, PitchWalk* walk, int i) {
    const PhPhones& p = state->phones;
    uint32_t fw = p.features[i];
    uint32_t kind = fw & FW_BOUNDARY;
    int dur = p.duration[i];
    if (fw & FW_PRIMARY) {
        if (kind == BK_PERIOD) LoweringStep(state, walk, i, false);
        return;
    }
    if (kind == BK_PERIOD || kind == BK_EXCLAMATION) {
        LoweringStep(state, walk, i, true);
    } else if (kind == BK_QUESTION) {
        ph_add_pitch_command(state, PITCH_IMPULSE, 351, dur - 18, 24, &walk->running);
        ph_add_pitch_command(state, PITCH_IMPULSE, 451, dur, 20, &walk->running);
    } else if (kind == BK_COMMA) {
        ph_add_pitch_command(state, PITCH_IMPULSE, 171, 0, 24, &walk->running);
        ph_add_pitch_command(state, PITCH_IMPULSE, 250, dur - 15, 20, &walk->running);
        ++walk->continuations;
    }
}

void Silence(PhState* state, PitchWalk* walk, int i) {
    if (state->pitch_command_count > 0) walk->hat_sum = 0;
    walk->position = 1;
    walk->fall_state = FALL_NONE;
    if (i == 0) return;
    uint32_t previous = state->phones.features[i - 1];
    if ((previous & FW_BOUNDARY) == BK_COMMA && i > 1) {
        ph_add_pitch_command(state, PITCH_RESET, 0, 0, 0, &walk->running);
        walk->comma_reset = true;
    } else if (previous & BK_CLAUSE_END) {
        walk->continuations = 0;
        ph_add_pitch_command(state, PITCH_RESET, 0, 0, 0, &walk->running);
        walk->hat_sum = 0;
        walk->position = 0;
    }
}

void IntonationSyllable(PhState* state, PitchWalk* walk, int i) {
    uint32_t fw = state->phones.features[i];
    if (walk->rise_pending) HatRise(state, walk, i);
    if (walk->comma_reset) {
        walk->position = 3;
        walk->comma_reset = false;
    }
    if (fw & FW_STRESS) StressImpulse(state, walk, i);
    if (walk->fall_pending) HatFall(state, walk, i);
    if ((fw & FW_STRESS) && (fw & FW_BOUNDARY) >= BK_COMMA) StressedClauseEnd(state, walk, i);
}

void WalkPhone(PhState* state, PitchWalk* walk, int i) {
    PhPhones& p = state->phones;
    const PhClauseValues& c = state->clause;
    uint32_t fw = p.features[i];
    p.transition[i] = static_cast<int16_t>(TransitionValue(p, i, *walk));
    if (i > 0 && p.code[i - 1] == PH_SIL && (fw & FW_STRESS) && p.transition[i] == 30)
        p.transition[i - 1] = 30;
    if (p.code[i] == PH_SIL) {
        Silence(state, walk, i);
        return;
    }
    if ((c.pitch_mode == 4 || c.pitch_mode == 5) && p.user_pitch[i] != 0) {
        ph_add_pitch_command(state, PITCH_TARGET, p.user_pitch[i] + 2000, 0, 0, &walk->running);
        return;
    }
    if ((fw & FW_RISE) && c.words > 2) walk->rise_pending = true;
    if ((fw & FW_FALL) && c.words > 2) walk->fall_pending = true;
    if (!(ph_phone_features(p.code[i]) & PHF_SYLLABIC)) return;
    if (c.pitch_mode <= 3) IntonationSyllable(state, walk, i);
    AnySyllabic(state, walk, i);
}

void PrintCommands(const PhState* state) {
    tts_debug_printf(state->engine, "\n[inton");
    for (int i = 0; i < state->pitch_command_count; ++i) {
        const PhPitchCommand& c = state->pitch_commands[i];
        tts_debug_printf(state->engine, " (%d %d %d %d)", c.time, c.kind, c.amplitude, c.settling);
    }
    tts_debug_printf(state->engine, "]\n");
}

}  // namespace

void ph_add_pitch_command(PhState* state, int kind, int amplitude, int delay, int settling,
                          int* running_time) {
    int time = std::max(0, *running_time + delay);
    int index = std::min(state->pitch_command_count, PH_MAX_PITCH_COMMANDS - 1);
    state->pitch_commands[index] = {static_cast<int16_t>(std::min(time, 32767)),
                                    static_cast<int16_t>(amplitude), static_cast<int16_t>(kind),
                                    static_cast<int16_t>(settling)};
    state->pitch_command_count = index + 1;
    *running_time = -delay;
}

void ph_pitch_commands(PhState* state) {
    state->pitch_command_count = 0;
    PhPhones& p = state->phones;
    if (p.count == 0) return;
    InsertReleaseVowel(state);
    if (state->clause.pitch_mode == 1) MarkHat(state);
    MarkGlottalOnsets(state);
    state->clause.size = state->clause.words;
    PitchWalk walk;
    for (int i = 0; i < p.count; ++i) {
        WalkPhone(state, &walk, i);
        walk.running += p.duration[i];
    }
    if (ph_debug_switch(state, 0x010)) PrintCommands(state);
}
