// The zeph executable. Until the device window exists it starts the runtime services (scratch buffers, data
// folder, reporting, global settings, the timer thread) and shuts them down again in order.
#include <cstdio>
#include <string>

#include "platform/app.h"
#include "platform/beep.h"
#include "platform/datafolder.h"
#include "runtime/GlobalSettings.h"
#include "runtime/buffer.h"
#include "runtime/io.h"
#include "runtime/timers.h"

int main(int argc, char** argv) {
    InitBufferPools();
    plat::CPlatformApp app(argc, argv);
    std::string message;
    if (!plat::InitDataFolder(&message)) {
        std::fprintf(stderr, "zeph: %s\n", message.c_str());
        return 1;
    }
    InitReporting();
    global_settings.Read(&message);
    StartTimerThread();

    StopTimerThread();
    plat::StopSound();
    return 0;
}
