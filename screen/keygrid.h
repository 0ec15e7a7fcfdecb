// The key grid: where keys lie on the screen for every key layout, the key types (face styles) with their
// face, picture and label positions, the device palette, and the per-cell table of the picture cache.
//
// A key location is one byte, row << 4 | column (row 0..6, column 0..11); 127 means no key. For grid keys
// the key type equals status.Locations; types 0, 8, 9, 10 and 11 are the button shapes of device menus.
//
//     int x, y;
//     GetCellPosition(0x6B, 5, &x, &y);          // 731, 536
//     const SKeyGeometry& geometry = screen_layout[5];
//
// Pure tables and functions; the cache table is used under the screen lock only.
#pragma once

#include <cstdint>

#include "platform/gdi.h"

constexpr int KEYTYPES = 12;
constexpr int SIXTY_LOC_KEY = 7;  // the largest key type with a face bitmap
// A place on the key grid, row << 4 | column; NO_KEY_LOCATION is none.
using KeyLocation = uint8_t;
constexpr int NO_KEY_LOCATION = 127;
constexpr int KEY_AREA_LEFT_PX = 5;
constexpr int KEY_AREA_TOP_PX = 146;
constexpr int MAX_GRID_ROWS = 7;
constexpr int MAX_GRID_COLUMNS = 12;

struct SRect16 {
    int x;
    int y;
    int width;
    int height;
};

// The geometry of one key type. Picture and label positions are relative to the cell's top-left corner;
// the second value of each pair applies with status.LabelsOnTop.
struct SKeyGeometry {
    SRect16 face;
    int key_width;      // cell width, pixels
    int key_height;     // cell height, pixels
    int picture_class;  // 0 (53 x 44), 1 (74 x 62), 2 (148 x 124); -1 for menu shapes
    int picture_x;
    int picture_y[2];
    int label_left;
    int label_top[2];
    int label_width;
    int label_height;
    int label_font;
};

extern const SKeyGeometry screen_layout[KEYTYPES];

// Key face bitmaps of the grid types 1..7: face size and the VM bitmap slot in and out of the activity row.
struct SFaceBitmap {
    int width;
    int height;
    int vm_in_activity_row;
    int vm_elsewhere;
};
// Indexed by key type; types without a face bitmap have width 0.
extern const SFaceBitmap key_face_bitmaps[SIXTY_LOC_KEY + 1];

// Rows and columns of a key layout (status.Locations value): 2, 3, 4, 5, 7 as their types, all other
// values 5 x 9.
void GetKeyGrid(int layout, int* rows, int* columns);

// The top-left corner of the cell of a location in a key type.
void GetCellPosition(int location, int type, int* x, int* y);

// The picture class of a key type (1 for types 1 and 3, 0 for 5 and 7, 2 otherwise) and its pixel size.
int GetIconPixelSize(int type, int* width, int* height);
void GetPictureClassSize(int pictureClass, int* width, int* height);

// Palette entry as a COLORREF; indices above 255 give entry 255.
plat::COLORREF GetPaletteColor(int index);
// White for dark colours, black for light ones.
plat::COLORREF GetContrastColor(plat::COLORREF colour);

// The picture cache table: 7 rows x 12 columns, each valid for one key colour.
void ClearKeyMarks();
void ClearActivityRowMarks();
void ClearKeyMark(int row, int column);
void ClearKeyMarkAtLocation(int location);
void SetKeyMark(int row, int column, int colour);
// 1 when the cell's cached picture was drawn for this colour.
int bIsKeyMarkValid(int row, int column, int colour);
