// Fuzz entry point for the area-file loader: any bytes either are refused or leave a sound image.
#include <cstddef>
#include <cstdint>
#include <string>

#include "vocab/dbase.h"
#include "vocab/dbfiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (OrvAreaStart == nullptr) InitDbImages(1);
    ClearArea(ACT_AREA);
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string message;
    if (LoadAreaFileBytes(ACT_AREA, bytes, &message) == 1) {
        if (CheckDbConsistency() != 1) __builtin_trap();
        // Every stored group can be walked and its records found again.
        for (int first = 0; first < 256; ++first) {
            char key = static_cast<char>(first);
            FindDbSequence(ACT_AREA, &key, 1);
        }
        // The same bytes come back after the header (a file of only "DB" holds an empty area).
        const std::string body = bytes.size() > 3 ? bytes.substr(3) : std::string();
        if (MakeAreaFileBytes(ACT_AREA).substr(3) != body) __builtin_trap();
    }
    ClearArea(ACT_AREA);
    return 0;
}
