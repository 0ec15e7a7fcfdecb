// Fuzz entry point for the user-area name file "AREA.X": any bytes give a terminated name of at most
// AREA_NAME_LEN characters, which saves and reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "platform/paths.h"
#include "vocab/dbfiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::CreateFolder("VOC");
    if (!plat::SaveFileAtomically(MakeVocPath("AREA.X", 2),
                                  std::string(reinterpret_cast<const char*>(data), size)))
        __builtin_trap();
    char name[AREA_NAME_LEN + 2];
    std::memset(name, 0x55, sizeof name);
    ReadAreaName(2, name);
    if (name[AREA_NAME_LEN + 1] != 0x55 || std::strlen(name) > AREA_NAME_LEN) __builtin_trap();
    if (WriteAreaName(2, name) != 1) __builtin_trap();
    char again[AREA_NAME_LEN + 1];
    if (ReadAreaName(2, again) != 1 || std::strcmp(name, again) != 0) __builtin_trap();
    return 0;
}
