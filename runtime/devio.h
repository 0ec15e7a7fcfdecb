// Device I/O services beside the key queue: the system-lock message (its body is in runtime/sysmsg.cpp).
#pragma once

// Tells the user that the system lock refuses the tool: text 137 in the progress pop-up, an error beep, and
// five seconds (the window messages pumped) before the pop-up goes.
void ShowSystemLockMessage();
