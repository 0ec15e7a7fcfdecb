// The key pop-up menu and the key clipboard: a right click on a device key opens a small pop-up menu
// (Setup, Cut, Copy, Paste) that acts on that key, with the key framed in red while it is open. Copy puts
// the key's definition (message, label, icon, colour, recording flag) into the key clipboard; Cut copies
// and then erases the key; Paste puts the clipboard's definition onto another key, in icon-sequence mode
// or on a page. Each operation may be given a key, or -1 to ask for one; Cancel (Esc, or a click on the
// message window) while asking leaves everything as it was.
//
//     ShowKeyPopupMenu(x, y);     // right click: the chosen command is posted to the main window
//     CopyKey(0x12);              // the key at row 1, column 2
//     PasteKey(-1);               // asks "Select the key you wish to paste"
//
// Main thread only.
#pragma once

// The key location under the last right click (-1 none); the pop-up's commands act on it and forget it.
extern int popup_key;

// The pop-up for the key under a screen point; nothing while a device screen is up, on the QWERTY
// keyboard or on the toolbox page.
void ShowKeyPopupMenu(int x, int y);
// The red frame around a key of the current layout.
void MarkPopupKey(int location);

// 1 when done; 0 when refused (masking on, the system lock, an unusable key: the user was told or heard
// the error beep) or cancelled.
int CopyKey(int key);
int CutKey(int key);
int PasteKey(int key);
// 1 while the key clipboard holds a key.
int bKeyClipboardFull();
// Empties the key clipboard.
void ClearKeyClipboard();

// Waits for a key to act on with prompt shown: the key, or -1 when the user cancelled (Esc, a click on
// the message window) or the wait ended. Other PC characters sound the error beep and end the wait.
int AskForKeyToChange(const char* prompt, int waitFlags);
