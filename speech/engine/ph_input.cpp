// Input conversion: the clause buffer (phonemes mixed with stress, pitch and boundary symbols) becomes the
// phone array with one feature word per phone. A first sweep settles the symbols (stress placement,
// phrase boundaries, clause stress); a second writes the phones with their features.
#include <algorithm>
#include <vector>

#include "speech/engine/ls_tables.h"
#include "speech/engine/ph_state.h"

namespace {

constexpr uint16_t SYM_RISE = 105;
constexpr uint16_t SYM_FALL = 106;
constexpr uint16_t SYM_RISE_FALL = 107;
constexpr uint16_t SYM_PLUS = 119;

constexpr uint16_t PHONE_FEATURES[LS_PHONEME_COUNT] = {
    0x10,                                                          // silence
    0x1F,   0x1F,   0x1F,   0x1F,   0x1F,   0x1F,   0x1F,  0x1F,   // iy ih ey eh ae aa ay aw
    0x1F,   0x1F,   0x1F,   0x1F,   0x1F,   0x1F,   0x1F,  0x41F,  // ah ao ow oy uh uw rr yu
    0x1F,   0x1F,   0x1F,   0x1F,   0x1F,   0x1F,   0x1F,          // ax ix ir er ar or ur
    0x71A,  0x71A,  0x71A,  0x71A,  0x100,  0x31A,  0x31A,         // w yx r l hx rx lx
    0x259A, 0x259A, 0x259A, 0x1B,   0x2962, 0x249B,                // m n nx el dz en
    0x120,  0x122,  0x120,  0x122,  0x120,  0x122,  0x120, 0x122,  // f v th dh s z sh zh
    0x2960, 0x2962, 0x2960, 0x2962, 0x2960, 0x2962,                // p b t d k g
    0x2122, 0x2962, 0x2002, 0x2920, 0x2922, 0x2120};               // dx tx q ch jh df

bool IsSyllabic(uint16_t code) {
    return IsPhone(code) && (PHONE_FEATURES[code] & PHF_SYLLABIC);
}

bool IsStress(uint16_t code) {
    return code >= SYM_SECONDARY && code <= SYM_EMPHASIS;
}

bool InRange(uint16_t code, uint16_t low, uint16_t high) {
    return code >= low && code <= high;
}

bool Resetting(const PhState* state) {
    return state->engine->discard;
}

// Onset pairs: 1 onset, 2 strong onset.
int OnsetKind(uint16_t first, uint16_t second) {
    auto any = [second](std::initializer_list<uint16_t> codes) {
        return std::find(codes.begin(), codes.end(), second) != codes.end();
    };
    switch (first) {
        case PH_F:
            return second == PH_L ? 1 : second == PH_R ? 2 : 0;
        case PH_TH:
        case PH_D:
            return any({PH_R, PH_W}) ? 1 : 0;
        case PH_S:
            return any({PH_W, PH_L, PH_M, PH_N, PH_F, PH_P, PH_T, PH_K}) ? 1 : 0;
        case PH_SH:
            return any({PH_W, PH_R, PH_L, PH_M, PH_N, PH_P, PH_T}) ? 1 : 0;
        case PH_P:
            return any({PH_L, PH_R}) ? 2 : 0;
        case PH_B:
            return any({PH_L, PH_R}) ? 1 : 0;
        case PH_T:
            return second == PH_R ? 2 : second == PH_W ? 1 : 0;
        case PH_K:
            return any({PH_W, PH_R, PH_L}) ? 2 : 0;
        case PH_G:
            return any({PH_R, PH_L, PH_W}) ? 1 : 0;
        default:
            return 0;
    }
}

// The first boundary (111-118) after position, or the buffer's end.
int NextBoundary(const PhClauseBuffer& b, int position) {
    int j = position + 1;
    while (j < b.count && !InRange(b.code[j], SYM_WORD, SYM_EXCLAIM))
        ++j;
    return j;
}

void RaiseToPrimary(PhState* state, int position) {
    PhClauseBuffer& b = state->buffer;
    if (position < b.count && b.code[position] == SYM_SECONDARY) {
        b.code[position] = SYM_PRIMARY;
        return;
    }
    ph_insert_symbol(state, position, SYM_PRIMARY);
    ph_move_stress(state, position);
}

// The stressed function word of a demoted phrase opening keeps its full vowel: "for" as f or, and "to"
// as t uw when it is all that is left of the phrase.
void FullVowelAfterOpening(PhClauseBuffer& b, int i, int phrase_end) {
    if (i + 2 >= b.count) return;
    if (b.code[i + 1] == PH_F && b.code[i + 2] == PH_RR) b.code[i + 2] = PH_OR;
    if (b.code[i + 1] == PH_T && b.code[i + 2] == PH_UH && phrase_end == i + 3) b.code[i + 2] = PH_UW;
}

// An opening phrase boundary whose phrase ends the clause (or runs into the next one) is only a word
// boundary, and the word after it is stressed.
void DemotePhraseOpening(PhState* state, int i) {
    PhClauseBuffer& b = state->buffer;
    int j = NextBoundary(b, i);
    if (j >= b.count) return;
    bool next_open = b.code[j] == SYM_LEFT_PAREN && !(j + 1 < b.count && b.code[j + 1] == PH_W);
    if (!InRange(b.code[j], SYM_COMMA, SYM_EXCLAIM) && !next_open) return;
    b.code[i] = SYM_WORD;
    if (next_open) b.code[j] = SYM_PHRASE;
    FullVowelAfterOpening(b, i, j);
    RaiseToPrimary(state, i + 1);
}

// A stress symbol before a phrase or clause boundary goes; one before consonants moves onto the vowel.
// Returns false when it was deleted.
bool PlaceStress(PhState* state, int i) {
    PhClauseBuffer& b = state->buffer;
    int j = i + 1;
    while (j < b.count && !IsPhone(b.code[j])) {
        if (InRange(b.code[j], SYM_LEFT_PAREN, SYM_EXCLAIM)) {
            ph_delete_symbol(state, i);
            return false;
        }
        ++j;
    }
    if (j < b.count && !IsSyllabic(b.code[j])) ph_move_stress(state, i);
    return true;
}

// A clause needs one primary stress: the last secondary is raised, or the first vowel stressed.
// Returns the number of entries inserted.
int EnsureClauseStress(PhState* state, int clause_start, int end) {
    PhClauseBuffer& b = state->buffer;
    int last_secondary = -1;
    for (int k = clause_start; k < end; ++k) {
        if (b.code[k] == SYM_PRIMARY || b.code[k] == SYM_EMPHASIS) return 0;
        if (b.code[k] == SYM_SECONDARY) last_secondary = k;
    }
    if (last_secondary >= 0) {
        b.code[last_secondary] = SYM_PRIMARY;
        return 0;
    }
    for (int k = clause_start; k < end; ++k) {
        if (IsSyllabic(b.code[k])) {
            int count = b.count;
            ph_insert_symbol(state, k, SYM_PRIMARY);
            return b.count - count;
        }
    }
    return 0;
}

void RaiseLastPrimary(PhClauseBuffer& b, int end) {
    for (int k = end - 1; k > 0; --k) {
        if (b.code[k] == SYM_PRIMARY) {
            b.code[k] = SYM_EMPHASIS;
            return;
        }
        if (InRange(b.code[k], SYM_COMMA, SYM_EXCLAIM)) return;
    }
}

bool SymbolSweep(PhState* state) {
    PhClauseBuffer& b = state->buffer;
    bool after_compound = false;
    int clause_start = 1;
    for (int i = 1; i < b.count; ++i) {
        if (Resetting(state)) return false;
        uint16_t code = b.code[i];
        if (code == SYM_COMPOUND) after_compound = true;
        if (code == SYM_PRIMARY && after_compound) {
            b.code[i] = code = SYM_SECONDARY;
            after_compound = false;
        }
        if (code == SYM_CARET) {
            ph_delete_symbol(state, i--);
            continue;
        }
        if (InRange(code, SYM_RISE, SYM_RISE_FALL) && state->clause.pitch_mode == 1)
            state->clause.pitch_mode = 2;
        if (state->rate <= 120 && (code == SYM_LEFT_PAREN || code == SYM_PHRASE))
            b.code[i] = code = SYM_COMMA;
        if (state->rate > 120 && state->rate <= 140 && code == SYM_LEFT_PAREN) b.code[i] = code = SYM_PHRASE;
        if (code == SYM_LEFT_PAREN) DemotePhraseOpening(state, i);
        code = b.code[i];
        if (IsStress(code) && !PlaceStress(state, i)) {
            --i;
            continue;
        }
        if (i > 1 && InRange(code, SYM_SYLLABLE, SYM_EXCLAIM) &&
            InRange(b.code[i - 1], SYM_SYLLABLE, SYM_EXCLAIM)) {
            int drop = b.code[i - 1] < code ? i - 1 : i;
            if (b.code[drop] != SYM_COMPOUND) {
                ph_delete_symbol(state, drop);
                if (drop == i--) continue;
                code = b.code[i];
            }
        }
        if (InRange(code, SYM_COMMA, SYM_EXCLAIM)) {
            i += EnsureClauseStress(state, clause_start, i);
            if (code == SYM_EXCLAIM) RaiseLastPrimary(b, i);
            if (code == SYM_QUESTION) state->clause.question = true;
            clause_start = i + 1;
        }
        if (InRange(code, SYM_WORD, SYM_EXCLAIM)) after_compound = false;
    }
    return true;
}

// Syllable-position bits of a syllabic entry: counted within its word.
uint32_t SyllablePosition(const PhClauseBuffer& b, int i) {
    int before = 0, after = 0;
    for (int k = i - 1; k > 0 && !InRange(b.code[k], SYM_COMPOUND, SYM_EXCLAIM); --k)
        before += IsSyllabic(b.code[k]);
    for (int k = i + 1; k < b.count && !InRange(b.code[k], SYM_COMPOUND, SYM_EXCLAIM); ++k)
        after += IsSyllabic(b.code[k]);
    if (before == 0 && after == 0) return 0;
    if (before == 0) return FW_POSITION_FIRST;
    if (after == 0) return FW_POSITION_LAST;
    return FW_POSITION_MIDDLE;
}

// The kind of the boundary that ends the word of entry i (0 when the buffer ends first).
uint32_t WordEndKind(const PhClauseBuffer& b, int i) {
    for (int k = i + 1; k < b.count; ++k) {
        if (InRange(b.code[k], SYM_COMPOUND, SYM_EXCLAIM)) return ph_boundary_kind(b.code[k]);
    }
    return 0;
}

bool LastSyllableOfWord(const PhClauseBuffer& b, int i) {
    for (int k = i + 1; k < b.count && !InRange(b.code[k], SYM_COMPOUND, SYM_EXCLAIM); ++k)
        if (IsSyllabic(b.code[k])) return false;
    return true;
}

// A consonant in the onset of a stressed syllable takes its stress.
uint32_t OnsetStress(const PhClauseBuffer& b, int i) {
    for (int distance = 1; distance <= 3 && i + distance < b.count; ++distance) {
        uint16_t code = b.code[i + distance];
        if (IsStress(code)) {
            uint32_t stress = code == SYM_PRIMARY     ? FW_PRIMARY
                              : code == SYM_SECONDARY ? FW_SECONDARY
                                                      : FW_EMPHATIC;
            if (distance == 1) return stress;
            if (distance == 2 && OnsetKind(b.code[i], b.code[i + 1]) != 0) return stress;
            if (distance == 3 && b.code[i] == PH_S && OnsetKind(b.code[i + 1], b.code[i + 2]) == 2)
                return stress;
            return 0;
        }
        if (!IsPhone(code) || IsSyllabic(code) || code == 0) return 0;
    }
    return 0;
}

uint32_t WordClassBits(uint32_t form) {
    uint32_t bits = 0;
    if (form & FC_NOUN)
        bits = FW_NOUN;
    else if (form & FC_ADJ)
        bits = FW_ADJECTIVE;
    else if (form & (FC_VERB | FC_ED))
        bits = FW_VERB;
    if (form & FC_FUNC) bits |= FW_FUNCTION;
    return bits;
}

void AddPitchTarget(PhState* state, int value, int time) {
    PhClauseValues& c = state->clause;
    if (c.target_count >= PH_MAX_PITCH_TARGETS) return;
    c.targets[c.target_count++] = {static_cast<int16_t>(value), static_cast<int16_t>(time)};
    c.pitch_mode = 3;
}

// A user pitch on a stress, rise or fall symbol becomes a pitch target.
void TakeSymbolPitch(PhState* state, uint16_t code, int16_t duration, int16_t pitch) {
    if (pitch == 0 && state->clause.pitch_mode != 3) return;
    int value = std::min(std::abs(static_cast<int>(pitch)), 199);
    int time = ph_ms_to_frames(duration);
    if (code == SYM_PRIMARY || code == SYM_EMPHASIS)
        AddPitchTarget(state, 1000 + value, time);
    else if (code == SYM_RISE)
        AddPitchTarget(state, 200 + value, time);
    else if (code == SYM_FALL)
        AddPitchTarget(state, 400 + value, time);
}

struct FeatureSweep {
    int out = 0;
    bool boundary_seen = true;
    bool after_compound = false;
    uint32_t pending = 0;  // bits for the next phone written
};

void WritePhone(PhState* state, FeatureSweep* sweep, int i, uint16_t code) {
    PhClauseBuffer& b = state->buffer;
    PhPhones& p = state->phones;
    if (sweep->out >= PH_MAX_PHONES) return;
    int o = sweep->out++;
    uint32_t features = sweep->pending;
    sweep->pending = 0;
    features |= WordClassBits(b.form_class[i]);
    if (code != 0 && IsSyllabic(code) && state->first_verb_is_function && (b.form_class[i] & FC_VERB) &&
        (b.form_class[i] & FC_FUNC)) {
        if ((features & FW_STRESS) == 0) features |= FW_SECONDARY;
        state->first_verb_is_function = false;
    }
    if (sweep->boundary_seen) {
        features |= FW_WORD_INITIAL;
        if (code != 0) ++state->clause.words;
    }
    sweep->boundary_seen = false;
    if (IsSyllabic(code)) {
        features |= SyllablePosition(b, i);
    } else if (code != 0) {
        features |= OnsetStress(b, i);
    }
    p.code[o] = static_cast<uint8_t>(code);
    p.features[o] = features;
    p.user_duration[o] = b.user_duration[i];
    p.user_pitch[o] = b.user_pitch[i];
    p.duration[o] = 0;
    p.transition[o] = 0;
    if (p.user_pitch[o] != 0 && state->clause.pitch_mode < 3) state->clause.pitch_mode = 4;
}

// Gives the last syllable of each word and the consonants after it the kind of the boundary that
// follows the word.
void MarkBoundaryKinds(PhState* state, const std::vector<int>& entry_of_phone) {
    const PhClauseBuffer& b = state->buffer;
    const PhPhones& p = state->phones;
    for (int o = 0; o < p.count; ++o) {
        int i = entry_of_phone[static_cast<size_t>(o)];
        if (p.code[o] != 0 && LastSyllableOfWord(b, i)) ph_set_feature(state, WordEndKind(b, i), o);
    }
}

void FeatureSweepRun(PhState* state) {
    PhClauseBuffer& b = state->buffer;
    PhClauseValues& c = state->clause;
    FeatureSweep sweep;
    std::vector<int32_t> phone_of_entry(static_cast<size_t>(b.count), 0);
    std::vector<int> entry_of_phone;
    for (int i = 0; i < b.count; ++i) {
        uint16_t code = b.code[i];
        phone_of_entry[static_cast<size_t>(i)] = sweep.out - 1;  // a mark is due after the phone before it
        if (IsPhone(code)) {
            WritePhone(state, &sweep, i, code);
            entry_of_phone.push_back(i);
            continue;
        }
        TakeSymbolPitch(state, code, b.user_duration[i], b.user_pitch[i]);
        switch (code) {
            case SYM_TILDE:
                sweep.pending |= FW_KEEP;
                break;
            case SYM_SECONDARY:
                sweep.pending |= FW_SECONDARY;
                break;
            case SYM_PRIMARY:
                sweep.pending |= FW_PRIMARY;
                break;
            case SYM_EMPHASIS:
                sweep.pending |= FW_EMPHATIC;
                break;
            case SYM_RISE:
                sweep.pending |= FW_RISE;
                break;
            case SYM_FALL:
                sweep.pending |= FW_FALL;
                break;
            case SYM_RISE_FALL:
                sweep.pending |= FW_RISE | FW_FALL;
                break;
            case SYM_PLUS:
                c.plus = true;
                break;
            default:
                break;
        }
        if (InRange(code, SYM_WORD, SYM_SEMICOLON) && !sweep.after_compound) sweep.boundary_seen = true;
        sweep.after_compound = code == SYM_COMPOUND;
        if (InRange(code, SYM_COMMA, SYM_EXCLAIM)) {
            WritePhone(state, &sweep, i, 0);
            entry_of_phone.push_back(i);
            sweep.boundary_seen = true;
            if (code == SYM_COMMA) {
                ++c.commas;
                c.type = CLAUSE_COMMA;
            } else {
                c.commas = 0;
                c.type = code == SYM_PERIOD     ? CLAUSE_PERIOD
                         : code == SYM_QUESTION ? CLAUSE_QUESTION
                                                : CLAUSE_EXCLAMATION;
            }
        }
    }
    state->phones.count = sweep.out;
    MarkBoundaryKinds(state, entry_of_phone);
    ph_map_index_marks(&state->engine->index_marks, phone_of_entry);
}

}  // namespace

