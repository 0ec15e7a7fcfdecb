// Fuzz entry point for what a phone sends: with the first byte even, the rest is a PDU line of a message
// listing (the first byte / 2 its listed length); a decoded record keeps its texts terminated within their
// fields, and the text's length agrees with the text. With it odd, the rest is hands-free event lines (AT
// results included) for the Bluetooth phone, one per line; its levels stay within 0..5.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "links/btphone.h"
#include "links/smspdu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1) {
        CBTPhone phone;
        phone.Open();
        size_t begin = 0;
        while (begin < text.size()) {
            size_t end = text.find('\n', begin);
            if (end == std::string::npos) end = text.size();
            phone.OnHfpEvent(text.substr(begin, end - begin).c_str());
            begin = end + 1;
        }
        if (phone.m_iSignal < 0 || phone.m_iSignal > 5 || phone.Battery() < 0 || phone.Battery() > 5)
            __builtin_trap();
        phone.Close();
        return 0;
    }
    PhoneMessageRecord record;
    std::memset(&record, 0x5A, sizeof record);
    const ListedPdu result = DecodeListedPdu(text.c_str(), data[0] / 2, &record);
    if (result == ListedPdu::REFUSED) return 0;
    if (!std::memchr(record.sender, 0, sizeof record.sender)) __builtin_trap();
    if (!std::memchr(record.time, 0, sizeof record.time)) __builtin_trap();
    if (!std::memchr(record.text, 0, sizeof record.text)) __builtin_trap();
    if (record.length != std::strlen(record.text)) __builtin_trap();
    return 0;
}
