// The letter-to-sound stage between its pipes: text characters in, phoneme items out.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "speech/engine/ls_rule_data.h"
#include "speech/engine/ls_runner.h"
#include "speech/engine/ls_state.h"

namespace {

struct WordEntry {
    uint32_t mask;
    std::string spelling;
    std::string pronunciation;  // arpabet names, ' for the primary stress
};

std::string Codes(const std::string& names) {
    std::istringstream words(names);
    std::string codes;
    for (std::string name; words >> name;)
        codes += static_cast<char>(name == "'" ? SYM_PRIMARY : ls_phoneme_code(name));
    return codes;
}

// Entries must be given in dictionary order (upper-cased spelling, capitalised twin first).
TtsDictionary MakeDictionary(const std::vector<WordEntry>& entries) {
    TtsDictionary dictionary;
    for (const WordEntry& entry : entries) {
        dictionary.offsets.push_back(static_cast<uint32_t>(dictionary.data.size()));
        for (int shift = 0; shift < 32; shift += 8)
            dictionary.data.push_back(static_cast<uint8_t>(entry.mask >> shift));
        std::string text = entry.spelling + '\0' + Codes(entry.pronunciation) + '\0';
        dictionary.data.insert(dictionary.data.end(), text.begin(), text.end());
    }
    dictionary.loaded = true;
    return dictionary;
}

const std::vector<WordEntry> DICTIONARY_WORDS = {
    {FC_ART, "a", "ax"},
    {FC_HOMO | FC_NOUN, "bass", "b ' ae s"},
    {FC_HOMO | FC_CHAR | FC_ADJ, "bass", "b ' ey s"},
    {FC_ADV, "etc.", "eh t s ' eh t rr ax"},
    {FC_NOUN | FC_VERB, "hello", "hx ax l ' ow"},
    {FC_HOMO | FC_ADJ, "live", "l ' ay v"},
    {FC_HOMO | FC_VERB, "live", "l ' ih v"},
    {FC_HOMO | FC_ADJ, "Polish", "p ' ow l ih sh"},
    {FC_HOMO | FC_VERB, "polish", "p ' aa l ih sh"},
    {FC_ART, "the", "dh ax"},
    {FC_TO, "to", "t uw"},
    {FC_NOUN, "world", "w ' rr l d"},
};

class LsStage : public ::testing::Test {
protected:
    std::string Names(const std::string& text) { return CLtsRunner::PhonemeNames(m_runner.Run(text)); }
    TtsDictionary m_main = MakeDictionary(DICTIONARY_WORDS);
    TtsDictionary m_user;
    CLtsRunner m_runner{&m_main, &m_user};
};

TEST_F(LsStage, TextBecomesPhonemeNames) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"hello world", "hx ax l ow w rr l d"},
        {"HELLO", "hx ax l ow"},
        {"\bhel\bllo", "hx ax l ow"},  // a backspace at the start takes nothing back
        {"queen", "k w iy n"},
        {"a", "ax"},
        {"a b, a, c", "ax b iy ey s iy"},  // the article before a blank, the letter before a comma
        {"0", "z iy r ow"},
        {"007", "z iy r ow z iy r ow s eh v ax n"},
        {"105", "w ah n hx ah n d r ax d eh n d f ay v"},
        {"1,000,005", "w ah n m ih l yx ax n eh n d f ay v"},
        {"1,100,000", "w ah n m ih l yx ax n w ah n hx ah n d r ax d th aw z ax n d"},
        {"1984", "n ay n t iy n ey t iy f or"},
        {"1900", "n ay n t iy n hx ah n d r ax d"},
        {"2000", "t uw th aw z ax n d"},
        {"2005", "t w eh n t iy ow f ay v"},
        {"1st 2nd 3rd 12th", "f rr s t s eh k ax n d th rr d t w eh l f th"},
        {"20th", "t w eh n t iy ix th"},
        {"12:00", "t w eh l v"},
        {"09:05", "n ay n ow f ay v"},
        {"3:45", "th r iy f or t iy f ay v"},
        {"1/2", "w ah n hx ae f"},
        {"3/2", "th r iy hx ae v z"},
        {"2/3", "t uw th rr d z"},
        {"5/12", "f ay v t w eh l f th s"},
        {"3/4%", "th r iy f or th s p rr s eh n t"},
        {"$1", "w ah n d aa l rr"},
        {"$12.50", "t w eh l v d aa l rr z eh n d f ih f t iy s eh n t s"},
        {"12-jan-2005", "jh ae n yu eh r iy t w eh l f th t w eh n t iy ow f ay v"},
        {"NBC", "eh n b iy s iy"},
        {"IOU", "ay ow yx uw"},
        {"-5", "m ay n ax s f ay v"},
        {"1.5", "w ah n p oy n t f ay v"},
    };
    for (const auto& [text, names] : cases)
        EXPECT_EQ(Names(text), names) << text;
}

