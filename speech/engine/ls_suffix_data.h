// The suffix table (generated from data/speech/lts/suffixes.txt by tools/gen-lts-rules/gen_suffixes.py): one
// chain of entries per final letter a-z and one for other final characters, each entry the next entry of its
// chain, the offset of its pattern in the byte pool and the form class the word takes.
//
// A pattern, read while the word is read backwards from its end: the suffix's letters, last first, then
// LS_SUFFIX_FOUND or LS_SUFFIX_CLASS_ONLY. After FOUND come the rules, closed by LS_SUFFIX_END; a rule is
// LS_SUFFIX_RULE, the context letters (those before the suffix, last first), LS_SUFFIX_REPLACE, the root-end
// letters that take the place of the context and the suffix, LS_SUFFIX_ACTION, and then either
// LS_SUFFIX_AGAIN (the rewritten word is stripped once more) or the suffix's sound: alternatives
// LS_SUFFIX_ALT, feature mask, feature value, phoneme codes, LS_SUFFIX_ALT_END, closed by LS_SUFFIX_END.
#pragma once

#include <cstdint>

struct LsSuffixEntry {
    uint16_t next;        // the next entry of the chain; LS_SUFFIX_NO_ENTRY at its end
    uint16_t pattern;     // offset in ls_suffix_bytes
    uint32_t form_class;  // FC_ bits
};
static_assert(sizeof(LsSuffixEntry) == 8);

constexpr int LS_SUFFIX_CHAINS = 27;  // a..z, then other final characters
constexpr uint16_t LS_SUFFIX_NO_ENTRY = 0xFFFF;

constexpr uint8_t LS_SUFFIX_END = 0xFF;
constexpr uint8_t LS_SUFFIX_FOUND = 0xFE;
constexpr uint8_t LS_SUFFIX_CLASS_ONLY = 0xFD;
constexpr uint8_t LS_SUFFIX_RULE = 0xFC;
constexpr uint8_t LS_SUFFIX_REPLACE = 0xFB;
constexpr uint8_t LS_SUFFIX_ACTION = 0xFA;
constexpr uint8_t LS_SUFFIX_AGAIN = 0xF9;
constexpr uint8_t LS_SUFFIX_ALT = 0xF8;
constexpr uint8_t LS_SUFFIX_ALT_END = 0xF7;

extern const uint16_t ls_suffix_chains[LS_SUFFIX_CHAINS];
extern const LsSuffixEntry ls_suffix_entries[];
extern const uint8_t ls_suffix_bytes[];
extern const uint32_t ls_suffix_entry_count;
extern const uint32_t ls_suffix_byte_count;
