// Notebook text transfers: a notebook's text to a PC file and a PC text file as a notebook. On the PC the
// transfer is a copy of the text; the notebook file keeps its bytes as they are.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/io.h"
#include "base/txt.h"
#include "links/mti.h"
#include "menus/msgbox.h"
#include "platform/filedialog.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "screen/Editor.h"
#include "screen/editmenus.h"
#include "screen/notebook.h"

namespace {

std::vector<plat::SFileFilter> NotebookFilters() {
    return {{TXT[TXT_NOTEBOOK_FILES], "*.txt"}, {"All Files", "*.*"}};
}

void TellFailure(const std::string& text) {
    ErrorBeep(1);
    DeviceMessageBox(MSGBOX_OK, text.c_str());
}

std::string ErrorOpening(const std::string& path) {
    char text[512];
    std::snprintf(text, sizeof text, TXT[TXT_ERROR_OPENING_FILE], path.c_str());
    return text;
}

// The file's name without folder and extension, at most a notebook name long.
std::string ProposedNotebookName(const std::string& hostPath) {
    const size_t slash = hostPath.find_last_of("/\\");
    std::string name = hostPath.substr(slash == std::string::npos ? 0 : slash + 1);
    name = name.substr(0, name.rfind('.'));
    return name.substr(0, MAX_NOTEBOOK_NAME);
}

// The name of the new notebook; "" when the user cancels or keeps an existing notebook.
std::string AskNotebookName(const std::string& proposed) {
    std::string name = proposed;
    if (!SpellFileName(&name, MAX_NOTEBOOK_NAME, TXT_SPELL_NAME_FOR_NOTEBOOK)) return "";
    if (plat::FileExists(BuildNotebookPath(name.c_str(), -1)) &&
        DeviceMessageBox(MSGBOX_YES_NO, TXT[TXT_THIS_NOTEBOOK_ALREADY_EXISTS]) != MSGBOX_YES)
        return "";
    return name;
}

// The notebook's text in place of any old one (whose view state goes with it).
bool StoreNotebookText(const std::string& name, const std::string& text) {
    const std::string path = BuildNotebookPath(name.c_str(), -1);
    const std::string folder = path.substr(0, path.find_last_of('\\'));
    if (!plat::CreateFolder(folder)) return false;
    plat::SetFileAttributes(path, 0);
    if (!plat::SaveFileAtomically(path, text)) return false;
    plat::DeleteFile(BuildNotebookInfoPath(name.c_str(), -1));
    return true;
}

}  // namespace

int ExportNotebookText(const char* name) {
    if (test_mode == RANDOM_KEYS_TEST) return 0;
    SaveNotebook(1);
    char title[256];
    std::snprintf(title, sizeof title, "%s - %s", TXT[TXT_SAVE_NOTEBOOK_TO_DISK], name);
    std::string path;
    const plat::SSaveFileRequest request{title, NotebookFilters(), "txt", "", std::string(name) + ".txt"};
    if (!plat::AskSaveFileName(request, &path)) return 0;
    std::string text;
    bool written = false;
    {
        CMtiProgress progress;
        doing_mti = 4;
        written = plat::ReadWholeFile(BuildNotebookPath(name, -1), text, NOTEBOOK_CAPACITY) &&
                  plat::SaveHostFileAtomically(path, text);
        doing_mti = 0;
    }
    if (!written) TellFailure(TXT[TXT_AN_ERROR_OCCURRED_DURING]);
    return written ? 1 : 0;
}

int ImportNotebookText() {
    if (test_mode == RANDOM_KEYS_TEST) return 0;
    CloseNotebook();
    std::vector<std::string> paths;
    const plat::SOpenFilesRequest request{TXT[TXT_LOAD_NOTEBOOK_FROM_DISK], NotebookFilters(), ""};
    if (!plat::AskOpenFileNames(request, &paths) || paths.empty()) return 0;
    const std::string& path = paths.front();
    std::string text;
    if (!plat::ReadHostFile(path, text, NOTEBOOK_CAPACITY)) {
        TellFailure(ErrorOpening(path));
        return 0;
    }
    const std::string name = AskNotebookName(ProposedNotebookName(path));
    if (name.empty()) return 0;
    const bool stored = StoreNotebookText(name, text);
    if (!stored) TellFailure(TXT[TXT_AN_ERROR_OCCURRED_DURING]);
    return stored ? 1 : 0;
}
