// Spelled words and number speaking: letters and digits by name, the spell-it test for capital words,
// cardinal and ordinal numbers, years, dates, times, fractions, signs, math symbols and mixed words.
#include <cstring>
#include <map>
#include <sstream>

#include "speech/engine/cmd_phonemes.h"
#include "speech/engine/ls_state.h"

namespace {

// Pronunciations are written as arpabet names with the symbols ' (primary stress), ` (secondary stress),
// * (morpheme boundary), ) (phrase boundary), | (word boundary) and , (comma).
std::vector<uint8_t> Codes(const char* text) {
    // Built once, on the first call. Names and symbols must be parted by spaces, so "w ' ah n"
    // gives four codes; a word not found here is taken as an arpabet name and goes to
    // ls_phoneme_code, whose result is cut to eight bits.
    static const std::map<std::string, uint8_t> SYMBOLS = {
        {"'", SYM_PRIMARY}, {"`", SYM_SECONDARY}, {"*", SYM_MORPHEME}, {")", SYM_PHRASE},
        {"|", SYM_WORD},    {",", SYM_COMMA},     {"^", SYM_CARET},    {"(", SYM_LEFT_PAREN}};
    std::vector<uint8_t> codes;
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        auto symbol = SYMBOLS.find(word);
        codes.push_back(symbol != SYMBOLS.end() ? symbol->second
                                                : static_cast<uint8_t>(ls_phoneme_code(word)));
    }
    return codes;
}

// Sends the codes one at a time and adds no boundary of its own, so a caller that says two words
// in a row must put a separator between them.
void Say(LtsState* state, const char* text) {
    for (uint8_t code : Codes(text))
        ls_emit_phoneme(state, code);
}

void Boundary(LtsState* state) {
    ls_emit_phoneme(state, SYM_WORD);
}

// Indexed by the digit's value. The stressed forms are for digits that stand alone or end a
// number.
const char* const STRESSED_DIGITS[10] = {"z ' iy r ow", "w ' ah n", "t ' uw",     "th r ' iy",
                                         "f ' or",      "f ' ay v", "s ' ih k s", "s ' eh v ax n",
                                         "' ey t",      "n ' ay n"};
// The forms said before "hundred" or "thousand", where the stress falls on the scale word. The
// places that read this table deal with a leading 0 first, so entry 0 is not reached.
const char* const UNSTRESSED_DIGITS[10] = {"z ' iy r ow", "w ah n",   "t uw",        "th r iy", "f or",
                                           "f ay v",      "s ih k s", "s eh v ax n", "ey t",    "n ay n"};
// Indexed by the second digit: entry 0 is ten, entry 9 nineteen.
const char* const TEENS[10] = {
    "t ' eh n",          "ax l ' eh v ax n",    "t w ' eh l v",          "th ' rr * t ' iy n",
    "f ' or * t ' iy n", "f ' ih f * t ' iy n", "s ' ih k s * t ' iy n", "s ' eh v ax n * t ' iy n",
    "' ey * t ' iy n",   "n ' ay n * t ' iy n"};
// Indexed by the tens digit. Entries 0 and 1 only hold the places, since both readers of the table
// handle a tens digit of 0 or 1 before they get here.
const char* const TENS[10] = {"",
                              "",
                              "t w ' eh n t iy",
                              "th ' rr t iy",
                              "f ' or t iy",
                              "f ' ih f t iy",
                              "s ' ih k s t iy",
                              "s ' eh v ax n t iy",
                              "' ey t iy",
                              "n ' ay n t iy"};
// Used when the last digit is said as a word of its own, as in "forty second". Teens and round
// tens are built from their cardinal form plus an ending; entry 0 serves the lone number 0.
const char* const ORDINALS[10] = {"z ' iy r ow th", "f ' rr s t",  "s ' eh k ax n d", "th ' rr d",
                                  "f ' or th",      "f ' ih f th", "s ' ih k s th",   "s ' eh v ax n th",
                                  "' ey th",        "n ' ay n th"};
// The order follows the groups of SayWhole, from the highest three places down: entry 0 goes with
// places 0 to 2, entry 4 (thousand) with places 12 to 14. The last three places have no scale
// word.
const char* const SCALES[5] = {"k w ao d r ' ih l yx ax n", "t r ' ih l yx ax n", "b ' ih l yx ax n",
                               "m ' ih l yx ax n", "th ' aw z ax n d"};
constexpr const char* TWELFTH = "t w ' eh l f th";
constexpr const char* HUNDRED = "hx ' ah n d r ax d";
// Carries its own word boundaries at both ends, as EXPONENT does, so callers put no Boundary
// around it. PERCENT has one only in front.
constexpr const char* AND = "| ) eh n d |";
constexpr const char* POINT = "p ' oy n t";
constexpr const char* PERCENT = "| p rr s ' eh n t";
constexpr const char* EXPONENT = "| t ` ay m z | t ' eh n | t uh | dh ax | p ' aw rr |";

