// The built-in scan patterns of the key layouts and the decoding of stored ones.
#include "access/private/scan_machine.h"
#include "base/Settings.h"
#include "base/io.h"
#include "screen/keygrid.h"

namespace {

// Turns key layouts into scan patterns, the ordered blocks that scanning steps through, and
// converts patterns to and from their stored bytes. A pattern comes from this table when quarter
// scanning is on, else from the grid's size, and the scan direction decides its shape in both
// cases. Loading falls back on the built-in pattern when a stored one is absent or fails to
// decode, and saving compares against it. The last two functions edit the order string, one letter
// per scanned area.
struct SQuarterPattern {
    int layout;
    std::vector<ScanBlock> row_column;
    std::vector<ScanBlock> column_row;
};

// {row, col, rows, cols, type}; layout 4 scans its four keys singly.
const SQuarterPattern quarter_patterns[] = {
    {1,
     {{0, 0, 1, 9, 1}, {1, 0, 2, 4, 1}, {1, 4, 2, 5, 1}, {3, 4, 2, 5, 1}, {3, 0, 2, 4, 1}},
     {{0, 0, 5, 3, 1}, {0, 3, 5, 3, 1}, {0, 6, 5, 3, 1}}},
    {2,
     {{0, 0, 1, 2, 1}, {0, 2, 1, 2, 1}, {1, 2, 1, 2, 1}, {1, 0, 1, 2, 1}},
     {{0, 0, 1, 2, 1}, {0, 2, 1, 2, 1}, {1, 2, 1, 2, 1}, {1, 0, 1, 2, 1}}},
    {3, {{0, 0, 3, 3, 1}, {0, 3, 3, 2, 1}}, {{0, 0, 3, 3, 1}, {0, 3, 3, 2, 1}}},
    {4,
     {{0, 0, 1, 1, 9}, {0, 1, 1, 1, 9}, {1, 1, 1, 1, 9}, {1, 0, 1, 1, 9}},
     {{0, 0, 1, 1, 9}, {0, 1, 1, 1, 9}, {1, 1, 1, 1, 9}, {1, 0, 1, 1, 9}}},
    {5,
     {{0, 0, 1, 12, 1}, {1, 0, 3, 6, 1}, {1, 6, 3, 6, 1}, {4, 6, 3, 6, 1}, {4, 0, 3, 6, 1}},
     {{0, 0, 4, 6, 1}, {0, 6, 4, 6, 1}, {4, 6, 3, 6, 1}, {4, 0, 3, 6, 1}}},
    {6,
     {{0, 0, 1, 16, 1}, {1, 0, 4, 8, 1}, {1, 8, 4, 8, 1}, {5, 8, 4, 8, 1}, {5, 0, 4, 8, 1}},
     {{0, 0, 5, 8, 1}, {0, 8, 5, 8, 1}, {5, 8, 4, 8, 1}, {5, 0, 4, 8, 1}}},
    {7,
     {{0, 0, 1, 10, 1}, {1, 0, 2, 5, 1}, {1, 5, 2, 5, 1}, {3, 5, 3, 5, 1}, {3, 0, 3, 5, 1}},
     {{0, 0, 6, 4, 1}, {0, 4, 6, 3, 1}, {0, 7, 6, 3, 1}}},
};

}  // namespace

// The result follows the current QuarterRC and ScanDirection settings, so a change of either also
// changes which edited pattern SaveScanPattern regards as built-in and leaves unstored.
std::vector<ScanBlock> BuiltInScanPattern(int layout) {
    if (status.QuarterRC) {
        for (const SQuarterPattern& pattern : quarter_patterns)
            if (pattern.layout == layout)
                return status.ScanDirection == 1 ? pattern.column_row : pattern.row_column;
        ZEPH_ASSERT(false);
        return {};
    }
    int rows = 0;
    int cols = 0;
    GetKeyGrid(layout, &rows, &cols);
    return GridScanPattern(rows, cols);
}

