// Fuzz entry point for what a Bluetooth module sends: the first byte chooses text lines or frames, the
// rest is read as the event thread reads it; every line goes through the event parser of a module with a
// switch attached (its packets included). Lines stay within their buffer and end with their terminator.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "links/BTDevice.h"
#include "links/BTModule.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int framed = data[0] & 1;
    CBTModule module(2, 0x7D);
    CBTSwitch a_switch;
    module.AttachDevice(&a_switch);
    CBTByteRing ring;
    CBTLineReader reader;
    char line[256];
    for (size_t i = 1; i < size; ++i) {
        ring.Put(data[i]);
        for (int length; (length = reader.ReadLine(ring, framed, line, int(sizeof line))) > 0;) {
            if (length >= int(sizeof line) || line[length] != 0) __builtin_trap();
            if (line[length - 1] != '\r' && line[length - 1] != '\n') __builtin_trap();
            module.HandleEvent(line);
            BTSwitchPacket packet{};
            if (ParseBTSwitchPacket(line, length, &packet) &&
                (packet.switch_bits > 7 || packet.battery < 0 || packet.battery > 100))
                __builtin_trap();
        }
    }
    module.DetachDevice();
    return 0;
}
