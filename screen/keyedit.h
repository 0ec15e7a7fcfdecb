// Editing the core keys of the key table from the device: SWAP-CORE-KEYS exchanges two keys of the grid,
// the hide/show mode hides and shows keys.
//
// Both wait for keys through the key queue (runtime/keyqueue.h); the text-area key (127) ends them. Keys of
// the activity row and keys outside the grid are refused (with an error beep when swapping). Main thread
// only.
#pragma once

// SWAP-CORE-KEYS: pick a key, then the key to swap it with, as often as wanted; both keys are redrawn and
// keys_dirty is set after every pair (also a key picked twice, which changes nothing).
void SwapCoreKeys();

// Hide/show mode: every key of the grid is drawn with its picture, hidden ones dimmed; touching a key hides
// or shows it, status key 216 hides all and 217 shows all; keys_dirty is set after every change. On leaving,
// the grid is drawn as the prediction shows it.
void EditHiddenCoreKeys();
