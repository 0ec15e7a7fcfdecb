// Where an item of a device menu lies: its cell, from the item's own position or from its key.
#pragma once

#include "screen/keygrid.h"
#include "screen/menu.h"

inline void GetMenuItemCell(const MenuItem& item, int* x, int* y) {
    if (item.y) {
        *x = item.x;
        *y = item.y;
        return;
    }
    GetCellPosition(item.key, SM_MENU_KEY, x, y);
}
