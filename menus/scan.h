// Stand-in until the switch scanning engine lands.
//
// What the device loop, the window procedure, the key queue, the screen and the device menus use of
// scanning.
#pragma once

#include <vector>

// While set, no switch events are dispatched.
extern int scan_paused;

int GetKeyScanMark(int pos);
void CancelPromptSpeech();
// Puts the scan highlight on a key (scanning active at level 1) so its auditory prompt is spoken.
void SetScanPosition(int level, int row, int column);
void DispatchSwitchEvent();
int bScanInputActive();
void StopScanning();
void ResetDirectedScan();
int ChooseScanMethod(int flags);
void ResetScanTimerIds();
// Puts a switch event into the switch event ring (safe from any thread).
void PostSwitchEvent(int code, int bPressed);
// The scan highlight is taken off the screen around every redraw of a modal screen and put back after
// (nestable); ResumeScanning restarts scanning on the screen now shown.
void SaveScanHighlight();
void RestoreScanHighlight();
void ResumeScanning();
// The scan-block flags of a key of a page (page 0: the core keys) in a grid layout; 1 = a block starts
// there. The stand-in's blocks start at the keys of scan_block_starts (set by tests).
int GetScanBlockFlagsAtKey(int page, int locations, int keyPosition);
extern std::vector<int> scan_block_starts;
