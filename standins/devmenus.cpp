// Stand-in until the access methods, the help viewer and the power status land.
#include "menus/scan.h"

// Gives fixed answers to queries about scanning, switches and power, and ignores requests to
// change them. The exception is GetScanBlockFlagsAtKey, whose answer depends on the positions held
// in scan_block_starts.
int scan_paused = 0;
int mouse_emulation_active = 0;
int head_pointer_active = 0;

int GetKeyScanMark(int) {
    return 1;
}
void CancelPromptSpeech() {}
void SetScanPosition(int, int, int) {}
void DispatchSwitchEvent() {}
int bScanInputActive() {
    return 0;
}
void StopScanning() {}
void ResetDirectedScan() {}
int ChooseScanMethod(int) {
    return -1;
}
void InitInputLineTimers() {}
void SetInputLineTimers() {}
void ResetScanTimerIds() {}
void InitHeadPointerDwell() {}
void InitHelpBuffers(int) {}
void FreeHelpBuffers() {}
void PostSwitchEvent(int, int) {}
void ClearPointerSamples() {}
void FeedPointerPosition(int, int) {}
void SaveScanHighlight() {}
void RestoreScanHighlight() {}
void ResumeScanning() {}

std::vector<int> scan_block_starts;

int GetScanBlockFlagsAtKey(int, int, int keyPosition) {
    // A linear search, so the starts may be unsorted or repeated. With starts 0 and 16, position
    // 16 gives 1 and 17 gives 0.
    for (int start : scan_block_starts)
        if (start == keyPosition) return 1;
    return 0;
}

namespace PowerStatus {
int bBatteryLow() {
    return 0;
}
int bCharging() {
    return 0;
}
}  // namespace PowerStatus
