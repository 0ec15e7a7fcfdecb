// Refinement of the letter rules' phoneme list, in order: first allophone step and syllables per chunk,
// cluster merging, stress placement per chunk, second allophone step over the word.
#include <algorithm>
#include <vector>

#include "speech/engine/ls_state.h"

namespace {

constexpr uint16_t MARK_CHUNK = 0x01 | 0x02 | 0x04;
constexpr uint16_t MARK_SYLLABLE = 0x10;
constexpr uint16_t MARK_NO_STRESS = 0x20;
constexpr uint16_t MARK_ONSET = 0x40;
constexpr uint16_t MARK_FULL_VOWEL = 0x80;
constexpr int MAX_STRESSED_SYLLABLES = 10;

using Nodes = std::vector<LtsNode>;

bool IsConsonant(const LtsNode& node) {
    return (ls_phoneme_features(node.phoneme) & LS_FEAT_CONSONANT) && !ls_is_syllabic(node.phoneme);
}

bool IsVoiceless(const LtsNode& node) {
    return (ls_phoneme_features(node.phoneme) & (LS_FEAT_CONSONANT | LS_FEAT_VOICED)) == LS_FEAT_CONSONANT;
}

// 0 none, 1 onset, 2 onset that may take s or sh before it.
int OnsetValue(uint8_t before, uint8_t after) {
    auto in = [after](std::initializer_list<uint8_t> list) {
        return std::find(list.begin(), list.end(), after) != list.end();
    };
    switch (before) {
        case PH_F:
            return after == PH_R ? 2 : after == PH_L ? 1 : 0;
        case PH_TH:
        case PH_D:
            return in({PH_R, PH_W}) ? 1 : 0;
        case PH_S:
            return in({PH_W, PH_L, PH_M, PH_N, PH_F, PH_P, PH_T, PH_K}) ? 1 : 0;
        case PH_SH:
            return in({PH_W, PH_R, PH_L, PH_M, PH_N, PH_P, PH_T}) ? 1 : 0;
        case PH_T:
            return after == PH_R ? 2 : after == PH_W ? 1 : 0;
        case PH_K:
            return in({PH_W, PH_R, PH_L}) ? 2 : 0;
        case PH_G:
            return in({PH_W, PH_R, PH_L}) ? 1 : 0;
        case PH_P:
            return in({PH_R, PH_L}) ? 2 : 0;
        case PH_B:
            return in({PH_R, PH_L}) ? 1 : 0;
        default:
            return 0;
    }
}

void InsertBefore(Nodes& nodes, size_t at, uint8_t phoneme, uint8_t stress) {
    LtsNode node{nodes[at].marks, stress, phoneme, 0};
    nodes[at].marks = 0;
    nodes.insert(nodes.begin() + static_cast<long>(at), node);
}

// Chunks: [start, end) runs of nodes up to the next node with a chunk mark.
std::vector<std::pair<size_t, size_t>> Chunks(const Nodes& nodes) {
    std::vector<std::pair<size_t, size_t>> chunks;
    size_t start = 0;
    for (size_t i = 1; i <= nodes.size(); ++i) {
        if (i == nodes.size() || (nodes[i].marks & MARK_CHUNK)) {
            chunks.emplace_back(start, i);
            start = i;
        }
    }
    return chunks;
}

// The chunk's final z and d after the consonant before them. Returns the nodes inserted.
size_t ls_allo1(Nodes& nodes, size_t start, size_t end) {
    if (end - start < 2) return 0;
    LtsNode& last = nodes[end - 1];
    const LtsNode& before = nodes[end - 2];
    uint16_t features = ls_phoneme_features(before.phoneme);
    if (last.phoneme == PH_Z &&
        (features & (LS_FEAT_CONSONANT | LS_FEAT_SIBILANT)) == (LS_FEAT_CONSONANT | LS_FEAT_SIBILANT)) {
        InsertBefore(nodes, end - 1, PH_IX, 'z');
        return 1;
    }
    if (last.phoneme == PH_Z && IsVoiceless(before)) last.phoneme = PH_S;
    if (last.phoneme == PH_D && (before.phoneme == PH_T || before.phoneme == PH_D)) {
        InsertBefore(nodes, end - 1, PH_IX, 'z');
        return 1;
    }
    if (last.phoneme == PH_D && IsVoiceless(before)) last.phoneme = PH_T;
    return 0;
}

void ls_syllables(Nodes& nodes, size_t start, size_t end) {
    size_t previous_vowel_end = start;
    bool first = true;
    for (size_t v = start; v < end; ++v) {
        if (!ls_is_syllabic(nodes[v].phoneme)) continue;
        size_t onset = v;
        if (first) {
            onset = start;
        } else {
            if (onset > previous_vowel_end && IsConsonant(nodes[onset - 1]) &&
                !(nodes[onset].marks & MARK_CHUNK))
                --onset;
            if (onset < v && onset > previous_vowel_end && IsConsonant(nodes[onset - 1])) {
                int value = OnsetValue(nodes[onset - 1].phoneme, nodes[onset].phoneme);
                if (value > 0) --onset;
                if (value == 2 && onset > previous_vowel_end &&
                    (nodes[onset - 1].phoneme == PH_S || nodes[onset - 1].phoneme == PH_SH))
                    --onset;
            }
        }
        uint8_t stress = nodes[v].stress;
        for (size_t i = onset; i < v; ++i) {
            nodes[i].marks |= MARK_ONSET;
            nodes[i].stress = 'y';
        }
        nodes[onset].marks |= MARK_SYLLABLE;
        nodes[onset].stress = stress;
        if (onset != v) nodes[v].stress = 'y';
        previous_vowel_end = v + 1;
        first = false;
    }
}

void MergeClusters(Nodes& nodes) {
    for (size_t i = 1; i < nodes.size(); ++i) {
        LtsNode& before = nodes[i - 1];
        LtsNode& node = nodes[i];
        // A node that starts a chunk or a syllable keeps its place: a consonant doubled across a syllable's
        // start stays two, as the stress rules read it.
        if (node.marks & (MARK_CHUNK | MARK_SYLLABLE)) continue;
        uint8_t merged = 0;
        if (node.phoneme == PH_L && before.phoneme == PH_EL)
            merged = PH_EL;
        else if ((node.phoneme == PH_T && before.phoneme == PH_TH) ||
                 (node.phoneme == PH_TH && before.phoneme == PH_T))
            merged = PH_TH;
        else if ((node.phoneme == PH_S && before.phoneme == PH_SH) ||
                 (node.phoneme == PH_SH && before.phoneme == PH_S))
            merged = PH_SH;
        else if (node.phoneme == before.phoneme && IsConsonant(node))
            merged = node.phoneme;
        if (!merged) continue;
        before.phoneme = merged;
        before.stress = std::max(before.stress, node.stress);
        before.marks |= node.marks;
        nodes.erase(nodes.begin() + static_cast<long>(i));
        --i;
    }
}

// The stress prefix table: entries {class, count and flags, phonemes}, ended by a count of 0. The class is
// the word's origin class (0 for a common word) or PREFIX_ANY_CLASS; the low four bits of the second byte
// count the phonemes. A matched prefix does not take the stress when more syllables follow.
constexpr uint8_t PREFIX_ANY_CLASS = 0xFF;
constexpr uint8_t PREFIX_COUNT = 0x0F;
constexpr uint8_t PREFIX_GO_ON = 0x10;             // matching goes on with the next syllable
constexpr uint8_t PREFIX_BEFORE_CONSONANT = 0x20;  // the match must be followed by a consonant
constexpr uint8_t PREFIX_BEFORE_VOWEL = 0x40;      // ... by a vowel
constexpr uint8_t PREFIX_MARK_NEXT = 0x80;         // the next syllable is marked too
const uint8_t STRESS_PREFIXES[] = {PREFIX_ANY_CLASS,
                                   2,
                                   PH_B,
                                   PH_IH,  // be-
                                   PREFIX_ANY_CLASS,
                                   2,
                                   PH_D,
                                   PH_IH,  // de-
                                   PREFIX_ANY_CLASS,
                                   1,
                                   PH_AX,  // a-
                                   PREFIX_ANY_CLASS,
                                   2 | PREFIX_GO_ON,
                                   PH_IH,
                                   PH_N,  // in-, and a prefix after it (in-con-, in-com-)
                                   PREFIX_ANY_CLASS,
                                   3,
                                   PH_K,
                                   PH_AX,
                                   PH_N,  // con-
                                   PREFIX_ANY_CLASS,
                                   3,
                                   PH_K,
                                   PH_AX,
                                   PH_M,  // com-
                                   PREFIX_ANY_CLASS,
                                   0};

// The flags byte of the first entry that matches the phonemes from `at`, or nullptr. A match ends at the
// chunk's end, before a node of an onset or at a syllable's start.
const uint8_t* MatchingPrefix(const Nodes& nodes, size_t at, size_t end, int word_class, size_t* match_end) {
    for (const uint8_t* entry = STRESS_PREFIXES; entry[1] & PREFIX_COUNT;
         entry += 2 + (entry[1] & PREFIX_COUNT)) {
        const size_t count = entry[1] & PREFIX_COUNT;
        if ((entry[0] != PREFIX_ANY_CLASS && entry[0] != word_class) || at + count > end) continue;
        bool same = true;
        for (size_t i = 0; i < count && same; ++i)
            same = nodes[at + i].phoneme == entry[2 + i];
        const size_t after = at + count;
        if (!same || (after < end && !(nodes[after].marks & (MARK_ONSET | MARK_SYLLABLE)))) continue;
        if ((entry[1] & PREFIX_BEFORE_CONSONANT) && (after == end || !IsConsonant(nodes[after]))) continue;
        if ((entry[1] & PREFIX_BEFORE_VOWEL) && (after == end || !ls_is_syllabic(nodes[after].phoneme)))
            continue;
        *match_end = after;
        return entry + 1;
    }
    return nullptr;
}

// The syllable's vowel is followed by a consonant that is doubled across the next syllable's start.
bool DoubledAfterVowel(const Nodes& nodes, const std::vector<size_t>& syllables, size_t k) {
    if (k + 1 >= syllables.size()) return false;
    const size_t next = syllables[k + 1];
    return next >= 2 && ls_is_syllabic(nodes[next - 2].phoneme) && IsConsonant(nodes[next - 1]) &&
           nodes[next].phoneme == nodes[next - 1].phoneme;
}

// Marks the syllables of the chunk's prefixes as not to be stressed; true when the first one is marked.
bool MarkPrefixes(Nodes& nodes, size_t start, size_t end, const std::vector<size_t>& syllables,
                  int word_class) {
    for (size_t k = 0; k < syllables.size();) {
        size_t match_end = end;
        const uint8_t* flags =
            MatchingPrefix(nodes, k == 0 ? start : syllables[k], end, word_class, &match_end);
        if (!flags) {
            if (DoubledAfterVowel(nodes, syllables, k)) nodes[syllables[k]].marks |= MARK_NO_STRESS;
            break;
        }
        nodes[syllables[k]].marks |= MARK_NO_STRESS;
        if ((*flags & PREFIX_MARK_NEXT) && k + 1 < syllables.size())
            nodes[syllables[k + 1]].marks |= MARK_NO_STRESS;
        if (!(*flags & PREFIX_GO_ON) || match_end >= end) break;
        size_t next = k + 1;  // the syllable in which the match ends
        while (next + 1 < syllables.size() && syllables[next + 1] <= match_end)
            ++next;
        k = next;
    }
    return !syllables.empty() && (nodes[syllables[0]].marks & MARK_NO_STRESS);
}

uint8_t VowelOf(const Nodes& nodes, size_t syllable_start, size_t end) {
    for (size_t i = syllable_start; i < end; ++i)
        if (ls_is_syllabic(nodes[i].phoneme)) return nodes[i].phoneme;
    return 0;
}

size_t DefaultStressed(const Nodes& nodes, const std::vector<size_t>& syllables, size_t end) {
    size_t s = syllables.size();
    if (s > 3) {
        uint8_t last = VowelOf(nodes, syllables[s - 1], end);
        uint8_t before = VowelOf(nodes, syllables[s - 2], syllables[s - 1]);
        return last == PH_AX && before == PH_IY ? s - 3 : s - 2;
    }
    if (s == 3) return ls_is_syllabic(nodes[syllables[2] - 1].phoneme) ? 1 : 0;
    if (s == 2) {
        const LtsNode& first = nodes[syllables[0]];
        bool short_vowel = first.phoneme == PH_IH || first.phoneme == PH_EH || first.phoneme == PH_AE ||
                           first.phoneme == PH_AH;
        bool two_consonants = syllables[0] + 2 < end && IsConsonant(nodes[syllables[0] + 1]) &&
                              IsConsonant(nodes[syllables[0] + 2]);
        if (short_vowel && two_consonants) return 1;
        if (first.phoneme == PH_AE && syllables[0] + 1 == syllables[1]) return 1;
    }
    return 0;
}

// An un- before more syllables is stressed; the last syllable of a three-syllable chunk that ends in an aa
// that may reduce (-ar, -ars) is reduced unless stressed.
void AdjustChunkEdges(Nodes& nodes, size_t start, size_t end, const std::vector<size_t>& syllables) {
    if (syllables.size() > 1 && end - start > 2 && nodes[start].phoneme == PH_AX &&
        nodes[start + 1].phoneme == PH_N) {
        nodes[start].phoneme = PH_AH;
        nodes[syllables[0]].stress = '|';
    }
    if (syllables.size() != 3) return;
    size_t last = end - 1;
    if (nodes[last].phoneme == PH_Z && last > start) --last;
    if (nodes[last].phoneme == PH_AA && nodes[last].second == PH_AX)
        nodes[syllables[2]].marks &= ~MARK_FULL_VOWEL;
}

bool WithoutStress(uint8_t stress) {
    return stress != '{' && stress != '|';
}

// The chosen syllable takes the stress; the syllables without stress become unstressed, every second of
// them, counted away from it, keeping its full vowel, and the first such one before it a secondary stress.
void PlaceStress(Nodes& nodes, const std::vector<size_t>& syllables, size_t chosen, uint8_t stress) {
    nodes[syllables[chosen]].stress = stress;
    nodes[syllables[chosen]].marks |= MARK_FULL_VOWEL;
    int counted = 0;
    for (size_t k = chosen + 1; k < syllables.size(); ++k) {
        LtsNode& syllable = nodes[syllables[k]];
        if (!WithoutStress(syllable.stress)) continue;
        syllable.stress = 'z';
        if (++counted % 2 == 0) syllable.marks |= MARK_FULL_VOWEL;
    }
    counted = 0;
    bool secondary_placed = false;
    for (size_t k = chosen; k-- > 0;) {
        LtsNode& syllable = nodes[syllables[k]];
        if (!WithoutStress(syllable.stress)) continue;
        const bool given_unstressed = syllable.stress == 'z';
        syllable.stress = 'z';
        if (++counted % 2 != 0) continue;
        syllable.marks |= MARK_FULL_VOWEL;
        if (!secondary_placed && !given_unstressed) {
            syllable.stress = '{';
            secondary_placed = true;
        }
    }
}

void ls_stress(Nodes& nodes, size_t start, size_t end, uint8_t stress, int word_class) {
    std::vector<size_t> syllables;
    for (size_t i = start; i < end; ++i)
        if (nodes[i].marks & MARK_SYLLABLE) syllables.push_back(i);
    if (syllables.empty() || syllables.size() > MAX_STRESSED_SYLLABLES) return;
    size_t chosen = syllables.size();
    for (size_t k = 0; k < syllables.size() && chosen == syllables.size(); ++k)
        if (nodes[syllables[k]].stress > '{') chosen = k;
    const bool prefixed = MarkPrefixes(nodes, start, end, syllables, word_class);
    auto syllabic_l = [&](size_t k) {
        return VowelOf(nodes, syllables[k], k + 1 < syllables.size() ? syllables[k + 1] : end) == PH_EL;
    };
    if (chosen < syllables.size()) {
        uint8_t given = nodes[syllables[chosen]].stress;
        if (given == '}' && chosen >= 1) chosen -= 1;
        if (given == '~' && chosen >= 2) chosen -= 2;
        while (chosen > 0 && syllabic_l(chosen))
            --chosen;
        while (chosen + 2 < syllables.size() &&
               ((nodes[syllables[chosen]].marks & MARK_NO_STRESS) || syllabic_l(chosen)))
            ++chosen;
    } else if (prefixed) {
        chosen = 0;
        while (chosen + 1 < syllables.size() &&
               ((nodes[syllables[chosen]].marks & MARK_NO_STRESS) || syllabic_l(chosen)))
            ++chosen;
    } else {
        // Counted over the syllables before the first one that has any stress character.
        size_t counted = 0;
        while (counted < syllables.size() && nodes[syllables[counted]].stress == 'y')
            ++counted;
        const std::vector<size_t> before(syllables.begin(), syllables.begin() + static_cast<long>(counted));
        chosen = DefaultStressed(nodes, before, counted < syllables.size() ? syllables[counted] : end);
    }
    PlaceStress(nodes, syllables, chosen, stress);
    AdjustChunkEdges(nodes, start, end, syllables);
}

bool ChunkEndAfter(const Nodes& nodes, size_t i) {
    return i + 1 >= nodes.size() || (nodes[i + 1].marks & MARK_CHUNK);
}

// True when the nodes from `at` on are the phonemes given and the last of them ends a chunk.
bool EndsChunkWith(const Nodes& nodes, size_t at, std::initializer_list<uint8_t> phonemes) {
    if (at + phonemes.size() > nodes.size()) return false;
    size_t i = at;
    for (uint8_t phoneme : phonemes)
        if (nodes[i++].phoneme != phoneme) return false;
    return ChunkEndAfter(nodes, i - 1);
}

bool IsStressed(uint8_t stress) {
    return stress != 'y' && stress != 'z';
}

// g and k soften before the endings -ize, -ed, -ism and -ist.
bool BeforeSofteningEnding(const Nodes& nodes, size_t i) {
    return EndsChunkWith(nodes, i + 1, {PH_AY, PH_Z}) || EndsChunkWith(nodes, i + 1, {PH_IX, PH_D}) ||
           EndsChunkWith(nodes, i + 1, {PH_IX, PH_Z, PH_AX, PH_M}) ||
           EndsChunkWith(nodes, i + 1, {PH_IX, PH_S, PH_T});
}

// The sound changes of one node, with the stress character of its syllable.
void Allo2Node(Nodes& nodes, size_t i, uint8_t stress) {
    LtsNode& node = nodes[i];
    bool after_obstruent =
        i > 0 && IsConsonant(nodes[i - 1]) && (ls_phoneme_features(nodes[i - 1].phoneme) & LS_FEAT_OBSTRUENT);
    if ((node.phoneme == PH_L || node.phoneme == PH_R) && IsStressed(stress) && after_obstruent &&
        ChunkEndAfter(nodes, i)) {
        node.phoneme = node.phoneme == PH_L ? PH_EL : PH_RR;
        return;
    }
    if (i + 1 >= nodes.size()) return;
    LtsNode& next = nodes[i + 1];
    bool next_starts = (next.marks & (MARK_SYLLABLE | MARK_CHUNK)) != 0;
    if ((node.phoneme == PH_AX || node.phoneme == PH_IX) && next.phoneme == PH_L &&
        ChunkEndAfter(nodes, i + 1) && !next_starts && !IsStressed(stress)) {
        node.phoneme = PH_EL;
        nodes.erase(nodes.begin() + static_cast<long>(i) + 1);
    } else if (node.phoneme == PH_AX && next.phoneme == PH_R && !next_starts) {
        node.phoneme = PH_RR;
        nodes.erase(nodes.begin() + static_cast<long>(i) + 1);
        if (i + 1 < nodes.size() && nodes[i + 1].phoneme == PH_R && !(nodes[i + 1].marks & MARK_SYLLABLE))
            nodes.erase(nodes.begin() + static_cast<long>(i) + 1);
    } else if (node.phoneme == PH_N && next.phoneme == PH_UW && EndsChunkWith(nodes, i + 1, {PH_UW, PH_EL})) {
        InsertBefore(nodes, i + 1, PH_YX, 'y');
    } else if (node.phoneme == PH_N && (next.phoneme == PH_K || next.phoneme == PH_G) && !next_starts) {
        node.phoneme = PH_NX;
    } else if ((node.phoneme == PH_G || node.phoneme == PH_K) && BeforeSofteningEnding(nodes, i)) {
        node.phoneme = node.phoneme == PH_G ? PH_JH : PH_S;
    } else if (node.phoneme == PH_D &&
               (EndsChunkWith(nodes, i + 1, {PH_UW, PH_L}) || EndsChunkWith(nodes, i + 1, {PH_UW, PH_EL}))) {
        node.phoneme = PH_JH;
    } else if (node.phoneme == PH_T && next.phoneme == PH_UW &&
               (ChunkEndAfter(nodes, i + 1) || (i + 2 < nodes.size() && nodes[i + 2].phoneme == PH_EL) ||
                EndsChunkWith(nodes, i + 2, {PH_EY, PH_R, PH_IY}))) {
        node.phoneme = PH_CH;
    } else if (node.phoneme == PH_T && EndsChunkWith(nodes, i + 1, {PH_IY, PH_AX})) {
        node.phoneme = PH_SH;
        nodes.erase(nodes.begin() + static_cast<long>(i) + 1);
    }
}

void ls_allo2(Nodes& nodes) {
    uint8_t stress = 'y';
    uint16_t syllable_marks = 0;
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].marks & MARK_SYLLABLE) {
            stress = nodes[i].stress;
            syllable_marks = nodes[i].marks;
        }
        if (stress == 'z' && !(syllable_marks & MARK_FULL_VOWEL) && nodes[i].second)
            nodes[i].phoneme = nodes[i].second;
    }
    stress = 'y';
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].marks & MARK_SYLLABLE) stress = nodes[i].stress;
        Allo2Node(nodes, i, stress);
    }
}

}  // namespace

void ls_refine_phonemes(LtsState* state, int origin_class) {
    Nodes& nodes = state->nodes;
    if (nodes.empty()) return;
    for (size_t c = 0;; ++c) {
        auto chunks = Chunks(nodes);
        if (c >= chunks.size()) break;
        size_t inserted = ls_allo1(nodes, chunks[c].first, chunks[c].second);
        ls_syllables(nodes, chunks[c].first, chunks[c].second + inserted);
    }
    MergeClusters(nodes);
    auto chunks = Chunks(nodes);
    for (size_t c = 0; c < chunks.size(); ++c)
        ls_stress(nodes, chunks[c].first, chunks[c].second, c == 0 ? '|' : '{', origin_class);
    ls_allo2(nodes);
}
