// Editing the core keys of the key table from the device: SWAP-CORE-KEYS exchanges two keys of the grid.
//
// The command waits for keys through the key queue (runtime/keyqueue.h): the text-area key (127) ends it,
// keys of the activity row and keys outside the grid are refused with an error beep. Main thread only.
#pragma once

// SWAP-CORE-KEYS: pick a key, then the key to swap it with, as often as wanted; both keys are redrawn and
// keys_dirty is set after every pair (also a key picked twice, which changes nothing).
void SwapCoreKeys();
