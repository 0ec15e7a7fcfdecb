// Notebooks: files, loading, saving, listing and the notebook function codes.
#include "screen/notebook.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/crt.h"
#include "base/fncodes.h"
#include "base/function_table.h"
#include "base/io.h"
#include "base/msgtext.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "runtime/sysmsg.h"
#include "screen/Editor.h"
#include "screen/msgbox.h"
#include "screen/page.h"
#include "speech/speech.h"
#include "vocab/wordpred.h"

// Allowed in names besides letters, digits and the space. Names become file names in
// BuildNotebookPath, so path separators, dots and wildcards have to stay out of this list. "\221"
// is a single byte, 0x91, written in octal.
const char* const NOTEBOOK_NAME_CHARACTERS = "$\221^-_{}~!#()";
// Mirrors the read-only attribute of the open notebook's file, and is 0 when none is open.
// SaveNotebook goes by it and writes no text while it is set.
int notebook_locked = 0;

namespace {

// Three 32-bit numbers of 4 bytes each: top, anchor, caret.
constexpr int VIEW_STATE_BYTES = 12;
constexpr const char* NO_NOTEBOOK_OPEN = "No notebook open";

// The view as last loaded or saved: top-line offset, selection anchor, caret.
struct SViewState {
    // A text offset, not a line number; ApplyViewState turns it back into a line with
    // LineOfOffset.
    int32_t top = 0;
    int32_t anchor = 0;
    int32_t caret = 0;
    bool operator==(const SViewState&) const = default;
};
SViewState saved_view;
// The text as last loaded or saved; a save compares the whole text, so every change is seen.
std::string saved_text;

std::string NotebookFolder(int area) {
    return "Notebooks\\" + std::to_string(AreaOrCurrent(area));
}

// Points at the setting's own text, which changes when CrntNotebook is set. Functions that may be
// handed this pointer copy the name before they close or forget the notebook.
const char* OpenName() {
    return status.CrntNotebook;
}

SViewState CurrentView() {
    // Without a selection the anchor is the caret.
    const int caret = notebook->m_iCaretLoc;
    return {notebook->GetLineStart(), notebook->iSelAnchor() < 0 ? caret : notebook->iSelAnchor(), caret};
}

bool bIsNameCharacter(uint8_t c) {
    if (c == ' ' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    // The accented letters of Latin-1; 0xD7 and 0xF7 among them are the multiplication and
    // division signs.
    if (c >= 0xC0 && c != 0xD7 && c != 0xF7) return true;
    // strchr also finds the terminating zero of the list, hence the separate test of c.
    return std::strchr(NOTEBOOK_NAME_CHARACTERS, c) != nullptr && c != 0;
}

std::string EditorText() {
    return std::string(notebook->GetText(), size_t(notebook->iTextLen()));
}

// Writes each number low byte first, so the file doesn't depend on the processor: a caret of 300
// (0x12C) becomes 2C 01 00 00.
bool WriteViewState(const SViewState& view) {
    uint8_t bytes[VIEW_STATE_BYTES];
    const int32_t values[3] = {view.top, view.anchor, view.caret};
    for (int i = 0; i < 3; ++i)
        for (int b = 0; b < 4; ++b)
            bytes[i * 4 + b] = uint8_t(uint32_t(values[i]) >> (8 * b));
    // CreateNotebook makes only the area's folder, so Info may not exist yet.
    plat::CreateFolder(NotebookFolder(-1) + "\\Info");
    const bool written =
        plat::SaveFileAtomically(BuildNotebookInfoPath(OpenName(), -1),
                                 std::string_view(reinterpret_cast<char*>(bytes), sizeof bytes));
    ZEPH_ASSERT(written);
    return written;
}

// A notebook that is there but cannot be read whole (too large for the notebook window, not a regular
// file) stays as it is, unopened; the user is told why.
void TellNotebookNotOpened(const char* name, int bQuiet) {
    // Fetched first, before another file operation can replace the error.
    const std::string reason = plat::GetLastFileError();
    ZLOG_WARN(plat::ELogChannel::SCREEN, "notebook %s not opened: %s", name, reason.c_str());
    // Quiet loads come from CopyNotebook and ReopenAreaNotebook; they get a system message instead
    // of a box that waits for an answer.
    if (bQuiet) {
        char text[SYSMSG_MAX_LEN + 1];
        std::snprintf(text, sizeof text, "The notebook %s could not be opened.", name);
        ShowSysMsg(text);
        return;
    }
    const std::string text =
        std::string("The notebook ") + name + " could not be opened; it is kept as it is.\n\n" + reason;
    DeviceMessageBox(MSGBOX_OK, text.c_str());
}

// Leaves *view alone when the file is missing or isn't exactly 12 bytes long; LoadNotebook then
// starts at the top of the text.
bool ReadViewState(const char* name, SViewState* view) {
    std::string bytes;
    if (!plat::ReadWholeFile(BuildNotebookInfoPath(name, -1), bytes, VIEW_STATE_BYTES) ||
        bytes.size() != VIEW_STATE_BYTES)
        return false;
    int32_t values[3];
    for (int i = 0; i < 3; ++i) {
        uint32_t value = 0;
        // Each byte goes through uint8_t first: a signed char of 0x80 or more would spread its
        // sign over the higher bytes.
        for (int b = 0; b < 4; ++b)
            value |= uint32_t(uint8_t(bytes[size_t(i * 4 + b)])) << (8 * b);
        values[i] = int32_t(value);
    }
    *view = {values[0], values[1], values[2]};
    return true;
}

// The text may be shorter than when the view was saved, so offsets are limited to it: with 100
// characters, a caret of 300 becomes 100. A negative anchor means no selection.
void ApplyViewState(const SViewState& view) {
    const int length = notebook->iTextLen();
    const int caret = std::clamp(int(view.caret), 0, length);
    const int anchor = view.anchor < 0 ? caret : std::min(int(view.anchor), length);
    notebook->SetSelection(anchor, caret);
    notebook->SetTopLine(notebook->LineOfOffset(std::clamp(int(view.top), 0, length)));
}

bool bIsReadOnly(const std::string& path) {
    const uint32_t attributes = plat::GetFileAttributes(path);
    // A missing file counts as not read-only; its invalid attribute value must not be tested for
    // flags.
    return attributes != plat::FILE_ATTR_INVALID && (attributes & plat::FILE_ATTR_READONLY);
}

// Clears the name and all that was remembered with it. The editor's text and the focus are left to
// the callers.
void ForgetOpenNotebook() {
    status.CrntNotebook.SetText("");
    notebook_locked = 0;
    saved_text.clear();
    saved_view = {};
}

bool bNotebookExists(const char* name) {
    return plat::FileExists(BuildNotebookPath(name, -1));
}

}  // namespace

int bIsValidNotebookName(const char* name) {
    const size_t length = name ? std::strlen(name) : 0;
    if (length == 0 || length > MAX_NOTEBOOK_NAME) return 0;
    for (size_t i = 0; i < length; ++i)
        if (!bIsNameCharacter(uint8_t(name[i]))) return 0;
    return 1;
}

// An invalid name gives an empty path, which callers test instead of checking the name again. Area
// 2 and "Diary" give "Notebooks\2\Diary.txt".
std::string BuildNotebookPath(const char* name, int area) {
    if (!bIsValidNotebookName(name)) return "";
    return NotebookFolder(area) + "\\" + name + ".txt";
}

std::string BuildNotebookInfoPath(const char* name, int area) {
    if (!bIsValidNotebookName(name)) return "";
    return NotebookFolder(area) + "\\Info\\" + name + ".nif";
}

int bNotebookOpen() {
    return OpenName()[0] != 0;
}

// Compares the text alone; a moved caret or a scrolled view is no change.
int bNotebookChanged() {
    return notebook && bNotebookOpen() && EditorText() != saved_text;
}

int bIsNotebookLocked(const char* name) {
    const std::string path = BuildNotebookPath(name, -1);
    return !path.empty() && bIsReadOnly(path) ? 1 : 0;
}

// Deletes a locked notebook too, by clearing its attributes first. A caller that respects the
// lock, as DeleteNotebook does, must check it beforehand. The result tells of the text file only,
// since a view file need not exist.
int DeleteNotebookFiles(const char* name, int area) {
    const std::string path = BuildNotebookPath(name, area);
    if (path.empty()) return 0;
    plat::SetFileAttributes(path, 0);
    const bool deleted = plat::DeleteFile(path);
    plat::DeleteFile(BuildNotebookInfoPath(name, area));
    return deleted ? 1 : 0;
}

// Checks and reads the file before it changes any state, so a failed load leaves the open notebook
// in place. It doesn't save what the editor holds: OpenNotebook and CreateNotebook close the old
// notebook first.
int LoadNotebook(const char* name, int bQuiet) {
    const std::string path = BuildNotebookPath(name, -1);
    std::string text;
    if (path.empty() || !plat::FileExists(path)) return 0;
    if (!plat::ReadWholeFile(path, text, NOTEBOOK_CAPACITY)) {
        TellNotebookNotOpened(name, bQuiet);
        return 0;
    }
    const std::string kept_name = name;  // name may be the setting that changes below
    status.CrntNotebook.SetText(kept_name.c_str());
    if (!bQuiet) {
        ClearPredictionList();
        status.WhichEdit.SetClamped(1);
        FocusEditor(1);
    }
    {
        CEditorUpdate update;
        // The previous notebook's lock must not carry over; the new one is read from the file
        // after the block.
        notebook_locked = 0;
        notebook->SetBlockMarking(false);
        notebook->SetSelection(0, -1);
        notebook->DeleteSelection();
        notebook->InsertDisplayText(text.data(), int(text.size()));
        // Otherwise an undo could bring the previous notebook's text into this one.
        notebook->ClearUndoBuffers();
        SViewState view;
        if (!ReadViewState(kept_name.c_str(), &view)) view = {};
        ApplyViewState(view);
        // Kept as read, before any limiting. If ApplyViewState had to move an offset, the next
        // save sees a difference and writes the corrected view.
        saved_view = view;
    }
    notebook_locked = bIsReadOnly(path) ? 1 : 0;
    ClearPageReturn();
    // Taken from the editor, not from the file, so that a text the editor stores differently
    // doesn't count as changed right after loading.
    saved_text = EditorText();
    return 1;
}

// Returns 0 only when the user declines to save. The view is written first and without asking,
// even for a locked notebook.
int SaveNotebook(int bNoConfirm) {
    if (!bNotebookOpen() || !notebook) return 1;
    const SViewState view = CurrentView();
    if (!(view == saved_view) && WriteViewState(view)) saved_view = view;
    const std::string text = EditorText();
    if (notebook_locked) {
        ZEPH_ASSERT(text == saved_text);
        saved_text = text;
        return 1;
    }
    if (text == saved_text) return 1;
    // A MSGBOX_YES_NO box returns MSGBOX_YES (6) or 0, not one of the MSGBOX_RESULT values.
    if (!bNoConfirm &&
        DeviceMessageBox(MSGBOX_YES_NO, "The notebook has changed. Do you want to save changes?") !=
            MSGBOX_YES)
        return 0;
    const bool written = plat::SaveFileAtomically(BuildNotebookPath(OpenName(), -1), text);
    if (!ZEPH_ASSERT(written)) return 1;
    saved_text = text;
    return 1;
}

// SaveNotebook builds its path from the open name, so it must run before ForgetOpenNotebook. The
// notebook closes whatever the user answers; NO drops the changes.
int CloseNotebook() {
    if (!bNotebookOpen()) return 0;
    notebook->ClearUndoBuffers();
    SaveNotebook(0);
    ForgetOpenNotebook();
    status.WhichEdit.SetClamped(0);
    FocusEditor(0);
    ClearPageReturn();
    return 1;
}

// WhichEdit 0 is the workspace and 1 the notebook. Only the step to the notebook needs one to be
// open.
int ToggleNotebookWindow() {
    ZEPH_ASSERT(workspace->bIsVisible() || notebook->bIsVisible());
    if (crntedit == workspace) {
        if (!bNotebookOpen()) {
            ErrorBeep(0);
            ShowSysMsg(NO_NOTEBOOK_OPEN);
            return 0;
        }
        status.WhichEdit.SetClamped(1);
        FocusEditor(1);
    } else {
        status.WhichEdit.SetClamped(0);
        FocusEditor(0);
    }
    return 1;
}

// Reads the file, not the editor, so unsaved changes aren't spoken. If the speech buffer refuses a
// character, the text taken so far is still flushed.
int SpeakNotebook(const char* name) {
    if (!name || !name[0]) return ErrorBeep(0) - 1;
    std::string text;
    const std::string path = BuildNotebookPath(name, -1);
    if (path.empty() || !plat::ReadWholeFile(path, text, NOTEBOOK_CAPACITY)) return 0;
    for (const char c : text)
        if (SpeechPutChar(uint8_t(c)) < 0) break;
    FlushSpeechText(1);
    return 1;
}

int OpenNotebook(const char* name) {
    // Copied because closing clears the open name, which the argument may point to. After a failed
    // open no notebook is open.
    const std::string wanted = name ? name : "";
    CloseNotebook();
    if (wanted.empty() || !LoadNotebook(wanted.c_str(), 0)) return ErrorBeep(0) - 1;
    return 1;
}

int PrintNotebook() {
    if (bNotebookOpen()) return 1;
    ErrorBeep(0);
    ShowSysMsg(NO_NOTEBOOK_OPEN);
    return 0;
}

// The open notebook is closed before the name is looked up, so it stays closed even when 0 is
// returned for an existing name. A replacement doesn't count against MAX_NOTEBOOKS.
int CreateNotebook(const char* name, int bReplace) {
    if (!bIsValidNotebookName(name)) return 0;
    const std::string wanted = name;
    CloseNotebook();
    if (bNotebookExists(wanted.c_str())) {
        if (!bReplace) return 0;
        DeleteNotebookFiles(wanted.c_str(), -1);
    } else if (ListNotebooks(nullptr, -1) >= MAX_NOTEBOOKS) {
        ErrorBeep(0);
        ShowSysMsg("The maximum number of notebooks already exist!");
        return 0;
    }
    plat::CreateFolder("Notebooks");
    plat::CreateFolder(NotebookFolder(-1));
    // LoadNotebook opens only files that exist, so an empty one is written first.
    if (!ZEPH_ASSERT(plat::SaveFileAtomically(BuildNotebookPath(wanted.c_str(), -1), ""))) return 0;
    return LoadNotebook(wanted.c_str(), 0);
}

int RenameNotebook(const char* from, const char* to) {
    const std::string old_path = BuildNotebookPath(from, -1);
    const std::string new_path = BuildNotebookPath(to, -1);
    if (old_path.empty() || new_path.empty() || bIsReadOnly(old_path) || !plat::FileExists(old_path))
        return 0;
    if (std::strcmp(from, to) == 0) return 1;
    // A change of case alone, "diary" to "Diary", finds its own file under the new name, so the
    // test is skipped for it.
    if (StrCmpNoCase(from, to) != 0 && plat::FileExists(new_path)) return 0;
    const bool is_open = StrCmpNoCase(from, OpenName()) == 0;
    const std::string new_name = to;
    // Saved under the old name, so that the move takes the latest text along.
    if (is_open) SaveNotebook(1);
    if (!plat::MoveFile(old_path, new_path)) return 0;
    plat::DeleteFile(BuildNotebookInfoPath(from, -1));
    if (is_open) {
        status.CrntNotebook.SetText(new_name.c_str());
        // No real view matches these values, so the next save writes a view file under the new
        // name.
        saved_view = {-1, -1, -1};
    }
    return 1;
}

int CopyNotebook(const char* name, int area, const char* newName, int bReplace) {
    const std::string from = BuildNotebookPath(name, -1);
    const std::string to = BuildNotebookPath(newName, area);
    if (from.empty() || to.empty() || !plat::FileExists(from)) return 0;
    // A notebook can't be copied onto itself.
    if (AreaOrCurrent(area) == AreaOrCurrent(-1) && StrCmpNoCase(name, newName) == 0) return 0;
    if (plat::FileExists(to)) {
        if (!bReplace || bIsReadOnly(to)) return 0;
    } else if (ListNotebooks(nullptr, area) >= MAX_NOTEBOOKS) {
        return 0;
    }
    plat::CreateFolder("Notebooks");
    plat::CreateFolder(NotebookFolder(area));
    if (!plat::CopyFile(from, to, false)) return 0;
    // A copied file takes over the read-only attribute; the copy of a locked notebook starts
    // unlocked.
    plat::SetFileAttributes(to, plat::GetFileAttributes(to) & ~plat::FILE_ATTR_READONLY);
    plat::DeleteFile(BuildNotebookInfoPath(newName, area));
    // A copy onto the open notebook shows the copied text, so a later save cannot write the old one back.
    if (AreaOrCurrent(area) == AreaOrCurrent(-1) && StrCmpNoCase(newName, OpenName()) == 0)
        LoadNotebook(OpenName(), 1);
    return 1;
}

int DeleteNotebook(const char* name) {
    const std::string path = BuildNotebookPath(name, -1);
    if (path.empty() || !plat::FileExists(path) || bIsReadOnly(path)) return 0;
    const std::string kept = name;
    // The open notebook is forgotten without saving, since its file is about to go.
    if (StrCmpNoCase(name, OpenName()) == 0) {
        notebook->ClearUndoBuffers();
        ForgetOpenNotebook();
        status.WhichEdit.SetClamped(0);
        FocusEditor(0);
    }
    return DeleteNotebookFiles(kept.c_str(), -1);
}

int SetNotebookLocked(int bLocked) {
    if (!bNotebookOpen()) return 0;
    const std::string path = BuildNotebookPath(OpenName(), -1);
    // Must come before the lock is set, because SaveNotebook writes no text for a locked notebook.
    if (bLocked && !notebook_locked) SaveNotebook(1);
    const uint32_t attributes = plat::GetFileAttributes(path);
    if (attributes == plat::FILE_ATTR_INVALID) return 0;
    const uint32_t wanted =
        bLocked ? attributes | plat::FILE_ATTR_READONLY : attributes & ~plat::FILE_ATTR_READONLY;
    if (!plat::SetFileAttributes(path, wanted)) return 0;
    notebook_locked = bLocked ? 1 : 0;
    return 1;
}

// With null for names it only counts, as the checks against MAX_NOTEBOOKS do. Files whose names
// fail bIsValidNotebookName are left out, since the other functions couldn't open them.
int ListNotebooks(std::vector<std::string>* names, int area) {
    plat::CFileFind find;
    plat::SFindEntry entry;
    int count = 0;
    for (bool found = find.FindFirst(NotebookFolder(area) + "\\*.txt", entry); found && count < MAX_NOTEBOOKS;
         found = find.FindNext(entry)) {
        if (entry.attributes & plat::FILE_ATTR_DIRECTORY) continue;
        const size_t dot = entry.name.rfind('.');
        const std::string name = entry.name.substr(0, dot);
        if (!bIsValidNotebookName(name.c_str())) continue;
        ++count;
        if (names) names->push_back(name);
    }
    if (names)
        std::sort(names->begin(), names->end(), [](const std::string& a, const std::string& b) {
            return StrCmpNoCase(a.c_str(), b.c_str()) < 0;
        });
    return count;
}

void SaveOrClearNotebook() {
    if (bNotebookOpen()) {
        SaveNotebook(1);
        return;
    }
    status.WhichEdit.SetClamped(0);
    status.CrntNotebook.SetText("");
}

void DeleteAreaNotebooks() {
    // Saving without a question first keeps CloseNotebook from asking about text that is about to
    // be deleted.
    SaveNotebook(1);
    CloseNotebook();
    std::vector<std::string> names;
    plat::CFileFind find;
    plat::SFindEntry entry;
    for (bool found = find.FindFirst(NotebookFolder(-1) + "\\*.txt", entry); found;
         found = find.FindNext(entry))
        names.push_back(NotebookFolder(-1) + "\\" + entry.name);
    for (bool found = find.FindFirst(NotebookFolder(-1) + "\\Info\\*.nif", entry); found;
         found = find.FindNext(entry))
        names.push_back(NotebookFolder(-1) + "\\Info\\" + entry.name);
    // The paths are gathered before anything is deleted, so the searches don't run over a changing
    // folder. Locked notebooks go too.
    for (const std::string& path : names) {
        plat::SetFileAttributes(path, 0);
        plat::DeleteFile(path);
    }
}

void CopyAreaNotebooks(int from, int to) {
    plat::CreateFolder("Notebooks");
    plat::CreateFolder(NotebookFolder(to));
    plat::CFileFind find;
    plat::SFindEntry entry;
    for (bool found = find.FindFirst(NotebookFolder(from) + "\\*.*", entry); found;
         found = find.FindNext(entry)) {
        // Skips the Info folder, so the saved views aren't copied.
        if (entry.attributes & plat::FILE_ATTR_DIRECTORY) continue;
        plat::CopyFile(NotebookFolder(from) + "\\" + entry.name, NotebookFolder(to) + "\\" + entry.name,
                       false);
    }
}

// Loads the notebook named in the settings from the current area's folder. If that fails, the name
// is dropped and the workspace is selected.
void ReopenAreaNotebook() {
    const std::string name = OpenName();
    notebook_locked = 0;
    saved_text.clear();
    if (name.empty()) return;
    if (!LoadNotebook(name.c_str(), 1)) {
        ForgetOpenNotebook();
        status.WhichEdit.SetClamped(0);
    }
}

// The name for opening and speaking comes from fn_str. Each code handled here must also be in the
// list of RegisterNotebookFunctions to be reached through the function table.
int RunNotebookFunction(int code) {
    switch (code) {
        case FN_OPEN_NOTEBOOK:
            return OpenNotebook(fn_str);
        case FN_CLOSE_NOTEBOOK:
            return CloseNotebook();
        case FN_SPEAK_NOTEBOOK:
            return SpeakNotebook(fn_str);
        case FN_SAVE_NOTEBOOK:
            return SaveNotebook(1);
        case FN_PRINT_NOTEBOOK:
            return PrintNotebook();
        case FN_HIDE_SHOW_NOTEBOOK:
            return ToggleNotebookWindow();
        default:
            return -1;
    }
}

namespace {

int RunNotebookHandler(int code, int) {
    return RunNotebookFunction(code);
}

}  // namespace

void RegisterNotebookFunctions() {
    for (const int code : {FN_OPEN_NOTEBOOK, FN_CLOSE_NOTEBOOK, FN_SPEAK_NOTEBOOK, FN_SAVE_NOTEBOOK,
                           FN_PRINT_NOTEBOOK, FN_HIDE_SHOW_NOTEBOOK})
        RegisterFunctionHandler(code, RunNotebookHandler);
}