TEST_F(LsStage, EuropeModeSaysTheDayFirst) {
    const std::vector<uint16_t> europe_on = {0x5F04, 0, LS_MODE_EUROPE, 0x1F0A};
    m_runner.RunItems(europe_on);
    EXPECT_EQ(Names("12-jan-2005"), "dh ax t w eh l f th ax v jh ae n yu eh r iy t w eh n t iy ow f ay v");
    EXPECT_EQ(Names("1.000,5"), "w ah n th aw z ax n d p oy n t f ay v");
}

// In spell mode every word is spelled but a clause's first word of the clause-start table.
TEST_F(LsStage, SpellModeSpellsAllButAClauseStartWord) {
    m_runner.RunItems({0x5F04, 0, LS_MODE_SPELL, 0x1F0A});
    EXPECT_EQ(Names("read it"), "r iy d ay t iy");
}

TEST_F(LsStage, DoctorAndSaintBeforeNamesStreetAndDriveElsewhere) {
    EXPECT_EQ(Names("Dr. Smith"), "d aa k t rr s m ih th");
    EXPECT_EQ(Names("St. Louis").substr(0, 8), "s ey n t");
    EXPECT_EQ(Names("the Main Dr. today").substr(0, 21), "dh ax m ey n d r ay v");
    EXPECT_EQ(Names("on Main St."), "aa n m ey n s t r iy t");
}

TEST_F(LsStage, AbbreviationEntryUsesUpThePeriod) {
    std::vector<uint16_t> items = m_runner.Run("etc. world");
    EXPECT_EQ(std::count(items.begin(), items.end(), LS_PHONEME_ITEM + SYM_PERIOD), 0);
    items = m_runner.Run("hello.");
    EXPECT_EQ(std::count(items.begin(), items.end(), LS_PHONEME_ITEM + SYM_PERIOD), 1);
}

TEST_F(LsStage, CapitalisedTwinAndHomographs) {
    EXPECT_EQ(Names("Polish"), "p ow l ih sh");
    EXPECT_EQ(Names("the polish"), "dh ax p aa l ih sh");
    EXPECT_EQ(Names("live"), "l ay v");          // first word of a clause: the first twin
    EXPECT_EQ(Names("to live"), "t uw l ih v");  // after "to": the verb
}

TEST_F(LsStage, PreferredTwinIsTakenOnceWithoutWritingTheSharedDictionary) {
    const std::vector<uint8_t> before = m_main.data;
    EXPECT_EQ(Names("the bass"), "dh ax b ey s");
    EXPECT_EQ(Names("the bass"), "dh ax b ae s");
    EXPECT_EQ(m_main.data, before);
}

// A word the dictionaries hold is spoken from them before the spell test, with or without brackets and
// quotes: a consonant-only entry is a word, not spelled as the letters it would be without the entry.
TEST(LsChain, ADictionaryWordIsFoundBeforeTheSpellTest) {
    TtsDictionary main = MakeDictionary({{FC_NOUN, "NTH", "' eh n th"}, {FC_NOUN, "HMM", "hx ' ah m"}});
    TtsDictionary user;
    CLtsRunner runner{&main, &user};
    EXPECT_EQ(CLtsRunner::PhonemeNames(runner.Run("the NTH HMM")), "dh ax eh n th hx ah m");
    EXPECT_EQ(CLtsRunner::PhonemeNames(runner.Run("the (NTH) \"HMM\"")), "dh ax eh n th hx ah m");
}

