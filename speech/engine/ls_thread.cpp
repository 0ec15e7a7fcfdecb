// The letter-to-sound thread of an engine: loads the dictionaries, owns the stage's state and runs the
// word loop until its input pipe is killed. A reset asks the loop to drop the word in progress.
#include "speech/engine/ls_state.h"

int ls_thread_main(TtsHandle* handle) {
    TtsEngineState* engine = handle->state.get();
    int result = ls_load_engine_dictionaries(handle, true);
    if (result != 0) return result;
    LtsState state;
    state.engine = engine;
    state.handle = handle;
    state.main_dictionary = engine->main_dictionary;
    state.user_dictionary = &engine->user_dictionary;
    handle->lts_module = &state;
    handle->ready.Set();
    try {
        ls_main_loop(&state);
    } catch (const LtsPipeKilled&) {
    }
    handle->lts_module = nullptr;
    return 0;
}

void ls_reset_module(TtsHandle* handle, bool full) {
    if (auto* state = static_cast<LtsState*>(handle->lts_module.load())) state->reset_request = full ? 2 : 1;
}
