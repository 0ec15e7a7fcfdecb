// The Vocabulary document: every word marked Show in Vocabulary Management, one line each, the word in a
// column followed by the key pictures of its sequence. The Vocabulary Sort dialog (command 32797) chooses
// the order (words, first icons, last icons), can open Vocabulary Management to choose the words, and asks
// for the document.
//
//     EMaskOrder order = MASK_ORDER_WORDS;
//     if (RunVocabularySortDialog(&order)) ... StartWriteWithIcons(1) ... CreateVocabularyDocument(order);
//
// Main thread only.
#pragma once

#include <functional>

#include "pctools/VocMask.h"

// The most words one Vocabulary document holds.
constexpr int VOCAB_DOCUMENT_MAX_WORDS = 2000;

// "Vocabulary Sort (Ruzod uver Ivero)": true when "Create Vocabulary document" was chosen, with the order
// chosen. Tests install their own answer, which may press "Vocabulary Management Setup" through
// RunVocabularyManagementSetup.
using VocabSortDialogHook = std::function<bool(EMaskOrder*)>;
void SetVocabSortDialogHook(VocabSortDialogHook hook);
bool RunVocabularySortDialog(EMaskOrder* order);
// The dialog's "Vocabulary Management Setup": Vocabulary Management in its PC face, the preference
// "VocabManagementWindowsStyle" switched on for the run when it is off.
void RunVocabularyManagementSetup();

// Writes the visible items of Vocabulary Management into the open document (the lists are built when
// they do not exist) in the order given; more than VOCAB_DOCUMENT_MAX_WORDS items are refused beyond
// that many, with the message "Too many words". Returns the lines written.
int CreateVocabularyDocument(EMaskOrder order);
