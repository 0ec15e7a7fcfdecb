// Vocabulary Management: one opening of the masking tool and its commit. It has two faces over the same
// lists: the PC dialog "Vocabulary Management" (pctools/vocmgmt_dialog.cpp, Qt model/view lists of the
// visible and hidden words) and the device-style "Vocabulary Builder Menu" (pctools/vocbuilder.h). The
// preference "VocabManagementWindowsStyle" chooses the face (the device-style one during the random-keys
// test). The commit writes the masking into the database.
//
//     OpenVocabularyManagement();       // the menu command and function code 207
//     ShowVocabularyManagement(true);   // the device-style screens whatever the preference
//
// Cancel leaves the database untouched; the moves stay in the lists, so the next opening shows them again,
// and a later "Save Mask Info" writes them. Main thread only.
#pragma once

#include <functional>

#include "pctools/VocMask.h"

// The display options, kept in status.VocMaskDispOptions: bit 0 word order, bit 1 words only, bit 2 last
// icons (bits 0 and 2 clear: first icons). Words only goes with word order: an icon order turns words
// only off, words only turns word order on.
EMaskOrder GetVocabOrder();
void SetVocabOrder(EMaskOrder order);
int GetVocabWordsOnly();
void SetVocabWordsOnly(int bWordsOnly);

// The menu command and function code 207 (VOCAB-ULARY-BUILDER-MENU): without the icon tutor "Not available
// for <area>"; with its manual update the question whether to turn "Tutor Auto-Update" on (No ends); then
// one opening, and the sequence (or the icon prediction) starts afresh.
void OpenVocabularyManagement();
// Runs one opening and commits it unless it was cancelled. bDeviceStyle, or the preference off, or no PC
// desktop to show the dialog on: the device-style screens.
void ShowVocabularyManagement(bool bDeviceStyle = false);
// The commit of an opening: display options stored; the lists applied and the database saved when they
// changed (masking_changed), else status.VocabMasking set from pending_masking; the prediction masks
// rebuilt and the device screen redrawn. After a cancel the lists keep their moves (mask_lists_unsaved).
void CommitVocabularyManagement();

// The dialog: 1 for "Save Mask Info", 0 for Cancel. Tests replace it with a script that moves items.
using VocabDialogRunner = std::function<int()>;
void SetVocabManagementDialogHook(VocabDialogRunner hook);
int RunVocabManagementDialog();

// The device list chooser over the saved word lists (bWordLists 1) or sequence lists (0), sorted ignoring
// case: 1 with the chosen name in outName (MAX_WORD_LIST_NAME + 1 bytes); 0 when the user cancelled or
// there are none ("No Word Lists available." or "No Sequence Lists Available." is shown then).
int ChooseWordList(char* outName, int bWordLists);

// Registers the handler of function code 207 and the chooser that names LOAD-VOCAB-ULARY-LIST's list.
void RegisterVocabularyManagementFunctions();