uint16_t ph_phone_features(int code) {
    if (code >= 0 && code < LS_PHONEME_COUNT) return PHONE_FEATURES[code];
    if (code >= 101 && code <= SYM_EMPHASIS) return PHF_STRESS_SYMBOL;
    return 0;
}

uint32_t ph_boundary_kind(int symbol) {
    static const uint32_t KINDS[] = {BK_SYLLABLE,    BK_SYLLABLE, BK_COMPOUND,   BK_WORD,
                                     BK_PHRASE_OPEN, BK_PHRASE,   BK_SEMICOLON,  BK_COMMA,
                                     BK_PERIOD,      BK_QUESTION, BK_EXCLAMATION};
    if (symbol < SYM_SYLLABLE || symbol > SYM_EXCLAIM) return 0;
    return KINDS[symbol - SYM_SYLLABLE];
}

void ph_insert_symbol(PhState* state, int position, uint16_t code) {
    PhClauseBuffer& b = state->buffer;
    if (b.count >= PH_CLAUSE_ENTRIES || position < 1 || position > b.count) return;
    for (int k = b.count; k > position; --k) {
        b.code[k] = b.code[k - 1];
        b.user_duration[k] = b.user_duration[k - 1];
        b.user_pitch[k] = b.user_pitch[k - 1];
        b.form_class[k] = b.form_class[k - 1];
    }
    b.code[position] = code;
    b.user_duration[position] = 0;
    b.user_pitch[position] = 0;
    // The form class stays that of the entry it precedes (still in place), or at the end the one before.
    if (position == b.count) b.form_class[position] = b.form_class[position - 1];
    ++b.count;
    ph_move_index_marks(&state->engine->index_marks, position, 1);
}

