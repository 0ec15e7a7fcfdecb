/*
 * Translates between phoneme codes and their names, and holds the code strings that spell out
 * single characters. A code is simply the position of its name in the two name arrays, so the
 * lookups in both directions read the same data. The letter names are kept as arpabet text and go
 * through cmd_parse_phoneme_text, the same parser that callers use, when cmd_letter_string is
 * first called. From then on the table is only read.
 */
#include "speech/engine/cmd_phonemes.h"

#include <array>
#include <cctype>

// Three characters stand at two codes: "R" at 15 and 29, "l" at 27 and 30, "D" at 35 and 40. A
// search by asky name gives the lower code of each pair.
const char cmd_asky_names[] = "_iIeE@aAW^coOUuRYx|BKPMjwyrlhRlmnGLDNfvTDszSZpbtdkg&QqCJF";
// One-letter names need their blank, since a missing one would shift the pairs of all later codes.
const char cmd_arpabet_names[] =
    "_ iyiheyehaeaaayawahaoowoyuhuwrryuaxixirerarorurw yxr l hxrxlxm n nxeldzenf v thdhs z shzhp b t d k g "
    "dxtxq chjhdf";

namespace {

char Lower(char c) {
    // std::tolower is undefined for negative values other than EOF, hence the cast for characters
    // above 0x7F.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Spoken names of the characters, as arpabet text; "|" separates the words of a name.
struct CLetterName {
    uint8_t character;
    const char* phonemes;
};

constexpr CLetterName LETTER_NAMES[] = {
    {'a', "' ey"},
    {'b', "b ' iy"},
    {'c', "s ' iy"},
    {'d', "d ' iy"},
    {'e', "' iy"},
    {'f', "' eh f"},
    {'g', "jh ' iy"},
    {'h', "' ey ch"},
    {'i', "' ay"},
    {'j', "jh ' ey"},
    {'k', "k ' ey"},
    {'l', "' eh l"},
    {'m', "' eh m"},
    {'n', "' eh n"},
    {'o', "' ow"},
    {'p', "p ' iy"},
    {'q', "k yx ' uw"},
    {'r', "' aa r"},
    {'s', "' eh s"},
    {'t', "t ' iy"},
    {'u', "yx ' uw"},
    {'v', "v ' iy"},
    {'w', "d ' ah b ax l yx uw"},
    {'x', "' eh k s"},
    {'y', "w ' ay"},
    {'z', "z ' iy"},
    {'0', "z ' iy r ow"},
    {'1', "w ' ah n"},
    {'2', "t ' uw"},
    {'3', "th r ' iy"},
    {'4', "f ' or"},
    {'5', "f ' ay v"},
    {'6', "s ' ih k s"},
    {'7', "s ' eh v ax n"},
    {'8', "' ey t"},
    {'9', "n ' ay n"},
    {' ', "s p ' ey s"},
    {'!', "eh k s k l ax m ' ey sh ax n | p oy n t"},
    {'"', "k w ' ow t"},
    {'#', "n ' ah m b rr"},
    {'$', "d ' aa l rr"},
    {'%', "p rr s ' eh n t"},
    {'&', "' ae n d"},
    {'\'', "ax p ' aa s t r ax f iy"},
    {'(', "l ' eh f t | p rr ' eh n"},
    {')', "r ' ay t | p rr ' eh n"},
    {'*', "s t ' ar"},
    {'+', "p l ' ah s"},
    {',', "k ' aa m ax"},
    {'-', "d ' ae sh"},
    {'.', "p ' ih r iy ax d"},
    {'/', "s l ' ae sh"},
    {':', "k ' ow l ax n"},
    {';', "s ' eh m ix k ow l ax n"},
    {'<', "l ' eh s | dh ae n"},
    {'=', "' iy k w el z"},
    {'>', "g r ' ey t rr | dh ae n"},
    {'?', "k w ' eh s ch ax n | m ar k"},
    {'@', "' ae t"},
    {'[', "l ' eh f t | b r ' ae k ix t"},
    {'\\', "b ' ae k | s l ae sh"},
    {']', "r ' ay t | b r ' ae k ix t"},
    {'^', "k ' ae r ix t"},
    {'_', "' ah n d rr s k or"},
    {'`', "g r ' aa v"},
    {'{', "l ' eh f t | b r ' ey s"},
    {'|', "v ' rr t ix k el | b ar"},
    {'}', "r ' ay t | b r ' ey s"},
    {'~', "t ' ih l d ax"},
    {0xA2, "s ' eh n t"},
    {0xA3, "p ' aw n d"},
    {0xA5, "yx ' eh n"},
    {0xA7, "s ' eh k sh ax n"},
    {0xA9, "k ' aa p iy | r ay t"},
    {0xAE, "r ' eh jh ix s t rr d"},
    {0xB0, "d ix g r ' iy"},
    {0xB1, "p l ' ah s | m ' ay n ax s"},
    {0xB6, "p ' ae r ax | g r ae f"},
    {0xBC, "w ' ah n | k w ' or t rr"},
    {0xBD, "w ' ah n | hx ' ae f"},
    {0xBE, "th r ' iy | k w ' or t rr z"},
};

using CLetterTable = std::array<std::basic_string<uint8_t>, 256>;

// The plain letter of each accented capital 0xC0..0xDE (Windows-1252); the small letters are 32 above.
constexpr char ACCENTED_BASES[] = "aaaaaaaceeeeiiiidnooooo_ouuuuy";

CLetterTable BuildLetterTable() {
    CLetterTable table;
    for (const CLetterName& name : LETTER_NAMES) {
        table[name.character] = cmd_parse_phoneme_text(name.phonemes);
        // Capitals share the string of the small letter, so the list above holds small letters
        // only.
        if (name.character >= 'a' && name.character <= 'z')
            table[static_cast<uint8_t>(name.character - 'a' + 'A')] = table[name.character];
    }
    // Must follow the loop above, because it copies strings already parsed. Index 7 is 'c', so
    // 0xC7 and 0xE7 both get the codes of "s ' iy", which are 41, 103, 1.
    for (int i = 0; ACCENTED_BASES[i] != 0; ++i) {
        if (ACCENTED_BASES[i] == '_') continue;  // the multiplication and division signs
        const auto& base = table[static_cast<uint8_t>(ACCENTED_BASES[i])];
        table[static_cast<uint8_t>(0xC0 + i)] = base;
        table[static_cast<uint8_t>(0xE0 + i)] = base;
    }
    return table;
}

uint8_t SymbolCode(std::string_view token) {
    if (token == "'") return TTS_SYMBOL_PRIMARY_STRESS;
    if (token == "`") return TTS_SYMBOL_SECONDARY_STRESS;
    if (token == "|") return TTS_SYMBOL_WORD_BOUNDARY;
    if (token == ",") return TTS_SYMBOL_COMMA;
    if (token == "*") return TTS_SYMBOL_SYLLABLE;
    // Zero means "not a mark" here, although it is also the phoneme code of "_"; the parser tells
    // them apart by looking up the name as well.
    return 0;
}

}  // namespace

int cmd_asky_phoneme(char name) {
    for (int code = 0; code < TTS_PHONEME_COUNT; ++code)
        if (cmd_asky_names[code] == name) return code;
    return -1;
}

int cmd_arpabet_phoneme(char first, char second) {
    first = Lower(first);
    second = Lower(second);
    for (int code = 0; code < TTS_PHONEME_COUNT; ++code)
        if (cmd_arpabet_names[2 * code] == first && cmd_arpabet_names[2 * code + 1] == second) return code;
    return -1;
}

bool cmd_arpabet_can_begin(char first) {
    first = Lower(first);
    for (int code = 0; code < TTS_PHONEME_COUNT; ++code)
        if (cmd_arpabet_names[2 * code] == first) return true;
    return false;
}

std::string_view cmd_phoneme_name(uint8_t code) {
    if (code >= TTS_PHONEME_COUNT) return {};
    // Code 31 starts at offset 62, where "m " stands, and comes back as "m" without its padding.
    std::string_view pair(cmd_arpabet_names + 2 * code, 2);
    return pair[1] == ' ' ? pair.substr(0, 1) : pair;
}

std::basic_string<uint8_t> cmd_parse_phoneme_text(std::string_view text) {
    std::basic_string<uint8_t> codes;
    size_t position = 0;
    while (position < text.size()) {
        size_t end = text.find(' ', position);
        if (end == std::string_view::npos) end = text.size();
        std::string_view token = text.substr(position, end - position);
        // At the last token this passes the end of the text, which ends the loop.
        position = end + 1;
        // Repeated blanks give empty tokens; skipping them also makes token[0] below valid.
        if (token.empty()) continue;
        uint8_t symbol = SymbolCode(token);
        int code = token.size() <= 2 ? cmd_arpabet_phoneme(token[0], token.size() == 2 ? token[1] : ' ') : -1;
        // One unknown name discards the codes gathered so far, so the result is the same as for an
        // empty text.
        if (symbol == 0 && code < 0) return {};
        codes.push_back(symbol != 0 ? symbol : static_cast<uint8_t>(code));
    }
    return codes;
}

const uint8_t* cmd_letter_string(uint8_t character) {
    // Built once, on the first call, and kept until the program ends, so the returned pointer
    // stays valid. Characters without a name yield a pointer to a lone NUL.
    static const CLetterTable table = BuildLetterTable();
    return table[character].c_str();
}
