// Test harness of the CMD stage: a module fed byte by byte, with a reader thread that plays the LTS stage
// (it drains the LTS pipe and answers sync points). Words() renders what reached the LTS pipe: text
// characters as themselves, 11 as "|", phoneme words as "{name values}", other items as "<head values>".
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "speech/engine/cmd_module.h"
#include "speech/engine/cmd_phonemes.h"
#include "speech/engine/tts_state.h"

// The CMD, LTS, PH and VTM pipes of a test's engine state, and their release.
inline void CreateStagePipes(TtsEngineState* state) {
    state->cmd_pipe = create_pipe(0, 64);
    state->lts_pipe = create_pipe(1, 128);
    state->ph_pipe = create_pipe(1, 256);
    state->vtm_pipe = create_pipe(1, 1 << 16);
}

inline void FreeStagePipes(TtsEngineState* state) {
    for (TtsPipe* pipe : {state->cmd_pipe, state->lts_pipe, state->ph_pipe, state->vtm_pipe})
        free_pipe(pipe);
}

class CCmdHarness {
public:
    CCmdHarness() {
        m_handle.state = std::make_unique<TtsEngineState>();
        CreateStagePipes(m_handle.state.get());
        m_module = std::make_unique<CmdModule>(&m_handle);
        m_reader = std::thread([this] { ReadLts(); });
    }
    ~CCmdHarness() {
        kill_pipe(m_handle.state->lts_pipe);
        m_reader.join();
        FreeStagePipes(m_handle.state.get());
    }

    CmdModule* Module() { return m_module.get(); }
    TtsEngineState* State() { return m_handle.state.get(); }

    // Feeds the text and returns the items it gave, rendered.
    std::string Run(const std::string& text) {
        for (char c : text)
            cmd_feed_byte(m_module.get(), static_cast<uint8_t>(c));
        const uint16_t sentinel = 0xFFFF;
        write_pipe(m_handle.state->lts_pipe, &sentinel, 1);
        std::unique_lock lock(m_lock);
        m_done.wait(lock, [this] { return m_sentinel_seen; });
        m_sentinel_seen = false;
        std::string rendered = Render(m_words);
        m_words.clear();
        return rendered;
    }

    std::vector<uint16_t> VtmWords() {
        std::vector<uint16_t> words(pipe_count(m_handle.state->vtm_pipe));
        if (!words.empty())
            read_pipe(m_handle.state->vtm_pipe, words.data(), static_cast<uint32_t>(words.size()));
        return words;
    }

    static std::string Render(const std::vector<uint16_t>& words) {
        std::string out;
        for (size_t i = 0; i < words.size();) {
            uint16_t head = words[i];
            size_t count = head < 256 ? 0 : pipe_item_length(head) - 1;
            if (head == 11)
                out += "|";
            else if (head < 256)
                out.push_back(static_cast<char>(head));
            else if ((head & 0x1F00) == 0x1E00 && (head & 0xFF) < TTS_PHONEME_COUNT)
                out += "{" + std::string(cmd_phoneme_name(static_cast<uint8_t>(head & 0xFF)));
            else
                out += "<" + Hex(head);
            for (size_t k = 1; k <= count && i + k < words.size(); ++k)
                out += " " + std::to_string(words[i + k]);
            if (head >= 256)
                out += (head & 0x1F00) == 0x1E00 && (head & 0xFF) < TTS_PHONEME_COUNT ? "}" : ">";
            i += count + 1;
        }
        return out;
    }

private:
    static std::string Hex(uint16_t value) {
        char text[8];
        std::snprintf(text, sizeof text, "%04X", value);
        return text;
    }

    void ReadLts() {
        for (;;) {
            uint16_t word = 0;
            if (read_pipe(m_handle.state->lts_pipe, &word, 1) == 0) return;
            std::lock_guard lock(m_lock);
            if (word == 0xFFFF) {
                m_sentinel_seen = true;
                m_done.notify_all();
                continue;
            }
            if ((word & 0x1FFF) != TTS_SYMBOL_SYNC) {
                m_words.push_back(word);
                continue;
            }
            // A sync point is shown without its number and heard at once.
            uint16_t number = 0;
            if (pipe_item_length(word) > 1 && read_pipe(m_handle.state->lts_pipe, &number, 1) == 0) return;
            m_words.push_back(TTS_SYMBOL_SYNC);
            TtsSyncPointHeard(&m_handle, number);
        }
    }

    TtsHandle m_handle;
    std::unique_ptr<CmdModule> m_module;
    std::mutex m_lock;
    std::condition_variable m_done;
    bool m_sentinel_seen = false;
    std::vector<uint16_t> m_words;
    std::thread m_reader;
};
