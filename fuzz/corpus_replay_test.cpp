// Replays the fuzz corpus of each of the test program's entry points (fuzz/corpus/<target>/: the seeds and
// every input a fuzzing run found at fault), each input once, so that the normal tests and the sanitizer
// builds keep them passing; then a fixed-seed campaign of the corpus inputs with random byte edits
// (ZEPH_FUZZ_SEED and ZEPH_FUZZ_ROUNDS choose another or a longer one, see tests/support/fuzz_campaign.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "fuzz/fuzz_entry_points.h"
#include "tests/support/fuzz_campaign.h"
#include "tests/support/testsupport.h"

namespace {

namespace fs = std::filesystem;

class FuzzCorpus : public testing::TestWithParam<FuzzEntryPoint> {
protected:
    void Feed(const std::string& bytes) const {
        GetParam().feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
};

// The kept inputs of an entry point, by file name.
std::vector<std::pair<std::string, std::string>> KeptInputs(const char* target) {
    const fs::path folder = fs::path(ZEPH_SOURCE_DIR) / "fuzz" / "corpus" / target;
    std::vector<std::pair<std::string, std::string>> inputs;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream file(entry.path(), std::ios::binary);
        inputs.emplace_back(
            entry.path().filename().string(),
            std::string{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()});
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

TEST_P(FuzzCorpus, EveryKeptInputReplays) {
    testsupport::AnswerUnscriptedBoxesByDefault(true);
    const auto inputs = KeptInputs(GetParam().name);
    ASSERT_FALSE(inputs.empty()) << "no corpus for " << GetParam().name;
    for (const auto& [name, bytes] : inputs) {
        SCOPED_TRACE(name);
        Feed(bytes);
    }
}

TEST_P(FuzzCorpus, MutatedKeptInputsAreHandled) {
    testsupport::AnswerUnscriptedBoxesByDefault(true);
    const auto inputs = KeptInputs(GetParam().name);
    ASSERT_FALSE(inputs.empty());
    std::mt19937 random(fuzz::Seed(31));
    for (int round = 0; round < fuzz::Rounds(40); ++round) {
        std::string bytes = inputs[random() % inputs.size()].second;
        for (int edit = int(random() % 8); edit >= 0; --edit) {
            const size_t at = bytes.empty() ? 0 : random() % bytes.size();
            switch (random() % 4) {
                case 0:
                    if (!bytes.empty()) bytes[at] = char(random());
                    break;
                case 1:
                    bytes.insert(at, 1 + random() % 4, char(random()));
                    break;
                case 2:
                    bytes.erase(at, 1 + random() % 16);
                    break;
                default:
                    bytes.resize(at);  // cut short
                    break;
            }
        }
        SCOPED_TRACE(round);
        Feed(bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, FuzzCorpus, testing::ValuesIn(FuzzEntryPoints()),
                         [](const testing::TestParamInfo<FuzzEntryPoint>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
