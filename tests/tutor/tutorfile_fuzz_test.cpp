// The fuzz entry point of the tutor file readers, replayed as a fixed-seed campaign of damaged files.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "base/buffer.h"
#include "tests/support/fuzz_campaign.h"
#include "tests/support/vocab_fixture.h"
#include "vocab/tutor.h"

// The definition stands in tutorfile_fuzz.cpp and traps on a broken promise, so a failure there
// ends the whole test process instead of failing one expectation.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// A sound file of a few groups, words and paths of every kind of step.
std::string SoundTutorFile() {
    const std::string page_step{char(PAGE_STEP), 5, 1, 3};
    const std::string activity_step{char(ACTIVITY_STEP + 2), 9, 2, 4};
    const char* words[] = {"a", "ab", "apple", "ball", "zoo", "\xE9t\xE9", "yes please"};
    int n = 0;
    for (const char* word : words) {
        // The paths are passed on as C strings, which end at the first zero byte. n runs from 0 to
        // 6, so every word also gets a tool step of its own.
        const std::string paths[] = {Icons({n, n + 1}), Icons({n}) + page_step,
                                     std::string(1, char(TOOL_STEP + n)), activity_step + page_step};
        for (const std::string& path : paths)
            AddTutorPath(word, int(std::strlen(word)), path.c_str());
        ++n;
    }
    return MakeTutorFileBytes();
}

class TutorFileFuzzTest : public VocabTest {};

TEST_F(TutorFileFuzzTest, MutatedFilesAreRefusedOrLoadSound) {
    const std::string sound = SoundTutorFile();
    std::mt19937 rng(fuzz::Seed(131));
    int loaded = 0;
    for (int i = 0, rounds = fuzz::Rounds(20000); i < rounds; ++i) {
        std::string file = std::string(1, char(rng() & 1)) + sound;
        const int edits = 1 + int(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            // The position starts at 1, so no edit touches the byte that picks the reader. The
            // modulus needs at least two bytes; a cut at 1 leaves one, and the check after each
            // edit then starts over from the sound file.
            const size_t at = 1 + rng() % (file.size() - 1);
            switch (rng() % 4) {
                case 0:
                    file[at] = char(rng());
                    break;
                case 1:
                    file.resize(at);
                    break;
                case 2:
                    file.insert(at, 1, char(rng()));
                    break;
                default:
                    file[at] ^= char(1 << (rng() % 8));
                    break;
            }
            if (file.size() < 2) file = std::string(1, '\0') + sound;
        }
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(file.data()), file.size());
        std::string message;
        // The entry point returns 0 either way and empties the area, so the file is loaded again
        // to count the accepted ones.
        ResetItArea(0);
        if (LoadTutorFileBytes(file.substr(1), file[0] & 1, &message) == 1) ++loaded;
    }
    EXPECT_GT(loaded, 0);
    const std::string as_is = std::string(1, '\0') + sound;
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(as_is.data()), as_is.size());
}

}  // namespace
