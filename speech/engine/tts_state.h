// The engine's two state records and the calls its threads share: TtsEngineState (pipes, flags and
// dictionaries every stage reads) and TtsHandle (the client's handle: threads, sequence ids, play
// position, notifications, audio output).
//
// Thread entries: vtm_thread_main (vtm_thread.cpp), TtsSyncThread (tts_sync.cpp), TtsWindowThread
// (tts_engine.cpp), and cmd_thread_main, ls_thread_main, ph_thread_main of the CMD, LTS and PH stages. Each
// entry sets handle->ready once running and returns its exit code when its input pipe is killed.
// Lock order: queue lock, then sequence-id lock; the play-position lock and the callback lock are taken
// alone.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "speech/engine/audio_output.h"
#include "speech/engine/ls_dictionary.h"
#include "speech/engine/os_pipe.h"
#include "speech/engine/os_services.h"
#include "speech/engine/ph_index_marks.h"
#include "speech/engine/tts_engine.h"

constexpr uint32_t TTS_MAGIC = 0xC751F007;
constexpr uint32_t TTS_SAMPLE_RATE = 11025;
constexpr uint32_t TTS_POSITION_UNKNOWN = 0xFFFFFFFF;

// Control symbols of the pipe item words.
constexpr uint16_t TTS_SYMBOL_LAST_VOICE = 0x1F03;
constexpr uint16_t TTS_SYMBOL_SYNC = 0x1F0A;
constexpr uint16_t TTS_BYTE_CLAUSE_END = 11;
// The mode item {0x5F04, operation, value} of the mode and say commands travels with the text through the
// CMD and LTS pipes, and the LTS stage hands the mode-word and say-mode operations on to PH, so that a
// change applies from the clause after it.
constexpr uint16_t TTS_SYMBOL_MODE = 0x1F04;
constexpr uint16_t TTS_MODE_ITEM = 0x5F04;  // the head word with its two argument words
constexpr uint16_t TTS_MODE_SET = 0;
constexpr uint16_t TTS_MODE_CLEAR = 1;
constexpr uint16_t TTS_MODE_REPLACE = 2;
constexpr uint16_t TTS_MODE_SAY = 6;  // value: the say mode of [:say]
constexpr uint32_t TTS_MODE_CITATION = 0x0100;
constexpr uint32_t TTS_SAY_SYLLABLE = 8;

// The mode word after a set, clear or replace operation of a mode item (other operations leave it).
inline uint32_t tts_changed_mode_word(uint32_t word, uint16_t operation, uint16_t value) {
    switch (operation) {
        case TTS_MODE_SET:
            return word | value;
        case TTS_MODE_CLEAR:
            return word & ~static_cast<uint32_t>(value);
        case TTS_MODE_REPLACE:
            return value;
        default:
            return word;
    }
}

// VTM pipe packet types.
constexpr uint16_t VTM_PACKET_FRAME = 0;
constexpr uint16_t VTM_PACKET_SPEAKER = 1;
constexpr uint16_t VTM_PACKET_TONE = 2;
constexpr uint16_t VTM_PACKET_INDEX = 7;
// A sync packet carries its sync point's number (0: none) in the high byte of its head word, up to the
// sync thread.
constexpr uint16_t VTM_PACKET_SYNC = 8;
constexpr uint16_t VTM_PACKET_CLAUSE_END = 11;
// Sync pipe packet kind of a visual event: {128, position, phoneme, duration ms, visual code}.
constexpr uint32_t SYNC_PACKET_VISUAL = 128;

enum ETtsOutputMode { TTS_OUTPUT_AUDIO = 0, TTS_OUTPUT_LOG = 3, TTS_OUTPUT_NONE = 4 };

// Voice changes the client asks for directly (RequestTtsVoiceChange): written by the client's thread, the
// value before its bit in pending; read and cleared by the phonetics stage.
struct PhClientRequests {
    std::atomic<uint32_t> pending{0};  // ETtsVoiceRequest bits
    std::atomic<int32_t> speaker{0};
    std::atomic<int32_t> rate{0};
    std::atomic<int32_t> rate_step{0};
    std::atomic<int32_t> comma_pause_ms{0};
    std::atomic<int32_t> period_pause_ms{0};
};

constexpr uint32_t TTS_SYNC_PIPE_WORDS = 2048;