// The parts of a hyphenated word: a known first part is followed by the compound boundary; a part of the
// letter rules by the compound boundary (one hyphen) or the comma boundary (several); later known parts
// and spelled parts by none.
TEST_F(LsStage, HyphenatedWordsPartBoundaries) {
    auto boundaries = [this](const std::string& text) {
        std::string shown;
        for (uint16_t item : m_runner.Run(text)) {
            if (item == LS_PHONEME_ITEM + SYM_COMPOUND) shown += '#';
            if (item == LS_PHONEME_ITEM + SYM_COMMA) shown += ',';
        }
        return shown;
    };
    EXPECT_EQ(boundaries("hello-world-hello"), "#");
    EXPECT_EQ(boundaries("zorp-hello"), "#");
    EXPECT_EQ(boundaries("world-zorp-hello"), "#,");
    EXPECT_EQ(boundaries("hello-x-world"), "#");
}

TEST_F(LsStage, PunctuationBoundariesAndFormClasses) {
    std::vector<uint16_t> items = m_runner.Run("the world, hello?");
    const std::vector<uint16_t> expected_start = {0x5F17, 0, FC_ART, LS_PHONEME_ITEM + PH_DH};
    ASSERT_GE(items.size(), expected_start.size());
    EXPECT_TRUE(std::equal(expected_start.begin(), expected_start.end(), items.begin()));
    EXPECT_NE(std::find(items.begin(), items.end(), LS_PHONEME_ITEM + SYM_WORD), items.end());
    EXPECT_NE(std::find(items.begin(), items.end(), LS_PHONEME_ITEM + SYM_COMMA), items.end());
    EXPECT_NE(std::find(items.begin(), items.end(), LS_PHONEME_ITEM + SYM_QUESTION), items.end());
    items = m_runner.Run("what world?");  // a question word makes the question a statement
    EXPECT_NE(std::find(items.begin(), items.end(), LS_PHONEME_ITEM + SYM_PERIOD), items.end());
}

// Words the dictionary lacks whose root it holds: the suffix table strips the suffix, undoes its spelling
// (a dropped e, a doubled consonant, y turned to i, by a second stripping), speaks the root and then the
// suffix's sound as the root's last phoneme asks.
TEST(LsSuffixes, RootsOfUnknownWordsAreFoundAndTheSuffixSoundsAfterThem) {
    TtsDictionary main = MakeDictionary({
        {FC_NOUN | FC_VERB, "baby", "b ' ey b iy"},
        {FC_NOUN, "box", "b ' aa k s"},
        {FC_NOUN, "flute", "f l ' uw t"},
        {FC_ADJ, "grateful", "g r ' ey t f ax l"},
        {FC_ADJ, "happy", "hx ' ae p iy"},
        {FC_NOUN, "hart", "hx ' aa r t"},
        {FC_NOUN, "hat", "hx ' ae t"},
        {FC_VERB, "hate", "hx ' ey t"},
        {FC_VERB, "heat", "hx ' iy t"},
        {FC_VERB, "hop", "hx ' aa p"},
        {FC_NOUN, "Smithson", "s m ' ih th s ax n"},
        {FC_VERB, "unplug", "ax n p l ' ah g"},
    });
    TtsDictionary user;
    CLtsRunner runner{&main, &user};
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"unplugging", "ax n p l ah g ih nx"},  // the doubled g
        {"heated", "hx iy t ih d"},
        {"hated", "hx ey t ih d"},  // the dropped e comes before the bare root
        {"hopped", "hx aa p t"},
        {"hats", "hx ae t s"},
        {"Smithsons", "s m ih th s ax n z"},
        {"boxes", "b aa k s ih z"},
        {"babies", "b ey b iy z"},
        {"happily", "hx ae p iy l iy"},
        {"happiness", "hx ae p iy n ax s"},
        {"gratefully", "g r ey t f ax l iy"},
        {"flutist", "f l uw t ih s t"},
        {"Hartley", "hx aa r t l iy"},  // an ending of names
        {"Hartman", "hx aa r t m ax n"},
    };
    for (const auto& [text, names] : cases)
        EXPECT_EQ(CLtsRunner::PhonemeNames(runner.Run(text)), names) << text;
    // The word takes the suffix's class; a class-only suffix gives its class to the letter rules' word.
    for (const auto& [text, form_class] :
         {std::pair<std::string, uint16_t>{"hated", FC_ED}, {"famous", FC_ADJ}}) {
        const std::vector<uint16_t> items = runner.Run(text);
        ASSERT_GE(items.size(), 3u) << text;
        EXPECT_EQ(std::vector<uint16_t>(items.begin(), items.begin() + 3),
                  (std::vector<uint16_t>{0x5F17, 0, form_class}))
            << text;
    }
}

