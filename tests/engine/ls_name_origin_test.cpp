// Name-origin classes by letter trigrams.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "speech/engine/ls_state.h"

namespace {

constexpr int ORIGIN_ENGLISH = 0;
constexpr int ORIGIN_FRENCH = 1;
constexpr int ORIGIN_GERMANIC = 2;
constexpr int ORIGIN_IRISH = 3;
constexpr int ORIGIN_ITALIAN = 4;
constexpr int ORIGIN_JAPANESE = 5;
constexpr int ORIGIN_SLAVIC = 6;
constexpr int ORIGIN_SPANISH = 7;

// A table that knows every trigram of the words (with the edges) with the given entry.
std::vector<uint8_t> TableOf(const std::vector<std::string>& words, uint8_t entry) {
    std::vector<uint8_t> table(LS_TRIGRAM_TABLE_BYTES, 0);
    for (const std::string& word : words) {
        std::vector<int> codes = {0};
        for (char c : word)
            codes.push_back(c - 'a' + 1);
        codes.push_back(0);
        for (size_t k = 0; k + 2 < codes.size(); ++k)
            table[static_cast<size_t>((codes[k] * 27 + codes[k + 1]) * 27 + codes[k + 2])] = entry;
    }
    return table;
}

TEST(LsNameOrigin, ShortOddAndEnglishLookingNamesAreEnglish) {
    const std::vector<uint8_t> french = TableOf({"al", "tom", "annie", "jane", "tony"}, 40);
    LsTrigramTables tables{};
    tables[ORIGIN_FRENCH] = french.data();
    const std::vector<std::pair<std::string, int>> cases = {
        {"Al", ORIGIN_ENGLISH},       // two letters
        {"O'Neil", ORIGIN_ENGLISH},   // not all letters
        {"Tom", ORIGIN_ENGLISH},      // one syllable
        {"Annie", ORIGIN_ENGLISH},    // ...ie after consonants
        {"Jane", ORIGIN_ENGLISH},     // one syllable and a silent e
        {"Tony", ORIGIN_ENGLISH},     // one syllable and y
        {"Gonzalez", ORIGIN_SPANISH}  // no trigram known anywhere: the first record, Spanish, wins the tie
    };
    for (const auto& [word, expected] : cases)
        EXPECT_EQ(ls_name_origin_class(word, tables), expected) << word;
}

TEST(LsNameOrigin, MostKnownTrigramsThenHighestTotalWins) {
    const std::vector<uint8_t> french_all = TableOf({"dubois"}, 2);
    const std::vector<uint8_t> italian_some = TableOf({"bois"}, 60);  // fewer trigrams, high scores
    LsTrigramTables tables{};
    tables[ORIGIN_FRENCH] = french_all.data();
    tables[ORIGIN_ITALIAN] = italian_some.data();
    EXPECT_EQ(ls_name_origin_class("Dubois", tables), ORIGIN_FRENCH);

    const std::vector<uint8_t> italian_all = TableOf({"dubois"}, 30);
    tables[ORIGIN_ITALIAN] = italian_all.data();
    EXPECT_EQ(ls_name_origin_class("Dubois", tables), ORIGIN_ITALIAN);
}

// A trigram marked as usual at the word start scores five times there, and a fifth elsewhere.
TEST(LsNameOrigin, EdgeMarksWeighTrigramsByTheirPlace) {
    std::vector<uint8_t> french = TableOf({"marot"}, 10);
    std::vector<uint8_t> italian = TableOf({"marot"}, 10);
    const size_t mar = static_cast<size_t>((13 * 27 + 1) * 27 + 18);  // "mar" at the start of "marot"
    french[mar] = 10 | 0x80;
    italian[mar] = 10 | 0x40;
    LsTrigramTables tables{};
    tables[ORIGIN_FRENCH] = french.data();
    tables[ORIGIN_ITALIAN] = italian.data();
    EXPECT_EQ(ls_name_origin_class("marot", tables), ORIGIN_FRENCH);
}

// The engine's own tables, built from word lists of each language, class typical names of each origin
// (bench/name_origin_names.txt measures the classifier on more), and each class's letter rules then
// speak the name its way.
TEST(LsNameOrigin, TheEnginesTablesAndRulesTakeANameItsWay) {
    const std::vector<std::pair<std::string, int>> names = {
        {"Tanaka", ORIGIN_JAPANESE},    {"Kowalski", ORIGIN_SLAVIC},  {"Rossi", ORIGIN_ITALIAN},
        {"Schneider", ORIGIN_GERMANIC}, {"Thompson", ORIGIN_ENGLISH}, {"Garcia", ORIGIN_SPANISH},
        {"Lefebvre", ORIGIN_FRENCH},    {"Callaghan", ORIGIN_IRISH},
    };
    for (const auto& [name, origin] : names)
        EXPECT_EQ(ls_name_origin_class(name, ls_name_trigram_tables()), origin) << name;
    const auto spoken = [](const std::string& word, int origin) {
        std::string names;
        for (uint8_t code : ls_rule_phonemes(word, origin))
            names += (names.empty() ? "" : " ") + ls_phoneme_name(code);
        return names;
    };
    const std::vector<std::tuple<std::string, int, std::string>> words = {
        {"giordano", ORIGIN_ITALIAN, "jh ow r d aa n ow"},
        {"juarez", ORIGIN_SPANISH, "hx uw aa r eh s"},
        {"kowalczyk", ORIGIN_SLAVIC, "k ow v aa l ch ih k"},
        {"weber", ORIGIN_GERMANIC, "v eh b rr"},
        {"dubois", ORIGIN_FRENCH, "d ax b w aa"},
        {"tanaka", ORIGIN_JAPANESE, "t aa n aa k aa"},
        {"siobhan", ORIGIN_IRISH, "sh aw v ax n"},
    };
    for (const auto& [word, origin, expected] : words) {
        EXPECT_EQ(spoken(word, origin), expected) << word;
        EXPECT_NE(spoken(word, origin), spoken(word, ORIGIN_ENGLISH)) << word;
    }
}

}  // namespace
