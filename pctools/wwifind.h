// Find in the document window and "Look up Vocabulary Location": one modeless Find dialog at a time, Find
// Next (F3) repeating the last search without a dialog, and the replace of a found text that the document
// builders use to change what they wrote.
//
//     OpenFindDialog(IDM_FIND);            // Ctrl+F: the dialog over the document; Find Next searches
//     OpenFindDialog(IDM_FIND_NEXT);       // F3: the last search again, no dialog
//     SFindRequest change{"Links", ...};   // whole word, match case, backwards, replace
//     FindNextInDocument(&change);
//
// The dialog's Find Next reaches the search through the registered find message (OnFindReplaceMessage), as
// every other input of the main window. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

constexpr int IDM_FIND = 32713;
constexpr int FIND_TEXT_MAX = 80;

// One search: what the dialog asks, or what a builder replaces.
struct SFindRequest {
    std::string text;
    bool whole_word = false;
    bool match_case = false;
    bool lookup = false;  // "Look up Vocabulary Location" rather than Find in the document
    bool down = true;     // the document is searched from the selection down (or up)
    bool replace = false;
    std::string replace_with;
};

// 32713 Find (a fresh dialog over the document), 32714 Find Next (the last search again, no dialog) or
// 32724 Look up Vocabulary Location (a dialog over the device screen with the last lookup's choices).
// Nothing while a Find dialog is open.
void OpenFindDialog(int command);
bool bIsFindDialogOpen();
void CloseFindDialog();
// The dialog's Find Next and its closing, posted as the registered find message: 1 when the message was
// the find message.
int OnFindReplaceMessage(unsigned message, uintptr_t wParam, intptr_t lParam);

// Searches the document from its selection (a selection is passed over first) in the request's direction;
// the match is selected and, with replace, replaced. The request becomes the one Find Next repeats. false
// when not found.
bool FindNextInDocument(const SFindRequest& request);
bool FindInDocument(const std::string& text, bool bWholeWord, bool bMatchCase, bool bDown = true);

// The answer of the Find dialog (tests install their own, answered at once as Find Next): false for Cancel.
using FindDialogHook = std::function<bool(SFindRequest*)>;
void SetFindDialogHook(FindDialogHook hook);
// Forgets the last search (a new run of the window).
void ForgetLastFind();
