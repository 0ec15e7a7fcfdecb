// Fixed tables of the letter-to-sound stage.
#include "speech/engine/ls_tables.h"

#include <array>
#include <cstring>

namespace {

// Holds the lookup data behind the ls_ functions at the end: constant arrays for phoneme names,
// phoneme features, control names and form-class names, and five character maps computed from
// range tests over an 8-bit Latin character set. The phoneme arrays are indexed by code, so they
// must keep the order of ELsPhoneme. The character maps are built together on first use and only
// read afterwards. Lookups by number check their range and have a fallback value, while lookups by
// character take a byte, which always fits the 256 entries.
constexpr char PHONEME_PAIRS[] =
    "_ iyiheyehaeaaayawahaoowoyuhuwrryuaxixirerarorurw yxr l hxrxlxm n nxeldzenf v thdhs z shzhp b t d k g "
    "dxtxq chjhdf";
// Two characters per phoneme and the closing zero: 2 * 57 + 1 = 115. A lost padding blank would
// shift all later names, so it stops the build here.
static_assert(sizeof PHONEME_PAIRS == 2 * LS_PHONEME_COUNT + 1);

// Sums of LS_FEAT_ bits: t is 0x61, consonant 0x01 + obstruent 0x20 + alveolar stop 0x40. rr, el
// and en (0x0C) lack the vowel bit 0x02, which is why ls_is_syllabic names them.
constexpr uint16_t FEATURES[LS_PHONEME_COUNT] = {
    0,                                                                 // _
    0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A,  // iy .. ow
    0x0A, 0x0A, 0x0A, 0x0C, 0x0A, 0x0A, 0x0A,                          // oy uh uw rr yu ax ix
    0,    0,    0,    0,    0,                                         // ir er ar or ur
    0x01, 0x01, 0x09, 0x09, 0x01, 0,    0,                             // w yx r l hx rx lx
    0x29, 0x29, 0x09, 0x0C, 0,    0x0C,                                // m n nx el dz en
    0x21, 0x29, 0x21, 0x29, 0x31, 0x39, 0x31, 0x39,                    // f v th dh s z sh zh
    0x21, 0x29, 0x61, 0x69, 0x21, 0x29,                                // p b t d k g
    0x01, 0x01, 0,    0x11, 0x19, 0x01                                 // dx tx q ch jh df
};

// Indexed by n of the control symbol 0x1F00 + n, so 8 (CTL_INDEX) gives "[index]".
const char* const CONTROL_NAMES[24] = {
    "[rate]",      "[cpause]",         "[ppause]",        "[last_voice]",  "[lts_sync]",   "[new_speaker]",
    "[new_param]", "[save]",           "[index]",         "[index_reply]", "[sync]",       "[breath_break]",
    "[kill_task]", "[flush_sync]",     "[pitch_change]",  "[latin]",       "[papause]",    "[cntrlk]",
    "[reset]",     "[index_bookmark]", "[index_wordpos]", "[index_start]", "[index_stop]", "[form]"};

// Indexed by bit number. Bits 6 and 24 share the name "conj", so a name does not identify its bit.
const char* const FORM_CLASS_NAMES[32] = {"adj",  "adv",  "art",  "aux",    "be",     "bev",  "conj", "ed",
                                          "have", "ing",  "noun", "pos",    "prep",   "pron", "subj", "that",
                                          "to",   "verb", "who",  "neg",    "intr",   "ref",  "part", "func",
                                          "conj", "char", "refr", "unused", "unused", "mark", "cont", "homo"};

struct CharTables {
    std::array<uint8_t, 256> lower{}, upper{}, klass{}, base{}, gather{};
};

// 0xD7 lies inside the letter range but is no letter; LATIN_BASE has '?' for it, as for 0xF7 among
// the lower-case codes.
bool IsLatinUpper(int c) {
    return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
}

bool IsLatinLower(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 0xDF && c <= 0xFF && c != 0xF7);
}

// Base letters of 0xC0-0xFF, lower case ('?' where there is none).
constexpr char LATIN_BASE[] =
    "aaaaaaaceeeeiiiidnooooo?ouuuuyts"
    "aaaaaaaceeeeiiiidnooooo?ouuuuyty";

uint8_t ClassOf(int c, uint8_t lower) {
    if (c >= '0' && c <= '9') return LS_CHAR_DIGIT;
    // strchr also finds the closing zero of its string, so character 0 has to be excluded.
    if (std::strchr("!\"',-./:;?", c) && c != 0) return LS_CHAR_PUNCT;
    uint8_t klass = 0;
    if (IsLatinUpper(c))
        klass = LS_CHAR_UPPER;
    else if (IsLatinLower(c))
        klass = LS_CHAR_LOWER;
    else
        return (c > 32 && c < 127) || c > 160 ? LS_CHAR_SYMBOL : 0;
    // A letter above 127 is at least 0xC0 here, so the index cannot go negative.
    uint8_t base = c < 128 ? lower : static_cast<uint8_t>(LATIN_BASE[c - 0xC0]);
    if (std::strchr("aeiou", base))
        klass |= LS_CHAR_VOWEL;
    else
        klass |= LS_CHAR_CONSONANT;
    // y counts as both: it was marked a consonant above and gets the vowel bit too.
    if (base == 'y') klass |= LS_CHAR_VOWEL;
    return klass;
}

