// The engine's phoneme inventory and the language's letter table, shared by every stage.
//
// Phoneme codes 0..56 each have a two-letter arpabet name ("hx", one-letter names such as "m" stand
// alone) and a one-character ASCII ("asky") name. cmd_arpabet_phoneme / cmd_asky_phoneme turn a name into
// its code (-1 for none); cmd_phoneme_name gives the arpabet name of a code. cmd_parse_phoneme_text turns
// "hx ' ax l ow" into codes (phonemes, "'" primary stress 103, "`" secondary 102, "|" the word boundary
// 111, "," the comma 115, "*" 109). cmd_letter_string(c) is the NUL-terminated code string that names a
// character when it is spelled (letters, digits and the printable symbols; empty for the others).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

constexpr int TTS_PHONEME_COUNT = 57;
constexpr uint8_t TTS_SYMBOL_SECONDARY_STRESS = 102;
constexpr uint8_t TTS_SYMBOL_PRIMARY_STRESS = 103;
constexpr uint8_t TTS_SYMBOL_SYLLABLE = 109;
constexpr uint8_t TTS_SYMBOL_WORD_BOUNDARY = 111;
constexpr uint8_t TTS_SYMBOL_COMMA = 115;
constexpr uint16_t TTS_PHONEME_ITEM = 0x1E00;

// "_iIeE@aAW^coOUuRYx|BKPMjwyrlhRlmnGLDNfvTDszSZpbtdkg&QqCJF": the asky name of code c at c.
extern const char cmd_asky_names[];
// 57 pairs, one-letter names padded with a blank: the arpabet name of code c at 2c.
extern const char cmd_arpabet_names[];

int cmd_asky_phoneme(char name);
// second is ' ' for a one-letter name. Case does not matter.
int cmd_arpabet_phoneme(char first, char second);
// True when some arpabet name begins with the (lower-case) letter.
bool cmd_arpabet_can_begin(char first);
std::string_view cmd_phoneme_name(uint8_t code);
// Codes of a blank-separated text of arpabet names and stress/boundary marks; empty on an unknown name.
std::basic_string<uint8_t> cmd_parse_phoneme_text(std::string_view text);
const uint8_t* cmd_letter_string(uint8_t character);
