// The File Organizer (see menus/fileorg.h).
#include "menus/fileorg.h"

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "base/fncodes.h"
#include "base/function_table.h"
#include "base/io.h"
#include "base/txt.h"
#include "platform/files.h"
#include "platform/hostfolders.h"
#include "platform/text.h"
#include "runtime/globals.h"
#include "screen/filebrws.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "screen/msgbox.h"
#include "screen/progress.h"

namespace {

// Lets the user pick files with the file browser, then copies, moves or deletes them one at a
// time, asking before a file is replaced, moved or deleted. Names travel from the browser to the
// operation as bare names plus one folder, and are joined with a slash when a path is needed. Host
// calls get the names unconverted, while text for the screen goes through the browser's display
// form or code page 1252. The menu rows call the public operations and then draw the menu and its
// prompt again.
constexpr int WIDE_KEY_TYPE = 11;

const char* const ANY_FILE = "*.*\0";

// The files chosen in one folder.
struct SChosenFiles {
    // The path as the browser returned it. File calls and the comparison with the destination use
    // this one, not the display form.
    std::string folder;
    std::string shown;  // the folder's display form
    std::vector<std::string> names;
};

// True means at least one name was chosen: a refused Browse and an empty selection both give
// false. bWriteNeeded is 0 for a copy, which only reads the source, and 1 for a move, which takes
// files out of it.
bool ChooseFiles(int promptId, int bWriteNeeded, SChosenFiles* chosen) {
    std::string folder;
    if (!file_browser.Browse(folder, PLACE_MY_COMPUTER, ANY_FILE, TXT[promptId], bWriteNeeded, 1, 0,
                             in_menu != 0))
        return false;
    // The names have to be taken out now, because ChooseDestination opens the same browser object
    // again.
    for (std::string name; file_browser.GetNextFile(&name);)
        chosen->names.push_back(name);
    chosen->folder = folder;
    chosen->shown = folder;
    file_browser.MakeDisplayPath(chosen->shown);
    return !chosen->names.empty();
}

// The destination folder, or "" when none was chosen or it is the source folder itself.
std::string ChooseDestination(int promptId, const std::string& source) {
    std::string folder;
    if (!file_browser.Browse(folder, PLACE_MY_COMPUTER, ANY_FILE, TXT[promptId], 1, 1, 1, in_menu != 0))
        return "";
    // The paths are compared as plain text. Folding both refusals into "" leaves the callers a
    // single empty() test.
    return folder == source ? "" : folder;
}

// MakeDisplayPath changes its argument, so it works on a copy of the folder; the name is converted
// separately from UTF-8.
std::string Shown(const std::string& folder, const std::string& name) {
    std::string shown = folder;
    file_browser.MakeDisplayPath(shown);
    return shown + "/" + plat::Utf8ToCp1252(name);
}

// The text of textId is used as the format, so it needs exactly one %s for the subject. A long
// path is cut at MAX_MSGBOX_LEN characters, and any answer other than Yes counts as no.
bool AskYesNo(int textId, const std::string& subject) {
    char text[MAX_MSGBOX_LEN + 1];
    std::snprintf(text, sizeof text, TXT[textId], subject.c_str());
    return DeviceMessageBox(MSGBOX_YES_NO, text) == MSGBOX_YES;
}

// Reads the whole folder listing on each call and compares names byte for byte; an empty listing
// gives false.
bool bExists(const std::string& folder, const std::string& name) {
    std::vector<plat::SHostEntry> entries;
    plat::ListHostFolder(folder, entries);
    for (const plat::SHostEntry& entry : entries)
        if (entry.name == name) return true;
    return false;
}

// Tells the user which file an operation left as it was, and why.
void ReportFailure(const char* verb, const std::string& shown_name) {
    char text[MAX_MSGBOX_LEN + 1];
    // The reason comes from the last file error, so this must run before another file call
    // replaces it, or after the saved reason was put back as CopyFiles does.
    std::snprintf(text, sizeof text, "%s could not be %s.\r\n%s", shown_name.c_str(), verb,
                  plat::Utf8ToCp1252(plat::GetLastFileError()).c_str());
    DeviceMessageBox(MSGBOX_OK, text);
}

// A copy that went through is confirmed, with where the files are now.
void TellCopied(int copied, const std::string& destination) {
    std::string shown = destination;
    file_browser.MakeDisplayPath(shown);
    char text[MAX_MSGBOX_LEN + 1];
    std::snprintf(text, sizeof text,
                  copied == 1 ? "%d file is copied to\r\n%s." : "%d files are copied to\r\n%s.", copied,
                  shown.c_str());
    DeviceMessageBox(MSGBOX_OK, text);
}

void AfterOperation() {
    RefreshMenuScreen();
    ShowPromptById(TXT_FILE_ORGANIZER, 0);
}

// Handlers also receive actions other than a selection, so without this kind of test merely
// drawing the row could start a copy.
void OnCopy(int action, int) {
    if (action != MENU_SELECT) return;
    CopyFiles();
    AfterOperation();
}

void OnMove(int action, int) {
    if (action != MENU_SELECT) return;
    MoveFiles();
    AfterOperation();
}

void OnDelete(int action, int) {
    if (action != MENU_SELECT) return;
    DeleteFiles();
    AfterOperation();
}

const MenuItem organizer_rows[] = {
    {OnCopy, -1, 1, 0x00, WIDE_KEY_TYPE, TXT_COPY_FILE, 0},
    {OnMove, -1, 1, 0x03, WIDE_KEY_TYPE, TXT_MOVE_FILE, 0},
    {OnDelete, -1, 1, 0x06, WIDE_KEY_TYPE, TXT_DELETE_FILE, 0},
    {CancelMenuChanges, -1, 1, 0x47, SM_MENU_KEY, TXT_CANCEL, 0},
    {CloseMenu, -1, 1, 0x48, SM_MENU_KEY, TXT_OK, 0},
};
// Checks only the number of rows. Two swapped rows would still compile, yet no longer match
// EFileOrganizerItem.
static_assert(std::size(organizer_rows) == ORGANIZER_ITEMS);
const MenuHeader organizer_menu{MENU_ID_FILE_ORGANIZER, organizer_rows};

int RunFileOrganizerFunction(int, int bExecute) {
    if (bExecute) ShowFileOrganizerMenu();
    return 1;
}

}  // namespace

