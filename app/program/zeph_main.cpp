// The zeph executable: the platform's start-up, the data folder, then the device (WinMain).
#include <cstdio>
#include <string>

#include "app/main.h"
#include "platform/app.h"
#include "platform/datafolder.h"
#include "platform/msgbox.h"
#include "platform/text.h"

namespace {

// An error that ends the program goes to the terminal and, where there is a window system, into a box: a
// user who started the program from the desktop has no terminal to read.
void ReportFatalError(const std::string& message, bool bCanShowBox) {
    std::fprintf(stderr, "zeph: %s\n", message.c_str());
    if (bCanShowBox)
        plat::ShowMessageBox(plat::Utf8ToCp1252(message), "ZEPH", plat::MB_OK | plat::MB_ICONERROR);
}

}  // namespace

int main(int argc, char** argv) {
    std::string message;
    if (!plat::HasDisplay(&message)) {
        ReportFatalError(message, false);
        return 1;
    }
    plat::CPlatformApp app(argc, argv);
    if (!plat::InitDataFolder(&message)) {
        ReportFatalError(message, true);
        return 1;
    }
    return WinMain(1);
}
