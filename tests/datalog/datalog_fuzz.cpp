// Fuzz entry point for the data-log reader: any log file is taken in without breaking the log, and events
// can be added to it afterwards.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "vocab/datalog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    data_log.LoadBytes(reinterpret_cast<const char*>(data), size);
    if (data_log.iUsed() < 0 || data_log.iUsed() > DATA_LOG_SIZE) __builtin_trap();
    data_log.AddEvent("after the load", "SEM");
    const int used = data_log.iUsed();
    if (used > DATA_LOG_SIZE || data_log.GetText()[used] != '\0') __builtin_trap();
    static const char tail[] = "\"after the load\"\r\n";
    if (used < int(sizeof tail - 1) ||
        std::memcmp(data_log.GetText() + used - (sizeof tail - 1), tail, sizeof tail - 1) != 0)
        __builtin_trap();
    return 0;
}
