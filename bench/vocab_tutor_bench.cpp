// Icon tutor speed: the rebuild of the tutor from a large user area, and saving and loading its file.
// The vocabulary is 20,000 icon sequences (one in ten links to a page) and the 3,996 pages 4..3999 of 8 keys
// each.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/main.h"
#include "base/GlobalSettings.h"
#include "base/buffer.h"
#include "bench/large_vocabulary.h"
#include "platform/app.h"
#include "platform/datafolder.h"
#include "screen/page.h"
#include "vocab/dbase.h"
#include "vocab/dbfiles.h"
#include "vocab/tutor.h"

namespace {

using bench::KEYS_PER_PAGE;
using bench::PAGE_LINK_EVERY;
using bench::PAGES;
using bench::SequenceKey;
using bench::SEQUENCES;

void Store(int area, const std::string& key, const std::string& message) {
    if (StoreDbRecord(area, key.data(), int(key.size()), message.data(), int(message.size()), nullptr,
                      "Label", 0, DB_NO_COLOR, nullptr, nullptr, 0) != DB_OK)
        std::abort();
}

void BuildVocabulary() {
    InitDbImages(1);
    for (int page = 4; page < PAGES; ++page) {
        const std::string name = "page" + std::to_string(page);
        WritePageRecord(page, 1, name.c_str(), nullptr);
        for (int k = 0; k < KEYS_PER_PAGE; ++k) {
            const std::string key{char(page & 0x3F), char(page >> 6), char(k)};
            Store(PAGE_AREA, key, "page " + std::to_string(page) + " key " + std::to_string(k));
        }
    }
    for (int i = 0; i < SEQUENCES; ++i) {
        const std::string message =
            i % PAGE_LINK_EVERY == 0
                ? "\xA4\x8C(page" + std::to_string(4 + (i / PAGE_LINK_EVERY) % (PAGES - 4)) + ")"
                : "sequence number " + std::to_string(i);
        Store(ORV_AREA, SequenceKey(i), message);
    }
    orv_area_dirty = page_area_dirty = 0;
    // What is measured is the tutor's own walk: the word search database is not due.
    search_db_due = 0;
}

void BM_RebuildIconTutor(benchmark::State& state) {
    BuildVocabulary();
    for (auto _ : state)
        RebuildIconTutor(nullptr);
    state.counters["bytes"] = it_mem_used;
}
BENCHMARK(BM_RebuildIconTutor)->Unit(benchmark::kMillisecond);

void BM_SaveTutorFile(benchmark::State& state) {
    BuildVocabulary();
    RebuildIconTutor(nullptr);
    for (auto _ : state)
        if (SaveTutorFile() != 1) std::abort();
}
BENCHMARK(BM_SaveTutorFile)->Unit(benchmark::kMillisecond);

void BM_LoadTutorFile(benchmark::State& state) {
    BuildVocabulary();
    RebuildIconTutor(nullptr);
    if (SaveTutorFile() != 1) std::abort();
    for (auto _ : state) {
        ResetItArea(0);
        if (LoadTutorFile(global_settings.Area) != 1) std::abort();
    }
}
BENCHMARK(BM_LoadTutorFile)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    InstallUpcalls();
    // The rebuild shows its progress pop-up on the (offscreen) device screen.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    plat::CPlatformApp app(argc, argv);
    InitBufferPools();
    char folder[] = "/tmp/zeph-tutor-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr || !plat::SetDataFolder(folder)) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FreeDbImages();
    std::filesystem::remove_all(folder);
    return 0;
}
