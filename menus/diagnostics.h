// Hardware Diagnostics: the device's service screen, a device menu of tests for the touch screen, the
// switches and device keys, speech and the audio amplifier, and the colour palette. On the PC the device
// hardware is emulated: its registers read as 0; the serial loopback test and the Bluetooth menu give the
// error beep, touch calibration does nothing, and the tracker test says that it needs the device's own
// hardware. In the switch test the PC keys stand in for the switches as they do while scanning ('1' or left
// Ctrl, '2' or right Ctrl, the Shift keys) and F8, F7, F9 for the user and Toolbox keys.
//
//     ShowDiagnosticsMenu(1);
//
// Main thread only.
#pragma once

void ShowDiagnosticsMenu(int bSaveUiMode);

// The test recording of the speech tests: records the key's recording (1 when one was kept) and plays it.
// The recorded speech's own (RecordKeySound, SpeakKeyRecording) unless a test put fakes in their place
// (SetDiagnosticsRecorder; {} puts them back).
struct SDiagnosticsRecorder {
    int (*record)(int code) = nullptr;
    void (*listen)(int code) = nullptr;
};
void SetDiagnosticsRecorder(const SDiagnosticsRecorder& recorder);

// 1 while the switch test runs: the PC keys then stand in for the switches.
int bSwitchTestRunning();
// The switch test's lit boxes: the switch codes 0x01..0x10, and 0x100 << (key - 208) for the keys 208..212.
int GetSwitchTestLights();
// The switch test's "Joystick" choice (1 ON).
int bSwitchTestJoystick();
