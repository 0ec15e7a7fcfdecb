// Phone durations: each phone has an inherent and a minimum duration; context rules scale the
// stretchable part by a percentage (out of 128) and add increments in frames, the speaking rate scales
// both, and a stress-foot step moves the continuants of each foot toward a target foot length.
#include <algorithm>
#include <initializer_list>

#include "speech/engine/ls_tables.h"
#include "speech/engine/ph_state.h"

namespace {

// Q14 factors.
constexpr int32_t F_0_7 = 11469;
constexpr int32_t F_0_85 = 13927;
constexpr int32_t F_0_8 = 13108;
constexpr int32_t F_0_6 = 9831;
constexpr int32_t F_0_4 = 6554;
constexpr int32_t F_0_35 = 5734;
constexpr int32_t F_0_1 = 1638;
constexpr int32_t F_1_2 = 19661;
constexpr int32_t F_1_5 = 24576;
constexpr int32_t F_0_75 = 12288;
constexpr int32_t F_1_0 = 16384;

struct DurationMs {
    int16_t inherent, minimum;
};

// Inherent and minimum durations in milliseconds, by phone code. The glide w (code 24) keeps 60 ms at
// least, as in Klatt's duration rules (80 and 60 ms): its slow rise of F2 into the vowel is its cue, and at
// a 15 ms minimum a word-initial w was heard as h, r or l.
constexpr DurationMs DURATIONS[LS_PHONEME_COUNT] = {
    {305, 7},   {170, 80},  {160, 80},  {200, 110}, {160, 80},  {230, 80},  {240, 90}, {250, 100}, {260, 110},
    {160, 70},  {240, 100}, {220, 90},  {220, 110}, {170, 80},  {210, 80},  {180, 90}, {230, 100}, {120, 50},
    {120, 50},  {230, 120}, {250, 120}, {250, 120}, {250, 120}, {230, 120}, {80, 60},  {75, 30},   {65, 30},
    {75, 40},   {70, 35},   {120, 70},  {100, 70},  {70, 60},   {65, 35},   {80, 50},  {160, 110}, {60, 35},
    {150, 100}, {100, 60},  {70, 55},   {100, 50},  {60, 35},   {115, 65},  {75, 60},  {115, 60},  {70, 50},
    {85, 70},   {80, 60},   {85, 50},   {80, 40},   {90, 75},   {90, 65},   {30, 20},  {70, 50},   {30, 5},
    {160, 100}, {100, 70},  {30, 20}};

int MsToFrames(int ms) {
    return (ms * 10 + 50) / 64;
}

int32_t Scale(int32_t value, int32_t factor) {
    return value * factor / 16384;
}

// One phone with its neighbours, as the rules read them.
struct PhoneView {
    uint8_t code = 0, previous = 0, next = 0, after_next = 0;
    uint16_t pf = 0, previous_pf = 0, next_pf = 0, after_next_pf = 0;
    uint32_t fw = 0, previous_fw = 0, next_fw = 0, after_next_fw = 0;
    int index = 0;

