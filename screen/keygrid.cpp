// Key grid geometry, the palette and the picture cache table.
#include "screen/keygrid.h"

#include <array>

// clang-format off
const SKeyGeometry screen_layout[KEYTYPES] = {
    //  face                 cell w, h  class pic x  pic y      label left, top     width height font
    {{4, 16, 74, 56},        88, 91,   -1,  0,   {0, 0},    0,  {0, 0},     0,   0,  0},
    {{0, 0, 80, 82},         88, 91,    1,  3,   {4, 16},   4,  {65, 3},    74,  13, 1},
    {{0, 0, 186, 216},       198, 228,  2,  20,  {47, 47},  5,  {174, 20},  178, 25, 4},
    {{0, 0, 148, 138},       159, 149,  1,  35,  {30, 45},  5,  {97, 18},   139, 25, 4},
    {{0, 0, 384, 216},       396, 228,  2,  120, {47, 47},  5,  {174, 20},  376, 25, 4},
    {{0, 0, 59, 58},         66, 65,    0,  3,   {3, 12},   4,  {44, -1},   53,  13, 1},
    {{0, 0, 0, 0},           0, 0,     -1,  0,   {0, 0},    0,  {0, 0},     0,   0,  0},
    {{0, 0, 72, 67},         79, 75,    0,  9,   {6, 16},   4,  {51, 0},    65,  13, 1},
    {{4, 16, 164, 56},       88, 91,   -1,  0,   {0, 0},    0,  {0, 0},     0,   0,  0},
    {{4, 16, 74, 56},        88, 91,   -1,  0,   {0, 0},    0,  {0, 0},     0,   0,  0},
    {{0, 0, 63, 56},         88, 91,   -1,  0,   {0, 0},    0,  {0, 0},     0,   0,  0},
    {{4, 16, 250, 56},       88, 91,   -1,  0,   {0, 0},    0,  {0, 0},     0,   0,  0},
};

// The index must not exceed SIXTY_LOC_KEY, so key types 8 to 11 have no entry here. Each bitmap is
// slightly larger than the face in screen_layout: type 1 has 86 x 88 for a face of 80 x 82. Types
// 2, 3 and 4 repeat one slot, as their layouts have no activity row.
const SFaceBitmap key_face_bitmaps[SIXTY_LOC_KEY + 1] = {
    {0, 0, 0, 0},
    {86, 88, 1, 0},
    {192, 222, 7, 7},
    {154, 144, 6, 6},
    {390, 222, 8, 8},
    {65, 64, 5, 4},
    {0, 0, 0, 0},
    {77, 73, 3, 2},
};
// clang-format on

namespace {

// A separate valid flag is needed because a cleared cell holds colour 0, which would otherwise
// match a key of that colour.
struct SCacheCell {
    int valid;
    int colour;
};
std::array<std::array<SCacheCell, MAX_GRID_COLUMNS>, MAX_GRID_ROWS> cache_table{};

bool IsCellInTable(int row, int column) {
    return row >= 0 && row < MAX_GRID_ROWS && column >= 0 && column < MAX_GRID_COLUMNS;
}

}  // namespace

void GetKeyGrid(int layout, int* rows, int* columns) {
    switch (layout) {
        case 2:
            *rows = 2, *columns = 4;
            break;
        case 3:
            *rows = 3, *columns = 5;
            break;
        case 4:
            *rows = 2, *columns = 2;
            break;
        case 5:
            *rows = 7, *columns = 12;
            break;
        case 7:
            *rows = 6, *columns = 10;
            break;
        default:
            *rows = 5, *columns = 9;
            break;
    }
}

void GetCellPosition(int location, int type, int* x, int* y) {
    // A type outside the table is placed as type 1. For location 0x6B and type 5, x is 11 * 66 + 5
    // = 731 and y is 6 * 65 + 146 = 536.
    const SKeyGeometry& geometry = screen_layout[(type >= 0 && type < KEYTYPES) ? type : 1];
    *x = (location & 0xF) * geometry.key_width + KEY_AREA_LEFT_PX;
    *y = ((location >> 4) & 0xF) * geometry.key_height + KEY_AREA_TOP_PX;
}

void GetPictureClassSize(int pictureClass, int* width, int* height) {
    static constexpr int WIDTHS[3] = {53, 74, 148};
    static constexpr int HEIGHTS[3] = {44, 62, 124};
    // Other classes, including the -1 of the menu shapes, get the size of class 2.
    const int index = (pictureClass >= 0 && pictureClass <= 2) ? pictureClass : 2;
    *width = WIDTHS[index];
    *height = HEIGHTS[index];
}

// The class is worked out here and not read from screen_layout, so for the grid types the two must
// be kept in agreement. The menu shapes give 2 here but -1 there.
int GetIconPixelSize(int type, int* width, int* height) {
    int picture_class = 2;
    if (type == 1 || type == 3) picture_class = 1;
    if (type == 5 || type == 7) picture_class = 0;
    GetPictureClassSize(picture_class, width, height);
    return picture_class;
}

plat::COLORREF GetPaletteColor(int index) {
    return plat::GetDevicePaletteColor(index);
}

plat::COLORREF GetContrastColor(plat::COLORREF colour) {
    const int brightness =
        (plat::GetGreen(colour) * 587 + plat::GetBlue(colour) * 114 + plat::GetRed(colour) * 359) / 1000;
    // A brightness of exactly 90 still counts as dark. Pure blue gives 255 * 114 / 1000 = 29 and
    // so white; pure green gives 149 and so black.
    return brightness <= 90 ? 0xFFFFFF : 0x000000;
}

void ClearKeyMarks() {
    cache_table = {};
}

void ClearActivityRowMarks() {
    cache_table[0] = {};
}

void ClearKeyMark(int row, int column) {
    if (IsCellInTable(row, column)) cache_table[row][column] = {};
}

void ClearKeyMarkAtLocation(int location) {
    // NO_KEY_LOCATION splits into row 7 and column 15, which lie outside the table, so clearing it
    // does nothing.
    ClearKeyMark((location >> 4) & 0xF, location & 0xF);
}

void SetKeyMark(int row, int column, int colour) {
    if (IsCellInTable(row, column)) cache_table[row][column] = {1, colour};
}

int bIsKeyMarkValid(int row, int column, int colour) {
    if (!IsCellInTable(row, column)) return 0;
    const SCacheCell& cell = cache_table[row][column];
    // A picture drawn for another colour does not count as cached.
    return cell.valid && cell.colour == colour;
}
