// Stand-in until the access methods, the help viewer and the power status land.
//
// What the device loop, the window procedure, the key queue and the device menus use of scanning,
// switches, the head pointer, the help viewer and the power status.
#pragma once

#include <cstdint>
#include <vector>

// While set, no switch events are dispatched.
extern int scan_paused;
// 1 while the mouse-emulation input is the active input method / the head pointer is the pointer input.
extern int mouse_emulation_active;
extern int head_pointer_active;

int GetKeyScanMark(int pos);
void CancelPromptSpeech();
// Puts the scan highlight on a key (scanning active at level 1) so its auditory prompt is spoken.
void SetScanPosition(int level, int row, int column);
void DispatchSwitchEvent();
int bScanInputActive();
void StopScanning();
void ResetDirectedScan();
int ChooseScanMethod(int flags);
void InitInputLineTimers();
void SetInputLineTimers();
void ResetScanTimerIds();
void InitHeadPointerDwell();
void InitHelpBuffers(int bClear);
void FreeHelpBuffers();
void PostSwitchEvent(int code, int bPressed);
void ClearPointerSamples();
void FeedPointerPosition(int x, int y);
// The scan highlight is taken off the screen around every redraw of a modal screen and put back after
// (nestable); ResumeScanning restarts scanning on the screen now shown.
void SaveScanHighlight();
void RestoreScanHighlight();
void ResumeScanning();
// The scan-block flags of a key of a page (page 0: the core keys) in a grid layout; 1 = a block starts
// there. The stand-in's blocks start at the keys of scan_block_starts (set by tests).
int GetScanBlockFlagsAtKey(int page, int locations, int keyPosition);
extern std::vector<int> scan_block_starts;

namespace PowerStatus {
int bBatteryLow();
int bCharging();
}  // namespace PowerStatus
