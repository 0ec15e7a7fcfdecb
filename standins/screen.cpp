// Stand-in until the emulated screen lands.
#include "standins/screen.h"

namespace {
constexpr int CELL_WIDTH_PX = 88;
constexpr int CELL_HEIGHT_PX = 90;
constexpr int COLUMNS = 9;
constexpr int ROWS = 5;
}  // namespace

void InitDisplay() {}
void DeleteDisplayObjects() {}
void ClearScreenAreas(int, int) {}
void PaintScreen() {}
void RedrawDeviceScreen() {}

int KeyAtPoint(int x, int y, KeyHit* out) {
    if (x < 5 || x > 797 || y < 146 || y > 599) return -1;
    int column = (x - 5) / CELL_WIDTH_PX;
    int row = (y - 146) / CELL_HEIGHT_PX;
    if (column >= COLUMNS) column = COLUMNS - 1;
    if (row >= ROWS) row = ROWS - 1;
    if (out) *out = KeyHit{column * CELL_WIDTH_PX + 5, row * CELL_HEIGHT_PX + 146, 1, row << 4 | column};
    return row << 4 | column;
}

void DrawKey3D(int, KeyHit*) {}
