// Stand-in until the calibration screen of mouse emulation lands.
#include "menus/mouse.h"

void CalibrateMouse() {}
