// Time from a switch event to the scan highlight drawn: a press is posted into the switch event ring and
// the device's idle cycle dispatches it; one-switch auto scanning then frames the next block on the screen
// image (the frame's four strips captured and filled). Prints the median and the spread over many presses.
//
//   build/bench/scan_highlight [PRESSES]      (default 500)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "access/private/scan_machine.h"
#include "access/scan.h"
#include "app/main.h"
#include "base/Settings.h"
#include "base/timers.h"
#include "screen/display.h"
#include "screen/scanframe.h"

int main(int argc, char** argv) {
    InstallUpcalls();
    const int presses = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
    status.SetDefaults();
    status.SpCom.SetClamped(2);
    status.Locations.SetClamped(1);
    status.SelTech.SetClamped(1);
    status.ScanType.SetClamped(2);  // step scan: every press moves the frame one block
    status.ScanBeepVolume.SetClamped(0);
    { CScreenLock lock; }  // the screen image exists before the first frame
    ChooseScanMethod(0);
    std::vector<double> ms;
    for (int i = 0; i < presses; ++i) {
        const auto start = std::chrono::steady_clock::now();
        PostSwitchEvent(SW_LINE0, 1);
        DispatchSwitchEvent();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        PostSwitchEvent(SW_LINE0, 0);
        DispatchSwitchEvent();
    }
    std::sort(ms.begin(), ms.end());
    int x = 0, y = 0, w = 0, h = 0;
    GetScanHighlightRect(&x, &y, &w, &h);
    std::printf(
        "switch event to highlight drawn: median %.3f ms, 95%% %.3f ms, max %.3f ms over %d presses "
        "(last frame %d,%d %dx%d)\n",
        ms[ms.size() / 2], ms[ms.size() * 95 / 100], ms.back(), presses, x, y, w, h);
    return 0;
}
