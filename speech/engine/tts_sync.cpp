// The sync thread: turns the stamped index marks, sync points and visual events of the sync pipe into
// client notifications at the moment the audio output has played up to them.
#include <algorithm>

#include "platform/clock.h"
#include "speech/engine/tts_state.h"

namespace {

constexpr uint32_t MAX_POSITION_SLEEP_MS = 200;
constexpr uint32_t SHORT_SLEEP_MS = 1;
constexpr uint32_t SHORT_SLEEP_BELOW_MS = 20;

// Time stamps on the clock of the platform layer, so that a client compares them with its own tick count.
uint32_t NowMs() {
    return plat::GetTickCountMs();
}

// No stage is busy either: the VTM stage stays busy while it holds samples not yet written to the output.
bool NothingLeftToPlay(TtsHandle* handle) {
    TtsEngineState* state = handle->state.get();
    return audio_is_idle(handle->audio) && pipe_count(state->vtm_pipe) == 0 &&
           pipe_count(state->ph_pipe) == 0 && pipe_count(state->lts_pipe) == 0 && state->busy_stages == 0;
}

// Waits until the audio output has played up to the target byte; returns the time stamp (ms) at which
// that byte was heard.
uint32_t WaitTtsPlayPosition(TtsHandle* handle, uint32_t target) {
    for (;;) {
        uint32_t now = NowMs();
        if (handle->state->discard || handle->shutting_down || target > 0xFFFFFFFD) return now;
        int64_t position = 0;
        if (audio_get_position(handle->audio, &position, false) != 0 || position < 0) return now;
        if (position >= target)
            return now - static_cast<uint32_t>(static_cast<double>(position - target) * handle->ms_per_byte);
        // Nothing played and nothing left to play: the byte will never be heard, so it counts as heard now.
        if (position == 0 && NothingLeftToPlay(handle)) return now;
        double wait_ms = handle->ms_per_byte * static_cast<double>(target - position);
        uint32_t sleep_ms = static_cast<uint32_t>(std::min<double>(wait_ms, MAX_POSITION_SLEEP_MS));
        audio_wait_progress(handle->audio, sleep_ms < SHORT_SLEEP_BELOW_MS ? SHORT_SLEEP_MS : sleep_ms,
                            target);
    }
}

uint32_t WaitIfAudible(TtsHandle* handle, uint32_t target) {
    if (handle->output_mode == TTS_OUTPUT_AUDIO && handle->audio && !handle->state->discard)
        return WaitTtsPlayPosition(handle, target);
    return NowMs();
}

void NotifyIndex(TtsHandle* handle, uint32_t kind, uint32_t value, uint32_t second) {
    if (kind == 0) {
        NotifyTtsClient(handle, TTS_MSG_INDEX, TTS_TYPE_INDEX, value);
        return;
    }
    if (kind > 4) return;
    static const uint32_t MESSAGES[] = {TTS_MSG_BOOKMARK, TTS_MSG_WORDPOS, TTS_MSG_START, TTS_MSG_STOP};
    int64_t packed = static_cast<int64_t>(value << 16 | (second & 0xFFFF));
    NotifyTtsClient(handle, MESSAGES[kind - 1], TTS_TYPE_INDEX + kind, packed);
}

bool RunIndex(TtsHandle* handle, uint32_t head) {
    uint32_t words[3];
    if (read_pipe(handle->state->sync_pipe, words, 3) == 0) return false;
    WaitIfAudible(handle, words[2]);
    if (!handle->state->discard) NotifyIndex(handle, head >> 8, words[0], words[1]);
    return true;
}

bool RunSync(TtsHandle* handle, uint32_t head) {
    uint32_t position = 0;
    if (read_pipe(handle->state->sync_pipe, &position, 1) == 0) return false;
    WaitIfAudible(handle, position);
    TtsSyncPointHeard(handle, head >> 8);
    return true;
}

bool RunVisual(TtsHandle* handle) {
    uint32_t words[4];  // position, phoneme, duration ms, visual code
    if (read_pipe(handle->state->sync_pipe, words, 4) == 0) return false;
    uint32_t heard_ms = WaitIfAudible(handle, std::max<uint32_t>(words[0], 1));
    if (!handle->state->discard)
        NotifyTtsClient(handle, TTS_MSG_VISUAL, heard_ms,
                        static_cast<int64_t>(words[2] << 16 | (words[3] & 0xFFFF)));
    return true;
}

}  // namespace

void TtsSyncPointHeard(TtsHandle* handle, uint32_t number) {
    if (number != 0) handle->sync_number_heard = static_cast<uint8_t>(number);
    handle->sync_done.Set();
}

int TtsSyncThread(TtsHandle* handle) {
    TtsEngineState* state = handle->state.get();
    for (;;) {
        uint32_t head = 0;
        if (!wait_pipe_data(state->sync_pipe)) return 0;
        handle->sync_busy = true;
        if (read_pipe(state->sync_pipe, &head, 1) == 0) return 0;
        bool alive = true;
        if ((head & 0xFF) == VTM_PACKET_INDEX) {
            alive = RunIndex(handle, head);
        } else if ((head & 0xFF) == VTM_PACKET_SYNC) {
            alive = RunSync(handle, head);
        } else if (head == SYNC_PACKET_VISUAL) {
            alive = RunVisual(handle);
        }
        handle->sync_busy = false;
        if (pipe_count(state->sync_pipe) == 0 && state->SynthesisPipesEmpty()) state->NotifyIdle();
        if (!alive) return 0;
    }
}
