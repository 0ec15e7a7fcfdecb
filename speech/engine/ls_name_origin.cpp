// Name origin: which of eight language classes a name most likely comes from, by its letter trigrams, so
// that the letter rules of that class can take part. The tables come from word lists of each language
// (tools/gen-lts-rules/gen_name_trigrams.py).
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "speech/engine/ls_state.h"

namespace {

constexpr int EDGE = 0;
constexpr uint8_t SCORE_BITS = 0x3F;
constexpr uint8_t USUAL_AT_START = 0x80;
constexpr uint8_t USUAL_AT_END = 0x40;
constexpr int EDGE_POSITIONS = 3;

const char* const ORIGIN_NAMES[LS_ORIGIN_CLASSES] = {"English", "French",   "Germanic", "Irish",
                                                     "Italian", "Japanese", "Slavic",   "Spanish"};
// The order in which the score records are kept, and in which a tie is decided.
constexpr std::array<int, LS_ORIGIN_CLASSES> RECORD_ORDER = {7, 0, 3, 5, 1, 2, 6, 4};

// Names that look English whatever their trigrams, read from the word's end: C a run of consonants,
// V one or two vowels, N an optional consonant, * accept, # accept at the word's start.
const char* const EXCLUSIONS[] = {"eiC*", "CVN#", "eCVN#", "yCVN#"};

bool IsVowel(char c) {
    return (ls_char_class(static_cast<uint8_t>(c)) & LS_CHAR_VOWEL) != 0;
}

bool IsConsonant(char c) {
    return (ls_char_class(static_cast<uint8_t>(c)) & LS_CHAR_CONSONANT) != 0;
}

// Matches the pattern from pattern[p] against the word leftwards from word[w] (w = -1: the start reached).
bool MatchesFrom(const std::string& word, int w, const char* pattern) {
    char p = *pattern;
    if (p == '*') return true;
    if (p == '#') return w < 0;
    if (p == 'N')
        return MatchesFrom(word, w, pattern + 1) ||
               (w >= 0 && IsConsonant(word[w]) && MatchesFrom(word, w - 1, pattern + 1));
    if (p == 'C' || p == 'V') {
        int longest = p == 'V' ? 2 : static_cast<int>(word.size());
        for (int n = 1; n <= longest && w - n + 1 >= 0; ++n) {
            char c = word[w - n + 1];
            if (p == 'C' ? !IsConsonant(c) : !IsVowel(c)) break;
            if (MatchesFrom(word, w - n, pattern + 1)) return true;
        }
        return false;
    }
    return w >= 0 && word[w] == p && MatchesFrom(word, w - 1, pattern + 1);
}

bool IsExcluded(const std::string& word) {
    return std::any_of(std::begin(EXCLUSIONS), std::end(EXCLUSIONS), [&word](const char* pattern) {
        return MatchesFrom(word, static_cast<int>(word.size()) - 1, pattern);
    });
}

struct ScoreRecord {
    int known = 0;
    long running = 0;
    long total = 0;
};

// The weight of trigram k: from max(1, letters / 2) down by one per position to 1, then up again.
long Weight(int k, int letters) {
    int first = std::max(1, letters / 2);
    return std::abs(first - 1 - k) + 1;
}

void Score(ScoreRecord* record, uint8_t entry, int k, int letters) {
    if (entry == 0) {
        record->running = 0;
        return;
    }
    ++record->known;
    long g = entry & SCORE_BITS;
    bool usual_here = (k < EDGE_POSITIONS && (entry & USUAL_AT_START)) ||
                      (k >= letters - EDGE_POSITIONS && (entry & USUAL_AT_END));
    if (usual_here)
        g *= 5;
    else if (entry & (USUAL_AT_START | USUAL_AT_END))
        g = std::max(1L, g / 5);
    record->running = g + record->running / 2;
    record->total += Weight(k, letters) * record->running;
}

}  // namespace

const char* ls_origin_class_name(int origin_class) {
    return origin_class >= 0 && origin_class < LS_ORIGIN_CLASSES ? ORIGIN_NAMES[origin_class] : "";
}

int ls_name_origin_class(const std::string& word, const LsTrigramTables& tables) {
    std::string letters;
    for (char c : word) {
        uint8_t lower = ls_lower(static_cast<uint8_t>(c));
        if (lower < 'a' || lower > 'z') return 0;
        letters.push_back(static_cast<char>(lower));
    }
    if (letters.size() <= 2 || IsExcluded(letters)) return 0;
    std::vector<int> codes = {EDGE};
    for (char c : letters)
        codes.push_back(c - 'a' + 1);
    codes.push_back(EDGE);
    const int count = static_cast<int>(letters.size());
    std::array<ScoreRecord, LS_ORIGIN_CLASSES> records{};
    for (int k = 0; k < count; ++k) {
        size_t index = static_cast<size_t>((codes[k] * 27 + codes[k + 1]) * 27 + codes[k + 2]);
        for (size_t r = 0; r < RECORD_ORDER.size(); ++r) {
            const uint8_t* table = tables[static_cast<size_t>(RECORD_ORDER[r])];
            Score(&records[r], table ? table[index] : 0, k, count);
        }
    }
    size_t best = 0;
    for (size_t r = 1; r < records.size(); ++r) {
        bool more_known = records[r].known > records[best].known;
        bool higher = records[r].known == records[best].known && records[r].total > records[best].total;
        if (more_known || higher) best = r;
    }
    return RECORD_ORDER[best];
}

const LsTrigramTables& ls_name_trigram_tables() {
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> spread(LS_ORIGIN_CLASSES * LS_TRIGRAM_TABLE_BYTES, 0);
        for (size_t i = 0; i < ls_name_trigram_entry_count; ++i) {
            const uint32_t word = ls_name_trigram_entries[i];
            const size_t origin_class = word >> 24;
            const size_t index = word >> 8 & 0xFFFF;
            if (origin_class < LS_ORIGIN_CLASSES && index < LS_TRIGRAM_TABLE_BYTES)
                spread[origin_class * LS_TRIGRAM_TABLE_BYTES + index] = static_cast<uint8_t>(word & 0xFF);
        }
        return spread;
    }();
    static const LsTrigramTables tables = [] {
        LsTrigramTables pointers{};
        for (size_t c = 0; c < LS_ORIGIN_CLASSES; ++c)
            pointers[c] = bytes.data() + c * LS_TRIGRAM_TABLE_BYTES;
        return pointers;
    }();
    return tables;
}

int ls_classify_name_origin(LtsState* state, int first, int end) {
    std::string word;
    for (int i = first; i < end; ++i)
        word.push_back(static_cast<char>(state->word[i].character & 0xFF));
    int origin_class = ls_name_origin_class(word, ls_name_trigram_tables());
    if (ls_log_wanted(state, LS_LOG_TYPES, LS_DEBUG_NAME_TYPE))
        tts_debug_printf(state->engine, "\n[Name: %s type : %s]", word.c_str(),
                         ls_origin_class_name(origin_class));
    return origin_class;
}