// Lower-case keys in the same order as MONTH_NAMES: the index found here picks the name there, so
// the two tables must be changed together.
const char* const MONTH_KEYS[12] = {"jan", "feb", "mar", "apr", "may", "jun",
                                    "jul", "aug", "sep", "oct", "nov", "dec"};
const char* const MONTH_NAMES[12] = {"jh ' ae n yu eh r iy",
                                     "f ' eh b r uw eh r iy",
                                     "m ' aa r ch",
                                     "' ey p r el",
                                     "m ' ey",
                                     "jh ' uw n",
                                     "jh ix l ' ay",
                                     "' ao g ax s t",
                                     "s eh p t ' eh m b rr",
                                     "aa k t ' ow b rr",
                                     "n ow v ' eh m b rr",
                                     "d ix s ' eh m b rr"};

struct MathSymbol {
    uint8_t character;
    // Each character is turned into an item by AskyItem; this is not the space-separated notation
    // that Codes reads.
    const char* text;  // one-character phoneme alphabet
};

const MathSymbol MATH_SYMBOLS[10] = {{'+', "pl'^s"},       {'-', "m'An|s"},        {'*', "m'^lt|plAd*bA"},
                                     {'/', "d|v'Ad|d*bA"}, {'^', "tU*Dx*p'WR*xv"}, {'<', "l'Es*DEn"},
                                     {'>', "gr'etR*DEn"},  {'=', "'ikwLz"},        {'%', "pRs'Ent"},
                                     {'.', "p'Ont"}};

// Returns the character's item, offset by LS_PHONEME_ITEM, or 0 when it has none. The phoneme
// alphabet is asked first and the symbol table only after a negative answer, so a character known
// to both is taken as a phoneme.
uint16_t AskyItem(char character) {
    static const std::map<char, uint8_t> SYMBOLS = {{',', 115}, {' ', 111}, {'\t', 111}, {'\'', 103},
                                                    {'`', 102}, {'"', 104}, {'#', 110},  {'(', 112},
                                                    {')', 113}, {'*', 109}, {'~', 100},  {'-', 108}};
    int code = character ? cmd_asky_phoneme(character) : -1;
    if (code >= 0) return static_cast<uint16_t>(LS_PHONEME_ITEM + code);
    auto symbol = SYMBOLS.find(character);
    return symbol != SYMBOLS.end() ? static_cast<uint16_t>(LS_PHONEME_ITEM + symbol->second) : 0;
}

// Keeps only the low eight bits of the cell, which lets the tests below compare it with plain
// characters. The index is not checked; callers keep it inside the word.
uint8_t At(const LtsState* state, int i) {
    return static_cast<uint8_t>(state->word[i].character & 0xFF);
}

bool IsDigit(uint8_t c) {
    return c >= '0' && c <= '9';
}

// Holds only for '0' to '9'. The result indexes the digit tables directly, so test with IsDigit
// first.
int Digit(uint8_t c) {
    return c - '0';
}

bool IsLetter(uint8_t c) {
    return (ls_char_class(c) & (LS_CHAR_LOWER | LS_CHAR_UPPER)) != 0;
}

void SpellCharacter(LtsState* state, uint8_t character) {
    // In math mode the symbol table has the first say; a character it does not hold falls through
    // to the normal names below.
    if ((state->mode_bits & LS_MODE_MATH) && ls_math_symbol(state, character)) return;
    uint8_t lower = ls_lower(character);
    // The letter a gets its name here and does not go through cmd_letter_string. The test is on
    // the lowered character, so A and a sound alike.
    if (lower == 'a') return Say(state, "' ey");
    if (IsDigit(lower)) return Say(state, STRESSED_DIGITS[Digit(lower)]);
    // The letter's name is a run of phoneme codes ended by a 0 byte, so code 0 cannot occur inside
    // a name.
    for (const uint8_t* code = cmd_letter_string(lower); *code; ++code)
        ls_emit_phoneme(state, *code);
}

void SpellDigits(LtsState* state, const uint8_t* digits, int count) {
    for (int i = 0; i < count; ++i) {
        // The boundary goes between digits, not after the last one, which leaves the caller free
        // to choose what follows.
        if (i) Boundary(state);
        Say(state, STRESSED_DIGITS[Digit(digits[i])]);
    }
}

