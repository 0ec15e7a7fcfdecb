// Document window speed: the Vocabulary document of 2,000 lines of key pictures (each visible word of a
// large vocabulary with the pictures of its sequence, as Vocabulary Sort makes it), and typing one word
// until its pictures are shown. The
// vocabulary is 2,000 words, each said by a sequence of two or three core icons.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/main.h"
#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/buffer.h"
#include "pctools/VocMask.h"
#include "pctools/prefs.h"
#include "pctools/wwidoc.h"
#include "pctools/wwivocdoc.h"
#include "platform/app.h"
#include "platform/datafolder.h"
#include "screen/keytable.h"
#include "screen/page.h"
#include "vocab/dbase.h"
#include "vocab/tutor.h"

namespace {

constexpr int DOCUMENT_WORDS = 2000;

std::string Word(int i) {
    char word[16];
    std::snprintf(word, sizeof word, "word%04d", i);
    return word;
}

// The icons that lie on a key of the layout.
std::vector<int> KeyIcons() {
    std::vector<int> icons;
    for (int icon = 0; icon < 128; ++icon)
        if (key_index_map[icon] != NO_ICON_LOCATION) icons.push_back(icon);
    return icons;
}

void BuildVocabulary() {
    InitDbImages(1);
    ResetItArea(1);
    status.SetDefaults();
    status.Locations.SetClamped(7);
    ResetKeyTable();
    LoadPageNames();
    const std::vector<int> icons = KeyIcons();
    const int n = int(icons.size());
    for (int i = 0; i < DOCUMENT_WORDS; ++i) {
        std::string key{char(icons[size_t(i % n)]), char(icons[size_t((i / n) % n)])};
        if (i >= n * n) key.push_back(char(icons[size_t(i % 7)]));
        const std::string message = Word(i) + " ";
        if (StoreDbRecord(ORV_AREA, key.data(), int(key.size()), message.data(), int(message.size()), nullptr,
                          "Label", 0, DB_NO_COLOR, nullptr, nullptr, 0) != DB_OK)
            std::abort();
    }
    orv_area_dirty = 0;
    for (EPreference off : {PREF_SHOW_INSTRUCTIONS, PREF_SHOW_PHRASES, PREF_SHOW_ICONS_ONLY})
        if (GetPreference(off)) TogglePreference(off);
    SetSetupDialogHook([] { return true; });
}

// A fresh document (the old one is closed unsaved first, so no save question is asked).
void NewDocument() {
    CloseWwIWindow(0);
    RunDocumentCommand(32727);
    if (!bWwIShown()) std::abort();
}

void BM_VocabularyDocument(benchmark::State& state) {
    BuildVocabulary();
    NewDocument();
    SetVocabSortDialogHook([](EMaskOrder* order) {
        *order = MASK_ORDER_WORDS;
        return true;
    });
    if (!BuildMaskItemLists(0) || LBActiveSeqs.size() != size_t(DOCUMENT_WORDS)) std::abort();
    for (auto _ : state) {
        state.PauseTiming();
        CloseWwIWindow(0);
        state.ResumeTiming();
        RunDocumentCommand(32797);
    }
    SetVocabSortDialogHook({});
    state.counters["pictures"] = CountDocumentPictures();
    state.counters["resources"] = CountPictureResources();
}
BENCHMARK(BM_VocabularyDocument)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TypeWordToItsPictures(benchmark::State& state) {
    BuildVocabulary();
    NewDocument();
    int i = 0;
    for (auto _ : state)
        TypeDocumentText(Word(i++ % DOCUMENT_WORDS) + " ");
    state.counters["pictures"] = CountDocumentPictures();
}
BENCHMARK(BM_TypeWordToItsPictures)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    InstallUpcalls();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    plat::CPlatformApp app(argc, argv);
    InitBufferPools();
    char folder[] = "/tmp/zeph-document-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr || !plat::SetDataFolder(folder)) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FreeWwIResources();
    FreeDbImages();
    std::filesystem::remove_all(folder);
    return 0;
}
