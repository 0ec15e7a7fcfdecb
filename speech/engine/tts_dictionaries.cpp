// The engine's dictionaries: the main dictionary mapped once per process and shared by every engine,
// the user dictionary loaded per engine, both under the engine's process-wide owner lock. Their file
// names come from the registry ("MainDict" for the machine, "UserDict" for the user), unless a tool or
// test set them.
#include <cstdio>
#include <filesystem>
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

// A MainDict the engine could not use, once told (registry value MainDictRefused under the same key): the
// same name is then passed over in silence.
constexpr char REFUSED_MAIN_DICTIONARY_VALUE[] = "MainDictRefused";
constexpr char DEFAULT_MAIN_DICTIONARY[] = "SPEECH_US.DIC";
std::string refused_main_dictionary;  // a MainDict passed over at this start and not yet told
std::string user_dictionary_notice;   // a damaged user dictionary kept aside, not yet told

std::string MainDictionaryPath() {
    if (!main_dictionary_path.empty()) return main_dictionary_path;
    return ReadDictionaryPath(plat::ERegistryRoot::LOCAL_MACHINE, MACHINE_DICTIONARY_KEY,
                              MAIN_DICTIONARY_VALUE, DEFAULT_MAIN_DICTIONARY, true);
}

// The main dictionary of the path set or named by the registry. A MainDict that names something the engine
// cannot use (a missing file, a device, a pipe, a folder, a file that is no dictionary) is passed over for
// the dictionary of the data folder, so that the healthy one there is used rather than blamed.
int MapMainDictionary(bool main_required, const TtsErrorReporter& report) {
    const std::string path = MainDictionaryPath();
    const bool from_registry = main_dictionary_path.empty() && path != DEFAULT_MAIN_DICTIONARY;
    if (!from_registry) return ls_map_dictionary(&shared_main_dictionary, path, main_required, report);
    if (ls_map_dictionary(&shared_main_dictionary, path, true, nullptr) == 0) return 0;
    ls_free_dictionary(&shared_main_dictionary);
    ls_append_dictionary_log("Dictionary " + path + " named by MainDict cannot be used; using " +
                             DEFAULT_MAIN_DICTIONARY);
    std::string told;
    plat::ReadRegistryString(plat::ERegistryRoot::LOCAL_MACHINE, MACHINE_DICTIONARY_KEY,
                             REFUSED_MAIN_DICTIONARY_VALUE, told);
    if (told != path) refused_main_dictionary = path;
    return ls_map_dictionary(&shared_main_dictionary, DEFAULT_MAIN_DICTIONARY, main_required, report);
}

std::string UserDictionaryPath() {
    if (!user_dictionary_path.empty()) return user_dictionary_path;
    return ReadDictionaryPath(plat::ERegistryRoot::CURRENT_USER, USER_DICTIONARY_KEY, USER_DICTIONARY_VALUE,
                              "USER_US.DIC", false);
}

// Something other than a file in the user dictionary's place (a folder, a pipe, a device).
bool bNotAFile(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error)) &&
           !std::filesystem::is_regular_file(std::filesystem::status(path, error));
}

// The user dictionary is optional: a damaged one is kept aside (NAME.BAD), the user is told once
// (TakeUserDictionaryNotice), and the engine speaks with the main dictionary alone.
void LoadUserDictionary(TtsHandle* handle) {
    const std::string path = UserDictionaryPath();
    TtsDictionary* dictionary = &handle->state->user_dictionary;
    if (ls_load_dictionary(dictionary, path, false, nullptr) == 0 && !bNotAFile(path)) return;
    ls_free_dictionary(dictionary);
    const bool kept = std::rename(path.c_str(), (path + ".BAD").c_str()) == 0;
    ls_append_dictionary_log("User dictionary " + path + " is damaged or empty; skipped");
    ZLOG_WARN(plat::ELogChannel::ENGINE, "the user dictionary %s is damaged; speaking without it",
              path.c_str());
    user_dictionary_notice = "The user dictionary " + path + " is damaged; ZEPH speaks without it. " +
                             (kept ? "The file is kept as " + path + ".BAD." : "The file is left as it is.");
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
    if (instance_count == 0) result = MapMainDictionary(main_required, report);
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

namespace {

// A note the dictionaries' loading left, taken (and cleared) under the owner lock.
std::string TakeNote(std::string* note) {
    if (!owner_lock_enter(&engine_owner_lock, OWNER_LOCK_SECONDS)) return {};
    std::string taken;
    taken.swap(*note);
    owner_lock_leave(&engine_owner_lock);
    return taken;
}

}  // namespace

std::string TakeRefusedMainDictionary() {
    const std::string refused = TakeNote(&refused_main_dictionary);
    if (!refused.empty())
        plat::WriteRegistryString(plat::ERegistryRoot::LOCAL_MACHINE, MACHINE_DICTIONARY_KEY,
                                  REFUSED_MAIN_DICTIONARY_VALUE, refused);
    return refused;
}

std::string TakeUserDictionaryNotice() {
    return TakeNote(&user_dictionary_notice);
}

void ls_release_engine_dictionaries(TtsHandle* handle) {
    if (!handle->state->main_dictionary) return;
    if (!owner_lock_enter(&engine_owner_lock, OWNER_LOCK_SECONDS)) return;
    if (--instance_count == 0) ls_free_dictionary(&shared_main_dictionary);
    ls_free_dictionary(&handle->state->user_dictionary);
    handle->state->main_dictionary = nullptr;
    owner_lock_leave(&engine_owner_lock);
}
