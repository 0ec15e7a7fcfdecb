// The FEEDBACK MENU (volumes, beeps, icon display, prediction, the icon tutor's hints, text settings) and the
// OUTPUT MENU (how message text leaves the device and the settings of each output method).
//
//     ShowFeedbackMenu();     // FEEDBACK-MENU
//     ShowOutputMenu();       // OUTPUT-MENU: the item set of status.OutMethod
//
// Every change takes effect at once; Cancel puts the user-area settings back as they were when the menu
// opened (the global ones, backlight and keyboard layout, stay changed). The PC has no backlight and no
// speaker switch: those values are kept and shown but change nothing audible or visible. Main thread only.
#pragma once

int ShowFeedbackMenu();
int ShowOutputMenu();

// The "External Speaker" item (OFF / ON), also offered by the hardware diagnostics.
void OnExternalSpeakerItem(int action, int key);

// Registers FEEDBACK-MENU (OUTPUT-MENU is registered by the dispatcher, which handles CTRL first).
void RegisterFeedbackFunctions();
