// Time from a serial-keys key-down frame written on the unit's side of a pseudo-terminal to the key drawn
// pressed in the screen image: the port's reader thread wakes, parses the frame, posts the key and asks for
// the pressed look, which the timer thread draws one timer unit later, as it does for a touch. Each press is
// followed by its key-up frame and the wait for the released look. Prints the median and the spread.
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

#include "access/iocom.h"
#include "app/main.h"
#include "base/Settings.h"
#include "base/timers.h"
#include "platform/serialport.h"
#include "runtime/globals.h"
#include "runtime/keyqueue.h"
#include "screen/display.h"

namespace {

constexpr int PRESSED_KEY = 0x12;

bool Write(int fd, const std::string& bytes) {
    return write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
}

template <typename Predicate>
void WaitFor(Predicate done) {
    while (!done())
        std::this_thread::yield();
}

}  // namespace

int main(int argc, char** argv) {
    InstallUpcalls();
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return 1;
    plat::SetSerialPortDevice("COM1", ptsname(master));
    status.SetDefaults();
    status.SpCom.SetClamped(2);  // the core keys: the key area's layout is status.Locations
    starting_up = 0;
    { CScreenLock lock; }  // the screen image exists before the first press
    AllocTimerOnce(&key_animation_timer);
    StartTimerThread();
    CSerialKeys unit;
    if (!unit.Open("COM1", 9600, 1)) return 1;
    std::vector<double> ms;
    for (int i = 0; i < frames; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (!Write(master, std::string("\xFF\x40", 2) + char(PRESSED_KEY))) return 1;
        WaitFor([] { return key_image_pressed == 1; });
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (pressed_key_location != PRESSED_KEY) return 1;
        if (!Write(master, std::string("\xFF\x20", 2) + char(PRESSED_KEY))) return 1;
        WaitFor([] { return key_image_pressed == 0; });
        FlushKeyQueue();
    }
    unit.ClosePort(1);
    StopTimerThread();
    close(master);
    std::sort(ms.begin(), ms.end());
    std::printf(
        "serial-keys key frame to key drawn pressed: median %.3f ms, 95%% %.3f ms, max %.3f ms over %d "
        "frames\n",
        ms[ms.size() / 2], ms[ms.size() * 95 / 100], ms.back(), frames);
    return 0;
}
