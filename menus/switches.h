// Stand-in until the switch input lines land.
//
// The input lines of the device: the timer tick polls them once the device has started.
#pragma once

// Creates the input-line timers and reads the initial line states (device start-up).
void InitInputLineTimers();
// Gives each input-line timer its period (whenever the access method changes).
void SetInputLineTimers();
// Applies a changed input-line state; the timer tick calls it once the device has started.
void UpdateInputLines();
