// Fuzz entry point for the stored scan-pattern decoder: any bytes are either refused whole or give blocks
// that lie in the layout's grid and encode back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "access/private/scan_machine.h"
#include "screen/keygrid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int layout = 1 + data[0] % 7;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<ScanBlock> blocks;
    if (!DecodeScanPattern(bytes.data(), int(bytes.size()), layout, &blocks)) {
        if (!blocks.empty()) __builtin_trap();
        return 0;
    }
    int rows = 0, cols = 0;
    GetKeyGrid(layout, &rows, &cols);
    if (int(blocks.size()) > MAX_BLKS) __builtin_trap();
    for (const ScanBlock& block : blocks)
        if (block.rows == 0 || block.cols == 0 || block.row + block.rows > rows ||
            block.col + block.cols > cols)
            __builtin_trap();
    if (EncodeScanPattern(blocks) != bytes) __builtin_trap();
    return 0;
}
