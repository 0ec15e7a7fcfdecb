// Fuzz entry point for the settings file "SETTINGS.X": any bytes load as the four settings sections (each
// section found, or its defaults), and what is loaded saves to a file that loads back to the same file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "vocab/dbfiles.h"

namespace {

// Saves the four sections as `name` and returns the file.
std::string SaveAll(const char* name) {
    std::string bytes;
    if (WriteAllSettingsSections(name) != 1 || !plat::ReadWholeFile(name, bytes)) __builtin_trap();
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    global_settings.Area.SetClamped(1, 0);
    plat::CreateFolder("VOC");
    if (!plat::SaveFileAtomically(GetSettingsFileName(1),
                                  std::string(reinterpret_cast<const char*>(data), size)))
        __builtin_trap();
    LoadAreaSettings(1);
    const std::string first = SaveAll("VOC\\FIRST.1");
    CSettings* const collections[] = {&status, &saved_settings1, &saved_settings2, &saved_settings3};
    for (int section = 0; section < CSettings::SECTION_COUNT; ++section)
        if (collections[section]->Read("VOC\\FIRST.1", section) != 1) __builtin_trap();
    if (SaveAll("VOC\\SECOND.1") != first) __builtin_trap();
    for (CSettings* collection : collections)
        collection->SetDefaults();
    return 0;
}
