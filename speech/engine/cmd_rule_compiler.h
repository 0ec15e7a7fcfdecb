// Compiles the text form of the text-parser rules (data/speech/cmd/rules.txt, embedded in the engine as
// cmd_rule_source) into the rule table that par_process_input runs.
//
// Text form, one item a line ("#" starts a comment):
//   section email | punctuation | normal          the rules that follow belong to this section
//   list N  ...  end                              word list N: lines "key = replacement"
//   R<n> [modes HEX] [languages HEX] [known|unknown] [hit R<m>] [miss R<m>] [call R<m>] [misscall R<m>]
//        [return R<m>] : pattern [-> template]    a rewrite rule
//   R<n> clear | return | jump R<m> | call R<m>   a control rule
// Pattern elements: "text", "text"i (any case), $N (a variable), [!]class[{min[,max|*]}] with the classes
// lower upper digit letter blank separator sentence nonword vowel consonant punct trailing symbol any, and
// groups kind( ... ) [ template ]: keep drop opt storeN replace insert append prepend listN number acronym.
// Templates are "text" and $N items; "select first|last|number" before them chooses among alternatives
// separated by "|" by the first or last digit of the matched text or by the number state.
//
// Compiled rule: u16 header, then (rewrite rules) u16 number, u32 language mask, u32 mode mask, the u16
// targets the header's high byte selects (0x10 hit-return, 0x08 miss, 0x04 hit-call, 0x02 miss-call,
// 0x01 hit), the pattern elements, CMD_RULE_END, the template items, CMD_RULE_END. Control rules: the
// header and, for jump and call, the u16 target.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "speech/engine/cmd_rules.h"

constexpr uint16_t CMD_RULE_CLEAR = 0x2000;
constexpr uint16_t CMD_RULE_RETURN = 0x4000;
constexpr uint16_t CMD_RULE_JUMP = 0xA000;
constexpr uint16_t CMD_RULE_CALL = 0xC000;
constexpr uint16_t CMD_RULE_UNKNOWN_ONLY = 0x80;
constexpr uint16_t CMD_RULE_KNOWN_ONLY = 0x40;

constexpr uint8_t CMD_KIND_MASK = 0x1F;
constexpr uint8_t CMD_NEGATE = 0x80;
constexpr uint8_t CMD_FOLD_CASE = 0x20;
constexpr uint8_t CMD_COUNT_UNLIMITED = 0x80;
constexpr uint8_t CMD_ELEMENT_TEXT = 16;
constexpr uint8_t CMD_ELEMENT_CHAR = 17;
constexpr uint8_t CMD_ELEMENT_VARIABLE = 18;
constexpr uint8_t CMD_GROUP_KEEP = 20;
constexpr uint8_t CMD_GROUP_DROP = 21;
constexpr uint8_t CMD_GROUP_OPTIONAL = 22;
constexpr uint8_t CMD_GROUP_STORE = 23;
constexpr uint8_t CMD_GROUP_REPLACE = 25;
constexpr uint8_t CMD_GROUP_INSERT = 26;
constexpr uint8_t CMD_GROUP_LOOKUP = 29;
constexpr uint8_t CMD_GROUP_NUMBER = 30;
constexpr uint8_t CMD_GROUP_ACRONYM = 31;
constexpr uint8_t CMD_INSERT_AFTER = 0x40;
constexpr uint8_t CMD_INSERT_BEFORE = 0x20;
constexpr uint8_t CMD_TEMPLATE_SELECT = 0x1C;  // then the count's source
constexpr uint8_t CMD_TEMPLATE_OR = 0x1D;      // between alternatives
constexpr uint8_t CMD_SELECT_FIRST_DIGIT = 1;
constexpr uint8_t CMD_SELECT_LAST_DIGIT = 2;
constexpr uint8_t CMD_SELECT_NUMBER = 3;
constexpr uint8_t CMD_GROUP_END = 0xFE;
constexpr uint8_t CMD_RULE_END = 0xFF;

enum ECmdSection { CMD_SECTION_EMAIL = 0, CMD_SECTION_PUNCTUATION = 1, CMD_SECTION_NORMAL = 2 };

// False with "line N: reason" in *error for a source it cannot compile.
bool cmd_compile_rules(std::string_view source, CmdRuleSet* rules, std::string* error);
// The engine's own rules, compiled once.
const CmdRuleSet& cmd_language_rules();
extern const char* const cmd_rule_source;