    bool Has(uint16_t bits) const { return (pf & bits) != 0; }
    int Stress() const { return static_cast<int>(fw & FW_STRESS); }
    uint32_t Kind() const { return fw & FW_BOUNDARY; }
};

PhoneView View(const PhPhones& p, int i) {
    auto code = [&](int k) -> uint8_t { return k >= 0 && k < p.count ? p.code[k] : uint8_t{PH_SIL}; };
    auto fw = [&](int k) -> uint32_t { return k >= 0 && k < p.count ? p.features[k] : 0; };
    PhoneView v;
    v.index = i;
    v.code = code(i);
    v.previous = code(i - 1);
    v.next = code(i + 1);
    v.after_next = code(i + 2);
    v.pf = ph_phone_features(v.code);
    v.previous_pf = ph_phone_features(v.previous);
    v.next_pf = ph_phone_features(v.next);
    v.after_next_pf = ph_phone_features(v.after_next);
    v.fw = fw(i);
    v.previous_fw = fw(i - 1);
    v.next_fw = fw(i + 1);
    v.after_next_fw = fw(i + 2);
    return v;
}

bool VoicedObstruent(uint16_t pf) {
    return (pf & (PHF_OBSTRUENT | PHF_VOICED)) == (PHF_OBSTRUENT | PHF_VOICED);
}

bool VoicelessObstruent(uint16_t pf) {
    return (pf & (PHF_OBSTRUENT | PHF_VOICED)) == PHF_OBSTRUENT;
}

// The pause at a comma beyond the user's comma pause: 24 frames (154 ms, 170 ms at the default rate). Read
// speech pauses at a comma for about 150-300 ms; the 12 frames (85 ms at the default rate) first used here
// are shorter than a pause is heard to be, and the words on both sides ran together. Measured with the
// glottal onsets of word-initial vowels: the everyday sentences bench heard 41 words more of 3,707.
constexpr int COMMA_PAUSE_FRAMES = 24;

int SilenceFrames(const PhState* state, const PhoneView& v) {
    uint32_t previous_kind = v.previous_fw & FW_BOUNDARY;
    int pause;
    if (v.index > 0 && previous_kind == BK_COMMA)
        pause = state->comma_pause + COMMA_PAUSE_FRAMES;
    else if (v.index > 0 && previous_kind >= BK_PERIOD)
        pause = state->period_pause + 65;
    else if (v.index < 2 && state->clause.plus)
        pause = 75;
    else
        return (VoicedObstruent(v.next_pf) || (v.next_pf & PHF_STOP)) ? 1 : 0;
    return std::max(1, Scale(pause, state->rate_factors.increment));
}

struct Working {
    int inc = 0;
    int32_t pct = 128;
    int32_t stretch = 128;  // s%
    int min = 0, inh = 0;
};

// Rules 1-3: the increment and percentage from the phrase position.
void StartValues(const PhState* state, const PhoneView& v, Working* w) {
    uint32_t kind = v.Kind();
    int phones = state->phones.count;
    if (kind >= BK_COMMA) {
        w->inc = VoicedObstruent(v.pf) ? 3 : v.Has(PHF_STOP) ? 0 : 6;
        if (OneOf(v.code, {PH_RX, PH_LX}) && VoicelessObstruent(v.next_pf)) w->inc = 2;
        if (phones < 10 && v.Stress() && v.Has(PHF_SYLLABIC)) w->inc = w->inc - phones / 2 + 5;
        if (v.next_pf & PHF_SONORANT) w->inc -= 3;
    }
    if (!v.Has(PHF_SYLLABIC)) {
        bool fricative = v.Has(PHF_OBSTRUENT) && !v.Has(PHF_STOP);
        if (v.fw & FW_WORD_INITIAL) {
            w->pct = 128;
        } else if (fricative && kind == BK_WORD) {
            w->pct = 128;
            w->inc += 3;
        } else {
            w->pct = 108;
        }
        return;
    }
    w->pct = ((kind < BK_PHRASE && state->rate > 160) || kind < BK_PHRASE_OPEN) ? 89 : 128;
    bool primary = (v.fw & FW_PRIMARY) != 0;
    if ((v.fw & FW_POSITION) == 0 && !primary) {
        w->pct = Scale(w->pct, v.Stress() == 0 ? F_0_7 : F_0_85);
    } else if (v.fw & FW_POSITION) {
        if (kind < BK_WORD) w->pct = Scale(w->pct, F_0_85);
        w->pct = Scale(w->pct, F_0_8);
    }
}

// Rule 4: stress.
void StressValues(const PhoneView& v, Working* w) {
    w->inh = MsToFrames(DURATIONS[v.code].inherent);
    w->min = MsToFrames(DURATIONS[v.code].minimum);
    uint32_t kind = v.Kind();
    if (v.fw & FW_PRIMARY) {
        w->stretch = w->pct;
        if (v.Has(PHF_SYLLABIC) && (v.fw & FW_FALL) && kind < BK_PHRASE && kind >= BK_WORD) w->inc += 4;
        return;
    }
    if (!v.Has(PHF_OBSTRUENT) && w->min < w->inh)
        w->min = v.Stress() == 2 ? Scale(w->min, F_0_75) : w->min / 2;
    w->stretch = Scale(w->pct, F_0_7);
    int32_t half = w->pct / 2;
    if (v.Has(PHF_SYLLABIC) && (v.fw & FW_POSITION) == FW_POSITION_MIDDLE) w->stretch = half;
    if (OneOf(v.code, {PH_AX, PH_IX}) && (v.previous == PH_DX || OneOf(v.next, {PH_DX, PH_HX}))) w->inc += 4;
    if (!v.Has(PHF_SYLLABIC) && OneOf(v.code, {PH_W, PH_YX, PH_R, PH_L})) w->stretch = half;
}

// A stressed vowel before a voiceless fricative that ends its word, with a vowel-initial word next in the
// phrase ("loose again"), is clipped as before a voiceless stop, its minimum too, where inside a phrase the
// clipping is otherwise halved. Said in "say the word __ again", a vowel before a voiceless consonant lasts
// about two thirds of its length before the voiced one (Peterson and Lehiste 1960); with the halved clipping
// the vowel of "loose" kept 0.88 of the one of "lose" (179 against 204 ms), and the rhyme bench heard loose,
// race, place as lose, raise, plays. A measured choice: before a consonant-initial word ("this soup", "half
// past") the same clipping cost the sentence bench words, so there the fricative keeps the halved one. Asked
// only where the consonant after the vowel closes its syllable.
bool ClippedBeforeFinalVoicelessFricative(const PhoneView& v) {
    const bool vowel_word_next = (v.after_next_fw & FW_WORD_INITIAL) && (v.after_next_pf & PHF_SYLLABIC);
    return vowel_word_next && OneOf(v.next, {PH_F, PH_TH, PH_S, PH_SH}) && v.Stress() != 0 &&
           v.Kind() < BK_PHRASE;
}

// Rule 6: the following consonant. May turn a following t into d.
void NextPhoneFactor(PhState* state, const PhoneView& v, Working* w) {
    bool sonorant_kind = OneOf(v.code, {PH_RX, PH_LX, PH_M, PH_N, PH_NX});
    if (!v.Has(PHF_VOWEL) && !(sonorant_kind && v.Stress() == 0 && (v.next_pf & PHF_OBSTRUENT))) return;
    int32_t g = F_1_0;
    bool skipped = false;
    bool open = (v.next_pf & PHF_SYLLABIC) || (v.next_fw & FW_STRESS) || (v.next_fw & FW_WORD_INITIAL);
    if (!open) {
        uint8_t consonant = v.next;
        uint16_t pf = v.next_pf;
        if (OneOf(v.next, {PH_RX, PH_LX, PH_M, PH_N, PH_NX}) && (v.after_next_pf & PHF_OBSTRUENT) &&
            (v.after_next_fw & FW_STRESS) == 0) {
            consonant = v.after_next;
            pf = v.after_next_pf;
            skipped = true;
        }
        if (consonant == PH_SIL) {
            g = F_1_0;
        } else if (VoicedObstruent(pf) && v.code != PH_EN) {
            g = F_1_2;
            if (v.Has(PHF_SYLLABIC) && !(pf & PHF_STOP) && consonant != PH_DX) w->inc += 4;
        } else if ((pf & PHF_VOICED) && (pf & PHF_NASAL)) {
            g = F_0_85;
        } else if (pf & PHF_VOICED) {
            g = F_1_0;
        } else {
            w->inc -= w->inc / 2;
            g = ((pf & PHF_STOP) || consonant == PH_CH) ? F_0_7 : F_0_8;
        }
    }
    if (!open && ClippedBeforeFinalVoicelessFricative(v)) {
        g = F_0_7;
        w->min = Scale(w->min, g);
    } else if (v.Kind() < BK_PHRASE || skipped) {
        g = (g + F_1_0) / 2;
    }
    // An n before an unstressed t is cut to a tenth of its stretch ("want to"), unless the first syllable
    // of a word follows the t ("want it"): then the t is said as d and the n keeps 0.7.
    if (v.code == PH_N && v.next == PH_T && (v.next_fw & (FW_STRESS | FW_WORD_INITIAL)) == 0) {
        if (!(v.after_next_pf & PHF_SYLLABIC) || (v.after_next_fw & FW_POSITION_MIDDLE)) {
            g = F_0_1;
        } else {
            state->phones.code[v.index + 1] = PH_D;
            g = F_0_7;
        }
    }
    w->stretch = Scale(w->stretch, g);
    if (!v.Has(PHF_SYLLABIC)) return;
    if (v.next_pf & PHF_SYLLABIC) w->inc += 5;
    if (v.Stress() && (v.fw & FW_POSITION) == FW_POSITION_FIRST && !(v.previous_fw & FW_WORD_INITIAL))
        w->inc += 4;
    if (v.next == PH_LX) {
        w->stretch = Scale(w->stretch, F_0_4);
        w->inc -= 3;
    }
}

// Rule 7: clusters of fricative-class consonants. Returns a fixed frame count, or -1.
int ClusterValues(const PhoneView& v, Working* w) {
    if (!v.Has(PHF_FRICATIVE) || v.Kind() >= BK_PHRASE) return -1;
    if (v.next_pf & PHF_FRICATIVE) {
        if (OneOf(v.code, {PH_S, PH_TH}) && v.next == PH_SH) return 2;
        if (v.Has(PHF_NASAL) && (v.next_fw & FW_WORD_INITIAL)) {
            w->stretch = Scale(w->stretch, F_1_5);
        } else if (v.Has(PHF_STOP) && v.next == PH_HX) {
            // Measured: a stop that keeps its ordinary closure before h turns the h into the aspiration of
            // a voiceless stop ("word hip" heard as "word tip"); a closure of about 25 ms keeps it an h.
            w->stretch = Scale(w->stretch, F_0_1);
            w->min = Scale(w->min, F_0_6);
        } else {
            bool before_stop = OneOf(v.code, {PH_S, PH_TH}) && (v.next_pf & PHF_STOP);
            w->stretch = Scale(w->stretch, before_stop ? F_0_75 : F_0_7);
            w->min = Scale(w->min, F_0_75);
        }
    }
    if (v.previous_pf & PHF_FRICATIVE) {
        int32_t factor = F_0_7;
        if (v.Has(PHF_STOP) && v.previous == PH_S)
            factor = F_0_6;
        else if (v.Has(PHF_STOP) && v.Stress() == 0 && (v.previous_pf & PHF_NASAL))
            factor = F_0_1;
        w->stretch = Scale(w->stretch, factor);
        w->min = Scale(w->min, F_0_75);
    }
    return -1;
}

// A voiceless stop that ends its word before a vowel-initial word ("make again"): its release runs into
// the next word, so its closure is short, as between two vowels (k 83 -> 58 ms); a stop that closes a
// cluster ("wept again") is short already and keeps its length. A measured choice: with the closure of a
// stop before a pause the recogniser bench heard final k as t (make -> mate, pack -> pat, sack -> sat,
// beak -> bead); the shorter closure gained 3 words (offsets bench, 82.1 -> 84.9 of 120).
bool ReleasedIntoNextWord(const PhoneView& v) {
    bool voiceless_stop = v.Has(PHF_STOP) && !v.Has(PHF_VOICED) && !(v.previous_pf & PHF_OBSTRUENT);
    bool vowel_next = (v.next_pf & PHF_SYLLABIC) && (v.next_fw & FW_WORD_INITIAL);
    return voiceless_stop && vowel_next && v.Kind() >= BK_WORD && v.Kind() < BK_PHRASE;
}

// A reduced vowel (unstressed schwa) before the last syllable of its word stays short when the word is
// said alone: the lengthening of a short utterance falls on its stressed and final syllables. Lengthened
// too, the schwa of "hello" (83 ms at rate 175) was heard as the full vowel of "hollow"; spoken schwa lasts
// about 40-60 ms.
bool NonFinalReducedVowel(const PhoneView& v) {
    const uint32_t position = v.fw & FW_POSITION;
    return OneOf(v.code, {PH_AX, PH_IX}) && v.Stress() == 0 &&
           (position == FW_POSITION_FIRST || position == FW_POSITION_MIDDLE);
}

// A reduced vowel just before the stressed syllable of its own word ("hello", "about") in a short
// utterance: the lengthening of the short utterance and of a slower rate goes to the stressed syllable,
// while the pretonic schwa stays at its minimum, about 30-40 ms. Held longer (63 ms at rate 175) the schwa
// of "hello" was heard as the full vowel of "hollow".
bool ShortUtterancePretonicVowel(const PhState* state, const PhoneView& v) {
    return state->phones.count < 10 && NonFinalReducedVowel(v) && (v.next_fw & FW_STRESS) &&
           !(v.next_fw & FW_WORD_INITIAL);
}

// Rule 8: final adjustments.
void FinalValues(const PhState* state, const PhoneView& v, Working* w) {
    bool voiceless_stop_before = (v.previous_pf & PHF_STOP) && !(v.previous_pf & PHF_VOICED);
    if (v.Has(PHF_SONORANT) && voiceless_stop_before) w->inc += 3;
    if (v.Has(PHF_VOWEL) && v.previous == PH_SIL) w->inc += 3;
    if (v.Has(PHF_VOWEL) && (v.previous_pf & PHF_GLIDE) && !(v.previous_pf & PHF_NASAL) && w->inc == 0)
        w->inc = 3;
    if (state->phones.count < 10 && w->min != w->inh && !NonFinalReducedVowel(v)) w->stretch += 30;
    if ((v.pf & PHF_LIQUID) && (v.previous_pf & PHF_OBSTRUENT)) w->stretch = Scale(w->stretch, F_0_7);
    bool plain_final = v.Stress() == 0 && (v.fw & FW_POSITION) == 0 && v.Kind() >= BK_WORD;
    if (plain_final && v.code == PH_TH) w->stretch = Scale(w->stretch, F_0_6);
    if (plain_final && v.code == PH_IY) w->stretch = Scale(w->stretch, F_1_5);
    if (v.Has(PHF_STOP) && (v.previous_pf & PHF_STOP) && (v.next_pf & PHF_OBSTRUENT) && v.Kind() >= BK_WORD) {
        w->min /= 2;
        w->stretch /= 4;
    }
    if (ReleasedIntoNextWord(v)) {
        w->min = Scale(w->min, F_0_75);
        w->stretch /= 4;
    }
    if (ShortUtterancePretonicVowel(state, v)) w->stretch = 0;
    if (v.next == PH_DF && w->stretch > 50) w->stretch = Scale(w->stretch, F_0_35);
    if (v.next == PH_NX && w->stretch > 60) w->stretch = Scale(w->stretch, F_0_8);
}

int PhoneFrames(PhState* state, const PhoneView& v, int* emphatic_carry) {
    Working w;
    StartValues(state, v, &w);
    StressValues(v, &w);
    if (v.Stress() == FW_EMPHATIC) {
        int extra = v.Has(PHF_SYLLABIC) ? 9 : 3;
        w.inc += extra;
        *emphatic_carry = 3;
    } else if (*emphatic_carry && !v.Has(PHF_SYLLABIC) && !(v.fw & FW_WORD_INITIAL)) {
        w.inc += *emphatic_carry;
    } else {
        *emphatic_carry = 0;
    }
    NextPhoneFactor(state, v, &w);
    int fixed = ClusterValues(v, &w);
    if (fixed >= 0) return fixed;
    FinalValues(state, v, &w);
    const PhRateFactors& r = state->rate_factors;
    int duration = w.min + (w.inh - w.min) * w.stretch / 128;
    int inc = w.inc;
    if (r.effective_rate != PH_DEFAULT_RATE && duration != 0) {
        duration = Scale(duration, r.stretch) + 1;
        inc = Scale(inc, r.increment);
    }
    duration += inc;
    return duration < 0 ? 1 : duration;
}

// The shortfall of a foot divided by its continuant count.
int FootShare(int shortfall, int continuants) {
    switch (continuants) {
        case 1:
            return shortfall;
        case 2:
            return shortfall / 2;
        case 3:
            return shortfall * 3 / 8;
        case 4:
            return shortfall / 4;
        case 5:
            return shortfall / 8;
        case 6:
            return shortfall / 16;
        case 7:
            return shortfall / 32;
        case 8:
            return shortfall / 64;
        case 10:
            return shortfall / 256;
        default:
            return shortfall / 128;
    }
}

bool FootContinuant(uint8_t code) {
    return code != PH_SIL && (ph_phone_features(code) & PHF_CONTINUANT);
}

// A vowel before a voiceless obstruent of its own word is clipped ("bet" against "bed"): the foot does
// not lengthen it, so that its shortness still tells the voicing of the consonant after it.
bool ClippedBeforeVoiceless(const PhPhones& p, int k) {
    if (k + 1 >= p.count || !(ph_phone_features(p.code[k]) & PHF_VOWEL)) return false;
    return VoicelessObstruent(ph_phone_features(p.code[k + 1])) && !(p.features[k + 1] & FW_WORD_INITIAL);
}

// Lengthens (or shortens) the continuants of each foot toward the target foot length. English keeps its
// feet only loosely isochronous: a foot of few segments stays shorter than a full one, so a continuant is
// lengthened to at most twice its own length, and each step goes a quarter of the way (an eighth of it
// before the third phone), not half. Unbounded, a foot with one continuant gave it the whole shortfall
// ("slid on": ih 319 ms, where about 150 ms is spoken); at half the way a lone stressed vowel of running
// speech still doubled ("go outside": ow 369 ms, "big game": ih 262 ms) and the sentence bench heard
// about 38 words of 397 fewer than at a quarter.
void StressFeet(PhState* state) {
    PhPhones& p = state->phones;
    int sum = 0, continuants = 0, foot_start = 0;
    bool stressed_start = false;
    for (int i = 0; i < p.count; ++i) {
        bool stressed_syllabic = (p.features[i] & FW_STRESS) && (ph_phone_features(p.code[i]) & PHF_SYLLABIC);
        if (stressed_syllabic) {
            int share = FootShare(state->rate_factors.foot_target - sum, continuants);
            int step = i >= 2 ? share / 4 : share / 16;
            if (p.user_duration[i] != 0 || state->clause.pitch_mode == 4) step = 0;
            if (!stressed_start) step = 0;  // the phones before the first stress are not a foot
            for (int k = foot_start; k < i && step != 0; ++k) {
                if (!FootContinuant(p.code[k]) || ClippedBeforeVoiceless(p, k)) continue;
                int lengthened = p.duration[k] + std::min<int>(step, p.duration[k]);
                p.duration[k] = static_cast<int16_t>(
                    step < 0 ? std::max(lengthened, std::min<int>(p.duration[k], 6)) : lengthened);
            }
            sum = 0;
            continuants = 0;
            foot_start = i;
            stressed_start = true;
        }
        if (p.code[i] != PH_SIL) sum += p.duration[i];
        if (FootContinuant(p.code[i])) ++continuants;
    }
}

}  // namespace

