// Stand-in until the key pop-up menu lands.
#pragma once

#include <vector>

// The Setup / Cut / Copy / Paste pop-up for the device key under a point.
void ShowKeyPopupMenu(int x, int y);
// The key location under the last right click (-1 none); the pop-up's commands act on it and forget it.
extern int popup_key;
// Cut, copy or paste the key at a location through the key clipboard (-1: ask for the key). 1 when done.
// The stand-in records the calls (read by tests) and does nothing.
int CutKey(int key);
int CopyKey(int key);
int PasteKey(int key);
// The operations received, oldest first: 'X' cut, 'C' copy, 'V' paste, with their keys.
struct SKeyClipboardCall {
    char operation;
    int key;
};
extern std::vector<SKeyClipboardCall> key_clipboard_calls;
