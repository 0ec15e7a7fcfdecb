// Stand-in until the system-lock message of the device I/O layer lands.
#pragma once

// Tells the user that the system lock refuses the tool.
void ShowSystemLockMessage();

// How often the lock message was shown (read by tests).
extern int system_lock_messages;
