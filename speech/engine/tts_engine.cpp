// The engine's client calls: start-up and shutdown of the six threads, the window thread that feeds
// queued text into the CMD pipe, speak, reset, sync, pause and resume, and the notifications.
#include "speech/engine/tts_engine.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <set>
#include <string>

#include "platform/files.h"
#include "platform/sync.h"
#include "speech/engine/tts_state.h"

namespace {

constexpr uint32_t PIECE_BYTES = 16;
constexpr uint32_t RESET_PIPES_LIMIT_MS = 10000;
constexpr uint32_t SYNC_PIPES_LIMIT_MS = 1800000;
constexpr uint32_t STALL_POLLS = 300;  // of KICK_MS each: 15 s
constexpr uint32_t POLL_MS = 2;
constexpr uint32_t KICK_MS = 50;
constexpr uint32_t PH_PIPE_WORDS = 256;
constexpr uint32_t VTM_PIPE_WORDS = 16384;
constexpr uint32_t THREAD_END_WAIT_MS = 1000;
constexpr uint32_t VERSION_CODE = 0x043C0109;
constexpr int EXTRA_FLUSH_TEXTS = 4;

std::mutex live_handles_lock;
std::set<TtsHandle*> live_handles;

bool IsLive(TtsHandle* handle) {
    std::lock_guard lock(live_handles_lock);
    return live_handles.count(handle) != 0;
}

void OnTtsAudioError(TtsHandle* handle, int event, int64_t value) {
    switch (event) {
        case AUDIO_EVENT_STARTED:
            NotifyTtsClient(handle, TTS_MSG_ERROR, TTS_AUDIO_STARTED, 0);
            break;
        case AUDIO_EVENT_STOPPED:
            NotifyTtsClient(handle, TTS_MSG_ERROR, TTS_AUDIO_STOPPED, 0);
            break;
        case AUDIO_EVENT_OPEN_FAILED:
            if (handle->flags & TTS_FLAG_REPORT_OPEN_ERRORS)
                NotifyTtsClient(handle, TTS_MSG_ERROR, TTS_AUDIO_OPEN_ERROR, value);
            break;
        case AUDIO_EVENT_CAPS_FAILED:
            NotifyTtsClient(handle, TTS_MSG_ERROR, TTS_AUDIO_CAPS_ERROR, value);
            break;
        case AUDIO_EVENT_WRITE_FAILED:
            NotifyTtsClient(handle, TTS_MSG_ERROR, TTS_AUDIO_WRITE_ERROR, value);
            break;
        default:
            break;
    }
}

// Queues a text for the window thread. check_output refuses with 1 while there is no output.
int QueueTtsText(TtsHandle* handle, const char* text, uint32_t flags, bool check_output) {
    if (check_output && handle->output_mode == TTS_OUTPUT_NONE) return TTS_FAILURE;
    auto record = std::unique_ptr<TtsQueuedText>(new (std::nothrow) TtsQueuedText);
    if (!record) return TTS_NO_MEMORY;
    try {
        size_t length = std::strlen(text);
        record->text.reserve(length + 2);
        record->text.assign(text, text + length);
        if (flags & TTS_SPEAK_FORCE_END) {
            record->text.push_back(TTS_BYTE_CLAUSE_END);
            record->text.push_back(10);
        }
    } catch (const std::bad_alloc&) {
        return TTS_NO_MEMORY;
    }
    std::lock_guard queue(handle->queue_lock);
    {
        std::lock_guard sequence(handle->sequence_lock);
        record->sequence_id = handle->next_id++;
        handle->queued_total += record->text.size();
        handle->last_queued_id = record->sequence_id;
    }
    std::lock_guard window(handle->window_lock);
    handle->window_queue.push_back(std::move(record));
    handle->window_changed.notify_one();
    return TTS_OK;
}

void HandOnText(TtsHandle* handle, const TtsQueuedText& record) {
    TtsEngineState* state = handle->state.get();
    uint32_t reset_id = 0;
    {
        std::lock_guard sequence(handle->sequence_lock);
        reset_id = handle->last_reset_id;
    }
    if (record.sequence_id <= reset_id) return;  // queued before a reset: never spoken
    const uint8_t* text = record.text.data();
    size_t left = record.text.size();
    while (left > 0 && !state->discard) {
        uint32_t piece = static_cast<uint32_t>(std::min<size_t>(left, PIECE_BYTES));
        write_pipe(state->cmd_pipe, text, piece);
        text += piece;
        left -= piece;
    }
}

int TtsWindowThread(TtsHandle* handle) {
    handle->ready.Set();
    for (;;) {
        std::unique_ptr<TtsQueuedText> record;
        {
            std::unique_lock lock(handle->window_lock);
            handle->window_changed.wait(lock,
                                        [&] { return handle->window_quit || !handle->window_queue.empty(); });
            if (handle->window_quit) return 0;
            record = std::move(handle->window_queue.front());
            handle->window_queue.pop_front();
        }
        HandOnText(handle, *record);
        std::lock_guard sequence(handle->sequence_lock);
        handle->queued_total -= record->text.size();
        handle->last_handed_id = record->sequence_id;
        handle->handed_on.notify_all();
    }
}

// Waits until the window thread has handed on every queued text, waking a CMD stage that waits for a
// sync point on the way.
void WaitHandedOn(TtsHandle* handle) {
    std::unique_lock sequence(handle->sequence_lock);
    while (handle->last_handed_id != handle->last_queued_id) {
        handle->sync_done.Set();
        handle->handed_on.wait_for(sequence, std::chrono::milliseconds(POLL_MS));
    }
}

// Every sound is made and written to the audio output: only the sync thread may still have work.
bool SynthesisDone(TtsHandle* handle) {
    TtsEngineState* state = handle->state.get();
    return state->SynthesisPipesEmpty() && state->busy_stages == 0;
}

bool EnginePipesEmpty(TtsHandle* handle) {
    return SynthesisDone(handle) && pipe_count(handle->state->sync_pipe) == 0 && !handle->sync_busy;
}

// The counts of the sync, VTM, PH, LTS and CMD pipes.
std::array<uint32_t, 5> PipeCounts(const TtsEngineState* state) {
    return {pipe_count(state->sync_pipe), pipe_count(state->vtm_pipe), pipe_count(state->ph_pipe),
            pipe_count(state->lts_pipe), pipe_count(state->cmd_pipe)};
}

// 0 once done(handle) holds (by default: every pipe empty and every stage idle), 1 past the limit. The
// stages count as well as the pipes: a stage still at work on the last item it took (a long tone, a
// clause) leaves every pipe empty, and counts alone would call the engine done before its sound is made.
// Blocks on the engine's idle condition, which each stage signals as it goes idle. With kick it also polls
// every KICK_MS, setting the sync-done event (a CMD stage waiting for a sync point goes on) and watching
// the five pipe counts: when they stay the same and not all zero for STALL_POLLS polls the output is reset
// and the wait gives up with 1.
int WaitTtsPipesEmpty(TtsHandle* handle, uint32_t limit_ms, bool kick,
                      bool (*done)(TtsHandle*) = EnginePipesEmpty) {
    TtsEngineState* state = handle->state.get();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
    std::array<uint32_t, 5> last_counts{};
    uint32_t stalled_polls = 0;
    auto next_poll = std::chrono::steady_clock::now();
    std::unique_lock lock(state->idle_lock);
    for (;;) {
        if (kick) handle->sync_done.Set();
        if (done(handle)) return 0;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return 1;
        if (kick && now >= next_poll) {  // a stage going idle may wake the wait between polls
            next_poll = now + std::chrono::milliseconds(KICK_MS);
            const std::array<uint32_t, 5> counts = PipeCounts(state);
            const bool moving = counts != last_counts || counts == std::array<uint32_t, 5>{};
            stalled_polls = moving ? 0 : stalled_polls + 1;
            last_counts = counts;
            if (stalled_polls >= STALL_POLLS) {
                if (handle->audio) audio_reset(handle->audio);
                return 1;
            }
        }
        const auto wake = kick ? std::min(deadline, next_poll) : deadline;
        state->idle_changed.wait_until(lock, wake);
    }
}

void TakeResetId(TtsHandle* handle) {
    std::lock_guard sequence(handle->sequence_lock);
    handle->last_reset_id = handle->next_id++;
}

void ResetAudio(TtsHandle* handle) {
    if (handle->audio) audio_reset(handle->audio);
}

void CloseLogFile(TtsHandle* handle) {
    std::lock_guard lock(handle->log_lock);
    if (!handle->log_file) return;
    if (std::fclose(handle->log_file) != 0) ReportTtsError(handle, TTS_ERROR_LOG_FILE, 0);
    handle->log_file = nullptr;
    handle->output_mode = handle->audio ? TTS_OUTPUT_AUDIO : TTS_OUTPUT_NONE;
}

void RestoreEngineDefaults(TtsEngineState* state) {
    state->halting = false;
    state->discard = false;
    state->phoneme_mode = 5;
    state->log_flags = 0;
    state->speaker_word = 256;
}

// Throws away everything queued and in the pipes, and lets the stages settle on a clean sync point.
int RunReset(TtsHandle* handle, bool full) {
    TtsEngineState* state = handle->state.get();
    handle->reset_in_progress = true;
    state->discard = true;
    ++handle->resets_begun;
    handle->sync_done.Set();  // a CMD stage waiting for a sync point stops at once
    TakeResetId(handle);
    state->halting = true;
    {
        // The flush wins against the stage threads, which would otherwise refill the pipes meanwhile.
        plat::CRaisedThreadPriority raised;
        flush_pipe(state->cmd_pipe);
        flush_pipe(state->lts_pipe);
        flush_pipe(state->ph_pipe);
        vtm_drain_pipe(state);
        ResetAudio(handle);
    }

    TakeResetId(handle);
    QueueTtsText(handle, "", TTS_SPEAK_FORCE_END, false);
    WaitHandedOn(handle);
    for (int i = 0; i < EXTRA_FLUSH_TEXTS; ++i)
        QueueTtsText(handle, "", TTS_SPEAK_FORCE_END, false);
    WaitHandedOn(handle);
    state->halting = false;
    ResetAudio(handle);

    SetPlayPosition(handle, -1);
    WaitTtsPipesEmpty(handle, RESET_PIPES_LIMIT_MS, false);
    state->vtm_reset_request = true;
    state->ph_reset_request = true;
    ls_reset_module(handle, full);
    cmd_reset_module(handle, full);

    state->discard = false;
    if (full) {
        // The later stages take the default mode word and say mode in pipe order, as from the commands.
        const uint16_t defaults[2][3] = {{TTS_MODE_ITEM, TTS_MODE_REPLACE, 0},
                                         {TTS_MODE_ITEM, TTS_MODE_SAY, 0}};
        for (const uint16_t* item : defaults)
            write_pipe(state->lts_pipe, item, 3);
    }
    const uint16_t settle[3] = {TTS_SYMBOL_LAST_VOICE, TTS_SYMBOL_SYNC, ' '};
    for (uint16_t word : settle)
        write_pipe(state->lts_pipe, &word, 1);
    ResetAudio(handle);
    int result = WaitTtsPipesEmpty(handle, RESET_PIPES_LIMIT_MS, false) == 0 ? TTS_OK : TTS_FAILURE;
    SetPlayPosition(handle, 0);

    if (full) {
        CloseLogFile(handle);
        tts_set_debug_log(state, false);
        RestoreEngineDefaults(state);
    }
    ph_clear_index_marks(&state->index_marks);
    handle->error_armed = true;
    {
        std::lock_guard lock(handle->reset_lock);
        handle->reset_in_progress = false;
    }
    handle->reset_done.notify_all();
    return result;
}

bool CreatePipes(TtsEngineState* state) {
    state->cmd_pipe = create_pipe(0, 64);
    state->lts_pipe = create_pipe(1, 128);
    state->ph_pipe = create_pipe(1, PH_PIPE_WORDS);
    state->vtm_pipe = create_pipe(1, VTM_PIPE_WORDS);
    state->sync_pipe = create_pipe(2, TTS_SYNC_PIPE_WORDS);
    if (!state->cmd_pipe || !state->lts_pipe || !state->ph_pipe || !state->vtm_pipe || !state->sync_pipe)
        return false;
    // The PH and VTM threads go back to reading their pipes until they are empty, so a writer blocked on
    // a full one is woken only once half of it is free again, and then writes many items in one go.
    set_pipe_writer_wake_count(state->ph_pipe, PH_PIPE_WORDS / 2);
    set_pipe_writer_wake_count(state->vtm_pipe, VTM_PIPE_WORDS / 2);
    return true;
}

void FreePipes(TtsEngineState* state) {
    for (TtsPipe** pipe :
         {&state->cmd_pipe, &state->lts_pipe, &state->ph_pipe, &state->vtm_pipe, &state->sync_pipe}) {
        if (*pipe) free_pipe(*pipe);
        *pipe = nullptr;
    }
}

void KillPipes(TtsEngineState* state) {
    for (TtsPipe* pipe :
         {state->sync_pipe, state->vtm_pipe, state->ph_pipe, state->lts_pipe, state->cmd_pipe})
        if (pipe) kill_pipe(pipe);
}

// True when the thread ended (or never started).
bool EndThread(std::unique_ptr<COsThread>* thread) {
    if (!*thread) return true;
    bool ended = (*thread)->WaitFor(THREAD_END_WAIT_MS);
    thread->reset();
    return ended;
}

void DestroyTtsEngine(TtsHandle* handle) {
    {
        std::lock_guard lock(live_handles_lock);
        live_handles.erase(handle);
    }
    TtsEngineState* state = handle->state.get();
    handle->shutting_down = true;
    state->discard = true;
    KillPipes(state);
    ResetAudio(handle);
    handle->buffer_returned.Set();
    bool all_ended = true;
    for (auto* thread : {&handle->sync_thread, &handle->vtm_thread, &handle->ph_thread, &handle->lts_thread,
                         &handle->cmd_thread})
        all_ended = EndThread(thread) && all_ended;
    {
        std::lock_guard lock(handle->window_lock);
        handle->window_quit = true;
        handle->window_changed.notify_all();
    }
    all_ended = EndThread(&handle->window_thread) && all_ended;
    if (handle->audio) audio_close_output(handle->audio);
    handle->audio = nullptr;
    CloseLogFile(handle);
    tts_set_debug_log(state, false);
    ls_release_engine_dictionaries(handle);
    // A thread that did not end still holds the pipes and the handle: they are left to it.
    if (!all_ended) return;
    FreePipes(state);
    delete handle;
}

// Starts one thread; with wait, waits until it is ready or has ended. 0, or the exit code of a thread
// that ended during start-up.
int StartTtsThread(TtsHandle* handle, std::unique_ptr<COsThread>* thread, int (*entry)(TtsHandle*),
                   bool wait) {
    *thread =
        std::unique_ptr<COsThread>(new (std::nothrow) COsThread([handle, entry] { return entry(handle); }));
    if (!*thread) return TTS_NO_MEMORY;
    if (!wait) return 0;
    while (!handle->ready.Wait(POLL_MS))
        if ((*thread)->WaitFor(0)) return (*thread)->Join();
    return 0;
}

int OpenAudio(TtsHandle* handle, int device_id) {
    plat::WaveFormat format;
    plat::FillPcmFormat(&format);
    int result =
        audio_open_output(&handle->audio, device_id, &format, handle->flags,
                          [handle](int event, int64_t value) { OnTtsAudioError(handle, event, value); });
    if (result != 0) {
        handle->audio = nullptr;
        return result == 1 ? TTS_NO_WAVE_DEVICE : result;
    }
    handle->output_mode = TTS_OUTPUT_AUDIO;
    plat::WaveFormat taken;
    if (audio_get_format(handle->audio, &taken) == 0 && taken.avg_bytes_per_sec > 0)
        handle->ms_per_byte = 1000.0 / taken.avg_bytes_per_sec;
    return TTS_OK;
}

int StartThreads(TtsHandle* handle) {
    int result = StartTtsThread(handle, &handle->sync_thread, TtsSyncThread, false);
    struct Stage {
        std::unique_ptr<COsThread>* thread;
        int (*entry)(TtsHandle*);
    };
    const Stage stages[] = {{&handle->vtm_thread, vtm_thread_main},
                            {&handle->ph_thread, ph_thread_main},
                            {&handle->lts_thread, ls_thread_main},
                            {&handle->cmd_thread, cmd_thread_main},
                            {&handle->window_thread, TtsWindowThread}};
    for (const Stage& stage : stages) {
        if (result != 0) break;
        result = StartTtsThread(handle, stage.thread, stage.entry, true);
    }
    return result;
}

TtsHandle* CheckedHandle(TtsHandle* handle) {
    return handle && IsLive(handle) ? handle : nullptr;
}

}  // namespace

