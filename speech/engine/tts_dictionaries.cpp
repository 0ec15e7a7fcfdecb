// The engine's dictionaries: the main dictionary loaded once per process and shared by every engine,
// the user dictionary loaded per engine, both under the engine's process-wide owner lock.
#include <string>

#include "speech/engine/tts_state.h"

namespace {

constexpr int OWNER_LOCK_SECONDS = 5;

OwnerLock engine_owner_lock;
int instance_count = 0;
TtsDictionary shared_main_dictionary;
std::string main_dictionary_path = "SPEECH_US.DIC";
std::string user_dictionary_path = "USER_US.DIC";

}  // namespace

void SetTtsDictionaryPaths(const std::string& main_path, const std::string& user_path) {
    if (!owner_lock_enter(&engine_owner_lock, OWNER_LOCK_SECONDS)) return;
    main_dictionary_path = main_path;
    user_dictionary_path = user_path;
    owner_lock_leave(&engine_owner_lock);
}

int ls_load_engine_dictionaries(TtsHandle* handle, bool main_required) {
    if (!owner_lock_enter(&engine_owner_lock, OWNER_LOCK_SECONDS)) return 1;
    auto report = [handle](int error_class, int sub_code) {
        ReportTtsError(handle, static_cast<uint32_t>(error_class), static_cast<uint32_t>(sub_code));
    };
    int result = 0;
    if (instance_count == 0)
        result = ls_load_dictionary(&shared_main_dictionary, main_dictionary_path, main_required, report);
    if (result == 0)
        result = ls_load_dictionary(&handle->state->user_dictionary, user_dictionary_path, false, report);
    if (result == 0) {
        handle->state->main_dictionary = &shared_main_dictionary;
        ++instance_count;
    } else if (instance_count == 0) {
        ls_free_dictionary(&shared_main_dictionary);  // a failed first start leaves nothing loaded
    }
    owner_lock_leave(&engine_owner_lock);
    return result;
}

void ls_release_engine_dictionaries(TtsHandle* handle) {
    if (!handle->state->main_dictionary) return;
    if (!owner_lock_enter(&engine_owner_lock, OWNER_LOCK_SECONDS)) return;
    if (--instance_count == 0) ls_free_dictionary(&shared_main_dictionary);
    ls_free_dictionary(&handle->state->user_dictionary);
    handle->state->main_dictionary = nullptr;
    owner_lock_leave(&engine_owner_lock);
}
