// Fuzz entry point for a notebook's two files, its text ("Notebooks\1\<name>.txt") and its view
// ("Notebooks\1\Info\<name>.nif"): the first byte is the length of the view file (0..31), then the view,
// then the text. The notebook opens in the notebook editor with the caret and selection inside the text,
// takes an edit, saves, and opens again to the text it saved.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/buffer.h"
#include "base/timers.h"
#include "platform/datafolder.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "runtime/keyqueue.h"
#include "screen/Editor.h"
#include "screen/display.h"
#include "screen/icon.h"
#include "screen/msgbox.h"
#include "screen/notebook.h"

namespace {

// The built-in content, once in each data folder.
void CopyBuiltInContentOnce() {
    static std::string prepared;
    if (prepared == plat::GetDataFolder()) return;
    plat::CopyMissingFiles(plat::GetBuiltInContentFolder(), plat::GetDataFolder());
    prepared = plat::GetDataFolder();
}

std::string NotebookText() {
    return std::string(notebook->GetText(), size_t(notebook->iTextLen()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t view_length = std::min(size - 1, size_t(data[0] % 32));
    const std::string view(reinterpret_cast<const char*>(data) + 1, view_length);
    const std::string text(reinterpret_cast<const char*>(data) + 1 + view_length, size - 1 - view_length);
    CopyBuiltInContentOnce();
    global_settings.Area.SetClamped(1, 0);
    status.SetDefaults();
    status.CrntNotebook.SetText("");
    ResetTimers();
    icon_store.Reset();
    DeleteDisplayObjects();
    InitDisplay();
    InitBufferPools();
    SetReturnWhenIdle(true);
    msgbox_result = MSGBOX_RESULT_OK;  // device message boxes end at once with OK
    InitEditors(1);
    plat::CreateFolder("Notebooks");
    plat::CreateFolder("Notebooks\\1");
    plat::CreateFolder("Notebooks\\1\\Info");
    if (plat::SaveFileAtomically(BuildNotebookPath("Fuzz", -1), text) &&
        plat::SaveFileAtomically(BuildNotebookInfoPath("Fuzz", -1), view) && LoadNotebook("Fuzz", 0) == 1) {
        const int length = notebook->iTextLen();
        if (notebook->m_iCaretLoc < 0 || notebook->m_iCaretLoc > length) __builtin_trap();
        notebook->InsertText("x");
        if (SaveNotebook(1) != 1) __builtin_trap();
        const std::string saved = NotebookText();
        CloseNotebook();
        if (LoadNotebook("Fuzz", 0) != 1 || NotebookText() != saved) __builtin_trap();
        CloseNotebook();
    }
    DeleteNotebookFiles("Fuzz", -1);
    DestroyEditors();
    SetReturnWhenIdle(false);
    DeleteDisplayObjects();
    status.SetDefaults();
    return 0;
}
