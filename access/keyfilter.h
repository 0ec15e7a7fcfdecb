// Which presses of the key grid reach the key queue: every producer of device keys (the touch screen, the
// head pointer, scanning, switch and serial key lines, the PC keyboard's key shortcuts) posts through
// PostKeyIfSelectable, which asks what the screen shows before the key goes on to runtime/keyqueue's
// PostKey. The queue itself never looks back at the screen or the access method.
//
//     PostKeyIfSelectable(0x12);                 // dropped while the key is hidden on the page shown
//     PostKeyIfSelectable(0x12 | KEY_RELEASE);
//
// A grid key (below 112, outside a device menu) is dropped when it is
// hidden (a hidden key of the core keys or of the page shown), or blank for icon prediction (a blank key
// only takes the second press of direct selection with auditory prompts). With direct selection and
// auditory prompts the first press of a key speaks its prompt and the second selects it; a release only
// cuts the prompt short. Key-selection mode (keys picked for editing) takes every key.
//
// Any thread (the touch timer posts from the timer thread), as PostKey.
#pragma once

// 1 when the code was queued, 0 when it was dropped here or by the queue.
int PostKeyIfSelectable(int code);
// The next press starts a new prompt: for a fresh start of the device loop.
void ForgetPromptedKey();
