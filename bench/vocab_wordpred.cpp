// Word prediction: the keystrokes it saves and the time to refresh the bar after a key.
//
// Keystroke savings: bench/wordpred_text.txt (the Harvard sentences, lists 1-2, and the starter vocabulary's
// messages) is typed with the built-in dictionary as a user would: a letter at a time until the wanted word
// shows among the words the bar has room for, then one key picks it (the pick adds the blank; a
// punctuation mark right after a picked word costs one more key to take that blank back). When the bar
// shows instead a word whose forms the bar shows next ("help" for "helps"), that word is picked and then
// the form (two keys). Typed and picked words are learned as on the device. Savings = 1 - keys /
// characters; the goal is at least 45 %. Also counted: the savings when the user leaves the pick's blank
// before a mark (the speech drops it, the message window keeps it), and the bound: every word the
// dictionary holds picked right after its first letter.
// Refresh: ranking, filling and laying out the bar for every prefix of the text, and for the widest prefix
// (one letter); the goal is under 2 ms.
//
//     build/bench/vocab_wordpred            (run from anywhere; finds ../share/zeph and the text)
//     ZEPH_WORDPRED_TEXT=other.txt build/bench/vocab_wordpred      (another text, one message a line)
#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/Settings.h"
#include "base/buffer.h"
#include "platform/datafolder.h"
#include "runtime/globals.h"
#include "vocab/wordpred.h"
#include "vocab/wp_displ.h"
#include "vocab/wpdbase.h"

