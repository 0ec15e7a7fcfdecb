// The interface mode (the current page and status.SpCom) saved before a modal screen and put back after it,
// and the redraws of the mode's screen after a screen that covered it.
//
//     SaveUiMode();
//     RunMenu(&menu, rows, title, 0, 1, 0);   // the menu may change page and mode
//     RestoreUiMode();                        // the saved mode entered anew, its keys drawn
//
// Saves nest. Main thread only.
#pragma once

// Saves the current mode; each save is put back by one RestoreUiMode, innermost first.
void SaveUiMode();
// Enters the mode saved last anew (its keys drawn anew, changed or not).
void RestoreUiMode();
// Enters the current mode and page anew: the key area shows them again after a screen that covered it.
void RedrawUiMode();
// Draws the screen of the current mode again as it stands (the sequence in progress, the activity row,
// the page's keys) after a screen that covered it closed; nothing while a device menu is up.
void RedrawLiveScreen();