struct TtsEngineState {
    uint32_t magic = TTS_MAGIC;
    uint32_t sample_rate = TTS_SAMPLE_RATE;
    TtsPipe* cmd_pipe = nullptr;   // bytes, 64
    TtsPipe* lts_pipe = nullptr;   // words, 128
    TtsPipe* ph_pipe = nullptr;    // words, 256
    TtsPipe* vtm_pipe = nullptr;   // words, 16384
    TtsPipe* sync_pipe = nullptr;  // 32-bit words, TTS_SYNC_PIPE_WORDS
    std::atomic<bool> discard{false};
    std::atomic<bool> halting{false};
    std::mutex vtm_pipe_lock;  // held while one VTM packet is read or the pipe is drained
    std::atomic<bool> vtm_reset_request{false};
    // Set by a reset: PH drops the clause it was gathering before it takes its next item. A PH stage that
    // took no item while the reset discarded would otherwise speak that clause at the reset's sync point.
    std::atomic<bool> ph_reset_request{false};
    std::atomic<uint32_t> phoneme_mode{5};
    std::atomic<uint32_t> log_flags{0};
    std::atomic<uint32_t> speaker_word{256};
    std::atomic<uint32_t> debug_word{0};
    std::atomic<int> busy_stages{0};  // stages between taking an item and handing on its results
    // Signalled when the last busy stage, or the sync thread, goes idle with the pipes empty, for the
    // waits on empty pipes. A thread that goes idle while a pipe still holds work notifies no one: the
    // thread that takes that work goes idle after it.
    std::mutex idle_lock;
    std::condition_variable idle_changed;
    void NotifyIdle() {
        { std::lock_guard lock(idle_lock); }
        idle_changed.notify_all();
    }
    // A pipe not created (a stage run on its own) counts as empty.
    bool SynthesisPipesEmpty() {
        for (TtsPipe* pipe : {vtm_pipe, ph_pipe, lts_pipe, cmd_pipe})
            if (pipe && pipe_count(pipe) != 0) return false;
        return true;
    }
    TtsIndexMarkList index_marks;
    PhClientRequests ph_requests;
    // dbglog.txt, open while the log option dbglog is on: every debug trace goes there as well.
    std::mutex debug_log_lock;
    std::FILE* debug_log = nullptr;
    const TtsDictionary* main_dictionary = nullptr;
    TtsDictionary user_dictionary;
};

struct TtsQueuedText {
    uint32_t sequence_id = 0;
    std::vector<uint8_t> text;
};

struct TtsHandle {
    void* user_data = nullptr;
    std::unique_ptr<TtsEngineState> state;
    // Module states, each created and owned by its stage thread; the reset clears them while the stages
    // wait on empty pipes.
    std::atomic<void*> cmd_module{nullptr};
    std::atomic<void*> lts_module{nullptr};
    COsEvent ready{false, false};
    std::unique_ptr<COsThread> window_thread, cmd_thread, lts_thread, ph_thread, vtm_thread, sync_thread;
    COsEvent sync_done{true, false};
    // The sync point a CMD stage waits for carries a number (1..255): the sync thread notes the last one
    // heard, so that the wait ends at its own point and not at an earlier one heard meanwhile.
    uint8_t last_sync_number = 0;  // CMD stage only
    std::atomic<uint8_t> sync_number_heard{0};
    COsEvent buffer_returned{true, true};

    std::mutex queue_lock;
    std::mutex sequence_lock;
    std::condition_variable handed_on;  // the window thread handed a record on (under sequence_lock)
    uint64_t queued_total = 0;
    uint32_t last_queued_id = 0;
    uint32_t last_handed_id = 0;
    uint32_t last_reset_id = 0;
    uint32_t next_id = 1;

    uint32_t flags = 0;
    std::mutex play_position_lock;
    int64_t play_position = 0;
    std::atomic<int> output_mode{TTS_OUTPUT_NONE};
    std::atomic<bool> error_armed{true};
    std::atomic<bool> reset_in_progress{false};
    // Counts the resets begun, each after raising the discard flag: a stage that waits notes the count
    // first and stops when it changed, even when the reset is already over.
    std::atomic<uint32_t> resets_begun{0};
    std::mutex reset_lock;  // with reset_done: SyncTtsEngine waits for a reset in progress to end
    std::condition_variable reset_done;
    std::atomic<bool> shutting_down{false};
    std::atomic<bool> sync_busy{false};
    std::mutex log_lock;
    std::FILE* log_file = nullptr;

