// The device-style face of Vocabulary Management: the "Vocabulary Builder Menu" and its screens drawn on
// the emulated device screen with the device menus, for users who reach it from a key (function code 207)
// or who prefer it to the PC dialog.
//
//     RunVocabularyBuilderMenu();   // returns when "Save Mask Info" or "Cancel" closed it
//     CommitVocabularyManagement(); // (vocmgmt.h) unless masking_cancelled
//
// "Select Vocabulary to Hide/Show" opens the masking screen "Vocabulary Builder SetUp": the visible words
// and phrases on the left, the hidden ones on the right, each row with the item's keys at half size (unless
// words only) and its text; a click selects a row or scrolls a list; the keys in the middle move items.
// Word lists and sequence lists are loaded, merged, deleted and backed up from their own menus. Main thread
// only.
#pragma once

// Runs the "Vocabulary Builder Menu". pending_masking follows its "Vocabulary Builder" OFF/ON value;
// masking_changed is set by any move or list load; masking_cancelled by its "Cancel".
void RunVocabularyBuilderMenu();

// The masking screen alone (the menu's "Select Vocabulary to Hide/Show").
void RunMaskingScreen();

// The two list menus of the Vocabulary Builder Menu (pctools/vocbuilder_lists.cpp): bWordLists 1 the word
// lists ("No Word Lists available." when there are none), 0 the sequence lists. A list chosen to load or
// merge opens the masking screen with it applied.
void RunMaskListMenu(int bWordLists);
// "Import New List...": text files chosen with the device file browser become word lists.
void ImportNewListsOnDevice();
// "Save Word List" and "Save Sequence List" of the masking screen: the visible items under a spelled name.
void SaveWordListOnDevice();
void SaveSequenceListOnDevice();