namespace {

std::filesystem::path ExecutableFolder() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

std::vector<std::string> ReadText() {
    std::vector<std::string> lines;
    const char* other = std::getenv("ZEPH_WORDPRED_TEXT");
    std::ifstream in(other && *other ? std::filesystem::path(other)
                                     : std::filesystem::path(ZEPH_BENCH_SOURCE_DIR) / "wordpred_text.txt");
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    return lines;
}

bool LoadBuiltInDictionary() {
    std::string message;
    if (!plat::SetDataFolder((ExecutableFolder() / ".." / "share" / "zeph").string(), &message)) return false;
    status.SetDefaults();
    ResetPredictionDict(1);
    return LoadPredictionDict("DEFAULT", &message) > 0;
}

// The words of the slots the bar has room for.
std::vector<std::string> ShownSlots() {
    wp_first_shown = -1;
    const int shown = LayoutPredictionSlots();
    std::vector<std::string> words;
    for (int i = 0; i < shown; ++i)
        words.push_back(wp_slots[i].text);
    return words;
}

// The words the bar shows for a prefix.
std::vector<std::string> BarWords(const std::string& prefix) {
    ClearPredictionList(1);
    RankPredictions(prefix.c_str());
    FillPredictionList(prefix.c_str());
    return ShownSlots();
}

// The forms the bar shows right after a word was picked.
std::vector<std::string> FormsBar(int number) {
    ClearPredictionList(0);
    ShowWordForms(number);
    std::vector<std::string> forms = ShownSlots();
    for (std::string& form : forms)
        for (char& c : form)
            c = char(std::tolower(uint8_t(c)));
    return forms;
}

bool Contains(const std::vector<std::string>& words, const std::string& word) {
    for (const std::string& w : words)
        if (w == word) return true;
    return false;
}

bool IsLetter(char c) {
    return WpLetterIndex(uint8_t(std::tolower(uint8_t(c)))) >= 0;
}

struct SSavings {
    long characters = 0;
    long keys = 0;
    // The keys if every word the dictionary holds were picked right after its first letter: the most a
    // bar that completes words (and offers nothing before the first letter) can save on this text.
    long best_keys = 0;
    // The keys that took back a pick's blank before a mark, typing and at the bound.
    long blanks_taken_back = 0;
    long best_blanks_taken_back = 0;
};

// The keys of a character that is not a letter: a blank right after a picked word was typed by the pick; a
// mark right after one takes that blank back first.
long MarkKeys(char c, bool* after_pick, long* taken_back = nullptr) {
    const bool picked = *after_pick;
    *after_pick = false;
    if (picked && c == ' ') return 0;
    if (picked && taken_back) ++*taken_back;
    return picked ? 2 : 1;
}

// The keys of one word: letters until the bar shows it (or a word whose forms hold it), then the pick (or the
// two picks). The bar is refreshed after every letter, as on the device (which learns a word typed out when
// it is the only one offered); a pick learns the word picked, a form not.
long WordKeys(const std::string& word, bool* picked) {
    *picked = false;
    long keys = 0;
    for (size_t typed = 1; typed <= word.size(); ++typed) {
        ++keys;
        const std::vector<std::string> offered = BarWords(word.substr(0, typed));
        if (typed == word.size()) break;
        if (Contains(offered, word)) {
            LearnWord(GetWordNumber(word.c_str()));
            *picked = true;
            return keys + 1;
        }
        for (const std::string& base : offered) {
            const int number = GetWordNumber(base.c_str());
            if (!Contains(FormsBar(number), word)) continue;
            LearnWord(number);
            *picked = true;
            return keys + 2;
        }
    }
    return keys;
}

// The editor learns the word before a typed blank or mark (a digit does not end a word). The blank a pick
// added was not typed.
void LearnEndedWord(std::string* word, char next, bool picked) {
    if (!word->empty() && !(picked && next == ' ') && !std::isdigit(uint8_t(next))) {
        if (word->size() >= size_t(WP_MIN_WORD)) LearnCompletedWord(word->c_str());
    }
    word->clear();
}

// Types one message, adding up its characters and keys.
void TypeMessage(const std::string& text, SSavings& total) {
    total.characters += long(text.size());
    bool after_pick = false, best_after_pick = false;
    std::string last_word;
    for (size_t i = 0; i < text.size();) {
        if (!IsLetter(text[i])) {
            LearnEndedWord(&last_word, text[i], after_pick);
            total.keys += MarkKeys(text[i], &after_pick, &total.blanks_taken_back);
            total.best_keys += MarkKeys(text[i], &best_after_pick, &total.best_blanks_taken_back);
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && IsLetter(text[end]))
            ++end;
        std::string word = text.substr(i, end - i);
        for (char& c : word)
            c = char(std::tolower(uint8_t(c)));
        best_after_pick = GetWordNumber(word.c_str()) > 0;
        total.best_keys += best_after_pick ? 2 : long(word.size());
        total.keys += WordKeys(word, &after_pick);
        last_word = word;
        i = end;
    }
}

void BM_KeystrokeSavings(benchmark::State& state) {
    const std::vector<std::string> text = ReadText();
    SSavings total;
    for (auto _ : state) {
        if (!LoadBuiltInDictionary()) {
            state.SkipWithError("the built-in dictionary is missing (build the zeph_wpdict target)");
            return;
        }
        total = SSavings{};
        for (const std::string& line : text)
            TypeMessage(line, total);
    }
    state.counters["characters"] = double(total.characters);
    state.counters["keys"] = double(total.keys);
    state.counters["savings_%"] = 100.0 * (1.0 - double(total.keys) / double(total.characters));
    state.counters["savings_blank_kept_%"] =
        100.0 * (1.0 - double(total.keys - total.blanks_taken_back) / double(total.characters));
    state.counters["bound_%"] = 100.0 * (1.0 - double(total.best_keys) / double(total.characters));
    state.counters["bound_blank_kept_%"] =
        100.0 * (1.0 - double(total.best_keys - total.best_blanks_taken_back) / double(total.characters));
    state.counters["dictionary_words"] = double(WordCount());
}
BENCHMARK(BM_KeystrokeSavings)->Iterations(1)->Unit(benchmark::kMillisecond);

// Every prefix a user types in the text, refreshed in turn: ranked, laid out and drawn on the screen image.
void BM_RefreshAfterKey(benchmark::State& state) {
    if (!LoadBuiltInDictionary()) {
        state.SkipWithError("the built-in dictionary is missing");
        return;
    }
    std::vector<std::string> prefixes;
    for (const std::string& line : ReadText()) {
        std::string word;
        for (char c : line + " ") {
            if (IsLetter(c)) {
                word += char(std::tolower(uint8_t(c)));
                prefixes.push_back(word);
            } else {
                word.clear();
            }
        }
    }
    size_t next = 0;
    wp_visible = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(BarWords(prefixes[next]));
        DrawPredictionBar();
        next = (next + 1) % prefixes.size();
    }
    state.counters["prefixes"] = double(prefixes.size());
}
BENCHMARK(BM_RefreshAfterKey)->Unit(benchmark::kMicrosecond);

// The widest walk: every word of the letter with the most words.
void BM_RefreshOneLetter(benchmark::State& state) {
    if (!LoadBuiltInDictionary()) {
        state.SkipWithError("the built-in dictionary is missing");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(BarWords("s"));
    int first = 0, last = 0;
    LetterNumberRange(WpLetterIndex('s'), &first, &last);
    state.counters["words_walked"] = double(last - first + 1);
}
BENCHMARK(BM_RefreshOneLetter)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
