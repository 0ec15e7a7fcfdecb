// gen-wpdict: builds the built-in word-prediction dictionary from a word-frequency list.
//
//     gen-wpdict SOURCE CONTRACTIONS FOLDER      writes FOLDER/WP_DICT and FOLDER/WP_REC
//
// SOURCE has one word a line, a blank and its count ('#' lines are comments); words of fewer than 3 letters
// are no dictionary words, but their counts give the contractions theirs. CONTRACTIONS has one contraction
// a line ("don't *", "it's"; see data/wordfreq/contractions.txt): the source counted "don't" as "don" and
// "t", so a contraction marked * takes the count of its first part, which leaves the dictionary, and the
// others share the count of their last part (less what the marked ones took) in proportion to the counts
// of their first parts. Every contraction goes in; of the other words the most frequent that the
// dictionary block holds are taken (leaving room for the user's own words). Each word's use counter is its
// count on a logarithmic scale of 1..240 (room below 255 for learning), and each word gets the word-form
// rule set that makes the most of its forms found in the list (every form must be there). A contraction
// written with a capital ("I'm") is always capitalised. A line that cannot be used stops the tool with
// "FILE:LINE: reason" and exit code 1.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/crt.h"
#include "vocab/wordpred.h"
#include "vocab/wpdbase.h"

namespace {

// Room kept free in the block for the words the user adds.
constexpr int USER_RESERVE_BYTES = 100 * 1024;
constexpr int MAX_COUNTER = 240;
constexpr int STEM_TYPES = 3;
// A third-letter group's limits, less some room for the user's words.
constexpr int GROUP_WORDS = 480;
constexpr int GROUP_BYTES = 3800;

struct SEntry {
    std::string word;
    long count;
    bool always_caps = false;
    bool contraction = false;
};

struct SContraction {
    std::string word;  // lower case
    std::string first;
    std::string last;
    bool first_is_half;  // marked *: the first part was counted only as this half
    bool always_caps;
};

std::string Lower(std::string text) {
    for (char& c : text)
        c = char(ToLowerChar(uint8_t(c)));
    return text;
}

// Calls take(fields, line number) for each line of a text file but blank and '#' lines; take returns false
// for a line it cannot use, which ends the reading with "NAME:LINE: what".
template <typename F>
bool ReadLines(const char* name, const char* what, F take) {
    std::ifstream in(name);
    if (!in) {
        std::fprintf(stderr, "gen-wpdict: cannot read %s\n", name);
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        if (!take(fields)) {
            std::fprintf(stderr, "%s:%d: %s\n", name, number, what);
            return false;
        }
    }
    return true;
}

bool ReadSource(const char* name, std::vector<SEntry>& entries) {
    return ReadLines(name, "a word and a count are needed", [&](std::istringstream& fields) {
        SEntry entry;
        if (!(fields >> entry.word >> entry.count) || entry.count < 1) return false;
        entry.word = Lower(entry.word);
        entries.push_back(entry);
        return true;
    });
}

bool ReadContractions(const char* name, std::vector<SContraction>& out) {
    const char* what = "a contraction of 3 letters or more, a short last part, and * or nothing";
    return ReadLines(name, what, [&](std::istringstream& fields) {
        std::string word, mark, extra;
        fields >> word >> mark >> extra;
        const size_t apostrophe = word.find('\'');
        if (apostrophe == std::string::npos || apostrophe == 0 || word.size() - apostrophe - 1 < 1 ||
            word.size() - apostrophe - 1 > 2 || word.size() < size_t(WP_MIN_WORD) ||
            (mark != "" && mark != "*") || !extra.empty())
            return false;
        const std::string lower = Lower(word);
        out.push_back(SContraction{lower, lower.substr(0, apostrophe), lower.substr(apostrophe + 1),
                                   mark == "*", word[0] != lower[0]});
        return true;
    });
}

// The contractions with their counts (0 when there is none to go by); the first parts of the marked ones
// leave the source words.
std::vector<SEntry> CountContractions(const std::vector<SContraction>& contractions,
                                      std::vector<SEntry>& entries) {
    std::unordered_map<std::string, long> counts;
    for (const SEntry& e : entries)
        counts.emplace(e.word, e.count);
    auto count_of = [&](const std::string& word) {
        const auto found = counts.find(word);
        return found == counts.end() ? 0L : found->second;
    };
    // Per last part: what is left of its count after the marked contractions, and the sum of the first parts'
    // counts of the others.
    std::map<std::string, std::pair<double, double>> shares;
    for (const SContraction& c : contractions)
        shares.emplace(c.last, std::make_pair(double(count_of(c.last)), 0.0));
    for (const SContraction& c : contractions) {
        auto& share = shares[c.last];
        if (c.first_is_half)
            share.first = std::max(0.0, share.first - double(count_of(c.first)));
        else
            share.second += double(count_of(c.first));
    }
    std::vector<SEntry> out;
    std::unordered_set<std::string> halves;
    for (const SContraction& c : contractions) {
        const auto& share = shares[c.last];
        long count = count_of(c.first);
        if (!c.first_is_half)
            count = share.second > 0 ? std::lround(share.first * double(count) / share.second) : 0;
        if (c.first_is_half) halves.insert(c.first);
        out.push_back(SEntry{c.word, count, c.always_caps, true});
    }
    std::erase_if(entries, [&](const SEntry& e) { return halves.count(e.word) != 0; });
    return out;
}

// The most frequent words whose bytes fit the block less the user's reserve, alphabetically.
std::vector<SEntry> ChooseWords(std::vector<SEntry> entries) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const SEntry& a, const SEntry& b) { return a.count > b.count; });
    std::vector<SEntry> chosen;
    std::unordered_set<std::string> seen;
    // A third-letter group holds at most 511 words in 4,095 bytes: the rarer words of a crowded group
    // ("con", "pro" ...) stay out.
    std::unordered_map<std::string, std::pair<int, int>> groups;  // words and bytes per first three letters
    long bytes = 0;
    // Contractions first: every one goes in.
    std::stable_partition(entries.begin(), entries.end(), [](const SEntry& e) { return e.contraction; });
    for (const SEntry& e : entries) {
        if (!seen.insert(e.word).second) continue;
        const int word_bytes = 4 + int(e.word.size()) - 3;
        auto& group = groups[e.word.substr(0, 3)];
        if (group.first + 1 > GROUP_WORDS || 4 + group.second + word_bytes > GROUP_BYTES) continue;
        const long cost = word_bytes + 2;  // the word and its share of the index nodes
        if (bytes + cost > WP_MAX_MEM - USER_RESERVE_BYTES) break;
        bytes += cost;
        group.first += 1;
        group.second += word_bytes;
        chosen.push_back(e);
    }
    std::sort(chosen.begin(), chosen.end(), [](const SEntry& a, const SEntry& b) { return a.word < b.word; });
    return chosen;
}

