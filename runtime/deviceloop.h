// The device loop: the firmware's main loop, which waits for one device key at a time (WaitForKey,
// runtime/keyqueue.h), decodes it and plays it: a character or a stored message goes to the output
// (runtime/output.h), a function code to the dispatcher (runtime/function.h), an icon to the sequence engine
// (vocab/orvndl.h), a key of an activity or a page to its stored text. At the end of each key the spoken
// prompt of the key is said and the page return is checked.
//
//     StartDeviceLoop();                   // the program's start-up (app/main.h)
//     RunDeviceLoop();                     // returns once the device shuts down
//
// PC command keys of the window procedure (menu-bar commands handed to the loop so they run between two
// device keys) reach the PC tools through the upcall RunPcCommandKey. Main thread only.
#pragma once

// The loop: cycles until device_quit is set or a wait ends without a key.
void RunDeviceLoop();
// One cycle of the loop: waits for a key and plays it. False when the wait ended without a key (shutdown,
// or no input left in a scripted run).
bool RunDeviceCycle();
// Forgets the state the loop carries from one key to the next (the pending spoken prompt, the tutor's word,
// the key text being read): for a fresh start.
void ClearDeviceCycleState();
// After the text of an activity-row key was read: with a temporary activity, a SET-ACTIVITY or MORE-ITEMS
// item of the text that names no activity, or one that is not masked, marks the activity name missing and
// keeps the sequence; otherwise the icon sequence starts afresh.
void SettleSequenceAfterActivityKey(char* text, int length);
// The recording of the key being played, when it has one and it was not spoken yet: spoken now (while
// speech is on), before something its text plays (RANDOM-CHOICE's recording), not again at the key's end.
void SpeakPendingKeyPrompt();