// A word the dictionaries lack goes to the letter rules whole, even when it begins with an English prefix
// before a word they hold.
TEST(LsChain, APrefixedUnknownWordGoesToTheLetterRules) {
    TtsDictionary main = MakeDictionary({{FC_VERB, "heat", "hx ' iy t"}, {FC_VERB, "obey", "ow b ' ey"}});
    TtsDictionary none;
    CLtsRunner runner{&main, &none};
    CLtsRunner rules_only{&none, &none};
    for (const char* text : {"overheat", "disobey"})
        EXPECT_EQ(CLtsRunner::PhonemeNames(runner.Run(text)), CLtsRunner::PhonemeNames(rules_only.Run(text)))
            << text;
}

TEST_F(LsStage, ControlsPassThroughAndALongWordIsCut) {
    const std::vector<uint16_t> index = {0x5F08, 7, 0, 'h', 'i', LS_CLAUSE_END, 0x1F0A};
    std::vector<uint16_t> items = m_runner.RunItems(index);
    ASSERT_GE(items.size(), 3u);
    EXPECT_EQ(std::vector<uint16_t>(items.begin(), items.begin() + 3), (std::vector<uint16_t>{0x5F08, 7, 0}));
    std::string word(200, 'b');
    EXPECT_FALSE(Names(word + " hello").empty());
}

// Clause punctuation right after a control (an index mark, a command's item) belongs to the word before:
// it is not spelled as a word of its own, as a mark standing alone is.
TEST_F(LsStage, PunctuationAfterAControlIsNotSpelled) {
    const auto items = [](const std::string& before, bool mark, const std::string& after) {
        std::vector<uint16_t> words(before.begin(), before.end());
        if (mark) words.insert(words.end(), {0x5F08, 5, 0});
        words.insert(words.end(), after.begin(), after.end());
        words.insert(words.end(), {LS_CLAUSE_END, 0x1F0A});
        return words;
    };
    for (const char* mark : {". there", "! there", "? there", ", there"}) {
        const std::string plain = CLtsRunner::PhonemeNames(m_runner.RunItems(items("hello", false, mark)));
        EXPECT_EQ(CLtsRunner::PhonemeNames(m_runner.RunItems(items("hello ", true, mark))), plain) << mark;
        EXPECT_NE(CLtsRunner::PhonemeNames(m_runner.RunItems(items("hello ", false, mark))), plain) << mark;
    }
    // Under punctuation mode all a mark comes right after its name: it is said once.
    EXPECT_EQ(Names("hello comma, world period."), Names("hello comma world period"));
}

// The spelled letters of a word with digits run on after two or three letters, or four of which one is
// &; a longer run, or one with other characters, is followed by a comma.
TEST_F(LsStage, ASpelledRunOfAMixedWordEndsInACommaWhenLong) {
    const std::vector<std::pair<std::string, bool>> runs = {
        {"x", false},    {"xq", false},  {"xqz", false},  {"xqzv", true},
        {"x&zv", false}, {"x&&z", true}, {"xqzvw", true}, {"x.z", true},
    };
    for (const auto& [run, comma] : runs) {
        LtsState state;
        for (size_t i = 0; i < run.size(); ++i)
            state.word[i].character = static_cast<uint8_t>(run[i]);
        EXPECT_EQ(ls_letter_run_comma(&state, 0, static_cast<int>(run.size())), comma) << run;
    }
    const auto comma_after_run = [this](const std::string& word) {
        const std::vector<uint16_t> items = m_runner.Run(word);
        return std::find(items.begin(), items.end(), LS_PHONEME_ITEM + SYM_COMMA) != items.end();
    };
    EXPECT_TRUE(comma_after_run("xqzv9"));
    EXPECT_FALSE(comma_after_run("xqz9"));
}

