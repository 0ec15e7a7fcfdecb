// Stand-in until the device main loop (runtime/main) lands.
//
// The start-up flag and the orderly shutdown request of the device main loop, as far as the runtime services
// use them.
#pragma once

// 1 from program load until the device loop has started.
extern int starting_up;
// 0 while running; 1 once a shutdown was requested.
extern int device_quit;

// Requests an orderly shutdown: sets device_quit and asks every wait to end. Unlike the device loop's own
// shutdown it returns, and it never ends the process.
void ShutDownDevice(int ignored1, int ignored2, int bSave, int iSaveArg, int ignored3);
