// dic-compiler: compiles pronunciation dictionary sources into a .DIC file for the speech engine.
//
//   dic-compiler -o OUT.DIC [--cmu CMUDICT.out [--cmu-addenda CMULEX.scm]] [--list-slices N LIST.txt]
//                [SOURCE.txt...]
//
// SOURCE lines (CR LF, LF or CR; ";" starts a comment line), fields separated by tabs:
//   spelling <TAB> pronunciation [<TAB> form classes]
// The pronunciation is arpabet names and stress marks separated by blanks ("hx ax l ' ow"; ' primary,
// ` secondary, - syllable boundary); "=" keeps the pronunciations the word already has and only sets its
// form classes ("adj", "noun", "verb", "aux", ... separated by blanks or commas). A line "-spelling"
// removes the word. Several lines of one spelling with different pronunciations become homograph twins,
// in the order written. Entries of a SOURCE replace those of the CMU dictionary for the same spelling.
// --cmu reads the CMU Pronouncing Dictionary in its Festival form; --list-slices lists its plain words of
// slices 0 to N-1 (SliceOf: N in 100 of them) for the letter-rule measure ("word<TAB>phonemes"): the
// letter rules are learned from other slices only. The dictionary keeps them. The CMU word list
// holds no word with an apostrophe; --cmu-addenda takes those (contractions: "i'm", "don't", "they'll")
// from the added entries of the lexicon definition that comes with it.
// The output: entry count, data size, the entries' offsets, then the entries (form-class mask,
// spelling, NUL, phoneme codes, NUL), sorted by spelling through the upper-case map.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "speech/engine/ls_tables.h"

namespace {

struct Entry {
    std::string spelling;
    std::string codes;
    uint32_t mask = 0;
};

struct Options {
    std::string output;
    std::string cmu;
    std::string cmu_addenda;
    size_t measure_slices = 0;
    std::string measure_list;
    std::vector<std::string> sources;
};

using Dictionary = std::map<std::string, std::vector<Entry>>;

bool ParseOptions(int argc, char** argv, Options* options) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "-o" && i + 1 < argc)
            options->output = argv[++i];
        else if (arg == "--cmu" && i + 1 < argc)
            options->cmu = argv[++i];
        else if (arg == "--cmu-addenda" && i + 1 < argc)
            options->cmu_addenda = argv[++i];
        else if (arg == "--list-slices" && i + 2 < argc) {
            options->measure_slices = std::strtoul(argv[++i], nullptr, 10);
            options->measure_list = argv[++i];
        } else if (!arg.empty() && arg[0] == '-')
            return false;
        else
            options->sources.push_back(arg);
    }
    return !options->output.empty();
}

uint32_t FormClassMask(const std::string& names) {
    std::string list = names;
    std::replace(list.begin(), list.end(), ',', ' ');
    std::istringstream words(list);
    std::string name;
    uint32_t mask = 0;
    while (words >> name) {
        bool known = false;
        for (int bit = 0; bit < 32 && !known; ++bit) {
            if (name == ls_form_class_name(bit) && name != "unused") {
                mask |= 1u << bit;
                known = true;
            }
        }
        if (!known) throw std::runtime_error("unknown form class \"" + name + "\"");
    }
    return mask;
}

// Arpabet names and stress marks to phoneme codes.
std::string PronunciationCodes(const std::string& text) {
    std::istringstream words(text);
    std::string name;
    std::string codes;
    while (words >> name) {
        if (name == "'")
            codes += static_cast<char>(SYM_PRIMARY);
        else if (name == "`")
            codes += static_cast<char>(SYM_SECONDARY);
        else if (name == "-")
            codes += static_cast<char>(SYM_SYLLABLE);
        else if (name == "*")
            codes += static_cast<char>(SYM_MORPHEME);
        else if (name == "#")
            codes += static_cast<char>(SYM_COMPOUND);
        else if (ls_phoneme_code(name) > 0)
            codes += static_cast<char>(ls_phoneme_code(name));
        else
            throw std::runtime_error("unknown phoneme \"" + name + "\"");
    }
    if (codes.empty()) throw std::runtime_error("empty pronunciation");
    return codes;
}

std::string CmuPhoneme(const std::string& phone) {
    static const std::map<std::string, std::string> RENAMED = {
        {"axr", "rr"}, {"er", "rr"}, {"hh", "hx"}, {"ng", "nx"}, {"y", "yx"}};
    auto renamed = RENAMED.find(phone);
    return renamed != RENAMED.end() ? renamed->second : phone;
}