// Reads exactly two digits: 07 is "zero seven", 15 "fifteen", 40 "forty" and 42 "forty two". A
// leading zero is spoken, unlike in ls_say_group.
void ls_say_two_digits(LtsState* state, const uint8_t* d) {
    if (d[0] == '0') return SpellDigits(state, d, 2);
    if (d[0] == '1') return Say(state, TEENS[Digit(d[1])]);
    Say(state, TENS[Digit(d[0])]);
    if (d[1] != '0') {
        Boundary(state);
        Say(state, STRESSED_DIGITS[Digit(d[1])]);
    }
}

// Reads three digits the way labels are read, without "and": 747 is "seven forty seven", 300
// "three hundred", 305 "three zero five" and 042 "zero four two".
void ls_say_three_digits(LtsState* state, const uint8_t* d) {
    if (d[0] == '0') return SpellDigits(state, d, 3);
    Say(state, UNSTRESSED_DIGITS[Digit(d[0])]);
    Boundary(state);
    if (d[1] == '0' && d[2] == '0') return Say(state, HUNDRED);
    ls_say_two_digits(state, d + 1);
}

// Says three places of a larger number, where leading zeros are only filling: 042 is "forty two"
// and 342 "three hundred and forty two". With ordinal set, only the last word spoken changes. The
// group 000 comes out as "zero", so SayWhole skips empty scale groups before calling.
void ls_say_group(LtsState* state, const uint8_t* d, bool ordinal) {
    if (d[0] != '0') {
        Say(state, UNSTRESSED_DIGITS[Digit(d[0])]);
        Boundary(state);
        Say(state, HUNDRED);
        if (d[1] == '0' && d[2] == '0') {
            // The ending joins "hundred" directly, with no boundary, giving "three hundredth".
            if (ordinal) ls_emit_phoneme(state, PH_TH);
            return;
        }
        Say(state, AND);
    }
    if (d[1] == '1') {
        if (ordinal && d[2] == '2') return Say(state, TWELFTH);  // not "twelveth"
        Say(state, TEENS[Digit(d[2])]);
        if (ordinal) ls_emit_phoneme(state, PH_TH);
        return;
    }
    if (d[1] != '0') {
        Say(state, TENS[Digit(d[1])]);
        if (d[2] == '0') {
            // Round tens need a vowel before the ending: 40 becomes "fortieth", where the teens
            // above take the bare th.
            if (ordinal) ls_emit_codes(state, {PH_IX, PH_TH});
            return;
        }
        Boundary(state);
    }
    // Reached with a last digit still to say: after a tens word, after "hundred and", or as the
    // only digit of the group.
    Say(state, ordinal ? ORDINALS[Digit(d[2])] : STRESSED_DIGITS[Digit(d[2])]);
}

bool AllZeroDigits(const uint8_t* digits, int count) {
    for (int i = 0; i < count; ++i)
        if (digits[i] != '0') return false;
    return true;
}

void SayDigitByDigit(LtsState* state, const std::vector<uint8_t>& digits) {
    int n = static_cast<int>(digits.size());
    // From six digits on, the front is cut into threes and the last three to five digits stay
    // together: 7 digits give 4 / 3 * 3 = 3, so 3 and 4; 10 digits give 3, 3 and 4; 8 give 3 and
    // 5. Shorter runs are not divided.
    int grouped = n >= 6 ? (n - 3) / 3 * 3 : 0;
    for (int i = 0; i < grouped; ++i) {
        Say(state, STRESSED_DIGITS[Digit(digits[static_cast<size_t>(i)])]);
        // The third digit of each group is followed by a comma for a pause, the others by a word
        // boundary. The last grouped digit thus already has its separator, and the loop below adds
        // none before its first digit.
        ls_emit_phoneme(state, i % 3 == 2 ? SYM_COMMA : SYM_WORD);
    }
    for (int i = grouped; i < n; ++i) {
        if (i > grouped) Boundary(state);
        Say(state, STRESSED_DIGITS[Digit(digits[static_cast<size_t>(i)])]);
    }
}

