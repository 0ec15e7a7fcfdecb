// Vocabulary masking speed on a large user area: building the item lists from the icon tutor, hiding half
// of them, and writing the lists into the database's masked bits (with every page decided). The vocabulary
// is 20,000 icon sequences (one in ten opens a page) and the 3,996 pages 4..3999 of 8 keys each.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/main.h"
#include "base/buffer.h"
#include "bench/large_vocabulary.h"
#include "pctools/VocMask.h"
#include "platform/app.h"
#include "platform/datafolder.h"
#include "screen/page.h"
#include "vocab/dbase.h"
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

// Each sequence and page key says a word of its own ("w<i>", "p<page>k<key>").
void BuildVocabulary() {
    InitDbImages(1);
    ResetItArea(1);
    for (int page = 4; page < PAGES; ++page) {
        const std::string name = "page" + std::to_string(page);
        WritePageRecord(page, 1, name.c_str(), nullptr);
        for (int k = 0; k < KEYS_PER_PAGE; ++k) {
            const std::string key{char(page & 0x3F), char(page >> 6), char(k)};
            Store(PAGE_AREA, key, "p" + std::to_string(page) + "k" + std::to_string(k));
        }
    }
    for (int i = 0; i < SEQUENCES; ++i) {
        const std::string message =
            i % PAGE_LINK_EVERY == 0
                ? "\xA4\x8C(page" + std::to_string(4 + (i / PAGE_LINK_EVERY) % (PAGES - 4)) + ")"
                : "w" + std::to_string(i);
        Store(ORV_AREA, SequenceKey(i), message);
    }
    RebuildIconTutor(nullptr);
    orv_area_dirty = page_area_dirty = 0;
}

void HideEverySecondItem() {
    std::vector<int> indices;
    for (size_t i = 0; i < LBActiveSeqs.size(); i += 2)
        indices.push_back(int(i));
    MoveMaskItems(1, indices, MASK_ORDER_WORDS);
}

void BM_BuildMaskItemLists(benchmark::State& state) {
    BuildVocabulary();
    for (auto _ : state) {
        FreeMaskLists();
        BuildMaskItemLists(0);
    }
    state.counters["items"] = double(all_items.size());
}
BENCHMARK(BM_BuildMaskItemLists)->Unit(benchmark::kMillisecond);

void BM_ApplyMaskLists(benchmark::State& state) {
    BuildVocabulary();
    FreeMaskLists();
    BuildMaskItemLists(0);
    HideEverySecondItem();
    pending_masking = 1;
    for (auto _ : state)
        ApplyMaskLists();
    state.counters["hidden"] = double(LBDisabledSeqs.size());
}
BENCHMARK(BM_ApplyMaskLists)->Unit(benchmark::kMillisecond);

void BM_HideOneItem(benchmark::State& state) {
    BuildVocabulary();
    FreeMaskLists();
    BuildMaskItemLists(0);
    for (auto _ : state) {
        MoveMaskItems(1, {0}, MASK_ORDER_WORDS);
        MoveMaskItems(0, {0}, MASK_ORDER_WORDS);
    }
}
BENCHMARK(BM_HideOneItem)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    InstallUpcalls();
    // The rebuild and the masking show their pop-ups on the (offscreen) device screen.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    plat::CPlatformApp app(argc, argv);
    InitBufferPools();
    char folder[] = "/tmp/zeph-mask-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr || !plat::SetDataFolder(folder)) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FreeMaskLists();
    FreeDbImages();
    std::filesystem::remove_all(folder);
    return 0;
}
