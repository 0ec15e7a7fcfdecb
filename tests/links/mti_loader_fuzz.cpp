// Fuzz entry point for the memory image loader: any bytes are either refused or stored as a sound image; and
// for the notebook text a peer sends over the transfer link.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/buffer.h"
#include "links/mti.h"
#include "vocab/dbase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (OrvAreaStart == nullptr) {
        InitBufferPools();
        InitDbImages(1);
    }
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string message;
    // By the size: the entire device, a merge into user area 1, the imported icons and scenes only, or an
    // infrared device.
    switch (size % 4) {
        case 0:
            LoadMtiBytes(bytes, MTI_MODE_LOAD, 0, &message);
            break;
        case 1:
            LoadMtiBytes(bytes, MTI_MODE_MERGE, 1, &message);
            break;
        case 2:
            LoadMtiBytes(bytes, MTI_MODE_ICONS, 0, &message);
            break;
        default:
            mti_ir_device = 5;
            LoadMtiBytes(bytes, MTI_MODE_IR_DEVICE, 0, &message);
            break;
    }
    if (message.empty() || CheckDbConsistency() != 1) __builtin_trap();
    // The same bytes as a notebook text that a peer sends over the transfer link (the text form).
    if (size % 4 == 2) {
        CMtiFileChannel channel(bytes);
        std::string text;
        doing_mti = 4;
        const int received = ReceiveNotebookText(channel, &text);
        doing_mti = 0;
        if (received == 1 && text.size() > bytes.size()) __builtin_trap();
    }
    return 0;
}
