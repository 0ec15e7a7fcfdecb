// Fuzz entry point for "registry.ini" as the program's preferences read it at every start: the window
// position, the preferences, the icon display size, the recent files and the install entries. Any bytes
// give a window position of the window's size (or none, leaving the rectangle as it was) and no undefined
// arithmetic.
#include <cstddef>
#include <cstdint>
#include <string>

#include "pctools/prefs.h"
#include "platform/files.h"
#include "platform/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!plat::SaveFileAtomically("registry.ini", std::string(reinterpret_cast<const char*>(data), size)))
        return 0;
    plat::ReloadRegistry();
    InitRegistryKey();
    WindowRect rect{1, 2, 3, 4};
    if (LoadSaveWindowPosition(&rect, 1)) {
        if (rect.right != rect.left + 799 || rect.bottom != rect.top + 599) __builtin_trap();
    } else if (rect.left != 1 || rect.right != 3) {
        __builtin_trap();
    }
    for (int preference = 0; preference < PREF_COUNT; ++preference)
        GetPreference(EPreference(preference));
    TogglePreference(PREF_SHOW_LABELS);
    GetIconDisplaySize();
    GetRecentFile(IDM_EMAIL_MTI);
    GetMyDocsDir();
    GetInstallLocation();
    GetProgramName();
    return 0;
}
