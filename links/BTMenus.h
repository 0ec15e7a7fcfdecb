// The Bluetooth set-up menus: the BlueTooth Menu (connected, paired and available devices, the module
// reset, the module gains), the paired-device list with paging and unpairing, and the Bluetooth Speaker
// Menu. Device menus of screen/menu.h; every long operation shows "Please Wait...".
//
//     if (!ShowBluetoothMenu()) ErrorBeep(1);    // 0: no module, nothing shown
//     ShowBTSpeakerMenu();
//
// Device rows stand 14 to a page at fixed keys; "More\nItems" steps through the pages (NextBTListPage).
// Cancel in the BlueTooth Menu puts the module gains back as they were, in the speaker menu the speaker's
// volume. Main thread only.
#pragma once

constexpr int BT_ROWS_PER_PAGE = 14;

// The rows of the BlueTooth Menu, in table order (a menu key is the index of its row).
enum EBluetoothMenuItem {
    BLUETOOTH_CONNECTED_DEVICES,
    BLUETOOTH_PAIRED_DEVICES,
    BLUETOOTH_AVAILABLE_DEVICES,
    BLUETOOTH_RESET_MODULE,
    BLUETOOTH_INPUT_GAIN_A,
    BLUETOOTH_OUTPUT_GAIN_A,
    BLUETOOTH_INPUT_GAIN_B,
    BLUETOOTH_OUTPUT_GAIN_B,
    BLUETOOTH_CANCEL,
    BLUETOOTH_OK,
    BLUETOOTH_ITEMS
};
// The fixed rows of the paired-device list; the page's device rows follow them.
enum EBTPairedListItem { BT_PAIRED_UNPAIR, BT_PAIRED_MORE_ITEMS, BT_PAIRED_OK, BT_PAIRED_FIRST_DEVICE };
// The fixed rows of the available-device list; the page's device rows follow them.
enum EBTFoundListItem { BT_FOUND_MORE_ITEMS, BT_FOUND_OK, BT_FOUND_FIRST_DEVICE };
// The rows of the Bluetooth Speaker Menu.
enum EBTSpeakerMenuItem {
    BT_SPEAKER_PAIRED_DEVICES,
    BT_SPEAKER_PAIR,
    BT_SPEAKER_DISCONNECT,
    BT_SPEAKER_VOLUME,
    BT_SPEAKER_OK,
    BT_SPEAKER_CANCEL,
    BT_SPEAKER_BASS,
    BT_SPEAKER_TREBLE,
    BT_SPEAKER_BEEP,
    BT_SPEAKER_ITEMS
};

// The page after the one starting at start for count devices: its start and its device rows.
struct BTListPage {
    int start;
    int rows;
};
BTListPage NextBTListPage(int start, int count);
// The device index of a device row's key (row << 4 | column) on the page starting at start.
int BTDeviceRowIndex(int key, int start);

// The BlueTooth Menu; 0 (nothing shown) when no module is set up.
int ShowBluetoothMenu();
// The paired devices of the types in typeMask (0 all); nothing when none is paired.
void ShowBTDeviceList(int typeMask);
int ShowBTSpeakerMenu();
// 1 while the Bluetooth Speaker Menu is the menu up.
int bBTSpeakerMenuUp();
