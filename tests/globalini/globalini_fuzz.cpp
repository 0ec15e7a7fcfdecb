// Fuzz entry point for the global settings file "Voc\QJ.INI": any bytes load (the "[Globals]" section, or
// the defaults), and what is loaded saves to a file that loads back to the same file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/GlobalSettings.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace {

std::string SaveGlobals() {
    std::string bytes;
    if (global_settings.Write(1) != 1 || !plat::ReadWholeFile(CGlobalSettings::FILE_NAME, bytes))
        __builtin_trap();
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::CreateFolder("Voc");
    if (!plat::SaveFileAtomically(CGlobalSettings::FILE_NAME,
                                  std::string(reinterpret_cast<const char*>(data), size)))
        __builtin_trap();
    global_settings.Read();
    const std::string first = SaveGlobals();
    if (global_settings.Read() != 1) __builtin_trap();
    if (SaveGlobals() != first) __builtin_trap();
    global_settings.SetDefaults(1);
    return 0;
}
