// CLtsRunner: the letter-to-sound stage on its own thread between two pipes of its own, for tools, tests
// and measures. Each Run(line) writes the line's characters into the stage's input pipe, ends the clause,
// and returns the items the stage wrote into its output pipe up to the sync that follows.
//
// Usage: CLtsRunner runner(&main_dictionary, nullptr); runner.Run("hello") -> items;
// CLtsRunner::PhonemeNames(items) -> "hx ax l ow".
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "speech/engine/ls_dictionary.h"

struct LtsState;
struct TtsEngineState;

class CLtsRunner {
public:
    CLtsRunner(const TtsDictionary* main_dictionary, const TtsDictionary* user_dictionary);
    ~CLtsRunner();
    CLtsRunner(const CLtsRunner&) = delete;
    CLtsRunner& operator=(const CLtsRunner&) = delete;

    std::vector<uint16_t> Run(const std::string& line);
    // Raw items in (text characters are plain words), items out up to the next sync.
    std::vector<uint16_t> RunItems(const std::vector<uint16_t>& words);
    // The arpabet names of the phoneme items, separated by blanks.
    static std::string PhonemeNames(const std::vector<uint16_t>& items);

private:
    void Collect();

    std::unique_ptr<TtsEngineState> m_engine;
    std::unique_ptr<LtsState> m_state;
    std::mutex m_lock;
    std::condition_variable m_synced;
    std::vector<uint16_t> m_items;
    int m_syncs = 0;
    std::thread m_stage;
    std::thread m_collector;
};
