// Fixed tables of the letter-to-sound stage: the phoneme inventory (arpabet names and features), the
// phonetic and control symbol codes, the character maps and classes over the 8-bit character set, the
// word-gathering classes, the letter classes of the letter rules and the form-class names.
//
// Usage: ls_phoneme_name(code) -> "hx"; ls_lower(c), ls_upper(c); ls_char_class(c) & LS_CHAR_DIGIT ...
#pragma once

#include <cstdint>
#include <string>

constexpr int LS_PHONEME_COUNT = 57;
// A phoneme code, as against a symbol or control code.
inline bool IsPhone(uint16_t code) {
    return code < LS_PHONEME_COUNT;
}
constexpr uint16_t LS_PHONEME_ITEM = 0x1E00;
constexpr uint16_t LS_CONTROL_ITEM = 0x1F00;

// Phoneme codes used by name in the stage's code.
enum ELsPhoneme : uint8_t {
    PH_SIL = 0,
    PH_IY,
    PH_IH,
    PH_EY,
    PH_EH,
    PH_AE,
    PH_AA,
    PH_AY,
    PH_AW,
    PH_AH,
    PH_AO,
    PH_OW,
    PH_OY,
    PH_UH,
    PH_UW,
    PH_RR,
    PH_YU,
    PH_AX,
    PH_IX,
    PH_IR,
    PH_ER,
    PH_AR,
    PH_OR,
    PH_UR,
    PH_W,
    PH_YX,
    PH_R,
    PH_L,
    PH_HX,
    PH_RX,
    PH_LX,
    PH_M,
    PH_N,
    PH_NX,
    PH_EL,
    PH_DZ,
    PH_EN,
    PH_F,
    PH_V,
    PH_TH,
    PH_DH,
    PH_S,
    PH_Z,
    PH_SH,
    PH_ZH,
    PH_P,
    PH_B,
    PH_T,
    PH_D,
    PH_K,
    PH_G,
    PH_DX,
    PH_TX,
    PH_Q,
    PH_CH,
    PH_JH,
    PH_DF
};

// Phonetic symbols (codes 100-120).
enum ELsSymbol : uint8_t {
    SYM_TILDE = 100,
    SYM_SECONDARY = 102,
    SYM_PRIMARY = 103,
    SYM_EMPHASIS = 104,
    SYM_SYLLABLE = 108,
    SYM_MORPHEME = 109,
    SYM_COMPOUND = 110,
    SYM_WORD = 111,
    SYM_LEFT_PAREN = 112,
    SYM_PHRASE = 113,
    SYM_SEMICOLON = 114,
    SYM_COMMA = 115,
    SYM_PERIOD = 116,
    SYM_QUESTION = 117,
    SYM_EXCLAIM = 118,
    SYM_CARET = 120
};

// Control symbols (0x1F00 + n).
enum ELsControl : uint8_t {
    CTL_RATE = 0,
    CTL_LTS_SYNC = 4,
    CTL_INDEX = 8,
    CTL_INDEX_REPLY = 9,
    CTL_SYNC = 10,
    CTL_BREATH_BREAK = 11,
    CTL_FLUSH_SYNC = 13,
    CTL_RESET = 18,
    CTL_INDEX_BOOKMARK = 19,
    CTL_INDEX_STOP = 22,
    CTL_FORM_CLASS = 23
};

// Phoneme feature bits.
constexpr uint16_t LS_FEAT_CONSONANT = 0x01;
constexpr uint16_t LS_FEAT_VOWEL = 0x02;
constexpr uint16_t LS_FEAT_VOICED = 0x08;
constexpr uint16_t LS_FEAT_SIBILANT = 0x10;
constexpr uint16_t LS_FEAT_OBSTRUENT = 0x20;
constexpr uint16_t LS_FEAT_ALVEOLAR_STOP = 0x40;

// Character classes.
constexpr uint8_t LS_CHAR_LOWER = 0x01;
constexpr uint8_t LS_CHAR_UPPER = 0x02;
constexpr uint8_t LS_CHAR_PUNCT = 0x04;
constexpr uint8_t LS_CHAR_SYMBOL = 0x08;
constexpr uint8_t LS_CHAR_DIGIT = 0x10;
constexpr uint8_t LS_CHAR_CONSONANT = 0x20;
constexpr uint8_t LS_CHAR_VOWEL = 0x40;

// Word-gathering classes (low four bits) and bracket marks.
enum ELsGatherClass : uint8_t {
    GATHER_IGNORED = 0,
    GATHER_BACKSPACE = 1,
    GATHER_BLANK = 2,
    GATHER_CLAUSE = 3,
    GATHER_WORD = 4
};
constexpr uint8_t LS_GATHER_UPPER = 0x20;
constexpr uint8_t LS_GATHER_OPEN = 0x40;
constexpr uint8_t LS_GATHER_CLOSE = 0x80;
constexpr uint8_t LS_GATHER_QUOTE = 0xC0;

// Form-class bits.
enum ELsFormClass : uint32_t {
    FC_ADJ = 1u << 0,
    FC_ADV = 1u << 1,
    FC_ART = 1u << 2,
    FC_AUX = 1u << 3,
    FC_BE = 1u << 4,
    FC_BEV = 1u << 5,
    FC_CONJ = 1u << 6,
    FC_ED = 1u << 7,
    FC_HAVE = 1u << 8,
    FC_ING = 1u << 9,
    FC_NOUN = 1u << 10,
    FC_POS = 1u << 11,
    FC_PREP = 1u << 12,
    FC_PRON = 1u << 13,
    FC_SUBJ = 1u << 14,
    FC_THAT = 1u << 15,
    FC_TO = 1u << 16,
    FC_VERB = 1u << 17,
    FC_WHO = 1u << 18,
    FC_NEG = 1u << 19,
    FC_INTR = 1u << 20,
    FC_REF = 1u << 21,
    FC_PART = 1u << 22,
    FC_FUNC = 1u << 23,
    FC_CONJ2 = 1u << 24,
    FC_CHAR = 1u << 25,
    FC_REFR = 1u << 26,
    FC_MARK = 1u << 29,
    FC_CONT = 1u << 30,
    FC_HOMO = 1u << 31
};

// "hx", "iy", "_"... (blank padding removed); "" for a code outside 0-56.
std::string ls_phoneme_name(int code);
// The code of an arpabet name, or -1.
int ls_phoneme_code(const std::string& name);
uint16_t ls_phoneme_features(int code);
bool ls_is_syllabic(int code);
const char* ls_control_name(int n);
const char* ls_form_class_name(int bit);

uint8_t ls_lower(uint8_t c);
uint8_t ls_upper(uint8_t c);
uint8_t ls_char_class(uint8_t c);
// The base lower-case letter of an accented letter (the character itself otherwise, lower-cased).
uint8_t ls_base_letter(uint8_t c);
// First byte of the word-gathering entry.
uint8_t ls_gather_class(uint8_t c);
