// Hardware Diagnostics: the device's service screen, a device menu of tests for the touch screen, the
// switches and device keys, speech and the audio amplifier, the colour palette and the head tracker. On the
// PC the device hardware is emulated: its registers read as 0; the serial loopback test and the Bluetooth
// menu give the error beep and touch calibration does nothing. The tracker test starts the tracker on its
// port (the PC maps none, so there the screen stays black) and shows the pointer it reports on a black
// screen until Cancel. In the switch test the PC keys stand in for the switches as they do while scanning
// ('1' or left Ctrl, '2' or right Ctrl, the Shift keys) and F8, F7, F9 for the user and Toolbox keys.
//
//     ShowDiagnosticsMenu(1);
//
// Main thread only.
#pragma once

// The rows of the diagnostics menu, in table order (a menu key is the index of its row).
enum EDiagnosticsItem {
    DIAG_TOUCH_TEST,
    DIAG_SWITCH_TEST,
    DIAG_SERIAL_TEST,
    DIAG_SPEECH_AMP_TEST,
    DIAG_PALETTE_TEST,
    DIAG_CALIBRATE_TOUCH,
    DIAG_BLUETOOTH_MENU,
    DIAG_CANCEL,
    DIAG_OK,
    DIAG_TRACKER_TEST,
    DIAG_PHONE_TEST,
    DIAG_PHONE_CONFIGURATION,
    DIAG_PROGRESS_ANIMATION,
    DIAG_IR_TEST,
    DIAG_ITEMS
};
// The rows of the speech and amplifier test.
enum ESpeechAmpTestItem {
    AMP_DIGITIZED_SPEECH,
    AMP_SPEECH_ENGINE,
    AMP_BEEP,
    AMP_SHUT_UP,
    AMP_DUMP_REGISTERS,
    AMP_SPEAKER_VOLUME,
    AMP_CANCEL,
    AMP_BASS,
    AMP_TREBLE,
    AMP_EARPHONE_BASS,
    AMP_EARPHONE_TREBLE,
    AMP_RECORD,
    AMP_LISTEN,
    AMP_EXTERNAL_SPEAKER,
    AMP_ITEMS
};
// The rows of the switch test.
enum ESwitchTestItem { SWITCH_TEST_JOYSTICK, SWITCH_TEST_PAIR, SWITCH_TEST_CANCEL, SWITCH_TEST_ITEMS };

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
