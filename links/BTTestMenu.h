// The Bluetooth Test Menu: the service screen on which a headset (module 1, hands-free gateway profile) and a
// speaker (module 2) are paired, connected, given test sounds and unpaired again. Before it runs both
// modules' devices are disconnected and module 1 switches to the gateway profile; afterwards the test devices
// are disconnected and unpaired, the speaker settings put back and the modules set up anew.
//
//     ShowBTTestMenu();            // opened from the phone test of the diagnostics while a module is set up
//
// The songs and the audio registers belong to the device's audio hardware: on the PC they do nothing. Main
// thread only.
#pragma once

// The rows of the Bluetooth Test Menu, in table order (a menu key is the index of its row).
enum EBTTestMenuItem {
    BT_TEST_PAIR_HEADSET,
    BT_TEST_UNPAIR_HEADSET,
    BT_TEST_HEADSET_SONG,
    BT_TEST_HEADSET_BEEP,
    BT_TEST_HEADSET_MIC,
    BT_TEST_SHUT_UP,
    BT_TEST_INPUT_AUDIO,
    BT_TEST_PAIR_SPEAKER,
    BT_TEST_UNPAIR_SPEAKER,
    BT_TEST_SPEAKER_SONG,
    BT_TEST_CANCEL,
    BT_TEST_OK,
    BT_TEST_ITEMS
};

void ShowBTTestMenu();