// Needs 1 to 18 digits: a longer list would make the copy start before the array. ls_say_number
// checks this before it calls.
void SayWhole(LtsState* state, const std::vector<uint8_t>& digits, bool ordinal) {
    uint8_t places[18];
    std::memset(places, '0', sizeof places);
    // The digits are set against the right end, so 1234 fills places 14 to 17 and each group of
    // three starts at a multiple of 3.
    std::memcpy(places + 18 - digits.size(), digits.data(), digits.size());
    bool thousand_spoken = false;
    for (int group = 0; group < 5; ++group) {
        const uint8_t* d = places + 3 * group;
        if (AllZeroDigits(d, 3)) continue;
        ls_say_group(state, d, false);
        Boundary(state);
        Say(state, SCALES[group]);
        if (group == 4) thousand_spoken = true;
        // Nothing but zeros follows, so the scale word ends the number and takes the ordinal
        // ending: 2000 is "two thousand" or "two thousandth". Going on would add a spoken zero.
        if (AllZeroDigits(d + 3, 18 - 3 * group - 3)) {
            if (ordinal) ls_emit_phoneme(state, PH_TH);
            return;
        }
        const uint8_t* next = d + 3;
        // Picks the join to the next group; the rest is known not to be all zero here. 1200 has
        // only its hundreds digit left and gets a phrase boundary; 1005 has a 0 in that place and
        // gets "and", "one thousand and five"; 1234 gets a comma.
        if (AllZeroDigits(next + 1, 18 - 3 * group - 4))
            ls_emit_phoneme(state, SYM_PHRASE);
        else if (next[0] == '0')
            Say(state, AND);
        else
            ls_emit_phoneme(state, SYM_COMMA);
    }
    // The last three places, which have no scale word. When every higher place is zero they are
    // said even if they are zero themselves, so the number 0 is spoken as "zero".
    const uint8_t* units = places + 15;
    if (AllZeroDigits(places + 12, 3) || !AllZeroDigits(units, 3))
        ls_say_group(state, units, ordinal);
    else if (thousand_spoken && ordinal)
        ls_emit_phoneme(state, PH_TH);
}

bool IsFractionCharacter(uint8_t c) {
    return c == 0xBC || c == 0xBD;
}

}  // namespace

// Opens Say to code outside this namespace; the text must use the same space-separated names and
// symbols.
void ls_say_names(LtsState* state, const char* text) {
    Say(state, text);
}

// The range is half open and an empty one emits nothing. No boundary follows the last character,
// so the caller adds the one it needs.
void ls_spell(LtsState* state, int first, int end) {
    for (int i = first; i < end; ++i) {
        if (i > first) Boundary(state);
        SpellCharacter(state, At(state, i));
    }
}

int ls_spell_test(const LtsState* state, int first, int end) {
    // Word pairs that never begin (begin[first]) or end (end[last] lists the letters before it) a word.
    static const char* const NEVER_BEGIN[26] = {"",
                                                "BCDFGHJKMNPQSTVWXZ",
                                                "BCDFGJKMNPQSTVWX",
                                                "BCDFGHJKLMNPQSTVXZ",
                                                "",
                                                "BCDFGHKMNPQSTVWXZ",
                                                "BCDFGJKMPQSTVXZ",
                                                "BCDFGHJKLMNPQRSTVWXZ",
                                                "AEIUY",
                                                "BCDFGHJKLMNPQRSTVWXZ",
                                                "BCDFGJKMPQSTVXZ",
                                                "BCDFGHJKMNPQRSTVWXZ",
                                                "BDFGHJKLMPQRSTVWXZ",
                                                "BCDFGHJKLMNPQRSTVWXZ",
                                                "EOY",
                                                "BCDFGJKMPQSVWXZ",
                                                "BCDFGHJKLMNPQRSTVWXZ",
                                                "BCDFGJKLMNPQSTVWXZ",
                                                "BDFGJQRSXZ",
                                                "BCDFGJKLNPQTVXZ",
                                                "AEIOUY",
                                                "BCDFGHJKLMNPQRSTVWXZ",
                                                "BCDFGJKLMNPQSTVWXZ",
                                                "BCDFGHJKLMNPQRSTVWXZ",
                                                "",
                                                "BCDFGHJKLMNPQRSTVWXZ"};
    static const char* const NEVER_END[26] = {"Y",
                                              "CDFGHJKNPQSTVWXZ",
                                              "BCDFGHJKMPQSTVWXZ",
                                              "BCFGHJKMPQSTVXZ",
                                              "",
                                              "BCDGHJKMPQSTVWXZ",
                                              "BCDFHJKLMPQSTVWXZ",
                                              "DFHJMNQRVWXZ",
                                              "IY",
                                              "BCDFGHKMNPQRSTVWXZ",
                                              "BDGHJKMPQTVXZ",
                                              "BCDFGJKMNPQSTVXZ",
                                              "BCDFJKNPQTVWXZ",
                                              "BCDFJKLPQSTVXZ",
                                              "Y",
                                              "BCDFGHJKQTVWXZ",
                                              "BCDFGHJKLMNPQRSTVWXZ",
                                              "BCFGHJKLMNPQSTVWXZ",
                                              "QXZ",
                                              "DGHJKQVZ",
                                              "EIUY",
                                              "BCDFGHJKLMNPQRSTVWXZ",
                                              "BCFGHJKLMNPQSTVWXZ",
                                              "BCDFGHJKMPQRSTVWXZ",
                                              "IY",
                                              "BCFGHJKLMPQRSTVWX"};
    // Returns 0 for a run of capitals that does not look like a readable word and 1 otherwise. NBC
    // gives 0, since N is not followed by B at a word's start; NATO passes both pair tests and
    // gives 1.
    int count = end - first;
    bool all_vowels = true;
    for (int i = first; i < end; ++i) {
        uint8_t c = At(state, i);
        // Besides ending the test for words not wholly in capitals, this makes sure that the table
        // indexes below lie between 0 and 25.
        if (c < 'A' || c > 'Z') return 1;
        if (!(ls_char_class(c) & LS_CHAR_VOWEL)) all_vowels = false;
    }
    // Must come before the vowel test, or a single capital vowel would give 0.
    if (count < 2) return 1;
    if (all_vowels) return 0;
    // The pair tests apply only to words of two to four letters; longer ones count as readable
    // unless they are all vowels.
    if (count > 4) return 1;
    if (std::strchr(NEVER_BEGIN[At(state, first) - 'A'], At(state, first + 1))) return 0;
    if (std::strchr(NEVER_END[At(state, end - 1) - 'A'], At(state, end - 2))) return 0;
    return 1;
}

