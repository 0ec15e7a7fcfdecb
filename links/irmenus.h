// The infrared menus: "IR SETUP MENU" with its device list and the function menu of a device (naming,
// deleting, learning and testing), the advanced infrared settings, the remote-control screen (39 function
// keys, a queue of up to 5 commands), and the function codes IR-SETUP-MENU, IR and IR-REMOTE with the
// chooser that stores an IR command in a message. Main thread only.
//
//     ShowIRSetupMenu();            // code 64
//     ShowRemoteControlMenu();      // code 204
#pragma once

#include <string>

int ShowIRSetupMenu();
int ShowAdvancedIRSetupMenu();
int ShowRemoteControlMenu();

// The remote-control screen's key map: for each of its 39 function keys (screen order) the index in the
// function list it sends, -1 for none. Built by MapRemoteKeys from the current function list.
constexpr int IR_REMOTE_KEYS = 39;
extern int ir_remote_key_map[IR_REMOTE_KEYS];
void MapRemoteKeys();

// The command queue of the remote-control screen.
constexpr int IR_QUEUE_SIZE = 5;
struct SIrCommand {
    int device;    // device id
    int function;  // function id
    std::string name;
};
// Adds a command; false (with the error beep) when the queue is full.
bool QueueIRCommand(int device, int function, const std::string& name);
int QueuedIRCommands();
// Sends every queued command in order and empties the queue.
void SendQueuedIRCommands();
void ClearIRCommands();

// The handlers of codes 64, 65 and 204 and the chooser of code 65.
void RegisterIRFunctions();
