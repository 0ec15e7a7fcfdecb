// The state of the open device menu.
#include "menus/menu.h"

int in_menu = 0;
const MenuHeader* menutab = nullptr;
int menuitems = 0;
int menu_item_index = 0;
