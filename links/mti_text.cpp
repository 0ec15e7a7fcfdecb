// Notebook text transfers: a notebook's text to a PC file and a PC text file as a notebook (a copy of the
// text: the notebook file keeps its bytes as they are), or over the transfer link in the text form.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/io.h"
#include "base/txt.h"
#include "base/upcalls.h"
#include "links/mti.h"
#include "links/mti_link.h"
#include "platform/filedialog.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "runtime/keyqueue.h"
#include "screen/Editor.h"
#include "screen/editmenus.h"
#include "screen/filebrws.h"
#include "screen/msgbox.h"
#include "screen/notebook.h"
#include "screen/savefile.h"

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

// Where a notebook's text is saved: the PC save dialog, or the device's own choice; both start in the
// recent "Notebooks" folder and remember the folder chosen.
bool ChooseNotebookSavePath(const char* name, std::string* path) {
    if (!WindowsFilePickerWanted()) return ChooseSaveFile(path, ".txt", RECENT_FOLDER_NOTEBOOKS) == 1;
    char title[256];
    std::snprintf(title, sizeof title, "%s - %s", TXT[TXT_SAVE_NOTEBOOK_TO_DISK], name);
    const plat::SSaveFileRequest request{title, NotebookFilters(), "txt",
                                         GetRecentFolder(RECENT_FOLDER_NOTEBOOKS),
                                         std::string(name) + ".txt"};
    if (!plat::AskSaveFileName(request, path)) return false;
    SetRecentFolder(RECENT_FOLDER_NOTEBOOKS, path->substr(0, path->find_last_of('/')));
    return true;
}

// The text file to load as a notebook: the PC open dialog, or the device's file browser.
bool ChooseNotebookFile(std::string* path) {
    if (!WindowsFilePickerWanted()) {
        char chosen[MAX_BROWSE_PATH + 1];
        if (!BrowseForDeviceFile(chosen, "*.txt", TXT_SELECT_THE_NOTEBOOK_TO_TRANSFER)) return false;
        *path = chosen;
        return true;
    }
    std::vector<std::string> paths;
    const plat::SOpenFilesRequest request{TXT[TXT_LOAD_NOTEBOOK_FROM_DISK], NotebookFilters(),
                                          GetRecentFolder(RECENT_FOLDER_NOTEBOOKS)};
    if (!plat::AskOpenFileNames(request, &paths) || paths.empty()) return false;
    *path = paths.front();
    SetRecentFolder(RECENT_FOLDER_NOTEBOOKS, path->substr(0, path->find_last_of('/')));
    return true;
}

// The notebook to the file the user chose. false when it could not be written.
bool CopyNotebookToFile(const char* name, const std::string& path) {
    std::string text;
    return plat::ReadWholeFile(BuildNotebookPath(name, -1), text, NOTEBOOK_CAPACITY) &&
           plat::SaveHostFileAtomically(path, text);
}

// The notebook to the peer in the text form, then "end" ("?" after a failure).
bool SendNotebookOverLink(const char* name) {
    std::string text;
    if (!plat::ReadWholeFile(BuildNotebookPath(name, -1), text, NOTEBOOK_CAPACITY)) return false;
    CMtiLinkChannel link(mti_link_kind);
    CMtiStreamWriter out(link);
    const int result = SendNotebookText(out, name, text);
    EndLinkTransfer(link, result > 0);
    return result > 0;
}

}  // namespace

int SendNotebookText(CMtiStreamWriter& out, const char* name, const std::string& text) {
    std::string fields(2, '\0');
    fields[0] = 1;
    std::string padded = std::string(name).substr(0, NOTEBOOK_NAME_FIELD_BYTES);
    padded.resize(NOTEBOOK_NAME_FIELD_BYTES, '\0');
    return out.SendTextFile(MTI_FILE_NOTEBOOK, fields + padded, text);
}

