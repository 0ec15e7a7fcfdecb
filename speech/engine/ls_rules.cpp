// Letter rules: a word that no dictionary knows becomes letter cells, the rules (ls_rule_data) turn them
// into phoneme nodes from the word's end towards its start, the refinement steps follow, and the nodes
// are written out with their stress and boundary symbols.
#include <algorithm>
#include <iterator>
#include <vector>

#include "speech/engine/ls_rule_data.h"
#include "speech/engine/ls_state.h"

namespace {

// Turns a word's letters into phoneme nodes and writes the nodes out. FillLetterCells gives the
// letters codes and class bits; ls_apply_letter_rules walks the cells from last to first and takes
// the first rule that RuleApplies accepts, with CContextMatcher testing both sides. NodeBuilder
// puts new phonemes at the front, so the nodes end up in reading order. They wait in LtsState
// until ls_output_phonemes emits and clears them.
constexpr uint8_t LETTER_GU = 27;
constexpr uint8_t LETTER_QU = 28;
constexpr uint8_t LETTER_APOSTROPHE = 29;
constexpr uint16_t CLASS_VOWEL_SEEN = 0x8000;

// Indexed by letter code; 27 and 28 hold the same bits as g and q.
constexpr uint16_t LETTER_CLASSES[30] = {0,      0x8003, 0x0015, 0x0805, 0x0415, 0x8003, 0x0005, 0x0095,
                                         0x0005, 0x800B, 0x0455, 0x0085, 0x1435, 0x0115, 0x0515, 0x8003,
                                         0x0005, 0x0005, 0x4035, 0x0045, 0x0405, 0x800B, 0x0015, 0x0415,
                                         0x2045, 0x0001, 0x0455, 0x0095, 0x0005, 0};

struct LetterCell {
    uint8_t code = 0;
    uint16_t klass = 0;
};

bool IsVowelLetter(uint8_t code) {
    return code == 1 || code == 5 || code == 9 || code == 15 || code == 21 || code == 25;
}

std::vector<LetterCell> FillLetterCells(const std::string& letters) {
    std::vector<LetterCell> cells;
    for (char character : letters) {
        uint8_t base = ls_base_letter(static_cast<uint8_t>(character));
        uint8_t code = 0;
        if (base >= 'a' && base <= 'z')
            code = static_cast<uint8_t>(base - 'a' + 1);
        else if (base == '\'')
            code = LETTER_APOSTROPHE;
        else
            continue;
        size_t n = cells.size();
        // A u between g or q and a vowel is folded into the cell before it: "guess" becomes GU, e,
        // s, s, while "gum" keeps its u. The test waits for the vowel, when the u is already the
        // last cell.
        if (IsVowelLetter(code) && n >= 2 && cells[n - 1].code == 21 &&
            (cells[n - 2].code == 7 || cells[n - 2].code == 17)) {
            cells[n - 2].code = cells[n - 2].code == 7 ? LETTER_GU : LETTER_QU;
            cells.pop_back();
        }
        cells.push_back({code, 0});
    }
    for (size_t i = 0; i < cells.size(); ++i) {
        LetterCell& cell = cells[i];
        cell.klass = LETTER_CLASSES[cell.code];
        // A first y gets the same bits as h or p; elsewhere it counts as a vowel for the cells
        // after it.
        if (cell.code == 25) cell.klass = i == 0 ? 0x0005 : 0x8002;
        uint8_t before = i > 0 ? cells[i - 1].code : 0;
        if ((cell.code == 8 && (before == 19 || before == 3)) ||
            ((cell.code == 7 || cell.code == 10) && before == 4))
            cell.klass |= 0x40;
        // The last s of "guess" starts as 0x0045, gets 0x200 here as a doubled consonant and ends
        // as 0x8245 with the vowel bit below.
        if (i > 0 && (cell.klass & 0x04) && cell.code == before) cell.klass |= 0x200;
        // Reads the class already updated for the cell before, so going left to right carries the
        // bit from the first vowel to the word's end.
        if (i > 0 && (cells[i - 1].klass & CLASS_VOWEL_SEEN)) cell.klass |= CLASS_VOWEL_SEEN;
    }
    return cells;
}

// Matches one context program against the cells from `position` in `step` direction (+1 or -1).
class CContextMatcher {
public:
    CContextMatcher(const std::vector<LetterCell>& cells, int limit) : m_cells(cells), m_limit(limit) {}

