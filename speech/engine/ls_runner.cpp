// The letter-to-sound stage between pipes of its own.
#include "speech/engine/ls_runner.h"

#include "speech/engine/ls_state.h"

namespace {

// Runs the letter-to-sound loop on one thread and gathers its output on a second, so that a caller
// can treat it as a plain function. RunItems writes the input pipe and sleeps; Collect moves
// finished items into m_items and wakes it when a sync arrives. m_lock guards the items and the
// sync count. Calls must come one at a time, since each takes all the items gathered.
constexpr uint32_t WORD_PIPE = 1;
constexpr uint32_t INPUT_WORDS = 128;
constexpr uint32_t OUTPUT_WORDS = 256;

}  // namespace

CLtsRunner::CLtsRunner(const TtsDictionary* main_dictionary, const TtsDictionary* user_dictionary)
    : m_engine(std::make_unique<TtsEngineState>()), m_state(std::make_unique<LtsState>()) {
    m_engine->lts_pipe = create_pipe(WORD_PIPE, INPUT_WORDS);
    m_engine->ph_pipe = create_pipe(WORD_PIPE, OUTPUT_WORDS);
    m_state->engine = m_engine.get();
    m_state->main_dictionary = main_dictionary;
    m_state->user_dictionary = user_dictionary;
    m_stage = std::thread([this] {
        // An exception that left the thread's function would end the whole program.
        try {
            ls_main_loop(m_state.get());
        } catch (const LtsPipeKilled&) {
        }
    });
    m_collector = std::thread([this] { Collect(); });
}

CLtsRunner::~CLtsRunner() {
    // The stage may write to the output pipe until it is joined, so that pipe is killed second,
    // and both are freed only when no thread is left.
    kill_pipe(m_engine->lts_pipe);
    m_stage.join();
    kill_pipe(m_engine->ph_pipe);
    m_collector.join();
    free_pipe(m_engine->lts_pipe);
    free_pipe(m_engine->ph_pipe);
}

void CLtsRunner::Collect() {
    for (;;) {
        uint16_t item[4] = {};
        uint32_t length = read_pipe(m_engine->ph_pipe, item, PIPE_PACKET);
        if (length == 0) return;
        std::lock_guard lock(m_lock);
        m_items.insert(m_items.end(), item, item + length);
        if ((item[0] & 0x1FFF) == TTS_SYMBOL_SYNC) {
            ++m_syncs;
            m_synced.notify_all();
        }
    }
}

std::vector<uint16_t> CLtsRunner::RunItems(const std::vector<uint16_t>& words) {
    int syncs_before = 0;
    {
        // Counted before writing; a sync that arrived earlier than the count would otherwise leave
        // the wait below without an end.
        std::lock_guard lock(m_lock);
        syncs_before = m_syncs;
    }
    size_t i = 0;
    while (i < words.size()) {
        uint32_t length = pipe_item_length(words[i]);
        write_pipe(m_engine->lts_pipe, &words[i], length);
        i += length;
    }
    std::unique_lock lock(m_lock);
    m_synced.wait(lock, [&] { return m_syncs > syncs_before; });
    std::vector<uint16_t> items;
    items.swap(m_items);
    return items;
}

std::vector<uint16_t> CLtsRunner::Run(const std::string& line) {
    std::vector<uint16_t> words;
    for (char c : line)
        words.push_back(static_cast<uint8_t>(c));
    words.push_back(LS_CLAUSE_END);
    words.push_back(TTS_SYMBOL_SYNC);
    return RunItems(words);
}

std::string CLtsRunner::PhonemeNames(const std::vector<uint16_t>& items) {
    std::string names;
    // Steps by whole items, so that parameter words are not taken for heads.
    for (size_t i = 0; i < items.size(); i += pipe_item_length(items[i])) {
        uint16_t head = static_cast<uint16_t>(items[i] & 0x1FFF);
        if ((head & 0x1F00) != LS_PHONEME_ITEM || (head & 0xFF) >= LS_PHONEME_COUNT) continue;
        if (!names.empty()) names += ' ';
        names += ls_phoneme_name(head & 0xFF);
    }
    return names;
}
