// The key clipboard: Copy puts a key's whole definition into it (message, label, icon, colour, font,
// recording, a page key's hidden state), Cut copies and then erases the key with its recording, Paste puts
// the definition onto another key. Keys of every kind take part: core keys (a key's own contents, or the
// icon sequence it completes), page keys, the keys of an activity's frame and the activity row's tool keys.
// A recording travels as a file: Copy copies it into the clipboard's own recording (kind 'C', directly in
// RSP\, so that it survives a Cut and a change of user area), Paste copies that onto the target's.
//
//     CopyKey(0x12);              // the key at row 1, column 2
//     PasteKey(-1);               // asks "Select the key you wish to paste"
//
// Each operation may be given a key, or -1 to ask for one; Cancel (Esc, or a click on the message window)
// while asking leaves everything as it was. Main thread only.
#pragma once

// 1 when done; 0 when refused (masking on, the system lock, an unusable key: the user was told or heard
// the error beep) or cancelled.
int CopyKey(int key);
int CutKey(int key);
int PasteKey(int key);
// 1 while the key clipboard holds a key.
int bKeyClipboardFull();
// Empties the key clipboard (and deletes its recording).
void ClearKeyClipboard();
