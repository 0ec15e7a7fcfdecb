// Stand-in until the device menus and access methods land.
//
// What the device loop, the window procedure and the key queue use of scanning, switches, the head
// pointer, the status keys, the help viewer and the device message boxes.
#pragma once

#include <cstdint>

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
int bStatusBarHasItems();
void StopScanning();
void ResetDirectedScan();
int ChooseScanMethod(int flags);
void InitInputLineTimers();
void SetInputLineTimers();
void ResetScanTimerIds();
void InitHeadPointerDwell();
void InitHelpBuffers(int bClear);
void FreeHelpBuffers();
void FreeProgressImages();
// Device-style message box: type 1 OK (returns 1), type 2 NO/YES (6 for YES, 0 for NO).
int DeviceMessageBox(int type, const char* text);
void PostSwitchEvent(int code, int bPressed);
void ClearPointerSamples();
void FeedPointerPosition(int x, int y);
// The item of the open device menu under a point, or 0xFFFF.
int HitTestMenuItem(int x, int y);

namespace CStatusKeyMenu {
// The status key under a point (216 + index), -1 none.
int HitTest(int x, int y);
}  // namespace CStatusKeyMenu

namespace PowerStatus {
int bBatteryLow();
int bCharging();
}  // namespace PowerStatus