void ph_delete_symbol(PhState* state, int position) {
    PhClauseBuffer& b = state->buffer;
    if (position < 1 || position >= b.count) return;
    for (int k = position; k + 1 < b.count; ++k) {
        b.code[k] = b.code[k + 1];
        b.user_duration[k] = b.user_duration[k + 1];
        b.user_pitch[k] = b.user_pitch[k + 1];
        b.form_class[k] = b.form_class[k + 1];
    }
    --b.count;
    ph_move_index_marks(&state->engine->index_marks, position + 1, -1);
}

void ph_move_stress(PhState* state, int position) {
    PhClauseBuffer& b = state->buffer;
    uint16_t stress = b.code[position];
    int j = position + 1;
    while (j < b.count && !IsSyllabic(b.code[j]) && !InRange(b.code[j], SYM_WORD, SYM_EXCLAIM)) {
        if (IsStress(b.code[j])) {
            b.code[j] = std::max(b.code[j], stress);
            ph_delete_symbol(state, position);
            return;
        }
        ++j;
    }
    if (j >= b.count || !IsSyllabic(b.code[j])) {
        ph_delete_symbol(state, position);
        return;
    }
    int16_t duration = b.user_duration[position], pitch = b.user_pitch[position];
    ph_delete_symbol(state, position);
    ph_insert_symbol(state, j - 1, stress);
    b.user_duration[j - 1] = duration;
    b.user_pitch[j - 1] = pitch;
}

void ph_set_feature(PhState* state, uint32_t bits, int phone) {
    if (phone < 0 || phone >= PH_MAX_PHONES || bits == 0 || bits > (1u << 30)) return;
    state->phones.features[phone] |= bits;
}

int ph_convert_input(PhState* state) {
    PhClauseValues& c = state->clause;
    bool caret = c.caret;
    c = PhClauseValues{};
    c.caret = caret;
    state->phones.count = 0;
    if (!SymbolSweep(state)) return 0;
    if (Resetting(state)) return 0;
    FeatureSweepRun(state);
    return Resetting(state) ? 0 : 1;
}