int ReceiveNotebookText(CMtiChannel& channel, std::string* text) {
    ZEPH_ASSERT(doing_mti == 4);
    CMtiStreamReader in(channel, MTI_MODE_LOAD, 0);
    SMtiRecord record;
    text->clear();
    for (;;) {
        const int result = in.ParseRecord(record);
        if (result == END_OF_TX) return 1;
        if (result < 0) return result;
        channel.SendSignal(result == 1 ? MTI_ACK : MTI_NAK);
        if (result == 1 && record.letter == 'n') {
            std::erase(record.data, '\0');
            if (text->size() + record.data.size() > size_t(NOTEBOOK_CAPACITY)) return 0;
            *text += record.data;
        }
    }
}

int ExportNotebookText(const char* name) {
    if (test_mode == RANDOM_KEYS_TEST) return 0;
    SaveNotebook(1);
    const bool by_link = bTransferByLink();
    std::string path;
    if (!by_link && !ChooseNotebookSavePath(name, &path)) return 0;
    bool written = false;
    {
        CMtiProgress progress;
        doing_mti = 4;
        written = by_link ? SendNotebookOverLink(name) : CopyNotebookToFile(name, path);
        doing_mti = 0;
    }
    FlushKeyQueue();
    if (!written) {
        MtiErrorBeeps(by_link ? 3 : 1);
        DeviceMessageBox(MSGBOX_OK, TXT[TXT_AN_ERROR_OCCURRED_DURING]);
        return 0;
    }
    if (by_link)
        DeviceMessageBox(MSGBOX_OK, TXT[TXT_MEMORY_TRANSFER_COMPLETE]);
    else
        NoteRecentTransferFile(path);
    return 1;
}

namespace {

// The text of the notebook the user chooses to import, and the name proposed for it. false when there is
// none (cancelled, unreadable: told).
bool TakeNotebookFromFile(std::string* text, std::string* proposed) {
    std::string path;
    if (!ChooseNotebookFile(&path)) return false;
    if (!plat::ReadHostFile(path, *text, NOTEBOOK_CAPACITY)) {
        TellFailure(ErrorOpening(plat::Utf8ToCp1252(path)));
        return false;
    }
    *proposed = ProposedNotebookName(plat::Utf8ToCp1252(path));
    return true;
}

// A notebook from the peer: its name is asked first (declining answers the peer "?"), then the text is
// received. false when nothing was received (told).
bool TakeNotebookFromLink(std::string* name, std::string* text) {
    CMtiLinkChannel link(mti_link_kind);
    *name = AskNotebookName("");
    if (name->empty()) {
        EndLinkTransfer(link, false);
        return false;
    }
    int result = 0;
    {
        CMtiProgress progress;
        doing_mti = 4;
        result = ReceiveNotebookText(link, text);
        doing_mti = 0;
    }
    if (result == 1) return true;
    EndLinkTransfer(link, false);
    // A text larger than a notebook holds is refused as it grows past the notebook's room.
    TellFailure(TXT[result == 0 ? TXT_NOT_ENOUGH_MEMORY_TO_FINISH : TXT_AN_ERROR_OCCURRED_DURING]);
    return false;
}

}  // namespace

int ImportNotebookText() {
    if (test_mode == RANDOM_KEYS_TEST) return 0;
    CloseNotebook();
    const bool by_link = bTransferByLink();
    std::string text;
    std::string name;
    if (by_link) {
        if (!TakeNotebookFromLink(&name, &text)) return 0;
    } else {
        std::string proposed;
        if (!TakeNotebookFromFile(&text, &proposed)) return 0;
        name = AskNotebookName(proposed);
        if (name.empty()) return 0;
    }
    const bool stored = StoreNotebookText(name, text);
    if (!stored) TellFailure(TXT[TXT_AN_ERROR_OCCURRED_DURING]);
    if (stored && by_link) DeviceMessageBox(MSGBOX_OK, TXT[TXT_MEMORY_TRANSFER_COMPLETE]);
    return stored ? 1 : 0;
}
