// The letter-to-sound stage (LTS): reads normalised text items from the LTS pipe, gathers words, finds
// each word's pronunciation (dictionaries, suffix and prefix stripping, number and spelling rules, letter
// rules) and writes phoneme items, stress and boundary symbols and control items into the PH pipe.
//
// LtsState is the stage's module state, owned by its thread; ls_main_loop(state) runs until the LTS pipe
// is killed. The functions below are the stage's parts, shared by its source files (ls_*.cpp).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "speech/engine/ls_dictionary.h"
#include "speech/engine/ls_tables.h"
#include "speech/engine/tts_state.h"

constexpr int LS_WORD_CELLS = 128;
constexpr int LS_FORM_CLASSES = 256;
constexpr uint16_t LS_CLAUSE_END = 11;

// Mode bits (from the mode command).
constexpr uint32_t LS_MODE_MATH = 0x04;
constexpr uint32_t LS_MODE_EUROPE = 0x08;
constexpr uint32_t LS_MODE_SPELL = 0x10;
constexpr uint32_t LS_MODE_NAME = 0x40;
constexpr uint32_t LS_MODE_HOMOGRAPH = 0x80;
constexpr uint32_t LS_MODE_LTS = 0x2000;  // hyphen parts that miss go to the letter rules
// Log options ([:log], engine log flags) and LTS debug switches that ask for reports.
constexpr uint32_t LS_LOG_TYPES = 0x04;
constexpr uint32_t LS_LOG_FORMS = 0x08;
constexpr uint32_t LS_DEBUG_INPUT = 0x001;
constexpr uint32_t LS_DEBUG_HIT = 0x002;
constexpr uint32_t LS_DEBUG_SUFFIX = 0x004;
constexpr uint32_t LS_DEBUG_MISS = 0x008;
constexpr uint32_t LS_DEBUG_SEARCH = 0x010;
constexpr uint32_t LS_DEBUG_HOMOGRAPH = 0x020;
constexpr uint32_t LS_DEBUG_FORM_DUMP = 0x040;
constexpr uint32_t LS_DEBUG_NAME_TYPE = 0x080;
constexpr uint32_t LS_DEBUG_FORM_LOG = 0x100;
constexpr uint32_t LS_DEBUG_DUMP = 0x200;
constexpr uint32_t LS_DEBUG_SPELL_IT = 0x400;
constexpr uint32_t LS_DEBUG_DRAIN = 0x800;
// Name-origin classes: 0 English, 1 French, 2 Germanic, 3 Irish, 4 Italian, 5 Japanese, 6 Slavic, 7 Spanish.
constexpr int LS_ORIGIN_CLASSES = 8;
// One trigram table per origin class, 27 x 27 x 27 entries plus a spare byte, indexed by
// ((a * 27) + b) * 27 + c (letters 1-26, the word edge 0): bits 0-5 a score (0: the trigram does not occur),
// bit 7 usual at the word start, bit 6 usual at the end. nullptr: an empty table.
constexpr size_t LS_TRIGRAM_TABLE_BYTES = 27 * 27 * 27 + 1;
using LsTrigramTables = std::array<const uint8_t*, LS_ORIGIN_CLASSES>;
// The engine's tables, as words class << 24 | index << 8 | entry (generated from name_trigrams.txt).
extern const uint32_t ls_name_trigram_entries[];
extern const size_t ls_name_trigram_entry_count;
// Pronounce flags.
constexpr uint32_t LS_PRONOUNCE_PRIMARY = 1;
constexpr uint32_t LS_PRONOUNCE_ALTERNATE = 2;
constexpr uint32_t LS_PRONOUNCE_NAME = 4;

struct LtsCell {
    uint16_t character = 0;
    uint16_t attribute = 0;
};

// One phoneme of a word being built by the letter rules.
struct LtsNode {
    uint16_t marks = 0;
    uint8_t stress = 'y';
    uint8_t phoneme = 0;
    uint8_t second = 0;  // reduced alternative, or 0
};

struct LtsState {
    TtsEngineState* engine = nullptr;
    TtsHandle* handle = nullptr;  // its log file; null for a stage run on its own
    const TtsDictionary* main_dictionary = nullptr;
    const TtsDictionary* user_dictionary = nullptr;

    // Input: the current item (head word and arguments) and items read ahead.
    uint16_t input[4] = {};
    uint32_t input_length = 0;
    std::deque<std::vector<uint16_t>> ahead;
    bool discarding = false;
    std::optional<CTtsStageBusy> busy;  // from taking an item until the next wait for input
    std::atomic<int> reset_request{0};  // set by the engine's reset: 1, or 2 for a full reset

    LtsCell word[LS_WORD_CELLS + 1];
    int word_length = 0;
    std::string lookup;  // the word as bytes

    uint32_t form_classes[LS_FORM_CLASSES + 1] = {};
    int form_count = 0;
    int form_reported = -1;
    bool clause_open = false;
    bool question_clause = false;

    int last_phoneme = SYM_WORD;
    bool trial = false;  // a trial lookup: phonemes only become the last phoneme, nothing is written
    int lookup_result = 0;
    bool abbreviation = false;

    uint32_t mode_bits = LS_MODE_LTS;
    uint32_t pronounce_flags = 0;
    int name_words = 0;
    uint32_t say_mode = 0;

    uint8_t trailing_boundary = SYM_WORD;
    int after_number = 0;
    bool number_plural = false;
    uint8_t sign = 0;
    uint8_t decimal_separator = '.';
    uint8_t thousands_separator = ',';

