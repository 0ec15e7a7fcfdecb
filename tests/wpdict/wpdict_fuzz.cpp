// Fuzz entry point for the word-prediction file readers: the first byte chooses the reader (even: the
// dictionary "WP_DICT", odd: the recent-word lists "WP_REC" over a small dictionary), the rest is the file.
// Any bytes are either refused, leaving the dictionary as it was, or give a dictionary whose every word is
// found again by its number and spelling, and whose recent words belong to their letters.
#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/globals.h"
#include "vocab/wpdbase.h"

namespace {

void CheckSound() {
    const int count = WordCount();
    for (int n = 1; n <= count; ++n) {
        char word[WP_MAX_WORD + 1];
        uint32_t header = 0;
        if (!GetWordByNumber(n, &header, word)) __builtin_trap();
        if (GetWordNumber(word) != n) __builtin_trap();
    }
    for (int letter = 0; letter < lang_def[0].nLetters; ++letter) {
        int first = 0, last = 0, size = 0;
        LetterNumberRange(letter, &first, &last);
        const uint16_t* list = RecencyList(letter, &size);
        for (int i = 0; i < size && list[i]; ++i)
            if (list[i] < first || list[i] > last) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    crnt_language = 0;
    ResetPredictionDict(1);
    for (const char* w : {"want", "wanted", "was", "apple", "able", "zoo"})
        InsertPredictionWord(w, 0);
    const std::string before = MakePredictionDictBytes();
    const std::string before_lists = MakeRecencyBytes();
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string reason;
    const bool dictionary = data[0] % 2 == 0;
    const int taken = dictionary ? LoadPredictionDictBytes(bytes, &reason) : LoadRecencyBytes(bytes, &reason);
    if (taken != 1) {
        if (MakePredictionDictBytes() != before || MakeRecencyBytes() != before_lists) __builtin_trap();
        if (dictionary) SalvagePredictionWords(bytes);  // what the repair keeps must be sound too
    } else if (dictionary) {
        // Taken as stored, less the recent-word marks (the lists start empty): it saves and loads again.
        const std::string saved = MakePredictionDictBytes();
        if (saved.size() != bytes.size() || LoadPredictionDictBytes(saved, &reason) != 1) __builtin_trap();
        if (MakePredictionDictBytes() != saved) __builtin_trap();
    }
    CheckSound();
    return 0;
}