const char* GetTtsMessageName(uint32_t message_id) {
    static const char* const NAMES[] = {"TtsErrorMessage",   "TtsIndexMessage", "TtsBookmarkMessage",
                                        "TtsWordposMessage", "TtsStartMessage", "TtsStopMessage",
                                        "TtsVisualMessage",  "TtsBufferMessage"};
    if (message_id < TTS_MSG_ERROR || message_id > TTS_MSG_BUFFER) return "";
    return NAMES[message_id - TTS_MSG_ERROR];
}

void NotifyTtsClient(TtsHandle* handle, uint32_t message_id, uint32_t type, int64_t value) {
    if (message_id == TTS_MSG_ERROR && type == TTS_AUDIO_STARTED) handle->audio_busy = true;
    if (message_id == TTS_MSG_ERROR && type == TTS_AUDIO_STOPPED) handle->audio_busy = false;
    std::lock_guard lock(handle->callback_lock);
    if (handle->callback) handle->callback(type, value, handle->user_data, message_id);
}

void ReportTtsError(TtsHandle* handle, uint32_t error_class, uint32_t sub_code) {
    if (!handle->error_armed.exchange(false)) return;
    NotifyTtsClient(handle, TTS_MSG_ERROR, error_class, sub_code);
}

int64_t GetPlayPosition(TtsHandle* handle) {
    std::lock_guard lock(handle->play_position_lock);
    return handle->play_position;
}

