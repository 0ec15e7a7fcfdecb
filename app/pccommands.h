// The PC tools behind the PC command keys. The window procedure (app/hid.h) hands some menu-bar commands to
// the device loop as PC keys (runtime/keyqueue.h: PC_F11, CMD_BROWSE_ICONS ...), so that they run between
// two device keys and never inside a wait; the loop (runtime/deviceloop.h) then calls the upcall
// RunPcCommandKey, which app/main installs with RunPcCommandKeyTool.
//
//     PostPcChar(CMD_BROWSE_ICONS);          // the window procedure, on the menu command
//     RunPcCommandKeyTool(CMD_BROWSE_ICONS); // the device loop, through its upcall: the icon browser
//
// Main thread only.
#pragma once

// Runs the PC tool of one PC command key; other keys are not PC commands and do nothing.
void RunPcCommandKeyTool(int pc_key);