// Returns false, with nothing emitted, for a character outside the table, and SpellCharacter then
// goes on to its ordinary name.
bool ls_math_symbol(LtsState* state, uint8_t character) {
    for (const MathSymbol& symbol : MATH_SYMBOLS) {
        if (symbol.character != character) continue;
        for (const char* c = symbol.text; *c; ++c) {
            uint16_t item = AskyItem(*c);
            if (!item) continue;
            // Items in the phoneme range are emitted as phonemes, with the offset taken off again;
            // higher ones are written as items unchanged.
            if (item - LS_PHONEME_ITEM < LS_PHONEME_COUNT)
                ls_emit_phoneme(state, item - LS_PHONEME_ITEM);
            else
                ls_write_ph_items(state, &item, 1);
        }
        return true;
    }
    return false;
}

// A character of 0 means no sign and emits nothing, not even a boundary. Any other call ends with
// a boundary, so the number can follow at once.
void ls_say_sign(LtsState* state, uint8_t character) {
    if (character == 0) return;
    if (character == '-')
        Say(state, "m ' ay n ax s");
    else if (character == '+')
        Say(state, "p l ' ah s");
    else if (ls_search_dictionaries(state, std::string(" ") + static_cast<char>(character), false) == 0)
        ls_emit_phoneme(state, PH_EY);
    Boundary(state);
}

// Reads four digits as a year is read, in two pairs: 1984 is "nineteen eighty four", 1900
// "nineteen hundred" and 2000 "two thousand". With a leading zero the digits are said one by one.
void ls_say_four_digits(LtsState* state, const uint8_t* d) {
    if (d[0] == '0') return SpellDigits(state, d, 4);
    if (d[2] == '0' && d[3] == '0') {
        if (d[1] == '0') {
            Say(state, UNSTRESSED_DIGITS[Digit(d[0])]);
            Boundary(state);
            Say(state, SCALES[4]);
            return;
        }
        ls_say_two_digits(state, d);
        Boundary(state);
        Say(state, HUNDRED);
        return;
    }
    ls_say_two_digits(state, d);
    Boundary(state);
    if (d[2] == '0') {  // 2005: "twenty oh five"
        Say(state, "' ow");
        Boundary(state);
        Say(state, STRESSED_DIGITS[Digit(d[3])]);
        return;
    }
    ls_say_two_digits(state, d + 2);
}

