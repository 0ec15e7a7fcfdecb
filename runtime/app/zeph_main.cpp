// The zeph executable: the platform's start-up, the data folder, then the device (WinMain).
#include <cstdio>
#include <string>

#include "platform/app.h"
#include "platform/datafolder.h"
#include "runtime/main.h"

int main(int argc, char** argv) {
    std::string message;
    if (!plat::HasDisplay(&message)) {
        std::fprintf(stderr, "zeph: %s\n", message.c_str());
        return 1;
    }
    plat::CPlatformApp app(argc, argv);
    if (!plat::InitDataFolder(&message)) {
        std::fprintf(stderr, "zeph: %s\n", message.c_str());
        return 1;
    }
    return WinMain(1);
}
