// The Bluetooth items of the access-method and output menus: the BlueTooth Switch Menu (the paired switches,
// pairing a switch, disconnecting it) and the output menu's rows for the computer-access adapter; with them
// the search-and-pair step that the set-up menus share.
//
//     ShowBTSwitchMenu();                         // "BlueTooth Switch" of the access-method settings
//     PairWithBTAdapter();                        // "Pair with BT Adapter" of the output menu
//
// Every action redraws the Bluetooth status panel (links/BTPanels.h). Main thread only.
#pragma once

// The rows of the BlueTooth Switch Menu, in table order (a menu key is the index of its row).
enum EBTSwitchMenuItem {
    BT_SWITCH_PAIRED_DEVICES,
    BT_SWITCH_PAIR,
    BT_SWITCH_DISCONNECT,
    BT_SWITCH_OK,
    BT_SWITCH_CANCEL,
    BT_SWITCH_ITEMS
};

// 1 while the BlueTooth Switch Menu is the menu up.
int bBTSwitchMenuUp();

// Repeats inquiries for devices of type through the modules of moduleMask (a pop-up with textId, of kind
// PROGRESS_*, and a Cancel button) until some are found, an inquiry fails or Cancel is chosen; the count
// found (0 cancelled, -1 failed).
int SearchBTDevices(int type, int textId, int kind, int moduleMask);
// The same through either module, then the first one found paired and connected under "Please Wait...";
// "Device failed to connect." when it is not connected then. 1 when it connected; 0 also without a module
// and while the random-keys test runs (nothing is done).
int SearchAndPairBTDevice(int type, int textId, int kind);

// The BlueTooth Switch Menu, and its "Pair with Switch" (also the switch test's).
void ShowBTSwitchMenu();
void PairWithBTSwitch();
// The output menu's Bluetooth rows: the paired adapters, pairing one, disconnecting it.
void ShowPairedBTAdapters();
void PairWithBTAdapter();
void DisconnectBTAdapter();