void ShowFileOrganizerMenu() {
    RunMenuById(&organizer_menu, int(std::size(organizer_rows)), TXT_FILE_ORGANIZER, 1, 1, 0);
}

// A failed file doesn't stop the rest. If the second of three files fails, the first and third are
// still copied, and one message names the second; the count of copied files is shown only when
// nothing failed.
void CopyFiles() {
    SChosenFiles chosen;
    if (!ChooseFiles(TXT_SELECT_THE_FILES_TO_COPY, 0, &chosen)) return;
    const std::string destination = ChooseDestination(TXT_SELECT_DESTINATION_THEN_SELECT, chosen.folder);
    if (destination.empty()) return;
    std::vector<std::string> failed;
    std::string reason;
    int copied = 0;
    {
        // The block ends the popup's life before a result message is shown.
        ProgressPopup busy(TXT_PLEASE_WAIT, 0, PROGRESS_PLAIN, nullptr);
        for (const std::string& name : chosen.names) {
            // A file the user declines to replace counts neither as copied nor as failed, so
            // declining all of them ends without a message.
            if (bExists(destination, name) && !AskYesNo(TXT_ALREADY_EXISTS_DO_YOU, Shown(destination, name)))
                continue;
            if (plat::CopyHostFile(chosen.folder + "/" + name, destination, name, true)) {
                ++copied;
                continue;
            }
            failed.push_back(name);
            // Keeps the first reason, to match the first failed name; later file calls may replace
            // the last error, hence the SetLastFileError before reporting.
            if (reason.empty()) reason = plat::GetLastFileError();
        }
    }
    if (failed.empty()) {
        if (copied > 0) TellCopied(copied, destination);
        return;
    }
    plat::SetLastFileError(reason);
    ReportFailure("copied", chosen.shown + "/" + plat::Utf8ToCp1252(failed.front()));
}

void MoveFiles() {
    SChosenFiles chosen;
    if (!ChooseFiles(TXT_SELECT_THE_FILES_TO_MOVE, 1, &chosen)) return;
    const std::string destination = ChooseDestination(TXT_SELECT_THE_FOLDER_TO, chosen.folder);
    if (destination.empty()) return;
    ProgressPopup busy(TXT_PLEASE_WAIT, 0, PROGRESS_PLAIN, nullptr);
    for (const std::string& name : chosen.names) {
        const std::string shown = chosen.shown + "/" + plat::Utf8ToCp1252(name);
        if (!AskYesNo(TXT_ARE_YOU_SURE_YOU_WANT_TO_MOVE, shown)) continue;
        // Passed on as the replace flag of the move, so it is true only after the user has agreed
        // to the replacement in the next line.
        const bool exists = bExists(destination, name);
        if (exists && !AskYesNo(TXT_ALREADY_EXISTS_DO_YOU, Shown(destination, name))) continue;
        // The existing target is replaced by the rename itself, so a failed move loses neither file.
        if (!plat::MoveHostFile(chosen.folder + "/" + name, destination, name, exists))
            ReportFailure("moved", shown);
    }
}

void DeleteFiles() {
    // The flag lives in the shared browser. It is cleared right after Browse, before the early
    // return, so a cancelled deletion doesn't leave the folder entry on offer in later copies and
    // moves.
    file_browser.m_bOfferFolderDeletion = 1;
    std::string folder;
    const bool chosen = file_browser.Browse(folder, PLACE_MY_COMPUTER, ANY_FILE, TXT[TXT_SELECT_THE_FILES_TO],
                                            1, 1, 0, in_menu != 0);
    file_browser.m_bOfferFolderDeletion = 0;
    if (!chosen) return;
    std::vector<std::string> names;
    for (std::string name; file_browser.GetNextFile(&name);)
        names.push_back(name);
    for (const std::string& name : names) {
        // This entry stands for the folder itself, so the question names the folder and the whole
        // of it is removed, not a file of that name.
        const bool whole_folder = name == DELETE_FOLDER_ENTRY;
        const std::string path = whole_folder ? folder : folder + "/" + name;
        if (!AskYesNo(TXT_ARE_YOU_SURE_YOU_WANT_TO_DELETE, plat::Utf8ToCp1252(path))) continue;
        if (whole_folder) {
            if (!plat::RemoveHostFolder(folder)) ErrorBeep(0);
        } else if (!plat::DeleteHostFile(path)) {
            ReportFailure("deleted", plat::Utf8ToCp1252(path));
        }
    }
}

void RegisterFileOrganizerFunctions() {
    RegisterFunctionHandler(FN_FILE_ORGANIZER, RunFileOrganizerFunction);
}