int Counter(long count, double low, double high) {
    const double scaled = MAX_COUNTER * (std::log(double(count)) - low) / std::max(1e-9, high - low);
    return std::clamp(int(std::lround(scaled)), 1, MAX_COUNTER);
}

// The rule set and stem type whose forms are all known words, with the most forms; 0 when none.
uint32_t BestRules(const std::string& word, const std::unordered_set<std::string>& known) {
    uint32_t best = 0;
    size_t best_forms = 0;
    for (int rules = 1; rules <= WordFormRuleSets(); ++rules) {
        for (int stem = 0; stem < STEM_TYPES; ++stem) {
            const uint32_t header = WpHeader(rules, stem, 0, 0);
            const std::vector<std::string> forms = MakeWordForms(word.c_str(), header);
            if (forms.size() <= best_forms) continue;
            const bool all_known = std::all_of(forms.begin(), forms.end(), [&](const std::string& f) {
                return f != word && known.count(f) != 0;
            });
            if (all_known) {
                best = header;
                best_forms = forms.size();
            }
        }
    }
    return best;
}

bool WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (out) return true;
    std::fprintf(stderr, "gen-wpdict: cannot write %s\n", name.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: gen-wpdict SOURCE CONTRACTIONS FOLDER\n");
        return 2;
    }
    std::vector<SEntry> entries;
    std::vector<SContraction> contractions;
    if (!ReadSource(argv[1], entries) || !ReadContractions(argv[2], contractions)) return 1;
    const std::vector<SEntry> counted = CountContractions(contractions, entries);
    std::erase_if(entries, [](const SEntry& e) { return int(e.word.size()) < WP_MIN_WORD; });
    entries.insert(entries.end(), counted.begin(), counted.end());
    const std::vector<SEntry> chosen = ChooseWords(entries);
    if (chosen.empty()) {
        std::fprintf(stderr, "gen-wpdict: %s holds no words\n", argv[1]);
        return 1;
    }
    long low = 0, high = 0;
    for (const SEntry& e : chosen) {
        if (e.count < 1) continue;
        if (low == 0) low = high = e.count;
        low = std::min(low, e.count);
        high = std::max(high, e.count);
    }
    ResetPredictionDict(1);
    std::unordered_set<std::string> known;
    for (const SEntry& e : chosen)
        known.insert(e.word);
    int refused = 0;
    for (const SEntry& e : chosen) {
        const uint32_t rules = BestRules(e.word, known);
        const uint32_t header =
            WpHeader(WpRuleSet(rules), WpStemType(rules), e.always_caps,
                     Counter(std::max(e.count, low), std::log(double(low)), std::log(double(high))));
        if (InsertPredictionWord(e.word.c_str(), header) < 0) ++refused;
    }
    const std::string folder = argv[3];
    if (!WriteFile(folder + "/WP_DICT", MakePredictionDictBytes()) ||
        !WriteFile(folder + "/WP_REC", MakeRecencyBytes()))
        return 1;
    std::printf("gen-wpdict: %d words, %d bytes (%d words did not fit their index groups)\n", WordCount(),
                PredictionDictBytes(), refused);
    return 0;
}
