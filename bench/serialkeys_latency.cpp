// Time from a serial-keys key frame written on the unit's side of a pseudo-terminal to the key waiting in
// the device's key queue: the port's reader thread wakes, parses the frame and posts the key (what a touch
// delivers to the device loop). Prints the median and the spread over many frames.
//
//   build/bench/serialkeys_latency [FRAMES]      (default 1000)
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "menus/iocom.h"
#include "platform/serialport.h"
#include "runtime/Settings.h"
#include "runtime/globals.h"
#include "runtime/keyqueue.h"

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return 1;
    plat::SetSerialPortDevice("COM1", ptsname(master));
    status.SetDefaults();
    starting_up = 0;
    CSerialKeys unit;
    if (!unit.Open("COM1", 9600, 1)) return 1;
    std::vector<double> ms;
    constexpr int KEY = 5;
    for (int i = 0; i < frames; ++i) {
        const std::string frame = i % 2 ? "\xFF\x20\x05" : "\xFF\x40\x05";
        const auto start = std::chrono::steady_clock::now();
        if (write(master, frame.data(), frame.size()) != ssize_t(frame.size())) return 1;
        while (GetQueuedKeyCount() == 0)
            std::this_thread::yield();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if ((PopKeyEvent(1) & 0xFF) != KEY) return 1;
    }
    unit.ClosePort(1);
    close(master);
    std::sort(ms.begin(), ms.end());
    std::printf(
        "serial-keys key frame to key queued: median %.3f ms, 95%% %.3f ms, max %.3f ms over %d frames\n",
        ms[ms.size() / 2], ms[ms.size() * 95 / 100], ms.back(), frames);
    return 0;
}