int ph_inherent_ms(int code) {
    return code >= 0 && code < LS_PHONEME_COUNT ? DURATIONS[code].inherent : 0;
}

void ph_rate_factors(PhState* state) {
    PhRateFactors& r = state->rate_factors;
    if (r.computed_rate == state->rate) return;
    int rate = std::max(1, state->rate);
    r.computed_rate = state->rate;
    r.foot_target = 13000 / rate;
    r.effective_rate = rate <= 250 ? rate : rate / 2 + 125;
    int e = r.effective_rate;
    if (e < 180)
        r.increment = (300 - e) * 16384 / 120;
    else
        r.increment = (425 - e < 0 ? 1 : 425 - e) * 16384 / 220;
    if (e <= 180)
        r.stretch = (r.increment + 16384) / 2;
    else
        r.stretch = std::max(1, 460 - e) * 16384 / 280;
}

void ph_durations(PhState* state) {
    ph_rate_factors(state);
    PhPhones& p = state->phones;
    int emphatic_carry = 0;
    for (int i = 0; i < p.count; ++i) {
        PhoneView v = View(p, i);
        int frames;
        if (p.user_duration[i] != 0)
            frames = (p.user_duration[i] + 4) * 10 / 64;
        else if (v.code == PH_SIL)
            frames = SilenceFrames(state, v);
        else
            frames = PhoneFrames(state, v, &emphatic_carry);
        p.duration[i] = static_cast<int16_t>(frames);
    }
    StressFeet(state);
    int32_t total = 0;
    for (int i = 0; i < p.count; ++i)
        total += 71 * p.duration[i];
    state->clause.total = total;
}
