// Choosing, remembering and starting the graphics program for screen captures.
#include "pctools/graphics.h"

#include "base/txt.h"
#include "pctools/ATtools.h"
#include "pctools/extprog.h"
#include "pctools/prefs.h"
#include "platform/filedialog.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "screen/filebrws.h"

namespace {

constexpr const char* EXTENSION_VALUE = ".BMP";
constexpr const char* SYSTEM_PICTURE_OPENER = "xdg-open";
void Tell(const std::string& text) {
    ShowMessageBox(text, "", plat::MB_OK | plat::MB_ICONINFORMATION);
}

// The capture is on disk even when no program shows it: the user is told where.
void TellNotShown(int text_id, const std::string& dump) {
    Tell(std::string(TXT[text_id]) + "\n\nThe screen capture is saved as " + dump + ".");
}

// The program becomes the registered one unless it is that already. The registry is asked each time (a
// value read earlier may have been dropped since, its program having gone).
void RegisterGraphicsProgram(const std::string& program) {
    std::string registered;
    if (!GetGraphicsProgram(&registered) || registered != program) SetGraphicsProgram(program);
}

}  // namespace

bool GetGraphicsProgram(std::string* path) {
    return GetExtensionProgram(EXTENSION_VALUE, path);
}

bool SetGraphicsProgram(const std::string& path) {
    return SetExtensionProgram(EXTENSION_VALUE, path);
}

bool FindSystemPaint(std::string* path, bool bAsk) {
    *path = plat::FindProgramOnPath(SYSTEM_PICTURE_OPENER);
    // Without an opener there is nothing to offer: the caller lets the user choose a program.
    if (path->empty()) return false;
    if (!bAsk) return SetGraphicsProgram(*path);
    const int answer =
        ShowMessageBox(TXT[TXT_BITMAP_WILL_BE_DISPLAYED], "", plat::MB_YESNO | plat::MB_ICONINFORMATION);
    if (answer == plat::IDYES) {
        ChooseGraphicsProgram(path);
        return true;
    }
    RegisterGraphicsProgram(*path);
    return true;
}

bool ChooseGraphicsProgram(std::string* path) {
    std::string current;
    if (!GetGraphicsProgram(&current)) current = plat::FindProgramOnPath(SYSTEM_PICTURE_OPENER);
    plat::SOpenFilesRequest request;
    request.title = TXT[TXT_SELECT_A_GRAPHICS_PROGRAM];
    request.filters = {{TXT[TXT_GRAPHICS_PROGRAMS], "*"}};
    request.start_folder = GetProgramFilesDir();  // programs are installed beside this one
    request.default_name = current;               // the program that shows captures now is offered
    std::string chosen;
    if (!plat::AskOpenFileName(request, &chosen)) return false;
    if (chosen != current) SetGraphicsProgram(chosen);
    *path = chosen;
    return true;
}

void OpenScreenDumpInGraphicsProgram() {
    if (!SaveScreenCapture()) {
        Tell(TXT[TXT_ERROR_CREATING_SCREEN_PRINT]);
        return;
    }
    const std::string dump = plat::ResolvePathOrEmpty("BMP\\SCREENDUMP.BMP");
    std::string program;
    if (!GetGraphicsProgram(&program) && !FindSystemPaint(&program, true)) ChooseGraphicsProgram(&program);
    if (program.empty()) {
        TellNotShown(TXT_CANNOT_LOCATE_GRAPHICS_PROGRAM_TO, dump);
        return;
    }
    RegisterGraphicsProgram(program);
    plat::StartProgramWatched("\"" + program + "\" \"" + dump + "\"",
                              [dump] { TellNotShown(TXT_CANNOT_OPEN_GRAPHICS_PROGRAM, dump); });
}
