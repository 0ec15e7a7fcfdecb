// The device window's side of the application tools: the accelerator tables and the menu-bar commands
// grayed while a device menu is open. The PC tools themselves (registry preferences, message box, menu bar
// captions, user-key items) come from pctools/ and are reached through this header too.
//
//     UseAcceleratorTable(MAIN_ACCELERATORS);
//     GrayMainMenuCommands();                       // a device menu opens
//     EnableMainMenuCommands();                      // back in the device loop
//
// Main thread only.
#pragma once

#include "pctools/ATtools.h"
#include "pctools/localize.h"
#include "pctools/prefs.h"

// Resource ids of the two accelerator tables: the device screen's and the Ruzod uver Ivero window's.
constexpr int MAIN_ACCELERATORS = 148;
constexpr int WWI_ACCELERATORS = 149;

// The commands a device menu grays come back, unless their command cannot run (pctools/menucmds.h).
void EnableMainMenuCommands();
void GrayMainMenuCommands();
// Makes one of the two accelerator tables current.
void UseAcceleratorTable(int table_id);