    // The position after the program, or -2 when it does not match. A repeat takes as many cells as it
    // can and gives them back one by one while the rest of the program does not match.
    int MatchItems(const uint8_t* items, int length, int position, int step) const {
        // Failure is -2 and not -1, because a leftward match that takes the first cell rightly
        // ends at -1.
        const uint8_t* end = items + length;
        while (items < end && position != -2) {
            // A repeat needs the rest of the program to know how many cells to give back, so it
            // matches that rest itself and its result is final.
            if (items[0] == 31) return MatchRepeat(items, static_cast<int>(end - items), position, step);
            int used = 0;
            position = MatchItem(items, position, step, &used);
            items += used;
        }
        return position;
    }

private:
    bool Inside(int position) const { return position >= 0 && position < m_limit; }

    int MatchItem(const uint8_t* item, int position, int step, int* used) const {
        switch (item[0]) {
            case 30:
            case 34:
                *used = 1;
                // Matches only outside the word and takes no cell.
                return Inside(position) ? -2 : position;
            case 32: {
                int length = item[1];
                *used = 2 + length;
                // Each alternative is a length byte and a program. The first match decides the
                // position; a later failure does not come back to try the others, so their order
                // matters.
                for (const uint8_t* alternative = item + 2; alternative < item + 2 + length;
                     alternative += 1 + alternative[0]) {
                    int next = MatchItems(alternative + 1, alternative[0], position, step);
                    if (next != -2) return next;
                }
                return -2;
            }
            case 33: {
                *used = 5;
                // Both are stored low byte first: 33, 0, 128, 0, 128 asks for a cell with the bit
                // 0x8000 set.
                uint16_t mask = static_cast<uint16_t>(item[1] | item[2] << 8);
                uint16_t value = static_cast<uint16_t>(item[3] | item[4] << 8);
                if (!Inside(position) || (m_cells[static_cast<size_t>(position)].klass & mask) != value)
                    return -2;
                return position + step;
            }
            default:
                *used = 1;
                if (!Inside(position) || m_cells[static_cast<size_t>(position)].code != item[0]) return -2;
                return position + step;
        }
    }

    int MatchRepeat(const uint8_t* item, int length, int position, int step) const {
        // The second count is added to the first: 1 and 2 allow one to three copies.
        int least = item[1];
        int most = item[1] + item[2];
        int sub_length = item[3];
        const uint8_t* rest = item + 4 + sub_length;
        int rest_length = length - 4 - sub_length;
        // Entry k is the position after k copies, so giving one back is a step down the list.
        std::vector<int> reached = {position};
        while (static_cast<int>(reached.size()) <= most) {
            int next = Inside(reached.back()) ? MatchItems(item + 4, sub_length, reached.back(), step) : -2;
            if (next == -2) break;
            reached.push_back(next);
        }
        for (int count = static_cast<int>(reached.size()) - 1; count >= least; --count) {
            int after = MatchItems(rest, rest_length, reached[static_cast<size_t>(count)], step);
            if (after != -2) return after;
        }
        return -2;
    }