// A grid of 5 rows and 9 columns gives five 1x9 groups for direction 0, nine 5x1 groups for
// direction 1 and otherwise 45 single keys, row by row.
std::vector<ScanBlock> GridScanPattern(int rows, int cols) {
    std::vector<ScanBlock> blocks;
    switch (int(status.ScanDirection)) {
        case 0:
            for (int r = 0; r < rows; ++r)
                blocks.push_back(ScanBlock{uint8_t(r), 0, 1, uint8_t(cols), ST_BLK});
            break;
        case 1:
            for (int c = 0; c < cols; ++c)
                blocks.push_back(ScanBlock{0, uint8_t(c), uint8_t(rows), 1, ST_BLK});
            break;
        default:
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < cols; ++c)
                    blocks.push_back(ScanBlock{uint8_t(r), uint8_t(c), 1, 1, ST_ONE_KEY});
            break;
    }
    return blocks;
}

// All or nothing: one bad block empties the output, and LoadScanPattern then reports -1 and
// substitutes the built-in pattern. Overlapping blocks and uncovered keys are accepted.
bool DecodeScanPattern(const char* bytes, int length, int layout, std::vector<ScanBlock>* blocks) {
    blocks->clear();
    int rows = 0;
    int cols = 0;
    GetKeyGrid(layout, &rows, &cols);
    if (length <= 0 || length % 5 != 0 || length / 5 > MAX_BLKS) return false;
    for (int i = 0; i < length; i += 5) {
        for (int k = 0; k < 5; ++k)
            if (!(uint8_t(bytes[i + k]) & 0x80)) {
                blocks->clear();
                return false;
            }
        const auto at = [&](int k) { return uint8_t(bytes[i + k] & 0x7F); };
        const ScanBlock block{at(0), at(1), at(2), at(3), at(4)};
        // The uint8_t values are added as int, so the sums cannot wrap. In a grid of 5 rows, row 3
        // with 2 rows fits (5), row 4 with 2 rows does not (6).
        const bool fits = block.rows > 0 && block.cols > 0 && block.row + block.rows <= rows &&
                          block.col + block.cols <= cols &&
                          (block.type == ST_BLK || block.type == ST_ONE_KEY);
        if (!fits) {
            blocks->clear();
            return false;
        }
        blocks->push_back(block);
    }
    return true;
}

// Block {1, 4, 2, 5, 1} becomes 81 84 82 85 81 in hex. Values must stay below 128, since decoding
// strips the top bit.
std::string EncodeScanPattern(const std::vector<ScanBlock>& blocks) {
    std::string bytes;
    for (const ScanBlock& block : blocks)
        for (const uint8_t value : {block.row, block.col, block.rows, block.cols, block.type})
            bytes += char(value | 0x80);
    return bytes;
}

int ScanOrderPlace(const std::string& order, char letter) {
    const size_t place = order.find(letter);
    return place == std::string::npos ? -1 : int(place);
}

// From "KWT", W earlier gives "WKT", L earlier appends to "KWTL", and T later drops off the end,
// leaving "KW".
std::string MoveScanOrderLetter(const std::string& order, char letter, bool bEarlier) {
    std::string moved = ScanOrderPlace(order, 'K') < 0 ? std::string(DEFAULT_SCAN_ORDER) : order;
    const int place = ScanOrderPlace(moved, letter);
    const int last = int(moved.size()) - 1;
    if (bEarlier) {
        if (place < 0) {
            moved += letter;
        } else if (place > 0) {
            std::swap(moved[size_t(place)], moved[size_t(place - 1)]);
        }
    } else if (place >= 0 && place < last) {
        std::swap(moved[size_t(place)], moved[size_t(place + 1)]);
    } else if (place == last && letter != 'K') {
        // K is never removed, because an order without it is replaced by the default on the next
        // move.
        moved.erase(size_t(place), 1);
    }
    return moved;
}
