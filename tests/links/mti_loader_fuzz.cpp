// Fuzz entry point for the memory image loader: any bytes are either refused or stored as a sound image.
#include <cstddef>
#include <cstdint>
#include <string>

#include "links/mti.h"
#include "runtime/buffer.h"
#include "vocab/dbase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (OrvAreaStart == nullptr) {
        InitBufferPools();
        InitDbImages(1);
    }
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string message;
    // Odd sizes merge into user area 1, even sizes load the entire device.
    const bool merge = size % 2 == 1;
    LoadMtiBytes(bytes, merge ? MTI_MODE_MERGE : MTI_MODE_LOAD, merge ? 1 : 0, &message);
    if (message.empty() || CheckDbConsistency() != 1) __builtin_trap();
    return 0;
}
