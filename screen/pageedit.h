// The page editor: changes the keys of one page (message, icon, label, colour, category prompt), copies one
// key's assignment to other keys, hides and shows keys, swaps keys, renames the page and sets up the page's
// visual scene (picture, the block of cells it covers, transparency).
//
//     ModifyPage(-1, -1);      // MODIFY-PAGE: choose a page, then edit its keys
//     ModifyPage(12, 0x21);    // edit key row 2, column 1 of page 12
//
// Every item that leaves a key (next key, swap, copy, hide/show, OK) stores it first; Cancel leaves without
// storing. Main thread only.
#pragma once

// MODIFY-PAGE: page < 0 asks for the page; key < 0 asks for the key to define.
void ModifyPage(int page, int key);
// The editor on the page made current (LoadPage) for the key given (-1: asks for one).
void EditPageKeys(int key);
// The hide/show mode of a page's keys: each selected key is hidden or shown; 216 hides all, 217 shows all,
// the text area ends.
void EditHiddenKeys(int page);
// Stores the key being edited (-1), or its assignment into another key of the page (with the recording in
// recorded-speech mode, else the target loses its recording). The store result. A recording made or
// imported while editing becomes the key's recording; leaving recorded-speech mode deletes the old one.
int StoreEditedPageKey(int key);
// The category prompt of the key being edited (quadrant or row/column prompt, spelled anew).
void StoreKeyPrompt();
// Replaces the page's scene record by the current scene (none when it is inactive). 1 on success.
int StoreSceneRecord();