    std::vector<LtsNode> nodes;
    // Homograph entries whose preference bit this engine has used up (the shared dictionary stays as is).
    std::set<uint32_t> homographs_used;
    std::string* capture = nullptr;  // phoneme names and stress marks, when someone asks for them
    size_t capture_limit = 4096;
};

// Thrown inside the stage when its input pipe is killed, or a reset discarded input: the loop unwinds.
struct LtsPipeKilled {};
struct LtsRestart {};

// Input and output (ls_input.cpp).
void ls_read_input(LtsState* state);
uint16_t ls_peek_input(LtsState* state, size_t ahead_index);
void ls_next_input(LtsState* state);
uint16_t ls_current(const LtsState* state);
void ls_forward_control(LtsState* state);
void ls_write_ph_items(LtsState* state, const uint16_t* words, uint32_t count);
void ls_emit_phoneme(LtsState* state, int code);
void ls_emit_string(LtsState* state, const uint8_t* codes);
void ls_emit_codes(LtsState* state, std::initializer_list<uint8_t> codes);
// Arpabet names and the symbols ' ` * ) | , ^ ( separated by blanks.
void ls_say_names(LtsState* state, const char* text);
void ls_gather_word(LtsState* state);
void ls_punctuation(LtsState* state);
void ls_start_form_clause(LtsState* state);
void ls_report_form_classes(LtsState* state);
void ls_dump_form_classes(const LtsState* state);
uint32_t& ls_current_form_class(LtsState* state);

// Dictionaries (ls_lookup.cpp). Results: 0 miss, 1 hit, 2 hit that used the following period.
int ls_lookup_word(LtsState* state, int first, int end, bool abbreviation);
int ls_search_dictionaries(LtsState* state, const std::string& text, bool abbreviation);
void ls_emit_s_ending(LtsState* state);
// Suffix stripping of the lookup buffer's word by the suffix table: the root (with the suffix's spelling
// undone) looked up and spoken, then the suffix's sound; true when a root was found. A class-only suffix sets
// the word's form class when top is set. The lookup buffer is the word again afterwards.
bool ls_strip_suffix(LtsState* state, bool top);
// The lookup buffer's word from the user dictionary, else the main one, spoken; false when neither holds it.
bool ls_find_root(LtsState* state);

// True when the engine's log flags hold the option or the LTS debug switch is set.
bool ls_log_wanted(const LtsState* state, uint32_t log_option, uint32_t debug_switch);
bool ls_debug(const LtsState* state, uint32_t debug_switch);
// Debug echoes of a word: to the console, and with to_file also appended to output.log.
void ls_debug_word(const LtsState* state, const char* title, int first, int end, bool to_file);
// The switch list, printed once when the debug word selects every LTS switch (4FFF).
void ls_print_debug_switches(LtsState* state);

// Name origin (ls_name_origin.cpp): the class of a word of letters by the given tables (0 for a word of
// two letters or fewer, one with other characters, or one that looks English); the class of the cells
// first..end by the language's tables, printed when the log option types asks for it.
int ls_name_origin_class(const std::string& word, const LsTrigramTables& tables);
// The engine's eight trigram tables, spread from the generated entries once.
const LsTrigramTables& ls_name_trigram_tables();
int ls_classify_name_origin(LtsState* state, int first, int end);
const char* ls_origin_class_name(int origin_class);

// Letter rules and refinement steps (ls_rules.cpp, ls_refine.cpp).
void ls_spell_word(LtsState* state, int first, int end);
void ls_letters_to_phonemes(LtsState* state, const std::string& letters, int origin_class);
// A letter-rule table: per letter code its first rule and count, the rules of five words {rule set, focus,
// left context, right context, output} and the byte pool their offsets point into.
struct LsLetterRules {
    const uint16_t (*index)[2];
    const uint16_t (*rules)[5];
    const uint8_t* bytes;
};
extern const LsLetterRules LS_ENGLISH_RULES;
// The phoneme nodes the table's rules make of the letters (before the refinement steps).
std::vector<LtsNode> ls_apply_letter_rules(const LsLetterRules& table, const std::string& letters,
                                           int origin_class);
void ls_output_phonemes(LtsState* state);
void ls_refine_phonemes(LtsState* state, int origin_class = 0);

// Spelling and numbers (ls_numbers.cpp).
void ls_spell(LtsState* state, int first, int end);
int ls_spell_test(const LtsState* state, int first, int end);
bool ls_math_symbol(LtsState* state, uint8_t character);
void ls_say_mixed(LtsState* state, int first, int end);
// True when a spelled run of cells [first, end) of a mixed word is followed by a comma, else a word boundary.
bool ls_letter_run_comma(const LtsState* state, int first, int end);
bool ls_say_number(LtsState* state, int first, int end, bool ordinal);
void ls_say_four_digits(LtsState* state, const uint8_t* digits);
void ls_say_sign(LtsState* state, uint8_t character);
bool ls_date_test(const LtsState* state, int first, int end);
void ls_say_date(LtsState* state, int first, int end);
bool ls_time_test(const LtsState* state, int first, int end);
void ls_say_time(LtsState* state, int first, int end);
bool ls_am_pm_test(const LtsState* state, int first, int end);
bool ls_fraction_test(const LtsState* state, int first, int end);
void ls_say_fraction(LtsState* state, int first, int end);

// The word rules (ls_words.cpp).
void ls_speak_word(LtsState* state);
void ls_main_loop(LtsState* state);

// The letter rules alone: the phoneme codes (0-56) they give for a word of letters.
std::vector<uint8_t> ls_rule_phonemes(const std::string& word, int origin_class = 0);
