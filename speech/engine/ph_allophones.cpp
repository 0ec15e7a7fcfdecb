// Allophone rules: phones rewritten by their context (flaps, glottal stops, r-coloured vowels, dark l,
// palatalisation, full vowels in careful speech) in the phone array, which becomes the final phone array of
// the clause; and the thinning of secondary stresses in a phrase.
#include <initializer_list>

#include "speech/engine/ls_tables.h"
#include "speech/engine/ph_state.h"

namespace {

struct Context {
    PhPhones* phones;
    int k;
    uint8_t Code(int offset) const {
        int i = k + offset;
        return i >= 0 && i < phones->count ? phones->code[i] : uint8_t{PH_SIL};
    }
    uint32_t Features(int offset) const {
        int i = k + offset;
        return i >= 0 && i < phones->count ? phones->features[i] : 0;
    }
    uint16_t PhoneFeatures(int offset) const { return ph_phone_features(Code(offset)); }
    bool Unstressed(int offset = 0) const { return (Features(offset) & FW_STRESS) == 0; }
    bool WordInitial(int offset = 0) const { return (Features(offset) & FW_WORD_INITIAL) != 0; }
};

bool Syllabic(uint8_t code) {
    return (ph_phone_features(code) & PHF_SYLLABIC) != 0;
}

bool Vowel(uint8_t code) {
    return (ph_phone_features(code) & PHF_VOWEL) != 0;
}

// The r-coloured vowel that a vowel and a following r make, or 0.
uint8_t RColoured(uint8_t vowel) {
    switch (vowel) {
        case PH_IY:
        case PH_IH:
            return PH_IR;
        case PH_EY:
        case PH_EH:
        case PH_AE:
            return PH_ER;
        case PH_AA:
        case PH_AH:
            return PH_AR;
        case PH_AO:
        case PH_OW:
            return PH_OR;
        case PH_UH:
        case PH_UW:
            return PH_UR;
        case PH_AX:
            return PH_RR;
        default:
            return 0;
    }
}

// Only silence before phone k.
bool FirstPhone(const PhPhones& p, int k) {
    for (int i = 0; i < k; ++i)
        if (p.code[i] != PH_SIL) return false;
    return true;
}

// A t or d between a sonorant and an unstressed vowel is flapped: across a word boundary always ("sit in"),
// at a word's start only before a reduced vowel, inside a word before iy, rr, ax, ix, el, or before ow after
// a stressed syllable.
bool Flaps(const Context& c) {
    uint8_t before = c.Code(-1), after = c.Code(1);
    uint16_t before_features = ph_phone_features(before);
    if (!c.Unstressed() || !Syllabic(after)) return false;
    if ((before_features & PHF_SONORANT) == 0 || OneOf(before, {PH_M, PH_N, PH_NX})) return false;
    if (c.WordInitial(1)) return true;
    if (c.WordInitial()) return OneOf(after, {PH_AX, PH_IX});
    if (OneOf(after, {PH_IY, PH_RR, PH_AX, PH_IX, PH_EL})) return true;
    return after == PH_OW && !c.Unstressed(-1);
}

// Returns true when the phone at k was dropped.
bool RewritePhone(PhState* state, int k, bool careful) {
    PhPhones& p = state->phones;
    Context c{&p, k};
    uint8_t code = p.code[k], next = c.Code(1), previous = c.Code(-1);
    if (p.features[k] & FW_KEEP) return false;
    switch (code) {
        case PH_AX:
            if (careful && next == PH_SIL && FirstPhone(p, k))
                p.code[k] = PH_EY;
            else if (Vowel(next) && c.WordInitial(1) && OneOf(previous, {PH_DH, PH_DZ}) && c.WordInitial(-1))
                p.code[k] = PH_IY;
            break;
        case PH_SIL:
            if (careful && next == PH_EH && c.Code(2) == PH_T) p.code[k + 1] = PH_AE;
            break;
        case PH_F:
            if (next == PH_RR && (c.Unstressed(1) || careful) &&
                (Syllabic(c.Code(2)) || c.Code(2) == PH_SIL) && k + 1 < p.count)
                p.code[k + 1] = PH_OR;
            break;
        case PH_L:
            if (c.Unstressed() && !c.WordInitial() && Vowel(previous)) p.code[k] = PH_LX;
            break;
        case PH_R:
            if (!c.Unstressed() || c.WordInitial() || !Vowel(previous)) break;
            if (uint8_t coloured = RColoured(previous)) {
                p.code[k - 1] = coloured;
                ph_remove_phone(state, k);
                return true;
            }
            p.code[k] = PH_RX;
            break;
        case PH_T:
        case PH_D:
            if (OneOf(next, {PH_YU, PH_YX}) && c.Unstressed(1)) {
                p.code[k] = code == PH_T ? PH_CH : PH_JH;
            } else if (code == PH_T &&
                       (OneOf(next, {PH_L, PH_DH, PH_EN}) ||
                        (c.WordInitial(1) && OneOf(next, {PH_W, PH_YX, PH_R, PH_L, PH_HX})))) {
                p.code[k] = (ph_phone_features(previous) & PHF_SONORANT) ? PH_TX : PH_D;
            } else if (code == PH_T && next == PH_UH && (c.Unstressed() || careful) &&
                       (Syllabic(c.Code(2)) || c.Code(2) == PH_SIL)) {
                p.code[k + 1] = PH_UW;
            } else if (code == PH_T && next == PH_UH && c.Unstressed() && !careful && Syllabic(previous) &&
                       (ph_phone_features(previous) & PHF_NASAL) == 0) {
                p.code[k] = PH_DF;
            } else if (Flaps(c)) {
                p.code[k] = code == PH_T ? PH_DF : PH_DX;
            }
            break;
        case PH_DH:
            // A dh is stopped (the dental stop dz) at a word's start after a pause or a consonant, stressed
            // or not ("this", "in that"), and inside or at the end of a word when unstressed ("other",
            // "with"); a word-initial dh after a vowel stays a fricative ("say the"), where a stop was heard
            // worse than the fricative.
            if (c.WordInitial() ? !Syllabic(previous) : c.Unstressed()) p.code[k] = PH_DZ;
            break;
        default:
            break;
    }
    return false;
}

// Stressed syllables after phone k up to the end of its phrase (a boundary of kind 160 or 224, or silence).
int StressedSyllablesAfter(const PhPhones& p, int k) {
    int count = 0;
    for (int j = k; j < p.count; ++j) {
        if (j > k && p.code[j] == PH_SIL) break;
        if (j > k && Syllabic(p.code[j]) && (p.features[j] & FW_STRESS)) ++count;
        uint32_t kind = p.features[j] & FW_BOUNDARY;
        if (kind == BK_PHRASE || kind == BK_COMMA) break;
    }
    return count;
}

// With plain intonation, a secondary stress that two or more stressed syllables follow in its phrase is
// dropped, from its vowel and the onset consonants that share it: the stresses after it carry the phrase.
void ThinSecondaryStresses(PhState* state) {
    PhPhones& p = state->phones;
    if (state->clause.pitch_mode != 1) return;
    for (int k = 0; k < p.count; ++k) {
        if ((p.features[k] & FW_STRESS) != FW_SECONDARY || !Syllabic(p.code[k])) continue;
        if (StressedSyllablesAfter(p, k) < 2) continue;
        p.features[k] &= ~FW_STRESS;
        for (int j = k - 1; j >= 0 && !Syllabic(p.code[j]) && (p.features[j] & FW_STRESS) == FW_SECONDARY;
             --j)
            p.features[j] &= ~FW_STRESS;
    }
}

}  // namespace

void ph_remove_phone(PhState* state, int at) {
    PhPhones& p = state->phones;
    for (int k = at; k + 1 < p.count; ++k) {
        p.code[k] = p.code[k + 1];
        p.features[k] = p.features[k + 1];
        p.duration[k] = p.duration[k + 1];
        p.user_duration[k] = p.user_duration[k + 1];
        p.user_pitch[k] = p.user_pitch[k + 1];
        p.transition[k] = p.transition[k + 1];
    }
    --p.count;
    ph_move_index_marks(&state->engine->index_marks, at, -1);
}

bool ph_careful_mode(const PhState* state) {
    return (state->mode_bits & TTS_MODE_CITATION) && state->clause.caret && state->phones.count <= 5;
}

void ph_allophones(PhState* state) {
    PhPhones& p = state->phones;
    bool careful = ph_careful_mode(state);
    for (int k = 0; k < p.count; ++k) {
        if (state->engine->discard) return;
        if (RewritePhone(state, k, careful)) --k;
    }
    ThinSecondaryStresses(state);
}