// Says a number with optional separators, fraction character, decimals and exponent. The result
// tells whether what is counted takes the plural: false for a plain 1, true for 2 or 1.5;
// ls_say_fraction uses it to choose "half" or "halves". The ordinal flag acts only on the whole
// part when it goes through SayWhole.
bool ls_say_number(LtsState* state, int first, int end, bool ordinal) {
    if (first < end && IsFractionCharacter(At(state, first))) {
        ls_spell(state, first, end);
        return false;
    }
    std::vector<uint8_t> digits;
    bool separated = false;
    int i = first;
    for (; i < end; ++i) {
        uint8_t c = At(state, i);
        if (IsDigit(c))
            digits.push_back(c);
        else if (c == state->thousands_separator && i + 1 < end && IsDigit(At(state, i + 1)))
            separated = true;
        else
            break;
    }
    size_t n = digits.size();
    bool plural = !(n == 1 && digits[0] == '1');
    // More than 18 digits do not fit the places of SayWhole, so the digits are named. Without
    // separators SayDigitByDigit makes the groups; with them the number's own grouping is kept and
    // each separator becomes a pause.
    if (n > 18) {
        if (!separated) {
            SayDigitByDigit(state, digits);
        } else {
            for (int k = first; k < i; ++k) {
                uint8_t c = At(state, k);
                if (c == state->thousands_separator) {
                    ls_emit_phoneme(state, SYM_COMMA);
                    continue;
                }
                // Only neighbouring digits need a boundary; after a separator the comma has
                // already parted them.
                if (k > first && IsDigit(At(state, k - 1))) Boundary(state);
                Say(state, STRESSED_DIGITS[Digit(c)]);
            }
        }
    } else if (n >= 2 && digits[0] == '0') {
        // A leading zero marks a code more than a quantity: 007 is "zero zero seven". A lone 0 is
        // not caught here and goes to SayWhole.
        SayDigitByDigit(state, digits);
    } else if (n > 0) {
        SayWhole(state, digits, ordinal);
    } else {
        // No digits before the point, as in .5; the decimal branch below sets plural to true
        // again.
        plural = false;
    }
    if (i < end && IsFractionCharacter(At(state, i))) {
        Say(state, AND);
        ls_spell(state, i, i + 1);
        ++i;
        plural = true;
    }
    if (i < end && At(state, i) == state->decimal_separator) {
        // A number that starts with its decimal separator gets no boundary in front of "point".
        if (i > first) Boundary(state);
        Say(state, POINT);
        // Decimals are named one by one, so 3.14 is "three point one four". The scan stops at e,
        // which leaves the exponent to the branch below, and passes over other characters that are
        // not digits.
        for (++i; i < end && At(state, i) != 'e'; ++i) {
            if (!IsDigit(At(state, i))) continue;
            Boundary(state);
            Say(state, STRESSED_DIGITS[Digit(At(state, i))]);
        }
        plural = true;
    }
    if (i < end && At(state, i) == 'e' && i + 1 < end) {
        Say(state, EXPONENT);
        ++i;
        // The index moves past the sign inside the call. EXPONENT ends with a boundary and
        // ls_say_sign adds one after the sign, so 2e-3 runs on as "two times ten to the power
        // minus three".
        if (At(state, i) == '-' || At(state, i) == '+') ls_say_sign(state, At(state, i++));
        // The exponent is read as a number of its own over a shorter range, so the recursion ends;
        // an empty range says nothing.
        ls_say_number(state, i, end, false);
        plural = true;
    }
    return plural;
}

// Accepts one or two day digits, a dash and a three-letter month in either case, then optionally a
// dash and a year of two or four digits: 5-Jan, 05-JAN-99, 5-jan-1999.
bool ls_date_test(const LtsState* state, int first, int end) {
    int i = first;
    int day_digits = 0;
    // Counts up to three digits so that a longer run is seen as too long. The length test after it
    // keeps the dash and month letters within the range before they are read.
    while (i < end && IsDigit(At(state, i)) && day_digits < 3)
        ++i, ++day_digits;
    if (day_digits < 1 || day_digits > 2 || i + 4 > end || At(state, i) != '-') return false;
    char month[4] = {static_cast<char>(ls_lower(At(state, i + 1))),
                     static_cast<char>(ls_lower(At(state, i + 2))),
                     static_cast<char>(ls_lower(At(state, i + 3))), 0};
    bool known = false;
    for (const char* key : MONTH_KEYS)
        known = known || std::strcmp(key, month) == 0;
    if (!known) return false;
    i += 4;
    if (i == end) return true;
    if (At(state, i) != '-') return false;
    int year_digits = 0;
    for (++i; i < end; ++i, ++year_digits)
        if (!IsDigit(At(state, i))) return false;
    return year_digits == 2 || year_digits == 4;
}

// Call only for a range that ls_date_test accepted: the search for the dash has no end check, and
// the year buffer holds four digits.
void ls_say_date(LtsState* state, int first, int end) {
    int dash = first;
    while (At(state, dash) != '-')
        ++dash;
    int month = 0;
    for (int m = 0; m < 12; ++m)
        if (ls_lower(At(state, dash + 1)) == MONTH_KEYS[m][0] &&
            ls_lower(At(state, dash + 2)) == MONTH_KEYS[m][1] &&
            ls_lower(At(state, dash + 3)) == MONTH_KEYS[m][2])
            month = m;
    // Drops the zero of a day such as 05; with it ls_say_number would name the digits, "zero
    // five", where "fifth" is wanted.
    int day_first = dash - first == 2 && At(state, first) == '0' ? first + 1 : first;
    // In this mode 5-Jan is "the fifth of January", otherwise "January fifth".
    if (state->mode_bits & LS_MODE_EUROPE) {
        Say(state, "dh ' ax |");
        ls_say_number(state, day_first, dash, true);
        Say(state, "| ' ax v |");
        Say(state, MONTH_NAMES[month]);
    } else {
        Say(state, MONTH_NAMES[month]);
        Boundary(state);
        ls_say_number(state, day_first, dash, true);
    }
    // The dash after the month, four cells past the first one; a date without a year ends there.
    int year = dash + 4;
    if (year >= end) return;
    ls_emit_phoneme(state, SYM_COMMA);
    uint8_t digits[4];
    int count = end - year - 1;
    for (int k = 0; k < count; ++k)
        digits[k] = At(state, year + 1 + k);
    if (count == 2)
        ls_say_two_digits(state, digits);
    else
        ls_say_four_digits(state, digits);
}

