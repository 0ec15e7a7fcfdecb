// Replays the word-prediction file fuzz entry point over mutations of sound files.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/support/fuzz_campaign.h"
#include "vocab/wpdbase.h"

// Makes one sound file for each reader, then feeds both, first as they are and then with random
// edits, to the fuzz entry point. That function traps when a check fails, so a fault ends the
// whole test program instead of failing an expectation.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

void Replay(char reader, const std::string& file) {
    const std::string input = std::string(1, reader) + file;
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

TEST(WpDictFuzz, MutatedFilesAreRefusedOrSound) {
    ResetPredictionDict(1);
    for (const char* w : {"want", "wanted", "was", "apple", "able", "can't", "zoo", "carry{i", "well-off"})
        InsertPredictionWord(w, WpHeader(3, 1, 0, 9));
    for (int n = 1; n <= 9; ++n)
        LearnWord(n);
    const std::string dict = MakePredictionDictBytes();
    ResetPredictionDict(0);
    // These must be the words the entry point inserts before reading a recency file, or the
    // numbers in the lists would point at other words.
    for (const char* w : {"want", "wanted", "was", "apple", "able", "zoo"})
        InsertPredictionWord(w, 0);
    for (int n = 1; n <= 6; ++n)
        LearnWord(n);
    const std::string rec = MakeRecencyBytes();
    Replay(0, dict);
    Replay(1, rec);
    std::mt19937 random(fuzz::Seed(11));
    const int rounds = fuzz::Rounds(2000);
    for (int round = 0; round < rounds; ++round) {
        std::string d = dict, r = rec;
        const int edits = 1 + int(random() % 4);
        for (int e = 0; e < edits; ++e) {
            d[random() % d.size()] = char(random());
            // Small values near the real numbers 1 to 6 let some edited lists pass as valid.
            r[random() % 64] = char(random() % 12);
        }
        if (random() % 8 == 0) d.resize(random() % d.size());
        Replay(0, d);
        Replay(1, r);
    }
    SUCCEED();
}

}  // namespace