    const std::vector<LetterCell>& m_cells;
    int m_limit;
};

bool ProgramMatches(const uint8_t* bytes, const std::vector<LetterCell>& cells, int limit, uint16_t offset,
                    int position, int step) {
    // Offset 0 means no condition; otherwise the byte at the offset is the program's length.
    if (offset == 0) return true;
    const uint8_t* program = bytes + offset;
    return CContextMatcher(cells, limit).MatchItems(program + 1, program[0], position, step) != -2;
}

// The number of focus letters when the rule applies at `current`, else -1.
int RuleApplies(const uint8_t* bytes, const uint16_t* rule, const std::vector<LetterCell>& cells, int current,
                int origin_class) {
    // Set 0 applies to any origin class, while 0x8000 applies to class 0 alone. For other sets the
    // top bit changes nothing: 3 and 0x8003 both need class 3.
    bool general = (rule[0] & 0x7FFF) == 0 && !(rule[0] & 0x8000);
    if (!general && (rule[0] & 0x7FFF) != origin_class) return -1;
    int focus = 0;
    if (rule[1]) {
        // Focus letters are stored from right to left and end with a zero. With current at 4, two
        // of them are compared with cells 3 and 2, and the left context starts at cell 1.
        for (const uint8_t* letter = bytes + rule[1]; *letter; ++letter, ++focus) {
            int position = current - 1 - focus;
            if (position < 0 || cells[static_cast<size_t>(position)].code != *letter) return -1;
        }
    }
    int size = static_cast<int>(cells.size());
    if (!ProgramMatches(bytes, cells, size, rule[3], current + 1, 1)) return -1;
    if (!ProgramMatches(bytes, cells, size, rule[2], current - focus - 1, -1)) return -1;
    return focus;
}

struct NodeBuilder {
    std::vector<LtsNode>* nodes;
    bool stress_given = false;  // since the last chunk mark

    // The phoneme part of a rule's output (after its put-back letters).
    void Apply(const uint8_t* output) {
        while (*output)
            ++output;
        for (++output; *output; ++output) {
            uint8_t byte = *output;
            // The high bit says the next byte belongs to this phoneme. Skipping that byte keeps a
            // 0 there from ending the loop.
            if (byte & 0x80) {
                nodes->insert(nodes->begin(), LtsNode{0, 'y', static_cast<uint8_t>(byte & 0x7F), output[1]});
                ++output;
            } else if (byte < LS_PHONEME_COUNT) {
                // Inserting at the front means an output lists its phonemes last first: A then B
                // gives the nodes B, A.
                nodes->insert(nodes->begin(), LtsNode{0, 'y', byte, 0});
            } else if (!nodes->empty()) {
                // Marks go to the node put in last. Those that open an output therefore reach a
                // node made by an earlier rule run, further right in the word.
                Mark(byte, nodes->front());
            }
        }
    }

    void Mark(uint8_t byte, LtsNode& node) {
        // Nodes still to come lie left of this boundary, in another chunk, so they may be given a
        // stress again.
        if (byte == 'l' || byte == 'm' || byte == 'n') {
            node.marks |= byte == 'l' ? 1 : byte == 'm' ? 2 : 4;
            stress_given = false;
        } else if (byte >= 'y' && byte <= '~') {
            // The rightmost stress of a chunk wins because it is read first. A 'z' does not close
            // the chunk, so a later mark can still set a stress.
            if (!stress_given) node.stress = byte;
            if (byte != 'z') stress_given = true;
        } else if (byte == 's') {
            if (!stress_given) node.marks |= 16;
        } else if (byte == 't') {
            node.marks |= 8;
        }
    }
};

// The letters a rule's output puts back in place of the ones it consumed, as cells.
std::vector<LetterCell> PutBackCells(const uint8_t* output) {
    std::vector<LetterCell> cells;
    for (; *output; ++output)
        if (*output < std::size(LETTER_CLASSES)) cells.push_back({*output, LETTER_CLASSES[*output]});
    return cells;
}

}  // namespace

const LsLetterRules LS_ENGLISH_RULES = {ls_rule_index, ls_rules, ls_rule_bytes};

