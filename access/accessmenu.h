// The ACCESS METHOD MENU: choose one of the access methods of the scan engine and tune its timings. Every
// change is stored at once and re-chooses the scan technique, so it takes effect while the menu is open;
// Cancel puts the settings back as they were when the menu opened.
//
//     ShowAccessMethodMenu();          // function code 7 ACCESS-METHOD-MENU
//     int method = ChooseAccessMethod();   // the chooser alone: an access-method index, or -1
//
// Main thread only.
#pragma once

void ShowAccessMethodMenu();
int ChooseAccessMethod();
// The settings page shown for the current settings: 'A' .. 'H'.
char GetAccessSettingsPage();
