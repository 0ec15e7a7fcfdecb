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

void ShowBTTestMenu();