// The order matters: tab and line ends must be taken as blanks before the test below 32 would
// ignore them. That test also keeps 0 away from the strchr calls.
uint8_t GatherOf(int c) {
    if (c == 8) return GATHER_BACKSPACE;
    if (c == 9 || c == 10 || c == 11 || c == 12 || c == 13 || c == ' ' || c == 0xA0) return GATHER_BLANK;
    if (c < 32 || (c >= 127 && c <= 159)) return GATHER_IGNORED;
    if (std::strchr("!,.:;?", c)) return GATHER_CLAUSE;
    uint8_t entry = GATHER_WORD;
    if (IsLatinUpper(c)) entry |= LS_GATHER_UPPER;
    if (std::strchr("(<[{", c) || c == 0xA1 || c == 0xBF) entry |= LS_GATHER_OPEN;
    if (std::strchr(")>]}", c)) entry |= LS_GATHER_CLOSE;
    // The quote value is the open and close bits together, since a quote may stand on either side;
    // '"' gives 0xC4.
    if (c == '"' || c == '\'' || c == 0xAB || c == 0xBB || c == '`') entry |= LS_GATHER_QUOTE;
    return entry;
}

CharTables MakeCharTables() {
    CharTables tables;
    for (int c = 0; c < 256; ++c) {
        uint8_t byte = static_cast<uint8_t>(c);
        tables.lower[byte] = IsLatinUpper(c) ? static_cast<uint8_t>(c + 32) : byte;
        // 0xDF and 0xFF have no capital 32 places below (that would give 0xBF and 0xDF), so they
        // stay as they are.
        tables.upper[byte] = IsLatinLower(c) && c != 0xDF && c != 0xFF ? static_cast<uint8_t>(c - 32) : byte;
        tables.klass[byte] = ClassOf(c, tables.lower[byte]);
        tables.base[byte] = c >= 0xC0 && LATIN_BASE[c - 0xC0] != '?'
                                ? static_cast<uint8_t>(LATIN_BASE[c - 0xC0])
                                : tables.lower[byte];
        tables.gather[byte] = GatherOf(c);
    }
    return tables;
}

const CharTables& Tables() {
    // A local static is initialised once even when several threads make the first call.
    static const CharTables tables = MakeCharTables();
    return tables;
}

}  // namespace

// Cuts the pair at 2 * code: code 28 reads offset 56, "hx"; code 24 reads "w " and loses its
// blank.
std::string ls_phoneme_name(int code) {
    if (code < 0 || code >= LS_PHONEME_COUNT) return "";
    std::string name(PHONEME_PAIRS + 2 * code, 2);
    if (name[1] == ' ') name.resize(1);
    return name;
}

// Linear search with exact, lower-case comparison; an empty name gives -1, as no valid code has
// one.
int ls_phoneme_code(const std::string& name) {
    for (int code = 0; code < LS_PHONEME_COUNT; ++code)
        if (ls_phoneme_name(code) == name) return code;
    return -1;
}

// Codes outside the inventory, such as SYM_WORD (111), have no features and so are not syllabic
// either.
uint16_t ls_phoneme_features(int code) {
    return code >= 0 && code < LS_PHONEME_COUNT ? FEATURES[code] : 0;
}

bool ls_is_syllabic(int code) {
    return (ls_phoneme_features(code) & LS_FEAT_VOWEL) != 0 || code == PH_RR || code == PH_EL ||
           code == PH_EN;
}

const char* ls_control_name(int n) {
    return n >= 0 && n < 24 ? CONTROL_NAMES[n] : "[?]";
}

// Takes a bit number, not a mask: 10 for FC_NOUN.
const char* ls_form_class_name(int bit) {
    return bit >= 0 && bit < 32 ? FORM_CLASS_NAMES[bit] : "";
}

uint8_t ls_lower(uint8_t c) {
    return Tables().lower[c];
}

uint8_t ls_upper(uint8_t c) {
    return Tables().upper[c];
}

uint8_t ls_char_class(uint8_t c) {
    return Tables().klass[c];
}

uint8_t ls_base_letter(uint8_t c) {
    return Tables().base[c];
}

uint8_t ls_gather_class(uint8_t c) {
    return Tables().gather[c];
}
