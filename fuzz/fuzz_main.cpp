// The start-up of every fuzz program: what the test main does for a test, once per process. The device
// runs headless (offscreen toolkit, no sound) in a fresh temporary data folder (the working directory),
// removed at exit; every message box takes its default answer.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/function_registry.h"
#include "app/main.h"
#include "platform/app.h"
#include "platform/datafolder.h"
#include "platform/msgbox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::string data_folder;

void RemoveDataFolder() {
    std::error_code error;
    std::filesystem::current_path(std::filesystem::temp_directory_path(error), error);
    if (!data_folder.empty()) std::filesystem::remove_all(data_folder, error);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("ZEPH_AUDIO", "null", 0);
    // Kept to the end of the process: the device's global fonts and surfaces go after it.
    static plat::CPlatformApp* const app = new plat::CPlatformApp(*argc, *argv);
    (void)app;
    RegisterAllFunctions();
    InstallUpcalls();
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zeph-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data()) || !plat::SetDataFolder(pattern)) std::abort();
    data_folder = pattern;
    std::atexit(RemoveDataFolder);
    plat::SetMessageBoxHook(
        [](const plat::SMessageBoxRequest& request) { return plat::GetDefaultAnswer(request.flags); });
    // One input of one byte before the time limit of the inputs runs: what a target sets up once (the
    // toolkit's font database, built-in content copied to the data folder) takes seconds on a busy machine
    // and made first inputs time out.
    const uint8_t warm_up = 0;
    LLVMFuzzerTestOneInput(&warm_up, 1);
    return 0;
}
