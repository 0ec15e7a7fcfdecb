// The large user area the vocabulary benchmarks measure: 20,000 icon sequences and 4,000 pages of 8 keys.
#pragma once

#include <string>

namespace bench {

constexpr int SEQUENCES = 20000;
constexpr int PAGES = 4000;
constexpr int KEYS_PER_PAGE = 8;
// Every tenth sequence links to a page.
constexpr int PAGE_LINK_EVERY = 10;

// The key of sequence i: two or three core icons; the first icon spreads the sequences over many groups.
inline std::string SequenceKey(int i) {
    std::string key;
    key.push_back(static_cast<char>(i % 140));
    key.push_back(static_cast<char>((i / 140) % 140));
    if (i >= 140 * 140 / 2) key.push_back(static_cast<char>(i % 7 + 1));
    return key;
}

}  // namespace bench
