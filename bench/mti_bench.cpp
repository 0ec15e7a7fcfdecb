// Memory image speed: saving the entire device to an .mti file and opening it again (goal: under 200 ms
// each). The vocabulary is 4,000 pages of 12 keys each (label, icon, colour, message), their page
// records, 2,000 icon sequences and 500 spelled words.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/main.h"
#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/buffer.h"
#include "links/mti.h"
#include "platform/datafolder.h"
#include "vocab/dbase.h"
#include "vocab/dbfiles.h"

namespace {

constexpr int MTI_PAGES = 4000;
constexpr int MTI_KEYS_PER_PAGE = 12;
constexpr int MTI_SEQUENCES = 2000;
constexpr int MTI_WORDS = 500;

std::string mti_path;

void BuildVocabulary() {
    InitDbImages(1);
    char text[64];
    for (int page = 4; page < MTI_PAGES + 4; ++page) {
        const char record[3] = {0x40, char(page & 0x3F), char(page >> 6)};
        int len = std::snprintf(text, sizeof text, "PAGE %d", page);
        StoreDbRecord(PAGE_AREA, record, 3, "\x07", 1, nullptr, text, 0, DB_NO_COLOR, nullptr, nullptr, 0);
        for (int k = 0; k < MTI_KEYS_PER_PAGE; ++k) {
            const char key[3] = {char(page & 0x3F), char(page >> 6), char((k / 6) << 4 | k % 6)};
            len = std::snprintf(text, sizeof text, "page %d key %d says something", page, k);
            StoreDbRecord(PAGE_AREA, key, 3, text, len, "apple", "Label", 0, 0x00FF00, nullptr, nullptr, 0);
        }
    }
    for (int i = 0; i < MTI_SEQUENCES; ++i) {
        const char key[2] = {char(i % 140), char(i / 140 + 1)};
        const int len = std::snprintf(text, sizeof text, "sequence number %d", i);
        StoreDbRecord(ORV_AREA, key, 2, text, len, nullptr, nullptr, 0, DB_NO_COLOR, nullptr, nullptr, 0);
    }
    for (int i = 0; i < MTI_WORDS; ++i) {
        const int len = std::snprintf(text, sizeof text, "w%d", i);
        StoreDbRecord(SPELL_AREA, text, len, text, len, nullptr, nullptr, 0, DB_NO_COLOR, nullptr, nullptr,
                      0);
    }
    if (SaveDatabase(1, 0, 1, 0) != 1) std::abort();
}

// The first save of a program run, with nothing of a save in memory yet (run the program several times with
// --benchmark_filter=First for its spread: repetitions in one run are no longer first saves).
void BM_SaveEntireDeviceFirstInProcess(benchmark::State& state) {
    BuildVocabulary();
    int error = 0;
    for (auto _ : state)
        if (SaveMtiToHostFile(mti_path, 0, &error) != 1) std::abort();
}
BENCHMARK(BM_SaveEntireDeviceFirstInProcess)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SaveEntireDevice(benchmark::State& state) {
    BuildVocabulary();
    int error = 0;
    for (auto _ : state)
        if (SaveMtiToHostFile(mti_path, 0, &error) != 1) std::abort();
    state.counters["file_bytes"] = double(std::filesystem::file_size(mti_path));
}
BENCHMARK(BM_SaveEntireDevice)->Unit(benchmark::kMillisecond);

// The image each open reads: the vocabulary saved once (not measured).
void WriteImageToOpen() {
    BuildVocabulary();
    int error = 0;
    if (SaveMtiToHostFile(mti_path, 0, &error) != 1) std::abort();
}

// The first open of a program run: reading the file, checking and storing every record, and writing the
// vocabulary files the load ends with (run with --benchmark_filter=First for its spread).
void BM_OpenEntireDeviceFirstInProcess(benchmark::State& state) {
    WriteImageToOpen();
    std::string message;
    for (auto _ : state)
        if (LoadMtiFromHostFile(mti_path, MTI_MODE_LOAD, 0, &message) != 1) std::abort();
}
BENCHMARK(BM_OpenEntireDeviceFirstInProcess)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_OpenEntireDevice(benchmark::State& state) {
    WriteImageToOpen();
    std::string message;
    for (auto _ : state)
        if (LoadMtiFromHostFile(mti_path, MTI_MODE_LOAD, 0, &message) != 1) std::abort();
}
BENCHMARK(BM_OpenEntireDevice)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    InstallUpcalls();
    InitBufferPools();
    char folder[] = "/tmp/zeph-mti-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr || !plat::SetDataFolder(folder)) return 1;
    global_settings.Area.SetClamped(1, 0);
    status.SetDefaults();
    mti_path = std::string(folder) + "/all.mti";
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FreeDbImages();
    std::filesystem::remove_all(folder);
    return 0;
}
