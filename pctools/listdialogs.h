// The PC dialogs of the word and sequence lists that the vocabulary management dialog opens: "Save List"
// (the kind and the name of a new list, with the lists there are), "Word/Sequence Lists" (a saved list to
// load, merge, delete or back up) and "Word List Words" (the words of a loaded list that no visible item
// says).
//
//     if (SaveVisibleListWithDialog()) ... a list holds the visible items ...
//
// Each is a modal Qt dialog over the active window (pctools/private/dialogrun.h). Main thread only.
#pragma once

#include <string>

#include "pctools/VocList.h"

// "Save List As": the visible items saved as a word list or a sequence list under the name entered (a click
// on an existing name copies it into the name). OK saves; the dialog closes once the list is saved, and
// stays with what was entered after an empty name or a "No" to replacing a list. True when saved; nothing
// without visible items.
bool SaveVisibleListWithDialog();

// "Word/Sequence Lists": the saved word lists or sequence lists, to load or merge into the masking lists,
// delete (after a question) or back up (word lists). With no list of the kind the list buttons are greyed;
// "Backup List" shows for word lists only. True with the list to load or merge; false for "Exit".
struct SChosenList {
    bool bWordList = true;
    bool bMerge = false;
    std::string name;
};
bool ChooseListToUse(SChosenList* choice);
// Loads or merges the chosen list in word order (the order the lists are shown in afterwards), says what
// did not fit or was not found ("Word List Words") and marks the lists changed.
void UseChosenList(const SChosenList& choice);

// The PC Save As dialog "Backup List" for a copy of the word list name (text files or all files, the name
// offered, a question before a file is replaced). True with the host path chosen.
bool AskBackupListTarget(const std::string& name, std::string* path);

// "Word List Words": the words of list that no visible item says; "Save" writes them to a file the user
// chooses (once), "Continue" goes on.
void ShowWordsNotFound(const std::string& list, const SWordListLoad& loaded);
