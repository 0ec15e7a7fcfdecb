// Stand-in until the key injection and the system-lock message of the device I/O layer land.
#pragma once

// Presses and releases the key at a grid location as if it were touched.
void InjectKeyAtLocation(int location);
// Tells the user that the system lock refuses the tool.
void ShowSystemLockMessage();

// The last location injected (-1 none) and how often the lock message was shown (read by tests).
extern int injected_location;
extern int system_lock_messages;
