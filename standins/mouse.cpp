// Stand-in until mouse emulation lands.
#include "menus/mouse.h"

int mouse_emulation_active = 0;

void CalibrateMouse() {}