uint32_t CmuTagMask(const std::string& tag) {
    if (tag == "n") return FC_NOUN;
    if (tag == "v") return FC_VERB;
    if (tag == "j") return FC_ADJ;
    if (tag == "dt") return FC_ART;
    return 0;
}

// ("object" n (((aa b) 1) ((jh eh k t) 0))) -> spelling, tag, "' aa b - jh eh k t".
bool ParseCmuLine(const std::string& line, std::string* spelling, std::string* tag,
                  std::string* pronunciation) {
    size_t open_quote = line.find('"');
    size_t close_quote = line.find('"', open_quote + 1);
    if (open_quote != 1 || close_quote == std::string::npos) return false;
    *spelling = line.substr(open_quote + 1, close_quote - open_quote - 1);
    size_t tag_end = line.find(' ', close_quote + 2);
    if (tag_end == std::string::npos) return false;
    *tag = line.substr(close_quote + 2, tag_end - close_quote - 2);
    pronunciation->clear();
    size_t at = tag_end;
    for (;;) {
        size_t syllable = line.find("((", at);
        if (syllable == std::string::npos) break;
        while (line[syllable + 2] == '(')
            ++syllable;
        size_t phones_end = line.find(')', syllable);
        if (phones_end == std::string::npos) return false;
        std::istringstream phones(line.substr(syllable + 2, phones_end - syllable - 2));
        int stress = std::atoi(line.c_str() + phones_end + 1);
        if (!pronunciation->empty()) *pronunciation += " - ";
        std::string phone;
        std::string text;
        while (phones >> phone) {
            std::string name = CmuPhoneme(phone);
            bool vowel = ls_is_syllabic(ls_phoneme_code(name));
            if (vowel && stress == 1) text += "' ";
            if (vowel && stress == 2) text += "` ";
            text += name + " ";
        }
        *pronunciation += text;
        at = phones_end + 1;
    }
    return !pronunciation->empty();
}

void AddEntry(Dictionary* dictionary, const std::string& spelling, const std::string& codes, uint32_t mask) {
    std::vector<Entry>& twins = (*dictionary)[spelling];
    for (Entry& twin : twins) {
        if (twin.codes == codes) {
            twin.mask |= mask;
            return;
        }
    }
    twins.push_back({spelling, codes, mask});
}

// The word's slice of the CMU dictionary, 0-99: FNV-1a of the spelling, modulo 100. The letter-rule
// learner (tools/gen-lts-rules/learn_lts_rules.py) splits the dictionary by the same hash.
uint32_t SliceOf(const std::string& spelling) {
    uint32_t hash = 2166136261u;
    for (unsigned char c : spelling)
        hash = (hash ^ c) * 16777619u;
    return hash % 100;
}

bool PlainWord(const std::string& spelling) {
    if (spelling.size() < 3) return false;
    for (char c : spelling)
        if (c < 'a' || c > 'z') return false;
    return true;
}

void ReadCmu(const Options& options, Dictionary* dictionary) {
    std::ifstream file(options.cmu);
    if (!file) throw std::runtime_error("cannot read " + options.cmu);
    Dictionary all;
    std::string line;
    while (std::getline(file, line)) {
        std::string spelling, tag, pronunciation;
        if (!ParseCmuLine(line, &spelling, &tag, &pronunciation)) continue;
        uint32_t mask = CmuTagMask(tag);
        std::vector<Entry>& twins = all[spelling];
        if (mask == 0 && !twins.empty()) continue;  // a variant, not a homograph
        AddEntry(&all, spelling, PronunciationCodes(pronunciation), mask);
    }
    std::ofstream list;
    if (options.measure_slices) list.open(options.measure_list, std::ios::binary);
    for (auto& [spelling, twins] : all) {
        if (options.measure_slices && PlainWord(spelling) && twins.size() == 1 &&
            SliceOf(spelling) < options.measure_slices) {
            std::string names;
            for (char code : twins[0].codes) {
                std::string name = ls_phoneme_name(static_cast<uint8_t>(code));
                if (!name.empty()) names += (names.empty() ? "" : " ") + name;
            }
            list << spelling << '\t' << names << "\r\n";
        }
        (*dictionary)[spelling] = std::move(twins);
    }
}

// A contraction or other word with an apostrophe inside: letters and one or more inner apostrophes.
bool ApostropheWord(const std::string& spelling) {
    if (spelling.size() < 2 || spelling.front() == '\'' || spelling.back() == '\'') return false;
    bool apostrophe = false;
    for (char c : spelling) {
        if (c == '\'')
            apostrophe = true;
        else if (c < 'a' || c > 'z')
            return false;
    }
    return apostrophe;
}

