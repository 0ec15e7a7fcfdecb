// The PC commands of the menu bar: screen capture, e-mail, the welcome message, browsing icons and the
// program-switch items; the document window's commands go to it.
//
//     OnMenuCommand(IDM_SCREEN_CAPTURE);
//     plat::EnableMenuItem(id, bIsMenuCommandAvailable(id));
//
// Main thread only.
#pragma once

// Runs one command of the menu bar (32700 to 32797).
void OnMenuCommand(int command);
// Whether the command can run now: false for the document window's commands that its state does not allow
// (pctools/wwidoc.h) and for "Go to Vocabulary Display" while no document window exists.
bool bIsMenuCommandAvailable(int command);
