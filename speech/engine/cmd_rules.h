// The text-parser rule engine of the CMD stage: runs a section of compiled rewrite rules (e-mail 0,
// punctuation 1, normal 2) over a gathered clause, keeping index marks beside their characters.
//
// Usage: const CmdRuleSet& rules = cmd_language_rules(); CmdRunContext context{...};
// CmdRunResult result = par_process_input(rules, input, context, section). Rules come from
// cmd_compile_rules (cmd_rule_compiler.h); their byte layout is described there.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One character of gathered text. A cell with MARK_BYTE holds an index-mark packet instead of a character.
struct CmdCell {
    uint8_t character = 0;
    std::array<uint16_t, 3> mark{};
};

constexpr uint8_t CMD_MARK_BYTE = 130;
constexpr uint8_t CMD_PHONEMES_START = 128;
constexpr uint8_t CMD_PHONEMES_END = 129;
constexpr uint8_t CMD_CLAUSE_END = 11;

// Character classes of the engine (cmd_char_class). Pattern element kind k tests the class bit 1 << k.
enum ECmdCharClass : uint16_t {
    CMD_CLASS_LOWER = 0x0001,
    CMD_CLASS_UPPER = 0x0002,
    CMD_CLASS_DIGIT = 0x0004,
    CMD_CLASS_LETTER = 0x0008,
    CMD_CLASS_BLANK = 0x0010,
    CMD_CLASS_SEPARATOR = 0x0020,
    CMD_CLASS_SENTENCE = 0x0040,  // sentence punctuation
    CMD_CLASS_NON_WORD = 0x0080,
    CMD_CLASS_VOWEL = 0x0100,
    CMD_CLASS_CONSONANT = 0x0200,
    CMD_CLASS_PUNCTUATION = 0x0400,  // dropped to a blank under punctuation mode some
    CMD_CLASS_TRAILING = 0x0800,     // may follow a word: . , ; : ! ? ' " )
    CMD_CLASS_SYMBOL = 0x1000,       // printable characters that are neither letters nor digits
    CMD_CLASS_ANY = 0x2000,          // every character but a marker
};
uint16_t cmd_char_class(uint8_t character);

struct CmdWordList {
    std::vector<std::pair<std::string, std::string>> entries;  // sorted by key, without regard to case
};

struct CmdRuleSet {
    std::vector<uint32_t> section_first;  // first rule of each section; the last entry ends the table
    std::vector<uint32_t> rule_offsets;
    std::vector<uint8_t> bytes;
    std::vector<CmdWordList> word_lists;
};

constexpr int CMD_VARIABLES = 10;
constexpr size_t CMD_VARIABLE_CHARS = 29;
constexpr int CMD_RETURN_LEVELS = 10;

enum ECmdMatchResult {
    CMD_MATCH_MISS = 0,
    CMD_MATCH_HIT = 1,
    CMD_MATCH_END = 2,
    CMD_MATCH_OVERFLOW = 3,
    CMD_MATCH_ERROR = 4
};

struct CmdRunContext {
    uint32_t language_bit = 1;
    uint32_t mode_bits = 0xFFFFFFFF;
    bool forced = false;  // the clause was cut: the last word stays for the next one
    const std::atomic<bool>* halting = nullptr;
    std::function<bool(const std::string& word)> known_word;  // the dictionary mark of a word
    std::function<void(const std::string& line)> debug;       // rule numbers and hits, when wanted
    std::function<void(const std::string& line)> report;      // faults of the rules themselves, always
};

struct CmdRunResult {
    std::vector<CmdCell> output;
    size_t unprocessed = 0;  // cells of the input left for the next clause (forced runs)
    int result = CMD_MATCH_HIT;
};

CmdRunResult par_process_input(const CmdRuleSet& rules, const std::vector<CmdCell>& input,
                               const CmdRunContext& context, int section);

// Replacement of the key in the (sorted) list, or nullptr.
const std::string* cmd_find_list_word(const CmdWordList& list, const std::string& key);
