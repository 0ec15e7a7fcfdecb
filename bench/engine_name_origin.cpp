// Name-origin measure: the share of the surnames of bench/name_origin_names.txt ("Class: Name Name ..."
// lines) that the engine's classifier places in their class, per class and in all. None of the names was
// used to build the trigram tables (they come from word lists, tools/gen-lts-rules/gen_name_trigrams.py).
//
//   engine_name_origin [NAMES.txt] [--record RESULTS.txt] [--no-tables]
// --record appends "date  share  names" to RESULTS.txt; --no-tables classes with empty tables (only the
// exclusion patterns and the record order decide, as before the tables were built).
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include "speech/engine/ls_state.h"

int main(int argc, char** argv) {
    std::string path = ZEPH_BENCH_SOURCE_DIR "/name_origin_names.txt";
    const char* record = nullptr;
    const LsTrigramTables no_tables{};
    const LsTrigramTables* tables = &ls_name_trigram_tables();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--record") == 0 && i + 1 < argc)
            record = argv[++i];
        else if (std::strcmp(argv[i], "--no-tables") == 0)
            tables = &no_tables;
        else
            path = argv[i];
    }
    std::ifstream names(path);
    if (!names) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 1;
    }
    int right = 0;
    int total = 0;
    std::string line;
    while (std::getline(names, line)) {
        const size_t colon = line.find(':');
        if (line.empty() || line[0] == '#' || colon == std::string::npos) continue;
        const std::string origin = line.substr(0, colon);
        std::istringstream words(line.substr(colon + 1));
        int hits = 0;
        int count = 0;
        std::string classed;
        for (std::string name; words >> name; ++count) {
            const char* got = ls_origin_class_name(ls_name_origin_class(name, *tables));
            hits += origin == got;
            classed += std::string(" ") + got;
        }
        std::printf("%-9s %2d/%2d %s\n", origin.c_str(), hits, count, classed.c_str());
        right += hits;
        total += count;
    }
    const double share = total > 0 ? 100.0 * right / total : 0.0;
    std::printf("all %.1f%% %d/%d\n", share, right, total);
    if (record) {
        char date[16];
        const std::time_t now = std::time(nullptr);
        std::strftime(date, sizeof date, "%Y-%m-%d", std::gmtime(&now));
        if (std::FILE* out = std::fopen(record, "a")) {
            std::fprintf(out, "%s  %.1f%%  %d/%d%s\n", date, share, right, total,
                         tables == &no_tables ? "  (no tables)" : "");
            std::fclose(out);
        }
    }
    return 0;
}
