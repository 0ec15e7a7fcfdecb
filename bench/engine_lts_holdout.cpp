// Letter-rule measure: the share of held-out dictionary words that the letter rules alone pronounce as
// the dictionary does, stress aside (el and en count as ax l and ax n).
//
//   engine_lts_holdout [HOLDOUT.txt] [--record RESULTS.txt] [--misses]
// HOLDOUT.txt ("word<TAB>phonemes" lines) is written by dic-compiler when it builds the main dictionary
// (default: share/lts-holdout.txt of the build). --record appends "date  share  words" to RESULTS.txt;
// --misses prints each word the rules got wrong.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "speech/engine/ls_state.h"

namespace {

std::vector<std::string> Normalised(const std::vector<std::string>& names) {
    std::vector<std::string> out;
    for (const std::string& name : names) {
        if (name == "el" || name == "en") {
            out.push_back("ax");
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

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path holdout =
        std::filesystem::canonical("/proc/self/exe").parent_path() / "../share/lts-holdout.txt";
    std::string record;
    bool misses = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--record") == 0 && i + 1 < argc)
            record = argv[++i];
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
    int words = 0;
    int right = 0;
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
        for (uint8_t code : ls_rule_phonemes(line.substr(0, tab)))
            got.push_back(ls_phoneme_name(code));
        ++words;
        if (Normalised(got) == Normalised(expected))
            ++right;
        else if (misses)
            std::printf("%s\t%s\t%s\n", line.substr(0, tab).c_str(), Joined(got).c_str(),
                        Joined(expected).c_str());
    }
    double share = words ? 100.0 * right / words : 0.0;
    std::printf("letter rules match the dictionary on %d of %d held-out words (%.1f%%)\n", right, words,
                share);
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
