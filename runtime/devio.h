// Device I/O services beside the key queue: the system-lock message (its body is in runtime/sysmsg.cpp).
#pragma once

// Tells the user that the system lock refuses the tool: text 137 on the system message line (for five
// seconds) and an error beep.
void ShowSystemLockMessage();