void AddPlayPosition(TtsHandle* handle, int64_t bytes) {
    std::lock_guard lock(handle->play_position_lock);
    if (handle->play_position >= 0) handle->play_position += bytes;
}

void SetPlayPosition(TtsHandle* handle, int64_t bytes) {
    std::lock_guard lock(handle->play_position_lock);
    handle->play_position = bytes;
}

int StartTtsEngine(TtsHandle** out, int device_id, uint32_t flags, TtsCallback callback, void* user_data) {
    if (!out) return TTS_BAD_HANDLE;
    auto* handle = new (std::nothrow) TtsHandle;
    if (!handle) return TTS_NO_MEMORY;
    handle->state = std::unique_ptr<TtsEngineState>(new (std::nothrow) TtsEngineState);
    handle->flags = flags;
    handle->callback = std::move(callback);
    if (flags & TTS_FLAG_USER_DATA) handle->user_data = user_data;
    {
        std::lock_guard lock(live_handles_lock);
        live_handles.insert(handle);
    }
    int result = handle->state && CreatePipes(handle->state.get()) ? TTS_OK : TTS_NO_MEMORY;
    if (result == TTS_OK && !(flags & TTS_FLAG_NO_AUDIO)) result = OpenAudio(handle, device_id);
    if (result == TTS_OK) result = StartThreads(handle);
    if (result != TTS_OK) {
        DestroyTtsEngine(handle);
        return result;
    }
    *out = handle;
    ResetTtsEngine(handle, true);
    return TTS_OK;
}

