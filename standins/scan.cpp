// Stand-in until the switch scanning engine lands.
#include "menus/scan.h"

// Answers the scanning calls as if no scan were running: input inactive, no method chosen (-1).
int scan_paused = 0;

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
void ResetScanTimerIds() {}
void PostSwitchEvent(int, int) {}
void SaveScanHighlight() {}
void RestoreScanHighlight() {}
void ResumeScanning() {}

std::vector<int> scan_block_starts;

// Gives 1 only for a position listed in scan_block_starts, so an empty list gives 0 throughout.
int GetScanBlockFlagsAtKey(int, int, int keyPosition) {
    for (int start : scan_block_starts)
        if (start == keyPosition) return 1;
    return 0;
}
