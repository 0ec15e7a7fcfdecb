// Stand-in until the key event queue (runtime/keyqueue) lands.
//
// PumpMessage: one step of the message pump, used by every wait of the device.
#pragma once

// Handles the pending window messages; with bWait it waits up to 50 ms for one. 1 when a message was
// handled, 0 when none was pending (also off the main thread, where nothing is pumped).
int PumpMessage(int ignored, int bWait);