int StartTtsEngineForWindow(TtsWindowPoster poster, TtsHandle** out, int device_id, uint32_t flags) {
    auto post = [poster = std::move(poster)](uint32_t type, int64_t value, void*, uint32_t message_id) {
        if (poster) poster(message_id, type, value);
    };
    return StartTtsEngine(out, device_id, flags | TTS_FLAG_USER_DATA, post, nullptr);
}

int SpeakTtsText(TtsHandle* handle, const char* text, uint32_t flags) {
    if (!CheckedHandle(handle) || !text) return TTS_BAD_HANDLE;
    if (handle->reset_in_progress) return TTS_OK;
    return QueueTtsText(handle, text, flags, true);
}

int ResetTtsEngine(TtsHandle* handle, bool full) {
    if (!CheckedHandle(handle)) return TTS_BAD_HANDLE;
    return RunReset(handle, full);
}

int SyncTtsEngine(TtsHandle* handle) {
    if (!CheckedHandle(handle)) return TTS_BAD_HANDLE;
    if (handle->audio) audio_resume(handle->audio);
    if (handle->reset_in_progress) {
        std::unique_lock lock(handle->reset_lock);
        handle->reset_done.wait(lock, [handle] { return !handle->reset_in_progress; });
        return TTS_OK;
    }
    WaitHandedOn(handle);
    QueueTtsText(handle, "", TTS_SPEAK_FORCE_END, false);
    QueueTtsText(handle, "", TTS_SPEAK_FORCE_END, false);
    WaitHandedOn(handle);
    // Once everything is written the output starts at once, without waiting for more sound; the sync
    // thread, which waits for the last sync point to be heard, can then finish.
    if (WaitTtsPipesEmpty(handle, SYNC_PIPES_LIMIT_MS, true, SynthesisDone) != 0) return TTS_FAILURE;
    const bool audible = handle->audio && handle->output_mode == TTS_OUTPUT_AUDIO;
    if (audible) audio_start_now(handle->audio);
    if (WaitTtsPipesEmpty(handle, SYNC_PIPES_LIMIT_MS, true) != 0) return TTS_FAILURE;
    if (audible) audio_wait_played(handle->audio);
    return TTS_OK;
}

