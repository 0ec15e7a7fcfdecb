// Letter-rule measure: the share of held-out dictionary words that the letter rules alone pronounce as
// the dictionary does, stress aside (el and en count as ax l and ax n); beside it, when the bench is built
// with flite's development files, the share of flite's trained letter-to-sound rules on the same words.
//
//   engine_lts_holdout [HOLDOUT.txt] [--record RESULTS.txt] [--misses] [--suffixes DICT] [--one-schwa]
// HOLDOUT.txt ("word<TAB>phonemes" lines) is written by dic-compiler when it builds the main dictionary
// (default: share/lts-holdout.txt of the build, the checking slice that the rule learner never sees).
// --record appends "date  share  words" to RESULTS.txt; --misses prints each word the rules got wrong.
// --suffixes measures the voice on the words as if the dictionary DICT (the main dictionary) lacked them: a
// word made of parts DICT holds (a root and a suffix of the suffix table) is spoken from them, the letter
// rules take the rest; the share is given for all words and for the split ones, beside the letter rules
// alone. --one-schwa counts ax and ah as one (for lists whose source does not tell them apart).
//
// flite -ps speaks a word of its own lexicon (built from the same CMU dictionary) from the lexicon, so
// its letter-to-sound rules are asked directly, as it asks them for a word outside its lexicon. Its
// phones take dic-compiler's renames into the engine's names, and their stress digits are dropped.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "speech/engine/ls_dictionary.h"
#include "speech/engine/ls_state.h"

#ifdef ZEPH_WITH_FLITE
extern "C" {
#include <flite/cst_lexicon.h>
#include <flite/cst_lts.h>
cst_lexicon* cmu_lex_init(void);
}
#endif

namespace {

bool one_schwa = false;

std::vector<std::string> Normalised(const std::vector<std::string>& names) {
    std::vector<std::string> out;
    for (const std::string& name : names) {
        if (one_schwa && name == "ax") {
            out.push_back("ah");
        } else if (name == "el" || name == "en") {
            out.push_back(one_schwa ? "ah" : "ax");
            out.push_back(name == "el" ? "l" : "n");
        } else {
            out.push_back(name);
        }
    }
    return out;
}

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : " ") + name;
    return text;
}

// The phoneme names the word's known parts give with DICT as the main dictionary (a suffix stripped from a
// known root); empty when no known parts were found.
std::vector<std::string> PartPhonemes(const TtsDictionary& dictionary, const std::string& word) {
    LtsState state;
    state.main_dictionary = &dictionary;
    std::string captured;
    state.capture = &captured;
    state.lookup = word;
    std::vector<std::string> names;
    if (!ls_strip_suffix(&state, true)) return names;
    std::istringstream items(captured);
    for (std::string item; items >> item;)
        if (item[0] >= 'a' && item[0] <= 'z') names.push_back(item);
    return names;
}

