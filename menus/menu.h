// The state of the open device menu: whether a device menu is up, its header and its item count.
//
// A device menu is a MenuHeader and an array of 40-byte MenuItem rows. The menu loop sets in_menu while it
// runs; a handler ends the menu by clearing in_menu and may switch menutab / menuitems to another item
// array. Code outside the menus only reads the state:
//
//     if (in_menu) return;                  // the window procedure leaves the device menu alone
//
// Main thread only.
#pragma once

#include <cstdint>

// Item handler: action MENU_DRAW, MENU_SELECT or MENU_SELECT_LEFT, and the item's key position.
using MenuHandler = void (*)(int action, int keyPosition);

constexpr int MENU_DRAW = 0;
constexpr int MENU_SELECT = 2;
constexpr int MENU_SELECT_LEFT = 3;

// One item row (40 bytes on the device).
struct MenuItem {
    MenuHandler opt_fn;
    int16_t buttons;      // 1, or 2 for a two-state item
    int16_t keyPosition;  // flag byte << 8 | row << 4 | column
    int16_t labelId;      // TXT id of the label
    int16_t label2Id;     // second label of a two-state item
    int16_t titleId;      // title of a two-state item
    int16_t x;            // cells placed by coordinates
    int16_t y;
};

struct MenuHeader {
    int id;
    const MenuItem* items;
};

// 1 while a device menu is open.
extern int in_menu;
// The open menu and its item count (nullptr / 0 when none).
extern const MenuHeader* menutab;
extern int menuitems;
// The highlighted item of the open menu.
extern int menu_item_index;
