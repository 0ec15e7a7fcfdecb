// The key pop-up menu: a right click on a device key opens a small pop-up menu (Setup, Cut, Copy, Paste)
// that acts on that key (screen/keyclip), with the key framed in red while it is open; and the wait for
// the key such an operation acts on when none was given.
//
//     ShowKeyPopupMenu(x, y);     // right click: the chosen command is posted to the main window
//     RunKeyPopupCommand(command); // the device loop, when the command arrives
//
// Main thread only.
#pragma once

// The key location under the last right click (-1 none); the pop-up's commands act on it and forget it.
extern int popup_key;

// The pop-up for the key under a screen point; nothing while a device screen is up, on the QWERTY
// keyboard or on the toolbox page.
void ShowKeyPopupMenu(int x, int y);
// Runs the pop-up's command that came back to the device loop: 32793..32796 run Setup (screen/setupkey),
// Cut, Copy and Paste (screen/keyclip) on popup_key, which is then forgotten; other values give
// command - 32793.
int RunKeyPopupCommand(int command);
// The red frame, 8 pixels wide, around a key of the current layout (status.Locations in COMM_MODE, else
// the page's): its outer edge starts 4 pixels left of and 5 above the cell, and ends past the cell's right
// and bottom edges by an inset that depends on the layout.
void MarkPopupKey(int location);

// Waits for a key to act on with prompt shown, the keys normally hidden shown and choosable: the key, or -1
// when the user cancelled (Esc, a click on the message window) or the wait ended. Other PC characters sound
// the error beep and end the wait. The caller draws the screen as it is afterwards (RedrawLiveScreen).
int AskForKeyToChange(const char* prompt, int waitFlags);
