// Stand-in until mouse emulation lands.
#pragma once

// 1 while mouse emulation is the active input method.
extern int mouse_emulation_active;

// Lets the user calibrate the mouse emulation's movement on the host computer.
void CalibrateMouse();
