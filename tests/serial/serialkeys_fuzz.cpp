// Fuzz entry point for the serial-keys unit's byte stream: any bytes give only whole messages of a known
// length, and the power messages among them keep the level within 0..100.
#include <cstddef>
#include <cstdint>

#include "access/iocom.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CSerialKeysParser parser;
    PowerStatus power;
    for (size_t i = 0; i < size; ++i) {
        if (!parser.Feed(data[i])) continue;
        const int length = SerialKeysMessageLength(parser.MessageType());
        if (length < 2 || length > SK_MAX_MESSAGE) __builtin_trap();
        for (int j = 0; j < length; ++j)
            if (parser.Message()[j] == SK_SYNC) __builtin_trap();
        power.HandleMessage(parser.MessageType(), parser.Message() + 1);
        if (power.Level() < 0 || power.Level() > 100) __builtin_trap();
    }
    return 0;
}