// After a time a following am or pm is spelled; a lone I is stressed as primary when punctuation was
// taken off it, else secondary.
TEST_F(LsStage, AmPmAfterATimeIsSpelledAndAStrippedIIsStressed) {
    const std::string time = Names("9:30");
    ASSERT_FALSE(time.empty());
    for (const char* text : {"9:30 am", "9:30 PM", "9:30   am."}) {
        const std::string names = Names(text);
        EXPECT_EQ(names.substr(0, time.size()), time) << text;
        EXPECT_EQ(names.substr(time.size()),
                  std::string(text).find_first_of("pP") != std::string::npos ? " p iy eh m" : " ey eh m")
            << text;
    }
    EXPECT_EQ(Names("9:30 amble"), time + " " + Names("amble"));
    const auto stress_of_i = [this](const std::string& text) {
        const std::vector<uint16_t> items = m_runner.Run(text);
        for (uint16_t item : items)
            if (item == LS_PHONEME_ITEM + SYM_PRIMARY || item == LS_PHONEME_ITEM + SYM_SECONDARY) return item;
        return uint16_t{0};
    };
    EXPECT_EQ(stress_of_i("I"), LS_PHONEME_ITEM + SYM_SECONDARY);
    EXPECT_EQ(stress_of_i("(I)"), LS_PHONEME_ITEM + SYM_PRIMARY);
    EXPECT_EQ(stress_of_i("\"i\""), LS_PHONEME_ITEM + SYM_PRIMARY);
}

TEST(LsRules, LetterRulesAndRefinement) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"flimbertonic", "f l ih m b rr t aa n ih k"},
        {"cats", "k ae t s"},
        {"wished", "w ih sh t"},
        {"'''", ""},
    };
    for (const auto& [word, names] : cases) {
        std::string got;
        for (uint8_t code : ls_rule_phonemes(word))
            got += (got.empty() ? "" : " ") + ls_phoneme_name(code);
        EXPECT_EQ(got, names) << word;
    }
}

// A node list as the letter rules leave it, refined: one chunk of phoneme names, the first node marked as
// the word's start, each name optionally followed by /x for its reduced alternative and by ! or ^ for a
// primary or secondary stress the letter rules gave it.
std::vector<LtsNode> Refined(const std::string& names) {
    LtsState state;
    std::istringstream words(names);
    for (std::string name; words >> name;) {
        LtsNode node;
        if (name.back() == '!' || name.back() == '^') {
            node.stress = name.back() == '!' ? '|' : '{';
            name.pop_back();
        }
        size_t slash = name.find('/');
        if (slash != std::string::npos) {
            node.second = static_cast<uint8_t>(ls_phoneme_code(name.substr(slash + 1)));
            name.resize(slash);
        }
        node.phoneme = static_cast<uint8_t>(ls_phoneme_code(name));
        state.nodes.push_back(node);
    }
    state.nodes.front().marks = 0x01;
    ls_refine_phonemes(&state);
    return state.nodes;
}

// The second allophone step on node lists (as Refined reads them).
TEST(LsRules, SecondAllophoneStepChangesSoundsBeforeEndings) {
    auto refine = [](const std::string& names) {
        std::string got;
        for (const LtsNode& node : Refined(names))
            got += (got.empty() ? "" : " ") + ls_phoneme_name(node.phoneme);
        return got;
    };
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"g r ae d uw l", "g r ae jh uw l"},  // d before uw and a final l
        {"f ae k t uw", "f ae k ch uw"},      // t before a final uw
        {"s ae n t uw ey r iy", "s ae n ch uw ey r iy"},
        {"n ey t iy ax", "n ey sh ax"},  // t before a final iy ax; the iy goes
        {"ae g ay z", "ae jh ay z"},     // g and k soften before the endings
        {"ae g ix d", "ae jh ix d"},
        {"k r ih t ih k ix z ax m", "k r ih t ih s ix z ax m"},
        {"f ae n ix s t", "f ae n ix s t"},  // no g or k: nothing
        {"m ae k ix s t", "m ae s ix s t"},
        {"m ae n uw el", "m ae n yx uw el"},  // yx before uw and a final el
        {"ae p l", "ae p el"},  // a final l or r after m n v dh b g f th p k s sh z zh t d, stressed
        {"s ae b r", "s ae b rr"},
        {"k ae r l", "k ae r l"},                     // not after r, w, yx, hx, ch or jh
        {"m ax r r", "m rr"},                         // ax before r takes the r and a second one
        {"ax n eh b ax l", "ah n eh b el"},           // un- before more syllables is stressed
        {"s ae l ax n t aa/ax", "s ae l ax n t ax"},  // a final aa of three syllables reduces
        {"s ae l ax n t aa/ax z", "s ae l ax n t ax z"},
        {"s ae l ax n t ow/ax", "s ae l ax n t ow"},       // only aa
        {"d ih! k ah/ax m p ax s", "d ih k ah m p ax s"},  // a given stress moves off an unstressed prefix
    };
    for (const auto& [nodes, names] : cases)
        EXPECT_EQ(refine(nodes), names) << nodes;
}