    TtsCallback callback;
    std::mutex callback_lock;
    std::atomic<bool> audio_busy{false};
    AudioOutput* audio = nullptr;
    double ms_per_byte = 0.01;

    // The window thread's message queue: queued texts, and a null entry that ends the thread.
    std::mutex window_lock;
    std::condition_variable window_changed;
    std::deque<std::unique_ptr<TtsQueuedText>> window_queue;
    bool window_quit = false;
};

// The name of a voice parameter of the define-voice command by its index (sx = 0 ... gs = 31), "?" past them.
const char* tts_voice_param_name(uint16_t index);

// Writes a debug trace to the console and, while it is open, to dbglog.txt. The engine may be null (a stage
// run on its own).
void tts_debug_printf(TtsEngineState* engine, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Opens (true) or closes dbglog.txt; false when it cannot be opened.
bool tts_set_debug_log(TtsEngineState* engine, bool open);

// Notifications and errors.
void NotifyTtsClient(TtsHandle* handle, uint32_t message_id, uint32_t type, int64_t value);
void ReportTtsError(TtsHandle* handle, uint32_t error_class, uint32_t sub_code);

// Play position (bytes written to the audio output since the last reset; -1 while a reset drains).
int64_t GetPlayPosition(TtsHandle* handle);
void AddPlayPosition(TtsHandle* handle, int64_t bytes);
void SetPlayPosition(TtsHandle* handle, int64_t bytes);

// Stage threads.
int vtm_thread_main(TtsHandle* handle);
int TtsSyncThread(TtsHandle* handle);
// A sync point was heard: notes its number (0: none) and sets the sync-done event.
void TtsSyncPointHeard(TtsHandle* handle, uint32_t number);
int cmd_thread_main(TtsHandle* handle);
int ls_thread_main(TtsHandle* handle);
int ph_thread_main(TtsHandle* handle);
// Module resets run by ResetTtsEngine while the pipes are empty.
void cmd_reset_module(TtsHandle* handle, bool full);
void ls_reset_module(TtsHandle* handle, bool full);
// The visual (mouth shape) code of a phoneme sent with the visual events.
uint16_t tts_phoneme_visual_code(uint16_t phoneme);

// Throws away whole packets of the VTM pipe (reset).
void vtm_drain_pipe(TtsEngineState* state);
// Loads the dictionaries for a starting LTS thread: the main one once per process, the user one per
// engine. 0, or the thread's exit code (1, 7, 11).
int ls_load_engine_dictionaries(TtsHandle* handle, bool main_required);
void ls_release_engine_dictionaries(TtsHandle* handle);

// Marks a stage busy from taking an item until its results are handed on.
class CTtsStageBusy {
public:
    explicit CTtsStageBusy(TtsEngineState* state) : m_state(state) { ++m_state->busy_stages; }
    ~CTtsStageBusy() {
        if (--m_state->busy_stages == 0 && m_state->SynthesisPipesEmpty()) m_state->NotifyIdle();
    }
    CTtsStageBusy(const CTtsStageBusy&) = delete;
    CTtsStageBusy& operator=(const CTtsStageBusy&) = delete;

private:
    TtsEngineState* m_state;
};

// Waits for input, marks the stage busy and reads it (count or PIPE_PACKET). 0 when the pipe was killed.
// The read takes only what is there, so a flush between the wait and the read leaves the stage waiting
// again instead of busy.
inline uint32_t ReadStageInput(TtsEngineState* state, TtsPipe* pipe, void* out, uint32_t count,
                               std::optional<CTtsStageBusy>* busy) {
    for (;;) {
        busy->reset();
        if (!wait_pipe_data(pipe)) return 0;
        busy->emplace(state);
        bool killed = false;
        uint32_t got = read_pipe_if_ready(pipe, out, count, &killed);
        if (got > 0 || killed) return got;
        if (pipe_count(pipe) > 0) return read_pipe(pipe, out, count);  // the rest of an item is coming
    }
}

// Output volume in the 100 steps of the volume table: operation 0 set, 1 up, 2 down by amount on the
// flagged channels. 0, or the audio output's status.
int vol_change_output(TtsHandle* handle, int amount, int operation, bool left, bool right);
// Both steps within 0..99: sets the left and right volumes; otherwise nothing.
int vol_set_output_steps(TtsHandle* handle, int left_step, int right_step);