int RequestTtsVoiceChange(TtsHandle* handle, ETtsVoiceRequest request, int32_t value) {
    if (!CheckedHandle(handle)) return TTS_BAD_HANDLE;
    PhClientRequests& r = handle->state->ph_requests;
    switch (request) {
        case TTS_REQUEST_SPEAKER:
            if (value < 0 || value > 9) return TTS_FAILURE;
            r.speaker = value;
            break;
        case TTS_REQUEST_RATE:
            r.rate = value;
            break;
        case TTS_REQUEST_RATE_STEP:
            r.rate_step = value;
            break;
        case TTS_REQUEST_COMMA_PAUSE:
            r.comma_pause_ms = value;
            break;
        case TTS_REQUEST_PERIOD_PAUSE:
            r.period_pause_ms = value;
            break;
        default:
            return TTS_FAILURE;
    }
    r.pending |= request;
    return TTS_OK;
}

int PauseTtsOutput(TtsHandle* handle) {
    if (!CheckedHandle(handle)) return TTS_BAD_HANDLE;
    return handle->audio ? audio_pause(handle->audio) : TTS_OK;
}

int ResumeTtsOutput(TtsHandle* handle) {
    if (!CheckedHandle(handle)) return TTS_BAD_HANDLE;
    return handle->audio ? audio_resume(handle->audio) : TTS_OK;
}

