// Notebooks: named long texts kept per user area and edited in the `notebook` editor while the message
// window is hidden.
//
//     Notebooks\<area>\<name>.txt          the editor text as it stands (CR LF line ends), no header
//     Notebooks\<area>\Info\<name>.nif     the view: top-line offset, selection anchor, caret (3 x int32 LE)
//
// The open notebook's name is status.CrntNotebook (empty: none). A locked notebook (its text file is
// read-only) is never written and refuses every text change.
//
//     if (LoadNotebook("Diary", 0)) ...   // opens it in the notebook editor and gives it the focus
//     SaveNotebook(1);                    // writes the text when it changed, the view when it moved
//
// Names are 1 to 30 characters from letters, digits, the blank and "$\221^-_{}~!#()"; any other name, from
// the user or from the disk, is refused, so a name never reaches outside the notebook folder. Main thread.
#pragma once

#include <string>
#include <vector>

constexpr int MAX_NOTEBOOK_NAME = 30;
constexpr int MAX_NOTEBOOKS = 1000;
// The characters a notebook name may hold besides letters, digits and the blank.
extern const char* const NOTEBOOK_NAME_CHARACTERS;

// 1 while the open notebook is locked.
extern int notebook_locked;

// 1 when the name is a valid notebook name.
int bIsValidNotebookName(const char* name);
// The two files of a notebook (area < 0: the current area); empty for an invalid name.
std::string BuildNotebookPath(const char* name, int area);
std::string BuildNotebookInfoPath(const char* name, int area);
// 1 when a notebook is open.
int bNotebookOpen();
// 1 when the notebook editor's text differs from the text last loaded or saved.
int bNotebookChanged();
// 1 when the notebook's text file is read-only.
int bIsNotebookLocked(const char* name);
// Clears the read-only attribute and deletes both files.
int DeleteNotebookFiles(const char* name, int area);

// Opens a notebook of the current area into the notebook editor; 0 (nothing changed) when it cannot be
// read. Unless bQuiet the focus moves to the notebook.
int LoadNotebook(const char* name, int bQuiet);
// 1 saved, unchanged or nothing open; 0 when the user declined (bNoConfirm 0 asks first).
int SaveNotebook(int bNoConfirm);
// Saves (asking), forgets the open notebook and gives the focus to the workspace; 0 when none was open.
int CloseNotebook();
// HIDE/SHOW-NOTEBOOK.
int ToggleNotebookWindow();
// SPEAK-NOTEBOOK, OPEN-NOTEBOOK, PRINT-NOTEBOOK.
int SpeakNotebook(const char* name);
int OpenNotebook(const char* name);
int PrintNotebook();
// Creates an empty notebook of the current area and opens it; an existing one is replaced only with
// bReplace. 0 for an invalid name, a full area or a file that cannot be created.
int CreateNotebook(const char* name, int bReplace);
// Renames a notebook's text file (the view starts afresh); 0 when locked, invalid, in use or failing.
int RenameNotebook(const char* from, const char* to);
// Copies a notebook's text (not its view) of the current area to area under newName; an existing target is
// replaced only with bReplace (its view starts afresh). 0 for an invalid name, a missing source, a locked or
// existing target, a full area, the notebook onto itself, or a failed copy.
int CopyNotebook(const char* name, int area, const char* newName, int bReplace);
// Deletes a notebook (the open one is closed without the save question); 0 when locked or missing.
int DeleteNotebook(const char* name);
// Locks (saving first) or unlocks the open notebook.
int SetNotebookLocked(int bLocked);

// The names of the notebooks of an area (area < 1: the current one), sorted without regard to case, at
// most MAX_NOTEBOOKS; invalid names on disk are skipped. names may be null to count only.
int ListNotebooks(std::vector<std::string>* names, int area);

// On a user-area change: saves the open notebook, or forgets the focus on the notebook.
void SaveOrClearNotebook();
// Saves and closes the open notebook, then deletes every notebook of the current area.
void DeleteAreaNotebooks();
// Copies every file of one area's notebook folder into another's.
void CopyAreaNotebooks(int from, int to);
// Reopens status.CrntNotebook of the current area without moving the focus; a failure empties the name
// and gives the focus to the workspace.
void ReopenAreaNotebook();

// Runs a notebook function code (OPEN-, CLOSE-, SPEAK-, SAVE-, PRINT-NOTEBOOK, HIDE/SHOW-NOTEBOOK; the
// name argument in fn_str); -1 when the code is not one of them.
int RunNotebookFunction(int code);

// Registers RunNotebookFunction as the handler of its codes.
void RegisterNotebookFunctions();