#ifdef ZEPH_WITH_FLITE
std::vector<std::string> FlitePhonemes(const std::string& word) {
    static const cst_lexicon* lexicon = cmu_lex_init();
    std::vector<std::string> names;
    cst_val* phones = lts_apply(word.c_str(), "", lexicon->lts_rule_set);
    for (const cst_val* phone = phones; phone; phone = val_cdr(phone)) {
        std::string name = val_string(val_car(phone));
        while (!name.empty() && name.back() >= '0' && name.back() <= '9')
            name.pop_back();
        if (name == "axr" || name == "er")
            name = "rr";
        else if (name == "hh")
            name = "hx";
        else if (name == "ng")
            name = "nx";
        else if (name == "y")
            name = "yx";
        names.push_back(name);
    }
    delete_val(phones);
    return names;
}
#endif

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path holdout =
        std::filesystem::canonical("/proc/self/exe").parent_path() / "../share/lts-holdout.txt";
    std::string record;
    bool misses = false;
    std::string suffix_dictionary;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--record") == 0 && i + 1 < argc)
            record = argv[++i];
        else if (std::strcmp(argv[i], "--suffixes") == 0 && i + 1 < argc)
            suffix_dictionary = argv[++i];
        else if (std::strcmp(argv[i], "--one-schwa") == 0)
            one_schwa = true;
        else if (std::strcmp(argv[i], "--misses") == 0)
            misses = true;
        else
            holdout = argv[i];
    }
    std::ifstream list(holdout);
    if (!list) {
        std::fprintf(stderr, "engine_lts_holdout: cannot read %s\n", holdout.c_str());
        return 1;
    }
    TtsDictionary dictionary;
    if (!suffix_dictionary.empty() && ls_load_dictionary(&dictionary, suffix_dictionary, true, {}) != 0) {
        std::fprintf(stderr, "engine_lts_holdout: cannot load %s\n", suffix_dictionary.c_str());
        return 1;
    }
    int words = 0;
    int right = 0;
    int stripped = 0;
    int stripped_right = 0;
    int stripped_rules_right = 0;
    int voice_right = 0;
    std::clock_t rule_clock = 0;
    std::clock_t parts_clock = 0;
    [[maybe_unused]] int flite_right = 0;
    [[maybe_unused]] int both_right = 0;
    std::string line;
    while (std::getline(list, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        std::vector<std::string> expected;
        std::istringstream names(line.substr(tab + 1));
        for (std::string name; names >> name;)
            expected.push_back(name);
        std::vector<std::string> got;
        std::clock_t start = std::clock();
        std::vector<uint8_t> codes = ls_rule_phonemes(line.substr(0, tab));
        rule_clock += std::clock() - start;
        for (uint8_t code : codes)
            got.push_back(ls_phoneme_name(code));
        ++words;
        bool zeph_right = Normalised(got) == Normalised(expected);
        if (!suffix_dictionary.empty()) {
            const std::clock_t parts_start = std::clock();
            const std::vector<std::string> suffix_got = PartPhonemes(dictionary, line.substr(0, tab));
            parts_clock += std::clock() - parts_start;
            const bool suffix_right = Normalised(suffix_got) == Normalised(expected);
            if (!suffix_got.empty()) {
                ++stripped;
                stripped_right += suffix_right;
                stripped_rules_right += zeph_right;
                if (misses && !suffix_right)
                    std::printf("suffix\t%s\t%s\t%s\n", line.substr(0, tab).c_str(),
                                Joined(suffix_got).c_str(), Joined(expected).c_str());
            }
            voice_right += suffix_got.empty() ? zeph_right : suffix_right;
        }
#ifdef ZEPH_WITH_FLITE
        bool flite_word_right = Normalised(FlitePhonemes(line.substr(0, tab))) == Normalised(expected);
        flite_right += flite_word_right;
        both_right += zeph_right && flite_word_right;
#endif
        if (zeph_right)
            ++right;
        else if (misses)
            std::printf("%s\t%s\t%s\n", line.substr(0, tab).c_str(), Joined(got).c_str(),
                        Joined(expected).c_str());
    }
    double share = words ? 100.0 * right / words : 0.0;
    std::printf("letter rules match the dictionary on %d of %d held-out words (%.1f%%)\n", right, words,
                share);
    std::printf("the letter rules took %.1f microseconds of CPU a word\n",
                words ? 1e6 * static_cast<double>(rule_clock) / CLOCKS_PER_SEC / words : 0.0);
    if (!suffix_dictionary.empty()) {
        std::printf(
            "with known parts (suffixes): %d of %d (%.1f%%); the %d words so split: %d "
            "right (%.1f%%), the letter rules alone %d (%.1f%%); the search for parts took %.1f microseconds "
            "of CPU a word\n",
            voice_right, words, words ? 100.0 * voice_right / words : 0.0, stripped, stripped_right,
            stripped ? 100.0 * stripped_right / stripped : 0.0, stripped_rules_right,
            stripped ? 100.0 * stripped_rules_right / stripped : 0.0,
            words ? 1e6 * static_cast<double>(parts_clock) / CLOCKS_PER_SEC / words : 0.0);
    }
#ifdef ZEPH_WITH_FLITE
    std::printf(
        "flite's letter-to-sound rules on the same words: %d (%.1f%%); both right %d, only the "
        "letter rules %d, only flite %d\n",
        flite_right, words ? 100.0 * flite_right / words : 0.0, both_right, right - both_right,
        flite_right - both_right);
#endif
    if (!record.empty()) {
        std::time_t now = std::time(nullptr);
        char date[32];
        std::strftime(date, sizeof date, "%Y-%m-%d", std::gmtime(&now));
        std::ofstream out(record, std::ios::app | std::ios::binary);
        char line[96];
        std::snprintf(line, sizeof line, "%s  %.1f%%  %d/%d\r\n", date, share, right, words);
        out << line;
    }
    return 0;
}