// The apostrophe words of "(lex.add.entry '("i'm" v (((ay m) 1))))" lines, lower-cased; they replace
// any entry of the same spelling.
void ReadCmuAddenda(const std::string& path, Dictionary* dictionary) {
    std::ifstream file(path);
    if (!file) throw std::runtime_error("cannot read " + path);
    const std::string prefix = "(lex.add.entry '";
    std::map<std::string, bool> replaced;
    std::string line;
    while (std::getline(file, line)) {
        size_t start = line.find(prefix);
        if (start == std::string::npos || line.find(';') < start) continue;
        std::string spelling, tag, pronunciation;
        if (!ParseCmuLine(line.substr(start + prefix.size()), &spelling, &tag, &pronunciation)) continue;
        std::transform(spelling.begin(), spelling.end(), spelling.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (!ApostropheWord(spelling)) continue;
        if (!replaced[spelling]) dictionary->erase(spelling);
        replaced[spelling] = true;
        AddEntry(dictionary, spelling, PronunciationCodes(pronunciation), 0);
    }
}

void ReadSource(const std::string& path, Dictionary* dictionary) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + path);
    std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::replace(content.begin(), content.end(), '\r', '\n');
    std::istringstream lines(content);
    std::string line;
    std::map<std::string, bool> replaced;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (line.empty() || line[0] == ';') continue;
        try {
            if (line[0] == '-') {
                dictionary->erase(line.substr(1));
                continue;
            }
            std::vector<std::string> fields;
            std::istringstream parts(line);
            std::string field;
            while (std::getline(parts, field, '\t'))
                fields.push_back(field);
            if (fields.size() < 2 || fields[0].empty())
                throw std::runtime_error("expected spelling<TAB>pronunciation");
            uint32_t mask = fields.size() > 2 ? FormClassMask(fields[2]) : 0;
            if (fields[1] == "=") {
                auto found = dictionary->find(fields[0]);
                if (found == dictionary->end()) continue;
                for (Entry& entry : found->second)
                    entry.mask = mask;
                continue;
            }
            if (!replaced[fields[0]]) dictionary->erase(fields[0]);
            replaced[fields[0]] = true;
            AddEntry(dictionary, fields[0], PronunciationCodes(fields[1]), mask);
        } catch (const std::exception& error) {
            throw std::runtime_error(path + ":" + std::to_string(number) + ": " + error.what());
        }
    }
}

bool SpellingBefore(const Entry& a, const Entry& b) {
    size_t length = std::min(a.spelling.size(), b.spelling.size());
    for (size_t i = 0; i < length; ++i) {
        uint8_t x = ls_upper(static_cast<uint8_t>(a.spelling[i]));
        uint8_t y = ls_upper(static_cast<uint8_t>(b.spelling[i]));
        if (x != y) return x < y;
    }
    if (a.spelling.size() != b.spelling.size()) return a.spelling.size() < b.spelling.size();
    return static_cast<uint8_t>(a.spelling[0]) < static_cast<uint8_t>(b.spelling[0]);  // Polish before polish
}

void PutWord(std::string* out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        *out += static_cast<char>((value >> shift) & 0xFF);
}

std::string Serialise(const Dictionary& dictionary) {
    std::vector<Entry> entries;
    for (const auto& [spelling, twins] : dictionary) {
        for (Entry entry : twins) {
            if (twins.size() > 1) entry.mask |= FC_HOMO;
            entries.push_back(entry);
        }
    }
    std::stable_sort(entries.begin(), entries.end(), SpellingBefore);
    std::string offsets, data;
    for (const Entry& entry : entries) {
        PutWord(&offsets, static_cast<uint32_t>(data.size()));
        PutWord(&data, entry.mask);
        data += entry.spelling + '\0' + entry.codes + '\0';
    }
    std::string file;
    PutWord(&file, static_cast<uint32_t>(entries.size()));
    PutWord(&file, static_cast<uint32_t>(data.size()));
    return file + offsets + data;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, &options)) {
        std::fprintf(stderr,
                     "usage: dic-compiler -o OUT.DIC [--cmu CMUDICT.out [--cmu-addenda CMULEX.scm]] "
                     "[--list-slices N LIST.txt] "
                     "[SOURCE.txt...]\n");
        return 2;
    }
    try {
        Dictionary dictionary;
        if (!options.cmu.empty()) ReadCmu(options, &dictionary);
        if (!options.cmu_addenda.empty()) ReadCmuAddenda(options.cmu_addenda, &dictionary);
        for (const std::string& source : options.sources)
            ReadSource(source, &dictionary);
        std::string bytes = Serialise(dictionary);
        std::ofstream out(options.output, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + options.output);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "dic-compiler: %s\n", error.what());
        return 1;
    }
    return 0;
}
