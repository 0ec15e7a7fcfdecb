// The panels the Bluetooth set-up menus draw beside their keys: the Bluetooth status (the computer-access
// adapter with the output menu's Bluetooth items, the switch in the BlueTooth Switch Menu), the speaker's
// status in the Bluetooth Speaker Menu, the modules' System Information in the BlueTooth Menu and the test
// information of the Bluetooth Test Menu.
//
//     DrawBluetoothStatusPanel();      // after a connect, a disconnect, a drop, a new battery level
//
// Each panel is drawn only while its menu is the menu up. The status panels are redrawn from the modules'
// event threads too: they draw under the screen lock; the others run on the main thread.
#pragma once

#include <string>

void DrawBluetoothStatusPanel();
void DrawSpeakerStatusPanel();
// Asks module 1 for its configuration, then shows both modules' addresses and module 1's PIN.
void DrawSystemInformationPanel();
void DrawBTTestInformationPanel();

// The status text of the paired devices of type (BT_COMP_ACCESS or BT_SWITCH): "Not Paired", or "Paired"
// with "Connected" / "Not Connected", and for a connected switch its battery on a line of its own.
std::string BluetoothStatusText(int type);
