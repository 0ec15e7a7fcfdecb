// Vocabulary database speed: building, saving and loading a large user area, sequence lookups and the
// masking tables.
// The vocabulary is 20,000 icon sequences and 4,000 pages of 8 keys each.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/main.h"
#include "base/Settings.h"
#include "base/buffer.h"
#include "bench/large_vocabulary.h"
#include "platform/datafolder.h"
#include "vocab/dbase.h"
#include "vocab/dbfiles.h"
#include "vocab/masking.h"
#include "vocab/saveset.h"

namespace {

using bench::KEYS_PER_PAGE;
using bench::PAGES;
using bench::SequenceKey;
using bench::SEQUENCES;

// Fills the user area from nothing with 20,000 sequences and 32,000 page keys. The benchmarks
// below call it themselves, so each can run alone under a filter.
void BuildVocabulary() {
    InitDbImages(1);
    char message[64];
    for (int i = 0; i < SEQUENCES; ++i) {
        std::string key = SequenceKey(i);
        int len = std::snprintf(message, sizeof message, "sequence number %d", i);
        StoreDbRecord(ORV_AREA, key.data(), static_cast<int>(key.size()), message, len, nullptr, nullptr, 0,
                      DB_NO_COLOR, nullptr, nullptr, 0);
    }
    for (int page = 4; page < PAGES + 4; ++page) {
        for (int k = 0; k < KEYS_PER_PAGE; ++k) {
            // The page number is split into its low six bits and the rest, so each part fits a
            // char: page 4003 gives 35 and 62, as 62 * 64 + 35 = 4003.
            char key[3] = {static_cast<char>(page & 0x3F), static_cast<char>(page >> 6),
                           static_cast<char>(k)};
            int len = std::snprintf(message, sizeof message, "page %d key %d", page, k);
            StoreDbRecord(PAGE_AREA, key, 3, message, len, nullptr, "Label", 0, 0x00FF00, nullptr, nullptr,
                          0);
        }
    }
}

// Gathers the user area's files into one set and commits them together. The flags are cleared only
// after the commit succeeds, so a failed save never leaves an area marked as saved.
void SaveVocabulary() {
    CSaveSet set;
    SAreaSaveFlags flags = AddUserAreaFiles(set, 1);
    if (!set.Commit()) std::abort();
    for (int i = 0; i < flags.count; ++i)
        *flags.flags[i] = 0;
}

void BM_BuildVocabulary(benchmark::State& state) {
    for (auto _ : state)
        BuildVocabulary();
    // Read after the loop, so it is the figure left by the last build, not a sum over the
    // iterations.
    state.counters["bytes"] = mem_used;
}
BENCHMARK(BM_BuildVocabulary)->Unit(benchmark::kMillisecond);

void BM_SaveUserArea(benchmark::State& state) {
    BuildVocabulary();
    for (auto _ : state)
        SaveVocabulary();
}
BENCHMARK(BM_SaveUserArea)->Unit(benchmark::kMillisecond);

void BM_LoadUserArea(benchmark::State& state) {
    BuildVocabulary();
    SaveVocabulary();
    for (auto _ : state) {
        // Starting the images afresh is part of the measured time; the load then has to bring the
        // records back from the files saved above.
        InitDbImages(0);
        if (LoadUserAreaFiles(nullptr, 1) != 1) std::abort();
    }
}
BENCHMARK(BM_LoadUserArea)->Unit(benchmark::kMillisecond);

void BM_TenThousandLookups(benchmark::State& state) {
    BuildVocabulary();
    char* message = nullptr;
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) {
            // 7919 shares no factor with 20,000, so the 10,000 lookups hit different sequences in
            // scattered order: i = 1 gives 7919, i = 2 gives 15838, i = 3 wraps to 3757.
            std::string key = SequenceKey((i * 7919) % SEQUENCES);
            int keyLen = static_cast<int>(key.size());
            if (FindDbSequence(ORV_AREA, key.data(), keyLen) & 2)
                FetchDbRecord(ORV_AREA, key.data(), keyLen, &message, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr);
        }
    }
    // One buffer pointer serves all fetches and is released once, outside the timed loop.
    FreeBuffer(&message);
}
BENCHMARK(BM_TenThousandLookups)->Unit(benchmark::kMillisecond);

// The next-icon tables of vocabulary masking, built on the first prediction after a user area loads.
void BM_BuildMaskTables(benchmark::State& state) {
    BuildVocabulary();
    status.VocabMasking.SetClamped(1);
    for (auto _ : state)
        BuildMaskTables(0);
    // The setting is global and would otherwise carry over into benchmarks run later in the
    // process.
    status.VocabMasking.SetClamped(0);
}
BENCHMARK(BM_BuildMaskTables)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    InstallUpcalls();
    InitBufferPools();
    // A writable array, because mkdtemp replaces the X's in place; the same name is needed for the
    // removal at the end.
    char folder[] = "/tmp/zeph-vocab-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr || !plat::SetDataFolder(folder)) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FreeDbImages();
    std::filesystem::remove_all(folder);
    return 0;
}
