// The English letter rules as tables (generated from data/speech/lts/english_rules.txt by
// tools/gen-lts-rules/gen_lts_rules.py): for each letter code its first rule and rule count, the rules of
// five words {rule set, focus, left context, right context, output} and the byte pool the offsets point into.
#pragma once

#include <cstdint>

constexpr int LS_RULE_LETTERS = 30;

extern const uint16_t ls_rule_index[LS_RULE_LETTERS][2];
extern const uint16_t ls_rules[][5];
extern const uint8_t ls_rule_bytes[];
extern const uint32_t ls_rule_count;
extern const uint32_t ls_rule_byte_count;
