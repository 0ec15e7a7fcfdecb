// Fuzz entry point for the speech engine's pronunciation dictionary files: any bytes as the user
// dictionary are refused or load (copied and mapped alike) into entries that all hold their parts, and an
// engine started with it speaks its words and others.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/audio.h"
#include "platform/datafolder.h"
#include "platform/files.h"
#include "speech/engine/ls_dictionary.h"
#include "speech/engine/tts_engine.h"

namespace {

constexpr const char* USER_DICTIONARY = "USER_US.DIC";

// Loads the file both ways; both agree, and a loaded dictionary passes its check. Returns the spellings of
// its first entries.
std::string LoadBothWays() {
    TtsDictionary copied;
    TtsDictionary mapped;
    const int copy_result = ls_load_dictionary(&copied, USER_DICTIONARY, false, nullptr);
    const int map_result = ls_map_dictionary(&mapped, USER_DICTIONARY, false, nullptr);
    if (copy_result != map_result || copied.GetEntryCount() != mapped.GetEntryCount()) __builtin_trap();
    std::string words;
    if (copy_result == 0 && copied.GetEntryCount() > 0) {
        if (!ls_check_dictionary(copied) || !ls_check_dictionary(mapped)) __builtin_trap();
        for (uint32_t entry = 0; entry < copied.GetEntryCount() && entry < 8; ++entry)
            words += std::string(reinterpret_cast<const char*>(copied.GetEntry(entry) + 4)) + " ";
    }
    ls_free_dictionary(&copied);
    ls_free_dictionary(&mapped);
    return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!plat::SaveFileAtomically(USER_DICTIONARY, std::string(reinterpret_cast<const char*>(data), size)))
        return 0;
    // Set for each input and put back after it: the process's own choice may have changed in between.
    const std::string audio = plat::GetAudioBackend();
    plat::SelectAudioBackend("null:fast");
    SetTtsDictionaryPaths(plat::GetBuiltInContentFolder() + "/SPEECH_US.DIC", USER_DICTIONARY);
    const std::string words = LoadBothWays();
    TtsHandle* engine = nullptr;
    if (StartTtsEngine(
            &engine, -1, 0, [](uint32_t, int64_t, void*, uint32_t) {}, nullptr) != TTS_OK)
        __builtin_trap();
    SpeakTtsText(engine, (words + "hello world").c_str(), TTS_SPEAK_FORCE_END);
    if (SyncTtsEngine(engine) != TTS_OK || ShutDownTtsEngine(engine) != TTS_OK) __builtin_trap();
    SetTtsDictionaryPaths("", "");
    plat::SelectAudioBackend(audio);
    return 0;
}
