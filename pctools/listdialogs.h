// The PC dialogs of the word and sequence lists that the vocabulary management dialog opens: "Save List"
// (the kind and the name of a new list, with the lists there are) and "Word List Words" (the words of a
// loaded list that no visible item says).
//
//     bool sequences = false;
//     std::string name;
//     if (AskListToSave(&sequences, &name)) ... save the visible items under name ...
//
// Each is a modal Qt dialog over the active window (pctools/private/dialogrun.h). Main thread only.
#pragma once

#include <string>

#include "pctools/VocList.h"

// "Save List": a word list or a sequence list, under a new name or an existing one (a click on an existing
// name copies it into the name). False for Cancel.
bool AskListToSave(bool* bSequenceList, std::string* name);

// "Word List Words": the words of list that no visible item says; "Save" writes them to a file the user
// chooses (once), "Continue" goes on.
void ShowWordsNotFound(const std::string& list, const SWordListLoad& loaded);
