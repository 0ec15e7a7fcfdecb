// Random-input campaigns of the loader tests. By default every run checks the same inputs (a fixed seed and
// count); ZEPH_FUZZ_SEED and ZEPH_FUZZ_ROUNDS run a different or longer campaign by hand, e.g. under the
// sanitizers:
//
//     ZEPH_FUZZ_SEED=7 ZEPH_FUZZ_ROUNDS=1000000 build-asan/tests/test_vocab --gtest_filter='*Mutated*'
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

namespace fuzz {

inline uint32_t Seed(uint32_t fallback) {
    const char* text = std::getenv("ZEPH_FUZZ_SEED");
    return text && *text ? uint32_t(std::strtoul(text, nullptr, 10)) : fallback;
}

inline int Rounds(int fallback) {
    const char* text = std::getenv("ZEPH_FUZZ_ROUNDS");
    const long rounds = text && *text ? std::strtol(text, nullptr, 10) : 0;
    return rounds > 0 ? int(rounds) : fallback;
}

}  // namespace fuzz