// Stress placement on node lists (as Refined reads them); the result shows ' before the syllable that takes
// the primary stress.
TEST(LsRules, StressPrefixesDoubledConsonantsAndTheUnstressedSyllables) {
    auto stress = [](const std::string& names) {
        std::string got;
        for (const LtsNode& node : Refined(names)) {
            if (!got.empty()) got += ' ';
            if ((node.marks & 0x10) && node.stress == '|') got += "' ";
            got += ls_phoneme_name(node.phoneme);
        }
        return got;
    };
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ow p ih r", "' ow p ih r"},
        {"ow p p ih r",
         "ow p ' p ih r"},             // a consonant doubled across the syllables: a prefix, and kept double
        {"b ih l ow", "b ih ' l ow"},  // a prefix of the table
        {"ih n eh p t", "' ih n eh p t"},  // a prefix must end where a syllable or its onset begins
        {"ih n k ax n s ih s t ax n t", "ih n k ax n ' s ih s t ax n t"},  // in- goes on to a second prefix
        {"ih n k r ow s t", "ih n ' k r ow s t"},
        // Counted over the syllables before one the rules stressed; after the stress every second syllable
        // without one keeps its full vowel.
        {"t ow/ax k ae^ l ow/ax m ow/ax n ow/ax s", "' t ow k ae l ax m ow n ax s"},
    };
    for (const auto& [nodes, expected] : cases)
        EXPECT_EQ(stress(nodes), expected) << nodes;
}

// A rule's put-back letters take the place of the letters it consumed and are read by the rules again.
TEST(LsRules, PutBackLettersAreReadAgain) {
    // Byte pool: 0 unused; 1: nothing (no put-back, no phonemes); 3: x puts back k s; 7: k; 10: s; 13: a.
    static const uint8_t BYTES[] = {0, 0, 0, 11, 19, 0, 0, 0, PH_K, 0, 0, PH_S, 0, 0, PH_AE, 0};
    uint16_t index[LS_RULE_LETTERS][2] = {};
    uint16_t rules[LS_RULE_LETTERS][5] = {};
    for (uint16_t code = 0; code < LS_RULE_LETTERS; ++code) {
        index[code][0] = code;
        index[code][1] = 1;
        rules[code][4] = code == 24 ? 3 : code == 11 ? 7 : code == 19 ? 10 : code == 1 ? 13 : 1;
    }
    const LsLetterRules table = {index, rules, BYTES};
    std::string got;
    for (const LtsNode& node : ls_apply_letter_rules(table, "axa", 0))
        got += (got.empty() ? "" : " ") + ls_phoneme_name(node.phoneme);
    EXPECT_EQ(got, "ae k s ae");
    // A letter put back as itself is read again only a bounded number of times.
    static const uint8_t LOOP[] = {0, 24, 0, 0};
    rules[24][4] = 1;
    EXPECT_TRUE(ls_apply_letter_rules({index, rules, LOOP}, "x", 0).empty());
}

