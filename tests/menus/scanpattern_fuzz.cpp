// Fuzz entry point for the stored scan patterns: the first byte chooses the key layout, the rest is the
// page's stored pattern record. Any record gives scan blocks inside the layout's grid (or the built-in
// pattern), and every key of the grid can be asked whether a block starts there.
#include <cstddef>
#include <cstdint>
#include <string>

#include "menus/private/scan_machine.h"
#include "menus/scan.h"
#include "screen/keygrid.h"
#include "screen/page.h"
#include "vocab/dbase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    if (OrvAreaStart == nullptr) InitDbImages(1);
    const int layout = data[0] % 8;
    const std::string record(reinterpret_cast<const char*>(data) + 1, size - 1);
    int rows = 0;
    int columns = 0;
    GetKeyGrid(layout, &rows, &columns);
    for (const ScanBlock& block : DecodeScanPattern(record.data(), int(record.size()), layout)) {
        if (block.rows < 1 || block.cols < 1 || block.row + block.rows > rows ||
            block.col + block.cols > columns)
            __builtin_trap();
    }
    ClearArea(PAGE_AREA);
    const char key[] = {char(PageLo(1)), char(PageHi(1)), char(SCAN_PATTERN_KIND), char(layout)};
    StoreDbRecord(PAGE_AREA, key, 4, record.data(), int(record.size()), nullptr, nullptr, 0, DB_NO_COLOR,
                  nullptr, nullptr, 0);
    for (int position = 0; position < rows * 16; ++position)
        GetScanBlockFlagsAtKey(1, layout, position);
    ClearArea(PAGE_AREA);
    return 0;
}