// Accepts one or two hour digits and two minute digits, then optional seconds and either a decimal
// part or trailing text: 9:05, 10:30:15.5, 10:30pm. A decimal separator must have a digit after
// it.
bool ls_time_test(const LtsState* state, int first, int end) {
    int i = first;
    while (i < end && IsDigit(At(state, i)) && i - first < 3)
        ++i;
    int hour_digits = i - first;
    if (hour_digits < 1 || hour_digits > 2 || i + 3 > end || At(state, i) != ':' ||
        !IsDigit(At(state, i + 1)) || !IsDigit(At(state, i + 2)))
        return false;
    i += 3;
    if (i == end) return true;
    if (At(state, i) == ':') {
        if (i + 3 > end || !IsDigit(At(state, i + 1)) || !IsDigit(At(state, i + 2))) return false;
        i += 3;
    }
    if (i < end && At(state, i) == state->decimal_separator) return i + 1 < end && IsDigit(At(state, i + 1));
    // Text may follow directly, but another digit may not: 10:305 is not a time.
    return i == end || !IsDigit(At(state, i));
}

// Minutes and seconds: 05 is "oh five", as clocks are read.
static void SayClockDigits(LtsState* state, const uint8_t* d) {
    // 00 goes to ls_say_two_digits along with 10 and above, and is said "zero zero"; only 01 to 09
    // take the "oh".
    if (d[0] != '0' || d[1] == '0') return ls_say_two_digits(state, d);
    Say(state, "' ow |");
    Say(state, STRESSED_DIGITS[Digit(d[1])]);
}

// Relies on ls_time_test having accepted the range; the colon search and the reads of minutes and
// seconds have no end checks.
void ls_say_time(LtsState* state, int first, int end) {
    int colon = first;
    while (At(state, colon) != ':')
        ++colon;
    // For a one-digit hour both entries hold the same cell, and only the first is used.
    uint8_t hour[2] = {At(state, first), At(state, colon - 1)};
    if (colon - first == 1)
        Say(state, STRESSED_DIGITS[Digit(hour[0])]);
    else if (hour[0] == '0')
        Say(state, STRESSED_DIGITS[Digit(hour[1])]);  // 09:05 is "nine oh five"
    else
        ls_say_two_digits(state, hour);
    ls_emit_phoneme(state, SYM_PHRASE);
    uint8_t minutes[2] = {At(state, colon + 1), At(state, colon + 2)};
    // Full hours leave the minutes unsaid: 10:00 is just "ten".
    if (minutes[0] != '0' || minutes[1] != '0') SayClockDigits(state, minutes);
    int i = colon + 3;
    if (i < end && At(state, i) == ':') {
        uint8_t seconds[2] = {At(state, i + 1), At(state, i + 2)};
        ls_emit_phoneme(state, SYM_PHRASE);
        SayClockDigits(state, seconds);
        i += 3;
    }
    if (i < end && At(state, i) == state->decimal_separator) {
        Boundary(state);
        Say(state, POINT);
        for (++i; i < end; ++i) {
            Boundary(state);
            if (IsDigit(At(state, i))) Say(state, STRESSED_DIGITS[Digit(At(state, i))]);
        }
    } else if (i < end) {
        // Text after the time is spelled letter by letter, so the end of 10:30pm is "p m".
        Boundary(state);
        ls_spell(state, i, end);
    }
}

bool ls_am_pm_test(const LtsState* state, int first, int end) {
    if (end - first != 2) return false;
    uint8_t a = ls_lower(At(state, first));
    return (a == 'a' || a == 'p') && ls_lower(At(state, first + 1)) == 'm';
}

