// Fuzz entry point for what a phone sends in a message listing: the first byte is the listed length, the
// rest the PDU line. A decoded record keeps its texts terminated within their fields, and the text's
// length agrees with the text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "links/smspdu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string line(reinterpret_cast<const char*>(data + 1), size - 1);
    PhoneMessageRecord record;
    std::memset(&record, 0x5A, sizeof record);
    const ListedPdu result = DecodeListedPdu(line.c_str(), data[0], &record);
    if (result == ListedPdu::REFUSED) return 0;
    if (!std::memchr(record.sender, 0, sizeof record.sender)) __builtin_trap();
    if (!std::memchr(record.time, 0, sizeof record.time)) __builtin_trap();
    if (!std::memchr(record.text, 0, sizeof record.text)) __builtin_trap();
    if (record.length != std::strlen(record.text)) __builtin_trap();
    return 0;
}
