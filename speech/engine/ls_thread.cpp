// The letter-to-sound thread: owns the stage's state and runs its loop until the LTS pipe is killed.
#include <memory>

#include "speech/engine/ls_state.h"

int ls_thread_main(TtsHandle* handle) {
    TtsEngineState* engine = handle->state.get();
    int result = ls_load_engine_dictionaries(handle, false);
    if (result != 0) return result;
    auto state = std::make_unique<LtsState>();
    state->engine = engine;
    state->main_dictionary = engine->main_dictionary;
    state->user_dictionary = &engine->user_dictionary;
    handle->lts_module = state.get();
    handle->ready.Set();
    try {
        ls_main_loop(state.get());
    } catch (const LtsPipeKilled&) {
    }
    handle->lts_module = nullptr;
    return 0;
}

void ls_reset_module(TtsHandle* handle, bool full) {
    auto* state = static_cast<LtsState*>(handle->lts_module.load());
    if (state) state->reset_request = full ? 2 : 1;
}