// Accepts a numerator of one or two digits and a denominator of one or two, or exactly 100,
// neither starting with 0, with an optional percent sign: 3/4, 1/100 and 1/2% pass, 1/250 does
// not.
bool ls_fraction_test(const LtsState* state, int first, int end) {
    if (end > first && At(state, end - 1) == '%') --end;
    int slash = first;
    while (slash < end && IsDigit(At(state, slash)))
        ++slash;
    int numerator = slash - first;
    if (numerator < 1 || numerator > 2 || At(state, first) == '0' || slash >= end || At(state, slash) != '/')
        return false;
    int denominator = end - slash - 1;
    for (int i = slash + 1; i < end; ++i)
        if (!IsDigit(At(state, i))) return false;
    if (denominator < 1 || denominator > 3 || At(state, slash + 1) == '0') return false;
    return denominator < 3 ||
           (At(state, slash + 1) == '1' && At(state, slash + 2) == '0' && At(state, slash + 3) == '0');
}

// Expects a range accepted by ls_fraction_test. The numerator is said as a cardinal and the
// denominator as an ordinal, plural unless the numerator is 1: 3/4 is "three fourths".
void ls_say_fraction(LtsState* state, int first, int end) {
    bool percent = At(state, end - 1) == '%';
    if (percent) --end;
    int slash = first;
    while (At(state, slash) != '/')
        ++slash;
    bool plural = ls_say_number(state, first, slash, false);
    Boundary(state);
    int denominator = end - slash - 1;
    // A denominator of 2 has its own words, since the ordinal would give "second": 1/2 is "one
    // half", 3/2 "three halves".
    if (denominator == 1 && At(state, slash + 1) == '2') {
        Say(state, plural ? "hx ' ae v z" : "hx ' ae f");
    } else {
        ls_say_number(state, slash + 1, end, true);
        uint8_t last = At(state, end - 1);
        // "Second" and "third" end in a voiced d and take z, as in 3/22 or 3/23. 12 and 13 end in
        // th like the other ordinals and take s, so a 1 in the tens place must be ruled out.
        bool teen = denominator >= 2 && At(state, end - 2) == '1';
        if (plural) ls_emit_phoneme(state, (last == '2' || last == '3') && !teen ? PH_Z : PH_S);
    }
    if (percent) Say(state, PERCENT);
}

// A spelled run of a mixed word is followed by a pause (a comma) when it is long or holds other than
// letters: runs of two or three letters, and four cells of which exactly one is &, run on.
bool ls_letter_run_comma(const LtsState* state, int first, int end) {
    const int cells = end - first;
    // A single cell gets no pause, whatever character it holds.
    if (cells <= 1) return false;
    int ampersands = 0;
    for (int k = first; k < end; ++k) {
        const uint8_t c = At(state, k);
        if (c == '&')
            ++ampersands;
        else if (!IsLetter(ls_lower(c)))
            return true;
    }
    return cells > 4 || (cells == 4 && ampersands != 1);
}

// Cuts the word into runs and says them in turn: a dash or slash alone, a run of digits, or a run
// of anything else. F-16 becomes "F", the dash's name and "sixteen".
void ls_say_mixed(LtsState* state, int first, int end) {
    int i = first;
    while (i < end) {
        uint8_t c = At(state, i);
        int run_end = i + 1;
        bool looked_up = false;
        if (c == '-' || c == '/') {
            ls_spell(state, i, i + 1);
        } else if (IsDigit(c)) {
            while (run_end < end && IsDigit(At(state, run_end)))
                ++run_end;
            // The digit run must fit in LS_WORD_CELLS, so the range has to lie within one word.
            uint8_t digits[LS_WORD_CELLS];
            int count = run_end - i;
            for (int k = 0; k < count; ++k)
                digits[k] = At(state, i + k);
            // Runs of two to four digits are read in short form, such as "seven forty seven" for
            // 747; a single digit and runs of five or more are named digit by digit.
            if (count == 2)
                ls_say_two_digits(state, digits);
            else if (count == 3)
                ls_say_three_digits(state, digits);
            else if (count == 4)
                ls_say_four_digits(state, digits);
            else
                SpellDigits(state, digits, count);
        } else {
            while (run_end < end && !IsDigit(At(state, run_end)) && At(state, run_end) != '-' &&
                   At(state, run_end) != '/')
                ++run_end;
            // Runs shorter than three cells are not looked up but spelled at once; longer ones are
            // spelled only when the lookup returns 0.
            looked_up = run_end - i >= 3 && ls_lookup_word(state, i, run_end, false) != 0;
            if (!looked_up) {
                ls_spell(state, i, run_end);
                // A spelled run emits its own separator, even at the end of the word, and then
                // skips the boundary at the foot of the loop, which would otherwise double it.
                ls_emit_phoneme(state, ls_letter_run_comma(state, i, run_end) ? SYM_COMMA : SYM_WORD);
                i = run_end;
                continue;
            }
        }
        i = run_end;
        // The other runs get a boundary only when another run follows.
        if (i < end) Boundary(state);
    }
}
