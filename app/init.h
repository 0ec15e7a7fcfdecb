// The device's start-up sequence and the settings resets around it.
//
//     StartDevice();                        // once, from the device loop's start (app/main.h)
//
// StartDevice reads the global settings, loads the current user area (falling back to the defaults when it
// has no files), creates the device's timers and shows the first screen. Main thread only.
#pragma once

class CSettings;

void StartDevice();
// Reports a missing "SYSTEM\FONT_SM.TRG" (start-up goes on).
void CheckSmallFontTrigger();
// Every user-area setting to its default, copied into the three saved-settings slots too.
void ResetAllSettings(int bRedraw);
// Takes a saved-settings slot into status, keeping the mode, the layout, the previous page, the scan
// method and the scan order; then the area refresh (output method, activities, sequence), the screen, and,
// outside a device menu, the page or mode entered anew.
void UseSavedSettings(const CSettings& slot);
// After the files were replaced underneath the running device (a factory reset, or its undoing): the global
// settings, the database images, the toolbox and the current user area are read again and shown.
void ReloadDevice();
