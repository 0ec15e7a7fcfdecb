// Fuzz entry point for the key file "KEYS.X": any bytes load into a key table whose texts fit their
// members, and the table saves to a file that loads back to the same file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "screen/keytable.h"
#include "vocab/dbfiles.h"

namespace {

std::string SaveKeys() {
    std::string bytes;
    if (SaveKeysFile() != 1 || !plat::ReadWholeFile(GetKeysFileName(1), bytes)) __builtin_trap();
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    global_settings.Area.SetClamped(1, 0);
    plat::CreateFolder("VOC");
    if (!plat::SaveFileAtomically(GetKeysFileName(1), std::string(reinterpret_cast<const char*>(data), size)))
        __builtin_trap();
    LoadKeysFile(1);
    for (int location = 0; location < KEY_TABLE_SIZE; ++location) {
        const KeyRecord& key = key_table[location];
        if (std::strlen(key.Label) > KEY_LABEL_LEN || key.Contents.Length() > KEY_CONTENTS_LEN ||
            std::strlen(key.IconName) > KEY_ICON_NAME_LEN)
            __builtin_trap();
    }
    const std::string first = SaveKeys();
    LoadKeysFile(1);
    if (SaveKeys() != first) __builtin_trap();
    return 0;
}
