// Fuzz entry point for what reaches the infrared code from outside: the first byte chooses. Even: the bytes
// are a line to the adapter's packet receiver, which never writes past its buffer and accepts only packets
// whose sums check. Odd: the bytes are a function record of infrared area (as an area file or a memory image
// brings it), which the lists read and IR sends without reading past it; and, as 32-bit words, a capture
// whose code, when there is one, stays inside the analysis buffer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/msgtext.h"
#include "links/infrared.h"
#include "links/irlearn.h"
#include "vocab/dbase.h"

namespace {

void FeedPacketLine(const uint8_t* data, size_t size) {
    static CIrPacketReceiver receiver;
    receiver.Start(1);
    receiver.SetExpectedAddress(0x20);
    for (size_t i = 0; i < size; ++i) {
        receiver.ReceiveByte(data[i]);
        if (receiver.bPacketDone() && receiver.bLongPacket() && receiver.DataLength() > IR_MAX_PACKET_DATA)
            __builtin_trap();
        if (receiver.bPacketDone()) receiver.RestartReceive();
    }
}

void ReadRecord(const uint8_t* data, size_t size) {
    ClearArea(IR_AREA);
    const std::string name("TV\0", 3);
    const char deviceKey[2] = {char(IR_DEVICE_KEY), 2};
    const char functionKey[2] = {2, 0};
    StoreDbRecord(IR_AREA, deviceKey, 2, name.data(), int(name.size()), nullptr, nullptr, 0, DB_NO_COLOR,
                  nullptr, nullptr, 0);
    StoreDbRecord(IR_AREA, functionKey, 2, reinterpret_cast<const char*>(data), int(size), nullptr, nullptr,
                  0, DB_NO_COLOR, nullptr, nullptr, 0);
    LoadIRDeviceList();
    LoadIRFunctionList();
    fn_par[0] = 3;
    fn_par[1] = 1;
    SendIRSignal(1);

    std::vector<uint32_t> samples(size / 4);
    for (size_t i = 0; i < samples.size() * 4; ++i)
        samples[i / 4] |= uint32_t(data[i]) << (8 * (i % 4));
    const std::vector<uint32_t> code = CompressIRSignal(samples);
    if (code.size() > size_t(IR_CODE_MAX_WORDS) || (!code.empty() && code[1] != code.size()))
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    if (data[0] % 2 == 0)
        FeedPacketLine(data + 1, size - 1);
    else
        ReadRecord(data + 1, size - 1);
    return 0;
}
