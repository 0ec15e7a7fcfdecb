// The word-prediction dictionary: every word the prediction bar can offer, in one block of memory laid out as
// a three-level index (first letter, second letter, third letter, then the words), with a use counter and a
// recently-used flag per word, and per first letter a list of the most recently used word numbers.
//
// The block and the recency lists are the files "VOC\WP_DICT" and "VOC\WP_REC", byte for byte; the
// built-in dictionary lies in "VOC\DEFAULT\". Words are numbered 1.. in dictionary order (alphabet order
// of the language in use), and the numbers move when words are inserted or deleted.
//
//     ResetPredictionDict(1);                      // at start: empty index, empty lists
//     LoadPredictionDict(nullptr);                 // the user's files (a damaged one is rebuilt)
//     int n = GetWordNumber("want");               // 0 when unknown
//     LearnWord(n);                                // most recent in its letter's list, counter + 1
//     InsertPredictionWord("zeph", WpHeader(0, 0, 0, 3));
//     SavePredictionDict(&message);                // both files, or neither
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Size of the dictionary block in bytes.
constexpr int WP_MAX_MEM = 614400;
// Size of the recency block in bytes (16-bit word numbers).
constexpr int TOTAL_RECENCY_LIST_SIZE = 16384;
constexpr int RECENCY_ENTRIES = TOTAL_RECENCY_LIST_SIZE / 2;
// Words have 3 to 34 letters: three in the index, up to 31 in the word's rest.
constexpr int WP_MIN_WORD = 3;
constexpr int WP_MAX_REST = 31;
constexpr int WP_MAX_WORD = WP_MIN_WORD + WP_MAX_REST;
// A rest may end in '{' and an alternative stem of up to 7 letters (used by the word forms).
constexpr char WP_STEM_MARK = '{';
constexpr int WP_MAX_STEM = 7;
constexpr int MAX_ALPHABET = 43;
constexpr int NUM_LANGUAGES = 5;

struct LangDef {
    int nLetters;
    char szExt[5];
    const char* pAlphabet;
    // Entries of each letter's recency list, in alphabet order; they sum to at most RECENCY_ENTRIES.
    uint16_t listSizes[MAX_ALPHABET];
};
extern LangDef lang_def[NUM_LANGUAGES];

// The word header: bits 0-11 word-form rule set, 12-14 stem-change type, 15 always capitalise, 16-23 use
// counter, 24-28 rest length, 29 used (the word is in its letter's recency list).
constexpr uint32_t WP_ALWAYS_CAPS = 1u << 15;
constexpr uint32_t WP_USED = 1u << 29;
constexpr int WP_MAX_COUNTER = 255;
constexpr uint32_t WpHeader(int ruleSet, int stemType, int alwaysCaps, int counter) {
    return uint32_t(ruleSet & 0xFFF) | uint32_t(stemType & 7) << 12 | (alwaysCaps ? WP_ALWAYS_CAPS : 0) |
           uint32_t(counter & 0xFF) << 16;
}
constexpr int WpRuleSet(uint32_t header) {
    return int(header & 0xFFF);
}
constexpr int WpStemType(uint32_t header) {
    return int(header >> 12 & 7);
}
constexpr int WpCounter(uint32_t header) {
    return int(header >> 16 & 0xFF);
}
constexpr int WpRestLength(uint32_t header) {
    return int(header >> 24 & 0x1F);
}

// Unsaved changes to the dictionary or the lists.
extern int wp_dict_dirty;
// The word number of the word most recently played in icon-sequence mode (0 none); the prediction bar
// shows its forms.
extern int wp_picked_addr;

// Index of a character in the alphabet in use; -1 when it is not a letter of it.
int WpLetterIndex(uint8_t c);

// bAllocate: the first call makes the block. Clears the lists and writes the empty index.
void ResetPredictionDict(int bAllocate);
void FreePredictionDict();
// Loads "VOC\<vocabulary>\WP_DICT" and "WP_REC" (nullptr: "VOC\WP_DICT" and "VOC\WP_REC"). A missing or
// damaged user dictionary is rebuilt from the built-in one, keeping every word the damaged file still
// yields; the damaged file is kept as "WP_DICT.BAD" and *message tells the user. A damaged recency file
// only empties the lists. Returns the dictionary bytes in use, or -1 when not even the built-in dictionary
// could be read (the index is then empty).
int LoadPredictionDict(const char* vocabulary, std::string* message = nullptr);
// The built-in dictionary, marked unsaved so that it becomes the user's.
void LoadDefaultPredictionDict();
// Writes "VOC\WP_DICT" and "VOC\WP_REC" together. 1 saved; 0 failed (the old files stay, reason in *message).
int SavePredictionDict(std::string* message);

// The number of a word (display case ignored); 0 when shorter than 3, not in the alphabet, or unknown.
int GetWordNumber(const char* word);
// The word with this number ('{' and its stem included) and its header; 0 when there is none.
int GetWordByNumber(int number, uint32_t* header, char* word);
// The number of the first word that begins with prefix (1 letter or more); 0 when none.
int FindFirstWithPrefix(const char* prefix);
// The word's use counter rises, it becomes the most recent of its letter's list (counters of the letter are
// aged first when it is at 255).
void LearnWord(int number);
// The new word's number; -1 exists, -2 no room, -3 longer than 34 letters or a stem longer than 7, -4 shorter
// than 3, -5 a letter outside the alphabet. The header's rest length and used flag are set here.
int InsertPredictionWord(const char* word, uint32_t header);
// 1 deleted; 0 not found or shorter than 3.
int DeletePredictionWord(const char* word);
// Changes a word's header bits other than rest length and used flag.
void SetWordHeader(int number, uint32_t header);

// A word met by VisitWordsWithPrefix.
struct WpWord {
    int number;
    uint32_t header;
    char text[WP_MAX_WORD + 1];  // the word with '{' and its stem
};
// Visits the words beginning with prefix in dictionary order; visit returns false to stop. Returns the
// number of words visited.
template <typename F>
int VisitWordsWithPrefix(const char* prefix, F visit);
// The number of words, and the word-number range [first, last] of a first letter (first > last: none).
int WordCount();
void LetterNumberRange(int letter, int* first, int* last);
// The recency list of a letter: its entries and size.
const uint16_t* RecencyList(int letter, int* size);
// The position of a number in its letter's recency list; -1 when absent.
int RecencyPosition(int letter, int number);
// The bytes in use of the block.
int PredictionDictBytes();

// File images: the dictionary block and recency block as stored. The loaders refuse a damaged image (and
// leave the dictionary as it was) with a reason; 1 when taken.
std::string MakePredictionDictBytes();
std::string MakeRecencyBytes();
int LoadPredictionDictBytes(std::string_view bytes, std::string* reason);
int LoadRecencyBytes(std::string_view bytes, std::string* reason);
// The words a damaged dictionary image still yields, with their headers, put into the dictionary in use when
// missing there (a word kept already takes the higher use counter). Returns the number of words taken.
int SalvagePredictionWords(std::string_view bytes);

namespace wpd_detail {
// Walks the words under a prefix: calls visit(word) with the words in order until it returns false.
using Visitor = bool (*)(const WpWord& word, void* context);
int Visit(const char* prefix, Visitor visit, void* context);
}  // namespace wpd_detail

template <typename F>
int VisitWordsWithPrefix(const char* prefix, F visit) {
    return wpd_detail::Visit(
        prefix, [](const WpWord& word, void* context) { return bool((*static_cast<F*>(context))(word)); },
        &visit);
}
