// The engine's dictionaries: the main dictionary mapped once per process and shared by every engine,
// the user dictionary loaded per engine, both under the engine's process-wide owner lock. Their file
// names come from the registry ("MainDict" for the machine, "UserDict" for the user), unless a tool or
// test set them.
#include <string>

#include "platform/log.h"
#include "platform/registry.h"
#include "speech/engine/tts_state.h"

namespace {

constexpr char USER_DICTIONARY_KEY[] = "Software\\Speech Engine\\Dictionaries\\US";
constexpr char MACHINE_DICTIONARY_KEY[] = "SOFTWARE\\Speech Engine\\Dictionaries\\US";
constexpr char MAIN_DICTIONARY_VALUE[] = "MainDict";
constexpr char USER_DICTIONARY_VALUE[] = "UserDict";

OwnerLock engine_owner_lock;
int instance_count = 0;
TtsDictionary shared_main_dictionary;
std::string main_dictionary_path;  // set by SetTtsDictionaryPaths; empty: from the registry
std::string user_dictionary_path;

// The registry value, or the default name when it is missing or empty.
std::string ReadDictionaryPath(plat::ERegistryRoot root, const char* key, const char* value,
                               const char* default_name, bool log_missing) {
    std::string path;
    if (plat::ReadRegistryString(root, key, value, path) && !path.empty()) return path;
    if (log_missing)
        ls_append_dictionary_log(std::string("Dictionary key ") + value + " not found; using default name");
    return default_name;
}

std::string MainDictionaryPath() {
    if (!main_dictionary_path.empty()) return main_dictionary_path;
    return ReadDictionaryPath(plat::ERegistryRoot::LOCAL_MACHINE, MACHINE_DICTIONARY_KEY,
                              MAIN_DICTIONARY_VALUE, "SPEECH_US.DIC", true);
}

std::string UserDictionaryPath() {
    if (!user_dictionary_path.empty()) return user_dictionary_path;
    return ReadDictionaryPath(plat::ERegistryRoot::CURRENT_USER, USER_DICTIONARY_KEY, USER_DICTIONARY_VALUE,
                              "USER_US.DIC", false);
}

// The user dictionary is optional: a damaged or empty one is logged and skipped, and the engine speaks
// with the main dictionary alone.
void LoadUserDictionary(TtsHandle* handle) {
    const std::string path = UserDictionaryPath();
    TtsDictionary* dictionary = &handle->state->user_dictionary;
    if (ls_load_dictionary(dictionary, path, false, nullptr) == 0) return;
    ls_free_dictionary(dictionary);
    ls_append_dictionary_log("User dictionary " + path + " is damaged or empty; skipped");
    ZLOG_WARN(plat::ELogChannel::ENGINE, "the user dictionary %s is damaged or empty; speaking without it",
              path.c_str());
}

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
        result = ls_map_dictionary(&shared_main_dictionary, MainDictionaryPath(), main_required, report);
    if (result == 0) LoadUserDictionary(handle);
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
