// Device I/O services beside the key queue: the key injection (a stand-in until it lands, body in
// standins/devio.cpp) and the system-lock message (runtime/sysmsg.cpp).
#pragma once

// Presses and releases the key at a grid location as if it were touched.
void InjectKeyAtLocation(int location);
// Tells the user that the system lock refuses the tool: text 137 on the system message line (for five
// seconds) and an error beep.
void ShowSystemLockMessage();

// The last location injected (-1 none; read by tests).
extern int injected_location;