int ShutDownTtsEngine(TtsHandle* handle) {
    if (!CheckedHandle(handle)) return TTS_BAD_HANDLE;
    RunReset(handle, true);
    DestroyTtsEngine(handle);
    return TTS_OK;
}

void tts_debug_printf(TtsEngineState* engine, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    va_list measure;
    va_copy(measure, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string text(static_cast<size_t>(std::max(length, 0)) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, arguments);
    va_end(arguments);
    text.pop_back();
    std::fputs(text.c_str(), stderr);
    if (!engine) return;
    std::lock_guard lock(engine->debug_log_lock);
    if (engine->debug_log) std::fputs(text.c_str(), engine->debug_log);
}

bool tts_set_debug_log(TtsEngineState* engine, bool open) {
    std::lock_guard lock(engine->debug_log_lock);
    if (!open) {
        if (engine->debug_log) std::fclose(engine->debug_log);
        engine->debug_log = nullptr;
        return true;
    }
    // Only a regular file is appended to: a pipe or device in its place would block or swallow the log.
    if (!engine->debug_log) engine->debug_log = plat::OpenRegularFileForAppending("dbglog.txt");
    return engine->debug_log != nullptr;
}

uint32_t GetTtsVersionText(const char** text) {
    static const char VERSION[] = "v4.60 R011 NORMAL ";
    if (text) *text = VERSION;
    return VERSION_CODE;
}

int GetTtsPlayPosition(TtsHandle* handle, int64_t* position_bytes) {
    if (!CheckedHandle(handle) || !position_bytes) return TTS_BAD_HANDLE;
    *position_bytes = GetPlayPosition(handle);
    return TTS_OK;
}