std::vector<LtsNode> ls_apply_letter_rules(const LsLetterRules& table, const std::string& letters,
                                           int origin_class) {
    std::vector<LetterCell> cells = FillLetterCells(letters);
    std::vector<LtsNode> nodes;
    NodeBuilder builder{&nodes};
    // Put-back letters are read again; a rule set that kept putting back as many as it takes would never
    // end, so the rules run a bounded number of times.
    size_t runs_left = 8 * cells.size() + 16;
    int end = static_cast<int>(cells.size());
    // Five cells give 8 * 5 + 16 = 56 runs; once these are used up, letters still unread yield no
    // phonemes.
    while (end > 0 && runs_left-- > 0) {
        int current = end - 1;
        uint8_t code = cells[static_cast<size_t>(current)].code;
        // Without a matching rule the letter is passed over with no phoneme, so the walk still
        // moves on.
        int consumed = 1;
        const uint16_t first = table.index[code][0];
        const uint16_t count = table.index[code][1];
        std::vector<LetterCell> put_back;
        // The first match ends the search, so a narrow rule has to stand before a wider one for
        // the same letter.
        for (uint16_t r = first; r < first + count; ++r) {
            int focus = RuleApplies(table.bytes, table.rules[r], cells, current, origin_class);
            if (focus < 0) continue;
            consumed = focus + 1;
            const uint8_t* output = table.bytes + table.rules[r][4];
            put_back = PutBackCells(output);
            builder.Apply(output);
            break;
        }
        // The put-back letters take the consumed letters' places (more are inserted there); consumed
        // letters not written over stay in the array as the right context of the letters before them.
        end -= consumed;
        // With end at 5, three letters consumed and one put back, cell 2 is overwritten, end
        // becomes 3 and the old cells 3 and 4 stay. One consumed and three put back overwrites one
        // cell and inserts two.
        const size_t over = std::min(put_back.size(), static_cast<size_t>(consumed));
        std::copy_n(put_back.begin(), over, cells.begin() + end);
        cells.insert(cells.begin() + end + static_cast<long>(over),
                     put_back.begin() + static_cast<long>(over), put_back.end());
        end += static_cast<int>(put_back.size());
    }
    return nodes;
}

void ls_letters_to_phonemes(LtsState* state, const std::string& letters, int origin_class) {
    state->nodes = ls_apply_letter_rules(LS_ENGLISH_RULES, letters, origin_class);
    ls_refine_phonemes(state, origin_class);
}

void ls_output_phonemes(LtsState* state) {
    // Holds a stress until the next syllabic phoneme, so one marked on a leading consonant comes
    // out just before the vowel.
    uint8_t pending = 'y';
    for (const LtsNode& node : state->nodes) {
        if (node.marks & 1) ls_emit_phoneme(state, SYM_SYLLABLE);
        if (node.marks & 2) ls_emit_phoneme(state, SYM_MORPHEME);
        if (node.marks & 4) ls_emit_phoneme(state, SYM_COMPOUND);
        // The stress byte has no effect without bit 16, and a new stress replaces one still
        // waiting.
        if (node.marks & 16) pending = node.stress;
        if (pending != 'y' && pending != 'z' && ls_is_syllabic(node.phoneme)) {
            ls_emit_phoneme(state, pending == '{' ? SYM_SECONDARY : SYM_PRIMARY);
            pending = 'y';
        }
        ls_emit_phoneme(state, node.phoneme);
    }
    state->nodes.clear();
}

void ls_spell_word(LtsState* state, int first, int end) {
    std::string letters;
    for (int i = first; i < end; ++i)
        letters += static_cast<char>(state->word[i].character & 0xFF);
    int origin_class = 0;
    // The flag is spent on this word; the next call uses class 0 unless it is set again.
    if (state->pronounce_flags & LS_PRONOUNCE_NAME) {
        origin_class = ls_classify_name_origin(state, first, end);
        state->pronounce_flags &= ~LS_PRONOUNCE_NAME;
    }
    ls_letters_to_phonemes(state, letters, origin_class);
    ls_output_phonemes(state);
}

// Reads the nodes without ls_output_phonemes, so the result has no stress or boundary symbols.
std::vector<uint8_t> ls_rule_phonemes(const std::string& word, int origin_class) {
    LtsState state;
    ls_letters_to_phonemes(&state, word, origin_class);
    std::vector<uint8_t> codes;
    for (const LtsNode& node : state.nodes)
        codes.push_back(node.phoneme);
    return codes;
}
