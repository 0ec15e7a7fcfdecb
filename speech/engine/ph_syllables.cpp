// Say mode "syllable": the clause buffer is cut at word boundaries and each word into syllables around
// their nuclei, and every syllable is spoken as a clause of its own; and the syllable log, which shows
// that division for any clause.
#include <algorithm>
#include <initializer_list>

#include "speech/engine/ls_tables.h"
#include "speech/engine/ph_state.h"

namespace {

constexpr int32_t PIECE_DONE_POSITION = 9999;

bool IsNucleus(uint16_t code) {
    static constexpr std::initializer_list<uint16_t> NUCLEI = {
        PH_AA, PH_AE, PH_AY, PH_EY, PH_EH, PH_IY, PH_IH, PH_OW, PH_OY, PH_UW,
        PH_UH, PH_AH, PH_AW, PH_RR, PH_AO, PH_IX, PH_AX, PH_EL, PH_EN};
    return std::find(NUCLEI.begin(), NUCLEI.end(), code) != NUCLEI.end();
}

bool EndsWord(uint16_t code) {
    return code >= SYM_COMPOUND && code <= SYM_EXCLAIM;
}

// Where the syllable of the nucleus at i begins, the one before it having its nucleus at previous: after
// the syllable mark between them when the word has one, else at the last consonant between them, together
// with the symbols (stress) just before it.
int SyllableStart(const PhClauseBuffer& b, int previous, int i) {
    for (int k = i - 1; k > previous; --k)
        if (b.code[k] == SYM_SYLLABLE || b.code[k] == SYM_MORPHEME) return k + 1;
    int start = i;
    for (int k = i - 1; k > previous; --k) {
        if (IsPhone(b.code[k])) {
            start = k;
            break;
        }
    }
    while (start - 1 > previous && !IsPhone(b.code[start - 1]))
        --start;
    return start;
}

bool HoldsPhone(const PhClauseBuffer& b, int from, int to) {
    for (int k = from; k < to; ++k)
        if (IsPhone(b.code[k])) return true;
    return false;
}

// The entries from..to as a clause of their own, ended by a comma unless they end the clause.
void LoadPiece(PhState* state, const PhClauseBuffer& whole, int from, int to) {
    PhClauseBuffer& b = state->buffer;
    b.count = 1;
    for (int k = from; k < to; ++k, ++b.count) {
        b.code[b.count] = whole.code[k];
        b.user_duration[b.count] = whole.user_duration[k];
        b.user_pitch[b.count] = whole.user_pitch[k];
        b.form_class[b.count] = whole.form_class[k];
    }
    uint16_t last = b.code[b.count - 1];
    if (last < SYM_COMMA || last > SYM_EXCLAIM) {
        b.code[b.count] = SYM_COMMA;
        b.user_duration[b.count] = 0;
        b.user_pitch[b.count] = 0;
        b.form_class[b.count] = whole.form_class[to - 1];
        ++b.count;
    }
    b.last = b.count - 1;
}

}  // namespace

std::vector<int> ph_syllable_starts(const PhClauseBuffer& b) {
    std::vector<int> starts{1};
    int previous_nucleus = 0;  // in the current word; 0 before its first
    auto cut = [&](int at) {
        if (at > starts.back() && at < b.count && HoldsPhone(b, starts.back(), at)) starts.push_back(at);
    };
    for (int i = 1; i < b.count; ++i) {
        if (EndsWord(b.code[i])) {
            cut(i + 1);
            previous_nucleus = 0;
        } else if (IsNucleus(b.code[i])) {
            if (previous_nucleus > 0) cut(SyllableStart(b, previous_nucleus, i));
            previous_nucleus = i;
        }
    }
    // A last piece without a phone (the clause's closing symbols) stays with the syllable before it.
    if (starts.size() > 1 && !HoldsPhone(b, starts.back(), b.count)) starts.pop_back();
    return starts;
}

void ph_speak_syllables(PhState* state) {
    const PhClauseBuffer whole = state->buffer;
    TtsIndexMarkList* marks = &state->engine->index_marks;
    std::vector<int> starts = ph_syllable_starts(whole);
    for (size_t s = 0; s < starts.size() && !state->engine->discard; ++s) {
        int from = starts[s];
        int to = s + 1 < starts.size() ? starts[s + 1] : whole.count;
        std::list<TtsIndexMark> later = ph_take_index_marks_from(marks, to);
        ph_move_index_marks(marks, from, 1 - from);
        LoadPiece(state, whole, from, to);
        ph_process_clause(state);
        if (!state->engine->discard)
            ph_flush_due_index_marks(marks, PIECE_DONE_POSITION, state->engine->vtm_pipe);
        ph_put_back_index_marks(marks, std::move(later));
    }
}

void ph_log_syllables(PhState* state) {
    const PhClauseBuffer& b = state->buffer;
    std::vector<int> starts = ph_syllable_starts(b);
    std::string clause, syllables;
    for (int i = 1; i < b.count; ++i) {
        bool starts_syllable = std::find(starts.begin(), starts.end(), i) != starts.end();
        if (starts_syllable && i > 1) syllables += " /";
        clause += " " + ph_entry_text(b.code[i]);
        syllables += " " + ph_entry_text(b.code[i]);
    }
    ph_write_log(state, "[:syll" + clause + " -->" + syllables + "]\n");
}
