// Hardware Diagnostics: the device's service screen, a device menu of tests for the touch screen, speech and
// the audio amplifier, and the colour palette. On the PC the device hardware is emulated: its registers read
// as 0; the serial loopback test and the Bluetooth menu give the error beep, touch calibration does nothing,
// and the switch and tracker tests say that they need the device's own hardware.
//
//     ShowDiagnosticsMenu(1);
//
// Speech lies above the menus: the device installs the speech steps the tests need at start-up
// (SetDiagnosticsSpeechHooks). Main thread only.
#pragma once

void ShowDiagnosticsMenu(int bSaveUiMode);

struct SDiagnosticsSpeechHooks {
    void (*stop)() = nullptr;
    void (*play_test_phrase)() = nullptr;           // the built-in recorded test phrase
    void (*speak_raw)(const char* text) = nullptr;  // engine command text, one utterance
};
void SetDiagnosticsSpeechHooks(const SDiagnosticsSpeechHooks& hooks);