// The learned rules are filed widest context first: each letter's list must end in a rule without
// context, or a letter whose contexts all fail would be dropped from the word.
TEST(LsRules, EveryLetterEndsInARuleWithoutContext) {
    for (int code = 1; code < LS_RULE_LETTERS; ++code) {
        const uint16_t first = ls_rule_index[code][0];
        const uint16_t count = ls_rule_index[code][1];
        ASSERT_GT(count, 0) << code;
        const uint16_t* last = ls_rules[first + count - 1];
        EXPECT_EQ(last[1], 0) << code;
        EXPECT_EQ(last[2], 0) << code;
        EXPECT_EQ(last[3], 0) << code;
    }
}

// Words no dictionary knows, with their stress marks: endings after voiced, voiceless and sibilant
// sounds, the stressed syllable of two-syllable words, and a word too long to be given a stress.
TEST(LsRules, EndingsAndStressOfUnknownWords) {
    TtsDictionary none;
    CLtsRunner runner(&none, &none);
    auto stressed = [&runner](const std::string& word) {
        std::string out;
        for (uint16_t item : runner.Run(word)) {
            int code = item & 0xFF;
            if ((item & 0x1F00) != LS_PHONEME_ITEM || code == SYM_WORD) continue;
            std::string shown = code == SYM_PRIMARY     ? "'"
                                : code == SYM_SECONDARY ? "`"
                                                        : ls_phoneme_name(code);
            if (!shown.empty()) out += (out.empty() ? "" : " ") + shown;
        }
        return out;
    };
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"blatches", "b l ' ae ch ax z"},
        {"plepts", "p l ' eh p t s"},
        {"flatted", "f l ' ae t ih d"},
        {"glaked", "g l ' ey k t"},
        {"snabbit", "s n ' ae b ih t"},
        {"axtram", "ae k s t r ' ae m"},  // a first syllable of ae and two consonants: stress on the second
    };
    for (const auto& [word, names] : cases)
        EXPECT_EQ(stressed(word), names) << word;
    // More than ten syllables: no stress placed.
    std::string long_word = stressed("plimbertonicalistiformulation");
    EXPECT_GT(long_word.size(), 40u);
    EXPECT_EQ(long_word.find_first_of("'`"), std::string::npos) << long_word;
}

TEST(LsSpellTest, CapitalWordsThatCannotBeWordsAreSpelled) {
    const std::vector<std::pair<std::string, int>> cases = {{"USA", 1}, {"NBC", 0}, {"IOU", 0}, {"ABCDE", 1},
                                                            {"A", 1},   {"Usa", 1}, {"XQ", 0}};
    for (const auto& [word, expected] : cases) {
        LtsState state;
        for (size_t i = 0; i < word.size(); ++i)
            state.word[i].character = static_cast<uint8_t>(word[i]);
        EXPECT_EQ(ls_spell_test(&state, 0, static_cast<int>(word.size())), expected) << word;
    }
}

TEST(LsDictionaryCheck, RefusesEntriesThatRunOutOfTheirSpace) {
    TtsDictionary good = MakeDictionary(DICTIONARY_WORDS);
    EXPECT_TRUE(ls_check_dictionary(good));
    TtsDictionary truncated = good;
    truncated.data.resize(truncated.data.size() - 1);  // the last pronunciation loses its NUL
    EXPECT_FALSE(ls_check_dictionary(truncated));
    TtsDictionary empty_spelling = MakeDictionary({{0, "", "ax"}});
    EXPECT_FALSE(ls_check_dictionary(empty_spelling));
}

// Random damage to a dictionary is either refused by the check or, when it passes, looked up safely.
TEST(LsDictionaryCheck, DamagedDictionariesNeverCrashTheLookup) {
    const TtsDictionary good = MakeDictionary(DICTIONARY_WORDS);
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int round = 0; round < 300; ++round) {
        TtsDictionary damaged = good;
        for (int hit = 0; hit < 4; ++hit)
            damaged.data[next() % damaged.data.size()] = static_cast<uint8_t>(next() >> 16);
        if (round % 3 == 0) damaged.data.resize(next() % damaged.data.size() + 1);
        for (uint32_t& offset : damaged.offsets)
            if (offset >= damaged.data.size()) offset = static_cast<uint32_t>(damaged.data.size() - 1);
        if (!ls_check_dictionary(damaged)) continue;
        TtsDictionary user;
        CLtsRunner runner(&damaged, &user);
        runner.Run("hello polish live bass world Zebra");
    }
}

}  // namespace
