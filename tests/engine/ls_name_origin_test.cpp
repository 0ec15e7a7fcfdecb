// Name-origin classes by letter trigrams.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "speech/engine/ls_state.h"

namespace {

constexpr int ORIGIN_ENGLISH = 0;
constexpr int ORIGIN_FRENCH = 1;
constexpr int ORIGIN_ITALIAN = 4;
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

}  // namespace
